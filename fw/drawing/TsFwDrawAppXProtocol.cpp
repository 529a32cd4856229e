/*
 * Connects parts, host solids and host bodies to the drawing manager by way of protocol-extension
 * objects. The part protocol checks the object, then passes datum plane and dimension queries to
 * the FwDrawing collectors; view creation and updates of both protocols go to the same annotation
 * function, which does its own checks. Makers for the protocol objects are entered in the
 * extension table during static initialisation, before a query can arrive through them.
 */
#include "drawing/TsFwDrawAppXProtocol.h"

#include "drawing/FwClientDimensions.h"
#include "drawing/FwDatumPlanes.h"
#include "drawing/FwViewAnnotations.h"

#include "app/FwProtocolExtensions.h"
#include "part/TsFwPart.h"

FW_DEFINE_DRAWING_VIEW_EXTENSION(TsFwDrawAppXProtocol, TsKdDrawAppXProtocol)
FW_DEFINE_DRAWING_VIEW_EXTENSION(TsFwDrawAppGenericXProtocol, TsKdDrawAppXProtocol)

namespace {
// The rows of the host solid, host body and part classes under the
// drawing-application protocol.
constexpr int kSolidDrawAppRow = 10;
constexpr int kBodyDrawAppRow = 11;
constexpr int kPartDrawAppRow = 12;

// A new object is made per call and no pointer to it is kept here, so its lifetime is up to the
// caller of the maker.
TsRxObject* makeProtocol() { return new TsFwDrawAppXProtocol; }
TsRxObject* makeGenericProtocol() { return new TsFwDrawAppGenericXProtocol; }

bool isPart(const TsDbObjectId& object)
{
    // Null is ruled out before the open is tried. The temporary reference closes again at the end
    // of the expression, so the part is not held open while the collectors open it themselves.
    return !object.isNull() && DbRef<TsFwPart>(object, TsDb::kForRead).isOpen();
}
} // namespace

Tsrn::ErrorStatus TsFwDrawAppXProtocol::getDatumPlanes(const TsDbObjectId& object, const TsGeVector3d& first,
                                                       const TsGeVector3d& second, int flags,
                                                       const TsGeMatrix3d& transform, TsRfPlanePtrArray& planes,
                                                       std::vector<std::string>& names) const
{
    if (!isPart(object))
        return Tsrn::eInvalidInput;
    // The path starts empty because the object itself is the top part; the walk adds the ids of
    // the combines it enters.
    std::vector<TsDbObjectId> path;
    FwDrawing::collectDatumPlanes(object, first, second, flags, transform, path, planes, names);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDrawAppXProtocol::getRadialDatumPlanes(const TsDbObjectId& object, const TsGeVector3d& first,
                                                             const TsGeVector3d& second, TsRfPlanePtrArray& planes) const
{
    if (!isPart(object))
        return Tsrn::eInvalidInput;
    std::vector<TsDbObjectId> path;
    FwDrawing::collectRadialDatumPlanes(object, first, second, path, planes);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDrawAppXProtocol::createView(const TsDbObjectId& object, TsKdDwgView& view) const
{
    // Flags 3 is 1 + 2, threads and centre lines together, so a new view gets the full update.
    return updateView(object, view, 3);
}

Tsrn::ErrorStatus TsFwDrawAppXProtocol::updateView(const TsDbObjectId& object, TsKdDwgView& view, int flags) const
{
    return FwDrawing::updateViewAnnotations(object, view, flags);
}

Tsrn::ErrorStatus TsFwDrawAppGenericXProtocol::createView(const TsDbObjectId& object, TsKdDwgView& view) const
{
    return updateView(object, view, 3);
}

Tsrn::ErrorStatus TsFwDrawAppGenericXProtocol::updateView(const TsDbObjectId& object, TsKdDwgView& view,
                                                          int flags) const
{
    return FwDrawing::updateViewAnnotations(object, view, flags);
}

Tsrn::ErrorStatus TsFwDrawAppXProtocol::getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                                            const TsGeVector3d& second,
                                                            TsKdClientDimIdPtrArray& ids) const
{
    {
        DbRef<TsFwPart> part(object, TsDb::kForRead);
        if (object.isNull() || !part.isOpen())
            return Tsrn::eInvalidInput;
    }
    // The caller's array may already hold ids, and those must keep their owner. With 2 ids present
    // and 3 appended, the loop below sets the owner at indexes 2 to 4 only.
    const std::size_t before = ids.size();
    FwCombineChain path;
    FwDrawing::getClientDimensionsFromSketches(object, path, first, second, ids);
    for (std::size_t i = before; i < ids.size(); ++i)
        ids[i]->setOwner(object);
    return Tsrn::eOk;
}

namespace FwDrawAppX {
void install()
{
    // The static's initialiser runs once, so further calls to install leave the table as it is.
    static const bool installed = [] {
        FwProtocolExtensions::setRowMaker(FwProtocolExtensions::Table::kProtocol, kPartDrawAppRow, &makeProtocol);
        // Solids and bodies share one maker, as they offer the same things to a view; just the
        // rows differ.
        FwProtocolExtensions::setRowMaker(FwProtocolExtensions::Table::kProtocol, kSolidDrawAppRow,
                                          &makeGenericProtocol);
        FwProtocolExtensions::setRowMaker(FwProtocolExtensions::Table::kProtocol, kBodyDrawAppRow,
                                          &makeGenericProtocol);
        return true;
    }();
    (void)installed;
}
} // namespace FwDrawAppX

namespace {
// Initialising this constant is what triggers the registration when the module is loaded. Its
// value is not read, but removing it would leave the rows without makers unless install is called
// elsewhere.
const bool gInstalled = (FwDrawAppX::install(), true);
}
