// The polyline input's chain of host curves: ordered from a start, cut into
// segments and arcs, checked for tangency at the arcs and turned into corners.
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"

#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"

#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeInterval.h>
#include <tsge/TsGeLineSeg3d.h>

#include <cmath>
#include <memory>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Up to this sweep an arc stands for one corner (150 degrees to nine decimals).
constexpr double kOneCornerSweep = 2.617993878;
// An absolute distance, not scaled by the size of the curves. Every test for meeting ends in the
// chain goes through it.
constexpr double kJoinTol = 1e-6;

bool same(const TsGePoint3d& a, const TsGePoint3d& b) { return a.distanceTo(b) <= kJoinTol; }

// Reads the end from the parameter interval, so after reverseParam the start and the end change
// places. The curve must be bounded.
TsGePoint3d startOf(const TsGeCurve3d* c)
{
    TsGeInterval iv;
    c->getInterval(iv);
    return c->evalPoint(iv.lowerBound());
}
TsGePoint3d endOf(const TsGeCurve3d* c)
{
    TsGeInterval iv;
    c->getInterval(iv);
    return c->evalPoint(iv.upperBound());
}

// One picked curve: its ends and its pieces from start to end.
struct HostCurve {
    TsGePoint3d start, end;
    std::vector<std::unique_ptr<TsGeCurve3d>> pieces;
};

// A lightweight polyline: its line and arc segments (the closing one of a closed
// polyline too), each running from its vertex to the next; points skipped.
Fw::Status readLightweight(const TsDbPolyline& pl, HostCurve& out)
{
    const unsigned n = pl.numVerts();
    if (n < 2 || n > static_cast<unsigned>(TsFwPolyLineDAG::kMaxNodes))
        return Fw::eGenericError;
    // With 4 vertices an open polyline has 3 segments and a closed one 4, the last running from
    // vertex 3 back to vertex 0.
    const unsigned segments = pl.isClosed() ? n : n - 1;
    for (unsigned i = 0; i < segments; ++i) {
        TsGePoint3d from;
        if (pl.getPointAt(i, from) != Tsrn::eOk)
            return Fw::eGenericError;
        if (pl.segType(i) == TsDbPolyline::kLine) {
            TsGeLineSeg3d seg;
            if (pl.getLineSegAt(i, seg) != Tsrn::eOk)
                return Fw::eGenericError;
            out.pieces.emplace_back(new TsGeLineSeg3d(seg));
        } else if (pl.segType(i) == TsDbPolyline::kArc) {
            auto arc = std::make_unique<TsGeCircArc3d>();
            if (pl.getArcSegAt(i, *arc) != Tsrn::eOk)
                return Fw::eGenericError;
            out.pieces.push_back(std::move(arc));
        } else {
            // Skipping must also pass over the direction test below: that test looks at the last
            // stored piece, which here would belong to an earlier segment.
            continue;
        }
        // A segment can come back running against the vertex order. It is turned round, because
        // the tangency check and the conversion take the end of one piece as the start of the
        // next.
        if (!same(startOf(out.pieces.back().get()), from))
            out.pieces.back()->reverseParam();
    }
    if (out.pieces.empty())
        return Fw::eGenericError;
    out.start = startOf(out.pieces.front().get());
    out.end = endOf(out.pieces.back().get());
    return Fw::eOk;
}

Fw::Status readCurve(const TsDbObjectId& id, HostCurve& out)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk || obj == nullptr)
        return Fw::eGenericError;
    // Closes the object on every return below. The pieces are separate geometry objects owned by
    // out, so they outlive it.
    struct Closer {
        TsDbObject* o;
        ~Closer() { o->close(); }
    } closer{obj};
    if (auto* line = TsDbLine::cast(obj); line != nullptr && obj->isKindOf(TsDbLine::desc())) {
        line->getStartPoint(out.start);
        line->getEndPoint(out.end);
        // A line without length has no direction, and directionAt would divide by zero.
        if (same(out.start, out.end))
            return Fw::eGenericError;
        out.pieces.emplace_back(new TsGeLineSeg3d(out.start, out.end));
        return Fw::eOk;
    }
    if (auto* arc = TsDbArc::cast(obj); arc != nullptr && obj->isKindOf(TsDbArc::desc())) {
        std::unique_ptr<TsGeCurve3d> c = arc->geCurve();
        // Later code casts whatever reports itself as a circular arc and treats everything else as
        // straight, so an arc with other geometry is refused here.
        if (c == nullptr || !c->isKindOf(TsGe::kCircArc3d))
            return Fw::eGenericError;
        out.start = startOf(c.get());
        out.end = endOf(c.get());
        out.pieces.push_back(std::move(c));
        return Fw::eOk;
    }
    if (obj->isA() == TsDbPolyline::desc())
        return readLightweight(*static_cast<const TsDbPolyline*>(obj), out);
    const bool poly3d = obj->isA() == TsDb3dPolyline::desc() &&
                        static_cast<TsDb3dPolyline*>(obj)->polyType() == TsDb::k3dSimplePoly;
    const bool poly2d = obj->isA() == TsDb2dPolyline::desc();
    if (!poly3d && !poly2d)
        return Fw::eGenericError;
    const auto* heavy = static_cast<const TsDbHeavyPolyline*>(obj);
    // Segment i of the polyline's curve covers the parameters [i, i + 1].
    const std::unique_ptr<TsGeCurve3d> c = heavy->geCurve();
    if (c == nullptr)
        return Fw::eGenericError;
    TsGeInterval iv;
    c->getInterval(iv);
    // The interval length is a double, so it is rounded: 2.9999999 must count as 3 segments, not
    // 2. Three segments then give four points, at the lower bound plus 0, 1, 2 and 3.
    const int segments = static_cast<int>(std::lround(iv.upperBound() - iv.lowerBound()));
    if (segments < 1 || segments > TsFwPolyLineDAG::kMaxNodes)
        return Fw::eGenericError;
    std::vector<TsGePoint3d> v;
    for (int k = 0; k <= segments; ++k)
        v.push_back(c->evalPoint(iv.lowerBound() + k));
    // Repeated vertices give no piece, for the same reason as a line without length. If nothing is
    // left, the curve is refused.
    for (int k = 0; k < segments; ++k)
        if (!same(v[static_cast<std::size_t>(k)], v[static_cast<std::size_t>(k) + 1]))
            out.pieces.emplace_back(new TsGeLineSeg3d(v[static_cast<std::size_t>(k)], v[static_cast<std::size_t>(k) + 1]));
    if (out.pieces.empty())
        return Fw::eGenericError;
    out.start = v.front();
    out.end = v.back();
    return Fw::eOk;
}

// The arc's direction of travel at one of its ends.
TsGeVector3d arcDirection(const TsGeCircArc3d& arc, const TsGePoint3d& at)
{
    // The normal crossed with the radius vector points counterclockwise about the normal: normal
    // (0,0,1) and radius vector (1,0,0) give (0,1,0). This is the direction of travel as long as
    // the arc runs counterclockwise about its normal, so a reversed arc has to have its normal
    // flipped too. The radius must not be zero.
    const TsGeVector3d n = arc.normal();
    const TsGeVector3d d = same(arc.startPoint(), at) ? n.crossProduct(arc.startPoint() - arc.center())
                                                      : n.crossProduct(arc.endPoint() - arc.center());
    return d / d.length();
}

TsGeVector3d directionAt(const TsGeCurve3d* c, const TsGePoint3d& at)
{
    // For a straight piece the point does not matter, but its two ends must differ.
    if (c->isKindOf(TsGe::kCircArc3d))
        return arcDirection(*static_cast<const TsGeCircArc3d*>(c), at);
    const TsGeVector3d d = endOf(c) - startOf(c);
    return d / d.length();
}

// The point where the lines through a and b along da and db meet (closest points).
TsGePoint3d meeting(const TsGePoint3d& a, const TsGeVector3d& da, const TsGePoint3d& b, const TsGeVector3d& db)
{
    // Only the point on the first line is returned. For a quarter arc of radius 1 from a = (1,0)
    // to b = (0,1), with da = (0,1) and db = (1,0), D is -1, E is 1 and den is 1, so s is 1 and
    // the corner is (1,1). Parallel lines have no such point and give back a.
    const TsGeVector3d r = a - b;
    const double A = da.dotProduct(da), B = da.dotProduct(db), C = db.dotProduct(db);
    const double D = da.dotProduct(r), E = db.dotProduct(r), den = A * C - B * B;
    if (std::fabs(den) < 1e-300)
        return a;
    const double s = (B * E - C * D) / den;
    return a + da * s;
}
} // namespace

// Appends the corners whose fillets of the arc's radius rebuild the arc; points already in the
// list stay. One corner lies where the end tangents meet, which moves away without limit as the
// sweep nears 180 degrees; at 150 degrees it is already about 3.73 radii from the arc's ends.
// Longer arcs are therefore split: 180 degrees gives two corners, 240 gives two (90 and 150), and
// a full circle four.
void TsFwPolyLinePath3dTraits::arcToCornerPoints(const TsGeCircArc3d& arc, std::vector<TsGePoint3d>& points)
{
    TsGeCircArc3d rest = arc;
    // Each round takes a quarter off; a bounded number of rounds.
    for (int round = 0; round < 64; ++round) {
        const TsGePoint3d M = rest.center(), A = rest.startPoint(), B = rest.endPoint();
        const TsGeVector3d N = rest.normal();
        const TsGeVector3d ta = N.crossProduct(A - M), tb = N.crossProduct(B - M);
        if (rest.endAng() - rest.startAng() < kOneCornerSweep) {
            points.push_back(meeting(A, ta, B, tb * -1.0));
            return;
        }
        // The corner of a quarter arc lies exactly one radius along the start tangent. The rest of
        // the arc then begins 90 degrees further on.
        points.push_back(A + ta / ta.length() * rest.radius());
        rest.setAngles(rest.startAng() + kPi / 2, rest.endAng());
    }
}

bool TsFwPolyLinePath3dTraits::areGeCurvesTangentAtArcs(const std::vector<const TsGeCurve3d*>& curves)
{
    if (curves.empty())
        return false;
    const std::size_t n = curves.size();
    const bool closed = same(endOf(curves.back()), startOf(curves.front()));
    for (std::size_t i = 0; i < n; ++i) {
        const TsGeCurve3d* a = curves[i];
        // The last piece is compared with the first only in a closed chain of more than one piece;
        // in an open chain its far end has no neighbour.
        const TsGeCurve3d* b = i + 1 < n ? curves[i + 1] : (closed && n > 1 ? curves.front() : nullptr);
        if (b == nullptr)
            break;
        // Two straight pieces may meet at any angle, since their joint becomes a corner of radius
        // 0.
        if (!a->isKindOf(TsGe::kCircArc3d) && !b->isKindOf(TsGe::kCircArc3d))
            continue;
        const TsGePoint3d joint = endOf(a);
        const TsGeVector3d u = directionAt(a, joint), v = directionAt(b, joint);
        // The difference of two unit vectors is close to their angle in radians, so about 1e-6
        // radians is allowed. Pieces that double back differ by 2 and fail.
        if ((u - v).length() > 1e-6)
            return false;
    }
    return true;
}

// Points and radii run in parallel, one radius for each corner. Line (0,0) to (4,0), arc of radius
// 1 to (5,1), line to (5,5) becomes (0,0), (5,0), (5,5) with radii 0, 1, 0. The two points where
// the arc touches the lines are not listed, since the radius at the corner implies them. The
// pieces must already be in order and tangent at the arcs.
Fw::Status TsFwPolyLinePath3dTraits::convertGeCurvesToPntRadius(const std::vector<const TsGeCurve3d*>& curves,
                                                                std::vector<TsGePoint3d>& points,
                                                                std::vector<double>& radii, bool& closed,
                                                                bool& firstTangent, bool& lastTangent)
{
    points.clear();
    radii.clear();
    if (curves.empty())
        return Fw::eGenericError;
    const TsGePoint3d S = startOf(curves.front()), E = endOf(curves.back());
    auto isArc = [](const TsGeCurve3d* c) { return c->isKindOf(TsGe::kCircArc3d); };
    closed = same(S, E) && curves.size() > 1;
    firstTangent = !closed && isArc(curves.front());
    lastTangent = !closed && isArc(curves.back());
    // The start is a corner of its own only when no arc touches it. In a closed chain that takes a
    // straight first and a straight last piece.
    if ((closed && !isArc(curves.front()) && !isArc(curves.back())) || (!closed && !isArc(curves.front()))) {
        points.push_back(S);
        radii.push_back(0);
    }
    const std::size_t n = curves.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TsGeCurve3d* c = curves[i];
        const TsGeCurve3d* next = i + 1 < n ? curves[i + 1] : (closed ? curves.front() : nullptr);
        if (isArc(c)) {
            const auto* arc = static_cast<const TsGeCircArc3d*>(c);
            const std::size_t before = points.size();
            arcToCornerPoints(*arc, points);
            // Fills only the new entries, so an arc split into two corners adds its radius twice
            // and earlier radii are kept.
            radii.resize(points.size(), arc->radius());
            if (points.size() == before)
                return Fw::eGenericError;
        } else if (next == nullptr || !isArc(next)) {
            // The end of the last line of a closed chain is the start point pushed above; adding
            // it again would double it. A square of four lines thus gives four points.
            if (!(closed && i == n - 1)) {
                points.push_back(endOf(c));
                radii.push_back(0);
            }
        }
    }
    // An open chain that begins with an arc has no line leading into its first corner, so a point
    // is put beyond S on that tangent. With S = (4,0) and the corner at (5,0) it is (3.5,0): half
    // a tangent length further than the arc needs. The end is treated the same way below.
    if (firstTangent) {
        const TsGePoint3d P0 = points.front();
        points.insert(points.begin(), P0 + (S - P0) * 1.5);
        radii.insert(radii.begin(), 0);
    }
    if (lastTangent) {
        const TsGePoint3d PL = points.back();
        points.push_back(PL + (E - PL) * 1.5);
        radii.push_back(0);
    }
    return Fw::eOk;
}

// Reads the curves, finds the free ends, walks the chain and only then hands corners to the graph,
// so a failure before that last step leaves the graph as it was. 5124 means the picks do not form
// one simple chain, 5122 that an arc is not tangent to its neighbour. The point near chooses
// between the two ends of an open chain; a closed one starts at the first picked curve's start.
Fw::Status TsFwPolyLinePath3dTraits::setPolyLineFromCurves(const std::vector<TsDbObjectId>& ids,
                                                           const TsGePoint3d& near)
{
    if (ids.empty())
        return Fw::Status(5124);
    std::vector<HostCurve> curves(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (ids[j] == ids[i])
                return Fw::Status(5124);
        if (readCurve(ids[i], curves[i]) != Fw::eOk)
            return Fw::eGenericError;
    }
    // Ends met once are the chain's ends; a point met three times is a branch.
    std::vector<std::pair<TsGePoint3d, int>> ends;
    // A curve closed in itself counts its one point twice, so it has no free end, and another
    // curve touching it there is a third meeting.
    for (const HostCurve& c : curves)
        for (const TsGePoint3d& p : {c.start, c.end}) {
            bool found = false;
            for (auto& e : ends)
                if (same(e.first, p)) {
                    if (++e.second > 2)
                        return Fw::Status(5124);
                    found = true;
                    break;
                }
            if (!found)
                ends.emplace_back(p, 1);
        }
    std::vector<TsGePoint3d> open;
    for (const auto& e : ends)
        if (e.second == 1)
            open.push_back(e.first);
    // Two separate open chains show up here as four free ends. A separate closed loop has none and
    // is caught during the walk.
    if (open.size() != 0 && open.size() != 2)
        return Fw::Status(5124);
    TsGePoint3d start = curves.front().start;
    if (open.size() == 2)
        start = open[0].distanceTo(near) <= open[1].distanceTo(near) ? open[0] : open[1];
    // Walk the chain from the start: each step takes the one curve at the current point.
    std::vector<const TsGeCurve3d*> chain;
    // The chain holds plain pointers: pieces walked forwards belong to curves, turned ones to this
    // list. Both must live, and curves must not be resized, until the conversion is done.
    std::vector<std::unique_ptr<TsGeCurve3d>> reversed;
    std::vector<bool> used(curves.size(), false);
    TsGePoint3d at = start;
    for (std::size_t step = 0; step < curves.size(); ++step) {
        int pick = -1;
        for (std::size_t i = 0; i < curves.size(); ++i)
            if (!used[i] && (same(curves[i].start, at) || same(curves[i].end, at))) {
                pick = static_cast<int>(i);
                break;
            }
        if (pick < 0)
            return Fw::Status(5124);
        HostCurve& c = curves[static_cast<std::size_t>(pick)];
        used[static_cast<std::size_t>(pick)] = true;
        const bool forward = same(c.start, at);
        if (forward) {
            for (auto& p : c.pieces)
                chain.push_back(p.get());
        } else {
            // Walking a curve backwards means taking its pieces from last to first and turning
            // each one as well. Copies are turned, so the curve's own pieces keep their direction.
            for (auto it = c.pieces.rbegin(); it != c.pieces.rend(); ++it) {
                std::unique_ptr<TsGeCurve3d> r(static_cast<TsGeCurve3d*>((*it)->copy()));
                r->reverseParam();
                chain.push_back(r.get());
                reversed.push_back(std::move(r));
            }
        }
        at = forward ? c.end : c.start;
        // Being back at the start with curves left over means the rest lies apart from this loop.
        // On the last step it simply means the chain is closed.
        if (same(at, start) && step + 1 < curves.size())
            return Fw::Status(5124);
    }
    // Checked before the conversion, because a corner with a radius can only stand for an arc that
    // is tangent to its neighbours.
    if (!areGeCurvesTangentAtArcs(chain))
        return Fw::Status(5122);
    std::vector<TsGePoint3d> points;
    std::vector<double> radii;
    bool closed = false, firstTangent = false, lastTangent = false;
    if (Fw::Status st = convertGeCurvesToPntRadius(chain, points, radii, closed, firstTangent, lastTangent);
        st != Fw::eOk)
        return st;
    TsFwEditablePolyLineDAG* g = graph();
    if (g == nullptr || points.size() < 2)
        return Fw::eGenericError;
    // Set before the graph answers, so the input counts as changed even when setPolyLine returns a
    // failure.
    setTraitsIsDirty(true);
    return g->setPolyLine(points, radii, closed, firstTangent, lastTangent);
}
