// Hidden lines of bodies on the engine's exact hidden-line algorithm. The result is
// read per edge from the algorithm's data structure (not from its shape builder, which
// loses the sources), so each piece keeps its edge, or for an outline its face.
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <HLRAlgo_EdgeIterator.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_Data.hxx>
#include <HLRBRep_EdgeData.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_ShapeBounds.hxx>
#include <HLRTopoBRep_Data.hxx>
#include <HLRTopoBRep_OutLiner.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <gkr/hlr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <map>
#include <unordered_map>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Model coordinates beyond this are no model: their products overflow the checks.
constexpr double kMaxCoordinate = 1e8;
// Polylines of free-form pieces are refined until their chords lie this close.
constexpr double kChordTolerance = 1e-6;
constexpr int kMaxSegments = 4096;
// Points of an engine outline this close to one circle (relative to its radius) lie on it.
constexpr double kCircleFit = 1e-4;

struct Frame {
    gp_XYZ x, y, z; // z toward the viewer
    hlr_point2 operator()(const gp_Pnt& p) const { return {p.XYZ().Dot(x), p.XYZ().Dot(y)}; }
    hlr_point2 operator()(const gp_Vec& v) const { return {v.XYZ().Dot(x), v.XYZ().Dot(y)}; }
};

double dist(const hlr_point2& p, const hlr_point2& q) { return std::hypot(p.x - q.x, p.y - q.y); }
double len(const hlr_point2& v) { return std::hypot(v.x, v.y); }
double dot(const hlr_point2& u, const hlr_point2& v) { return u.x * v.x + u.y * v.y; }

hlr_point2 conicPoint(const hlr_curve& c, double t)
{
    return {c.centre.x + std::cos(t) * c.a.x + std::sin(t) * c.b.x,
            c.centre.y + std::cos(t) * c.a.y + std::sin(t) * c.b.y};
}

// A conic piece as the paper shows it: a line when seen edge-on, a circle or arc when
// a circle is seen face-on, else an ellipse. False when it shows as a point.
bool conicCurve(hlr_curve& c, bool circle, double tol)
{
    const double la = len(c.a), lb = len(c.b), big = std::max(la, lb);
    const double cross = c.a.x * c.b.y - c.a.y * c.b.x;
    c.start = conicPoint(c, c.t0);
    c.end = conicPoint(c, c.t1);
    if (std::fabs(cross) <= 1e-9 * big * big) {
        // Edge-on: the points lie on a line through the centre; the piece covers the
        // range of s(t) = cos t (a.u) + sin t (b.u), extremes at its ends or where it turns.
        const hlr_point2 u = la >= lb ? hlr_point2{c.a.x / la, c.a.y / la} : hlr_point2{c.b.x / lb, c.b.y / lb};
        const double p = dot(c.a, u), q = dot(c.b, u);
        const double phi = std::atan2(q, p);
        const auto s = [&](double t) { return std::cos(t) * p + std::sin(t) * q; };
        double lo = std::min(s(c.t0), s(c.t1)), hi = std::max(s(c.t0), s(c.t1));
        for (double k = std::ceil((c.t0 - phi) / std::numbers::pi); phi + k * std::numbers::pi <= c.t1; ++k) {
            lo = std::min(lo, s(phi + k * std::numbers::pi));
            hi = std::max(hi, s(phi + k * std::numbers::pi));
        }
        if (hi - lo <= tol)
            return false;
        c.kind = HLR_LINE;
        c.start = {c.centre.x + lo * u.x, c.centre.y + lo * u.y};
        c.end = {c.centre.x + hi * u.x, c.centre.y + hi * u.y};
        return true;
    }
    if (circle && std::fabs(la - lb) <= 1e-9 * big && std::fabs(dot(c.a, c.b)) <= 1e-9 * big * big) {
        c.radius = la;
        if (c.t1 - c.t0 >= kTwoPi - 1e-9) {
            c.kind = HLR_CIRCLE;
            return true;
        }
        c.kind = HLR_ARC;
        const auto angle = [&](double t) {
            const hlr_point2 p = conicPoint(c, t);
            return std::atan2(p.y - c.centre.y, p.x - c.centre.x);
        };
        // Counter-clockwise on the paper from start to end: a circle turning the other
        // way is walked from its end.
        double a0 = cross > 0 ? angle(c.t0) : angle(c.t1);
        double a1 = cross > 0 ? angle(c.t1) : angle(c.t0);
        while (a1 <= a0)
            a1 += kTwoPi;
        c.start_angle = a0;
        c.end_angle = a1;
        return true;
    }
    c.kind = HLR_ELLIPSE;
    return true;
}

// A free-form piece whose points all lie on one circle (an outline the engine answers
// as a B-spline) takes that circle: centre, radius and its counter-clockwise angles.
bool circleThrough(hlr_curve& c)
{
    const std::vector<hlr_point2>& p = c.points;
    const size_t n = p.size();
    const hlr_point2 &a = p[0], &b = p[n / 3], &d = p[2 * n / 3];
    const double det = 2 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    if (std::fabs(det) < 1e-12)
        return false;
    const double bb = dot({b.x - a.x, b.y - a.y}, {b.x - a.x, b.y - a.y});
    const double dd = dot({d.x - a.x, d.y - a.y}, {d.x - a.x, d.y - a.y});
    const hlr_point2 o{a.x + ((d.y - a.y) * bb - (b.y - a.y) * dd) / det,
                       a.y + ((b.x - a.x) * dd - (d.x - a.x) * bb) / det};
    const double r = dist(a, o);
    if (!std::isfinite(r) || r > 1e8)
        return false;
    for (const hlr_point2& q : p)
        if (std::fabs(dist(q, o) - r) > kCircleFit * std::max(1.0, r))
            return false;
    // The turn from the first point through the others decides the sense.
    const double turn = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    double a0 = std::atan2(a.y - o.y, a.x - o.x);
    double a1 = std::atan2(p.back().y - o.y, p.back().x - o.x);
    if (turn < 0)
        std::swap(a0, a1);
    while (a1 <= a0)
        a1 += kTwoPi;
    c.centre = o;
    c.radius = r;
    c.start_angle = a0;
    c.end_angle = a1;
    return true;
}

// A free-form piece: a line when its points lie on one, else a polyline refined until
// each chord's middle lies within the chord tolerance of the curve. False for a point.
bool freeCurve(hlr_curve& c, const Frame& f, const BRepAdaptor_Curve& src, double tol)
{
    int n = 16;
    std::vector<hlr_point2> pts;
    const auto sample = [&](int segments) {
        pts.clear();
        for (int i = 0; i <= segments; ++i)
            pts.push_back(f(src.Value(c.t0 + (c.t1 - c.t0) * i / segments)));
    };
    for (;;) {
        sample(n);
        if (n >= kMaxSegments)
            break;
        double worst = 0;
        for (int i = 0; i < n && worst <= kChordTolerance; ++i) {
            const hlr_point2 mid = f(src.Value(c.t0 + (c.t1 - c.t0) * (i + 0.5) / n));
            worst = std::max(worst, dist(mid, {(pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2}));
        }
        if (worst <= kChordTolerance)
            break;
        n *= 2;
    }
    c.start = pts.front();
    c.end = pts.back();
    // The farthest point from the start sets the line the points may lie on.
    hlr_point2 far = c.start;
    for (const hlr_point2& p : pts)
        if (dist(p, c.start) > dist(far, c.start))
            far = p;
    const double reach = dist(far, c.start);
    if (reach <= tol)
        return false;
    const hlr_point2 u{(far.x - c.start.x) / reach, (far.y - c.start.y) / reach};
    double lo = 0, hi = 0, off = 0;
    for (const hlr_point2& p : pts) {
        const hlr_point2 d{p.x - c.start.x, p.y - c.start.y};
        const double s = dot(d, u);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        off = std::max(off, std::fabs(d.x * u.y - d.y * u.x));
    }
    if (off <= tol) {
        c.kind = HLR_LINE;
        c.points.clear();
        const hlr_point2 o = c.start;
        c.start = {o.x + lo * u.x, o.y + lo * u.y};
        c.end = {o.x + hi * u.x, o.y + hi * u.y};
        return true;
    }
    c.points = std::move(pts);
    c.kind = circleThrough(c) ? (c.t1 - c.t0 > 0 && dist(c.start, c.end) <= tol ? HLR_CIRCLE : HLR_ARC) : HLR_SPLINE;
    return true;
}

// The piece from t0 to t1 of a source curve on the paper; false when it shows as a point.
bool makeCurve(const Frame& f, const BRepAdaptor_Curve& src, double tol, hlr_curve& c)
{
    switch (src.GetType()) {
    case GeomAbs_Line:
        c.kind = HLR_LINE;
        c.start = f(src.Value(c.t0));
        c.end = f(src.Value(c.t1));
        return dist(c.start, c.end) > tol;
    case GeomAbs_Circle: {
        const gp_Circ ci = src.Circle();
        c.conic = true;
        c.centre = f(ci.Location());
        c.a = f(gp_Vec(ci.XAxis().Direction()) * ci.Radius());
        c.b = f(gp_Vec(ci.YAxis().Direction()) * ci.Radius());
        return conicCurve(c, true, tol);
    }
    case GeomAbs_Ellipse: {
        const gp_Elips el = src.Ellipse();
        c.conic = true;
        c.centre = f(el.Location());
        c.a = f(gp_Vec(el.XAxis().Direction()) * el.MajorRadius());
        c.b = f(gp_Vec(el.YAxis().Direction()) * el.MinorRadius());
        return conicCurve(c, false, tol);
    }
    default:
        return freeCurve(c, f, src, tol);
    }
}

// ---- the coincidence rule: a grid over the paper holding the curves kept so far

struct Box2 {
    double x0, y0, x1, y1;
};

Box2 boxOf(const hlr_curve& c)
{
    Box2 b{std::min(c.start.x, c.end.x), std::min(c.start.y, c.end.y), std::max(c.start.x, c.end.x),
           std::max(c.start.y, c.end.y)};
    const auto grow = [&](const hlr_point2& p) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    };
    if (c.kind == HLR_CIRCLE || c.kind == HLR_ARC) {
        grow({c.centre.x - c.radius, c.centre.y - c.radius});
        grow({c.centre.x + c.radius, c.centre.y + c.radius});
    } else if (c.kind == HLR_ELLIPSE) {
        const double r = len(c.a) + len(c.b);
        grow({c.centre.x - r, c.centre.y - r});
        grow({c.centre.x + r, c.centre.y + r});
    }
    for (const hlr_point2& p : c.points)
        grow(p);
    return b;
}

double segmentDistance(const hlr_point2& p, const hlr_point2& a, const hlr_point2& b)
{
    const hlr_point2 d{b.x - a.x, b.y - a.y};
    const double l2 = dot(d, d);
    const double s = l2 > 0 ? std::clamp(dot({p.x - a.x, p.y - a.y}, d) / l2, 0.0, 1.0) : 0.0;
    return dist(p, {a.x + s * d.x, a.y + s * d.y});
}

double curveDistance(const hlr_point2& p, const hlr_curve& c)
{
    switch (c.kind) {
    case HLR_LINE:
        return segmentDistance(p, c.start, c.end);
    case HLR_CIRCLE:
        return std::fabs(dist(p, c.centre) - c.radius);
    case HLR_ARC: {
        double a = std::atan2(p.y - c.centre.y, p.x - c.centre.x);
        while (a < c.start_angle)
            a += kTwoPi;
        if (a <= c.end_angle)
            return std::fabs(dist(p, c.centre) - c.radius);
        return std::min(dist(p, c.start), dist(p, c.end));
    }
    case HLR_ELLIPSE: {
        // The nearest of 64 samples, refined by Newton steps on the squared distance.
        double best = c.t0, bestD = 1e300;
        for (int i = 0; i <= 64; ++i) {
            const double t = c.t0 + (c.t1 - c.t0) * i / 64;
            const double d = dist(p, conicPoint(c, t));
            if (d < bestD)
                bestD = d, best = t;
        }
        double t = best;
        for (int i = 0; i < 8; ++i) {
            const hlr_point2 q = conicPoint(c, t);
            const hlr_point2 d1{-std::sin(t) * c.a.x + std::cos(t) * c.b.x, -std::sin(t) * c.a.y + std::cos(t) * c.b.y};
            const hlr_point2 r{q.x - p.x, q.y - p.y};
            const double g = dot(r, d1), h = dot(d1, d1) - dot(r, {q.x - c.centre.x, q.y - c.centre.y});
            if (!(h > 0))
                break;
            t = std::clamp(t - g / h, c.t0, c.t1);
        }
        return std::min(bestD, dist(p, conicPoint(c, t)));
    }
    case HLR_SPLINE: {
        double d = 1e300;
        for (size_t i = 0; i + 1 < c.points.size(); ++i)
            d = std::min(d, segmentDistance(p, c.points[i], c.points[i + 1]));
        return d;
    }
    }
    return 1e300;
}

double approxLength(const hlr_curve& c)
{
    switch (c.kind) {
    case HLR_LINE:
        return dist(c.start, c.end);
    case HLR_CIRCLE:
        return kTwoPi * c.radius;
    case HLR_ARC:
        return (c.end_angle - c.start_angle) * c.radius;
    default: {
        double l = 0;
        hlr_point2 prev = hlr_curve_point(c, c.t0);
        for (int i = 1; i <= 32; ++i) {
            const hlr_point2 q = hlr_curve_point(c, c.t0 + (c.t1 - c.t0) * i / 32);
            l += dist(prev, q);
            prev = q;
        }
        return l;
    }
    }
}

class CurveGrid {
public:
    CurveGrid(const Box2& all, size_t count) : box_(all)
    {
        n_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(count))) + 1, 1, 512);
        const double w = std::max(all.x1 - all.x0, all.y1 - all.y0);
        cell_ = w > 0 ? w / n_ : 1.0;
        cells_.resize(static_cast<size_t>(n_) * n_);
    }
    void add(const hlr_curve* c, double tol)
    {
        const Box2 b = boxOf(*c);
        const int i0 = col(b.x0 - tol), i1 = col(b.x1 + tol), j0 = row(b.y0 - tol), j1 = row(b.y1 + tol);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                cells_[static_cast<size_t>(j) * n_ + i].push_back(c);
    }
    // True when every sample of the piece lies within tol of a curve kept (one piece
    // may lie along several, as a hidden rim behind the two halves of a visible one).
    bool covers(const std::vector<hlr_point2>& samples, double tol) const
    {
        for (const hlr_point2& p : samples) {
            bool on = false;
            for (const hlr_curve* c : cells_[static_cast<size_t>(row(p.y)) * n_ + col(p.x)])
                if (curveDistance(p, *c) <= tol) {
                    on = true;
                    break;
                }
            if (!on)
                return false;
        }
        return true;
    }

private:
    int col(double x) const { return std::clamp(static_cast<int>(std::floor((x - box_.x0) / cell_)), 0, n_ - 1); }
    int row(double y) const { return std::clamp(static_cast<int>(std::floor((y - box_.y0) / cell_)), 0, n_ - 1); }
    Box2 box_;
    int n_ = 1;
    double cell_ = 1;
    std::vector<std::vector<const hlr_curve*>> cells_;
};

// Drops the pieces that lie on a visible curve kept before them (longer first), and
// hidden pieces that lie on a hidden one.
std::vector<hlr_curve> dropCoincident(std::vector<hlr_curve> raw, double tol)
{
    if (raw.empty())
        return raw;
    std::vector<double> length(raw.size());
    Box2 all = boxOf(raw[0]);
    for (size_t i = 0; i < raw.size(); ++i) {
        length[i] = approxLength(raw[i]);
        const Box2 b = boxOf(raw[i]);
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    std::vector<size_t> order(raw.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t p, size_t q) {
        if (raw[p].visible != raw[q].visible)
            return raw[p].visible;
        return length[p] > length[q];
    });
    CurveGrid visible(all, raw.size()), hidden(all, raw.size());
    std::vector<bool> keep(raw.size(), false);
    std::vector<hlr_point2> samples;
    for (size_t i : order) {
        const hlr_curve& c = raw[i];
        samples.clear();
        for (double f : {0.1, 0.3, 0.5, 0.7, 0.9})
            samples.push_back(hlr_curve_point(c, c.t0 + f * (c.t1 - c.t0)));
        if (visible.covers(samples, tol) || (!c.visible && hidden.covers(samples, tol)))
            continue;
        keep[i] = true;
        (c.visible ? visible : hidden).add(&c, tol);
    }
    std::vector<hlr_curve> out;
    for (size_t i = 0; i < raw.size(); ++i)
        if (keep[i])
            out.push_back(std::move(raw[i]));
    return out;
}

// ---- reading the algorithm's result

struct Piece {
    bool visible;
    double t0, t1;
};

// Joins pieces of one visibility that continue one another (also over the seam of a
// closed curve of the given period).
std::vector<Piece> joinPieces(std::vector<Piece> ps, double first, double last, double period)
{
    std::sort(ps.begin(), ps.end(), [](const Piece& a, const Piece& b) { return a.t0 < b.t0; });
    std::vector<Piece> out;
    const double eps = 1e-7 * std::max(1.0, std::fabs(last - first));
    for (const Piece& p : ps) {
        if (!out.empty() && out.back().visible == p.visible && std::fabs(out.back().t1 - p.t0) <= eps)
            out.back().t1 = p.t1;
        else
            out.push_back(p);
    }
    if (period > 0 && out.size() > 1 && out.front().visible == out.back().visible &&
        std::fabs(out.front().t0 - first) <= eps && std::fabs(out.back().t1 - last) <= eps &&
        std::fabs(last - first - period) <= eps) {
        out.front().t0 = out.back().t0 - period;
        out.pop_back();
    }
    return out;
}

bool isSeam(const TopoDS_Edge& e, const TopTools_IndexedDataMapOfShapeListOfShape& faces)
{
    const int i = faces.FindIndex(e);
    if (i == 0)
        return false;
    for (const TopoDS_Shape& f : faces(i))
        if (BRep_Tool::IsClosed(e, TopoDS::Face(f)))
            return true;
    return false;
}

// The bodies' shapes in their world placement (bodies without a shape left out),
// each kept body, and the location from its world shape's sub-shapes back to its own.
int worldShapes(const std::vector<BODY*>& bodies, std::vector<TopoDS_Shape>& worlds, std::vector<BODY*>& kept,
                std::vector<TopLoc_Location>& back)
{
    for (BODY* b : bodies) {
        int err = 0;
        const TopoDS_Shape w = gkr_body_world(b, &err);
        if (err)
            return err;
        // A shape without edges shows nothing, and the kernel's hidden-line data
        // built over no edges at all leaks its empty tables.
        if (w.IsNull() || !TopExp_Explorer(w, TopAbs_EDGE).More())
            continue;
        worlds.push_back(w);
        kept.push_back(b);
        back.push_back(gkr_body_root(b).Location() * w.Location().Inverted());
    }
    return 0;
}

int hiddenLines(const std::vector<BODY*>& bodies, const Frame& frame, const hlr_options& options,
                std::vector<hlr_curve>& curves)
{
    std::vector<TopoDS_Shape> worlds;
    std::vector<BODY*> added;
    std::vector<TopLoc_Location> back;
    if (const int err = worldShapes(bodies, worlds, added, back))
        return err;
    if (added.empty())
        return 0;
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    for (const TopoDS_Shape& w : worlds)
        algo->Add(w, 0);
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(frame.z), gp_Dir(frame.x))));
    algo->Update();
    algo->Hide();
    Handle(HLRBRep_Data) ds = algo->DataStructure();
    if (ds.IsNull())
        return 0;

    std::vector<hlr_curve> raw;
    int fault = 0;
    for (int k = 1; k <= algo->NbShapes() && !fault; ++k) {
        BODY* body = added[static_cast<size_t>(k - 1)];
        HLRBRep_ShapeBounds& sb = algo->ShapeBounds(k);
        int v1, v2, e1, e2, f1, f2;
        sb.Bounds(v1, v2, e1, e2, f1, f2);
        const Handle(HLRTopoBRep_OutLiner)& outliner = sb.Shape();
        HLRTopoBRep_Data& topo = outliner->DataStructure();
        const TopoDS_Shape& original = outliner->OriginalShape();
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(original, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        // Outline edges to the faces they outline (new edges the outliner made, and edges
        // of the body lying along the outline of a curved face, a seam among them), split
        // edges to the edge they split.
        TopTools_DataMapOfShapeShape outlineFace, splitOf;
        for (TopExp_Explorer ex(original, TopAbs_FACE); ex.More(); ex.Next()) {
            const TopoDS_Face& f = TopoDS::Face(ex.Current());
            const bool curved = BRepAdaptor_Surface(f, false).GetType() != GeomAbs_Plane;
            for (int list = 0; list < 2; ++list) {
                if (!(list == 0 ? topo.FaceHasOutL(f) : topo.FaceHasIntL(f)))
                    continue;
                for (const TopoDS_Shape& e : list == 0 ? topo.FaceOutL(f) : topo.FaceIntL(f))
                    if ((curved || !edgeFaces.Contains(e)) && !outlineFace.IsBound(e))
                        outlineFace.Bind(e, f);
            }
        }
        for (TopExp_Explorer ex(original, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
            if (topo.EdgeHasSplE(e))
                for (const TopoDS_Shape& piece : topo.EdgeSplE(e))
                    splitOf.Bind(piece, e);
        }
        const TopLoc_Location& toBody = back[static_cast<size_t>(k - 1)];
        for (int ie = e1; ie <= e2 && !fault; ++ie) {
            HLRBRep_EdgeData& ed = ds->EDataArray().ChangeValue(ie);
            const TopoDS_Edge& e = TopoDS::Edge(ds->EdgeMap()(ie));
            if (ed.Vertical() || BRep_Tool::Degenerated(e))
                continue;
            hlr_curve proto;
            proto.body = body;
            if (outlineFace.IsBound(e)) {
                proto.face = gkr_cast<FACE>(gkr_entity_of(body, outlineFace(e).Moved(toBody)));
                if (!proto.face)
                    fault = GKR_GEOMETRY_FAILED; // an outline must name its face
            } else {
                const TopoDS_Edge src = splitOf.IsBound(e) ? TopoDS::Edge(splitOf(e)) : e;
                if (!options.tangent && (ed.Rg1Line() || ed.RgNLine()))
                    continue;
                if (isSeam(src, edgeFaces))
                    continue;
                proto.edge = gkr_cast<EDGE>(gkr_entity_of(body, src.Moved(toBody)));
                if (!proto.edge)
                    fault = GKR_GEOMETRY_FAILED;
            }
            if (fault)
                break;
            std::vector<Piece> pieces;
            HLRAlgo_EdgeIterator it;
            double s, t;
            Standard_ShortReal ts, tt;
            for (it.InitVisible(ed.Status()); it.MoreVisible(); it.NextVisible()) {
                it.Visible(s, ts, t, tt);
                pieces.push_back({true, s, t});
            }
            if (options.hidden)
                for (it.InitHidden(ed.Status()); it.MoreHidden(); it.NextHidden()) {
                    it.Hidden(s, ts, t, tt);
                    pieces.push_back({false, s, t});
                }
            const BRepAdaptor_Curve src(e);
            const double period = src.IsPeriodic() ? src.Period() : 0;
            for (const Piece& p : joinPieces(pieces, src.FirstParameter(), src.LastParameter(), period)) {
                if (!(p.t1 > p.t0))
                    continue;
                hlr_curve c = proto;
                c.visible = p.visible;
                c.t0 = p.t0;
                c.t1 = p.t1;
                if (makeCurve(frame, src, 1e-7, c))
                    raw.push_back(std::move(c));
            }
        }
    }
    if (fault)
        return fault;
    curves = dropCoincident(std::move(raw), 1e-6);
    return 0;
}

// ---- the polygonal variant

// One straight piece of a mesh edge or outline on the paper.
struct Segment {
    hlr_point2 a, b;
};

// Segments of one source joined end to end into polylines (a source's pieces come in
// any order and either way round).
std::vector<std::vector<hlr_point2>> chainSegments(std::vector<Segment> segs, double tol)
{
    std::vector<std::vector<hlr_point2>> chains;
    std::vector<bool> used(segs.size(), false);
    for (size_t first = 0; first < segs.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        std::vector<hlr_point2> chain{segs[first].a, segs[first].b};
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < segs.size(); ++i) {
                if (used[i])
                    continue;
                const Segment& sg = segs[i];
                if (dist(chain.back(), sg.a) <= tol)
                    chain.push_back(sg.b);
                else if (dist(chain.back(), sg.b) <= tol)
                    chain.push_back(sg.a);
                else if (dist(chain.front(), sg.b) <= tol)
                    chain.insert(chain.begin(), sg.a);
                else if (dist(chain.front(), sg.a) <= tol)
                    chain.insert(chain.begin(), sg.b);
                else
                    continue;
                used[i] = true;
                grew = true;
            }
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// The engine's mesh-based hidden-line algorithm on meshed copies of the bodies: each
// piece it answers names the copy's edge or, for an outline, the copy's face, which is
// mapped back to the body's own entity.
int polygonalLines(const std::vector<BODY*>& bodies, const Frame& frame, const hlr_options& options,
                   std::vector<hlr_curve>& curves)
{
    struct Source {
        BODY* body;
        TopoDS_Shape original; // the body's sub-shape, in its world placement
        size_t index;          // of the body
    };
    std::unordered_map<const void*, Source> sources; // a copy's sub-shape to its original
    std::vector<TopoDS_Shape> worlds;
    std::vector<BODY*> added;
    std::vector<TopLoc_Location> back;
    if (const int err = worldShapes(bodies, worlds, added, back))
        return err;
    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    Bnd_Box all;
    std::vector<TopoDS_Shape> copies;
    for (size_t index = 0; index < worlds.size(); ++index) {
        const TopoDS_Shape& w = worlds[index];
        BRepBuilderAPI_Copy copier(w, Standard_True, Standard_False);
        const TopoDS_Shape c = copier.Shape();
        for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_FACE})
            for (TopExp_Explorer ex(w, kind); ex.More(); ex.Next())
                sources[copier.ModifiedShape(ex.Current()).TShape().get()] = {added[index], ex.Current(), index};
        copies.push_back(c);
        BRepBndLib::Add(c, all);
    }
    if (added.empty())
        return 0;
    const double size = all.IsVoid() ? 1.0 : std::sqrt(all.SquareExtent());
    const double deflection = std::max(1e-6, 1e-3 * size);
    for (const TopoDS_Shape& c : copies) {
        BRepMesh_IncrementalMesh mesh(c, deflection, Standard_False, 0.2, Standard_False);
        if (!mesh.IsDone())
            return GKR_GEOMETRY_FAILED;
        algo->Load(c);
    }
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(frame.z), gp_Dir(frame.x))));
    algo->Update();

    std::vector<TopTools_IndexedDataMapOfShapeListOfShape> edgeFaces(worlds.size());
    for (size_t i = 0; i < worlds.size(); ++i)
        TopExp::MapShapesAndAncestors(worlds[i], TopAbs_EDGE, TopAbs_FACE, edgeFaces[i]);
    // The pieces of each source and visibility, in the order met.
    struct Key {
        ENTITY* source;
        bool visible;
        bool operator<(const Key& o) const { return source != o.source ? source < o.source : visible < o.visible; }
    };
    std::map<Key, std::vector<Segment>> pieces;
    std::map<ENTITY*, std::pair<BODY*, bool>> kinds; // body, and whether the source is an edge
    std::map<ENTITY*, bool> straight;
    int fault = 0;
    for (algo->InitHide(); algo->MoreHide() && !fault; algo->NextHide()) {
        HLRAlgo_EdgeStatus status;
        TopoDS_Shape shape;
        Standard_Boolean reg1 = false, regn = false, outl = false, intl = false; // edges between smooth faces, outlines
        const HLRAlgo_BiPoint::PointsT& pts = algo->Hide(status, shape, reg1, regn, outl, intl);
        // A face's pieces are its outlines (the algorithm marks them internal outlines).
        if (shape.IsNull() || (shape.ShapeType() != TopAbs_EDGE && shape.ShapeType() != TopAbs_FACE))
            continue;
        bool isEdge = shape.ShapeType() == TopAbs_EDGE;
        if (isEdge && !outl && !options.tangent && (reg1 || regn))
            continue;
        const auto found = sources.find(shape.TShape().get());
        if (found == sources.end()) {
            fault = GKR_GEOMETRY_FAILED; // every piece must name its source
            break;
        }
        const Source& src = found->second;
        TopoDS_Shape original = src.original;
        if (isEdge && isSeam(TopoDS::Edge(original), edgeFaces[src.index])) {
            // A seam gives nothing, but where it lies along its face's outline the
            // piece is that outline.
            if (!outl)
                continue;
            original = edgeFaces[src.index].FindFromKey(original).First();
            isEdge = false;
        }
        ENTITY* entity = gkr_entity_of(src.body, original.Moved(back[src.index]));
        if (entity == nullptr) {
            fault = GKR_GEOMETRY_FAILED;
            break;
        }
        if (!kinds.count(entity)) {
            kinds[entity] = {src.body, isEdge};
            straight[entity] =
                isEdge && BRepAdaptor_Curve(TopoDS::Edge(original)).GetType() == GeomAbs_Line;
        }
        const hlr_point2 p{pts.PntP1.X(), pts.PntP1.Y()}, q{pts.PntP2.X(), pts.PntP2.Y()};
        const auto at = [&](double t) { return hlr_point2{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)}; };
        HLRAlgo_EdgeIterator it;
        double s, t;
        Standard_ShortReal ts, tt;
        for (it.InitVisible(status); it.MoreVisible(); it.NextVisible()) {
            it.Visible(s, ts, t, tt);
            pieces[{entity, true}].push_back({at(s), at(t)});
        }
        if (options.hidden)
            for (it.InitHidden(status); it.MoreHidden(); it.NextHidden()) {
                it.Hidden(s, ts, t, tt);
                pieces[{entity, false}].push_back({at(s), at(t)});
            }
    }
    if (fault)
        return fault;
    const double joinTol = 1e-9 * std::max(1.0, size);
    std::vector<hlr_curve> raw;
    for (auto& [key, segs] : pieces) {
        const auto [body, isEdge] = kinds[key.source];
        for (std::vector<hlr_point2>& chain : chainSegments(std::move(segs), joinTol)) {
            double length = 0;
            for (size_t i = 1; i < chain.size(); ++i)
                length += dist(chain[i - 1], chain[i]);
            if (length <= joinTol)
                continue; // seen end-on
            hlr_curve c;
            c.visible = key.visible;
            c.body = body;
            if (isEdge)
                c.edge = gkr_cast<EDGE>(key.source);
            else
                c.face = gkr_cast<FACE>(key.source);
            c.start = chain.front();
            c.end = chain.back();
            c.t0 = 0;
            c.t1 = 1;
            // A straight edge's mesh is its two ends.
            if (straight[key.source]) {
                c.kind = HLR_LINE;
            } else {
                c.kind = HLR_SPLINE;
                c.points = std::move(chain);
            }
            raw.push_back(std::move(c));
        }
    }
    curves = dropCoincident(std::move(raw), 2 * deflection);
    return 0;
}

bool finiteVector(const vector& v)
{
    return gkr_finite(v) && std::fabs(v.x()) <= kMaxCoordinate && std::fabs(v.y()) <= kMaxCoordinate &&
           std::fabs(v.z()) <= kMaxCoordinate;
}

} // namespace

hlr_point2 hlr_curve_point(const hlr_curve& c, double t)
{
    if (c.conic)
        return conicPoint(c, t);
    const double span = c.t1 - c.t0;
    const double f = span > 0 ? std::clamp((t - c.t0) / span, 0.0, 1.0) : 0.0;
    if (c.points.size() > 1) {
        const double x = f * static_cast<double>(c.points.size() - 1);
        const size_t i = std::min(static_cast<size_t>(x), c.points.size() - 2);
        const double r = x - static_cast<double>(i);
        const hlr_point2 &p = c.points[i], &q = c.points[i + 1];
        return {p.x + r * (q.x - p.x), p.y + r * (q.y - p.y)};
    }
    return {c.start.x + f * (c.end.x - c.start.x), c.start.y + f * (c.end.y - c.start.y)};
}

outcome api_hidden_lines(const std::vector<BODY*>& bodies, const hlr_view& view, const hlr_options& options,
                         std::vector<hlr_curve>& curves)
{
    curves.clear();
    for (BODY* b : bodies)
        if (!b)
            return outcome(GKR_NULL_ARGUMENT);
    if (!finiteVector(view.direction) || !finiteVector(view.x_axis))
        return outcome(GKR_BAD_ARGUMENT);
    const double ld = view.direction.len(), lx = view.x_axis.len();
    if (!(ld > 1e-12) || !(lx > 1e-12) || std::fabs(view.direction % view.x_axis) > 1e-9 * ld * lx)
        return outcome(GKR_BAD_ARGUMENT);
    const vector z = -(view.direction / ld), x = view.x_axis / lx, y = z * x;
    const Frame frame{gp_XYZ(x.x(), x.y(), x.z()), gp_XYZ(y.x(), y.y(), y.z()), gp_XYZ(z.x(), z.y(), z.z())};
    std::vector<hlr_curve> out;
    int r = 0;
    const int e = gkr_guard([&] {
        r = options.polygonal ? polygonalLines(bodies, frame, options, out) : hiddenLines(bodies, frame, options, out);
    });
    if (e || r)
        return outcome(e ? e : r);
    curves = std::move(out);
    return outcome();
}

namespace {

// Intervals joined where they meet or overlap (within eps); a periodic union covering
// the whole period is one closed run. Answers the runs and whether one is closed.
int countRuns(std::vector<std::pair<double, double>> iv, double period, double eps, bool& closed)
{
    closed = false;
    if (iv.empty())
        return 0;
    if (period > 0)
        for (auto& [a, b] : iv) {
            const double shift = std::floor(a / period) * period;
            a -= shift, b -= shift;
        }
    std::sort(iv.begin(), iv.end());
    std::vector<std::pair<double, double>> runs;
    for (const auto& p : iv) {
        if (!runs.empty() && p.first <= runs.back().second + eps)
            runs.back().second = std::max(runs.back().second, p.second);
        else
            runs.push_back(p);
    }
    if (period > 0) {
        // A run reaching past the period may join the first run from the start.
        while (runs.size() > 1 && runs.back().second - period >= runs.front().first - eps) {
            runs.back().second = std::max(runs.back().second, runs.front().second + period);
            runs.erase(runs.begin());
        }
        if (runs.size() == 1 && runs[0].second - runs[0].first >= period - eps)
            closed = true;
    }
    return static_cast<int>(runs.size());
}

// Groups of curves lying on one carrier (a line, circle or ellipse), compared within a
// tolerance: each group holds its carrier's numbers and the intervals along it.
struct Carrier {
    std::vector<double> numbers;
    std::vector<std::pair<double, double>> intervals;
};

void addTo(std::vector<Carrier>& groups, std::vector<double> numbers, std::pair<double, double> iv, double tol)
{
    for (Carrier& g : groups) {
        bool same = true;
        for (size_t i = 0; i < numbers.size() && same; ++i)
            same = std::fabs(g.numbers[i] - numbers[i]) <= tol;
        if (same) {
            g.intervals.push_back(iv);
            return;
        }
    }
    groups.push_back({std::move(numbers), {iv}});
}

} // namespace

hlr_counts hlr_count_joined(const std::vector<hlr_curve>& curves, bool visible)
{
    // Curves whose carriers differ by less than this lie on one (engine outlines are
    // fitted within about a ten-thousandth).
    constexpr double q = 1e-4;
    hlr_counts n;
    std::vector<Carrier> lines, circles, ellipses;
    for (const hlr_curve& c : curves) {
        if (c.visible != visible)
            continue;
        switch (c.kind) {
        case HLR_LINE: {
            hlr_point2 u{c.end.x - c.start.x, c.end.y - c.start.y};
            const double l = len(u);
            if (!(l > 0))
                continue;
            u = {u.x / l, u.y / l};
            if (u.x < -1e-9 || (std::fabs(u.x) <= 1e-9 && u.y < 0))
                u = {-u.x, -u.y};
            const double off = c.start.x * u.y - c.start.y * u.x;
            const double s0 = dot(c.start, u), s1 = dot(c.end, u);
            addTo(lines, {u.x, u.y, off}, {std::min(s0, s1), std::max(s0, s1)}, q);
            break;
        }
        case HLR_CIRCLE:
        case HLR_ARC: {
            const double a0 = c.kind == HLR_CIRCLE ? 0 : c.start_angle;
            const double a1 = c.kind == HLR_CIRCLE ? kTwoPi : c.end_angle;
            addTo(circles, {c.centre.x, c.centre.y, c.radius}, {a0, a1}, q * std::max(1.0, c.radius));
            break;
        }
        case HLR_ELLIPSE:
            addTo(ellipses, {c.centre.x, c.centre.y, c.a.x, c.a.y, c.b.x, c.b.y}, {c.t0, c.t1}, q);
            break;
        case HLR_SPLINE:
            ++n.splines;
            break;
        }
    }
    bool closed = false;
    for (Carrier& g : lines)
        n.lines += countRuns(g.intervals, 0, q, closed);
    for (Carrier& g : circles) {
        const int runs = countRuns(g.intervals, kTwoPi, q, closed);
        (closed ? n.circles : n.arcs) += runs;
    }
    for (Carrier& g : ellipses) {
        const int runs = countRuns(g.intervals, kTwoPi, q, closed);
        n.ellipses += runs;
    }
    return n;
}
