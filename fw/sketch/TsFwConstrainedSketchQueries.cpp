// What other modules ask of a sketch (its constraints and curves, its place
// in the part, its construction geometry) and its part in scaling a part.
#include "sketch/TsFwConstrainedSketch.h"

#include "depid/TsFwNullGeometryID.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "part/TsFwPart.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwVirtualPlineTsrn.h"

#include <tsrn/TsEdSelection.h>

#include <cmath>
#include <set>

namespace {
// Status the host gives for a call an object does not support.
constexpr Tsrn::ErrorStatus kNotSupported = static_cast<Tsrn::ErrorStatus>(34);

// The polyline a segment record belongs to; null for other records.
TsDbObjectId containerOf(const TsDbObjectId& record)
{
    DbRef<TsFwVirtualGeometry> r(record, TsDb::kForRead);
    if (!r.isOpen())
        return {};
    std::vector<TsDbObjectId> set;
    // Only line and arc segments of a polyline name a container. For other records the list stays
    // empty and a null id is returned; if there are several, the first one counts.
    if (const auto* l = TsFwVirtualLinePlineTsrn::cast(r.get()))
        l->getContainer(set);
    else if (const auto* a = TsFwVirtualArcPlineTsrn::cast(r.get()))
        a->getContainer(set);
    return set.empty() ? TsDbObjectId() : set.front();
}
} // namespace

Fw::Status TsFwConstrainedSketch::getDrawableConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const
{
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eBadInput;
    // Constraints are passed on without any filter. On eBadInput the caller's array has not been
    // touched.
    group->getConstraintNodes(out);
    return Fw::eOk;
}

void TsFwConstrainedSketch::getConstrainedCurves(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    {
        // The list is copied and the group closed before the nodes are opened one by one.
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen())
            return;
        group->getGeometryNodes(geometry);
    }
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        // Opening the record as a curve doubles as the kind test: the record of a point does not
        // open this way and is left out.
        DbRef<TsFwVirtualCurve> c(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        // Curves that exist only in the sketch have no origin to report.
        if (c.isOpen() && TsFwNullGeometryID::cast(&c->getGeometryID()) == nullptr)
            out.append(geometry[i].id());
    }
}

void TsFwConstrainedSketch::getConstrainedCurves(const tds_name selection,
                                                 TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    const std::vector<TsDbObjectId> picked = tsrnSelectionIds(selection);
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen())
            return;
        for (const TsDbObjectId& entity : picked) {
            // An entity that stands for no geometry of this group is dropped without an error, so
            // a selection may span several sketches.
            const DbRef<TsFwConstrainedGeometry> g = group->refFindHostEntity(entity);
            if (!g.isNull())
                out.append(g.id());
        }
    }
    // The segments of a selected polyline are found through the polyline.
    const std::set<TsDbObjectId> selected(picked.begin(), picked.end());
    TsFwConstrainedGeometryTsMeDbRefArray curves;
    getConstrainedCurves(curves);
    for (int i = 0; i < curves.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(curves[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        const TsDbObjectId container = containerOf(g->refTsFwVirtualGeometry().id());
        // Picking a polyline with four segments in this sketch appends four nodes here, one for
        // each segment record that names it as container.
        if (!container.isNull() && selected.count(container) != 0)
            out.append(curves[i].id());
    }
}

Tsrn::ErrorStatus TsFwConstrainedSketch::setScaleFlag()
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getDrawableConstraints(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        // Constraints that do not open as TsFwExplicitConstr are passed over. An empty list, or a
        // group that cannot be opened, still gives eOk.
        DbRef<TsFwExplicitConstr> d(constraints[i].id(), TsDb::kForWrite);
        if (d.isOpen())
            d->setScaleFlag();
    }
    return Tsrn::eOk;
}

// The factor is not looked at; geometry is scaled through scaleGeometry.
Tsrn::ErrorStatus TsFwConstrainedSketch::scaleSketch(double) { return kNotSupported; }

Tsrn::ErrorStatus TsFwConstrainedSketch::scaleGeometry(double factor)
{
    // isfinite is needed for NaN, which makes every comparison false and would slip through the
    // range tests. Both limits, 1e-10 and 1e10, are themselves allowed.
    if (!std::isfinite(factor) || factor <= 0.0 || factor > 1e10 || factor < 1e-10)
        return Tsrn::eInvalidInput;
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return group.openStatus();
    // The host entities take the scaled geometry at once, so that the next
    // compute does not read the old geometry back; our own writes are not edits.
    group->setCommitting(true);
    // A factor of 2 takes the sketch point (3,4) to (6,8), so its distance from the origin grows
    // from 5 to 10.
    TsGeMatrix3d scaling;
    scaling.setToScaling(factor);
    group->transformRecords(scaling, false); // the sketch axes stay through the origin
    group->commitUpdate();
    // The mark has to be cleared again on every way out. Nothing between the two calls returns
    // early, and a return added there would leave the group marked as committing.
    group->setCommitting(false);
    return Tsrn::eOk;
}

void TsFwConstrainedSketch::scaleCompute()
{
    // The steps form a bracket around compute: flag and freeze before it, then freeze with a solve
    // and the flag again after it. Leaving in between would skip the second half. The bool passed
    // to toggleFreezeNonReadOnlyNodes chooses the solve, not the freezing.
    toggleTransientFlag(1);
    toggleFreezeNonReadOnlyNodes(false);
    compute(TsFwComputeAsNormalContext::defaultContext());
    toggleFreezeNonReadOnlyNodes(true);
    toggleTransientFlag(1);
}

void TsFwConstrainedSketch::toggleFreezeNonReadOnlyNodes(bool solveAfterwards)
{
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
        if (!group.isOpen())
            return;
        dimension_system* solver = group->getDimensionSystem();
        int first = 0, missing = 0, second = 0;
        group->balance(first, missing, second, nullptr);
        // Counts of 3, 0 and 3 skip the freezing; 3, 0 and 2 enter it, and so do 3, 1 and 3.
        // Without a solver there is nothing to freeze.
        if (solver != nullptr && (first != second || missing != 0)) {
            // Geometry no dimension holds keeps its shape while the rest follows.
            TsFwConstrainedGeometryTsMeDbRefArray geometry;
            group->getGeometryNodes(geometry);
            for (int i = 0; i < geometry.length(); ++i) {
                DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
                // Geometry without a solver handle is unknown to the solver and cannot be frozen.
                if (!g.isOpen() || g->dcmHandle() == nullptr)
                    continue;
                DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
                if (v.isOpen() && v->isReadOnly() == 0)
                    solver->DCM_freeze(g->dcmHandle());
            }
        }
    }
    // The solve runs after the scope above has closed the group. If the group could not be opened,
    // the early return skips the solve as well.
    if (solveAfterwards)
        solveConstraintGroup(DbRef<TsFwConstrainedSketch>(objectId()), 0, true);
}

void TsFwConstrainedSketch::setConstraintGroup(const DbRef<TsFwConstraintGroup>& group)
{
    // backup() comes before the change so that it sees the old group. Only the reference is
    // replaced; neither group is opened.
    backup();
    mGroup = DbRef<TsFwConstraintGroup>(group.id());
}

Fw::Status matSketchToPart(const DbRef<TsFwConstrainedSketch>& sketchRef, TsGeMatrix3d& out)
{
    DbRef<TsFwConstrainedSketch> sketch(sketchRef.id(), TsDb::kForRead);
    if (!sketch.isOpen())
        return Fw::eGenericError;
    DbRef<TsFwConstraintGroup> group(sketch->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eGenericError;
    TsGeMatrix3d m = group->matLocalToWorldTrans();
    DbRef<TsFwPart> part(sketch->partId(), TsDb::kForRead);
    // Multiplying from the left applies the mirror last: a sketch point is first placed by the
    // group's matrix, then mirrored. m is a local copy, so the group's own matrix stays as it is,
    // and out is written only on success.
    if (part.isOpen())
        part->preMultByMirrorXform(m);
    out = m;
    return Fw::eOk;
}

bool hasConstructionGeometry(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group->getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        // The horizontal and vertical datum come with the sketch, so they are skipped and cannot
        // make the answer true by themselves.
        if (geometry[i].id() == group->refHorizontalDatum().id() || geometry[i].id() == group->refVerticalDatum().id())
            continue;
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> v(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        // One construction item is enough, so the search ends at the first. A false answer can
        // also mean that the group did not open.
        if (v.isOpen() && v->isConstruction() != 0)
            return true;
    }
    return false;
}
