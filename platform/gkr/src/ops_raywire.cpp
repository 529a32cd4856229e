// Ray tests against wires and lone points: a pick near the drawn lines of a sketch, where
// a face ray test finds nothing because wire bodies have no faces.
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <gkr/api.h>

#include <algorithm>
#include <cmath>

outcome api_make_point_body(const position& p, BODY*& body) {
    body = nullptr;
    if (!gkr_finite(p)) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape s;
        if (int e = gkr_guard([&] { s = BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z())).Vertex(); }))
            return outcome(e);
        body = gkr_make_body(s);
        return outcome(body ? 0 : GKR_GEOMETRY_FAILED);
    });
}

namespace {
struct candidate {
    ray_hit hit;
    bool vertex = false;
};

// The edges and vertices of one target within the radius of the ray, in model space.
void test_target(ENTITY* target, const gp_Pnt& root, const gp_Dir& dir, double radius,
                 std::vector<candidate>& found) {
    BODY* body = get_owning_body(target);
    if (!body || gkr_body_root(body).IsNull()) return;
    // Work in body coordinates: the ray goes in, hits come back out.
    gp_Trsf to_world, to_local;
    if (body->transform()) {
        to_world = gkr_trsf(*body->transform());
        to_local = to_world.Inverted();
    }
    const gp_Pnt o = root.Transformed(to_local);
    const gp_Dir d = dir.Transformed(to_local);
    const TopoDS_Shape& scope = target == body ? gkr_body_root(body) : gkr_shape(target);
    if (scope.IsNull()) return;
    TopTools_IndexedMapOfShape verts, edges;
    TopExp::MapShapes(scope, TopAbs_VERTEX, verts);
    TopExp::MapShapes(scope, TopAbs_EDGE, edges);
    const gp_Lin ray(o, d);
    auto add = [&](const TopoDS_Shape& s, const gp_Pnt& on_ray, bool vertex) {
        ENTITY* ent = gkr_entity_of(body, s);
        if (!ent) return;
        candidate c;
        c.vertex = vertex;
        c.hit.entity = ent;
        const gp_Pnt w = on_ray.Transformed(to_world);
        c.hit.pos = position(w.X(), w.Y(), w.Z());
        c.hit.param = gp_Vec(root, w).Dot(gp_Vec(dir));
        found.push_back(c);
    };
    for (int i = 1; i <= verts.Extent(); ++i) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(verts(i)));
        const double t = gp_Vec(o, p).Dot(gp_Vec(d));
        if (t < -radius) continue;
        if (ray.Distance(p) <= radius) add(verts(i), o.Translated(gp_Vec(d) * t), true);
    }
    for (int i = 1; i <= edges.Extent(); ++i) {
        // The ray as a segment long enough to pass every point of the edge.
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(edge)) continue;
        const BRepAdaptor_Curve curve(edge);
        const double reach =
            2 * (o.Distance(curve.Value(curve.FirstParameter())) + GCPnts_AbscissaPoint::Length(curve)) + 1;
        const TopoDS_Edge segment = BRepBuilderAPI_MakeEdge(o, o.Translated(gp_Vec(d) * reach)).Edge();
        BRepExtrema_DistShapeShape dist(edges(i), segment);
        if (!dist.IsDone() || dist.NbSolution() < 1 || dist.Value() > radius) continue;
        // The solution nearest the viewer.
        int best = 1;
        double best_t = gp_Vec(o, dist.PointOnShape2(1)).Dot(gp_Vec(d));
        for (int k = 2; k <= dist.NbSolution(); ++k) {
            const double t = gp_Vec(o, dist.PointOnShape2(k)).Dot(gp_Vec(d));
            if (t < best_t) best = k, best_t = t;
        }
        add(edges(i), dist.PointOnShape2(best), false);
    }
}
}  // namespace

outcome api_ray_test_wires(const position& root, const unit_vector& dir, double radius, int hits_wanted,
                           const std::vector<ENTITY*>& targets, std::vector<ray_hit>& hits) {
    hits.clear();
    if (!gkr_all_finite(root, dir, radius) || dir.len() < 0.5 || radius < 0) return outcome(GKR_BAD_ARGUMENT);
    const double tol = std::max(radius, resabs);
    std::vector<candidate> found;
    int e = gkr_guard([&] {
        const gp_Pnt o(root.x(), root.y(), root.z());
        const gp_Dir d(dir.x(), dir.y(), dir.z());
        for (ENTITY* t : targets)
            if (t && !t->is_deleted()) test_target(t, o, d, tol, found);
    });
    if (e) return outcome(e);
    // Nearest first; where a vertex and an edge lie at one place, the vertex.
    std::stable_sort(found.begin(), found.end(), [tol](const candidate& a, const candidate& b) {
        if (std::fabs(a.hit.param - b.hit.param) > tol) return a.hit.param < b.hit.param;
        return a.vertex && !b.vertex;
    });
    for (const candidate& c : found) {
        hits.push_back(c.hit);
        if (hits_wanted > 0 && static_cast<int>(hits.size()) >= hits_wanted) break;
    }
    return outcome();
}
