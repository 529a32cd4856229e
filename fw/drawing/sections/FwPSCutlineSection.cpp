#include "drawing/sections/FwPSCutlineSection.h"

#include "profile/TsFwPSCutline.h"

#include <kd/TsKdSection.h>
#include <qit/CI_Msg.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbRef.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>

namespace {
constexpr int kDone = 5100;
constexpr int kNothing = 5000;
constexpr int kCancelled = -5002;

} // namespace

namespace FwSections {

int selectCutLineInView(const std::function<Fw::Status(const TsDbObjectId&)>& check, TsDbObjectId& polyline)
{
    polyline = TsDbObjectId();
    for (;;) {
        tds_name ent{};
        const int rc = tsedEntSel("\nSelect a polyline drawn over the parent view as the cut line: ", ent, nullptr);
        if (rc == TSRT_NONE)
            return kNothing;
        if (rc == TSRT_CANCEL)
            return kCancelled;
        TsDbObjectId id;
        if (rc != TSRT_NORM || tsdbGetObjectId(id, ent) != Tsrn::eOk)
            continue;
        if (!DbRef<TsDbPolyline>(id, TsDb::kForRead).isOpen()) {
            CI_Msg::error("\nThat is no polyline.");
            continue;
        }
        if (check(id) != Fw::eOk)
            continue;
        polyline = id;
        return kDone;
    }
}

TsGeVector3d polylineSectionDirection(const TsDbObjectId& polyline)
{
    DbRef<TsDbPolyline> p(polyline, TsDb::kForRead);
    TsGePoint2d a, b;
    if (!p.isOpen() || p->numVerts() < 2 || p->getPointAt(0, a) != Tsrn::eOk || p->getPointAt(1, b) != Tsrn::eOk)
        return TsGeVector3d();
    const TsGeVector3d f(b.x - a.x, b.y - a.y, 0);
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !(f.length() > 1e-12))
        return TsGeVector3d();
    return TsGeVector3d(-f.y, f.x, 0).normal();
}

TsDbObjectId makePSCutlineSection(const TsDbObjectId& view, TsFwPSCutline* cutline,
                                  const std::function<TsKdSection*(const TsDbObjectId& psCutline)>& make)
{
    std::unique_ptr<TsFwPSCutline> owned(cutline);
    TsDbDatabase* db = view.database();
    const TsDbObjectId polyline = cutline != nullptr ? cutline->polyline() : TsDbObjectId();
    if (db == nullptr || cutline == nullptr)
        return TsDbObjectId();
    TsDbObjectId psId;
    if (db->addTsDbObject(psId, owned.get()) != Tsrn::eOk)
        return TsDbObjectId();
    owned.release()->close();
    const auto undo = [&]() {
        DbRef<TsDbObject> ps(psId, TsDb::kForWrite);
        if (ps.isOpen())
            ps->erase();
        ps.release();
        DbRef<TsDbEntity> pl(polyline, TsDb::kForWrite);
        if (pl.isOpen())
            pl->setVisibility(TsDb::kVisible);
        return TsDbObjectId();
    };
    {
        DbRef<TsFwPSCutline> ps(psId, TsDb::kForWrite);
        if (!ps.isOpen() || ps->polyline2PSCutline(view) != Fw::eOk)
            return undo();
    }
    TsKdSection* section = make(psId);
    TsDbObjectId sectionId;
    if (section == nullptr)
        return undo();
    if (db->addTsDbObject(sectionId, section) != Tsrn::eOk) {
        delete section;
        return undo();
    }
    section->close();
    DbRef<TsFwPSCutline> ps(psId, TsDb::kForWrite);
    ps->setOwningSection(sectionId);
    return sectionId;
}

} // namespace FwSections
