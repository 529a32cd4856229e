#include "drawing/sections/FwRadialSymbol.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsme/DbRef.h>

#include <cmath>

namespace {

bool usable(const std::vector<TsGePoint3d>& points)
{
    if (points.size() < 2 || points.size() > 100000)
        return false;
    for (const TsGePoint3d& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

void fill(TsDbPolyline& pl, const std::vector<TsGePoint3d>& points)
{
    pl.reset(false, 0);
    for (unsigned i = 0; i < points.size(); ++i)
        pl.addVertexAt(i, TsGePoint2d(points[i].x, points[i].y));
}

} // namespace

namespace FwSections {

TsDbObjectId makeSectionSymbolEntity(TsDbDatabase* database, const std::vector<TsGePoint3d>& points,
                                     const std::string&, double)
{
    if (database == nullptr || !usable(points))
        return TsDbObjectId();
    auto* pl = new TsDbPolyline;
    fill(*pl, points);
    TsDbBlockTableRecord* ps = nullptr;
    if (tsdbOpenObject(ps, database->paperSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        delete pl;
        return TsDbObjectId();
    }
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = ps->appendEntityObject(id, pl);
    ps->close();
    if (es != Tsrn::eOk) {
        delete pl;
        return TsDbObjectId();
    }
    pl->close();
    return id;
}

bool resetSectionSymbolPoints(const TsDbObjectId& symbol, const std::vector<TsGePoint3d>& points)
{
    if (!usable(points))
        return false;
    DbRef<TsDbPolyline> pl(symbol, TsDb::kForWrite);
    if (!pl.isOpen())
        return false;
    fill(*pl.get(), points);
    return true;
}

} // namespace FwSections
