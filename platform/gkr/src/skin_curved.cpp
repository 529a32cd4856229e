// Lateral faces of a skin under end laws. Each face is a B-spline surface whose
// rows along the skin share one set of weights, so its derivative across a section
// is the rational curve of the derivative poles on that section's basis: the law is
// fitted there at the Greville points (exact for lines and circles, refined by knots
// otherwise) and the faces are cubic Hermite spans along the skin.
#include "skin_curved.h"
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepFill_CompatibleWires.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopTools_SequenceOfShape.hxx>
#include <TopoDS_Vertex.hxx>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <cmath>

namespace {
using Spline = Handle(Geom_BSplineCurve);

std::vector<TopoDS_Edge> run_of(const TopoDS_Wire& w)
{
    std::vector<TopoDS_Edge> out;
    for (BRepTools_WireExplorer x(w); x.More(); x.Next())
        out.push_back(x.Current());
    return out;
}

// Twice the area vector of a closed run, from points along it: it points the way
// the run turns about (right hand).
gp_Vec turn_of(const std::vector<TopoDS_Edge>& run)
{
    std::vector<gp_Pnt> pts;
    for (const TopoDS_Edge& e : run) {
        BRepAdaptor_Curve c(e);
        const bool reversed = e.Orientation() == TopAbs_REVERSED;
        for (int i = 0; i < 32; ++i) {
            const double t = i / 32.0;
            pts.push_back(c.Value(reversed ? c.LastParameter() - t * (c.LastParameter() - c.FirstParameter())
                                           : c.FirstParameter() + t * (c.LastParameter() - c.FirstParameter())));
        }
    }
    gp_Vec sum(0, 0, 0);
    for (std::size_t i = 0; i < pts.size(); ++i)
        sum += gp_Vec(pts[i].XYZ()).Crossed(gp_Vec(pts[(i + 1) % pts.size()].XYZ()));
    return sum;
}

gp_Pnt start_of(const TopoDS_Wire& w)
{
    const std::vector<TopoDS_Edge> run = run_of(w);
    BRepAdaptor_Curve c(run.front());
    return c.Value(run.front().Orientation() == TopAbs_REVERSED ? c.LastParameter() : c.FirstParameter());
}

// A closed one-edge wire begun again at its point nearest p and run about `turn`'s
// way; other wires stay as they are.
void restart(TopoDS_Wire& w, const gp_Pnt& p, const gp_Vec& turn)
{
    const std::vector<TopoDS_Edge> run = run_of(w);
    if (run.size() != 1)
        return;
    double f = 0, l = 0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(run.front(), f, l);
    if (c.IsNull() || !c->IsPeriodic() || std::abs((l - f) - c->Period()) > 1e-9)
        return;
    GeomAPI_ProjectPointOnCurve proj(p, c, f, l);
    const double u0 = proj.NbPoints() > 0 ? proj.LowerDistanceParameter() : f;
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c, u0, u0 + (l - f)).Edge();
    if (turn_of({e}).Dot(turn) < 0)
        e.Reverse();
    w = BRepBuilderAPI_MakeWire(e).Wire();
}

// A closed one-edge wire cut into as many pieces as `ref` has edges, where its
// vertices fall along its length, begun at the point nearest ref's start and run
// the way ref turns. False (the wire as it was) for another kind of wire.
bool cut_like(TopoDS_Wire& w, const TopoDS_Wire& ref)
{
    const std::vector<TopoDS_Edge> run = run_of(w), refRun = run_of(ref);
    if (run.size() != 1 || refRun.size() < 2)
        return false;
    double f = 0, l = 0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(run.front(), f, l);
    if (c.IsNull() || !c->IsPeriodic() || std::abs((l - f) - c->Period()) > 1e-9)
        return false;
    std::vector<double> at{0};
    for (const TopoDS_Edge& e : refRun)
        at.push_back(at.back() + GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(e)));
    if (!(at.back() > 0))
        return false;
    GeomAPI_ProjectPointOnCurve proj(start_of(ref), c, f, l);
    const double u0 = proj.NbPoints() > 0 ? proj.LowerDistanceParameter() : f, period = l - f;
    const TopoDS_Edge whole = BRepBuilderAPI_MakeEdge(c, u0, u0 + period).Edge();
    const double way = turn_of({whole}).Dot(turn_of(refRun)) < 0 ? -1 : 1;
    std::vector<TopoDS_Vertex> v;
    for (std::size_t k = 0; k + 1 < at.size(); ++k)
        v.push_back(BRepBuilderAPI_MakeVertex(c->Value(u0 + way * period * at[k] / at.back())).Vertex());
    v.push_back(v.front());
    BRepBuilderAPI_MakeWire made;
    for (std::size_t k = 0; k + 1 < at.size(); ++k) {
        const double a = u0 + way * period * at[k] / at.back(), b = u0 + way * period * at[k + 1] / at.back();
        TopoDS_Edge e = way > 0 ? BRepBuilderAPI_MakeEdge(c, v[k], v[k + 1], a, b).Edge()
                                : BRepBuilderAPI_MakeEdge(c, v[k + 1], v[k], b, a).Edge();
        if (way < 0)
            e.Reverse();
        made.Add(e);
    }
    if (!made.IsDone())
        return false;
    w = made.Wire();
    return true;
}

// The wires given as many edges each the way the plain skin gives them: the
// kernel's compatible wires, which line the wires up and cut those of fewer edges
// where the others' vertices fall by length from the matched start. False when it
// fails or leaves the counts apart.
bool same_counts(std::vector<TopoDS_Wire>& wires)
{
    TopTools_SequenceOfShape in;
    for (const TopoDS_Wire& w : wires)
        in.Append(w);
    BRepFill_CompatibleWires compatible(in);
    compatible.Perform();
    if (!compatible.IsDone() || compatible.Shape().Length() != static_cast<int>(wires.size()))
        return false;
    std::vector<TopoDS_Wire> out;
    for (int i = 1; i <= compatible.Shape().Length(); ++i) {
        const TopoDS_Shape& w = compatible.Shape().Value(i);
        if (w.IsNull() || w.ShapeType() != TopAbs_WIRE)
            return false;
        out.push_back(TopoDS::Wire(w));
        if (run_of(out.back()).size() != run_of(out.front()).size())
            return false;
    }
    wires = out;
    return true;
}

// The edge's curve as a B-spline over [0, 1], run the way the wire runs it.
Spline spline_of(const TopoDS_Edge& e)
{
    double f = 0, l = 0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    if (c.IsNull())
        return nullptr;
    Spline b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
    if (b.IsNull())
        return nullptr;
    if (e.Orientation() == TopAbs_REVERSED)
        b->Reverse();
    TColStd_Array1OfReal knots(1, b->NbKnots());
    b->Knots(knots);
    BSplCLib::Reparametrize(0, 1, knots);
    b->SetKnots(knots);
    return b;
}

// One degree and one knot sequence for all.
void unify(std::vector<Spline>& cs)
{
    int degree = 1;
    for (const Spline& c : cs)
        degree = std::max(degree, c->Degree());
    for (Spline& c : cs)
        c->IncreaseDegree(degree);
    for (Spline& c : cs)
        for (const Spline& d : cs)
            for (int k = 1; k <= d->NbKnots(); ++k)
                c->InsertKnot(d->Knot(k), d->Multiplicity(k), 1e-9, Standard_False);
}

// The weights scaled to start at 1 and equal in all (each curve is unchanged);
// false when they differ.
bool share_weights(std::vector<Spline>& cs)
{
    const int n = cs.front()->NbPoles();
    for (const Spline& c : cs)
        if (c->NbPoles() != n)
            return false;
    for (Spline& c : cs) {
        const double w1 = c->Weight(1);
        for (int j = 1; j <= n; ++j)
            c->SetWeight(j, c->Weight(j) / w1);
    }
    for (const Spline& c : cs)
        for (int j = 1; j <= n; ++j)
            if (std::abs(c->Weight(j) - cs.front()->Weight(j)) > 1e-12)
                return false;
    return true;
}

// Compatible curves: rational ones whose weights differ from the others' are
// replaced by polynomial ones within 1e-7.
bool make_compatible(std::vector<Spline>& cs)
{
    unify(cs);
    if (share_weights(cs))
        return true;
    for (Spline& c : cs)
        if (c->IsRational()) {
            GeomConvert_ApproxCurve approx(c, 1e-7, GeomAbs_C2, 64, 8);
            if (!approx.HasResult() || approx.MaxError() > 1e-7)
                return false;
            c = approx.Curve();
        }
    unify(cs);
    return share_weights(cs);
}

// The law at a point of a section where the curve runs along t: magnitude (cos a
// N + sin a toward), N across t in the plane, out of the loop (`out` is +1 where
// t x toward points out, -1 where it points in).
bool law_at(const skin_sections::tangent_law& law, double out, const gp_Vec& t, gp_Vec& d)
{
    gp_Vec toward(law.toward.x(), law.toward.y(), law.toward.z());
    toward.Normalize();
    gp_Vec across = t.Crossed(toward);
    if (!(across.Magnitude() > 1e-12))
        return false;
    across *= out / across.Magnitude();
    d = (across * std::cos(law.angle) + toward * std::sin(law.angle)) * law.magnitude;
    return true;
}

// How far along the edge the law's in-plane part reaches at the vertex where the
// edge (running along t there) meets its neighbour (running along adj): the mitre
// of both across vectors, whose part across each edge is that edge's own, so the
// two faces leave the corner alike (0 where they meet smoothly). False at a cusp.
bool mitre_along(const skin_sections::tangent_law& law, double out, const gp_Vec& t, const gp_Vec& adj, double& along)
{
    // The law at angle 0 and magnitude 1 is the unit vector across.
    skin_sections::tangent_law flat = law;
    flat.angle = 0;
    flat.magnitude = 1;
    gp_Vec mine, theirs;
    if (!law_at(flat, out, t, mine) || !law_at(flat, out, adj, theirs))
        return false;
    const double c = mine.Dot(theirs);
    if (!(1 + c > 1e-6))
        return false;
    along = ((mine + theirs) / (1 + c)).Dot(t.Normalized());
    return true;
}

// The rational curve of the derivative poles on c's basis.
Spline derivative_curve(const Spline& c, const std::vector<gp_Vec>& q)
{
    const int n = c->NbPoles();
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n), knots(1, c->NbKnots());
    TColStd_Array1OfInteger mults(1, c->NbKnots());
    for (int j = 1; j <= n; ++j) {
        poles(j) = gp_Pnt(q[static_cast<std::size_t>(j - 1)].XYZ());
        weights(j) = c->Weight(j);
    }
    c->Knots(knots);
    c->Multiplicities(mults);
    return new Geom_BSplineCurve(poles, weights, knots, mults, c->Degree());
}

// Derivative poles of c fitting the law (sign +1 leaving, -1 reaching) at the
// Greville points; `fits` tells whether it holds within 1e-4 of the magnitude
// between them too. False when the system has no solution or the law no value.
bool fit_law(const Spline& c, const skin_sections::tangent_law& law, double out, double sign, const gp_Vec adj[2],
             std::vector<gp_Vec>& q, bool& fits)
{
    // The mitres' parts along the edge at its two ends, blended along it on the
    // curve's own tangent: the face holds the law's direction all the same.
    double along[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        gp_Pnt at;
        gp_Vec t;
        c->D1(k, at, t);
        if (!mitre_along(law, out, t, adj[k], along[k]))
            return false;
    }
    const int n = c->NbPoles(), p = c->Degree();
    TColStd_Array1OfReal flat(1, n + p + 1);
    c->KnotSequence(flat);
    std::vector<double> g(static_cast<std::size_t>(n));
    for (int s = 1; s <= n; ++s) {
        double sum = 0;
        for (int t = s + 1; t <= s + p; ++t)
            sum += flat(t);
        g[static_cast<std::size_t>(s - 1)] = sum / p;
    }
    auto target = [&](double u, gp_Vec& d) {
        gp_Pnt at;
        gp_Vec t;
        c->D1(u, at, t);
        if (!law_at(law, out, t, d))
            return false;
        d += t.Normalized() * (law.magnitude * std::cos(law.angle) * ((1 - u) * along[0] + u * along[1]));
        d *= sign;
        return true;
    };
    math_Matrix a(1, n, 1, n, 0.0);
    math_Vector rhs[3] = {math_Vector(1, n), math_Vector(1, n), math_Vector(1, n)};
    for (int s = 1; s <= n; ++s) {
        const double u = g[static_cast<std::size_t>(s - 1)];
        math_Matrix basis(1, 1, 1, p + 1);
        int first = 0;
        if (BSplCLib::EvalBsplineBasis(0, p + 1, flat, u, first, basis) != 0)
            return false;
        double denominator = 0;
        for (int k = 1; k <= p + 1; ++k)
            denominator += c->Weight(first + k - 1) * basis(1, k);
        for (int k = 1; k <= p + 1; ++k)
            a(s, first + k - 1) = c->Weight(first + k - 1) * basis(1, k) / denominator;
        gp_Vec d;
        if (!target(u, d))
            return false;
        rhs[0](s) = d.X();
        rhs[1](s) = d.Y();
        rhs[2](s) = d.Z();
    }
    math_Gauss gauss(a);
    if (!gauss.IsDone())
        return false;
    math_Vector x[3] = {math_Vector(1, n), math_Vector(1, n), math_Vector(1, n)};
    for (int i = 0; i < 3; ++i)
        gauss.Solve(rhs[i], x[i]);
    q.assign(static_cast<std::size_t>(n), gp_Vec());
    for (int j = 1; j <= n; ++j)
        q[static_cast<std::size_t>(j - 1)] = gp_Vec(x[0](j), x[1](j), x[2](j));
    // Checked at the Greville points (the solve) and between them (the fit).
    const Spline fitted = derivative_curve(c, q);
    fits = true;
    for (std::size_t s = 0; s < g.size() && fits; ++s)
        for (double u : {g[s], s + 1 < g.size() ? (g[s] + g[s + 1]) / 2 : g[s]}) {
            gp_Vec d;
            if (!target(u, d))
                return false;
            if ((gp_Vec(fitted->Value(u).XYZ()) - d).Magnitude() > 1e-4 * law.magnitude)
                fits = false;
        }
    return true;
}

// Halves every span of the curves (all alike, so they stay compatible).
void refine(std::vector<Spline>& cs)
{
    std::vector<double> mids;
    const Spline& c = cs.front();
    for (int k = 1; k < c->NbKnots(); ++k)
        mids.push_back((c->Knot(k) + c->Knot(k + 1)) / 2);
    for (Spline& s : cs)
        for (double u : mids)
            s->InsertKnot(u, 1, 1e-9, Standard_False);
}

// The lateral face through the curves of one edge place.
int law_face(const skin_sections& sections, std::vector<Spline>& cs, const double out[2], const gp_Vec startAdj[2],
             const gp_Vec endAdj[2], BRepBuilderAPI_Sewing& sew)
{
    if (!make_compatible(cs))
        return GKR_SWEEP_FAILED;
    const std::size_t m = cs.size();
    std::vector<gp_Vec> start, end;
    for (int round = 0;; ++round) {
        bool fits = true, fitsEnd = true;
        if (sections.start_law && !fit_law(cs.front(), *sections.start_law, out[0], 1, startAdj, start, fits))
            return GKR_SWEEP_FAILED;
        if (sections.end_law && !fit_law(cs.back(), *sections.end_law, out[1], -1, endAdj, end, fitsEnd))
            return GKR_SWEEP_FAILED;
        if (fits && fitsEnd)
            break;
        if (round == 6)
            return GKR_SWEEP_FAILED;
        refine(cs);
    }
    const int n = cs.front()->NbPoles();
    std::vector<std::vector<gp_Pnt>> rows(m, std::vector<gp_Pnt>(static_cast<std::size_t>(n)));
    for (std::size_t i = 0; i < m; ++i)
        for (int j = 1; j <= n; ++j)
            rows[i][static_cast<std::size_t>(j - 1)] = cs[i]->Pole(j);
    const int count = static_cast<int>(3 * (m - 1) + 1);
    TColgp_Array2OfPnt net(1, n, 1, count);
    TColStd_Array2OfReal weights(1, n, 1, count);
    for (int j = 0; j < n; ++j) {
        const std::size_t J = static_cast<std::size_t>(j);
        std::vector<gp_Vec> tangent(m);
        for (std::size_t i = 0; i < m; ++i) {
            if (i == 0)
                tangent[i] = gp_Vec(rows[0][J], rows[1][J]);
            else if (i == m - 1)
                tangent[i] = gp_Vec(rows[m - 2][J], rows[m - 1][J]);
            else
                tangent[i] = gp_Vec(rows[i - 1][J], rows[i + 1][J]) / 2;
        }
        if (sections.start_law)
            tangent[0] = start[J];
        if (sections.end_law)
            tangent[m - 1] = end[J];
        for (std::size_t i = 0; i + 1 < m; ++i) {
            const int v = static_cast<int>(3 * i) + 1;
            net(j + 1, v) = rows[i][J];
            net(j + 1, v + 1) = rows[i][J].Translated(tangent[i] / 3);
            net(j + 1, v + 2) = rows[i + 1][J].Translated(-tangent[i + 1] / 3);
        }
        net(j + 1, count) = rows[m - 1][J];
        for (int v = 1; v <= count; ++v)
            weights(j + 1, v) = cs.front()->Weight(j + 1);
    }
    const Spline& c = cs.front();
    TColStd_Array1OfReal uKnots(1, c->NbKnots());
    TColStd_Array1OfInteger uMults(1, c->NbKnots());
    c->Knots(uKnots);
    c->Multiplicities(uMults);
    TColStd_Array1OfReal vKnots(1, static_cast<int>(m));
    TColStd_Array1OfInteger vMults(1, static_cast<int>(m));
    for (int i = 1; i <= static_cast<int>(m); ++i) {
        vKnots.SetValue(i, i - 1);
        vMults.SetValue(i, i == 1 || i == static_cast<int>(m) ? 4 : 3);
    }
    Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(net, weights, uKnots, vKnots, uMults, vMults, c->Degree(), 3);
    BRepBuilderAPI_MakeFace face(surface, 1e-7);
    if (!face.IsDone())
        return GKR_SWEEP_FAILED;
    sew.Add(face.Face());
    return 0;
}
} // namespace

int gkr_skin_law_faces(const skin_sections& sections, std::vector<TopoDS_Wire>& wires, BRepBuilderAPI_Sewing& sew)
{
    const std::size_t m = wires.size();
    if (m < 2)
        return GKR_BAD_ARGUMENT;
    if (!sections.as_given) {
        const gp_Vec turn = turn_of(run_of(wires.front()));
        for (std::size_t i = 1; i < m; ++i)
            restart(wires[i], start_of(wires[i - 1]), turn);
    }
    // A closed one-edge section among sections of more edges (a circle against a
    // square) is cut like the nearest of them.
    std::size_t most = 0;
    for (const TopoDS_Wire& w : wires)
        most = std::max(most, run_of(w).size());
    for (std::size_t i = 0; most > 1 && i < m; ++i)
        if (run_of(wires[i]).size() == 1)
            for (std::size_t d = 1; d < m; ++d) {
                const std::size_t near[2] = {i >= d ? i - d : m, i + d};
                const std::size_t* found = std::find_if(
                    near, near + 2, [&](std::size_t k) { return k < m && run_of(wires[k]).size() == most; });
                if (found != near + 2) {
                    cut_like(wires[i], wires[*found]);
                    break;
                }
            }
    // Other counts that differ (a triangle against a square) are made equal as the
    // plain skin makes them; the wires as given cannot be lined up that way.
    bool differ = false;
    for (const TopoDS_Wire& w : wires)
        differ = differ || run_of(w).size() != run_of(wires.front()).size();
    if (differ && sections.as_given)
        return GKR_NOT_SUPPORTED;
    if (differ && !same_counts(wires))
        return GKR_SWEEP_FAILED;
    std::vector<std::vector<TopoDS_Edge>> runs(m);
    for (std::size_t i = 0; i < m; ++i) {
        runs[i] = run_of(wires[i]);
        if (runs[i].empty() || runs[i].size() != runs[0].size())
            return GKR_NOT_SUPPORTED;
    }
    // Which way is out of each end's loop: t x toward points out where the wire
    // turns about toward.
    double out[2] = {1, 1};
    const skin_sections::tangent_law* laws[2] = {sections.start_law, sections.end_law};
    for (int k = 0; k < 2; ++k)
        if (laws[k]) {
            const vector& t = laws[k]->toward;
            out[k] = turn_of(runs[k == 0 ? 0 : m - 1]).Dot(gp_Vec(t.x(), t.y(), t.z())) >= 0 ? 1 : -1;
        }
    for (std::size_t k = 0; k < runs[0].size(); ++k) {
        std::vector<Spline> cs;
        for (std::size_t i = 0; i < m; ++i) {
            Spline s = spline_of(runs[i][k]);
            if (s.IsNull())
                return GKR_SWEEP_FAILED;
            cs.push_back(s);
        }
        // The neighbours' tangents where this edge meets them at each end section.
        gp_Vec adj[2][2];
        const std::size_t n = runs[0].size();
        for (int end = 0; end < 2; ++end) {
            const std::vector<TopoDS_Edge>& run = runs[end == 0 ? 0 : m - 1];
            const Spline before = spline_of(run[(k + n - 1) % n]), after = spline_of(run[(k + 1) % n]);
            if (before.IsNull() || after.IsNull())
                return GKR_SWEEP_FAILED;
            adj[end][0] = before->DN(1, 1);
            adj[end][1] = after->DN(0, 1);
        }
        if (int e = law_face(sections, cs, out, adj[0], adj[1], sew))
            return e;
    }
    return 0;
}
