/*
 * Turns cursor moves into one marked vertex, kept in mSelected, which the query methods then read.
 * The constructor builds the ray targets: a world-space wire for each profile that gives one and a
 * one-vertex body for each circle or ellipse centre. onMouseMove reduces a ray hit to a vertex and
 * passes it to select or clears the mark. mProfiles, mWires and mToWorld run in parallel, so the
 * index of a wire also finds its matrix. The selector owns the wires and centre bodies, and
 * mTargets and mSelected merely point into them.
 */
#include "sketch/commands/FwPointSelector.h"

#include "depid/FwArrayInstance.h"
#include "part/FwPartPick.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitConstr.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>

namespace {

TsGePoint3d toPoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }

// Circles pass this test too, since the kernel describes them as ellipses.
bool isElliptic(const EDGE* edge)
{
    const CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    return c != nullptr && c->equation().type() == ellipse_type;
}

// Falls back to 0 when the variable cannot be read or is not a short.
int gripColor()
{
    resbuf rb{};
    return tsedGetVar("GRIPCOLOR", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
}

} // namespace

PointSelector::PointSelector(const std::vector<TsDbObjectId>& features)
{
    for (const TsDbObjectId& id : features) {
        DbRef<TsFwProfile2d> profile(id, TsDb::kForWrite);
        if (!profile.isOpen())
            continue;
        BODY* wire = nullptr;
        TsGeMatrix3d toWorld;
        DbRef<TsFwConstraintGroup> group(profile->refConstraintGroup().id(), TsDb::kForRead);
        if (group.isOpen())
            toWorld = group->matPartInstanceTrans() * group->matLocalToWorldTrans();
        if (profile->getWireForPointDisplay(wire) == Fw::eOk && wire != nullptr) {
            // The wire stands where the sketch lies in the part; the part instance
            // brings it to where the user sees it.
            const TsGeMatrix3d instance = group.isOpen() ? group->matPartInstanceTrans() : TsGeMatrix3d();
            outcome r = api_apply_transf(wire, FwDepId::kernelTransf(instance));
            // The transform is folded into the geometry because vertex coordinates and ellipse
            // centres are read later without regard to a transform on the body.
            if (r.ok())
                r = api_change_body_trans(wire, nullptr);
            if (r.ok()) {
                addArcCenters(wire);
            } else {
                // A wire that could not be moved would stand in the wrong place, so it is dropped.
                // Its profile still takes a slot below, with a null wire, to keep the three
                // vectors aligned.
                api_del_entity(wire);
                wire = nullptr;
            }
        }
        mProfiles.push_back(id);
        mWires.push_back(wire);
        mToWorld.push_back(toWorld);
    }
    for (BODY* w : mWires)
        if (w != nullptr)
            mTargets.push_back(w);
    for (const Centre& c : mCentres)
        mTargets.push_back(c.body);
    mSymbolColor = gripColor();
    mPickRadius = MouseHook::getPickRadius();
}

PointSelector::~PointSelector()
{
    // Each removal is a kernel operation of its own: one that fails leaves the rest to go.
    for (const Centre& c : mCentres)
        api_del_entity(c.body);
    for (BODY* w : mWires)
        if (w != nullptr)
            api_del_entity(w);
    // mSelected may point into a body deleted above; clearSelection resets the pointer without
    // reading through it.
    if (mSelected != nullptr)
        clearSelection();
}

// Must run after the wire has been brought to world space, since the centres are taken from its
// edges as they stand. Arcs that share a centre each get a body of their own.
void PointSelector::addArcCenters(BODY* body)
{
    for (ENTITY* e : body->entities(GK_EDGE)) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (!isElliptic(edge))
            continue;
        const auto& el = static_cast<const ellipse&>(edge->geometry()->equation());
        BODY* point = nullptr;
        if (api_make_point_body(el.centre, point).ok() && point != nullptr)
            mCentres.push_back({point, edge});
    }
}

bool PointSelector::isCentre(const VERTEX* vertex) const
{
    // A centre is a lone vertex, so one that belongs to an edge is ruled out before the bodies are
    // compared. Null is accepted and gives false.
    if (vertex == nullptr || vertex->edge() != nullptr)
        return false;
    for (const Centre& c : mCentres)
        if (vertex->body() == c.body)
            return true;
    return false;
}

// Finds the wire by the body that owns the vertex. A centre has its own body and therefore gives
// -1, which is why getVertex asks isCentre first.
int PointSelector::profileOf(const VERTEX* vertex) const
{
    for (std::size_t i = 0; i < mWires.size(); ++i)
        if (vertex != nullptr && mWires[i] != nullptr && vertex->body() == mWires[i])
            return static_cast<int>(i);
    return -1;
}

void PointSelector::clearSelection()
{
    mSelected = nullptr;
    mSymbolShown = false;
}

void PointSelector::select(VERTEX* vertex)
{
    // Moving about over the same vertex changes nothing, so mSymbolDraws counts newly marked
    // vertices and not cursor moves.
    if (vertex == mSelected)
        return;
    clearSelection();
    mSelected = vertex;
    mSymbolPoint = toPoint(vertex->coords());
    // No symbol over a drawing that edits a reference in place.
    mSymbolShown = !TsMeService::currentDoc().xrefEditInProgress();
    if (mSymbolShown)
        ++mSymbolDraws;
}

void PointSelector::onMouseMove(const TsGePoint3d& cursor)
{
    if (mTargets.empty())
        return;
    const TsGeVector3d d = MouseHook::getViewDirection();
    // The ray starts far back against the view direction, so that geometry lying between the
    // viewer and the cursor point is met as well.
    const TsGePoint3d start = cursor - d * 100000.0;
    std::vector<ray_hit> hits;
    if (!api_ray_test_wires(position(start.x, start.y, start.z), unit_vector(d.x, d.y, d.z), mPickRadius, 1, mTargets,
                            hits)
             .ok())
        return;
    // A ray that meets nothing takes the mark off, whereas a ray test that fails, just above,
    // leaves the old mark standing.
    if (hits.empty()) {
        clearSelection();
        return;
    }
    ENTITY* hit = hits.front().entity;
    VERTEX* vertex = dynamic_cast<VERTEX*>(hit);
    if (EDGE* edge = dynamic_cast<EDGE*>(hit); edge != nullptr) {
        const CURVE* c = edge->geometry();
        if (c == nullptr)
            return;
        const curve& eq = c->equation();
        double u = 0;
        position foot;
        eq.point_perp(hits.front().pos, foot, &u);
        const double t0 = edge->start_param(), t1 = edge->end_param();
        const double period = eq.periodic() ? eq.param_period() : 0;
        // The foot's parameter may come back one period away from the edge's range. With a period
        // of 6.28 and an edge from 5.5 to 7.0, a foot at 0.5 becomes 6.78 and lies on the edge.
        if (period > 0) {
            if (u < t0)
                u += period;
            if (u > t1)
                u -= period;
        }
        const double whole = eq.length(t0, t1);
        // w is the share of the edge's length between its start and the foot. On an edge 8 long, a
        // foot 1.5 from the start gives 0.19 and marks the start, while one at 3 gives 0.375 and
        // clears the mark. An edge without length gets 0.5, which counts as the middle.
        const double w = whole > 0 ? eq.length(t0, u) / whole : 0.5;
        if (w > 0.25 && w < 0.75) {
            clearSelection();
            return;
        }
        vertex = w < 0.5 ? edge->start() : edge->end();
    }
    if (vertex == nullptr)
        return;
    // The seam of a full circle or ellipse is no point of the sketch.
    if (EDGE* edge = vertex->edge();
        edge != nullptr && isElliptic(edge) && (edge->start_pos() - edge->end_pos()).len() <= resabs) {
        clearSelection();
        return;
    }
    select(vertex);
}

bool PointSelector::getWorldVertex(TsGePoint3d& point) const
{
    if (mSelected == nullptr)
        return false;
    point = toPoint(mSelected->coords());
    return true;
}

bool PointSelector::getVertex(TsGePoint3d& point) const
{
    if (mSelected == nullptr)
        return false;
    if (isCentre(mSelected)) {
        point = toPoint(mSelected->coords());
        return true;
    }
    const int i = profileOf(mSelected);
    if (i < 0)
        return false;
    // The vertex is in world space because the constructor moved the wire there; the inverse of
    // that profile's matrix takes it back to sketch coordinates.
    point = toPoint(mSelected->coords()).transformBy(mToWorld[static_cast<std::size_t>(i)].inverse());
    return true;
}

bool PointSelector::isEllipseCenter() const { return isCentre(mSelected); }

// Goes from the curve to its point-on-curve constraints and from those to the points they connect,
// and takes the first whose position equals the marked one. When nothing matches, the result is
// false and the output reference is left as it was.
bool PointSelector::getConstrainedPoint(const DbRef<TsFwConstrainedGeometry>& geometry,
                                        DbRef<TsFwConstrainedGeometry>& point) const
{
    TsGePoint3d at;
    if (geometry.isNull() || !getVertex(at))
        return false;
    if (TsFwConstrainedPoint::cast(tsmePeekObject(geometry.id())) != nullptr) {
        point = geometry;
        return true;
    }
    DbRef<TsFwConstrainedGeometry> node(geometry.id(), TsDb::kForRead);
    if (!node.isOpen())
        return false;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    node->getConnectedConstraints(constraints);
    node.release();
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen() || TsFwPointCurveConstr::cast(c.get()) == nullptr)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray connected;
        c->getConnectedGeometry(connected);
        for (int k = 0; k < connected.length(); ++k) {
            if (TsFwConstrainedPoint::cast(tsmePeekObject(connected[k].id())) == nullptr)
                continue;
            DbRef<TsFwConstrainedPoint> p(connected[k].id(), TsDb::kForRead);
            if (p.isOpen() && p->thePoint() == at) {
                point = DbRef<TsFwConstrainedGeometry>(connected[k].id());
                return true;
            }
        }
    }
    return false;
}

bool PointSelector::snapPick(TsFwPickList& picks)
{
    // Moving the cursor runs the hook, so the mark belongs to this very pick and not to an earlier
    // cursor position. Where no vertex is marked, the pick point stays as the user gave it.
    if (!MouseHook::moveCursorTo(picks.pickPoint))
        return false;
    TsGePoint3d marked;
    if (!getWorldVertex(marked))
        return false;
    picks.pickPoint = marked;
    return true;
}
