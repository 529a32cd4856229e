/*
 * Answers the general questions about a curve entity by asking geCurve for a temporary geometric
 * curve and working on that, so a subclass needs little more than geCurve to get parameters,
 * points, distances, derivatives, area, extents and snaps. Queries by point or by distance first
 * find the parameter and then go through the query by parameter. The helpers at the top carry the
 * common rules: no geometry gives eNotApplicable, and a parameter outside the interval gives
 * eInvalidInput. Splitting also needs makePiece from the subclass.
 */
#include <tsdb/entities/TsDbCurve.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeLineSeg3d.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbCurve, TsDbEntity);

namespace {
// Slack for parameters: this close to an end of the interval counts as being on it, and two cuts
// this close together count as one.
constexpr double kParamTol = 1e-9;

// Runs fn(curve, interval) on the entity's curve: eNotApplicable when it has none, else
// what fn returns (eOk when it returns nothing).
template <class Fn>
Tsrn::ErrorStatus withCurve(const TsDbCurve& entity, Fn&& fn)
{
    const auto c = entity.geCurve();
    if (!c)
        return Tsrn::eNotApplicable;
    TsGeInterval iv;
    c->getInterval(iv);
    // Callbacks that cannot fail return nothing, and a void result cannot be returned as a status,
    // so the two kinds are separated at compile time.
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, const TsGeCurve3d&, const TsGeInterval&>>) {
        fn(*c, iv);
        return Tsrn::eOk;
    } else {
        return fn(*c, iv);
    }
}

// then(), once a lookup that filled its parameter succeeded; the lookup's error otherwise.
template <class Then>
Tsrn::ErrorStatus onSuccess(Tsrn::ErrorStatus found, Then&& then)
{
    return found == Tsrn::eOk ? then() : found;
}

// Runs fn(curve, parameter clamped into the interval); eInvalidInput for a parameter
// outside the interval by more than the tolerance.
template <class Fn>
Tsrn::ErrorStatus withCurveAt(const TsDbCurve& entity, double param, Fn&& fn)
{
    bool inside = false;
    const Tsrn::ErrorStatus es = withCurve(entity, [&](const TsGeCurve3d& c, const TsGeInterval& iv) {
        // On an interval of 0 to 1, a parameter of 1 + 5e-10 is accepted and clamped to 1, while
        // 1.1 is refused. NaN fails both comparisons and is refused too. The callback does not run
        // for a refused parameter, so the caller's output keeps its value.
        inside = param >= iv.lowerBound() - kParamTol && param <= iv.upperBound() + kParamTol;
        if (inside)
            fn(c, iv, iv.clamp(param));
    });
    return es == Tsrn::eOk && !inside ? Tsrn::eInvalidInput : es;
}

// Derivative of the given order at a parameter.
Tsrn::ErrorStatus derivativeAt(const TsDbCurve& entity, double param, int order, TsGeVector3d& derivative)
{
    return withCurveAt(entity, param, [&](const TsGeCurve3d& c, const TsGeInterval&, double t) {
        std::vector<TsGeVector3d> d;
        c.evalPoint(t, order, d);
        // The list starts with the first derivative, so order 1 is at index 0 and order 2 at index
        // 1.
        derivative = d[static_cast<std::size_t>(order - 1)];
    });
}

// Points along the whole curve, dense enough for areas and extents.
std::vector<TsGePoint3d> densePoints(const TsGeCurve3d& c, const TsGeInterval& iv)
{
    std::vector<TsGePoint3d> pts;
    std::vector<double> params;
    // The sampling tolerance grows with the curve but never drops below 1e-6: a length of 5000
    // gives 0.005, a length of 0.2 still 1e-6. Without this scaling, long curves would be sampled
    // needlessly finely.
    c.getSamplePoints(iv.lowerBound(), iv.upperBound(), 1e-6 * std::max(1.0, c.length()), pts, params);
    return pts;
}
} // namespace

TsDbCurve::TsDbCurve() = default;
TsDbCurve::~TsDbCurve() = default;

bool TsDbCurve::isClosed() const
{
    const auto c = geCurve();
    return c && c->isClosed();
}

bool TsDbCurve::isPeriodic() const
{
    const auto c = geCurve();
    double period;
    return c && c->isPeriodic(period);
}

Tsrn::ErrorStatus TsDbCurve::getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const
{
    assertReadEnabled();
    // Set first, so that every failing return below leaves the answer at non-planar.
    planarity = TsDb::kNonPlanar;
    const auto c = geCurve();
    if (!c)
        return Tsrn::eNotApplicable;
    // A line lies in many planes, so the plane returned is just one of them, and kLinear tells the
    // caller not to rely on its orientation.
    if (c->isKindOf(TsGe::kLinearEnt3d)) {
        c->isPlanar(plane);
        planarity = TsDb::kLinear;
        return Tsrn::eOk;
    }
    if (!c->isPlanar(plane)) {
        // A curve whose points all lie on one line is linear.
        TsGeInterval iv;
        c->getInterval(iv);
        std::vector<TsGePoint3d> pts;
        c->getSamplePoints(33, pts);
        if (pts.size() < 2)
            return Tsrn::eNotApplicable;
        const TsGeLine3d line(pts.front(), pts.back());
        // Coincident first and last samples define no line to test the others against.
        if (pts.front().isEqualTo(pts.back()))
            return Tsrn::eNotApplicable;
        for (const TsGePoint3d& p : pts)
            if (!line.isOn(p, TsGeTol(1e-9, 1e-9)))
                return Tsrn::eNotApplicable;
        line.isPlanar(plane);
        planarity = TsDb::kLinear;
        return Tsrn::eOk;
    }
    planarity = TsDb::kPlanar;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCurve::getStartParam(double& param) const
{
    assertReadEnabled();
    return withCurve(*this, [&](const TsGeCurve3d&, const TsGeInterval& iv) { param = iv.lowerBound(); });
}

Tsrn::ErrorStatus TsDbCurve::getEndParam(double& param) const
{
    assertReadEnabled();
    return withCurve(*this, [&](const TsGeCurve3d&, const TsGeInterval& iv) { param = iv.upperBound(); });
}

// The read check is left to getStartParam, and a failed lookup is returned without touching the
// point.
Tsrn::ErrorStatus TsDbCurve::getStartPoint(TsGePoint3d& point) const
{
    double t;
    return onSuccess(getStartParam(t), [&] { return getPointAtParam(t, point); });
}

Tsrn::ErrorStatus TsDbCurve::getEndPoint(TsGePoint3d& point) const
{
    double t;
    return onSuccess(getEndParam(t), [&] { return getPointAtParam(t, point); });
}

Tsrn::ErrorStatus TsDbCurve::getPointAtParam(double param, TsGePoint3d& point) const
{
    assertReadEnabled();
    return withCurveAt(*this, param, [&](const TsGeCurve3d& c, const TsGeInterval&, double t) { point = c.evalPoint(t); });
}

Tsrn::ErrorStatus TsDbCurve::getParamAtPoint(const TsGePoint3d& point, double& param) const
{
    assertReadEnabled();
    return withCurve(*this, [&](const TsGeCurve3d& c, const TsGeInterval&) {
        TsGeTol tol;
        // The match is never stricter than 1e-9, even when the global point tolerance is set
        // tighter, so that rounding does not push a point off its own curve.
        tol.setEqualPoint(std::max(1e-9, TsGeContext::gTol.equalPoint()));
        double t;
        if (!c.isOn(point, t, tol))
            return Tsrn::eInvalidInput;
        // Copied only after the test has succeeded; a point off the curve leaves the caller's
        // parameter as it was.
        param = t;
        return Tsrn::eOk;
    });
}

Tsrn::ErrorStatus TsDbCurve::getDistAtParam(double param, double& dist) const
{
    assertReadEnabled();
    return withCurveAt(*this, param, [&](const TsGeCurve3d& c, const TsGeInterval& iv, double t) {
        dist = c.length(iv.lowerBound(), t);
    });
}

Tsrn::ErrorStatus TsDbCurve::getParamAtDist(double dist, double& param) const
{
    assertReadEnabled();
    return withCurve(*this, [&](const TsGeCurve3d& c, const TsGeInterval& iv) {
        const double total = c.length(iv.lowerBound(), iv.upperBound());
        // A little overshoot from rounding is accepted and then clamped. For a curve of length 10,
        // a distance of 10.000000005 gives the end parameter, while 10.1 is refused.
        if (dist < -kParamTol || dist > total + 1e-8)
            return Tsrn::eInvalidInput;
        param = c.paramAtLength(iv.lowerBound(), std::clamp(dist, 0.0, total));
        return Tsrn::eOk;
    });
}

Tsrn::ErrorStatus TsDbCurve::getDistAtPoint(const TsGePoint3d& point, double& dist) const
{
    double t;
    return onSuccess(getParamAtPoint(point, t), [&] { return getDistAtParam(t, dist); });
}

Tsrn::ErrorStatus TsDbCurve::getPointAtDist(double dist, TsGePoint3d& point) const
{
    double t;
    return onSuccess(getParamAtDist(dist, t), [&] { return getPointAtParam(t, point); });
}

Tsrn::ErrorStatus TsDbCurve::getFirstDeriv(double param, TsGeVector3d& firstDeriv) const
{
    assertReadEnabled();
    return derivativeAt(*this, param, 1, firstDeriv);
}

Tsrn::ErrorStatus TsDbCurve::getFirstDeriv(const TsGePoint3d& point, TsGeVector3d& firstDeriv) const
{
    double t;
    return onSuccess(getParamAtPoint(point, t), [&] { return getFirstDeriv(t, firstDeriv); });
}

Tsrn::ErrorStatus TsDbCurve::getSecondDeriv(double param, TsGeVector3d& secondDeriv) const
{
    assertReadEnabled();
    return derivativeAt(*this, param, 2, secondDeriv);
}

Tsrn::ErrorStatus TsDbCurve::getSecondDeriv(const TsGePoint3d& point, TsGeVector3d& secondDeriv) const
{
    double t;
    return onSuccess(getParamAtPoint(point, t), [&] { return getSecondDeriv(t, secondDeriv); });
}

Tsrn::ErrorStatus TsDbCurve::getClosestPointTo(const TsGePoint3d& givenPoint, TsGePoint3d& pointOnCurve, bool) const
{
    assertReadEnabled();
    return withCurve(*this, [&](const TsGeCurve3d& c, const TsGeInterval&) { pointOnCurve = c.closestPointTo(givenPoint); });
}

Tsrn::ErrorStatus TsDbCurve::getClosestPointTo(const TsGePoint3d& givenPoint, const TsGeVector3d& direction,
                                               TsGePoint3d& pointOnCurve, bool extend) const
{
    assertReadEnabled();
    if (direction.isZeroLength())
        return Tsrn::eInvalidInput;
    (void)extend;
    return withCurve(*this, [&](const TsGeCurve3d& c, const TsGeInterval&) {
        // Flatten curve and point onto the plane normal to the direction, find the closest
        // parameter there, and answer the curve's own point at it.
        const TsGePlane plane(givenPoint, direction);
        // The projection is applied to a copy because the curve itself must stay unflattened for
        // the final evaluation.
        std::unique_ptr<TsGeCurve3d> flat(static_cast<TsGeCurve3d*>(c.copy()));
        flat->transformBy(TsGeMatrix3d::projection(plane, direction));
        pointOnCurve = c.evalPoint(flat->paramOf(givenPoint));
    });
}

Tsrn::ErrorStatus TsDbCurve::getArea(double& area) const
{
    assertReadEnabled();
    return withCurve(*this, [&](const TsGeCurve3d& c, const TsGeInterval& iv) {
        TsGePlane plane;
        if (!c.isPlanar(plane)) {
            area = 0.0;
            // A straight line encloses nothing, so zero is a valid answer; any other curve without
            // a plane has no area to give.
            return c.isKindOf(TsGe::kLinearEnt3d) ? Tsrn::eOk : Tsrn::eNotApplicable;
        }
        const std::vector<TsGePoint3d> pts = densePoints(c, iv);
        // Shoelace formula in the curve's plane.
        TsGeVector3d sum;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const TsGePoint3d& a = pts[i];
            // The wrap back to the first point closes the polygon, so an open curve is measured as
            // if a straight line joined its ends. For a unit square with a corner at the origin,
            // the cross products add up to 2 along the normal, and half of that is the area 1.
            const TsGePoint3d& b = pts[(i + 1) % pts.size()];
            sum += a.asVector().crossProduct(b.asVector());
        }
        // The absolute value makes the result independent of the curve's direction and of which
        // way the plane's normal points.
        area = std::fabs(sum.dotProduct(plane.normal())) * 0.5;
        return Tsrn::eOk;
    });
}

// The default says that the curve cannot be cut, which getSplitCurves reports as eNotApplicable.
TsDbCurve* TsDbCurve::makePiece(double, double) const
{
    return nullptr;
}

// Cuts the curve into consecutive pieces and appends them to the list; the caller then owns them.
// On an interval of 0 to 10, the parameters 7, 3, 3 and 12 become cuts at 3 and 7, giving the
// pieces 0-3, 3-7 and 7-10. With no usable cut the result is one piece covering the whole curve.
Tsrn::ErrorStatus TsDbCurve::getSplitCurves(const std::vector<double>& params, std::vector<TsDbEntity*>& curves) const
{
    assertReadEnabled();
    double s, e;
    if (getStartParam(s) != Tsrn::eOk || getEndParam(e) != Tsrn::eOk)
        return Tsrn::eNotApplicable;
    std::vector<double> cuts;
    for (double p : params)
        if (p > s + kParamTol && p < e - kParamTol)
            cuts.push_back(p);
    std::sort(cuts.begin(), cuts.end());
    // Duplicates are only removed when they are neighbours, so the sort has to come first.
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return std::fabs(a - b) <= kParamTol; }),
               cuts.end());
    std::vector<double> bounds{s};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(e);
    // Pieces are collected here until all of them exist. If one cannot be made, the earlier ones
    // are deleted and the caller's list stays unchanged.
    std::vector<TsDbEntity*> made;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        TsDbCurve* piece = makePiece(bounds[i], bounds[i + 1]);
        if (piece == nullptr) {
            for (TsDbEntity* m : made)
                delete m;
            return Tsrn::eNotApplicable;
        }
        piece->setPropertiesFrom(this);
        made.push_back(piece);
    }
    curves.insert(curves.end(), made.begin(), made.end());
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCurve::getSplitCurvesAtPoints(const std::vector<TsGePoint3d>& points,
                                                    std::vector<TsDbEntity*>& curves) const
{
    std::vector<double> params;
    for (const TsGePoint3d& p : points) {
        double t;
        // A point that is not on the curve is skipped rather than failing the whole split.
        if (getParamAtPoint(p, t) == Tsrn::eOk)
            params.push_back(t);
    }
    return getSplitCurves(params, curves);
}

Tsrn::ErrorStatus TsDbCurve::reverseCurve()
{
    return Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsDbCurve::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    const auto c = geCurve();
    if (!c)
        return Tsrn::eInvalidExtents;
    TsGeInterval iv;
    c->getInterval(iv);
    // Built up separately and then assigned, so the result replaces what the caller passed in
    // instead of growing it. The box encloses the sampled points, so its accuracy is that of the
    // sampling.
    TsDbExtents e;
    for (const TsGePoint3d& p : densePoints(*c, iv))
        e.addPoint(p);
    extents = e;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCurve::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t, const TsGePoint3d& pickPoint,
                                            const TsGePoint3d& lastPoint, const TsGeMatrix3d&,
                                            std::vector<TsGePoint3d>& snapPoints, std::vector<int>&) const
{
    assertReadEnabled();
    const auto c = geCurve();
    if (!c)
        return Tsrn::eNotApplicable;
    TsGeInterval iv;
    c->getInterval(iv);
    switch (mode) {
    case TsDb::kOsModeEnd:
        // A closed curve has no ends to snap to; the call still succeeds and adds nothing.
        if (!c->isClosed()) {
            snapPoints.push_back(c->evalPoint(iv.lowerBound()));
            snapPoints.push_back(c->evalPoint(iv.upperBound()));
        }
        return Tsrn::eOk;
    case TsDb::kOsModeMid:
        // The middle is taken by length, not by parameter, since equal parameter steps need not
        // cover equal distances.
        snapPoints.push_back(c->evalPoint(c->paramAtLength(iv.lowerBound(), c->length() * 0.5)));
        return Tsrn::eOk;
    case TsDb::kOsModeNear:
        snapPoints.push_back(c->closestPointTo(pickPoint));
        return Tsrn::eOk;
    case TsDb::kOsModePerp:
        // Measured from the previous point, whereas the nearest snap starts from the pick point.
        snapPoints.push_back(c->closestPointTo(lastPoint));
        return Tsrn::eOk;
    // Modes not handled here succeed without adding a point; subclasses that know more, such as
    // centres and quadrants, answer them before calling this.
    default:
        return Tsrn::eOk;
    }
}
