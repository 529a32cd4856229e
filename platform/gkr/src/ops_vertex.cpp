// Moving a vertex of a body: its straight edges follow it, its other edges keep their
// curves and the vertex's tolerance bridges the gap to them.
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <gkr/api.h>
#include <gkr/vertex.h>

#include <algorithm>

// Records a new vertex and new straight edges in a reshape, applies it to the whole root and hands
// the result to the body once it passes gkr_check. The position is taken in the coordinates of the
// root shape, as it is measured directly against the curves there.
outcome api_move_vertex(VERTEX* v, const position& p) {
    if (!v) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(p)) return outcome(GKR_BAD_ARGUMENT);
    BODY* body = v->body();
    if (v->is_deleted() || !body || gkr_shape(v).IsNull()) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape& root = gkr_body_root(body);
        TopoDS_Shape result;
        BRepTools_History hist;
        bool degenerate = false;
        if (int e = gkr_guard([&] {
                const TopoDS_Vertex old = TopoDS::Vertex(gkr_shape(v));
                const gp_Pnt to(p.x(), p.y(), p.z());
                TopTools_IndexedDataMapOfShapeListOfShape vertex_edges;
                TopExp::MapShapesAndAncestors(root, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
                // The look-up ignores orientation. An index of 0 means that no edge uses the
                // vertex; the edge list then stays empty and the vertex alone is replaced.
                const int at = vertex_edges.FindIndex(old);
                // The tolerance that reaches every kept curve from the new point.
                double tol = BRep_Tool::Tolerance(old);
                std::vector<TopoDS_Edge> edges, curved;
                if (at)
                    for (const TopoDS_Shape& s : vertex_edges(at)) {
                        const TopoDS_Edge& edge = TopoDS::Edge(s);
                        // The map lists an edge once for each use: at a box corner three edges,
                        // each in two faces, make six entries, of which three are kept. An edge
                        // closed at this vertex also comes up twice.
                        if (std::any_of(edges.begin(), edges.end(), [&](const TopoDS_Edge& k) { return k.IsSame(edge); }))
                            continue;
                        edges.push_back(edge);
                        if (BRepAdaptor_Curve(edge).GetType() == GeomAbs_Line) continue;
                        curved.push_back(edge);
                        TopoDS_Vertex first, last;
                        // Without the orientation flag, first and last follow the curve's own
                        // direction, so they pair with t0 and t1 even on a reversed edge.
                        TopExp::Vertices(edge, first, last);
                        double t0 = 0, t1 = 0;
                        const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, t0, t1);
                        // A degenerated edge, such as the one at a cone's apex, has no 3D curve to
                        // measure and leaves the tolerance as it is.
                        if (c.IsNull()) continue;
                        // The factor keeps the curve's end just inside the sphere: a move of 0.01
                        // away from it gives 0.01001. Taking the maximum means the old tolerance
                        // is not reduced, and a closed curve is measured at both ends.
                        if (first.IsSame(old)) tol = std::max(tol, 1.001 * c->Value(t0).Distance(to));
                        if (last.IsSame(old)) tol = std::max(tol, 1.001 * c->Value(t1).Distance(to));
                    }
                BRep_Builder bb;
                TopoDS_Vertex moved;
                bb.MakeVertex(moved, to, tol);
                Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
                reshape->Replace(old.Oriented(TopAbs_FORWARD), moved.Oriented(TopAbs_FORWARD));
                for (const TopoDS_Edge& edge : edges) {
                    // Curved edges get no replacement of their own; Apply puts the moved vertex
                    // into them and leaves their curves alone.
                    if (std::any_of(curved.begin(), curved.end(), [&](const TopoDS_Edge& k) { return k.IsSame(edge); }))
                        continue;
                    TopoDS_Vertex first, last;
                    // Taken forward, the new line runs the same way as the old edge, so wires that
                    // use it reversed still fit. If an edge from (0,0,0) to (10,0,0) has its last
                    // end moved to (10,5,0), the line runs from (0,0,0) to (10,5,0).
                    TopExp::Vertices(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), first, last);
                    const TopoDS_Vertex a = first.IsSame(old) ? moved : first;
                    const TopoDS_Vertex b = last.IsSame(old) ? moved : last;
                    if (BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b)) <= resabs) {
                        // The return leaves just the guarded lambda, so the flag carries the
                        // reason out; the body has not been changed at this point.
                        degenerate = true;
                        return;
                    }
                    BRepBuilderAPI_MakeEdge line(a, b);
                    if (!line.IsDone()) {
                        degenerate = true;
                        return;
                    }
                    reshape->Replace(edge.Oriented(TopAbs_FORWARD), line.Edge().Oriented(TopAbs_FORWARD));
                }
                result = reshape->Apply(root);
                hist.AddModified(old, moved);
                for (const TopoDS_Edge& edge : edges) {
                    // Asking Apply again gives the new form of both kinds of edge, the rebuilt
                    // lines and the curved ones with their new vertex.
                    const TopoDS_Shape n = reshape->Apply(edge);
                    if (!n.IsSame(edge)) hist.AddModified(edge, n);
                }
            }))
            return outcome(e == GKR_SIGNAL ? e : GKR_GEOMETRY_FAILED);
        // A straight edge would shrink to nothing.
        if (degenerate) return outcome(GKR_BAD_ARGUMENT);
        if (int e = gkr_check(result)) return outcome(e);
        return outcome(gkr_update_body(body, result, &hist, {body}, GKR_LOCAL_OP));
    });
}
