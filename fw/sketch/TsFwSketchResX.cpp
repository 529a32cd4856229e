/*
 * Answers the referencing library's queries for a point, line, arc or ellipse by casting the given
 * object to the matching resolver and forwarding the call. An object of another class gives
 * eWrongObject. Loading the module runs install() through gInstalled, which hands the makers of
 * these extensions to the protocol table.
 */
#include "sketch/TsFwSketchResX.h"

#include "app/FwProtocolExtensions.h"
#include "sketch/TsFwPartSketchPlaneAxisRes.h"
#include "sketch/TsFwSketchGeomRes.h"

#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGeLine3d.h>
#include <tsme/TsMeStatus.h>


namespace {
// The library opens the resolver for write before it asks (each answer
// refreshes the resolver's state).
template <class R>
R* resolver(const TsDbObject* object)
{
    // The query receives a const object, but the resolver's methods are not const, hence the
    // const_cast. The cast gives null for another class, which the callers test.
    return const_cast<R*>(R::cast(object));
}

template <class X>
TsRxObject* make()
{
    // One instantiation per class gives setRowMaker a plain function address.
    return new X;
}
} // namespace

int TsFwSketchPointResXPoint::point(const TsDbObject* object, TsGePoint3d& out, TsRfContext* context) const
{
    auto* r = resolver<TsFwSketchPointRes>(object);
    return r != nullptr ? r->pointAr(out, context) : TsMe::eWrongObject;
}

int TsFwSketchLineResXLine::line(const TsDbObject* object, TsGeLine3d& out, TsRfContext* context) const
{
    auto* r = resolver<TsFwSketchLineRes>(object);
    return r != nullptr ? r->lineAr(out, context) : TsMe::eWrongObject;
}

int TsFwSketchCircArcResXCircArc::arc(const TsDbObject* object, TsGeCircArc3d& out, TsRfContext* context) const
{
    auto* r = resolver<TsFwSketchCircArcRes>(object);
    return r != nullptr ? r->arc(out, context) : TsMe::eWrongObject;
}

int TsFwSketchEllipseResXEllipse::ellipseArc(const TsDbObject* object, TsGeEllipArc3d& out,
                                             TsRfContext* context) const
{
    auto* r = resolver<TsFwSketchEllipseRes>(object);
    return r != nullptr ? r->ellipseArc(out, context) : TsMe::eWrongObject;
}

int TsFwPartSketchPlaneAxisResXLine::line(const TsDbObject* object, TsGeLine3d& out, TsRfContext* context) const
{
    auto* r = resolver<TsFwPartSketchPlaneAxisRes>(object);
    return r != nullptr ? r->lineAr(out, context) : TsMe::eWrongObject;
}

namespace FwSketchResX {
void install()
{
    // The local static runs the lambda on the first call alone, so calling install() again changes
    // nothing.
    static const bool installed = [] {
        using FwProtocolExtensions::Table;
        FwProtocolExtensions::setRowMaker(Table::kProtocol, 1, &make<TsFwSketchPointResXPoint>);
        FwProtocolExtensions::setRowMaker(Table::kProtocol, 2, &make<TsFwSketchLineResXLine>);
        FwProtocolExtensions::setRowMaker(Table::kProtocol, 3, &make<TsFwSketchCircArcResXCircArc>);
        FwProtocolExtensions::setRowMaker(Table::kProtocol, 4, &make<TsFwSketchEllipseResXEllipse>);
        FwProtocolExtensions::setRowMaker(Table::kProtocol, 5, &make<TsFwPartSketchPlaneAxisResXLine>);
        return true;
    }();
    (void)installed;
}
} // namespace FwSketchResX

namespace {
// The comma expression runs install() during static initialization. The order among source files
// is unspecified there, so setRowMaker must not depend on globals set up elsewhere.
const bool gInstalled = (FwSketchResX::install(), true);
}
