// The selective boolean and its cell graphs, on the engine's general fuse.
#include "engine.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gkr/api.h>
#include <gkr/cells.h>

namespace {

// Cuts two bodies into cells, the lumps left when their shapes are split against each other, and
// works on graphs with one vertex per cell and an edge where two cells share a face. Stage 1 turns
// the blank into the cells and hands out the graph. Stage 2 takes the chosen cells of that body
// and rebuilds it from them alone, fusing the solids. In between, the other functions look up the
// faces of a cell or the cells at a face, build a graph from a cell list, or filter one by a
// plane. The face intersection at the end stands apart and uses no cells.
bool is_lump(const ENTITY* e) { return e && !e->is_deleted() && gkr_cast<LUMP>(e) != nullptr; }

// The solids among the pieces an argument solid became (itself when untouched).
void pieces_of(const TopoDS_Shape& arg, const BRepTools_History& hist, const TopTools_IndexedMapOfShape& result,
               TopTools_MapOfShape& out) {
    // An empty Modified list can mean untouched or gone, so the solid counts as its own piece only
    // if the result still holds it. Otherwise its pieces are the shapes it was split into.
    for (TopExp_Explorer x(arg, TopAbs_SOLID); x.More(); x.Next()) {
        const TopTools_ListOfShape& mod = hist.Modified(x.Current());
        if (mod.IsEmpty() && result.Contains(x.Current())) out.Add(x.Current());
        for (const TopoDS_Shape& s : mod) out.Add(s);
    }
}

// The faces of an argument as they are in the result (for sheet cells).
void face_pieces_of(const TopoDS_Shape& arg, const BRepTools_History& hist, TopTools_MapOfShape& out) {
    // The original face goes in along with its modified versions, with no test against the result.
    // An extra entry does no harm, as the set is only asked about faces taken from the result.
    for (TopExp_Explorer x(arg, TopAbs_FACE); x.More(); x.Next()) {
        out.Add(x.Current());
        for (const TopoDS_Shape& s : hist.Modified(x.Current())) out.Add(s);
    }
}

// Edges between cells that share a face.
void link_cells(generic_graph& g, const BODY* body, const std::vector<ENTITY*>& cells) {
    // Maps each face to the cells that carry it. The map compares shapes without regard to
    // orientation, so a face that two solids hold in opposite directions lands under one key.
    TopTools_IndexedDataMapOfShapeListOfShape owners;
    for (ENTITY* c : cells)
        for (TopExp_Explorer x(gkr_shape(c), TopAbs_FACE); x.More(); x.Next()) {
            const int i = owners.FindIndex(x.Current());
            TopTools_ListOfShape* l = i ? &owners(i) : &owners.ChangeFromIndex(owners.Add(x.Current(), {}));
            // A cell can meet the same face twice while its faces are explored. Listing it once
            // per face keeps it from being paired with itself below.
            bool seen = false;
            for (const TopoDS_Shape& s : *l) seen = seen || s.IsSame(gkr_shape(c));
            if (!seen) l->Append(gkr_shape(c));
        }
    for (int i = 1; i <= owners.Extent(); ++i) {
        std::vector<ENTITY*> on;
        for (const TopoDS_Shape& s : owners(i))
            if (ENTITY* e = gkr_entity_of(body, s)) on.push_back(e);
        // Every pair on a face is joined: two cells give one edge, three give three, and a face
        // with a single owner gives none. Pairs with a cell that is no vertex of this graph are
        // passed over.
        for (size_t a = 0; a < on.size(); ++a)
            for (size_t b = a + 1; b < on.size(); ++b)
                if (g.vertex_exists(on[a]) && g.vertex_exists(on[b])) g.add_edge(on[a], on[b]);
    }
}

// Finds the centre of mass of a cell after applying its body's transform, by volume for a solid
// and by area for anything else. Returns false for a null shape, a cell without a body, an engine
// error or a result that isn't finite; callers must then ignore c.
bool centre_of(const ENTITY* cell, position& c) {
    const BODY* b = static_cast<const gkr_topology*>(cell)->body();
    TopoDS_Shape s = gkr_shape(cell);
    if (s.IsNull() || !b) return false;
    int err = 0;
    if (const transf* t = b->transform()) s = gkr_placed(s, *t, &err);
    if (err) return false;
    GProp_GProps p;
    if (err = gkr_guard([&] {
            if (s.ShapeType() == TopAbs_SOLID) BRepGProp::VolumeProperties(s, p);
            else BRepGProp::SurfaceProperties(s, p);
        }); err)
        return false;
    const gp_Pnt g = p.CentreOfMass();
    c = position(g.X(), g.Y(), g.Z());
    return gkr_finite(c);
}

} // namespace

bool is_cell3d(const ENTITY* e) { return is_lump(e) && gkr_shape(e).ShapeType() == TopAbs_SOLID; }
bool is_cell2d(const ENTITY* e) { return is_lump(e) && gkr_shape(e).ShapeType() == TopAbs_SHELL; }

outcome api_cell_faces(ENTITY* cell, ENTITY_LIST& faces) {
    if (!cell) return outcome(GKR_NULL_ARGUMENT);
    if (!is_lump(cell)) return outcome(GKR_WRONG_TYPE);
    const BODY* b = static_cast<gkr_topology*>(cell)->body();
    TopTools_IndexedMapOfShape fs;
    TopExp::MapShapes(gkr_shape(cell), TopAbs_FACE, fs);
    // The indexed map counts from 1 and holds each face once, so a face the solid uses in both
    // orientations is added a single time.
    for (int i = 1; i <= fs.Extent(); ++i)
        if (ENTITY* f = gkr_entity_of(b, fs(i))) faces.add(f);
    return outcome(0);
}

outcome api_face_cells(FACE* face, ENTITY*& out_of, ENTITY*& into) {
    // Both outputs are cleared first. They stay null, with a zero outcome, when no solid of the
    // body uses the face, as with a face of a sheet.
    out_of = into = nullptr;
    if (!face) return outcome(GKR_NULL_ARGUMENT);
    const BODY* b = face->body();
    const TopoDS_Shape& f = gkr_shape(face);
    if (!b || f.IsNull()) return outcome(GKR_NOT_IN_BODY);
    for (ENTITY* l : b->entities(GK_LUMP)) {
        const TopoDS_Shape& s = gkr_shape(l);
        if (s.ShapeType() != TopAbs_SOLID) continue;
        for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next())
            if (x.Current().IsSame(f)) {
                // A solid's faces are oriented with their normals pointing out of it.
                (x.Current().Orientation() == TopAbs_FORWARD ? out_of : into) = l;
                break;
            }
    }
    return outcome(0);
}

outcome api_selective_boolean_stage1(BODY* blank, BODY* tool, generic_graph*& graph) {
    graph = nullptr;
    if (!tool || !blank) return outcome(GKR_NULL_ARGUMENT);
    if (tool == blank || tool->is_deleted() || blank->is_deleted()) return outcome(GKR_BAD_ARGUMENT);
    generic_graph* made = nullptr;
    outcome r = gkr_api_block([&]() -> outcome {
        // The tool is given the blank's transform before either root shape is read, so that both
        // roots are expressed in one frame when they are split against each other.
        if (outcome r = api_change_body_trans(tool, blank->transform()); !r.ok()) return r;
        const TopoDS_Shape a = gkr_body_root(blank);
        const TopoDS_Shape t = gkr_body_root(tool);
        if (a.IsNull() || t.IsNull()) return outcome(GKR_NULL_ARGUMENT);
        TopoDS_Shape result;
        Handle(BRepTools_History) hist;
        bool failed = false;
        int e = gkr_guard([&] {
            // The general fuse keeps all the pieces instead of choosing some: two boxes that
            // partly overlap come out as three solids, with common faces shared between
            // neighbours. That sharing is what link_cells relies on.
            BRepAlgoAPI_BuilderAlgo gf;
            TopTools_ListOfShape all;
            all.Append(a);
            all.Append(t);
            gf.SetArguments(all);
            gf.SetNonDestructive(Standard_True);
            gf.Build(gkr_progress_range());
            if (!gf.IsDone() || gf.HasErrors()) {
                failed = true;
                return;
            }
            result = gf.Shape();
            hist = gf.History();
        });
        // Interruption is tested ahead of the error code, so a cancelled run is reported as such
        // and not as a failed boolean.
        if (gkr_interrupted()) return outcome(GKR_INTERRUPT);
        if (e) return outcome(e);
        if (failed || result.IsNull() || hist.IsNull()) return outcome(GKR_BOOLEAN_FAILED);
        if (int c = gkr_check_new_faces(result, {a, t})) return outcome(c == GKR_INVALID_RESULT ? GKR_BOOLEAN_FAILED : c);
        // Which argument each piece lies in, read before the tool is consumed.
        TopTools_IndexedMapOfShape solids;
        TopExp::MapShapes(result, TopAbs_SOLID, solids);
        TopTools_MapOfShape inTool, inBlank, toolFaces;
        pieces_of(t, *hist, solids, inTool);
        pieces_of(a, *hist, solids, inBlank);
        face_pieces_of(t, *hist, toolFaces);
        // From here on the blank's lumps are the cells. The sets filled above hold shapes of the
        // result, which is why the lumps can be looked up in them by shape.
        if (int u = gkr_update_body(blank, result, hist.get(), {blank, tool}, GKR_BOOLEAN)) return outcome(u);
        made = new generic_graph;
        for (ENTITY* l : blank->entities(GK_LUMP)) {
            const TopoDS_Shape& s = gkr_shape(l);
            // Bit 1 marks material of the tool and bit 2 material of the blank. For two
            // overlapping boxes the tool-only piece gets 1, the blank-only piece 2 and the common
            // piece 3.
            unsigned kind = 0;
            if (s.ShapeType() == TopAbs_SOLID) {
                if (inTool.Contains(s)) kind |= 1u;
                if (inBlank.Contains(s)) kind |= 2u;
            } else {
                // A sheet cell has no solid to trace, so its faces decide: one face from the tool
                // makes it 1, otherwise it is 2. Unlike a solid it never gets 3.
                bool fromTool = false;
                for (TopExp_Explorer x(s, TopAbs_FACE); x.More() && !fromTool; x.Next()) fromTool = toolFaces.Contains(x.Current());
                kind = fromTool ? 1u : 2u;
            }
            made->add_vertex(l, kind);
        }
        link_cells(*made, blank, blank->entities(GK_LUMP));
        return outcome(0);
    });
    // The block can still report an error after the graph was built. The graph is then removed and
    // the caller's pointer stays null.
    if (!r.ok()) {
        if (made) made->remove();
        return r;
    }
    graph = made;
    return r;
}

outcome api_selective_boolean_stage2(BODY* body, ENTITY_LIST& cells) {
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    std::vector<TopoDS_Shape> keep;
    // The whole list is checked before anything is changed, so one deleted lump or one from
    // another body rejects the call and leaves the body as it was. An empty list is refused too.
    for (ENTITY* c = (cells.init(), cells.next()); c; c = cells.next()) {
        if (!is_lump(c) || static_cast<gkr_topology*>(c)->body() != body) return outcome(GKR_BAD_ARGUMENT);
        keep.push_back(gkr_shape(c));
    }
    if (keep.empty()) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape result;
        Handle(BRepTools_History) hist;
        bool failed = false;
        int e = gkr_guard([&] {
            std::vector<TopoDS_Shape> solids, sheets;
            for (const TopoDS_Shape& s : keep) (s.ShapeType() == TopAbs_SOLID ? solids : sheets).push_back(s);
            // With fewer than two solids there would be nothing to pass as tools to the fuse. This
            // path leaves hist null, and the update below then receives a null history.
            if (solids.size() <= 1) {
                // One cell (or sheets only) is already regular: nothing to fuse.
                TopoDS_Compound c;
                BRep_Builder bb;
                bb.MakeCompound(c);
                for (const TopoDS_Shape& s : keep) bb.Add(c, s);
                // A single cell becomes the result directly, without a compound around it.
                result = keep.size() == 1 ? keep[0] : TopoDS_Shape(c);
                return;
            }
            BRepAlgoAPI_Fuse fuse;
            TopTools_ListOfShape args, tools;
            // The first solid is the argument and the rest are tools, so all chosen solids are
            // united in one operation. With four solids that is one argument and three tools.
            args.Append(solids[0]);
            for (size_t i = 1; i < solids.size(); ++i) tools.Append(solids[i]);
            fuse.SetArguments(args);
            fuse.SetTools(tools);
            fuse.SetNonDestructive(Standard_True);
            fuse.Build(gkr_progress_range());
            if (!fuse.IsDone() || fuse.HasErrors()) {
                failed = true;
                return;
            }
            result = gkr_simplify_result(fuse, hist);
            // Sheets take no part in the fuse. They are placed next to the fused solid in a
            // compound, since the result replaces the body's shape and they would be lost
            // otherwise.
            if (!sheets.empty()) {
                TopoDS_Compound c;
                BRep_Builder bb;
                bb.MakeCompound(c);
                bb.Add(c, result);
                for (const TopoDS_Shape& s : sheets) bb.Add(c, s);
                result = c;
            }
        });
        if (gkr_interrupted()) return outcome(GKR_INTERRUPT);
        if (e) return outcome(e);
        if (failed || result.IsNull()) return outcome(GKR_BOOLEAN_FAILED);
        // An invalid result is reported as a failed boolean, while other error codes from the
        // check pass through unchanged. It runs before the update, so a rejected result never
        // reaches the body.
        if (int c = gkr_check_new_faces(result, {gkr_body_root(body)})) return outcome(c == GKR_INVALID_RESULT ? GKR_BOOLEAN_FAILED : c);
        return outcome(gkr_update_body(body, result, hist.IsNull() ? nullptr : hist.get(), {body}, GKR_BOOLEAN));
    });
}

outcome api_create_graph_from_cells(ENTITY_LIST& cells, generic_graph*& graph) {
    graph = nullptr;
    std::vector<ENTITY*> list;
    const BODY* body = nullptr;
    for (ENTITY* c = (cells.init(), cells.next()); c; c = cells.next()) {
        if (!is_lump(c)) return outcome(GKR_WRONG_TYPE);
        const BODY* b = static_cast<gkr_topology*>(c)->body();
        // Faces are matched to entities through one body in link_cells, so cells from different
        // bodies can't share a graph. All checks come before the graph is allocated, and the early
        // returns have nothing to release.
        if (body && b != body) return outcome(GKR_BAD_ARGUMENT);
        body = b;
        list.push_back(c);
    }
    auto* g = new generic_graph;
    for (ENTITY* c : list) g->add_vertex(c);
    // An empty list leaves body null and gives a graph without vertices instead of an error.
    if (body) link_cells(*g, body, list);
    graph = g;
    return outcome(0);
}

outcome api_subset_graph_with_plane(generic_graph* graph, const position& root, const unit_vector& normal,
                                    generic_graph*& subset) {
    subset = nullptr;
    if (!graph) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(root, normal)) return outcome(GKR_BAD_ARGUMENT);
    // Gathers the vertices to drop, then subtracts them from the input graph, so what remains is
    // the part strictly on the side the normal points to.
    auto* away = new generic_graph;
    for (ENTITY* v : graph->get_vertices()) {
        position c;
        // The lump test must come first, because centre_of casts the entity without checking it.
        // Repeating the test below tells a wrong type from a centre that could not be computed.
        if (!is_lump(v) || !centre_of(v, c)) {
            away->remove();
            return outcome(is_lump(v) ? GKR_GEOMETRY_FAILED : GKR_WRONG_TYPE);
        }
        // Signed distance of the centre from the plane. With the root at the origin and the normal
        // along z, a centre at z = 5 stays, while z = 0 and z = -2 are dropped.
        if ((c - root) % normal <= 0) away->add_vertex(v);
    }
    subset = graph->subtract(*away);
    away->remove();
    return outcome(0);
}

outcome api_fafa_int(FACE* face1, FACE* face2, BODY*& wire_body) {
    wire_body = nullptr;
    if (!face1 || !face2) return outcome(GKR_NULL_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        int err = 0;
        const TopoDS_Shape a = gkr_world_shape(face1, &err);
        if (err) return outcome(err);
        const TopoDS_Shape b = gkr_world_shape(face2, &err);
        if (err) return outcome(err);
        if (a.IsNull() || b.IsNull()) return outcome(GKR_NOT_IN_BODY);
        TopoDS_Compound wires;
        bool empty = false;
        if (int e = gkr_guard([&] {
                // The false argument holds back the computation, so that approximation of the
                // section curves can be switched on before Build runs.
                BRepAlgoAPI_Section section(a, b, false);
                section.Approximation(Standard_True);
                section.Build();
                // Thrown inside the guard so that it comes out as an error code. Faces that simply
                // don't meet are no failure and get their own code through the empty flag.
                if (!section.IsDone()) throw Standard_Failure("section failed");
                Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
                for (TopExp_Explorer x(section.Shape(), TopAbs_EDGE); x.More(); x.Next()) edges->Append(x.Current());
                if (edges->IsEmpty()) {
                    empty = true;
                    return;
                }
                Handle(TopTools_HSequenceOfShape) chained;
                // Edges are chained where their ends lie within 1e-6 of each other, without
                // needing a common vertex. Separate stretches of the intersection become separate
                // wires in one compound.
                ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-6, Standard_False, chained);
                BRep_Builder builder;
                builder.MakeCompound(wires);
                for (int i = 1; i <= chained->Length(); ++i) builder.Add(wires, chained->Value(i));
            }))
            return outcome(e);
        if (empty) return outcome(GKR_EMPTY_RESULT);
        wire_body = gkr_make_body(wires);
        return outcome(wire_body ? 0 : GKR_GEOMETRY_FAILED);
    });
}
