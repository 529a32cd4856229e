// Dragging a sketch by a grip of one of its curves: the solver moves the
// grabbed node and everything tied to it. Every step is solved from the state
// before the drag; the end solves the last step again (unless cancelled) and
// writes the sketch back to its entities.
#include "sketch/TsFwConstraintGroup.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "part/TsFwPart.h"
#include "part/TsFwStaticData.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualPoint.h"

#include <gkr/tolerances.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>
#include <memory>
#include <set>

namespace {
// Null when the document has no info, so callers test the result before use.
TsFwStaticData* staticData()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? &info->staticData() : nullptr;
}

// The groups of the sketches of the entity's active part, in feature order.
std::vector<TsDbObjectId> activeSketchGroups(const TsDbEntity* entity)
{
    std::vector<TsDbObjectId> groups;
    if (entity == nullptr || entity->database() == nullptr)
        return groups;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(entity->database());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return groups;
    // The id is copied out so that the application object can be released before the part is
    // opened.
    const TsDbObjectId partId = appl->activePart().id();
    appl.release();
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen())
        return groups;
    // By class: the part's feature query by kind passes over sketches,
    // which do not count as features the user made.
    TsFwFeatureTsMeDbRefArray features;
    part->getFeature(TsFwConstrainedSketch::desc(), features, true);
    part.release();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwConstrainedSketch> sketch(features[i].id(), TsDb::kForRead);
        if (sketch.isOpen() && !sketch->refConstraintGroup().isNull())
            groups.push_back(sketch->refConstraintGroup().id());
    }
    return groups;
}

// The first group in feature order that knows the entity wins. A null entity yields an empty group
// list, so the loop body never dereferences it.
TsDbObjectId groupUsing(const TsDbEntity* entity)
{
    for (const TsDbObjectId& id : activeSketchGroups(entity)) {
        DbRef<TsFwConstraintGroup> g(id, TsDb::kForRead);
        if (g.isOpen() && !g->refFindHostEntity(entity->objectId()).isNull())
            return id;
    }
    return TsDbObjectId();
}

bool finiteVector(const TsGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= kSketchCoordinateLimit &&
           std::fabs(v.y) <= kSketchCoordinateLimit;
}
} // namespace

bool TsFwConstraintGroup::canMakeConnection(const TsDbEntity* entity) { return !groupUsing(entity).isNull(); }

DbRef<TsFwConstraintGroup> TsFwConstraintGroup::groupUsingEntity(const TsDbEntity* entity)
{
    return DbRef<TsFwConstraintGroup>(groupUsing(entity));
}

// Finds the sketch behind the entity and records which node the drag will move; notifyStartDrag
// then sets up the drag state. The result is null when no group uses the entity, the group cannot
// be opened for write, or it has no dimension system.
DbRef<TsFwConstraintGroup> TsFwConstraintGroup::makeConnection(const TsGePoint3d& point, const TsDbEntity* entity)
{
    const TsDbObjectId id = groupUsing(entity);
    if (id.isNull())
        return DbRef<TsFwConstraintGroup>();
    DbRef<TsFwConstraintGroup> g(id, TsDb::kForWrite);
    if (!g.isOpen() || g->getDimensionSystem() == nullptr)
        return DbRef<TsFwConstraintGroup>();
    // The curve of the entity is the default and is replaced below if the grip lies on a point
    // node.
    TsDbObjectId dragged = g->refFindHostEntity(entity->objectId()).id();
    // A grip on an end point drags the point, not the curve.
    const TsGePoint3d at = (g->mPartInstance * g->mLocalToWorld).inverse() * point;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    g->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedPoint> p(nodes[i].id(), TsDb::kForRead);
        if (!p.isOpen())
            continue;
        double xy[2];
        p->DCM_point(xy);
        // The comparison is made in the sketch plane, with both z values set to 0. The first
        // matching point is taken.
        if (TsGePoint3d(xy[0], xy[1], 0).isEqualTo(TsGePoint3d(at.x, at.y, 0))) {
            dragged = nodes[i].id();
            break;
        }
    }
    g->setConstrainedGeometry(dragged);
    return DbRef<TsFwConstraintGroup>(id);
}

void TsFwConstraintGroup::setConstrainedGeometry(const TsDbObjectId& node) { mDragged = node; }

// Resets the drag state and solves once, so that the steps start from an evaluated sketch. The
// zero in mLastDrag matters when the drag ends without a move: the end then solves a zero offset,
// not one left from an earlier drag.
void TsFwConstraintGroup::notifyStartDrag(const TsGePoint3d& point, const TsDbObjectId& connectorEntity)
{
    assertWriteEnabled();
    backup();
    mDragEntity = connectorEntity;
    mNeedsRefresh = true;
    mStepPending = false;
    mHasGood = false;
    mLastDrag = TsGeVector3d(0, 0, 0);
    if (TsFwStaticData* data = staticData()) {
        data->setBNeedsRefresh(1);
        data->setBIsDragging(1);
    }
    // Kept in sketch coordinates, because solveDragStep measures it against solver centres to get
    // the radial direction of circles and ellipses.
    mDragStart = (mPartInstance * mLocalToWorld).inverse() * point;
    if (dimension_system* solver = getDimensionSystem())
        solver->DCM_evaluate(0, nullptr, 1);
    // The end of the command ends the drag, however the command ends.
    const TsDbObjectId self = objectId();
    // The callback holds the id rather than the object and opens the group anew when it runs. The
    // test for a running drag keeps it from ending a drag twice.
    processAtEndOfCommand([self]() {
        DbRef<TsFwConstraintGroup> g(self, TsDb::kForWrite);
        if (g.isOpen() && g->isBeingDragged())
            g->notifyEndDrag();
    });
}

// mStepPending says that the solver holds one drag evaluation not yet undone. Clearing it here
// makes a second call do nothing, so no evaluation from before the drag is undone by mistake.
void TsFwConstraintGroup::takeBackStep()
{
    if (!mStepPending)
        return;
    if (dimension_system* solver = getDimensionSystem())
        solver->DCM_undo_evaluation(1);
    mStepPending = false;
}

// Solves one offset, given in sketch coordinates, and reports whether the solver met it. It does
// not touch mStepPending: the caller sets it on success. The caller must also have taken back the
// previous step, since centre and radius are read from the solver and would otherwise accumulate
// from step to step.
bool TsFwConstraintGroup::solveDragStep(const TsGeVector3d& v)
{
    dimension_system* solver = getDimensionSystem();
    DbRef<TsFwConstrainedGeometry> node(mDragged, TsDb::kForRead);
    if (solver == nullptr || !node.isOpen() || node->dcmHandle() == nullptr)
        return false;
    g_node* g = node->dcmHandle();
    // A plane translation in homogeneous form: (x, y, 1) becomes (x + v.x, y + v.y, 1).
    const double T[3][3] = {{1, 0, v.x}, {0, 1, v.y}, {0, 0, 1}};
    static const double kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int solved = 0;
    if (TsFwConstrainedCircle::cast(node.get()) != nullptr) {
        double c[2];
        node->DCM_point(c);
        // This runs from the centre to the grip's start. If the two coincide there is no radial
        // direction, and the division by the length below would fail.
        const TsGeVector3d a(mDragStart.x - c[0], mDragStart.y - c[1], 0);
        if (a.length() < resabs)
            return false;
        double r = 0.0;
        // Only the part of the offset along the radius changes it. With centre (0, 0), start (5,
        // 0) and radius 5, an offset of (2, 0) gives 7, while (0, 2) leaves 5.
        if (v.length() >= resabs)
            r = node->DCM_radius() + v.dotProduct(a / a.length());
        bool full = true;
        {
            DbRef<TsFwVirtualCurve> curve(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            full = !curve.isOpen() || curve->isBounded() == 0;
        }
        // A full circle keeps its centre: only its radius follows the grip.
        node.release();
        solved = solver->DCM_old_transform_and_evaluate_mode(1, &g, full ? kIdentity : T, &r, 0, nullptr, 0);
    } else if (TsFwConstrainedEllipse::cast(node.get()) != nullptr) {
        double c[2], d[2];
        node->DCM_point(c);
        node->DCM_direction(d);
        const TsGeVector3d w(mDragStart.x - c[0], mDragStart.y - c[1], 0);
        if (w.length() < resabs)
            return false;
        const TsGeVector3d axis(d[0], d[1], 0);
        int kind = 4;
        double r = node->DCM_minor_radius();
        // A cosine of at least 0.5 means the grip lies within 60 degrees of the axis, on either
        // side of the centre, and DCM_radius is the one changed. Otherwise it is the minor radius:
        // with axis (1, 0), centre (0, 0) and start (0, 3) the cosine is 0, so a minor radius of 3
        // dragged by (0, 1) becomes 4.
        if (std::fabs(w.normal().dotProduct(axis.normal())) >= 0.5) {
            kind = 3;
            r = node->DCM_radius();
        }
        double radius = 0.0;
        if (v.length() >= resabs)
            radius = v.dotProduct(w / w.length()) + r;
        node.release();
        solved = solver->DCM_old_transform_and_evaluate3(1, &g, nullptr, radius, kind, 0, nullptr, 0);
    } else {
        node.release();
        solved = solver->DCM_old_transform_and_evaluate_mode(1, &g, T, nullptr, 0, nullptr, 0);
    }
    return solved != 0;
}

// Solves one drag position; offset is the whole way from the start of the drag, not the change
// since the last call. A nonzero keepStoredVector solves the offset without storing it, so
// notifyEndDrag still finishes with the offset stored before.
void TsFwConstraintGroup::notifyDrag(const TsGeVector3d& offset, int keepStoredVector)
{
    // An offset that is not finite or beyond any model is no step at all.
    if (!finiteVector(offset))
        return;
    if (keepStoredVector == 0) {
        mLastDrag = offset;
        if (TsFwStaticData* data = staticData())
            data->setVTheDrag(offset);
    }
    dimension_system* solver = getDimensionSystem();
    g_node* g = nullptr;
    {
        DbRef<TsFwConstrainedGeometry> node(mDragged, TsDb::kForRead);
        g = node.isOpen() ? node->dcmHandle() : nullptr;
    }
    // A node the solver reports as fixed cannot follow the grip, so no step is tried and the
    // pending one stays as it is.
    if (solver == nullptr || g == nullptr || solver->DCM_status_g(g) == G_FIXED)
        return;
    // Each step starts from the state before the drag.
    takeBackStep();
    // The offset comes in world coordinates, while the solver works in those of the sketch.
    const TsGeVector3d v = (mPartInstance * mLocalToWorld).inverse() * offset;
    if (solveDragStep(v)) {
        mStepPending = true;
        mLastGood = v;
        // With offsets 1, 2 and 3 of which 3 cannot be met, 2 is solved again, so the curve stops
        // there instead of jumping back to its start. If no step has succeeded yet, none is left
        // pending.
        mHasGood = true;
    } else if (mHasGood && solveDragStep(mLastGood)) {
        // A step the solver cannot meet leaves the last good one.
        mStepPending = true;
    }
    mNeedsRefresh = true;
    if (TsFwStaticData* data = staticData())
        data->setBNeedsRefresh(1);
}

// Draws a step once and then undoes it, so between a draw and the next notifyDrag the solver is
// back in the state before the drag. The order matters: drawRubber asks the nodes what has moved,
// which must happen while the step is still in the solver.
void TsFwConstraintGroup::notifyDraw(TsGiWorldDraw* wd)
{
    if (!mNeedsRefresh)
        return;
    drawRubber(wd);
    takeBackStep();
    mNeedsRefresh = false;
    if (TsFwStaticData* data = staticData())
        data->setBNeedsRefresh(0);
}

void TsFwConstraintGroup::drawRubber(TsGiWorldDraw* wd)
{
    if (wd == nullptr)
        return;
    // Each record the step moved, once: a moved point draws the curves it ends.
    std::vector<TsDbObjectId> records, touched, moved;
    // Two sets are needed because the lists differ: touched holds each record to save and restore,
    // point records included, while records holds only those to draw.
    std::set<TsDbObjectId> seen, seenTouched;
    const auto touch = [&](const TsDbObjectId& r) {
        if (!r.isNull() && seenTouched.insert(r).second)
            touched.push_back(r);
    };
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (!n.isOpen() || !n->hasMoved())
            continue;
        moved.push_back(nodes[i].id());
        std::vector<TsDbObjectId> own;
        if (const auto* p = TsFwConstrainedPoint::cast(n.get())) {
            DbRefTsMeValArray<TsFwVirtualPoint> points;
            p->getPointList(points);
            for (int k = 0; k < points.length(); ++k) {
                touch(points[k].id());
                // Only an implicit point leads to a curve; for other points nothing is added to
                // the drawing list.
                DbRef<TsFwVirtualImplicitPoint> ip(points[k].id(), TsDb::kForRead);
                if (ip.isOpen())
                    own.push_back(ip->refTsFwVirtualCurve().id());
            }
        } else {
            own.push_back(n->refTsFwVirtualGeometry().id());
        }
        for (const TsDbObjectId& r : own) {
            touch(r);
            if (!r.isNull() && seen.insert(r).second)
                records.push_back(r);
        }
    }
    // The records take the step for the drawing and are put back after it:
    // the step itself stays the solver's until the drag ends.
    std::vector<std::unique_ptr<TsDbDwgFiler>> saved;
    // All records are saved before the first node is previewed, since a moved point can change a
    // curve that is also reached through another node.
    for (const TsDbObjectId& r : touched) {
        auto filer = std::make_unique<TsDbDwgFiler>(TsDb::kUndoFiler, database());
        DbRef<TsDbObject> rec(r, TsDb::kForRead);
        if (rec.isOpen())
            rec->dwgOutFields(filer.get());
        // Stored even when the record did not open, so that saved[k] keeps matching touched[k] in
        // the restoring loop.
        saved.push_back(std::move(filer));
    }
    for (const TsDbObjectId& id : moved) {
        DbRef<TsFwConstrainedGeometry> n(id, TsDb::kForWrite);
        if (n.isOpen())
            n->previewSolvedMove();
    }
    const TsGeMatrix3d m = mPartInstance * mLocalToWorld;
    TsGiSubEntityTraits& traits = wd->subEntityTraits();
    // The traits are shared with whatever is drawn next, so they are noted here and put back after
    // the loop.
    const short colour = traits.color();
    const TsDbObjectId layer = traits.layerId();
    const TsDbObjectId linetype = traits.lineTypeId();
    const int weight = traits.lineWeight();
    const double ltScale = traits.lineTypeScale();
    for (const TsDbObjectId& r : records) {
        DbRef<TsFwVirtualGeometry> v(r, TsDb::kForWrite);
        if (!v.isOpen())
            continue;
        DbRef<TsDbCurve> curve;
        if (v->getContainedTsDbCurve(curve)) {
            // The preview looks like the curve it moves; a hidden curve stays hidden.
            DbRef<TsDbCurve> c(curve.id(), TsDb::kForRead);
            if (c.isOpen()) {
                if (c->visibility() == TsDb::kInvisible)
                    continue;
                traits.setColor(c->colorIndex());
                traits.setLineType(c->linetypeId());
                traits.setLayer(c->layerId());
                traits.setLineWeight(static_cast<int>(c->lineWeight()));
                traits.setLineTypeScale(c->linetypeScale());
            }
        }
        v->drawRubber(wd, m);
    }
    traits.setColor(colour);
    traits.setLayer(layer);
    traits.setLineType(linetype);
    traits.setLineWeight(weight);
    traits.setLineTypeScale(ltScale);
    for (std::size_t k = 0; k < touched.size(); ++k) {
        DbRef<TsDbObject> rec(touched[k], TsDb::kForWrite);
        if (!rec.isOpen())
            continue;
        // The filer stands at the end of what was written and must be rewound before the fields
        // are read back.
        saved[k]->seek(0);
        rec->dwgInFields(saved[k].get());
    }
}

// Ends the drag, whether called directly or from the callback at the end of the command. A
// cancelled drag skips the last solve but still runs the closing evaluation and commitUpdate, then
// on the state before the drag.
void TsFwConstraintGroup::notifyEndDrag()
{
    assertWriteEnabled();
    bool cancelled = false;
    {
        DbRef<TsDbEntity> entity(mDragEntity, TsDb::kForWrite);
        if (DragConnector* c = entity.isOpen() ? DragConnector::of(entity.get()) : nullptr) {
            // The cancel state is read before the connector is disconnected.
            cancelled = c->isCancelled() != 0;
            c->disconnect();
        }
    }
    takeBackStep();
    if (!mDragged.isNull() && !cancelled) {
        // notifyDraw may already have undone the last step, so it is solved again from the stored
        // offset.
        notifyDrag(mLastDrag, 0);
        TsMeDatabase::dirty(database());
    }
    mDragEntity = TsDbObjectId();
    mDragged = TsDbObjectId();
    // Clearing the flag without takeBackStep is what keeps the final step in the solver; a later
    // call has nothing to undo.
    mStepPending = false;
    mNeedsRefresh = false;
    if (TsFwStaticData* data = staticData())
        data->setBIsDragging(0);
    backup();
    if (dimension_system* solver = getDimensionSystem())
        solver->DCM_evaluate(0, nullptr, 1);
    commitUpdate();
}
