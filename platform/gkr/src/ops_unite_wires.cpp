// Uniting wire bodies: the tool's edges join the blank, and ends that meet become one
// vertex, so that chains put end to end make one wire.
#include "engine.h"

#include <BRepTools_History.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <gkr/api.h>

#include <vector>

namespace {
// A shape with so much as one face is refused even if it also holds loose wires; an empty shape is
// refused because it has no edge.
bool wire_only(const TopoDS_Shape& s) {
    return !s.IsNull() && !TopExp_Explorer(s, TopAbs_FACE).More() && TopExp_Explorer(s, TopAbs_EDGE).More();
}

// The edges of the shape as they stand in their wires (blank first), each once.
void collect_edges(const TopoDS_Shape& s, std::vector<TopoDS_Edge>& out, TopTools_IndexedMapOfShape& seen) {
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next())
        if (seen.Add(ex.Current())) out.push_back(TopoDS::Edge(ex.Current()));
}

// Orders the edges that share vertices into chains and makes a wire of each chain;
// edges after the first of a chain are turned round where the chain needs it.
TopoDS_Shape chain_wires(const std::vector<TopoDS_Edge>& edges) {
    // MapShapesAndAncestors takes a single shape, so the edges are gathered in a compound that
    // serves for this look-up alone.
    TopoDS_Compound all;
    BRep_Builder bb;
    bb.MakeCompound(all);
    for (const TopoDS_Edge& e : edges) bb.Add(all, e);
    TopTools_IndexedDataMapOfShapeListOfShape vertex_edges;
    TopExp::MapShapesAndAncestors(all, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
    TopTools_IndexedMapOfShape used;
    // The edge's orientation is counted in, so a is where the edge begins in its direction of
    // travel and b where it ends.
    auto ends = [](const TopoDS_Edge& e, TopoDS_Vertex& a, TopoDS_Vertex& b) { TopExp::Vertices(e, a, b, Standard_True); };
    // Neighbours are found by shared vertex, not by distance, so ends must have been merged
    // before. Where three or more edges meet, the first unused one continues the chain and the
    // others go to other wires.
    auto next_at = [&](const TopoDS_Vertex& v) -> const TopoDS_Edge* {
        const int i = vertex_edges.FindIndex(v);
        if (!i) return nullptr;
        for (const TopoDS_Shape& s : vertex_edges(i))
            if (!used.Contains(s))
                for (const TopoDS_Edge& e : edges)
                    if (e.IsSame(s)) return &e;
        return nullptr;
    };
    // Counts every use, whether or not the edge is already in a wire. An edge closed on itself
    // lists its vertex twice and so gets 2, which keeps it out of the first pass.
    auto degree = [&](const TopoDS_Vertex& v) {
        const int i = vertex_edges.FindIndex(v);
        return i ? vertex_edges(i).Extent() : 0;
    };
    TopoDS_Compound out;
    bb.MakeCompound(out);
    // Open chains start at a free end; what is left are closed loops.
    for (int pass = 0; pass < 2; ++pass)
        for (const TopoDS_Edge& first : edges) {
            if (used.Contains(first)) continue;
            TopoDS_Vertex a, b;
            ends(first, a, b);
            TopoDS_Edge start = first;
            if (pass == 0) {
                // A chain grows from its head only. Given the edges middle, left, right, starting
                // at middle would cut left off; skipping it here lets left start and take in the
                // other two.
                if (degree(a) != 1 && degree(b) != 1) continue;
                if (degree(a) != 1) start.Reverse(), std::swap(a, b);
            }
            TopoDS_Wire w;
            bb.MakeWire(w);
            bb.Add(w, start);
            // Marked before the walk, since next_at would otherwise hand back the starting edge;
            // as each step uses up one edge, the walk must end.
            used.Add(start);
            TopoDS_Vertex head = b;
            while (const TopoDS_Edge* n = next_at(head)) {
                TopoDS_Edge e = *n;
                TopoDS_Vertex c, d;
                ends(e, c, d);
                if (!c.IsSame(head)) e.Reverse(), std::swap(c, d);
                bb.Add(w, e);
                used.Add(e);
                head = d;
            }
            // The builder does not work out closure, so the flag is set here: a triangle's walk
            // comes back to its first vertex, an open chain's does not.
            w.Closed(head.IsSame(a));
            bb.Add(out, w);
        }
    return out;
}
}  // namespace

outcome api_unite_wires(BODY* tool, BODY* blank) {
    if (!tool || !blank) return outcome(GKR_NULL_ARGUMENT);
    if (tool == blank || tool->is_deleted() || blank->is_deleted()) return outcome(GKR_BAD_ARGUMENT);
    if (!wire_only(gkr_body_root(tool)) || !wire_only(gkr_body_root(blank))) return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        // The tool comes into the blank's coordinates; the blank keeps its transform.
        if (outcome r = api_change_body_trans(tool, blank->transform()); !r.ok()) return r;
        TopoDS_Shape result;
        BRepTools_History hist;
        if (int e = gkr_guard([&] {
                std::vector<TopoDS_Edge> edges;
                TopTools_IndexedMapOfShape seen;
                collect_edges(gkr_body_root(blank), edges, seen);
                collect_edges(gkr_body_root(tool), edges, seen);
                // Vertices at one point become the first of them (the blank's first).
                TopTools_IndexedMapOfShape vertices;
                for (const TopoDS_Edge& e : edges) TopExp::MapShapes(e, TopAbs_VERTEX, vertices);
                Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
                bool merged = false;
                for (int i = 2; i <= vertices.Extent(); ++i) {
                    const TopoDS_Vertex vi = TopoDS::Vertex(vertices(i));
                    const gp_Pnt pi = BRep_Tool::Pnt(vi);
                    for (int j = 1; j < i; ++j) {
                        const TopoDS_Vertex vj = TopoDS::Vertex(vertices(j));
                        // A vertex already replaced is no target, so no replacement leads on to
                        // another. With a reach of 1 and points at 0, 0.9 and 1.8, the second
                        // joins the first and the third stays apart.
                        if (reshape->IsRecorded(vj)) continue;
                        // Two vertices meet when their tolerance spheres touch: 0.001 and 0.002
                        // reach 0.003, with resabs as the least reach.
                        const double tol = std::max(resabs, BRep_Tool::Tolerance(vi) + BRep_Tool::Tolerance(vj));
                        if (pi.Distance(BRep_Tool::Pnt(vj)) <= tol) {
                            reshape->Replace(vi.Oriented(TopAbs_FORWARD), vj.Oriented(TopAbs_FORWARD));
                            merged = true;
                            break;
                        }
                    }
                }
                std::vector<TopoDS_Edge> placed;
                for (const TopoDS_Edge& e : edges) {
                    // Apply rebuilds an edge round its replaced vertices; with no merge the edges
                    // pass through unchanged and the history gets no entry for them.
                    const TopoDS_Shape n = merged ? reshape->Apply(e) : TopoDS_Shape(e);
                    if (!n.IsSame(e)) hist.AddModified(e, n);
                    placed.push_back(TopoDS::Edge(n));
                }
                for (int i = 1; i <= vertices.Extent(); ++i)
                    if (reshape->IsRecorded(vertices(i))) hist.AddModified(vertices(i), reshape->Value(vertices(i)));
                // Chaining has to follow the merge, because chain_wires sees two edges as joined
                // only through one and the same vertex.
                result = chain_wires(placed);
            }))
            return outcome(e == GKR_SIGNAL ? e : GKR_GEOMETRY_FAILED);
        // The blank takes the new shape only once the check has passed.
        if (int e = gkr_check(result)) return outcome(e);
        return outcome(gkr_update_body(blank, result, &hist, {blank, tool}, GKR_BOOLEAN));
    });
}
