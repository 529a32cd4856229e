/*
 * Turns an ordered graph of points into a curve of straight segments and rounded corners, and lets
 * an editable form of the graph be built and changed. evaluate places the points, fitFillets
 * decides how much of its two segments each rounded corner may use, and buildCurve makes the lines
 * and arcs from these setbacks, so the three must run in that order. Length, sampling, wire
 * building and storage work from the stored curve, and kCurveInvalid tells whether it can be used.
 * tagWire walks the wire in the order in which buildCurve appended the pieces.
 */
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_ANNOTAG.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeInterval.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsme/TsMeDwgIO.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_set>

FW_DEFINE_DATABASE(TsFwPolyLineDAG, TsFwParametricPointDAG, "FWPOLYLINEDAG")
FW_DEFINE_DATABASE(TsFwEditablePolyLineDAG, TsFwPolyLineDAG, "FWEDITABLEPOLYLINEDAG")

using Op = TsMeDirectedGraphOperation;

namespace {
// The first work point of the map at the point (part coordinates), or none.
DbRef<TsFwFeature> featureAt(const FwPositionFeatureMap& map, const TsGePoint3d& p)
{
    for (const auto& entry : map)
        if (entry.first.distanceTo(p) <= resabs)
            return entry.second;
    return DbRef<TsFwFeature>();
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleTol = 0.001;

TsGeVector3d unit(const TsGeVector3d& v)
{
    const double l = v.length();
    return l > 0 ? v / l : TsGeVector3d(0, 0, 0);
}

// The angle lies between 0 and pi. atan2 stays accurate near both ends, where an acos of the dot
// product loses digits, and it is there that the results are compared with kAngleTol.
double cornerAngle(const TsGeVector3d& u, const TsGeVector3d& v)
{
    return std::fabs(std::atan2(u.crossProduct(v).length(), u.dotProduct(v)));
}

bool finitePoint(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A straight piece of the curve for the crossing test: segments as they are, arcs as
// chords of at most 10 degrees.
struct Piece {
    TsGePoint3d a, b;
    int curve;
};

void piecesOf(const TsGeCurve3d* c, int index, std::vector<Piece>& out)
{
    if (c->isKindOf(TsGe::kCircArc3d)) {
        const auto* arc = static_cast<const TsGeCircArc3d*>(c);
        const double s = arc->startAng(), e = arc->endAng();
        // An arc of 45 degrees gives 4.5, rounded up to 5 chords of 9 degrees each.
        const int n = std::max(2, static_cast<int>(std::ceil((e - s) / (kPi / 18))));
        TsGePoint3d prev = arc->evalPoint(s);
        for (int k = 1; k <= n; ++k) {
            const TsGePoint3d p = arc->evalPoint(s + (e - s) * k / n);
            out.push_back({prev, p, index});
            prev = p;
        }
        return;
    }
    TsGeInterval iv;
    c->getInterval(iv);
    out.push_back({c->evalPoint(iv.lowerBound()), c->evalPoint(iv.upperBound()), index});
}

// Finds the closest points by a parameter s on p and t on q, both from 0 to 1. s comes from the
// infinite lines, t follows from s, and if t has to be clamped, s is worked out again for that
// end. Example: p from (0,0) to (10,0) and q from (5,1) to (5,4) give s = 0.5 and t = -1/3; t
// becomes 0, s stays 0.5, and the distance is 1.
double segmentDistance(const Piece& p, const Piece& q)
{
    const TsGeVector3d d1 = p.b - p.a, d2 = q.b - q.a, r = p.a - q.a;
    const double a = d1.dotProduct(d1), e = d2.dotProduct(d2), f = d2.dotProduct(r);
    double s = 0, t = 0;
    if (a <= 1e-300 && e <= 1e-300)
        return (p.a - q.a).length();
    if (a <= 1e-300) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.dotProduct(r);
        if (e <= 1e-300) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.dotProduct(d2), denom = a * e - b * b;
            // Parallel pieces have no single closest pair, so s starts at 0 and the clamping of t
            // corrects it where needed.
            s = denom > 1e-300 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const TsGePoint3d c1 = p.a + d1 * s, c2 = q.a + d2 * t;
    return (c1 - c2).length();
}
} // namespace

// Tags go up in steps of 3 because a node uses more than one number: tagWire puts T on the
// straight edge and T - 1 on the corner before it. Nodes tagged 3 and 6 therefore use 3, 2, 6 and
// 5, without a clash.
std::int32_t TsFwPolyLineDAG::nextEdgeTag()
{
    const std::int32_t tag = mNextEdgeTag;
    mNextEdgeTag += 3;
    return tag;
}

void TsFwPolyLineDAG::copyOwnFields(const TsFwPolyLineDAG& from)
{
    mFlags = from.mFlags;
    mNextEdgeTag = from.mNextEdgeTag;
    mCurve = from.mCurve;
}

TsFwFilletGNodeAttrib* TsFwPolyLineDAG::filletOf(const TsMeDirectedGraphNode* node) const
{
    return attribOf<TsFwFilletGNodeAttrib>(node);
}

// Positions come first, since the fillets are fitted to them. A coordinate that is not finite or
// is beyond 1e12 in size ends the evaluation before the setbacks and the stored curve are touched.
Fw::Status TsFwPolyLineDAG::evaluate()
{
    if (Fw::Status st = TsFwParametricPointDAG::evaluate(); st != Fw::eOk)
        return st;
    for (const TsFwPositionGraphNode* n : mList)
        if (!finitePoint(n->position()) || std::fabs(n->position().x) > 1e12 || std::fabs(n->position().y) > 1e12 ||
            std::fabs(n->position().z) > 1e12)
            return Fw::eGenericError;
    return fitFillets();
}

// Works out the setback of each corner, the distance from the corner to the ends of its arc: r /
// tan(x / 2) for the radius r and the angle x between the two segments. A radius that does not fit
// keeps its value but gets the setback 0, and buildCurve then leaves the corner sharp. With more
// than two points every node must carry a fillet attribute, which is checked before any setback
// changes.
Fw::Status TsFwPolyLineDAG::fitFillets()
{
    std::vector<TsGePoint3d> P;
    getNodePositions(P);
    const int n = static_cast<int>(P.size());
    if (n <= 2) {
        for (int i = 0; i < n; ++i)
            if (TsFwFilletGNodeAttrib* f = filletOf(mList[static_cast<std::size_t>(i)])) {
                f->setSetback(0);
                f->setSegmentLength(i + 1 < n ? (P[static_cast<std::size_t>(i) + 1] - P[static_cast<std::size_t>(i)]).length() : 0);
            }
        return buildCurve();
    }
    std::vector<TsFwFilletGNodeAttrib*> F(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        F[static_cast<std::size_t>(i)] = filletOf(mList[static_cast<std::size_t>(i)]);
        if (F[static_cast<std::size_t>(i)] == nullptr)
            return Fw::eGenericError;
    }
    const bool closed = isClosed();
    // All setbacks return to 0 first, because each corner below reads those of its neighbours and
    // must not see values from the last run.
    for (int i = 0; i < n; ++i) {
        TsFwFilletGNodeAttrib* f = F[static_cast<std::size_t>(i)];
        f->setSetback(0);
        if (i + 1 < n)
            f->setSegmentLength((P[static_cast<std::size_t>(i) + 1] - P[static_cast<std::size_t>(i)]).length());
        else if (closed)
            f->setSegmentLength((P[0] - P[static_cast<std::size_t>(i)]).length());
    }
    std::vector<TsMeDirectedGraphNode*> order;
    if (getSortedNodes(order) != 0)
        return Fw::eGenericError;
    std::unordered_map<const TsMeDirectedGraphNode*, int> index;
    index.reserve(mList.size());
    for (int i = 0; i < n; ++i)
        index[mList[static_cast<std::size_t>(i)]] = i;
    const double tolerance = 10 * resabs;
    // The order decides which of two neighbouring corners wins a segment that is too short for
    // both: the node later in getSortedNodes is fitted first, and the other has to make do with
    // what is left.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto found = index.find(*it);
        if (found == index.end())
            continue;
        const int g = found->second;
        // The ends of an open path are no corners.
        if (!closed && (g == 0 || g == n - 1))
            continue;
        TsFwFilletGNodeAttrib* fg = F[static_cast<std::size_t>(g)];
        double r = 0;
        if (fg->getValue(r) != Fw::eOk || !(r > 0))
            continue;
        const int prev = g == 0 ? n - 1 : g - 1;
        const int next = (g + 1) % n;
        const TsGeVector3d u = unit(P[static_cast<std::size_t>(next)] - P[static_cast<std::size_t>(g)]);
        const TsGeVector3d v = unit(P[static_cast<std::size_t>(prev)] - P[static_cast<std::size_t>(g)]);
        const double x = cornerAngle(u, v);
        // Near 0 the path folds back on itself and near pi it runs straight on; the tangent would
        // be close to 0 or grow without bound, so neither gets an arc.
        if (x < kAngleTol || std::fabs(kPi - x) < kAngleTol)
            continue;
        const double t = std::tan(x / 2);
        bool reduced = false;
        auto fits = [&](double segment, double otherSetback) {
            // The largest radius that the rest of the segment allows. At a right angle t is 1, so
            // a segment of 10 whose other end has a setback of 4 allows a radius of 6, and 7 does
            // not fit.
            const double m = (segment - otherSetback) * t;
            if (r <= m)
                return true;
            // An excess below the tolerance counts as rounding: the radius is cut to the limit
            // instead of being refused, and is stored once both segments have accepted it.
            if (r - m < tolerance && m > 0) {
                r = m;
                reduced = true;
                return true;
            }
            return false;
        };
        TsFwFilletGNodeAttrib* fp = F[static_cast<std::size_t>(prev)];
        TsFwFilletGNodeAttrib* fn = F[static_cast<std::size_t>(next)];
        // With these flags buildCurve leaves out the straight piece at that end of the path, so
        // its length sets no limit to the radius of the corner next to it.
        const bool skipIn = (mFlags & kFirstPointTangent) != 0 && prev == 0;
        const bool skipOut = (mFlags & kLastPointTangent) != 0 && next == n - 1;
        if (!skipIn && !fits(fp->segmentLength(), fp->setback()))
            continue;
        if (!skipOut && !fits(fg->segmentLength(), fn->setback()))
            continue;
        fg->setSetback(r / t);
        if (reduced)
            fg->setValue(r);
    }
    return buildCurve();
}

// d is the setback; the arc starts at T1 on the segment from A to B and turns towards D. Example:
// A (0,0), B (10,0), D (10,10) with r = d = 2 give T1 (8,0), the centre (8,2) and a sweep of 90
// degrees, ending at (10,2). Points on one line define no plane for the arc and give null.
TsGeCircArc3d* TsFwPolyLineDAG::makeFilletArc(const TsGePoint3d& A, const TsGePoint3d& B, const TsGePoint3d& D,
                                              double r, double d)
{
    const TsGeVector3d a = unit(B - A), b = unit(D - B);
    const TsGeVector3d N = unit(a.crossProduct(unit(D - A)));
    if (N.length() == 0)
        return nullptr;
    const TsGePoint3d T1 = B - a * d;
    const TsGePoint3d centre = T1 + N.crossProduct(a) * r;
    const TsGeVector3d ref = unit(T1 - centre);
    const double sweep = kPi - cornerAngle(b, -a);
    return new (std::nothrow) TsGeCircArc3d(centre, N, ref, r, 0.0, sweep);
}

// The setbacks are cut off both ends. Nothing is left of a length of 10 with setbacks of 4 and 6,
// so the result is null and the two arcs meet directly. The direction test catches setbacks that
// together exceed the length.
TsGeLineSeg3d* TsFwPolyLineDAG::makeTrimmedSegment(const TsGePoint3d& B, const TsGePoint3d& D, double dB, double dD)
{
    const TsGeVector3d w = unit(D - B);
    const TsGePoint3d s = B + w * dB, e = D - w * dD;
    if ((e - s).length() <= resabs || (e - s).dotProduct(w) <= 0)
        return nullptr;
    return new (std::nothrow) TsGeLineSeg3d(s, e);
}

// Appends for each node its arc, if it has one, and then the straight piece to the next node;
// tagWire depends on this order. The positions go through the placement, so the curve is in part
// coordinates while the nodes stay in the graph's own frame. With fewer than two points the curve
// and the flags are left as they are.
Fw::Status TsFwPolyLineDAG::buildCurve()
{
    const int n = numNodes();
    if (n < 2)
        return Fw::eOk;
    const TsGeMatrix3d M = placementOrIdentity();
    std::vector<TsGePoint3d> P;
    getNodePositions(P, &M);
    const bool closed = isClosed();
    const int s = closed ? n : n - 1;
    TsGeCompositeCurve3d built;
    int appended = 0;
    for (int i = 0; i < s; ++i) {
        if (i == 0 && (mFlags & kFirstPointTangent) != 0)
            continue;
        const TsGePoint3d& A = P[static_cast<std::size_t>(i == 0 ? n - 1 : i - 1)];
        const TsGePoint3d& B = P[static_cast<std::size_t>(i)];
        const TsGePoint3d& D = P[static_cast<std::size_t>((i + 1) % n)];
        const TsFwFilletGNodeAttrib* fb = filletOf(mList[static_cast<std::size_t>(i)]);
        const TsFwFilletGNodeAttrib* fd = filletOf(mList[static_cast<std::size_t>((i + 1) % n)]);
        double r = 0;
        const double setbackB = fb != nullptr ? fb->setback() : 0;
        // An end of an open path never carries a fillet (its setback is 0 there).
        const double setbackD = fd != nullptr && (closed || i + 1 < n - 1) ? fd->setback() : 0;
        if (fb != nullptr && fb->getValue(r) == Fw::eOk && r > 0 && setbackB > 0 && (closed || i > 0)) {
            if (TsGeCircArc3d* arc = makeFilletArc(A, B, D, r, setbackB)) {
                built.append(arc);
                ++appended;
            }
        }
        // Only the straight piece is left out here; the arc at its start has been appended
        // already.
        if (i == s - 1 && (mFlags & kLastPointTangent) != 0)
            continue;
        if (TsGeLineSeg3d* seg = makeTrimmedSegment(B, D, (closed || i > 0) ? setbackB : 0, setbackD)) {
            built.append(seg);
            ++appended;
        }
    }
    // The curve from the last run is kept and only the flag marks it, so code that reads mCurve
    // has to test the flag first.
    if (appended == 0) {
        mFlags |= kCurveInvalid;
        return Fw::eOk;
    }
    mCurve = built;
    mFlags &= ~kCurveInvalid;
    return Fw::eOk;
}

bool TsFwPolyLineDAG::isSelfIntersecting() const
{
    const int n = mCurve.numCurves();
    std::vector<Piece> pieces;
    for (int i = 0; i < n; ++i)
        piecesOf(mCurve.curveAt(i), i, pieces);
    // Adjacent curves only touch; two straight ones that fold back on each other
    // (a turn of 180 degrees) overlap.
    for (int i = 0; i + 1 < n || (isClosed() && i < n && n > 2); ++i) {
        const TsGeCurve3d* a = mCurve.curveAt(i);
        const TsGeCurve3d* b = mCurve.curveAt((i + 1) % n);
        if (a->isKindOf(TsGe::kLineSeg3d) && b->isKindOf(TsGe::kLineSeg3d)) {
            const auto* sa = static_cast<const TsGeLineSeg3d*>(a);
            const auto* sb = static_cast<const TsGeLineSeg3d*>(b);
            const TsGeVector3d da = unit(sa->endPoint() - sa->startPoint());
            const TsGeVector3d db = unit(sb->endPoint() - sb->startPoint());
            if (std::fabs(kPi - cornerAngle(da, db)) < kAngleTol)
                return true;
        }
        if (i + 1 >= n)
            break;
    }
    // Sweep along x over the pieces' boxes: only overlapping boxes are compared.
    const double tol = 1e-6;
    std::vector<int> byX(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k)
        byX[k] = static_cast<int>(k);
    auto lo = [&](int k) { return std::min(pieces[static_cast<std::size_t>(k)].a.x, pieces[static_cast<std::size_t>(k)].b.x); };
    auto hi = [&](int k) { return std::max(pieces[static_cast<std::size_t>(k)].a.x, pieces[static_cast<std::size_t>(k)].b.x); };
    std::sort(byX.begin(), byX.end(), [&](int p, int q) { return lo(p) < lo(q); });
    // Neighbouring curves share an end point and would be reported each time. On a closed path
    // this also holds for the first and the last curve: with 5 curves, 0 and 4 differ by n - 1 and
    // are skipped.
    auto tested = [&](int ci, int cj) {
        const int d = std::abs(ci - cj);
        if (d < 2)
            return false;
        if (isClosed() && d == n - 1)
            return false;
        return true;
    };
    for (std::size_t k = 0; k < byX.size(); ++k) {
        const Piece& p = pieces[static_cast<std::size_t>(byX[k])];
        // The pieces are sorted by lowest x, so the first one that starts beyond the end of p ends
        // the search for p. With x ranges 0 to 4, 3 to 6 and 5 to 9, the first is compared with
        // the second only.
        for (std::size_t m = k + 1; m < byX.size() && lo(byX[m]) <= hi(byX[k]) + tol; ++m) {
            const Piece& q = pieces[static_cast<std::size_t>(byX[m])];
            if (!tested(p.curve, q.curve))
                continue;
            if (segmentDistance(p, q) <= tol)
                return true;
        }
    }
    return false;
}

Fw::Status TsFwPolyLineDAG::getStartPoint(TsGePoint3d& p) const
{
    if ((mFlags & kCurveInvalid) != 0 || mCurve.numCurves() == 0)
        return Fw::eGenericError;
    p = mCurve.evalPoint(0.0);
    return Fw::eOk;
}

Fw::Status TsFwPolyLineDAG::getStartTangent(TsGeVector3d& t) const
{
    if ((mFlags & kCurveInvalid) != 0 || mCurve.numCurves() == 0)
        return Fw::eGenericError;
    std::vector<TsGeVector3d> d;
    mCurve.evalPoint(0.0, 1, d);
    if (d.empty() || d[0].length() <= 0)
        return Fw::eGenericError;
    t = unit(d[0]);
    return Fw::eOk;
}

// A curve that is not valid gives eOk and an empty list, unlike getStartPoint, so callers must
// look at the list and not at the status alone. A tolerance of 0 or less is replaced by 0.01.
Fw::Status TsFwPolyLineDAG::getPointsOnCurve(std::vector<TsGePoint3d>& points, double tolerance) const
{
    points.clear();
    if ((mFlags & kCurveInvalid) != 0 || numNodes() < 2 || mCurve.numCurves() == 0)
        return Fw::eOk;
    // Each member on its own: a point of the whole composite would first be searched
    // for among all its members.
    std::vector<TsGePoint3d> some;
    std::vector<double> params;
    for (int i = 0; i < mCurve.numCurves(); ++i) {
        const TsGeCurve3d* c = mCurve.curveAt(i);
        TsGeInterval iv;
        c->getInterval(iv);
        some.clear();
        c->getSamplePoints(iv.lowerBound(), iv.upperBound(), tolerance > 0 ? tolerance : 0.01, some, params);
        // The end of one member is the start of the next and is kept once. On a closed path the
        // last point still repeats the first, since only direct neighbours are compared.
        for (const TsGePoint3d& p : some)
            if (points.empty() || !points.back().isEqualTo(p))
                points.push_back(p);
    }
    return Fw::eOk;
}

Fw::Status TsFwPolyLineDAG::curveLength(double& length) const
{
    length = 0;
    if ((mFlags & kCurveInvalid) != 0 || mCurve.numCurves() == 0)
        return Fw::eGenericError;
    for (int i = 0; i < mCurve.numCurves(); ++i)
        length += mCurve.curveAt(i)->length();
    return Fw::eOk;
}

// The positions are printed in the graph's own frame, not as placed in the part. The status of
// curveLength can be ignored because the length is 0 whenever it fails.
void TsFwPolyLineDAG::list() const
{
    double length = 0;
    curveLength(length);
    tsutPrintf(TsFwAppl::getMessage(1985).c_str(), length);
    tsutPrintf(TsFwAppl::getMessage(isClosed() ? 1989 : 1988).c_str());
    tsutPrintf(TsFwAppl::getMessage(1986).c_str());
    int row = 1;
    for (const TsFwPositionGraphNode* n : mList) {
        const TsFwFilletGNodeAttrib* f = filletOf(n);
        if (f == nullptr)
            break;
        double r = 0;
        f->getValue(r);
        const TsGePoint3d p = n->position();
        tsutPrintf(TsFwAppl::getMessage(1987).c_str(), row++, p.x, p.y, p.z, r);
    }
}

Fw::Status TsFwPolyLineDAG::isValidDefinition() const
{
    return numNodes() < 2 || (mFlags & kCurveInvalid) != 0 || mCurve.numCurves() == 0 ? Fw::Status(5124) : Fw::eOk;
}

// Stores with each node the azimuth in the xy plane and the elevation, both in radians, of the
// segment that leaves it. From (0,0,0) to (1,0,1) the azimuth is 0 and the elevation pi/4; with z
// = -1 the elevation is -pi/4. The last node of an open path has no such segment and gets 0 for
// both.
Fw::Status TsFwPolyLineDAG::computeSegmentAngles()
{
    const int n = numNodes();
    if (n < 2)
        return Fw::eOk;
    std::vector<TsGePoint3d> P;
    getNodePositions(P);
    auto angles = [](TsFwFilletGNodeAttrib* f, const TsGePoint3d& p, const TsGePoint3d& q) {
        const TsGeVector3d w = p - q;
        TsGeVector3d h = w;
        h.z = 0;
        const double tol = 1e-10;
        if (w.length() < tol) {
            f->setAngles(0, 0);
        } else if (h.length() < tol) {
            // A vertical segment has no azimuth of its own, so the former one is kept.
            f->setAngles(f->azimuth(), w.z < 0 ? -kPi / 2 : kPi / 2);
        } else {
            const TsGeVector3d uh = unit(h), uw = unit(w);
            // Rounding can lift the product just above 1, where acos gives no number.
            double e = std::fabs(std::acos(std::min(uh.dotProduct(uw), 1.0)));
            if (w.z < 0)
                e = -e;
            f->setAngles(std::atan2(uh.y, uh.x), e);
        }
    };
    for (int i = 0; i < n; ++i) {
        TsFwFilletGNodeAttrib* f = filletOf(mList[static_cast<std::size_t>(i)]);
        if (f == nullptr)
            continue;
        if (i + 1 < n)
            angles(f, P[static_cast<std::size_t>(i) + 1], P[static_cast<std::size_t>(i)]);
        else if (isClosed())
            angles(f, P[0], P[static_cast<std::size_t>(i)]);
        else
            f->setAngles(0, 0);
    }
    return Fw::eOk;
}

// Collects one start point and one kernel curve per piece, plus the end point of an open path. The
// counts must agree: three corners without arcs give 3 points and 3 curves when closed, but 3
// points and 2 curves when open. Any other result is refused before the kernel is called. On
// success the body passes to the caller.
Fw::Status TsFwPolyLineDAG::buildWire(BODY*& wire) const
{
    wire = nullptr;
    if ((mFlags & kCurveInvalid) != 0 || mCurve.numCurves() == 0)
        return Fw::eGenericError;
    const bool closed = isClosed();
    std::vector<position> pts;
    std::vector<::curve*> curves;
    auto keep = [&](const TsGePoint3d& p) {
        const position q(p.x, p.y, p.z);
        if (pts.empty() || (pts.back() - q).len() > resabs)
            pts.push_back(q);
    };
    for (int i = 0; i < mCurve.numCurves(); ++i) {
        const TsGeCurve3d* c = mCurve.curveAt(i);
        TsGeInterval iv;
        c->getInterval(iv);
        const TsGePoint3d s = c->evalPoint(iv.lowerBound()), e = c->evalPoint(iv.upperBound());
        keep(s);
        // A piece without length adds no curve. Its point stays, and keep then drops the start of
        // the next piece as a repeat.
        if (s.isEqualTo(e))
            continue;
        if (c->isKindOf(TsGe::kCircArc3d)) {
            const auto* arc = static_cast<const TsGeCircArc3d*>(c);
            const TsGePoint3d m = arc->center();
            const TsGeVector3d nrm = arc->normal(), ref = arc->refVec() * arc->radius();
            // The ratio 1 makes the ellipse a circle, with the length of ref as its radius.
            curves.push_back(new ellipse(position(m.x, m.y, m.z), unit_vector(nrm.x, nrm.y, nrm.z),
                                         vector(ref.x, ref.y, ref.z), 1.0, 0.0));
        } else {
            const TsGeVector3d d = unit(e - s);
            curves.push_back(new straight(position(s.x, s.y, s.z), unit_vector(d.x, d.y, d.z)));
        }
    }
    if (!closed) {
        TsGeInterval iv;
        const TsGeCurve3d* last = mCurve.curveAt(mCurve.numCurves() - 1);
        last->getInterval(iv);
        keep(last->evalPoint(iv.upperBound()));
    }
    Fw::Status result = Fw::eGenericError;
    if (pts.size() == curves.size() + (closed ? 0 : 1) && !curves.empty()) {
        BODY* body = nullptr;
        const outcome made = api_build_wire(nullptr, closed, static_cast<int>(pts.size()), pts.data(), curves.data(), body);
        if (made.ok() && body != nullptr) {
            wire = body;
            result = Fw::eOk;
        } else if (body != nullptr) {
            api_del_entity(body);
        }
    }
    for (::curve* c : curves)
        delete c;
    return result;
}

// Goes along nodes and coedges together, so the wire must have its edges in the order of
// buildCurve. For a node with tag T the straight edge gets T and the corner gets T - 1, on the arc
// when it is rounded and on the start vertex when it is sharp. With T = 6 a rounded corner gives 5
// to the arc and 6 to the line after it. A missing body or wire is no error; nothing is tagged
// then.
Fw::Status TsFwPolyLineDAG::tagWire(BODY* body) const
{
    if (body == nullptr)
        return Fw::eOk;
    WIRE* w = body->wire();
    if (w == nullptr && !body->entities(GK_WIRE).empty())
        w = static_cast<WIRE*>(body->entities(GK_WIRE)[0]);
    if (w == nullptr)
        return Fw::eOk;
    COEDGE* c = w->coedge();
    const int n = numNodes();
    const int segments = isClosed() ? n : n - 1;
    auto isStraight = [](COEDGE* k) {
        return k != nullptr && k->edge() != nullptr && k->edge()->geometry() != nullptr &&
               std::string(k->edge()->geometry()->equation().type_name()) == "straight";
    };
    COEDGE* first = c;
    for (int i = 0; i < segments && c != nullptr; ++i) {
        if (i == 0 && (mFlags & kFirstPointTangent) != 0)
            continue;
        const TsMeDirectedGraphNode* node = mList[static_cast<std::size_t>(i)];
        const TsFwEdgeTagGNodeAttrib* tagAttr = attribOf<TsFwEdgeTagGNodeAttrib>(node);
        const TsFwFilletGNodeAttrib* f = filletOf(node);
        const std::uint32_t T = tagAttr != nullptr ? tagAttr->tag() : 0;
        double r = 0;
        if (f != nullptr)
            f->getValue(r);
        const bool lastSkipped = i == segments - 1 && (mFlags & kLastPointTangent) != 0;
        if (r > 0 && f->setback() > 0) {
            new ATTRIB_EDGETAG(c->edge(), static_cast<short>((T - 1) & 0xffff), nullptr);
            COEDGE* next = c->next();
            // Setbacks that use up a whole segment leave no straight edge between two arcs. c then
            // stays on this arc, and the following arc is left for the next node.
            if (!lastSkipped && next != nullptr && next != first && isStraight(next)) {
                c = next;
                new ATTRIB_EDGETAG(c->edge(), static_cast<short>(T & 0xffff), nullptr);
            }
        } else if (!lastSkipped) {
            new ATTRIB_EDGETAG(c->edge(), static_cast<short>(T & 0xffff), nullptr);
            if (c->start() != nullptr)
                new ATTRIB_VERTEXTAG(c->start(), static_cast<short>((T - 1) & 0xffff), nullptr);
        }
        c = c->next();
        if (c == first)
            break;
    }
    return Fw::eOk;
}

// The stored curve is in part coordinates and moves. The node positions are relative to the
// placement and stay; the next evaluation builds the curve from them again.
Fw::Status TsFwPolyLineDAG::transformBy(const TsGeMatrix3d& m)
{
    mCurve.transformBy(m);
    return Fw::eOk;
}

// readFrom takes the fields in the same order: base record, flags, tag counter, curve. A change
// here needs the same change there.
int TsFwPolyLineDAG::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsFwParametricPointDAG::writeTo(filer, op); st != 0)
        return st;
    if (filer->writeUInt32(mFlags) != Tsrn::eOk || filer->writeUInt32(static_cast<std::uint32_t>(mNextEdgeTag)) != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    if (TsMeDwgIO::outFields(filer, mCurve) != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    return 0;
}

// A damaged base record does not end the reading while the filer itself is in order. The fields of
// this class are still read, so that the filer moves past them, and the base status is returned
// afterwards.
int TsFwPolyLineDAG::readFrom(TsDbDwgFiler* filer, Op& op)
{
    const int st = TsFwParametricPointDAG::readFrom(filer, op);
    if (st != 0 && (st != TsMeDGr::eBadRecord || filer->filerStatus() != Tsrn::eOk))
        return st;
    std::uint32_t flags = 0, tag = 3;
    filer->readUInt32(&flags);
    filer->readUInt32(&tag);
    if (filer->filerStatus() != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    mFlags = flags & (kClosed | kFirstPointTangent | kLastPointTangent | kCurveInvalid);
    // A damaged counter restarts past every tag in use.
    mNextEdgeTag = static_cast<std::int32_t>(tag);
    if (mNextEdgeTag < 3)
        mNextEdgeTag = 3;
    TsGeCompositeCurve3d curve;
    if (TsMeDwgIO::inFields(filer, curve) != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    mCurve = curve;
    if (st != 0)
        return st;
    // Every node listed once with one fillet and one name; a relative node has its
    // reference. Anything else is a damaged record.
    if (static_cast<int>(mList.size()) != TsMeDirectedGraph::numNodes())
        return TsMeDGr::eBadRecord;
    for (const TsFwPositionGraphNode* n : mList) {
        if (filletOf(n) == nullptr || attribOf<TsFwEdgeTagGNodeAttrib>(n) == nullptr)
            return TsMeDGr::eBadRecord;
        if (n->isKindOf(TsFwCnstrRelativeGNode::desc()) &&
            static_cast<const TsFwCnstrRelativeGNode*>(n)->referenceNode() == nullptr)
            return TsMeDGr::eBadRecord;
        // With the counter at 3 and nodes tagged 3, 6 and 9, it goes to 6, 9 and then 12, so
        // nextEdgeTag gives out no number that is in use. Both sides are widened because the tag
        // is unsigned and the counter signed.
        if (const auto* tag = attribOf<TsFwEdgeTagGNodeAttrib>(n);
            static_cast<std::int64_t>(tag->tag()) >= static_cast<std::int64_t>(mNextEdgeTag))
            mNextEdgeTag = static_cast<std::int32_t>(tag->tag()) + 3;
    }
    return 0;
}

// The base class copies the nodes and the list first, and the fields of this class follow. A copy
// made for input also gets tracking attributes, which need the copied nodes, and the segment
// angles.
int TsFwPolyLineDAG::replicate(Op& op, DGrNodeResolveDb* resolveDb)
{
    if (int st = TsFwParametricPointDAG::replicate(op, resolveDb); st != 0)
        return st;
    const auto* source = static_cast<const TsFwPolyLineDAG*>(op.graph());
    auto* target = static_cast<TsFwPolyLineDAG*>(op.toGraph());
    if (!source->isKindOf(TsFwPolyLineDAG::desc()) || !target->isKindOf(TsFwPolyLineDAG::desc()))
        return TsMeDGr::eRefused;
    target->copyOwnFields(*source);
    switch (op.operation()) {
    case Op::kToInput:
        if (target->addTrackingAttribs(op) != Fw::eOk)
            return TsMeDGr::eRefused;
        target->computeSegmentAngles();
        return 0;
    case Op::kReplicate:
    case Op::kFromInput:
        return 0;
    default:
        return TsMeDGr::eRefused;
    }
}

// --- the editable graph ----------------------------------------------------------------------

Fw::Status TsFwEditablePolyLineDAG::fitFillets()
{
    if (Fw::Status st = TsFwPolyLineDAG::fitFillets(); st != Fw::eOk)
        return st;
    // The angles depend on the positions, so they are worked out again after each successful fit.
    return computeSegmentAngles();
}

// Fills an empty graph from points in part coordinates. A point at an offered work point is tied
// to it; otherwise the first point becomes absolute and each later one is placed relative to the
// point before it. The input is checked before the flags or the graph change: finite points, and
// one finite radius of 0 or more for each.
Fw::Status TsFwEditablePolyLineDAG::setPolyLine(const std::vector<TsGePoint3d>& points,
                                                const std::vector<double>& radii, bool closed, bool firstTangent,
                                                bool lastTangent)
{
    // The base class count covers the whole graph, whereas numNodes of the point list counts the
    // ordered list only.
    if (TsMeDirectedGraph::numNodes() > 0 || points.size() != radii.size() || points.size() > kMaxNodes)
        return Fw::eGenericError;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!finitePoint(points[i]) || !std::isfinite(radii[i]) || radii[i] < 0)
            return Fw::eGenericError;
    if (closed)
        mFlags |= kClosed;
    if (firstTangent)
        mFlags |= kFirstPointTangent;
    if (lastTangent)
        mFlags |= kLastPointTangent;
    TsGeMatrix3d G;
    if (inverseTransform(G) != Fw::eOk)
        G = TsGeMatrix3d();
    TsFwPositionGraphNode* previous = nullptr;
    for (std::size_t i = 0; i < points.size(); ++i) {
        TsGePoint3d q = points[i];
        q.transformBy(G);
        TsFwPositionGraphNode* node = nullptr;
        // Work points are compared in part coordinates, hence points[i] and not q, which is
        // already in the graph's frame.
        const DbRef<TsFwFeature> feature = featureAt(mFeaturePoints, points[i]);
        if (!feature.isNull()) {
            node = new (std::nothrow) TsFwCnstrFeatPntGNode(q, feature);
            // A node that addNode refuses does not belong to the graph and has to be deleted here.
            if (node == nullptr || addNode(node) != 0) {
                delete node;
                return Fw::eGenericError;
            }
        } else if (i == 0) {
            node = new (std::nothrow) TsFwAbsPosGNode(q);
            if (node == nullptr || addNode(node) != 0) {
                delete node;
                return Fw::eGenericError;
            }
            addAttributeFor(node, new TsFwXYZGNodeAttrib(q.x, q.y, q.z));
        } else {
            auto* row = new (std::nothrow) TsFwCnstrRelRowGNode(q, previous);
            if (row == nullptr || addNode(row) != 0) {
                delete row;
                return Fw::eGenericError;
            }
            if (addEdge(previous, row) != 0)
                return Fw::eGenericError;
            node = row;
        }
        addAttributeFor(node, new TsFwFilletStringGNodeAttrib(radii[i]));
        insertNodeAt(static_cast<int>(i), node);
        addAttributeFor(node, new TsFwTrackingGNodeAttrib(node, nullptr, TsFwTrackingGNodeAttrib::kInserted));
        addAttributeFor(node, new TsFwEdgeTagGNodeAttrib(static_cast<std::uint32_t>(nextEdgeTag())));
        previous = node;
    }
    return fitFillets();
}

// Opening sets the radii of the first and last point to 0, because the ends of an open path are no
// corners; closing again does not bring them back. Closing needs at least 3 points and clears both
// tangent flags, since a closed path has no ends.
Fw::Status TsFwEditablePolyLineDAG::setIsClosed(bool closed)
{
    if (isClosed() == closed)
        return Fw::eOk;
    if (!closed) {
        mFlags &= ~kClosed;
        TsFwFilletGNodeAttrib* a = mList.empty() ? nullptr : filletOf(mList.front());
        TsFwFilletGNodeAttrib* b = mList.empty() ? nullptr : filletOf(mList.back());
        if (a == nullptr || b == nullptr)
            return Fw::eGenericError;
        a->setValue(0);
        b->setValue(0);
        return fitFillets();
    }
    if (numNodes() <= 2)
        return Fw::eGenericError;
    mFlags |= kClosed;
    mFlags &= ~(kFirstPointTangent | kLastPointTangent);
    return fitFillets();
}

// Proposes a place, in the graph's frame, for a new point before rowIndex; the node count means
// after the last. Between two points it is the middle of the straight part: a length of 10 with
// setbacks of 2 and 4 gives (10 - 6) / 2 + 2 = 4 from the first. Beyond an open end it lies a
// tenth of the total length further on, so (0,0), (10,0), (10,10) give (10,12) after the last.
Fw::Status TsFwEditablePolyLineDAG::insertionPoint(int rowIndex, TsGePoint3d& p) const
{
    const int n = numNodes();
    if (rowIndex < 0 || rowIndex > n)
        return Fw::eGenericError;
    if (n == 0) {
        p = TsGePoint3d();
        return Fw::eOk;
    }
    std::vector<TsGePoint3d> P;
    getNodePositions(P);
    if (isClosed() || (rowIndex > 0 && rowIndex < n)) {
        // On a closed path, row 0 and the place after the last row mean the same segment, from the
        // last point back to the first.
        const int qi = rowIndex == 0 || rowIndex == n ? n - 1 : rowIndex - 1;
        const int pi = rowIndex == n ? 0 : rowIndex;
        const TsFwFilletGNodeAttrib* fq = filletOf(mList[static_cast<std::size_t>(qi)]);
        const TsFwFilletGNodeAttrib* fp = filletOf(mList[static_cast<std::size_t>(pi)]);
        if (fq == nullptr || fp == nullptr)
            return Fw::eGenericError;
        const TsGePoint3d Q = P[static_cast<std::size_t>(qi)], Pp = P[static_cast<std::size_t>(pi)];
        const double len = (Pp - Q).length();
        p = Q + unit(Pp - Q) * ((len - fq->setback() - fp->setback()) / 2 + fq->setback());
        return Fw::eOk;
    }
    double L = 0;
    for (int i = 0; i + 1 < n; ++i)
        L += (P[static_cast<std::size_t>(i) + 1] - P[static_cast<std::size_t>(i)]).length();
    const double step = L > 0 ? L * 0.1 : 1.0;
    TsGeVector3d dir(1, 0, 0);
    if (n > 1)
        dir = rowIndex == 0 ? unit(P[0] - P[1]) : unit(P[static_cast<std::size_t>(n) - 1] - P[static_cast<std::size_t>(n) - 2]);
    p = (rowIndex == 0 ? P[0] : P.back()) + dir * step;
    return Fw::eOk;
}

// The new point is absolute and has the radius 0, so no other point moves or changes its
// reference. Only the curve is built again; setbacks, segment lengths and angles wait for the next
// fitFillets.
Fw::Status TsFwEditablePolyLineDAG::insertNodeBefore(int rowIndex, TsFwPositionGraphNode*& node)
{
    node = nullptr;
    TsGePoint3d p;
    if (insertionPoint(rowIndex, p) != Fw::eOk)
        return Fw::eGenericError;
    auto* made = new (std::nothrow) TsFwAbsPosGNode(p);
    if (made == nullptr || addNode(made) != 0) {
        delete made;
        return Fw::eGenericError;
    }
    addAttributeFor(made, new TsFwXYZGNodeAttrib(p.x, p.y, p.z));
    addAttributeFor(made, new TsFwFilletStringGNodeAttrib(0.0));
    insertNodeAt(rowIndex, made);
    addAttributeFor(made, new TsFwTrackingGNodeAttrib(made, nullptr, TsFwTrackingGNodeAttrib::kInserted));
    addAttributeFor(made, new TsFwEdgeTagGNodeAttrib(static_cast<std::uint32_t>(nextEdgeTag())));
    node = made;
    return buildCurve();
}

// The nodes come first and need an empty target. The tag counter goes along, so the copy continues
// the numbering where this graph stands.
Fw::Status TsFwEditablePolyLineDAG::cloneInto(TsFwEditablePolyLineDAG& out) const
{
    if (Fw::Status st = copyNodesInto(out); st != Fw::eOk)
        return st;
    out.copyOwnFields(*this);
    return Fw::eOk;
}

// isA compares exact classes, so an attribute of a derived class is not cut down to its base. The
// edge tag keeps its number, and the copy's wire gets the same tags.
TsMeDirectedGraphNodeAttrib* TsFwEditablePolyLineDAG::copyNodeAttrib(const TsMeDirectedGraphNodeAttrib& a) const
{
    if (a.isA() == TsFwXYZGNodeAttrib::desc()) {
        auto* x = new (std::nothrow) TsFwXYZGNodeAttrib();
        if (x != nullptr)
            x->copyTexts(static_cast<const TsFwXYZGNodeAttrib&>(a));
        return x;
    }
    if (a.isA() == TsFwFilletStringGNodeAttrib::desc()) {
        auto* f = new (std::nothrow) TsFwFilletStringGNodeAttrib();
        if (f != nullptr)
            f->copyFillet(static_cast<const TsFwFilletStringGNodeAttrib&>(a));
        return f;
    }
    if (a.isA() == TsFwEdgeTagGNodeAttrib::desc())
        return new (std::nothrow) TsFwEdgeTagGNodeAttrib(static_cast<const TsFwEdgeTagGNodeAttrib&>(a).tag());
    return nullptr;
}

TsFwEditablePolyLineDAG::TsFwEditablePolyLineDAG() = default;
TsFwEditablePolyLineDAG::TsFwEditablePolyLineDAG(TsFwPolyLinePath3dTraits* input) : mInput(input) {}
// The table goes first, while the nodes that its rows point to still exist.
TsFwEditablePolyLineDAG::~TsFwEditablePolyLineDAG() { mTable.reset(); }

// Built from the list on the first call and then kept by the graph, so callers must not delete it.
// Later calls do not build it again; its rows have to be brought in line when nodes change.
Fw::Status TsFwEditablePolyLineDAG::getTable(TsFwDGraphAsTable*& table)
{
    table = nullptr;
    if (mTable == nullptr) {
        TsFwDGraphAsTable* made = nullptr;
        if (TsFwPolyLineDAGAsTable::make(made, mList, this) != Fw::eOk)
            return Fw::eGenericError;
        mTable.reset(made);
    }
    table = mTable.get();
    return Fw::eOk;
}

// The point does not move: the new node takes the position, and its coordinate texts are made from
// it. handOver then passes on the dependents, list place, radius and edge tag and deletes the old
// node, so the caller must go on with replacement.
Fw::Status TsFwEditablePolyLineDAG::changeToAbsolute(TsFwPositionGraphNode* node, TsFwPositionGraphNode*& replacement)
{
    replacement = nullptr;
    if (node == nullptr || node->isKindOf(TsFwAbsPosGNode::desc()) || !contains(node))
        return Fw::eGenericError;
    const TsGePoint3d p = node->position();
    auto* made = new (std::nothrow) TsFwAbsPosGNode(p);
    if (made == nullptr || addNode(made) != 0) {
        delete made;
        return Fw::eGenericError;
    }
    addAttributeFor(made, new TsFwXYZGNodeAttrib(p.x, p.y, p.z));
    if (Fw::Status st = handOver(node, made); st != Fw::eOk)
        return st;
    replacement = made;
    return Fw::eOk;
}

bool TsFwEditablePolyLineDAG::canBeReference(const TsFwPositionGraphNode* node) const
{
    return TsFwParametricPointDAG::canBeReference(node) ||
           (node != nullptr && node->isKindOf(TsFwAbsPosGNode::desc()));
}

// Radius and edge tag belong to the corner and not to the way it is placed, so they go to the new
// node. The coordinate texts are not taken along.
Fw::Status TsFwEditablePolyLineDAG::transferNodeAttributes(TsFwPositionGraphNode* from, TsFwPositionGraphNode* to)
{
    if (moveAttrib(TsFwFilletGNodeAttrib::desc(), from, to) != Fw::eOk ||
        moveAttrib(TsFwEdgeTagGNodeAttrib::desc(), from, to) != Fw::eOk)
        return Fw::eGenericError;
    return Fw::eOk;
}

// The points placed from node need a new footing before it goes. If some point does not depend on
// node, they are placed relative to that one, which cannot close a loop; otherwise each becomes
// absolute. replaced lists the new absolute nodes in the form substituteRowsInListAt takes. Its
// indices still count the removed node, so the rows must be replaced before that node's own row
// goes.
Fw::Status TsFwEditablePolyLineDAG::removeCorner(TsFwPositionGraphNode* node,
                                                 std::vector<std::pair<int, TsFwPositionGraphNode*>>& replaced)
{
    replaced.clear();
    if (node == nullptr || !contains(node))
        return Fw::eGenericError;
    TsFwPositionGraphNode* independent = nullptr;
    findIndependentNode(node, independent);
    std::vector<TsMeDirectedGraphNode*> succ;
    getSuccessors(node, succ);
    for (TsMeDirectedGraphNode* s : succ) {
        auto* r = dynamic_cast<TsFwCnstrRelativeGNode*>(s);
        if (r == nullptr)
            return Fw::eGenericError;
        if (independent != nullptr) {
            if (TsMeDirectedGraph::replaceEdge(node, s, independent) != 0)
                return Fw::eGenericError;
            // The old offset counted from the removed node, so it is set again once the new
            // reference is in place.
            r->setReference(independent);
            r->setOffsetFromPrevious();
            continue;
        }
        int index = -1;
        // Read before changeToAbsolute, which deletes the node that s points to.
        indexOfNode(s, index);
        TsFwPositionGraphNode* made = nullptr;
        if (changeToAbsolute(r, made) != Fw::eOk)
            return Fw::eGenericError;
        replaced.emplace_back(index, made);
    }
    return removeNode(node, true) == 0 ? Fw::eOk : Fw::eGenericError;
}
