#include "engine.h"

#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <ElCLib.hxx>
#include <gp_Circ.hxx>
#include <Geom_Line.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_XYZ.hxx>

#include <gkr/geom_queries.h>
#include <gkr/intersect.h>

#include <algorithm>
#include <cmath>

namespace {

position toPosition(const gp_XYZ& p) { return position(p.X(), p.Y(), p.Z()); }

// Appends p unless an equal point (within tol) is there already.
void addOnce(std::vector<position>& points, const position& p, double tol)
{
    for (const position& q : points)
        if (same_point(p, q, tol))
            return;
    points.push_back(p);
}

// Parameter range the engine can search. A straight is unbounded: it is searched
// over the stretch that faces the other curve (the other curve's points projected
// onto it, with a margin), or a long stretch when the other is unbounded too.
void searchRange(const curve& c, const Geom_Curve* g, const curve& other, const Geom_Curve* og, double& t0,
                 double& t1)
{
    t0 = g->FirstParameter();
    t1 = g->LastParameter();
    if (std::isfinite(t0) && std::isfinite(t1) && t1 - t0 <= 2e6)
        return;
    const double o0 = og->FirstParameter(), o1 = og->LastParameter();
    if (!std::isfinite(o0) || !std::isfinite(o1) || o1 - o0 > 2e6) {
        t0 = std::max(t0, -1e6);
        t1 = std::min(t1, 1e6);
        return;
    }
    double lo = 1e300, hi = -1e300;
    constexpr int kSamples = 64;
    for (int i = 0; i <= kSamples; ++i) {
        const position p = other.eval_position(o0 + (o1 - o0) * i / kSamples);
        const double t = c.param(p);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    const double margin = 0.1 * (hi - lo) + 1.0;
    t0 = std::max(t0, lo - margin);
    t1 = std::min(t1, hi + margin);
}

// The ends of a straight edge of finite length, as placed.
bool straightEnds(const TopoDS_Shape& s, gp_XYZ& p0, gp_XYZ& p1)
{
    if (s.IsNull() || s.ShapeType() != TopAbs_EDGE)
        return false;
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(s), f, l);
    if (c.IsNull() || !std::isfinite(f) || !std::isfinite(l))
        return false;
    Handle(Geom_Curve) base = c;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(base))
        base = t->BasisCurve();
    if (Handle(Geom_Line)::DownCast(base).IsNull())
        return false;
    p0 = c->Value(f).XYZ();
    p1 = c->Value(l).XYZ();
    return true;
}

// The nearest points of two segments that are not parallel (the only pair: a
// segment pair has several only when parallel); false for parallel or
// degenerate segments, which are left to the engine.
bool nearestOnSegments(const gp_XYZ& p0, const gp_XYZ& p1, const gp_XYZ& q0, const gp_XYZ& q1, gp_XYZ& onP, gp_XYZ& onQ)
{
    const gp_XYZ d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1.SquareModulus(), e = d2.SquareModulus(), b = d1.Dot(d2);
    const double denom = a * e - b * b;
    if (!(a > 0) || !(e > 0) || !(denom > 1e-12 * a * e))
        return false;
    const double c = d1.Dot(r), f = d2.Dot(r);
    double s = std::clamp((b * f - c * e) / denom, 0.0, 1.0);
    double t = (b * s + f) / e;
    if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
    return true;
}

} // namespace

outcome int_cur_cur(const curve& a, const curve& b, std::vector<position>& points, double tol)
{
    points.clear();
    const Geom_Curve* ga = gkr_engine_curve(a);
    const Geom_Curve* gb = gkr_engine_curve(b);
    if (!ga || !gb || !gkr_finite(tol))
        return outcome(GKR_BAD_ARGUMENT);
    double a0, a1, b0, b1;
    searchRange(a, ga, b, gb, a0, a1);
    searchRange(b, gb, a, ga, b0, b1);
    // The engine reports one extremum per search at worst: the first curve is
    // searched piece by piece so that every crossing has a search of its own.
    constexpr int kPieces = 24;
    const int err = gkr_guard([&] {
        Handle(Geom_Curve) ha(const_cast<Geom_Curve*>(ga));
        Handle(Geom_Curve) hb(const_cast<Geom_Curve*>(gb));
        for (int piece = 0; piece < kPieces; ++piece) {
            const double p0 = a0 + (a1 - a0) * piece / kPieces, p1 = a0 + (a1 - a0) * (piece + 1) / kPieces;
            GeomAPI_ExtremaCurveCurve ext(ha, hb, p0, p1, b0, b1);
            if (ext.Extrema().IsParallel())
                continue;
            for (int i = 1; i <= ext.NbExtrema(); ++i) {
                if (ext.Distance(i) > tol)
                    continue;
                gp_Pnt pa, pb;
                ext.Points(i, pa, pb);
                addOnce(points, toPosition(pa.XYZ() * 0.5 + pb.XYZ() * 0.5), tol);
            }
        }
    });
    return outcome(err);
}

namespace {
// A straight edge and an arc of a circle in one plane: where the segment's line meets
// the circle, kept where both edges reach. False (the engine decides) for any other
// pair, out of one plane, or where an end of either edge comes within the tolerance of
// the other edge away from those points (a near miss the engine reports).
bool segmentMeetsArc(const gp_XYZ& a0, const gp_XYZ& a1, const TopoDS_Shape& arc, double tol,
                     std::vector<position>& points)
{
    if (arc.IsNull() || arc.ShapeType() != TopAbs_EDGE)
        return false;
    BRepAdaptor_Curve ca(TopoDS::Edge(arc));
    if (ca.GetType() != GeomAbs_Circle)
        return false;
    const gp_Circ circ = ca.Circle();
    const double r = circ.Radius(), u0 = ca.FirstParameter(), span = ca.LastParameter() - u0;
    const gp_XYZ c = circ.Location().XYZ(), n = circ.Axis().Direction().XYZ();
    const gp_XYZ d = a1 - a0;
    const double len2 = d.SquareModulus();
    if (!(r > tol) || !(len2 > tol * tol) || !(span > 0) || span > 2 * M_PI + 1e-12)
        return false;
    if (std::fabs((a0 - c).Dot(n)) > tol || std::fabs((a1 - c).Dot(n)) > tol)
        return false;
    auto onArc = [&](const gp_XYZ& x) {
        const double rel = std::fmod(ElCLib::Parameter(circ, gp_Pnt(x)) - u0 + 4 * M_PI, 2 * M_PI);
        return rel <= span + tol / r || rel >= 2 * M_PI - tol / r;
    };
    auto toArc = [&](const gp_XYZ& x) {
        if (onArc(x)) {
            const gp_XYZ v = x - c;
            const double z = v.Dot(n), rho = (v - n * z).Modulus();
            return std::hypot(z, rho - r);
        }
        return std::min((x - ca.Value(ca.FirstParameter()).XYZ()).Modulus(),
                        (x - ca.Value(ca.LastParameter()).XYZ()).Modulus());
    };
    auto toSegment = [&](const gp_XYZ& x) {
        const double t = std::clamp((x - a0).Dot(d) / len2, 0.0, 1.0);
        return (x - (a0 + d * t)).Modulus();
    };
    // The line's points on the circle: two, one where it touches, none.
    const double tf = (c - a0).Dot(d) / len2;
    const gp_XYZ foot = a0 + d * tf;
    const double h = (foot - c).Modulus();
    std::vector<gp_XYZ> found;
    if (h <= r + tol) {
        const double half = std::sqrt(std::max(0.0, r * r - h * h));
        const gp_XYZ u = d / std::sqrt(len2);
        if (half > tol) {
            found.push_back(foot - u * half);
            found.push_back(foot + u * half);
        } else if (h > tol) {
            found.push_back(c + (foot - c) * (r / h));
        } else {
            return false;
        }
    }
    std::vector<gp_XYZ> kept;
    for (const gp_XYZ& x : found)
        if (toSegment(x) <= tol && toArc(x) <= tol)
            kept.push_back(x);
    // An end near the other edge and near none of the points kept: left to the engine.
    const gp_XYZ ends[] = {a0, a1, ca.Value(ca.FirstParameter()).XYZ(), ca.Value(ca.LastParameter()).XYZ()};
    for (int i = 0; i < 4; ++i) {
        const double gap = i < 2 ? toArc(ends[i]) : toSegment(ends[i]);
        if (gap > tol)
            continue;
        bool near = false;
        for (const gp_XYZ& x : kept)
            near = near || (x - ends[i]).Modulus() <= tol;
        if (!near)
            return false;
    }
    for (const gp_XYZ& x : kept)
        addOnce(points, toPosition(x), tol);
    return true;
}
} // namespace

outcome sg_inter_ed_ed(EDGE* a, EDGE* b, std::vector<position>& points, double dist_tol, double angle_tol)
{
    points.clear();
    if (!a || !b || !gkr_all_finite(dist_tol, angle_tol))
        return outcome(GKR_BAD_ARGUMENT);
    int err = 0;
    const TopoDS_Shape sa = gkr_world_shape(a, &err);
    if (err)
        return outcome(err);
    const TopoDS_Shape sb = gkr_world_shape(b, &err);
    if (err)
        return outcome(err);
    err = gkr_guard([&] {
        // Two straight edges that are not parallel meet at one point at most: it
        // is found directly rather than by the engine's general distance search.
        gp_XYZ a0, a1, b0, b1, onA, onB;
        const bool straightA = straightEnds(sa, a0, a1), straightB = straightEnds(sb, b0, b1);
        if (straightA && straightB && nearestOnSegments(a0, a1, b0, b1, onA, onB)) {
            if ((onA - onB).Modulus() <= dist_tol)
                points.push_back(toPosition(onA * 0.5 + onB * 0.5));
            return;
        }
        // A segment and a coplanar arc (a path's line and its tangent arc) are met directly too.
        if ((straightA && segmentMeetsArc(a0, a1, sb, dist_tol, points)) ||
            (straightB && segmentMeetsArc(b0, b1, sa, dist_tol, points)))
            return;
        points.clear();
        BRepExtrema_DistShapeShape dist(sa, sb);
        if (!dist.IsDone() || dist.Value() > dist_tol)
            return;
        for (int i = 1; i <= dist.NbSolution(); ++i)
            addOnce(points, toPosition(dist.PointOnShape1(i).XYZ() * 0.5 + dist.PointOnShape2(i).XYZ() * 0.5),
                    dist_tol);
    });
    return outcome(err);
}

outcome int_surf_surf(const surface& a, const surface& b, std::vector<curve*>& curves, const box* region, double tol)
{
    curves.clear();
    const Geom_Surface* ga = gkr_engine_surface(a);
    const Geom_Surface* gb = gkr_engine_surface(b);
    if (!ga || !gb || !gkr_finite(tol) || tol <= 0)
        return outcome(GKR_BAD_ARGUMENT);
    std::vector<curve*> found;
    bool done = false;
    const int err = gkr_guard([&] {
        Handle(Geom_Surface) ha(const_cast<Geom_Surface*>(ga));
        Handle(Geom_Surface) hb(const_cast<Geom_Surface*>(gb));
        GeomAPI_IntSS inter(ha, hb, tol);
        if (!inter.IsDone())
            return;
        done = true;
        for (int i = 1; i <= inter.NbLines(); ++i)
            if (curve* c = gkr_curve_from(inter.Line(i).get()))
                found.push_back(c);
    });
    if (err != 0 || !done) {
        for (curve* c : found)
            delete c;
        return outcome(err != 0 ? err : GKR_BAD_ARGUMENT);
    }
    for (curve* c : found) {
        // A curve passes through the region when its point nearest the
        // region's middle lies inside it.
        bool keep = region == nullptr || region->empty();
        if (!keep) {
            position foot;
            c->point_perp(region->mid(), foot);
            keep = *region >> foot;
        }
        if (keep)
            curves.push_back(c);
        else
            delete c;
    }
    return outcome(0);
}

outcome int_cur_sur(const curve& c, const surface& s, std::vector<position>& points, double tol)
{
    points.clear();
    const Geom_Curve* gc = gkr_engine_curve(c);
    const Geom_Surface* gs = gkr_engine_surface(s);
    if (!gc || !gs || !gkr_finite(tol) || tol <= 0)
        return outcome(GKR_BAD_ARGUMENT);
    bool done = false;
    const int err = gkr_guard([&] {
        Handle(Geom_Curve) hc(const_cast<Geom_Curve*>(gc));
        Handle(Geom_Surface) hs(const_cast<Geom_Surface*>(gs));
        GeomAPI_IntCS inter(hc, hs);
        if (!inter.IsDone())
            return;
        done = true;
        for (int i = 1; i <= inter.NbPoints(); ++i)
            addOnce(points, toPosition(inter.Point(i).XYZ()), tol);
    });
    if (err != 0)
        return outcome(err);
    return done ? outcome(0) : outcome(GKR_BAD_ARGUMENT);
}

bool test_point(const curve& c, const position& p, double tol)
{
    if (!gkr_finite(p))
        return false;
    position foot;
    c.point_perp(p, foot);
    return same_point(p, foot, tol);
}

outcome int_cur_sur(const curve& c, double t0, double t1, const surface& s, std::vector<position>& points)
{
    points.clear();
    const Geom_Curve* gc = gkr_engine_curve(c);
    const Geom_Surface* gs = gkr_engine_surface(s);
    if (!gc || !gs || !gkr_finite(t0) || !gkr_finite(t1) || !(t0 < t1))
        return outcome(GKR_BAD_ARGUMENT);
    const int err = gkr_guard([&] {
        Handle(Geom_Curve) hc(const_cast<Geom_Curve*>(gc));
        Handle(Geom_Surface) hs(const_cast<Geom_Surface*>(gs));
        Handle(Geom_TrimmedCurve) piece = new Geom_TrimmedCurve(hc, t0, t1);
        GeomAPI_IntCS inter(piece, hs);
        if (!inter.IsDone())
            return;
        for (int i = 1; i <= inter.NbPoints(); ++i)
            addOnce(points, toPosition(inter.Point(i).XYZ()), resabs);
    });
    return outcome(err);
}

logical intersect_line_plane(const position& root, const vector& dir, const position& plane_root,
                             const unit_vector& plane_normal, double& param, position& point)
{
    param = 0;
    point = root;
    if (!gkr_all_finite(root, dir, plane_root, plane_normal))
        return 0;
    const double len = dir.len();
    const double dn = dir % plane_normal;
    if (len <= resabs || std::fabs(dn) <= resnor * len)
        return 0;
    param = ((plane_root - root) % plane_normal) / dn;
    point = root + param * dir;
    return 1;
}
