// Edge sampling for feedback drawing, on the engine's curve of the real edge.
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>

#include <gkr/edge_samples.h>
#include <gkr/topology.h>

#include <algorithm>
#include <cmath>
#include <numbers>

int gkr_edge_sample_segments(double range, double whole)
{
    if (!gkr_finite(range) || !gkr_finite(whole) || whole <= 0 || range <= 0)
        return 1;
    // 100 x (a tenth of the circle) must count 10, not 11 for the last bit of rounding.
    const double n = std::ceil(100.0 * range / whole - 1e-9);
    return static_cast<int>(std::clamp(n, 1.0, 1e6));
}

outcome api_edge_sample_points(EDGE* edge, std::vector<position>& points)
{
    points.clear();
    if (!edge)
        return outcome(GKR_NULL_ARGUMENT);
    const TopoDS_Shape& shape = gkr_shape(edge);
    if (shape.IsNull())
        return outcome();
    std::vector<position> result;
    const int e = gkr_guard([&] {
        // The forward edge: its range follows the curve even where the body holds the
        // edge reversed, so a reversed edge is not sampled backwards.
        const TopoDS_Edge fwd = TopoDS::Edge(shape.Oriented(TopAbs_FORWARD));
        if (BRep_Tool::Degenerated(fwd))
            return;
        const BRepAdaptor_Curve c(fwd);
        const GeomAbs_CurveType kind = c.GetType();
        if (kind == GeomAbs_Line) {
            result.push_back(edge->start_pos());
            result.push_back(edge->end_pos());
            return;
        }
        double whole = 0, period = 0;
        if (kind == GeomAbs_Circle || kind == GeomAbs_Ellipse) {
            whole = period = 2 * std::numbers::pi;
        } else if (kind == GeomAbs_BSplineCurve) {
            const Handle(Geom_BSplineCurve) b = c.BSpline();
            whole = b->LastParameter() - b->FirstParameter();
            period = b->IsPeriodic() ? whole : 0;
        } else {
            return;
        }
        double t0 = c.FirstParameter(), t1 = c.LastParameter();
        if (t1 < t0 && period > 0)
            t1 += period;
        if (!gkr_finite(t0) || !gkr_finite(t1) || t1 <= t0)
            return;
        const int n = gkr_edge_sample_segments(t1 - t0, whole);
        result.reserve(n + 1);
        for (int i = 0; i <= n; ++i) {
            const double t = i == n ? t1 : t0 + (t1 - t0) * i / n;
            const gp_Pnt p = c.Value(t);
            result.emplace_back(p.X(), p.Y(), p.Z());
        }
    });
    if (e)
        return outcome(e);
    points = std::move(result);
    return outcome();
}
