#include "drawing/TsFwDrawAppXProtocol.h"

#include "drawing/FwClientDimensions.h"

#include "app/FwProtocolExtensions.h"
#include "part/TsFwPart.h"

FW_DEFINE_DRAWING_VIEW_EXTENSION(TsFwDrawAppXProtocol, TsKdDrawAppXProtocol)

namespace {
// The row of the part class under the drawing-application protocol.
constexpr int kPartDrawAppRow = 12;

TsRxObject* makeProtocol() { return new TsFwDrawAppXProtocol; }
} // namespace

Tsrn::ErrorStatus TsFwDrawAppXProtocol::getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                                            const TsGeVector3d& second,
                                                            TsKdClientDimIdPtrArray& ids) const
{
    {
        DbRef<TsFwPart> part(object, TsDb::kForRead);
        if (object.isNull() || !part.isOpen())
            return Tsrn::eInvalidInput;
    }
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
    static const bool installed = [] {
        FwProtocolExtensions::setRowMaker(FwProtocolExtensions::Table::kProtocol, kPartDrawAppRow, &makeProtocol);
        return true;
    }();
    (void)installed;
}
} // namespace FwDrawAppX

namespace {
const bool gInstalled = (FwDrawAppX::install(), true);
}
