/*
 * Helps a dimension command around its picks: which sketches to offer, whether one may be edited,
 * which constraint stands behind a host dimension, and which end or quadrant a pick means. The
 * functions share no state; they open drawing objects by id when they need them and hand back ids,
 * points or a result value. The tests on ellipses and end points are plain geometry and touch no
 * drawing at all.
 */
#include "sketch/commands/FwDimCommandSteps.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/work/TsFwDatumPlane.h"
#include "profile/FwProfilePick.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/commands/FwConstraintAddErrors.h"
#include "sketch/commands/FwDimUcs.h"

#include <kd/TsKdService.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsUtil.h>

#include <gkr/geometry.h>
#include <gkr/tolerances.h>

#include <cmath>

// A sketch or manager that does not open leaves the permission at 0 and is refused like one the
// manager does not allow. The question about suppressed constraints comes after that test, so the
// user is not asked about a sketch that is refused anyway.
FwSketchCheck checkSketchForDimension(const TsDbObjectId& sketch, int refusedMessage)
{
    int allowed = 0;
    {
        // The manager that owns the sketch's node.
        TsDbObjectId mgr;
        {
            DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
            if (s.isOpen())
                mgr = s->getDepMgr().id();
        }
        DbRef<TsFwDepMgr> m(mgr, TsDb::kForRead);
        allowed = m.isOpen() ? m->allowableSketch(sketch) : 0;
    }
    if (!allowed) {
        tsutPrintf("%s", messageOrDefault("\nYou can only edit sketches consumed by the feature you are editing.", 130,
                                          refusedMessage));
        return FwSketchCheck::Refused;
    }
    // Of the results of the question only eCancelled stops the command; another status counts as
    // Ok.
    if (suppressedSketchConstraintsBeDamned(DbRef<TsFwConstrainedSketch>(sketch), 1) == Fw::eCancelled)
        return FwSketchCheck::Cancelled;
    return FwSketchCheck::Ok;
}

bool findDimensionConstraint(const DbRef<TsFwPart>& part, const TsDbObjectId& dimension, TsDbObjectId& sketch,
                             TsDbObjectId& constraint, std::vector<TsDbObjectId>& connected)
{
    // The outputs are written only once a match is found; on false they keep what the caller had
    // in them.
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (dimension.isNull() || !p.isOpen())
        return false;
    const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsDbObject> f(features[i].id(), TsDb::kForRead);
        const auto* s = f.isOpen() ? TsFwConstrainedSketch::cast(f.get()) : nullptr;
        if (s == nullptr)
            continue;
        DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
        // The group looks the constraint up by the id of the host dimension. The first sketch in
        // feature order that knows it ends the search.
        const DbRef<TsFwGeomConstraint> found =
            g.isOpen() ? g->refFindConstraint(dimension) : DbRef<TsFwGeomConstraint>();
        DbRef<TsFwGeomConstraint> c(found.id(), TsDb::kForRead);
        if (!c.isOpen())
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        c->getConnectedGeometry(geometry);
        connected.clear();
        for (int k = 0; k < geometry.length(); ++k)
            connected.push_back(geometry[k].id());
        sketch = features[i].id();
        constraint = found.id();
        return true;
    }
    return false;
}

void applyDimensionObjectProperties(const TsDbObjectId& dimension)
{
    KlvxKdObjPropData properties;
    if (dimension.isNull() || !TsKdService::service()->getObjectProperties(16, properties) || properties.layer.empty())
        return;
    TsDbEntity* entity = nullptr;
    if (tsdbOpenObject(entity, dimension, TsDb::kForWrite) != Tsrn::eOk)
        return;
    TsDbLayerTable* layers = nullptr;
    bool known = false;
    // The layer is looked up in the dimension's own database, and the table is closed again before
    // the entity is changed.
    if (entity->database() != nullptr && entity->database()->getLayerTable(layers, TsDb::kForRead) == Tsrn::eOk) {
        known = layers->has(properties.layer.c_str());
        layers->close();
    }
    if (known)
        entity->setLayer(properties.layer.c_str(), true);
    entity->close();
}

// Compares directions only, so a pick need not lie on the curve. The absolute cosine between the
// major axis and the line from the centre to the pick is 1 on the major axis and 0 on the minor.
// With centre (0,0) and major (2,0), p1 (1,1) gives 0.707 and is passed over, p2 (0,3) gives 0 and
// the result is 2.
int ellipseQuadrantPick(const TsGePoint3d& centre, const TsGeVector3d& major, const TsGePoint3d& p1,
                        const TsGePoint3d& p2)
{
    const double ml = major.length();
    if (!(ml > 0) || !std::isfinite(ml))
        return 0;
    const TsGeVector3d u = major / ml;
    const TsGePoint3d* picks[] = {&p1, &p2};
    for (int i = 0; i < 2; ++i) {
        const TsGeVector3d w = *picks[i] - centre;
        const double wl = w.length();
        // A pick on the centre has no direction; it is skipped so that the other one can still
        // count.
        if (!(wl > 0) || !std::isfinite(wl))
            continue;
        const double c = std::fabs((w / wl).dotProduct(u));
        if (c < 1e-10 || std::fabs(c - 1) < 1e-10)
            return i + 1;
    }
    return 0;
}

void getSketchesOfInterest(const DbRef<TsFwPart>& part, std::vector<TsDbObjectId>& out)
{
    out.clear();
    std::vector<TsDbObjectId> unconsumed, preferred;
    FwProfilePick::getProfiles(part.id(), nullptr, false, unconsumed);
    for (const TsDbObjectId& id : unconsumed) {
        DbRef<TsFwConstrainedSketch> s(id, TsDb::kForRead);
        if (!s.isOpen() || s->isSuppressed() || s->isFlagBitOn(TsFwDepNode::kComputeExcluded))
            continue;
        if (const auto* w = TsFwWorkPointSketch::cast(s.get())) {
            DbRef<TsDbEntity> shown(w->display().id(), TsDb::kForRead);
            // A display that is null or does not open does not hide the work point.
            if (!w->display().isNull() && shown.isOpen() && shown->visibility() == TsDb::kInvisible)
                continue;
        }
        // Once a consumed sketch has turned up, out gets no more entries, because the preferred
        // list replaces it at the end. With A unconsumed, B consumed and C unconsumed the result
        // is B alone.
        if (s->wasConsumed() != 0)
            preferred.push_back(id);
        if (preferred.empty())
            out.push_back(id);
    }
    if (!preferred.empty())
        out = preferred;
}

bool workPlaneNormalToSketch(const TsDbObjectId& workFeature, const TsDbObjectId& sketch)
{
    plane p;
    {
        DbRef<TsFwDatumPlane> w(workFeature, TsDb::kForRead);
        // Not a work plane, so there is no normal to test and the answer is true. The failures
        // further down answer false.
        if (!w.isOpen())
            return true;
        if (!w->getPlane(p))
            return false;
    }
    TsGeMatrix3d onSketch, instance;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
        if (!g.isOpen())
            return false;
        instance = g->matPartInstanceTrans();
    }
    if (!sketchMatrix(sketch, onSketch))
        return false;
    TsGeVector3d n(p.normal.x(), p.normal.y(), p.normal.z());
    n.transformBy(instance);
    TsGeVector3d z(0, 0, 1);
    z.transformBy(onSketch);
    const double nn = n.length(), zn = z.length();
    if (!(nn > 0) || !(zn > 0) || !std::isfinite(nn) || !std::isfinite(zn))
        return false;
    // The cosine between the two normals is near 0 when the planes stand at right angles. Normals
    // (1,0,0) and (0,0,1) give 0 and true, two equal normals give 1 and false. Dividing by both
    // lengths takes out a scale in the matrices.
    return std::fabs(n.dotProduct(z) / (nn * zn)) < resnor;
}

TsGePoint3d nearerEndpoint(const TsGePoint3d& a, const TsGePoint3d& pick, const TsGePoint3d& b, double* distance)
{
    // With a (0,0), b (2,0) and the pick (1,0) both distances are 1 and b is returned. The chosen
    // point keeps its own z.
    const double da = std::hypot(a.x - pick.x, a.y - pick.y), db = std::hypot(b.x - pick.x, b.y - pick.y);
    if (distance != nullptr)
        *distance = da < db ? da : db;
    return da < db ? a : b;
}
