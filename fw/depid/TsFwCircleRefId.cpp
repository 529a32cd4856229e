/*
 * Finds the circle of a model edge, first from the edge record and, failing that, from a cone or
 * cylinder face kept when the id was made. The constructor picks that face with the same view test
 * that the fallback later repeats on the surface found again. The overload with a view calls the
 * plain one first and goes on to the face only when that finds nothing.
 */
#include "TsFwCircleRefId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwSketchTrace.h"

#include <gkr/api.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwCircleRefId, TsFwDepId, "CIRREFID");

namespace {
FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }
} // namespace

namespace FwDepId {

bool isCircularConeAlongView(const surface* s, const transf& view)
{
    if (s == nullptr || s->type() != cone_type)
        return false;
    const auto& c = static_cast<const cone&>(*s);
    const vector v = normalise(sketchNormal(view));
    // The axis may point either way along the view, hence the inner fabs: dot products of 1 and -1
    // both pass, and 0, an axis lying across the view, fails.
    return c.base.radius_ratio == 1.0 && std::fabs(std::fabs(c.base.normal % v) - 1) <= resnor;
}

bool circleOfConeInView(const transf& view, const cone& c, ellipse& result)
{
    const position q = c.base.centre;
    position local = q * view.inverse();
    local = position(local.x(), local.y(), 0);
    const position p = local * view;
    ellipse out = c.base;
    out.centre = p;
    if (c.sine_angle != 0 && c.cosine_angle != 0) {
        // A cone widens or narrows along its axis by the tangent of its half
        // angle for each unit of distance.
        const double d = (p - q) % c.base.normal;
        const double r = out.major_axis.len();
        const double grow = d * std::fabs(c.sine_angle / c.cosine_angle);
        // With sine 0.6, cosine 0.8, r 3 and d 2 the radius grows by 1.5 to 4.5. If the signs
        // differ it shrinks to 1.5 instead, and at d 4 it reaches 0 and is turned down below.
        const double radius = (c.sine_angle > 0) == (c.cosine_angle > 0) ? r + grow : r - grow;
        // Past the apex the view plane cuts no circle.
        if (!(r > 0 && radius > resabs))
            return false;
        out.major_axis = out.major_axis * (radius / r);
    }
    out.refresh();
    result = out;
    return true;
}

} // namespace FwDepId

TsFwCircleRefId::TsFwCircleRefId(const DbRef__TsFwBodyId& bodyId, EDGE* edge, const transf& view)
    : TsFwStraightRefId(bodyId, edge)
{
    if (edge == nullptr || edge->coedge() == nullptr)
        return;
    // The first face that passes is kept; with none, mPlane stays empty and just the edge can give
    // the circle.
    for (FACE* f : {faceOf(edge->coedge()), faceOf(edge->coedge()->partner())})
        if (f != nullptr && f->geometry() != nullptr &&
            FwDepId::isCircularConeAlongView(&f->geometry()->equation(), view)) {
            mPlane = SurfaceGeomResolver(f);
            break;
        }
}

Fw::Status TsFwCircleRefId::getTarget(ellipse& out, int logical) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    std::unique_ptr<curve> c;
    const Fw::Status st = mEdge.getCurve(c);
    if (st == FwDepId::eNotFound || !c || c->type() != ellipse_type ||
        static_cast<const ellipse&>(*c).radius_ratio != 1.0)
        return FwDepId::eNotFound;
    out = static_cast<const ellipse&>(*c);
    placeTarget(out, logical);
    return mEdge.status();
}

Fw::Status TsFwCircleRefId::getTarget(const transf& view, ellipse& out, int logical) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    const Fw::Status byEdge = getTarget(out, logical);
    if (byEdge != FwDepId::eNotFound)
        return byEdge;
    std::unique_ptr<surface> s;
    const Fw::Status st = mPlane.getTarget(s);
    if (st == FwDepId::eNotFound || !FwDepId::isCircularConeAlongView(s.get(), view))
        return FwDepId::eNotFound;
    // The test above also rules out null and other surface types, which this cast relies on.
    if (!FwDepId::circleOfConeInView(view, static_cast<const cone&>(*s), out))
        return FwDepId::eNotFound;
    placeTarget(out, logical);
    return st;
}

TsMeDBString TsFwCircleRefId::userName() const { return TsMeDBString(messageOrDefault("Circle", 93, 5)); }

int TsFwCircleRefId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* c = TsFwCircleRefId::cast(tsmePeekObject(other.id()));
    return c != nullptr && c->mPlane.isSameFace(mPlane) && c->mEdge == mEdge ? 1 : 0;
}
