// The sketch of a new text profile: a rectangle of four sketch lines held by
// constraints, a hidden angle dimension between its diagonals that keeps the box's
// aspect the text's, and the height dimension the user sees and edits.
#include "profile/KlvxTextProfile.h"

#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/SketchMigration.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/commands/FwDimValueText.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchItems.h"

#include <gkr/tolerances.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr double kDegree = 57.29577951308232;

// Appends the entity to model space; its name (null on failure, the entity deleted).
bool appendToModelSpace(TsDbEntity* entity, TdsName& name)
{
    tdsNameClear(name);
    TsDbDatabase* db = tsrnCurrentDatabase();
    TsDbBlockTableRecord* ms = nullptr;
    if (db == nullptr || tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        delete entity;
        return false;
    }
    TsDbObjectId id;
    const bool added = ms->appendTsDbEntity(id, entity) == Tsrn::eOk;
    ms->close();
    if (!added) {
        delete entity;
        return false;
    }
    entity->close();
    return tsdbGetTdsName(name, id) == Tsrn::eOk;
}

std::string valueText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", v);
    return text;
}

// The host dimension with its parameter and constraint; the constraint's id (null on
// failure).
TsDbObjectId boundConstraint(TsDbDimension* dim, bool angular, const std::string& text, const DbRef<TsFwPart>& part,
                             DbRef<TsFwParam>& param, bool visible)
{
    if (!visible)
        dim->setVisibility(TsDb::kInvisible);
    TdsName name = {0, 0};
    if (!appendToModelSpace(dim, name))
        return TsDbObjectId();
    const Fw::Status made =
        angular ? makeAngularDimensionParam(param, part, text) : makeLinearDimensionParam(param, part, text);
    TsDbObjectId dimId;
    tsdbGetObjectId(dimId, name);
    {
        DbRef<TsDbObject> d(dimId, TsDb::kForWrite);
        if (made != Fw::eOk || !d.isOpen() || addParameterData(part.id(), param, d.get()) != Fw::eOk)
            return TsDbObjectId();
    }
    TsFwGeomConstraint* c = nullptr;
    if (angular)
        c = new TsFwTsrnAngleConstr(param, name, kFwAngleMeasured, TsFwTsrnAngleConstr::kForward,
                                    TsFwTsrnAngleConstr::kForward);
    else
        c = new TsFwLinearDistanceConstr(param, name);
    TsDbObjectId cid;
    if (tsrnCurrentDatabase()->addTsDbObject(cid, c) != Tsrn::eOk) {
        delete c;
        return TsDbObjectId();
    }
    c->close();
    return cid;
}
} // namespace

Fw::Status KlvxTextProfile::initConstraintGroup(const TsGePoint3d (&p)[4])
{
    assertWriteEnabled();
    for (const TsGePoint3d& c : p)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            return Fw::eBadInput;
    TsGeMatrix3d m;
    if (placement(m) != Fw::eOk)
        return Fw::eGenericError;
    const TsGeMatrix3d t = partInstanceTransform();
    const TsGeMatrix3d mInv = m.inverse(), tInv = t.inverse();

    // The box lines, then the diagonals p3 p1 and p0 p2: the group's nodes 2 to 7.
    const TsGePoint3d ends[6][2] = {{p[0], p[1]}, {p[1], p[2]}, {p[2], p[3]}, {p[3], p[0]}, {p[3], p[1]}, {p[0], p[2]}};
    std::vector<TsDbObjectId> records;
    TsDbObjectId diagonals[2];
    for (int k = 0; k < 6; ++k) {
        // A plain line: taking it into the sketch makes it a sketch line in place.
        TdsName name = {0, 0};
        const std::size_t before = records.size();
        if (!appendToModelSpace(new TsDbLine(ends[k][0], ends[k][1]), name) ||
            addSelectedEntityToSketch(records, m, name, tInv) == 0 || records.size() != before + 1)
            return Fw::eBadInput;   // a line of no length: no box
        if (k >= 4)
            tsdbGetObjectId(diagonals[k - 4], name);
    }
    // The diagonals only carry the angle: hidden, in a dashed linetype.
    for (const TsDbObjectId& id : diagonals) {
        DbRef<TsDbEntity> d(id, TsDb::kForWrite);
        if (!d.isOpen())
            return Fw::eGenericError;
        d->setLinetype("HIDDEN");
        d->setVisibility(TsDb::kInvisible);
    }
    for (const TsDbObjectId& r : records) {
        DbRef<TsFwVirtualGeometry> rec(r, TsDb::kForWrite);
        if (rec.isOpen())
            rec->initCache(mInv, tInv);
    }
    DbRef<TsFwConstraintGroup> group = buildConstraintGroupGeometry(m, t, records);
    if (group.isNull())
        return Fw::eGenericError;
    setConstraintGroup(group);
    TsFwConstraintMgr::createTopologicalConstraints(group, resabs);

    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        g->getGeometryNodes(nodes);
    }
    if (nodes.length() < 8)
        return Fw::eGenericError;
    auto pair = [&](int a, int b) {
        TsFwConstrainedGeometryTsMeDbRefSet set;
        set.add(nodes[a].id());
        set.add(nodes[b].id());
        return set;
    };
    TsFwConstraintMgr::makeParallelPerpendConstraints(pair(2, 3), group, resnor, 0);
    TsFwConstraintMgr::makeParallelPerpendConstraints(pair(4, 5), group, resnor, 0);
    TsFwConstraintMgr::makeParallelPerpendConstraints(pair(2, 4), group, resnor, 1);

    const DbRef<TsFwPart> part(partId());
    // The angle at the box's centre subtended by the side p1 p2: the angle between
    // the diagonals, hidden.
    const TsGePoint3d x = p[0] + (p[1] - p[0]) / 2 + (p[2] - p[1]) / 2;
    const TsGePoint3d arc = p[1] + (p[2] - p[1]) / 2;
    const double angle = (p[1] - x).angleTo(p[2] - x) * kDegree;
    DbRef<TsFwParam> angleParam;
    const TsDbObjectId angleId = boundConstraint(new TsDb2LineAngularDimension(x, p[1], x, p[2], arc), true,
                                                 valueText(angle), part, angleParam, false);
    if (angleId.isNull())
        return Fw::eGenericError;
    checkAndAddConstraint(DbRef<TsFwGeomConstraint>(angleId), nodes[6], nodes[7], group, 1, 0, 1);
    connectDepNode(DbRef__TsFwDepNode(angleParam.id()));

    DbRef<TsFwConstrainedPoint> corner0, corner3;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        corner0 = g->refFindPoint(tInv * (mInv * p[0]), 1e-6);
        corner3 = g->refFindPoint(tInv * (mInv * p[3]), 1e-6);
    }
    DbRef<TsFwPart> owner(partId(), TsDb::kForRead);
    const bool materialized = owner.isOpen() && owner->isMaterialized();
    owner.release();
    if (!materialized)
        setDatumPoint(group, corner0);

    // The height: p0 to p3, its line outside the box by a fifth of the baseline.
    const TsGePoint3d dimLine = p[0] + (p[3] - p[0]) / 2 + (p[0] - p[1]) / 5;
    DbRef<TsFwParam> heightParam;
    const TsDbObjectId heightId = boundConstraint(new TsDbAlignedDimension(p[0], p[3], dimLine), false,
                                                  valueText(p[0].distanceTo(p[3])), part, heightParam, true);
    if (heightId.isNull())
        return Fw::eGenericError;
    checkAndAddConstraint(DbRef<TsFwGeomConstraint>(heightId), DbRef<TsFwConstrainedGeometry>(corner0.id()),
                          DbRef<TsFwConstrainedGeometry>(corner3.id()), group, 1, 0, 1);
    connectDepNode(DbRef__TsFwDepNode(heightParam.id()));

    plantReactor();
    showTextDisplay(database()->modelSpaceId());

    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        g->getConstraintNodes(constraints);
    }
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForWrite);
        if (c.isOpen() && TsFwFixedConstraint::cast(c.get()) == nullptr) {
            c->backup();
            c->protect();
        }
    }
    return Fw::eOk;
}
