/*
 * Computes the curve of a spline path from its ordered points, either as a fit through them or as
 * a NURBS curve they control. The point list, which sets the order, and the graph, which owns the
 * nodes, have to be changed together. Node positions and tangents are in the graph's local frame
 * while the curve is in part coordinates, so values are carried across by the placement.
 * Evaluation places the nodes first and then rebuilds the curve; a fit writes parameters and free
 * tangents back to the points. The editable graph adds creation, insertion, removal and
 * conversion, and keeps a table of the points in step.
 */
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_ANNOTAG.h"
#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "feature/path3d/pointgraph/TsFwSplineAttribs.h"
#include "feature/path3d/pointgraph/TsFwSplineDAGAsTable.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <qgm/QgmNurbCurve.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsge/TsGeInterval.h>
#include <tsme/TsMeDwgIO.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwSplineDAG, TsFwParametricPointDAG, "FWSPLINEDAG")
FW_DEFINE_DATABASE(TsFwEditableSplineDAG, TsFwSplineDAG, "FWEDITABLESPLINEDAG")

using Op = TsMeDirectedGraphOperation;

namespace {
constexpr int kRefused = TsMeDGr::eRefused;
constexpr double kResabs = 1e-6;
// Limits each coordinate of an incoming point, and also the length of the end tangents given to
// setFitPoints.
constexpr double kMaxCoordinate = 1e10;

bool finitePoint(const TsGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) <= kMaxCoordinate &&
           std::fabs(p.y) <= kMaxCoordinate && std::fabs(p.z) <= kMaxCoordinate;
}

// The argument is taken by value because transformBy changes its object in place; the caller's
// vector stays as it was.
TsGeVector3d carried(TsGeVector3d v, const TsGeMatrix3d& m)
{
    v.transformBy(m);
    return v;
}

TsGePoint3d carried(TsGePoint3d p, const TsGeMatrix3d& m)
{
    p.transformBy(m);
    return p;
}

// The length of the polygon through the points (back to the first when closed): the
// scale between a derivative along the parameter on [0, 1] and a natural tangent.
double polygonLength(const std::vector<TsGePoint3d>& pts, bool closed)
{
    // Points (0,0,0), (3,0,0), (3,4,0) give 3 + 4 = 7 when open and 7 + 5 = 12 when closed.
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        total += pts[i].distanceTo(pts[i - 1]);
    // With two points the way back would count the same segment a second time.
    if (closed && pts.size() > 2)
        total += pts.back().distanceTo(pts.front());
    return total;
}

// Finds the closest points p1 + d1 * s and p2 + d2 * t with s and t held to [0, 1]. For
// (0,0,0)-(2,0,0) and (1,1,0)-(1,3,0), s is 0.5 and t comes out as -0.5; t is set to 0, s stays
// 0.5, and the distance from (1,0,0) to (1,1,0) is 1.
double segmentDistance(const TsGePoint3d& p1, const TsGePoint3d& q1, const TsGePoint3d& p2, const TsGePoint3d& q2)
{
    const TsGeVector3d d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const double a = d1.dotProduct(d1), e = d2.dotProduct(d2), f = d2.dotProduct(r);
    double s = 0, t = 0;
    // Segments without length are handled apart, since a and e are divisors below.
    if (a <= 1e-30 && e <= 1e-30)
        return p1.distanceTo(p2);
    if (a <= 1e-30) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.dotProduct(r);
        if (e <= 1e-30) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.dotProduct(d2), denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and t is found from
            // it.
            s = denom > 1e-30 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // When t leaves the second segment it is moved to the nearer end, and s has to be
            // found again for that end point.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return (p1 + d1 * s).distanceTo(p2 + d2 * t);
}
} // namespace

// --- spline graph ------------------------------------------------------------------------

TsFwTangentStringGNodeAttrib* TsFwSplineDAG::tangentOf(const TsMeDirectedGraphNode* node) const
{
    return attribOf<TsFwTangentStringGNodeAttrib>(node);
}

// Gives each point a constraint to pass through it, preceded by a tangent constraint where the
// user gave one. Free tangents are left out, so the fit decides them. The stored vector is used,
// not the texts, so no expression is evaluated here.
void TsFwSplineDAG::collectSplineConstraints(GKRSplineConstraintList& list) const
{
    const TsGeMatrix3d toPart = placementOrIdentity();
    std::vector<TsGePoint3d> pts;
    getNodePositions(pts, &toPart);
    // Tangents are stored independent of the path's size. On a polygon of length 12 a tangent of
    // length 1 becomes a derivative of length 12; storeFittedTangents divides by the same length
    // on the way back.
    const double scale = polygonLength(pts, isClosed());
    for (int i = 0; i < numNodes(); ++i) {
        const TsFwTangentStringGNodeAttrib* t = tangentOf(mList[i]);
        TsGeVector3d v;
        if (t != nullptr && !t->isFree() && t->getTangent(v, true) == Fw::eOk)
            list.push_back(std::make_unique<GKRSplineTangentConstraint>(carried(v, toPart) * scale, i));
        list.push_back(std::make_unique<GKRSplineThroughConstraint>(pts[i], i));
    }
}

// Replaces the curve by a new fit through the present node positions. It does not evaluate the
// nodes, so tied points have to be placed before the call.
Fw::Status TsFwSplineDAG::fitCurve()
{
    if (numNodes() < 2)
        return Fw::eGenericError;
    GKRSplineConstraintList list;
    collectSplineConstraints(list);
    TsGeNurbCurve3d fitted;
    std::vector<double> params;
    // A fit that fails (equal neighbours, values out of range) keeps the old curve and
    // says so: the path does not compute from a curve its points no longer give.
    if (GKRFitNURB(list, fitted, params, isClosed(), true, TsGeContext::gTol, fitMethod()) != TsMe::eOk)
        return Fw::eGenericError;
    mCurve = fitted;
    // The parameters have to be stored first: storeFittedTangents evaluates the new curve at them.
    storeUValues(params);
    storeFittedTangents();
    return Fw::eOk;
}

// Parameters are matched to points by position in the list; the shorter of the two ends the loop.
void TsFwSplineDAG::storeUValues(const std::vector<double>& params)
{
    for (int i = 0; i < numNodes() && i < static_cast<int>(params.size()); ++i)
        if (auto* u = attribOf<TsFwSplineUValGNodeAttrib>(mList[i]))
            u->setValue(params[i]);
}

// Reads the derivative of the curve at each free point and stores it as that point's tangent, in
// local coordinates and divided by the polygon length. The points stay free: the vector and texts
// show what the fit chose but do not constrain the next one.
void TsFwSplineDAG::storeFittedTangents()
{
    const TsGeMatrix3d toPart = placementOrIdentity();
    const TsGeMatrix3d toLocal = toPart.inverse();
    std::vector<TsGePoint3d> pts;
    getNodePositions(pts, &toPart);
    const double scale = polygonLength(pts, isClosed());
    // Points that all coincide would lead to a division by zero below.
    if (!(scale > 0))
        return;
    for (TsFwPositionGraphNode* n : mList) {
        TsFwTangentStringGNodeAttrib* t = tangentOf(n);
        const auto* u = attribOf<TsFwSplineUValGNodeAttrib>(n);
        if (t == nullptr || u == nullptr || !t->isFree())
            continue;
        TsGeVector3d d;
        evaluateDerivative(u->value(), d);
        if (d.length() > kResabs)
            t->setTangent(carried(d / scale, toLocal));
    }
}

// One weight per point, in list order. A fit spline or a point without a weight fails the call;
// the list may then be partly filled, so it is to be used after eOk alone.
Fw::Status TsFwSplineDAG::getNodeWeights(std::vector<double>& weights) const
{
    weights.clear();
    if (!isControlPts())
        return Fw::eGenericError;
    for (const TsFwPositionGraphNode* n : mList) {
        const auto* w = attribOf<TsFwWeightGNodeAttrib>(n);
        double v = 1;
        if (w == nullptr || w->getValue(v) != Fw::eOk)
            return Fw::eGenericError;
        weights.push_back(v);
    }
    return Fw::eOk;
}

// Rebuilds the curve from the node positions and weights but takes degree and knots from the curve
// already held. Any change in the number of points therefore has to adapt the knots first, as
// insertKnotForControlPoint and removeControlPoint do.
Fw::Status TsFwSplineDAG::buildCurveFromControlPoints()
{
    const TsGeMatrix3d toPart = placementOrIdentity();
    std::vector<TsGePoint3d> ctrl;
    getNodePositions(ctrl, &toPart);
    std::vector<double> weights;
    if (getNodeWeights(weights) != Fw::eOk)
        return Fw::eGenericError;
    const int p = mCurve.degree();
    const int n = static_cast<int>(ctrl.size());
    // A NURBS curve has one knot for each control point plus degree + 1 more: 5 points of a cubic
    // need 5 + 3 + 1 = 9 knots.
    if (p < 1 || n < p + 1 || mCurve.numKnots() != n + p + 1)
        return Fw::eGenericError;
    // Weights that are all exactly 1 are left out, which makes the curve non-rational.
    const bool rational = std::any_of(weights.begin(), weights.end(), [](double w) { return w != 1.0; });
    TsGeNurbCurve3d c(p, mCurve.knots(), ctrl, rational ? weights : std::vector<double>{});
    if (!c.isValid())
        return Fw::eGenericError;
    mCurve = c;
    return Fw::eOk;
}

// Adds the one knot that a new control point needs. The point is already in the list when this is
// called, so numNodes() counts it while the knots still belong to the old number of points.
Fw::Status TsFwSplineDAG::insertKnotForControlPoint(int i)
{
    const int p = mCurve.degree();
    std::vector<double> k = mCurve.knots().asArray();
    const int n = static_cast<int>(k.size());
    if (p < 1 || i < 0 || i >= numNodes() || n < 2 * (p + 1))
        return Fw::eGenericError;
    if (i == 0) {
        // A new first span of half the old one's length is put in front and the rest moves up by
        // that half. Cubic knots 0,0,0,0,1,1,1,1 become 0,0,0,0,0.5,1.5,1.5,1.5,1.5, so the end
        // knots stay fourfold.
        const double d = k[p + 1] - k[p];
        k.insert(k.begin() + p + 1, k[p] + d / 2);
        for (int j = p + 2; j < n + 1; ++j)
            k[j] += d / 2;
    } else if (i == numNodes() - 1) {
        // The mirror case: a span of half the last one's length is added at the end. Cubic knots
        // 0,0,0,0,1,1,1,1 become 0,0,0,0,1,1.5,1.5,1.5,1.5.
        const int m = n - p;
        const double d = k[m - 1] - k[m - 2];
        const double a = k[m - 1] + d / 2;
        k.insert(k.begin() + m, a);
        for (int j = m + 1; j < n + 1; ++j)
            k[j] = a;
    } else {
        // Inside, the knot goes where the old curve passes closest to the new point; the curve has
        // not been rebuilt yet.
        const TsGePoint3d at = carried(mList[i]->position(), placementOrIdentity());
        const double t = mCurve.paramOf(mCurve.closestPointTo(at));
        int j = static_cast<int>(std::upper_bound(k.begin(), k.end(), t) - k.begin());
        // Holds the position between the repeated end knots, so that their number does not change.
        j = std::clamp(j, p + 1, n - p - 1);
        // The new knot keeps a fifth of the span away from both neighbours. In a span from 0 to 1,
        // t = 0.95 is moved to 0.8, t = 0.05 to 0.2, and t = 0.5 stays.
        const double h = 0.2 * (k[j] - k[j - 1]);
        k.insert(k.begin() + j, k[j] - t < h ? k[j] - h : std::max(t, k[j - 1] + h));
    }
    TsGeNurbCurve3d c = mCurve;
    // The points passed here just make the counts agree with the longer knot list; the call below
    // fills in the real positions and weights.
    c.set(p, TsGeKnotVector(k), std::vector<TsGePoint3d>(static_cast<std::size_t>(numNodes())), {});
    mCurve = c;
    return buildCurveFromControlPoints();
}

// Takes one knot out together with the point, so that the counts still agree, and rebuilds the
// curve. The node leaves the list here but not the graph; the caller deletes it afterwards.
Fw::Status TsFwSplineDAG::removeControlPoint(int i)
{
    const int p = mCurve.degree();
    std::vector<double> k = mCurve.knots().asArray();
    const int n = static_cast<int>(k.size());
    // The curve keeps at least as many control points as its order.
    if (i < 0 || i >= numNodes() || numNodes() <= p + 1 || n != numNodes() + p + 1)
        return Fw::eGenericError;
    if (i == 0) {
        // The first span is dropped and the curve starts at the next knot. Cubic knots
        // 0,0,0,0,1,2,2,2,2 become 0,1,1,1,1,2,2,2,2 and, without the first, 1,1,1,1,2,2,2,2.
        for (int j = 1; j <= p; ++j)
            k[j] = k[p + 1];
        k.erase(k.begin());
    } else if (i == numNodes() - 1) {
        // The same at the other end: 0,0,0,0,1,2,2,2,2 becomes 0,0,0,0,1,1,1,1,2 and then loses
        // its last knot.
        for (int j = n - p - 1; j <= n - 2; ++j)
            k[j] = k[n - p - 2];
        k.pop_back();
    } else {
        const TsGePoint3d at = carried(mList[i]->position(), placementOrIdentity());
        const double t = mCurve.paramOf(mCurve.closestPointTo(at));
        int j = static_cast<int>(std::upper_bound(k.begin(), k.end(), t) - k.begin());
        // j is the first knot above t; the one before it is taken when it lies closer to t.
        if (j > 0 && j < n && t - k[j - 1] < k[j] - t)
            j -= 1;
        // Only an inner knot may go, index p + 1 to n - p - 2. The size check above ensures there
        // is at least one: a cubic with 5 points has 9 knots, and index 4 is the only choice.
        j = std::max(j, p + 1);
        if (j >= n - p - 1)
            j = n - p - 2;
        k.erase(k.begin() + j);
    }
    // The list has to shrink before the curve is set, since numNodes() gives the number of points
    // from here on.
    mList.erase(mList.begin() + i);
    TsGeNurbCurve3d c = mCurve;
    c.set(p, TsGeKnotVector(k), std::vector<TsGePoint3d>(static_cast<std::size_t>(numNodes())), {});
    mCurve = c;
    return buildCurveFromControlPoints();
}

// Makes the end tangents given ones, from vectors in part coordinates, and fits the curve again. A
// vector of no length leaves the tangent at that end as it is.
Fw::Status TsFwSplineDAG::setEndTangents(const TsGeVector3d& start, const TsGeVector3d& end)
{
    if (numNodes() < 2)
        return Fw::eGenericError;
    const TsGeMatrix3d toPart = placementOrIdentity();
    const TsGeMatrix3d toLocal = toPart.inverse();
    std::vector<TsGePoint3d> pts;
    getNodePositions(pts, &toPart);
    const double scale = polygonLength(pts, isClosed());
    if (!(scale > 0))
        return Fw::eGenericError;
    // Only the direction is kept: a derivative's length belongs to the parameter of the
    // curve it came from, and the new fit has its own.
    auto give = [&](TsFwPositionGraphNode* n, const TsGeVector3d& d) {
        TsFwTangentStringGNodeAttrib* t = tangentOf(n);
        if (t == nullptr || !(d.length() > kResabs))
            return;
        // The tangent is made free for a moment because setTangent rewrites the texts of a free
        // tangent alone; afterwards it counts as given.
        t->setFree(true);
        t->setTangent(carried(d / d.length(), toLocal));
        t->setFree(false);
        t->setPreviousFree(false);
    };
    give(mList.front(), start);
    // On a closed path the last point is an ordinary point, so just the first one takes a tangent.
    if (!isClosed())
        give(mList.back(), end);
    return fitCurve();
}

// Places the nodes first, then rebuilds the curve of the kind in use. The old positions of tied
// points have to be noted before the base class evaluates, since that overwrites them.
Fw::Status TsFwSplineDAG::evaluate()
{
    if (numNodes() < 2)
        return Fw::eGenericError;
    // Where the tied points (to a row or a work point) stood before they are evaluated.
    std::vector<std::pair<TsFwPositionGraphNode*, TsGePoint3d>> tied;
    for (TsFwPositionGraphNode* n : mList)
        if (n->isKindOf(TsFwConstrainedPositionGNode::desc()))
            tied.emplace_back(n, n->position());
    if (Fw::Status st = TsFwPointListDAG::evaluate(); st != Fw::eOk)
        return st;
    if (isControlPts())
        return buildCurveFromControlPoints();
    // A fit spline held by a single tie follows it rigidly: its free points move with it.
    if (tied.size() == 1) {
        // If the tied point goes from (0,0,0) to (2,0,0), a free point at (5,1,0) goes to (7,1,0)
        // and the shape is kept. With two or more ties the free points stay and the fit bends the
        // curve instead.
        const TsGeVector3d moved = tied.front().first->position() - tied.front().second;
        if (!moved.isZeroLength(TsGeContext::gTol))
            for (TsFwPositionGraphNode* n : mList)
                if (n != tied.front().first)
                    n->setPosition(n->position() + moved);
    }
    return fitCurve();
}

Fw::Status TsFwSplineDAG::transformBy(const TsGeMatrix3d& m)
{
    TsFwPointListDAG::transformBy(m);
    for (TsFwPositionGraphNode* n : mList)
        if (auto* t = attribOf<TsFwTangentGNodeAttrib>(n))
            t->transformBy(m);
    // The curve is transformed directly instead of being fitted again, so the stored parameters
    // still belong to it.
    mCurve.transformBy(m);
    return Fw::eOk;
}

// The flags come before the curve, after the base class's data; readFrom depends on this order.
int TsFwSplineDAG::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsFwParametricPointDAG::writeTo(filer, op); st != 0)
        return st;
    if (filer->writeUInt32(mFlags) != Tsrn::eOk || TsMeDwgIO::outFields(filer, mCurve) != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    return 0;
}

int TsFwSplineDAG::readFrom(TsDbDwgFiler* filer, Op& op)
{
    const int st = TsFwParametricPointDAG::readFrom(filer, op);
    // If the base class found a damaged record but the filer itself still works, reading goes on,
    // so that the flags and the curve are consumed. The base class's status is returned after
    // that.
    if (st != 0 && (st != TsMeDGr::eBadRecord || filer->filerStatus() != Tsrn::eOk))
        return st;
    std::uint32_t flags = 0;
    filer->readUInt32(&flags);
    if (filer->filerStatus() != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    // Bits other than the three known flags are dropped.
    mFlags = flags & (kClosed | kControlPoints | kFromHostSpline);
    TsGeNurbCurve3d curve;
    if (TsMeDwgIO::inFields(filer, curve) != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    mCurve = curve;
    if (st != 0)
        return st;
    // Every node listed once, a spline point with the data of its kind; a control-point
    // curve whose knots and points agree with its nodes. Anything else is damaged.
    if (static_cast<int>(mList.size()) != TsMeDirectedGraph::numNodes() || mList.size() < 2)
        return TsMeDGr::eBadRecord;
    for (const TsFwPositionGraphNode* n : mList) {
        if (!n->isKindOf(TsFwFloatSplineGNode::desc()) && !n->isKindOf(TsFwConstrainedPositionGNode::desc()))
            return TsMeDGr::eBadRecord;
        // A control point has to carry its weight and a fit point its parameter. A missing tangent
        // is no damage, because free tangents are not filed.
        if (isControlPts() ? attribOf<TsFwWeightGNodeAttrib>(n) == nullptr
                           : attribOf<TsFwSplineUValGNodeAttrib>(n) == nullptr)
            return TsMeDGr::eBadRecord;
    }
    if (!mCurve.isValid() || mCurve.knots().isEmpty() || !mCurve.knots().isNonDecreasing())
        return TsMeDGr::eBadRecord;
    // The order is the degree plus one: a cubic needs at least 4 points.
    if (isControlPts() && (mCurve.numControlPoints() != numNodes() || mCurve.order() > numNodes()))
        return TsMeDGr::eBadRecord;
    return 0;
}

// The base class copies the nodes and their attributes from one graph of the operation to the
// other; this adds the flags and the curve. Both have to be in place before the free tangents are
// made again, since these are read off the curve.
int TsFwSplineDAG::replicate(Op& op, DGrNodeResolveDb* resolveDb)
{
    if (int st = TsFwParametricPointDAG::replicate(op, resolveDb); st != 0)
        return st;
    const auto* source = static_cast<const TsFwSplineDAG*>(op.graph());
    auto* target = static_cast<TsFwSplineDAG*>(op.toGraph());
    if (!source->isKindOf(TsFwSplineDAG::desc()) || !target->isKindOf(TsFwSplineDAG::desc()))
        return kRefused;
    target->mFlags = source->mFlags;
    target->mCurve = source->mCurve;
    // Each copied point names its point in the path: tied rows keep their nodes there.
    if (op.operation() == Op::kToInput && target->addTrackingAttribs(op) != Fw::eOk)
        return kRefused;
    if (op.operation() == Op::kToInput && !target->isControlPts()) {
        // Free tangents are not copied: the edited copy makes them again from the curve.
        for (TsFwPositionGraphNode* n : target->mList) {
            // A point that already has a tangent received it with the copy, so it is a given one
            // and is left alone.
            if (target->tangentOf(n) != nullptr)
                continue;
            auto* t = new (std::nothrow) TsFwTangentStringGNodeAttrib();
            // The attribute belongs to the graph only after it has been added; until then a
            // failure has to delete it here.
            if (t == nullptr || target->addAttributeFor(n, t) != 0) {
                delete t;
                return kRefused;
            }
        }
        // The new attributes start out free, so each point with a stored parameter gets the
        // direction the curve has there.
        target->storeFittedTangents();
    }
    return 0;
}

// evalPoint puts the first derivative at index 0. When it gives none, the vector is a default one
// and the status is still eOk, so callers test the length of the result.
Fw::Status TsFwSplineDAG::evaluateDerivative(double u, TsGeVector3d& d) const
{
    std::vector<TsGeVector3d> ders;
    mCurve.evalPoint(u, 1, ders);
    d = ders.empty() ? TsGeVector3d() : ders[0];
    return Fw::eOk;
}

Fw::Status TsFwSplineDAG::curveLength(double& length) const
{
    // The length is 0 on failure; list and defaultInsertPosition rely on that and do not look at
    // the status.
    length = 0;
    if (!mCurve.isValid() || mCurve.numControlPoints() < 2)
        return Fw::eGenericError;
    length = mCurve.length(mCurve.startParam(), mCurve.endParam());
    return Fw::eOk;
}

Fw::Status TsFwSplineDAG::getPointsOnCurve(std::vector<TsGePoint3d>& points, double tolerance) const
{
    points.clear();
    // Having no curve to sample is not an error: the caller gets an empty list and eOk.
    if (numNodes() < 2 || !mCurve.isValid() || mCurve.numControlPoints() < 2)
        return Fw::eOk;
    std::vector<double> params;
    mCurve.getSamplePoints(mCurve.startParam(), mCurve.endParam(), tolerance > 0 ? tolerance : 0.01, points, params);
    return Fw::eOk;
}

// Samples the curve as a polygon and looks for two pieces, not next to each other, that come
// closer than a small tolerance. The answer is an approximation that depends on the sampling.
bool TsFwSplineDAG::isSelfIntersecting() const
{
    if (!mCurve.isValid() || mCurve.numControlPoints() < 2)
        return false;
    TsGeInterval iv;
    mCurve.getInterval(iv);
    // A fine polygon of the curve; pieces that are not neighbours must stay apart by
    // more than the polygon's own deviation.
    const int spans = std::max(1, mCurve.numControlPoints() - mCurve.degree());
    // 32 pieces for each span: a cubic with 7 control points has 7 - 3 = 4 spans and so 128
    // pieces. The cap bounds time and memory on long splines.
    const int n = std::min(32 * spans, 200000);
    std::vector<TsGePoint3d> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        pts.push_back(mCurve.evalPoint(iv.lowerBound() + iv.length() * i / n));
    double step = 0;
    for (int i = 1; i <= n; ++i)
        step = std::max(step, pts[i].distanceTo(pts[i - 1]));
    // A thousandth of the longest piece, but at least 1e-6: pieces of up to 0.5 give 0.0005.
    const double tol = std::max(kResabs, step * 1e-3);
    const bool closed = mCurve.isClosed();
    std::vector<int> byX(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        byX[i] = i;
    auto lo = [&](int k) { return std::min(pts[k].x, pts[k + 1].x); };
    auto hi = [&](int k) { return std::max(pts[k].x, pts[k + 1].x); };
    // Sorting the pieces by their lowest x lets the inner loop stop at the first piece that starts
    // beyond the current one, instead of comparing each pair.
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return lo(a) < lo(b); });
    for (std::size_t a = 0; a < byX.size(); ++a) {
        const int i = byX[a];
        for (std::size_t b = a + 1; b < byX.size() && lo(byX[b]) <= hi(i) + tol; ++b) {
            const int j = byX[b];
            const int d = std::abs(i - j);
            // Neighbouring pieces share an end point and would be reported at distance 0. On a
            // closed curve the first and the last piece are neighbours too.
            if (d < 2 || (closed && d == n - 1))
                continue;
            if (segmentDistance(pts[i], pts[i + 1], pts[j], pts[j + 1]) <= tol)
                return true;
        }
    }
    return false;
}

// Makes a modeller edge from the curve, in part coordinates. On failure edge is null; on success
// it is handed to the caller.
Fw::Status TsFwSplineDAG::buildEdge(EDGE*& edge, bool tag) const
{
    edge = nullptr;
    if (!mCurve.isValid() || mCurve.numControlPoints() < 2)
        return Fw::eGenericError;
    int degree = 0;
    bool rational = false, periodic = false;
    TsGeKnotVector knots;
    std::vector<TsGePoint3d> ctrl;
    std::vector<double> weights;
    mCurve.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
    const bool closed = mCurve.isClosed();
    std::vector<position> pos;
    double polygon = 0;
    for (std::size_t i = 0; i < ctrl.size(); ++i) {
        pos.emplace_back(ctrl[i].x, ctrl[i].y, ctrl[i].z);
        if (i > 0)
            polygon += ctrl[i].distanceTo(ctrl[i - 1]);
    }
    if (weights.size() != ctrl.size())
        weights.assign(ctrl.size(), 1.0);
    // Control points that all coincide give no edge, and the length is needed below to scale the
    // knots.
    if (!(polygon > 0))
        return Fw::eGenericError;
    // Multiplying all knots by one factor leaves the shape alone but brings the parameter near to
    // true length: with a control polygon of length 20, knots from 0 to 1 run from 0 to 20.
    std::vector<double> k = knots.asArray();
    for (double& v : k)
        v *= polygon;
    const outcome made =
        api_mk_ed_int_ctrlpts(degree, rational, closed, false, static_cast<int>(pos.size()), pos.data(),
                              rational ? weights.data() : nullptr, resabs, static_cast<int>(k.size()), k.data(),
                              resabs, edge);
    if (!made.ok() || edge == nullptr) {
        edge = nullptr;
        return Fw::eGenericError;
    }
    if (tag)
        new ATTRIB_EDGETAG(edge, 1, nullptr);
    return Fw::eOk;
}

// Tests the points against the line through the first two. It looks at neither the tangents nor
// the curve, and up to two points count as collinear.
bool TsFwSplineDAG::isCollinear() const
{
    if (numNodes() <= 2)
        return true;
    const TsGePoint3d a = mList[0]->position(), b = mList[1]->position();
    const TsGeVector3d d = b - a;
    const double len = d.length();
    for (const TsFwPositionGraphNode* n : mList) {
        const TsGeVector3d w = n->position() - a;
        // The cross product divided by the line's length is the distance from the line: for the
        // line (0,0,0)-(2,0,0) and the point (1,1,0) it is 2 / 2 = 1. If the first two points
        // coincide there is no line, and the distance from the first point is used.
        const double off = len > 0 ? w.crossProduct(d).length() / len : w.length();
        if (off > kResabs)
            return false;
    }
    return true;
}

void TsFwSplineDAG::list() const
{
    double length = 0;
    curveLength(length);
    tsutPrintf(TsFwAppl::getMessage(1985).c_str(), length);
    tsutPrintf(TsFwAppl::getMessage(isClosed() ? 1989 : 1988).c_str());
    tsutPrintf(TsFwAppl::getMessage(isControlPts() ? 1991 : 1992).c_str());
    tsutPrintf(TsFwAppl::getMessage(1993).c_str());
    int row = 1;
    for (const TsFwPositionGraphNode* n : mList) {
        // The coordinates printed are the nodes' own, in the local frame, while the length above
        // is measured on the curve in part coordinates.
        const TsGePoint3d p = n->position();
        tsutPrintf(TsFwAppl::getMessage(1994).c_str(), row++, p.x, p.y, p.z);
    }
}

Fw::Status TsFwSplineDAG::isValidDefinition() const
{
    return numNodes() < 2 || !mCurve.isValid() || mCurve.numControlPoints() < 2 ? Fw::Status(5124) : Fw::eOk;
}

// Makes a free point with the attributes its kind of spline needs and puts it at the given place
// in the list. The position is in local coordinates. The control-point flag has to be right before
// the call, since it picks the attributes.
Fw::Status TsFwSplineDAG::addPointNode(int index, const TsGePoint3d& local, TsFwPositionGraphNode*& made)
{
    made = nullptr;
    auto* node = new (std::nothrow) TsFwFloatSplineGNode(local);
    if (node == nullptr)
        return Fw::eGenericError;
    if (addNode(node) != 0) {
        // The graph has not taken the node, so it is deleted directly; from here on it has to be
        // removed through the graph.
        delete node;
        return Fw::eGenericError;
    }
    if (insertNodeAt(index, node) != Fw::eOk) {
        removeNode(node, true);
        return Fw::eGenericError;
    }
    auto attach = [&](TsMeDirectedGraphNodeAttrib* a) { return a != nullptr && addAttributeFor(node, a) == 0; };
    // A new point of the input: the path makes a node of its own for it.
    bool ok = attach(new (std::nothrow) TsFwTrackingGNodeAttrib(node, nullptr, TsFwTrackingGNodeAttrib::kInserted));
    // A control point starts with weight 1. A fit point starts with a free tangent and parameter
    // 0, which hold real values after the next fit.
    if (isControlPts())
        ok = ok && attach(new (std::nothrow) TsFwWeightStringGNodeAttrib());
    else
        ok = ok && attach(new (std::nothrow) TsFwTangentStringGNodeAttrib()) &&
             attach(new (std::nothrow) TsFwSplineUValGNodeAttrib(0.0));
    if (!ok) {
        // The list entry goes first, since removeNode deletes the node it points to.
        mList.erase(std::find(mList.begin(), mList.end(), node));
        removeNode(node, true);
        return Fw::eGenericError;
    }
    made = node;
    return Fw::eOk;
}

void TsFwSplineDAG::removeAllNodes()
{
    // The list holds plain pointers to the nodes, so it is emptied before they are deleted.
    mList.clear();
    deleteNodes();
}

// --- editable spline graph ------------------------------------------------------------------

TsFwEditableSplineDAG::TsFwEditableSplineDAG() = default;
// The input may be null; the methods that mark it as changed test for that.
TsFwEditableSplineDAG::TsFwEditableSplineDAG(TsFwSplinePath3dTraits* input) : mInput(input) {}
TsFwEditableSplineDAG::~TsFwEditableSplineDAG() = default;

// Fills an empty graph from points in part coordinates and fits the curve. It refuses a graph that
// already has nodes or a table. An open path needs two points and a closed one three, and equal
// neighbours are refused because no fit can pass through them.
Fw::Status TsFwEditableSplineDAG::setFitPoints(const std::vector<TsGePoint3d>& points, bool closed,
                                               const TsGeVector3d& startTangent, const TsGeVector3d& endTangent)
{
    if (numNodes() != 0 || mTable != nullptr || points.size() < 2 || (closed && points.size() < 3) ||
        points.size() > static_cast<std::size_t>(kMaxNodes))
        return Fw::eGenericError;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!finitePoint(points[i]) || (i > 0 && points[i].distanceTo(points[i - 1]) <= kResabs))
            return Fw::eGenericError;
    }
    for (const TsGeVector3d& t : {startTangent, endTangent})
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z) || t.length() > kMaxCoordinate)
            return Fw::eGenericError;
    const TsGeMatrix3d toLocal = placementOrIdentity().inverse();
    // The kind has to be set before the points are added: addPointNode attaches tangents and
    // parameters, or weights, according to this flag.
    clearFlags(kControlPoints);
    if (closed)
        setFlags(kClosed);
    else
        clearFlags(kClosed);
    for (std::size_t i = 0; i < points.size(); ++i) {
        TsFwPositionGraphNode* made = nullptr;
        if (addPointNode(static_cast<int>(i), carried(points[i], toLocal), made) != Fw::eOk) {
            removeAllNodes();
            return Fw::eGenericError;
        }
    }
    // This also makes the first fit. An end tangent of no length leaves that end free.
    const Fw::Status st = setEndTangents(startTangent, endTangent);
    if (st != Fw::eOk)
        removeAllNodes();
    return st;
}

// Takes over a spline of the drawing, with toPart leading from its coordinates to the part's. One
// with fit data becomes a fit spline; any other becomes a control-point spline with the same
// degree, knots and weights. The graph has to be empty and without a table.
Fw::Status TsFwEditableSplineDAG::setFromHostSpline(const TsDbSpline& spline, const TsGeMatrix3d& toPart, bool reverse)
{
    if (numNodes() != 0 || mTable != nullptr)
        return Fw::eGenericError;
    const TsGeMatrix3d toLocal = placementOrIdentity().inverse();
    if (spline.hasFitData()) {
        std::vector<TsGePoint3d> fit;
        int degree = 3;
        double fitTol = 0;
        bool tangents = false;
        TsGeVector3d t0, t1;
        if (spline.getFitData(fit, degree, fitTol, tangents, t0, t1) != Tsrn::eOk || fit.size() < 2)
            return Fw::eGenericError;
        const bool closed = spline.isClosed();
        if (closed) {
            // The closing point, if repeated, is dropped, since the closed flag already leads back
            // to the first point and equal points cannot be fitted.
            if (fit.size() > 2 && fit.back().distanceTo(fit.front()) <= kResabs)
                fit.pop_back();
            // The direction is not reversed on a closed spline.
            reverse = false;
        }
        // The end derivatives along the parameter taken to [0, 1].
        const std::unique_ptr<TsGeCurve3d> c = spline.geCurve();
        if (c == nullptr)
            return Fw::eGenericError;
        TsGeInterval iv;
        c->getInterval(iv);
        std::vector<TsGeVector3d> d;
        c->evalPoint(iv.lowerBound(), 1, d);
        // On a parameter interval from 0 to 4, a derivative of (0.5, 0, 0) becomes (2, 0, 0) on
        // [0, 1].
        TsGeVector3d start = d.empty() ? TsGeVector3d() : d[0] * iv.length();
        c->evalPoint(iv.upperBound(), 1, d);
        TsGeVector3d end = d.empty() ? TsGeVector3d() : d[0] * iv.length();
        // Walking the curve backwards exchanges the end tangents and turns each of them round.
        if (reverse) {
            std::reverse(fit.begin(), fit.end());
            const TsGeVector3d s = start;
            start = -end;
            end = -s;
        }
        for (TsGePoint3d& p : fit)
            p.transformBy(toPart);
        start.transformBy(toPart);
        end.transformBy(toPart);
        setFlags(kFromHostSpline);
        if (Fw::Status st = setFitPoints(fit, closed, start, end); st != Fw::eOk) {
            clearFlags(kFromHostSpline);
            return st;
        }
        return Fw::eOk;
    }
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    std::vector<TsGePoint3d> ctrl;
    std::vector<double> knots, weights;
    double ctrlTol = 0, knotTol = 0;
    if (spline.getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctrlTol, knotTol) != Tsrn::eOk)
        return Fw::eGenericError;
    const int n = static_cast<int>(ctrl.size());
    const double kt = knotTol > 0 ? knotTol : 1e-9;
    const double ct = ctrlTol > 0 ? ctrlTol : kResabs;
    if (degree < 1 || degree >= n || n > kMaxNodes || static_cast<int>(knots.size()) < n + degree + 1)
        return Fw::eGenericError;
    // The first and last degree + 1 knots have to coincide, so that the curve starts and ends at
    // its outer control points. 0,0,0,0,1,1,1,1 passes for a cubic; 0,1,2,3,4,5,6,7 does not.
    for (int j = 0; j <= degree; ++j)
        if (std::fabs(knots[j] - knots[0]) > kt || std::fabs(knots[knots.size() - 1 - j] - knots.back()) > kt)
            return Fw::eGenericError;
    for (std::size_t j = 1; j < knots.size(); ++j)
        if (!(knots[j] >= knots[j - 1]) || !std::isfinite(knots[j]))
            return Fw::eGenericError;
    for (int j = 0; j < n; ++j)
        if (!finitePoint(ctrl[j]) || (j > 0 && ctrl[j].distanceTo(ctrl[j - 1]) < ct))
            return Fw::eGenericError;
    if (!weights.empty() && static_cast<int>(weights.size()) != n)
        return Fw::eGenericError;
    for (double w : weights)
        if (!std::isfinite(w) || !(w > 0))
            return Fw::eGenericError;
    if (weights.empty())
        weights.assign(ctrl.size(), 1.0);
    knots.resize(static_cast<std::size_t>(n + degree + 1));
    for (TsGePoint3d& p : ctrl)
        p.transformBy(toPart);
    // A closed host spline is taken as an open curve through its control points.
    TsGeNurbCurve3d curve(degree, TsGeKnotVector(knots, kt), ctrl, weights);
    if (!curve.isValid())
        return Fw::eGenericError;
    // Curve, points and weights have to be reversed together: the nodes below are made from the
    // two lists, while the knots are taken from the curve.
    if (reverse && !closed) {
        curve.reverseParam();
        std::reverse(ctrl.begin(), ctrl.end());
        std::reverse(weights.begin(), weights.end());
    }
    // Set before the points are added, so that each gets a weight attribute; the loop below uses
    // it without a test for null.
    setFlags(kControlPoints | kFromHostSpline);
    clearFlags(kClosed);
    // Supplies the degree and the knots that buildCurveFromControlPoints needs at the end.
    mCurve = curve;
    for (int j = 0; j < n; ++j) {
        TsFwPositionGraphNode* made = nullptr;
        if (addPointNode(j, carried(ctrl[j], toLocal), made) != Fw::eOk ||
            attribOf<TsFwWeightGNodeAttrib>(made)->setValue(weights[j]) != Fw::eOk) {
            removeAllNodes();
            mFlags = 0;
            return Fw::eGenericError;
        }
    }
    return buildCurveFromControlPoints();
}

// Opens or closes a fit spline and fits it again. Setting the present state again does nothing and
// does not mark the input as changed. Closing needs three points and is refused for a
// control-point spline.
Fw::Status TsFwEditableSplineDAG::setIsClosed(bool closed)
{
    if (closed == isClosed())
        return Fw::eOk;
    if (closed && (numNodes() < 3 || isControlPts()))
        return Fw::eGenericError;
    if (mInput != nullptr)
        mInput->setTraitsIsDirty(true);
    if (closed) {
        setFlags(kClosed);
        // Only the first point may keep a tangent on a closed path.
        for (int i = 1; i < numNodes(); ++i)
            if (TsFwTangentStringGNodeAttrib* t = tangentOf(mList[i])) {
                // The old flag is noted before the tangent is made free. Once it is free, the fit
                // below writes its own direction over the vector.
                t->setPreviousFree(t->isFree());
                t->setFree(true);
            }
    } else {
        clearFlags(kClosed);
    }
    return refitCurve();
}

// Unlike evaluate, this takes the positions as they stand and does not place tied points again.
Fw::Status TsFwEditableSplineDAG::refitCurve() { return isControlPts() ? buildCurveFromControlPoints() : fitCurve(); }

// Suggests where a point inserted before index i should go, in local coordinates; i equal to the
// count means after the last point. Between two points it takes the middle, and beyond an open end
// it continues the path. An empty graph gives the origin.
Fw::Status TsFwEditableSplineDAG::defaultInsertPosition(int i, TsGePoint3d& local) const
{
    const int count = numNodes();
    if (i < 0 || i > count)
        return Fw::eGenericError;
    if (count == 0) {
        local = TsGePoint3d();
        return Fw::eOk;
    }
    const TsGeMatrix3d toPart = placementOrIdentity();
    const TsGeMatrix3d toLocal = toPart.inverse();
    const bool inside = (i > 0 && i < count) || (isClosed() && count > 1);
    if (inside) {
        // The remainder wraps round a closed path: with 4 points, both i = 0 and i = 4 lie between
        // point 3 and point 0.
        const TsFwPositionGraphNode* a = mList[(i + count - 1) % count];
        const TsFwPositionGraphNode* b = mList[i % count];
        if (isControlPts()) {
            // Control points do not lie on the curve in general, so the middle of the polygon's
            // side is used rather than a curve point.
            local = a->position() + (b->position() - a->position()) / 2;
            return Fw::eOk;
        }
        const double ua = mCurve.paramOf(carried(a->position(), toPart));
        // The first point of a closed curve is also its end. The end parameter has to be used
        // here, or the middle would fall on the far side of the curve.
        const double ub = (i == 0 || i == count) ? mCurve.endParam() : mCurve.paramOf(carried(b->position(), toPart));
        local = carried(mCurve.evalPoint((ua + ub) / 2), toLocal);
        return Fw::eOk;
    }
    double step = 1.0;
    TsGeVector3d dir(1, 0, 0);
    const bool append = i == count;
    if (isControlPts()) {
        if (count > 1) {
            const TsGePoint3d e = append ? mList[count - 1]->position() : mList[0]->position();
            const TsGePoint3d nb = append ? mList[count - 2]->position() : mList[1]->position();
            // The new point continues the last side by half its length: with an end at (4,0,0) and
            // its neighbour at (2,0,0) it goes to (5,0,0).
            step = e.distanceTo(nb) / 2;
            dir = append ? e - nb : nb - e;
        }
    } else {
        double len = 0;
        curveLength(len);
        // A fit spline is continued along its end direction by a tenth of its length, so a curve
        // of length 20 gives a step of 2.
        step = len > 0 ? len / 10 : 1.0;
        if (count > 1) {
            evaluateDerivative(append ? mCurve.endParam() : mCurve.startParam(), dir);
            dir.transformBy(toLocal);
        }
    }
    // Without a usable direction the x axis is taken, so that the division below is defined.
    if (!(dir.length() > kResabs))
        dir = TsGeVector3d(1, 0, 0);
    dir = dir / dir.length();
    const TsGePoint3d from = append ? mList[count - 1]->position() : mList[0]->position();
    // dir points along the path at both ends, so it is added after the last point and subtracted
    // before the first.
    local = append ? from + dir * step : from - dir * step;
    return Fw::eOk;
}

// Inserts a point at its default position; index equal to the count appends it. A control-point
// curve is rebuilt here because its knots have to grow with the points. A fit spline is not fitted
// again here, so the caller has to do that.
Fw::Status TsFwEditableSplineDAG::insertNodeBefore(int index, TsFwPositionGraphNode*& node)
{
    node = nullptr;
    TsGePoint3d at;
    if (numNodes() >= kMaxNodes || defaultInsertPosition(index, at) != Fw::eOk)
        return Fw::eGenericError;
    const int count = numNodes();
    if (addPointNode(index, at, node) != Fw::eOk)
        return Fw::eGenericError;
    if (isControlPts())
        return insertKnotForControlPoint(index);
    // A tangent given at an end stays at the end of the path.
    if (count >= 2 && (index == 0 || index == count)) {
        // count is the number before the insertion: after inserting in front, the old first point
        // is at 1; after appending, the old last one is still at count - 1.
        TsFwPositionGraphNode* old = index == 0 ? mList[1] : mList[count - 1];
        TsFwTangentStringGNodeAttrib* from = tangentOf(old);
        TsFwTangentStringGNodeAttrib* to = tangentOf(node);
        if (from != nullptr && to != nullptr && !from->isFree()) {
            TsGeVector3d v;
            from->getTangent(v, true);
            // The new tangent is still free at this point, so its texts are set along with the
            // vector; it becomes a given one only afterwards.
            to->setTangent(v);
            to->setFree(false);
            to->setPreviousFree(false);
            from->setFree(true);
            from->setPreviousFree(true);
        }
    }
    return Fw::eOk;
}

// Removes a point after turning the nodes that depend on it into free points at their present
// positions. These replacements are returned with their table rows, so that the caller can update
// the table. A fit spline is not fitted again here.
Fw::Status TsFwEditableSplineDAG::removeSplineNode(TsFwPositionGraphNode* node,
                                                   std::vector<std::pair<int, TsFwPositionGraphNode*>>& replaced)
{
    replaced.clear();
    int index = -1;
    if (mTable == nullptr || indexOfNode(node, index) != Fw::eOk)
        return Fw::eGenericError;
    // A fit needs two points; a control-point curve keeps as many as its order.
    if (isControlPts() ? numNodes() <= mCurve.order() : numNodes() <= 2)
        return Fw::eGenericError;
    std::vector<TsMeDirectedGraphNode*> succ;
    getSuccessors(node, succ);
    for (TsMeDirectedGraphNode* s : succ) {
        auto* p = dynamic_cast<TsFwPositionGraphNode*>(s);
        if (p == nullptr || changeNodesToFloating(p, replaced) != Fw::eOk)
            return Fw::eGenericError;
    }
    // removeControlPoint takes the node out of the list itself; for a fit spline that is done
    // here. In both cases the list has let go of the node before it is deleted.
    if (isControlPts()) {
        if (removeControlPoint(index) != Fw::eOk)
            return Fw::eGenericError;
    } else {
        mList.erase(mList.begin() + index);
    }
    removeNode(node, true);
    return Fw::eOk;
}

// Replaces the node, and those the sorted walk from it gives, by free points at the same
// positions. It works in two passes: all new points are made first, so a failure there can be
// undone, and the old nodes are handed over after that.
Fw::Status TsFwEditableSplineDAG::changeNodesToFloating(TsFwPositionGraphNode* node,
                                                        std::vector<std::pair<int, TsFwPositionGraphNode*>>& replaced)
{
    std::vector<TsMeDirectedGraphNode*> order;
    if (mTable == nullptr || node == nullptr || !contains(node) || getSortedNodes(order, node) != 0)
        return Fw::eGenericError;
    std::vector<std::pair<TsFwPositionGraphNode*, TsFwPositionGraphNode*>> made;
    auto undo = [&] {
        for (auto& m : made)
            removeNode(m.second, true);
        return Fw::eGenericError;
    };
    for (TsMeDirectedGraphNode* n : order) {
        auto* old = dynamic_cast<TsFwPositionGraphNode*>(n);
        int row = -1;
        if (old == nullptr || mTable->findGraphNodeRowIndex(old, row) != Fw::eOk)
            return undo();
        auto* point = new (std::nothrow) TsFwFloatSplineGNode(old->position());
        if (point == nullptr || addNode(point) != 0) {
            delete point;
            return undo();
        }
        made.emplace_back(old, point);
        replaced.emplace_back(row, point);
    }
    for (auto& [old, point] : made)
        if (handOver(old, point) != Fw::eOk)
            return Fw::eGenericError;
    return Fw::eOk;
}

// A weight is all a control point has to pass on. For a fit point the tangent may be missing and
// is then skipped, but the parameter has to be there.
Fw::Status TsFwEditableSplineDAG::transferNodeAttributes(TsFwPositionGraphNode* from, TsFwPositionGraphNode* to)
{
    if (isControlPts())
        return moveAttrib(TsFwWeightGNodeAttrib::desc(), from, to);
    if (attribOf<TsFwTangentGNodeAttrib>(from) != nullptr &&
        moveAttrib(TsFwTangentGNodeAttrib::desc(), from, to) != Fw::eOk)
        return Fw::eGenericError;
    return moveAttrib(TsFwSplineUValGNodeAttrib::desc(), from, to);
}

// Gives a copy that belongs to the caller, or null for an attribute that is not a parameter,
// tangent or weight, and when the copy fails.
TsMeDirectedGraphNodeAttrib* TsFwEditableSplineDAG::copyNodeAttrib(const TsMeDirectedGraphNodeAttrib& a) const
{
    // Free tangents too: an input's copy is edited as it stands.
    if (!a.isKindOf(TsFwSplineUValGNodeAttrib::desc()) && !a.isKindOf(TsFwTangentGNodeAttrib::desc()) &&
        !a.isKindOf(TsFwWeightGNodeAttrib::desc()))
        return nullptr;
    Op op(this, const_cast<TsFwEditableSplineDAG*>(this), Op::kReplicate);
    TsMeDirectedGraphNodeAttrib* made = nullptr;
    if (a.makeNode(op, made) != 0 || made == nullptr)
        return nullptr;
    if (made->replicate(op, nullptr, a) != 0) {
        delete made;
        return nullptr;
    }
    return made;
}

// Replaces all points by new ones of the given kind, from part coordinates, and keeps the work
// points that the first and last points were tied to. It does not rebuild the curve; both
// conversions do that afterwards. They also clear the closed flag after this call, since it is
// read here.
Fw::Status TsFwEditableSplineDAG::replaceDefinition(const std::vector<TsGePoint3d>& partPoints, bool controlPoints)
{
    const TsGeMatrix3d toLocal = placementOrIdentity().inverse();
    auto workPointOf = [](const TsFwPositionGraphNode* n) {
        DbRef<TsFwFeature> f;
        if (n != nullptr && n->isKindOf(TsFwCnstrFeatPntGNode::desc()))
            static_cast<const TsFwCnstrFeatPntGNode*>(n)->getFeature(f);
        return f;
    };
    const DbRef<TsFwFeature> first = mList.empty() ? DbRef<TsFwFeature>() : workPointOf(mList.front());
    // The last fit point of a closed path is not where the curve ends, so its work point must not
    // be tied to the last control point.
    const DbRef<TsFwFeature> last =
        mList.empty() || (controlPoints && isClosed()) ? DbRef<TsFwFeature>() : workPointOf(mList.back());
    // The rows are cleared while the nodes they stand for still exist.
    if (mTable != nullptr)
        mTable->clearAllRows();
    removeAllNodes();
    if (controlPoints)
        setFlags(kControlPoints);
    else
        clearFlags(kControlPoints);
    const int count = static_cast<int>(partPoints.size());
    for (int i = 0; i < count; ++i) {
        TsFwPositionGraphNode* made = nullptr;
        if (addPointNode(i, carried(partPoints[i], toLocal), made) != Fw::eOk)
            return Fw::eGenericError;
        // Inner points get a null reference and stay free.
        const DbRef<TsFwFeature>& feature = i == 0 ? first : i == count - 1 ? last : DbRef<TsFwFeature>();
        if (!feature.isNull()) {
            auto* tied = new (std::nothrow) TsFwCnstrFeatPntGNode(made->position(), feature);
            if (tied == nullptr || addNode(tied) != 0) {
                delete tied;
                return Fw::eGenericError;
            }
            if (handOver(made, tied) != Fw::eOk)
                return Fw::eGenericError;
            made = tied;
        }
        // Rows are added in step with the points, so row i belongs to point i.
        if (mTable != nullptr && mTable->addRowToListBefore(i, made) != Fw::eOk)
            return Fw::eGenericError;
    }
    return Fw::eOk;
}

// Makes the control points of the fitted curve the points of the path. The curve itself is kept
// until the end, so its degree and knots serve the rebuilt one. The number of points is checked
// before anything changes.
Fw::Status TsFwEditableSplineDAG::convertToControlPoints()
{
    if (isControlPts() || !mCurve.isValid())
        return Fw::eGenericError;
    int degree = 0;
    bool rational = false, periodic = false;
    TsGeKnotVector knots;
    std::vector<TsGePoint3d> ctrl;
    std::vector<double> weights;
    mCurve.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
    if (static_cast<int>(ctrl.size()) > kMaxNodes)
        return Fw::eGenericError;
    if (mInput != nullptr)
        mInput->setTraitsIsDirty(true);
    if (replaceDefinition(ctrl, true) != Fw::eOk)
        return Fw::eGenericError;
    // A non-rational curve may give fewer weights or none; the remaining points keep the weight 1
    // they were made with.
    for (int i = 0; i < numNodes() && i < static_cast<int>(weights.size()); ++i)
        attribOf<TsFwWeightGNodeAttrib>(mList[i])->setValue(weights[i]);
    clearFlags(kClosed);
    return refitCurve();
}

// Samples the control-point curve and fits a new one through the samples. A positive numPoints
// asks for that many points, so 1 is refused; 0 or less lets the tolerance decide, up to kMaxNodes
// points.
Fw::Status TsFwEditableSplineDAG::convertToFitPoints(int numPoints, double tol)
{
    if (!isControlPts() || !mCurve.isValid())
        return Fw::eGenericError;
    const QgmNurbCurve curve(mCurve);
    std::vector<TsGePoint3d> pts;
    if (numPoints > 0) {
        if (numPoints < 2 || numPoints > kMaxNodes)
            return Fw::eGenericError;
        curve.getSamplePoints(numPoints, pts);
    } else {
        if (!std::isfinite(tol) || !(tol > 0))
            return Fw::eGenericError;
        curve.getSamplePoints(TsGeTol(tol, TsGeContext::gTol.equalVector()), kMaxNodes, pts, nullptr);
    }
    if (pts.size() < 2)
        return Fw::eGenericError;
    if (mInput != nullptr)
        mInput->setTraitsIsDirty(true);
    TsGeInterval iv;
    mCurve.getInterval(iv);
    TsGeVector3d start, end;
    evaluateDerivative(iv.lowerBound(), start);
    evaluateDerivative(iv.upperBound(), end);
    // The derivatives are taken to a parameter on [0, 1]; setEndTangents then keeps their
    // direction, so the new curve leaves its ends as the old one did.
    start = start * iv.length();
    end = end * iv.length();
    if (replaceDefinition(pts, false) != Fw::eOk)
        return Fw::eGenericError;
    clearFlags(kClosed);
    return setEndTangents(start, end);
}

// The table is made at the first request and kept by the graph; the caller gets a pointer it must
// not delete. Once it exists, setFitPoints and setFromHostSpline refuse to run.
Fw::Status TsFwEditableSplineDAG::getTable(TsFwDGraphAsTable*& table)
{
    table = nullptr;
    if (mTable == nullptr) {
        TsFwDGraphAsTable* made = nullptr;
        if (TsFwSplineDAGAsTable::make(made, mList, this) != Fw::eOk)
            return Fw::eGenericError;
        mTable.reset(made);
    }
    table = mTable.get();
    return Fw::eOk;
}

// Makes out an independent copy; its own points and table are dropped first, and a new table is
// made when getTable is next called. The curve is copied, not fitted again, so it matches the
// copied parameters and tangents.
Fw::Status TsFwEditableSplineDAG::cloneInto(TsFwEditableSplineDAG& out) const
{
    out.removeAllNodes();
    out.mTable.reset();
    // Tied rows keep their work points and references; every point its own data.
    if (copyNodesInto(out) != Fw::eOk)
        return Fw::eGenericError;
    out.mFlags = mFlags;
    out.mCurve = mCurve;
    return Fw::eOk;
}
