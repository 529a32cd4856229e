/*
 * Turns one user pick into the item that a sketch constraint or dimension will use.
 * fwGetItemForAddConstraint gets a pick list from the prompt or a callback, tries its readers in a
 * fixed order, and either returns the first match or tells the user why nothing fitted and asks
 * again. The readers answer with a status, and the loop keeps the sketch, model-edge and
 * work-feature results apart so that it can choose the message from all three. Sketch lookups are
 * done in sketch coordinates, reached by inverting the transform that sketchToWorld builds.
 */
#include "sketch/commands/FwConstraintItemPick.h"

#include "app/msgfile/MessageFile.h"
#include "feature/TsFwFeatureDisplay.h"
#include "feature/work/FwDatumPick.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwProfilePick.h"
#include "profile/FwUnconsumedProfiles.h"
#include "select/FwTopologyPick.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstrainedSpline.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwRadiusConstr.h"
#include "sketch/commands/FwDimDatumPicks.h"
#include "sketch/commands/FwValidItemTypes.h"

#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {

// These numbers are cast to Fw::Status so that they share a return type with eOk. The prompt loop
// picks its message by comparing them, so two failures that need different messages must keep
// different values.
constexpr Fw::Status kWrongType = static_cast<Fw::Status>(5042);
constexpr Fw::Status kNotInSketch = static_cast<Fw::Status>(5043);
constexpr Fw::Status kNotActivePart = static_cast<Fw::Status>(5044);
constexpr Fw::Status kNoEdge = static_cast<Fw::Status>(5045);
constexpr Fw::Status kNoWorkFeature = static_cast<Fw::Status>(5046);
// One tolerance serves two spaces: sketch coordinates when points and centres are looked up, and
// view coordinates when the end of an edge is compared with the pick.
constexpr double kTol = 1e-6;

void say(const char* fallback, int number) { tsutPrintf("%s", messageOrDefault(fallback, 130, number)); }

// Part-instance times local-to-world: sketch coordinates to world.
bool sketchToWorld(const DbRef<TsFwConstraintGroup>& group, TsGeMatrix3d& m)
{
    // Opened here from its id, so a caller needs to hold a reference, not an open object. When the
    // open fails, m is left as it was.
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    // The right-hand factor acts on a point first: the group's own placement, then the part
    // instance's. Swapping them would move the sketch whenever the two transforms do not commute.
    m = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    return true;
}

// Where the pick's ray meets the sketch plane, in sketch coordinates; false
// when the ray runs in the plane or a number is not finite.
bool pickInSketch(const TsFwPickList& picks, const DbRef<TsFwConstraintGroup>& group, TsGePoint3d& out)
{
    TsGeMatrix3d m;
    if (!sketchToWorld(group, m))
        return false;
    // Point and ray both go into sketch space, where the sketch plane is z = 0 and the
    // intersection needs nothing but the two z values.
    const TsGeMatrix3d inv = m.inverse();
    TsGePoint3d p = picks.pickPoint;
    p.transformBy(inv);
    TsGeVector3d r = picks.pickRay;
    r.transformBy(inv);
    // Written as a negated comparison so that a NaN in r.z is refused too; a plain "<=" test would
    // let it through to the division.
    if (!(std::fabs(r.z) > 1e-12))
        return false;
    // With p = (1, 2, 10) and r = (0, 0.5, -1), p.z / r.z is -10, so out is p + 10r = (1, 7, 0),
    // which lies in the plane.
    out = p - r * (p.z / r.z);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// T is the sketch class through which the constraint group is reached. The result carries an id
// and is not open, so callers open it in the mode they need; it is null when the object does not
// open as T.
template <class T>
DbRef<TsFwConstraintGroup> groupOf(const TsDbObjectId& id)
{
    DbRef<T> s(id, TsDb::kForRead);
    return s.isOpen() ? DbRef<TsFwConstraintGroup>(s->refConstraintGroup().id()) : DbRef<TsFwConstraintGroup>();
}

// Step 7: the centre of a curve of an unconsumed sketch of the part under the
// pick (made when missing); the first sketch in list order that has one.
bool centreOfSketchCurve(const TsFwPickList& picks, const DbRef<TsFwPart>& part, DbRef<TsFwConstrainedGeometry>& out,
                         DbRef<TsFwProfile2d>& profile)
{
    TsFwFeatureTsMeDbRefArray sketches;
    getUnconsumedProfiles(part, &sketches, nullptr, false);
    for (int i = 0; i < sketches.length(); ++i) {
        const DbRef<TsFwConstraintGroup> group = groupOf<TsFwConstrainedSketch>(sketches[i].id());
        TsGePoint3d at;
        // The intersection is worked out anew for each sketch, because the same ray meets
        // differently placed planes at different points.
        if (group.isNull() || !pickInSketch(picks, group, at))
            continue;
        DbRef<TsFwConstrainedGeometry> curve;
        {
            // The block ends the group's read open before the sketch is opened for write below.
            DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
            curve = g->refFindGeometryThruCenterPoint(at, kTol);
        }
        if (curve.isNull())
            continue;
        // Opened for write because getCenterForConstraint may have to add the centre to the
        // sketch.
        DbRef<TsFwConstrainedSketch> sketch(sketches[i].id(), TsDb::kForWrite);
        if (!sketch.isOpen())
            continue;
        out = sketch->getCenterForConstraint(curve, FwModelEdgeRep());
        if (out.isNull())
            continue;
        // A sketch that is not a TsFwProfile2d still yields its centre; profile then stays as the
        // caller passed it in, which is null in the prompt loop.
        if (TsFwProfile2d::cast(sketch.get()) != nullptr)
            profile = DbRef<TsFwProfile2d>(sketches[i].id());
        return true;
    }
    return false;
}

// The unconsumed sketch of the part one of whose dimensions is the pick's last
// entry (ordinate dimensions only when asked); 0 with it, else 5043.
Fw::Status profileOfDimensionPick(const TsFwPickList& picks, const DbRef<TsFwPart>& part, int ordinateOnly,
                                  DbRef<TsFwProfile2d>& profile)
{
    if (picks.length() == 0)
        return kNotInSketch;
    // Just the last entry is read, the same rule findSketchItemInPick applies to dimensions, so a
    // dimension that finds its sketch here can also be matched to its node there.
    const TsDbObjectId entity = picks[picks.length() - 1].entity;
    if (TsDbDimension::cast(tsmePeekObject(entity)) == nullptr ||
        (ordinateOnly != 0 && TsDbOrdinateDimension::cast(tsmePeekObject(entity)) == nullptr))
        return kNotInSketch;
    TsFwFeatureTsMeDbRefArray sketches;
    getUnconsumedProfiles(part, &sketches, nullptr, false);
    for (int i = 0; i < sketches.length(); ++i) {
        // The output can hold a TsFwProfile2d and nothing else, so other kinds of sketch are
        // passed over before their groups are opened.
        if (TsFwProfile2d::cast(tsmePeekObject(sketches[i].id())) == nullptr)
            continue;
        DbRef<TsFwConstraintGroup> g(groupOf<TsFwProfile2d>(sketches[i].id()).id(), TsDb::kForRead);
        if (g.isOpen() && !g->refFindConstraint(entity).isNull()) {
            profile = DbRef<TsFwProfile2d>(sketches[i].id());
            return Fw::eOk;
        }
    }
    return kNotInSketch;
}

// Dimension nodes are recognised by class, one cast for each kind. A dimension class missing from
// this list makes kindUnderMask return 0, and the pick is then refused as the wrong type.
bool isDimensionNode(const TsDbObject* o)
{
    return TsFwTsrnDistanceConstr::cast(o) != nullptr || TsFwTsrnRadiusConstr::cast(o) != nullptr ||
           TsFwTsrnEllipseRadiusConstr::cast(o) != nullptr || TsFwTsrnDiameterConstr::cast(o) != nullptr ||
           TsFwTsrnAngleConstr::cast(o) != nullptr;
}

// The kind of a found node under the mask, in the order the kinds are tried; 0 for none.
int kindUnderMask(const TsDbObject* o, int mask)
{
    // The first test that passes decides, so a mask of several bits still gives a single kind.
    // With mask 3 (line and circle) a circle node fails the line test and returns 2.
    if ((mask & kItemLine) != 0 && TsFwConstrainedLine::cast(o) != nullptr)
        return kItemLine;
    if ((mask & kItemCircle) != 0 && TsFwConstrainedCircle::cast(o) != nullptr)
        return kItemCircle;
    if ((mask & kItemEllipse) != 0 && TsFwConstrainedEllipse::cast(o) != nullptr)
        return kItemEllipse;
    // This bit is narrower than kItemSpline: with mask 256 a segmented spline falls through to 0,
    // while mask 8 below takes both spline classes.
    if ((mask & kItemPlainSpline) != 0 && TsFwConstrainedSpline::cast(o) != nullptr)
        return kItemSpline;
    if ((mask & kItemSpline) != 0 &&
        (TsFwConstrainedSpline::cast(o) != nullptr || TsFwConstrainedSegmentedSpline::cast(o) != nullptr))
        return kItemSpline;
    if ((mask & kItemDimension) != 0 && isDimensionNode(o))
        return kItemDimension;
    return 0;
}

// A null edge, or an edge without a curve, gives null here and 0 in curveType, so callers can
// compare curve types without testing the edge's geometry first.
const CURVE* curveOf(const EDGE* e) { return e != nullptr ? e->geometry() : nullptr; }

int curveType(const EDGE* e)
{
    const CURVE* c = curveOf(e);
    return c != nullptr ? c->equation().type() : 0;
}

// Goes from coedge to loop to face to surface, and gives null as soon as one of them is absent, as
// for the far side of an edge with a single face.
const SURFACE* surfaceOf(const COEDGE* c)
{
    const FACE* f = c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr;
    return f != nullptr ? f->geometry() : nullptr;
}

// The kernel describes a cylinder as a kind of cone, so the type is tested as cone_type before the
// cast and cylinder() is asked afterwards. circular() then drops elliptical cylinders, which
// isCylinder still takes.
bool isCircularCylinder(const SURFACE* s)
{
    if (s == nullptr || s->equation().type() != cone_type)
        return false;
    const auto& c = static_cast<const cone&>(s->equation());
    return c.cylinder() && c.circular();
}

bool isCylinder(const SURFACE* s)
{
    return s != nullptr && s->equation().type() == cone_type && static_cast<const cone&>(s->equation()).cylinder();
}

// Gives up the silhouette edges of a list that was not handed on to an FwModelEdgeRep. The list is
// emptied last, so that it keeps no pointers to edges already given up.
void releaseOutline(ENTITY_LIST& silhouettes)
{
    silhouettes.init();
    for (ENTITY* e = silhouettes.next(); e != nullptr; e = silhouettes.next())
        loseSilhouetteEdge(static_cast<EDGE*>(e));
    silhouettes.clear();
}

} // namespace

// Undoes the sketch-to-world transform on the point and asks the group for a point within kTol of
// the result. The output is cleared before the first test, so that an early return cannot leave an
// older geometry in it.
Fw::Status findSketchPointAtPick(const TsGePoint3d& world, const DbRef<TsFwConstraintGroup>& group,
                                 DbRef<TsFwConstrainedGeometry>& geometry)
{
    geometry = DbRef<TsFwConstrainedGeometry>();
    TsGeMatrix3d m;
    if (!sketchToWorld(group, m))
        return kNotInSketch;
    TsGePoint3d p = world;
    p.transformBy(m.inverse());
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    const DbRef<TsFwConstrainedPoint> point = g->refFindPoint(p, kTol);
    if (point.isNull())
        return kNotInSketch;
    geometry = DbRef<TsFwConstrainedGeometry>(point.id());
    return Fw::eOk;
}

// Walks the entries in order and stops at the first whose node is of an allowed kind. With mask 1
// and entries for an unknown object, a circle and a line, the first is skipped, the circle sets
// 5042, and the line ends the walk with 0 and index 2. The outputs are written at that point and
// not before.
Fw::Status findSketchItemInPick(const TsFwPickList& picks, int mask, const DbRef<TsFwConstraintGroup>& group,
                                DbRef<TsFwConstrainedGeometry>& geometry, int* kind, int* pickIndex)
{
    Fw::Status result = kNotInSketch;
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen())
        return result;
    for (int i = 0; i < picks.length() && result != Fw::eOk; ++i) {
        const TsDbObjectId entity = picks[i].entity;
        const TsDbObject* o = tsmePeekObject(entity);
        // The part itself and feature displays are passed over before the group is searched, so
        // they cannot affect the result.
        if (o == nullptr || TsFwPart::cast(o) != nullptr || TsFwFeatureDisplay::cast(o) != nullptr)
            continue;
        TsDbObjectId node;
        if (TsDbDimension::cast(o) != nullptr) {
            // A dimension counts only as the last entry of the pick.
            if (i + 1 != picks.length())
                continue;
            node = g->refFindConstraint(entity).id();
        } else {
            // Polyline segments are geometry of their own, found by their host
            // entity as every other curve is.
            node = g->refFindHostEntity(entity).id();
        }
        if (node.isNull())
            continue;
        const int k = kindUnderMask(tsmePeekObject(node), mask);
        if (k == 0) {
            // Remembered, not returned, because a later entry may still be of an allowed kind. If
            // none is, 5042 survives even when the entries after this one name no node at all.
            result = kWrongType;
            continue;
        }
        geometry = DbRef<TsFwConstrainedGeometry>(node);
        if (kind != nullptr)
            *kind = k;
        if (pickIndex != nullptr)
            *pickIndex = i;
        result = Fw::eOk;
    }
    return result;
}

// Looks for a real edge first and for a silhouette when there is none, checks the part, stores the
// edge in out, and classifies it last. So out is already set when 5042 comes back, and callers
// must go by the status rather than by out.
Fw::Status getModelEdgeItem(const TsFwPickList& picks, const DbRef<TsFwPart>& part, int mask, FwModelEdgeRep& out,
                            int* kind)
{
    EDGE* edge = nullptr;
    TsFwPartInstance instance;
    FACE* face = nullptr;
    ENTITY_LIST silhouettes;
    bool silhouette = false;
    if (getEdgeFromPick(picks, edge, instance, 255, 0, 1) != Fw::eOk || edge == nullptr) {
        // Cleared so that a value left by the first call cannot be taken for a silhouette edge.
        edge = nullptr;
        if (getSilhouetteFromPick(picks, 255, instance, face, edge, silhouettes) != Fw::eOk || edge == nullptr)
            return kNoEdge;
        silhouette = true;
    }
    // The outline has not been handed to out yet, so this return has to release it. The returns
    // further down do not, since by then out has been given the list.
    if (instance.part().id() != part.id()) {
        if (silhouette)
            releaseOutline(silhouettes);
        return kNotActivePart;
    }
    if (silhouette)
        out.set(picks, edge, face, silhouettes);
    else
        out.set(picks, edge);
    const COEDGE* first = edge->coedge();
    // The surfaces on the two sides of the edge. Either can be null, and the tests that use faces
    // run when both exist.
    const SURFACE* s1 = surfaceOf(first);
    const SURFACE* s2 = first != nullptr ? surfaceOf(first->partner()) : nullptr;
    const int type = curveType(edge);
    auto report = [&](int k) {
        if (kind != nullptr)
            *kind = k;
        return Fw::eOk;
    };
    // A straight edge picked at one of its ends (as the view shows them) is that point.
    if ((mask & kItemPoint) != 0 && type == straight_type) {
        // Both points are compared in view coordinates with z set to 0, so an end that lies in
        // front of or behind the pick point still matches when the two coincide on the screen.
        const TsGeMatrix3d toView = picks.viewTransform.inverse();
        TsGePoint3d q = TsGePoint3d(picks.pickPoint).transformBy(toView);
        q.z = 0;
        for (const VERTEX* v : {edge->start(), edge->end()}) {
            if (v == nullptr)
                continue;
            TsGePoint3d w(v->coords().x(), v->coords().y(), v->coords().z());
            // The instance transform acts first and takes the vertex from the part's space to the
            // world, where the pick point already is; the view transform follows.
            w.transformBy(toView * instance.cachedTransform());
            w.z = 0;
            if (w.distanceTo(q) < kTol)
                return report(kItemPoint);
        }
    }
    if ((mask & kItemLine) != 0 && type == straight_type)
        return report(kItemLine);
    // Circles and ellipses share one curve type and differ by radius_ratio. A circle with mask 4
    // is reported as an ellipse; an ellipse of ratio 0.5 with mask 2 matches neither test and goes
    // on to the surface tests.
    if (type == ellipse_type) {
        const auto& e = static_cast<const ellipse&>(curveOf(edge)->equation());
        if ((mask & kItemCircle) != 0 && e.radius_ratio == 1.0)
            return report(kItemCircle);
        if ((mask & kItemEllipse) != 0)
            return report(kItemEllipse);
    }
    // When the curve alone has not settled the kind, the neighbouring faces do. The order counts:
    // with mask 3, an intersection curve between a plane and a circular cylinder is reported as a
    // line, because the plane is tested first.
    if (s1 != nullptr && s2 != nullptr) {
        const bool plane = s1->equation().type() == plane_type || s2->equation().type() == plane_type;
        if ((mask & kItemLine) != 0 && plane)
            return report(kItemLine);
        if ((mask & kItemCircle) != 0 && (isCircularCylinder(s1) || isCircularCylinder(s2)))
            return report(kItemCircle);
        if ((mask & kItemEllipse) != 0 && (isCylinder(s1) || isCylinder(s2)))
            return report(kItemEllipse);
        if ((mask & kItemSpline) != 0 && type == intcurve_type)
            return report(kItemSpline);
    }
    return kWrongType;
}

// Tries a datum plane, then an axis, then a point, as far as the mask allows. A datum of another
// part does not stop the search, since each try needs both a resolved pick and the right part.
Fw::Status getWorkFeatureItem(DbRef__TsFwFeature& feature, const TsFwPickList& picks, const DbRef<TsFwPart>& part,
                              int mask, int* kind)
{
    if ((mask & (kItemLine | kItemWorkPoint)) == 0)
        return kNoWorkFeature;
    TsFwPartInstance instance;
    DbRef__TsFwFeature found;
    // Reads instance by reference and so judges whichever pick call ran last. The && keeps each
    // check directly after its own call; moving the check away would test the wrong instance.
    auto onPart = [&] { return instance.part().id() == part.id(); };
    if ((mask & kItemLine) != 0) {
        if ((getDatumPlaneFromPick(picks, found, instance, 0) == Fw::eOk && onPart()) ||
            (getDatumAxisFromPick(picks, found, instance, 0) == Fw::eOk && onPart())) {
            feature = found;
            if (kind != nullptr)
                *kind = kItemLine;
            return Fw::eOk;
        }
    }
    if ((mask & kItemWorkPoint) != 0 && getDatumPointFromPick(picks, found, instance, 0) == Fw::eOk && onPart()) {
        feature = found;
        if (kind != nullptr)
            *kind = kItemWorkPoint;
        return Fw::eOk;
    }
    return kNoWorkFeature;
}

Fw::Status fwGetItemForAddConstraint(const char* prompt, int allowed, TsFwPickList& picks, const DbRef<TsFwPart>& part,
                                     DbRef<TsFwProfile2d>& profile, DbRef<TsFwWorkPointSketch>& workPoint,
                                     int allowModel, DbRef<TsFwConstrainedGeometry>* geometry, FwModelEdgeRep* edge,
                                     DbRef__TsFwFeature* workFeature, int* kind, int* pickIndex, int allowEmpty,
                                     int acceptDimensions, int ordinateOnly, FwItemPickFunction pickFunction,
                                     int* pickResult, void* pickData)
{
    const bool points = (allowed & kItemPoint) != 0;
    // Glyphs shown over the sketch (by the command, or kept by KVCONGLYPHS) do
    // not hide the curve beneath them.
    TsEdPickPassOver pastGlyphs(&TsFwConstraintDisplayBase::isGlyphEntity);
    for (;;) {
        profile = DbRef<TsFwProfile2d>();
        workPoint = DbRef<TsFwWorkPointSketch>();
        // Only a snap made at this prompt counts.
        // The marker is no state of the drawing: reading it opens nothing for write.
        auto snapMarker = [&](std::int32_t* mode) -> std::int32_t {
            auto* p = const_cast<TsFwPart*>(TsFwPart::cast(tsmePeekObject(part.id())));
            // -1 fails the marker >= 0 test further down, so a part that cannot be looked at
            // counts as having no snap.
            return p != nullptr ? p->lastEdgeSnapGsMarker(mode) : -1;
        };
        // The answer is dropped on purpose. This read has to stay ahead of the prompt, and the
        // second one after it, for an older snap to be told from one made now.
        snapMarker(nullptr);
        picks = TsFwPickList();
        int rc = TSRT_NORM;
        if (pickFunction != nullptr) {
            const int answer = pickFunction(picks, pickData);
            if (pickResult != nullptr)
                *pickResult = answer;
            // The status is eOk although no item was looked for and geometry was not written, so
            // the caller must look at pickResult before using the outputs.
            if (answer != 0)
                return Fw::eOk;
        } else {
            rc = readPickList(prompt, picks);
        }
        std::int32_t snapMode = 0;
        const std::int32_t marker = snapMarker(&snapMode);
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (rc != TSRT_NORM)
            return Fw::eNoInput;
        // A point answer that is not finite names nothing.
        if (!std::isfinite(picks.pickPoint.x) || !std::isfinite(picks.pickPoint.y) ||
            !std::isfinite(picks.pickPoint.z) || std::fabs(picks.pickPoint.x) > 1e10 ||
            std::fabs(picks.pickPoint.y) > 1e10 || std::fabs(picks.pickPoint.z) > 1e10) {
            say("\nSketch constraints cannot be added with this selection.", 112);
            continue;
        }
        // With points allowed, an empty list is still useful: the pick point and ray are enough
        // for centreOfSketchCurve to find a centre.
        if (picks.length() == 0 && !points) {
            if (allowEmpty != 0)
                return Fw::eOk;
            say("\nNo object selected. Please try again.", 111);
            continue;
        }
        // The start values all mean "nothing found", so a reader that is not run in this pass has
        // no influence on the message chosen at the end.
        Fw::Status S = kNotInSketch, M = kNoEdge, W = kNoWorkFeature;
        DbRef<TsFwConstrainedGeometry> found;
        bool done = false;
        // A snap to the centre of a model circle or ellipse: that edge, kind 2.
        if (points && allowModel != 0 && edge != nullptr && marker >= 0 && snapMode == TsDb::kOsModeCen) {
            EDGE* e = nullptr;
            TsFwPartInstance instance;
            if (getEdgeFromPick(picks, e, instance, 2 | 4, 0, 1) == Fw::eOk && e != nullptr &&
                instance.part().id() == part.id() && curveType(e) == ellipse_type) {
                edge->set(picks, e);
                if (kind != nullptr)
                    *kind = kItemCircle;
                // Success goes into M and not S, so the code below writes a null geometry and
                // leaves the answer in edge.
                M = Fw::eOk;
                done = true;
            }
        }
        // Tried ahead of the searches by picked entity, because a centre usually has no entity of
        // its own under the cursor.
        if (!done && points && centreOfSketchCurve(picks, part, found, profile)) {
            if (kind != nullptr)
                *kind = kItemPoint;
            S = Fw::eOk;
            done = true;
        }
        if (!done) {
            DbRef<TsFwProfile2d> picked;
            DbRef<TsFwConstraintGroup> group;
            // A pick on one of a sketch's dimensions counts for that sketch when
            // asked. A consumed sketch's curve is its item too: whether the sketch
            // may be edited now (its feature under edit) is the command's to judge.
            if (FwProfilePick::getProfileFromPick(picks, part.id(), picked, nullptr, acceptDimensions != 0 ? 0 : 1, 0,
                                                  ordinateOnly) == Fw::eOk ||
                (acceptDimensions != 0 && profileOfDimensionPick(picks, part, ordinateOnly, picked) == Fw::eOk) ||
                FwProfilePick::getProfileFromPick(picks, part.id(), picked, nullptr, acceptDimensions != 0 ? 0 : 1, 1,
                                                  ordinateOnly) == Fw::eOk) {
                profile = picked;
                group = groupOf<TsFwProfile2d>(picked.id());
            } else if ((allowed & kItemSketchedWorkPoint) != 0) {
                DbRef__TsFwFeature feature;
                TsFwPartInstance instance;
                if (getWorkPointFromPick(picks, feature, instance, 0) == Fw::eOk && instance.part().id() == part.id()) {
                    workPoint = DbRef<TsFwWorkPointSketch>(feature.id());
                    // Reached when no profile was picked, so group stays null and the sketch
                    // search below is skipped. S alone tells whether the work point's node was
                    // obtained.
                    S = getWorkPointFromSketch(groupOf<TsFwWorkPointSketch>(feature.id()), &found);
                    if (kind != nullptr)
                        *kind = kItemSketchedWorkPoint;
                }
            }
            if (!group.isNull()) {
                bool searched = false;
                // An end point also lies on its curve, so points are tried first; otherwise the
                // curve would be returned for a pick on its end.
                if (points) {
                    TsGeMatrix3d m;
                    TsGePoint3d at;
                    if (pickInSketch(picks, group, at) && sketchToWorld(group, m)) {
                        // The hit goes back to world coordinates because findSketchPointAtPick
                        // takes a world point and inverts the same transform itself.
                        S = findSketchPointAtPick(TsGePoint3d(at).transformBy(m), group, found);
                        if (S == Fw::eOk) {
                            if (kind != nullptr)
                                *kind = kItemPoint;
                            searched = true;
                        }
                    }
                }
                if (!searched) {
                    // An ellipse anywhere in the pick comes before the other curves.
                    if ((allowed & kItemEllipse) != 0 &&
                        findSketchItemInPick(picks, kItemEllipse, group, found, kind, pickIndex) == Fw::eOk)
                        S = Fw::eOk;
                    else
                        S = findSketchItemInPick(picks, allowed, group, found, kind, pickIndex);
                }
            }
            // Sketch items come before model edges, so edges are tried after a failure in the
            // sketch, including a wrong type there.
            if (S != Fw::eOk && allowModel != 0 && edge != nullptr)
                M = getModelEdgeItem(picks, part, allowed, *edge, kind);
            done = S == Fw::eOk || M == Fw::eOk;
        }
        if (done) {
            if (geometry != nullptr)
                *geometry = S == Fw::eOk ? found : DbRef<TsFwConstrainedGeometry>();
            return Fw::eOk;
        }
        if (allowModel != 0) {
            DbRef__TsFwFeature feature;
            W = getWorkFeatureItem(feature, picks, part, allowed, kind);
            if (W == Fw::eOk) {
                if (workFeature != nullptr)
                    *workFeature = feature;
                if (geometry != nullptr)
                    *geometry = DbRef<TsFwConstrainedGeometry>();
                return Fw::eOk;
            }
        } else {
            W = kNoEdge;
        }
        // "Nothing found" needs all three readers to agree, and a wrong type outranks a wrong
        // part. S = 5043 with M = 5044 tells of the other part, while S = 5042 with M = 5044 lists
        // the valid types. The loop then asks again.
        if (S == kNotInSketch && M == kNoEdge && (W == kNoWorkFeature || W == kNoEdge)) {
            say("\nSketch constraints cannot be added with this selection.", 112);
        } else if (S == kWrongType || M == kWrongType || W == kWrongType) {
            say("\nWrong object type selected. Valid type(s): ", 113);
            printValidItemTypes(allowed);
        } else if (M == kNotActivePart || W == kNotActivePart) {
            say("\nSelected edge or datum was not on active part.", 114);
        }
    }
}
