// Splitting: a sheet as the tool of a subtraction, the staged boolean that imprints the
// crossing of chosen faces, sweeping a wire into a sheet, and the outer-shell test.
#include "engine.h"
#include "splitter.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Vec.hxx>

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <gkr/sheets.h>
#include <gkr/stages.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

// ---- the marks of the intersection graph and the generic integer attribute
const gkr_type_info& ATTRIB_INTEDGE::intedge_type_info()
{
    // The record is built on the first call, and that call fetches the base class's record first,
    // so the chain does not depend on the order in which static objects are initialised.
    static const gkr_type_info t{ATTRIB_INTEDGE_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "intedge"};
    return t;
}
int ATTRIB_INTEDGE::identity(int level) const { return gkr_identity(intedge_type_info(), level); }
void ATTRIB_INTEDGE::roll_swap(ENTITY* other)
{
    // The base part is exchanged first, then the two face pointers. The cast assumes that the
    // other entity is an ATTRIB_INTEDGE too; nothing here checks it.
    ATTRIB::roll_swap(other);
    auto* o = static_cast<ATTRIB_INTEDGE*>(other);
    std::swap(tool_face, o->tool_face);
    std::swap(body_face, o->body_face);
}

const gkr_type_info& ATTRIB_INTVERT::intvert_type_info()
{
    static const gkr_type_info t{ATTRIB_INTVERT_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "intvert"};
    return t;
}
int ATTRIB_INTVERT::identity(int level) const { return gkr_identity(intvert_type_info(), level); }
void ATTRIB_INTVERT::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    std::swap(on, static_cast<ATTRIB_INTVERT*>(other)->on);
}

// A null name is stored as an empty string, so the later name_.c_str() calls have a valid string
// to pass on.
ATTRIB_GEN_INTEGER::ATTRIB_GEN_INTEGER(ENTITY* owner, const char* name, int value, int split_action,
                                       int merge_action, int trans_action, int copy_action)
    : ATTRIB_SYS(owner), name_(name ? name : ""), value_(value), split_(split_action), merge_(merge_action),
      trans_(trans_action), copy_(copy_action)
{
}
const gkr_type_info& ATTRIB_GEN_INTEGER::gen_integer_type_info()
{
    static const gkr_type_info t{ATTRIB_GEN_INTEGER_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "gen_integer"};
    return t;
}
int ATTRIB_GEN_INTEGER::identity(int level) const { return gkr_identity(gen_integer_type_info(), level); }
// Exchanges the six fields the constructor sets, after the base part. A field added to the class
// needs its own swap here, or the two objects would end up with mixed contents.
void ATTRIB_GEN_INTEGER::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    auto* o = static_cast<ATTRIB_GEN_INTEGER*>(other);
    std::swap(name_, o->name_);
    std::swap(value_, o->value_);
    std::swap(split_, o->split_);
    std::swap(merge_, o->merge_);
    std::swap(trans_, o->trans_);
    std::swap(copy_, o->copy_);
}
// Action 2 gives the new piece its own attribute with the same value and the same actions, so a
// later split of that piece carries it on again. Action 1 removes the attribute from the owner.
// With other values, or with action 2 and a null piece, the owner keeps it and the piece gets
// nothing.
void ATTRIB_GEN_INTEGER::split_owner(ENTITY* new_piece)
{
    if (split_ == 2 && new_piece)
        new ATTRIB_GEN_INTEGER(new_piece, name_.c_str(), value_, split_, merge_, trans_, copy_);
    else if (split_ == 1)
        lose();
}
// The attribute goes only when both conditions hold: the merge action is 1 and this owner is the
// one being deleted. A surviving owner keeps it whatever the action.
void ATTRIB_GEN_INTEGER::merge_owner(ENTITY*, logical delete_owner)
{
    if (merge_ == 1 && delete_owner)
        lose();
}
// Only action 2 puts an attribute on the copy; the one on the original is left alone in either
// case.
void ATTRIB_GEN_INTEGER::copy_owner(ENTITY* copy)
{
    if (copy_ == 2 && copy)
        new ATTRIB_GEN_INTEGER(copy, name_.c_str(), value_, split_, merge_, trans_, copy_);
}
// Walks the owner's generic integer attributes and returns the first whose value matches, or null.
// The name is not compared, so two attributes with different names and the same value cannot be
// told apart here.
ATTRIB_GEN_INTEGER* find_gen_integer(const ENTITY* owner, int value)
{
    for (ATTRIB* a = find_attrib(owner, ATTRIB_SYS_TYPE, ATTRIB_GEN_INTEGER_TYPE); a;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_GEN_INTEGER_TYPE))
        if (static_cast<ATTRIB_GEN_INTEGER*>(a)->value() == value)
            return static_cast<ATTRIB_GEN_INTEGER*>(a);
    return nullptr;
}

namespace {

// A point of the face and its outward normal there (the face's orientation applied).
bool face_point_normal(const TopoDS_Face& f, gp_Pnt& p, gp_Dir& n)
{
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    // Standard_False takes the surface without restricting it to the face. It is sampled at the
    // middle of the parameter box: u from 0 to 4 and v from 0 to 2 gives (2, 1).
    BRepAdaptor_Surface s(f, Standard_False);
    BRepLProp_SLProps props(s, 0.5 * (u0 + u1), 0.5 * (v0 + v1), 1, 1e-9);
    if (!props.IsNormalDefined())
        return false;
    p = props.Value();
    n = props.Normal();
    // The computed normal comes from the surface alone, so a reversed face needs it flipped before
    // it points out of the material.
    if (f.Orientation() == TopAbs_REVERSED)
        n.Reverse();
    return true;
}

// The normal of a face at the foot of a point on its surface (orientation applied).
bool face_normal_near(const TopoDS_Face& f, const gp_Pnt& p, gp_Dir& n)
{
    Handle(Geom_Surface) s = BRep_Tool::Surface(f);
    // The projection is onto the face's whole surface, not its trimmed part, so a foot is found
    // even where the point lies beyond the face's edges. With several feet the nearest one is
    // used.
    GeomAPI_ProjectPointOnSurf proj(p, s);
    if (!proj.IsDone() || proj.NbPoints() == 0)
        return false;
    double u, v;
    proj.LowerDistanceParameters(u, v);
    BRepAdaptor_Surface a(f, Standard_False);
    BRepLProp_SLProps props(a, u, v, 1, 1e-9);
    if (!props.IsNormalDefined())
        return false;
    n = props.Normal();
    if (f.Orientation() == TopAbs_REVERSED)
        n.Reverse();
    return true;
}

// Which side of the sheet a piece of the split solid lies on: -1 behind the sheet (its
// faces' normals point away from the piece), 1 in front, 0 when no face of the sheet
// bounds it, 2 when it lies on both sides (the sheet does not part it cleanly).
int piece_side(const TopoDS_Shape& piece, const TopoDS_Shape& sheet, const BRepTools_History* hist)
{
    // Each face of the piece that came from the sheet votes for a side, and the votes must agree.
    // With no such face the 0 set here is returned, which the caller takes as a piece the sheet
    // does not touch.
    int side = 0;
    for (TopExp_Explorer pf(piece, TopAbs_FACE); pf.More(); pf.Next()) {
        const TopoDS_Face f = TopoDS::Face(pf.Current());
        for (TopExp_Explorer sf(sheet, TopAbs_FACE); sf.More(); sf.Next()) {
            const TopoDS_Face tf = TopoDS::Face(sf.Current());
            // IsSame ignores orientation, which matters because the pieces on the two sides of a
            // cut hold the same face with opposite orientations. A sheet face that the split
            // trimmed or divided is a new shape, found through the history instead.
            bool from_sheet = f.IsSame(tf);
            if (!from_sheet && hist)
                for (const TopoDS_Shape& m : hist->Modified(tf))
                    if (m.IsSame(f)) {
                        from_sheet = true;
                        break;
                    }
            if (!from_sheet)
                continue;
            gp_Pnt p;
            gp_Dir out, along;
            // Without a normal on either face the side cannot be decided, so the piece is reported
            // like one lying on both sides and the caller refuses the whole operation.
            if (!face_point_normal(f, p, out) || !face_normal_near(tf, p, along))
                return 2;
            // Compares the piece's outward normal with the sheet's normal at the same point. For a
            // sheet at z = 0 facing +z, the piece below has the outward normal +z there, the
            // product is 1 and the side is -1; the piece above has -z, the product is -1 and the
            // side is 1.
            const int s = out.Dot(along) > 0 ? -1 : 1;
            if (side != 0 && side != s)
                return 2;
            side = s;
            break;
        }
    }
    return side;
}

}  // namespace

// Splits the blank with the sheet and keeps the solids in front of it or not bounded by it,
// dropping those behind. Both root shapes are used with no transform applied, so the two bodies
// must already share one coordinate system. The blank is updated only by the last call, after
// every refusal has had its chance to return.
int gkr_sheet_subtract(BODY* tool, BODY* blank)
{
    const TopoDS_Shape& a = gkr_body_root(blank);
    const TopoDS_Shape& t = gkr_body_root(tool);
    TopoDS_Compound result;
    BRep_Builder bb;
    bb.MakeCompound(result);
    Handle(BRepTools_History) hist;
    // The guarded lambda returns no value, so a refusal decided inside it is carried out through
    // this variable; e holds what the guard itself reports.
    int refused = 0;
    const int e = gkr_guard([&] {
        TopTools_ListOfShape tools;
        tools.Append(t);
        TopoDS_Shape pieces;
        if (!gkr_split(a, tools, pieces, hist)) {
            refused = GKR_BOOLEAN_FAILED;
            return;
        }
        // A sheet that stops inside the material leaves faces inside a solid: refused
        // rather than half done.
        for (TopExp_Explorer f(pieces, TopAbs_FACE); f.More(); f.Next())
            if (f.Current().Orientation() == TopAbs_INTERNAL) {
                refused = GKR_NOT_SUPPORTED;
                return;
            }
        // Only solids are collected, so loose faces of the sheet left over by the split do not
        // reach the result.
        for (TopExp_Explorer s(pieces, TopAbs_SOLID); s.More(); s.Next()) {
            const int side = piece_side(s.Current(), t, hist.get());
            if (side == 2) {
                refused = GKR_NOT_SUPPORTED;
                return;
            }
            // Sides 0 and 1 stay and -1 is dropped. Reversing the sheet's normal therefore keeps
            // the other half.
            if (side >= 0)
                bb.Add(result, s.Current());
        }
        gkr_store_plane_pcurves(result);
    });
    // Tested before e so that an interrupted run is reported as an interrupt, whatever code the
    // guard gave.
    if (gkr_interrupted())
        return GKR_INTERRUPT;
    if (e)
        return e;
    if (refused)
        return refused;
    // An invalid result is reported as a failed boolean; other codes from the check pass through
    // unchanged.
    if (int c = gkr_check_new_faces(result, {a, t}))
        return c == GKR_INVALID_RESULT ? GKR_BOOLEAN_FAILED : c;
    return gkr_update_body(blank, result, hist.get(), {blank, tool}, GKR_BOOLEAN);
}

// ---- the staged boolean
namespace {

// One edge of the crossing, in the body's coordinates, with the pair of faces that made it. The
// face pointers are borrowed from the tool and the body.
struct section_edge {
    TopoDS_Shape edge;
    FACE* tool_face;
    FACE* body_face;
};

// What the staged boolean remembers between calls. The order is api_boolean_start,
// api_selectively_intersect, sg_bool1_end, then api_imprint_complete, and each step checks that
// the one before it has left its result here. The tool and body are borrowed, while the graph is
// deleted with the context.
struct bool_context {
    BODY* tool = nullptr;
    BODY* body = nullptr;
    std::vector<section_edge> edges;
    std::vector<FACE*> body_faces;
    // Tells a finished intersection that found no edges from one that was never run; an empty edge
    // list alone could mean either.
    bool intersected = false;
    BODY* graph = nullptr;
};
// There is one context for the whole process, so only one staged boolean can be open at a time.
bool_context g_bool;

void drop_context()
{
    // The graph was also handed to the caller of sg_bool1_end, who may have deleted it already,
    // hence the test. After this call the caller's pointer to it must not be used.
    if (g_bool.graph && !g_bool.graph->is_deleted())
        g_bool.graph->lose();
    g_bool = bool_context{};
}

// The bodies are matched by address, and a null argument never matches, not even when no boolean
// is open.
bool context_for(BODY* tool, BODY* body) { return tool && body && g_bool.tool == tool && g_bool.body == body; }

// The faces' shapes in the body's coordinates (a tool face is placed there).
int in_body_coords(const ENTITY* e, const BODY* body, TopoDS_Shape& out)
{
    int err = 0;
    // The shape goes to world coordinates first and is then brought back through the body's
    // transform. With a body moved by 10 along x, a tool point at world x = 12 comes out at x = 2.
    // Without a transform the two systems coincide.
    out = gkr_world_shape(e, &err);
    if (err)
        return err;
    if (const transf* t = body->transform())
        out = gkr_placed(out, t->inverse(), &err);
    return err;
}

}  // namespace

// Splits the body's faces by edges lying on them (body coordinates); the solid stays whole.
int gkr_imprint_edges(BODY* body, const TopoDS_Shape& edges)
{
    TopoDS_Shape result;
    Handle(BRepTools_History) hist;
    bool failed = false;
    const int e = gkr_guard([&] {
        TopTools_ListOfShape tools;
        // The edges go in as one tool shape, whether the caller passes a single edge or a compound
        // of many.
        tools.Append(edges);
        if (!gkr_split(gkr_body_root(body), tools, result, hist)) {
            failed = true;
            return;
        }
        gkr_store_plane_pcurves(result);
    });
    if (gkr_interrupted())
        return GKR_INTERRUPT;
    if (e)
        return e;
    if (failed)
        return GKR_BOOLEAN_FAILED;
    if (int c = gkr_check_new_faces(result, {gkr_body_root(body)}))
        return c == GKR_INVALID_RESULT ? GKR_BOOLEAN_FAILED : c;
    return gkr_update_body(body, result, hist.get(), {body}, GKR_BOOLEAN);
}

namespace {

// Where the tool faces cross the body faces, each edge with the pair that made it; only
// the pairs listed (tool face i with body face i) are kept.
int section_pairs(BODY* body, const std::vector<std::pair<FACE*, FACE*>>& pairs, std::vector<section_edge>& out)
{
    // All faces are crossed in one run, tools against targets, and the pairs are sorted out
    // afterwards. The two lists remember which FACE each shape stands for.
    TopoDS_Compound tools, targets;
    BRep_Builder bb;
    bb.MakeCompound(tools);
    bb.MakeCompound(targets);
    std::vector<std::pair<TopoDS_Shape, FACE*>> tool_shapes, body_shapes;
    for (const auto& [tf, bf] : pairs) {
        // A face listed in several pairs enters its compound once. The pairs (T1, B1) and (T1, B2)
        // give one tool shape and two body shapes.
        if (std::none_of(tool_shapes.begin(), tool_shapes.end(), [&](const auto& x) { return x.second == tf; })) {
            TopoDS_Shape s;
            if (int err = in_body_coords(tf, body, s))
                return err;
            tool_shapes.emplace_back(s, tf);
            bb.Add(tools, s);
        }
        if (std::none_of(body_shapes.begin(), body_shapes.end(), [&](const auto& x) { return x.second == bf; })) {
            body_shapes.emplace_back(gkr_shape(bf), bf);
            bb.Add(targets, gkr_shape(bf));
        }
    }
    bool failed = false;
    const int e = gkr_guard([&] {
        // Standard_False holds the computation back until the options below are set. Curves in
        // parameter space are asked for on the second argument, the body's faces, since those are
        // the ones to be imprinted.
        BRepAlgoAPI_Section section(tools, targets, Standard_False);
        section.ComputePCurveOn2(Standard_True);
        section.Approximation(Standard_True);
        section.Build(gkr_progress_range());
        if (!section.IsDone() || section.HasErrors()) {
            failed = true;
            return;
        }
        for (TopExp_Explorer x(section.Shape(), TopAbs_EDGE); x.More(); x.Next()) {
            FACE* tf = nullptr;
            FACE* bf = nullptr;
            TopoDS_Shape anc1;
            // The section names its ancestors as shapes; comparing them with the shapes put into
            // the compounds leads back to the FACE objects.
            if (section.HasAncestorFaceOn1(x.Current(), anc1))
                for (const auto& [s, f] : tool_shapes)
                    if (anc1.IsSame(s)) {
                        tf = f;
                        break;
                    }
            TopoDS_Shape anc2;
            if (section.HasAncestorFaceOn2(x.Current(), anc2))
                for (const auto& [s, f] : body_shapes)
                    if (anc2.IsSame(s)) {
                        bf = f;
                        break;
                    }
            // An edge where two faces touch (tangent along it) comes without its
            // faces: the one face of each side that holds its middle.
            if (!tf || !bf) {
                BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
                const TopoDS_Vertex mid =
                    BRepBuilderAPI_MakeVertex(c.Value(0.5 * (c.FirstParameter() + c.LastParameter())));
                // Gives the single face within tolerance of the edge's middle. If two faces hold
                // it, as at an edge they share, the choice would be arbitrary, so the answer is
                // null and the section edge is dropped below.
                auto holding = [&](const auto& shapes) {
                    FACE* found = nullptr;
                    for (const auto& [s, f] : shapes) {
                        BRepExtrema_DistShapeShape d(mid, s);
                        if (d.IsDone() && d.Value() <= std::max(resabs * 10, 1e-6)) {
                            if (found)
                                return static_cast<FACE*>(nullptr);
                            found = f;
                        }
                    }
                    return found;
                };
                if (!tf)
                    tf = holding(tool_shapes);
                if (!bf)
                    bf = holding(body_shapes);
            }
            // Crossing whole compounds also finds edges of pairs nobody asked for: with (T1, B1)
            // and (T2, B2) listed, an edge of T1 with B2 turns up too and is dropped here.
            const bool listed = std::any_of(pairs.begin(), pairs.end(),
                                            [&](const auto& p) { return p.first == tf && p.second == bf; });
            if (tf && bf && listed)
                out.push_back({x.Current(), tf, bf});
        }
    });
    if (gkr_interrupted())
        return GKR_INTERRUPT;
    if (e)
        return e;
    return failed ? GKR_BOOLEAN_FAILED : 0;
}

// The body's vertex at p, else an edge through p (body coordinates), else null.
ENTITY* boundary_entity_at(BODY* body, const position& p)
{
    // Vertices are tried before edges because a vertex also lies on the edges that meet there; in
    // the other order a corner would be reported as a point on one of them.
    const double tol = std::max(resabs * 10, 1e-6);
    for (ENTITY* v : body->entities(GK_VERTEX))
        if ((static_cast<VERTEX*>(v)->coords() - p).len() <= tol)
            return v;
    for (ENTITY* ed : body->entities(GK_EDGE))
        if (pointOnEdge(static_cast<EDGE*>(ed), p, tol))
            return ed;
    return nullptr;
}

}  // namespace

outcome api_boolean_start(BODY* tool, BODY* body)
{
    if (!tool || !body)
        return outcome(GKR_NULL_ARGUMENT);
    if (tool == body || tool->is_deleted() || body->is_deleted())
        return outcome(GKR_BAD_ARGUMENT);
    if (tool->entities(GK_FACE).empty() || body->entities(GK_FACE).empty())
        return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        // The former context, with its graph, is dropped only after the arguments have passed, so
        // a refused call leaves a boolean in progress as it was.
        drop_context();
        g_bool.tool = tool;
        g_bool.body = body;
        return outcome();
    });
}

outcome api_selectively_intersect(int n, FACE* tool_faces[], FACE* body_faces[])
{
    if (!g_bool.tool)
        return outcome(GKR_BAD_ARGUMENT);  // no boolean started
    // A count of zero is accepted even with null arrays. It records an intersection without edges,
    // and sg_bool1_end may follow.
    if (n < 0 || (n > 0 && (!tool_faces || !body_faces)))
        return outcome(GKR_BAD_ARGUMENT);
    std::vector<std::pair<FACE*, FACE*>> pairs;
    for (int i = 0; i < n; ++i) {
        if (!tool_faces[i] || !body_faces[i])
            return outcome(GKR_NULL_ARGUMENT);
        // Faces of other bodies are refused because the crossing is computed in the coordinates of
        // the body in the context and imprinted on that body.
        if (tool_faces[i]->body() != g_bool.tool || body_faces[i]->body() != g_bool.body)
            return outcome(GKR_BAD_ARGUMENT);
        pairs.emplace_back(tool_faces[i], body_faces[i]);
    }
    // Edges are gathered in a local list, so a failure leaves the context's earlier result in
    // place. On success they replace it: a second call does not add to the first.
    std::vector<section_edge> edges;
    if (!pairs.empty())
        if (int e = section_pairs(g_bool.body, pairs, edges))
            return outcome(e);
    g_bool.edges = std::move(edges);
    g_bool.body_faces.clear();
    for (const auto& p : pairs)
        if (std::find(g_bool.body_faces.begin(), g_bool.body_faces.end(), p.second) == g_bool.body_faces.end())
            g_bool.body_faces.push_back(p.second);
    g_bool.intersected = true;
    return outcome();
}

// Turns the stored section edges into a wire body, the graph, and marks its edges, vertices and
// coedges with what they came from. The graph goes to the caller and is also kept in the context,
// where the imprint step reads it.
outcome sg_bool1_end(BODY* tool, BODY* body, BODY*& graph)
{
    graph = nullptr;
    if (!context_for(tool, body) || !g_bool.intersected)
        return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Compound wires;
        BRep_Builder bb;
        bb.MakeCompound(wires);
        if (!g_bool.edges.empty())
            if (int e = gkr_guard([&] {
                    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
                    for (const section_edge& s : g_bool.edges)
                        edges->Append(s.edge);
                    Handle(TopTools_HSequenceOfShape) chained;
                    // With Standard_False, edges are joined when their ends lie within resabs,
                    // without having to share a vertex; section edges from different face pairs
                    // can thus form one wire.
                    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, resabs, Standard_False, chained);
                    for (int i = 1; i <= chained->Length(); ++i)
                        bb.Add(wires, chained->Value(i));
                }))
                return outcome(e);
        BODY* g = gkr_make_body(wires);
        if (!g)
            return outcome(GKR_GEOMETRY_FAILED);
        // The section edges are in the body's own coordinates, so the graph needs the body's
        // transform to lie in the same place in the world.
        if (const transf* t = body->transform())
            g->gkr_set_transf(t);
        // Marks: each edge its faces (matched by its middle), each vertex the body's
        // boundary it stands on, each coedge its body face and its open ends.
        for (ENTITY* x : g->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(x);
            const position mid = edge_mid_pos(edge);
            for (const section_edge& s : g_bool.edges) {
                // Identity is tried first. An edge that is no longer the same shape after chaining
                // is recognised by its middle point, and the first match wins.
                bool same = gkr_shape(edge).IsSame(s.edge);
                if (!same) {
                    gp_Pnt p;
                    gkr_guard([&] {
                        BRepAdaptor_Curve c(TopoDS::Edge(s.edge));
                        p = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
                    });
                    same = (position(p.X(), p.Y(), p.Z()) - mid).len() <= std::max(resabs * 10, 1e-6);
                }
                if (same) {
                    new ATTRIB_INTEDGE(edge, s.tool_face, s.body_face);
                    break;
                }
            }
        }
        // Vertices are marked before the coedges are visited, because open_at below reads a
        // missing mark as a free end. A vertex inside a face gets no mark.
        for (ENTITY* v : g->entities(GK_VERTEX))
            if (ENTITY* on = boundary_entity_at(body, static_cast<VERTEX*>(v)->coords()))
                new ATTRIB_INTVERT(v, on);
        auto open_at = [](VERTEX* v) { return !v || !find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_INTVERT_TYPE); };
        for (ENTITY* x : g->entities(GK_COEDGE)) {
            auto* c = static_cast<COEDGE*>(x);
            auto* ie = static_cast<ATTRIB_INTEDGE*>(find_attrib(c->edge(), ATTRIB_SYS_TYPE, ATTRIB_INTEDGE_TYPE));
            auto* mark = new ATTRIB_INTCOED(c, ie ? ie->body_face : nullptr);
            // Value 2 marks a coedge at a loose end: it has no neighbour on that side and its
            // vertex is not on the body's boundary. For a wire running from a body edge into the
            // middle of a face, the last coedge gets 2. In a closed wire each coedge has both
            // neighbours, so none does.
            if ((!c->previous() && open_at(c->start())) || (!c->next() && open_at(c->end())))
                mark->value = 2;
        }
        g_bool.graph = g;
        graph = g;
        return outcome();
    });
}

namespace {

// Imprints the graph's edges that pass the test on the body and closes the context.
template <typename Keep>
outcome imprint_graph_edges(BODY* tool, BODY* body, Keep keep)
{
    // The graph must exist, so this works only after sg_bool1_end for the same two bodies.
    if (!context_for(tool, body) || !g_bool.graph)
        return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Compound edges;
        BRep_Builder bb;
        bb.MakeCompound(edges);
        int n = 0;
        for (ENTITY* e : g_bool.graph->entities(GK_EDGE))
            if (keep(static_cast<EDGE*>(e))) {
                bb.Add(edges, gkr_shape(e));
                ++n;
            }
        // When no edge passes the test the body is left as it is and the context still closes. A
        // failed imprint returns before drop_context, so the context stays open.
        if (n > 0)
            if (int e = gkr_imprint_edges(body, edges))
                return outcome(e);
        drop_context();
        return outcome();
    });
}

}  // namespace

outcome api_imprint_complete(BODY* tool, BODY* body)
{
    return imprint_graph_edges(tool, body, [](EDGE*) { return true; });
}

outcome api_imprint_complete(BODY* tool, BODY* body, const std::vector<WIRE*>& wires)
{
    // Null entries are turned away first, since the next loop calls body() on each wire.
    if (std::find(wires.begin(), wires.end(), nullptr) != wires.end())
        return outcome(GKR_NULL_ARGUMENT);
    // Wires must come from the graph in the context. An empty list passes, imprints nothing and
    // closes the context.
    for (WIRE* w : wires)
        if (g_bool.graph == nullptr || w->body() != g_bool.graph)
            return outcome(GKR_NOT_IN_BODY);
    return imprint_graph_edges(tool, body, [&](EDGE* e) {
        const COEDGE* c = e->coedge();
        return c != nullptr && std::find(wires.begin(), wires.end(), c->wire()) != wires.end();
    });
}

outcome api_boolean_clear()
{
    return gkr_api_block([&]() -> outcome {
        drop_context();
        return outcome();
    });
}

// Null until sg_bool1_end has succeeded, and null again once the context is dropped.
BODY* bool_context_graph() { return g_bool.graph; }

outcome api_imprint(BODY* tool, BODY* body)
{
    if (!tool || !body)
        return outcome(GKR_NULL_ARGUMENT);
    if (tool == body || tool->is_deleted() || body->is_deleted())
        return outcome(GKR_BAD_ARGUMENT);
    if (tool->entities(GK_FACE).empty() || body->entities(GK_FACE).empty())
        return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        // Each tool face is paired with each body face, so two boxes of 6 faces give 36 pairs. The
        // staged context is neither read nor changed.
        std::vector<std::pair<FACE*, FACE*>> pairs;
        for (ENTITY* tf : tool->entities(GK_FACE))
            for (ENTITY* bf : body->entities(GK_FACE))
                pairs.emplace_back(static_cast<FACE*>(tf), static_cast<FACE*>(bf));
        std::vector<section_edge> found;
        if (int e = section_pairs(body, pairs, found))
            return outcome(e);
        // Bodies that do not cross count as success, and the body is left unchanged.
        if (found.empty())
            return outcome();
        TopoDS_Compound edges;
        BRep_Builder bb;
        bb.MakeCompound(edges);
        for (const section_edge& s : found)
            bb.Add(edges, s.edge);
        return outcome(gkr_imprint_edges(body, edges));
    });
}

// ---- a wire swept along a vector
outcome api_rsw_wire_vec(BODY* wire_body, const vector& v, BODY*& sheet)
{
    sheet = nullptr;
    if (!wire_body)
        return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(v) || v.len() <= resabs)
        return outcome(GKR_BAD_ARGUMENT);
    // The body must hold at least one wire and no face.
    if (!wire_body->entities(GK_FACE).empty() || wire_body->entities(GK_WIRE).empty())
        return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        int err = 0;
        // The sweep runs on the wire's world shape, so v is a world vector and the new sheet needs
        // no transform.
        const TopoDS_Shape world = gkr_body_world(wire_body, &err);
        if (err)
            return outcome(err);
        TopoDS_Shape made;
        // The two maps are filled from the same topology, once in the body's coordinates and once
        // placed in the world, so index i means the same edge in both. Differing counts would
        // break this pairing and are refused below.
        TopTools_IndexedMapOfShape root_edges, world_edges;
        std::vector<TopoDS_Shape> generated;
        if (int e = gkr_guard([&] {
                TopExp::MapShapes(gkr_body_root(wire_body), TopAbs_EDGE, root_edges);
                TopExp::MapShapes(world, TopAbs_EDGE, world_edges);
                // Standard_False sweeps the given shape without copying it, so the sheet contains
                // the very edges of the world shape and the IsSame test further down can find
                // them. Standard_True lets simple surfaces be stored as such, a swept line as a
                // plane for example.
                BRepPrimAPI_MakePrism prism(world, gp_Vec(v.x(), v.y(), v.z()), Standard_False, Standard_True);
                prism.Build();
                if (!prism.IsDone())
                    throw Standard_Failure("prism failed");
                made = prism.Shape();
                for (int i = 1; i <= world_edges.Extent(); ++i) {
                    const TopTools_ListOfShape& g = prism.Generated(world_edges(i));
                    // An edge that generated nothing still gets an empty entry, which keeps the
                    // list in step with the map: edge 3 is at generated[2].
                    generated.push_back(g.IsEmpty() ? TopoDS_Shape() : g.First());
                }
            }))
            return outcome(e);
        if (root_edges.Extent() != world_edges.Extent())
            return outcome(GKR_GEOMETRY_FAILED);
        BODY* s = gkr_make_body(made);
        if (!s)
            return outcome(GKR_GEOMETRY_FAILED);
        // The coedge of each swept face along its edge takes the wire coedge's attributes.
        for (ENTITY* x : wire_body->entities(GK_COEDGE)) {
            auto* c = static_cast<COEDGE*>(x);
            const int i = root_edges.FindIndex(gkr_shape(c->edge()));
            // The map counts from 1 and answers 0 for an edge it does not hold.
            if (i <= 0 || generated[i - 1].IsNull())
                continue;
            auto* face = gkr_cast<FACE>(gkr_entity_of(s, generated[i - 1]));
            if (!face)
                continue;
            for (ENTITY* y : s->entities(GK_COEDGE)) {
                auto* sc = static_cast<COEDGE*>(y);
                // Both tests are needed: the face picks the right side of an edge, and the edge
                // picks the original one rather than its moved copy at the far end of the sweep.
                if (sc->loop() && sc->loop()->face() == face && gkr_shape(sc->edge()).IsSame(world_edges(i))) {
                    copy_attrib(c, sc);
                    break;
                }
            }
        }
        sheet = s;
        return outcome();
    });
}

// ---- the outer shell of a lump
outcome api_shell_external(SHELL* shell, bool& external)
{
    // Stays false on each error return, so the outcome must be read before the flag.
    external = false;
    if (!shell)
        return outcome(GKR_NULL_ARGUMENT);
    if (gkr_shape(shell).IsNull() || !shell->lump())
        return outcome(GKR_WRONG_TYPE);
    bool ok = false;
    const int e = gkr_guard([&] {
        // The shell as it is oriented in its solid.
        TopoDS_Shape oriented = gkr_shape(shell);
        const TopoDS_Shape& solid = gkr_shape(shell->lump());
        // Iterating over the solid gives the shell with the orientation it has there. That
        // orientation decides the answer, and IsSame finds the shell whichever way it is turned.
        for (TopoDS_Iterator it(solid); it.More(); it.Next())
            if (it.Value().IsSame(oriented))
                oriented = it.Value();
        // A solid is made of this shell alone and a point at infinity is classified against it. An
        // outer shell encloses finite material, so the point is outside. The shell of a cavity is
        // turned the other way, its solid is all the space around it, and the point is inside.
        BRepBuilderAPI_MakeSolid make(TopoDS::Shell(oriented));
        if (!make.IsDone())
            return;
        BRepClass3d_SolidClassifier cls(make.Solid());
        cls.PerformInfinitePoint(resabs);
        external = cls.State() == TopAbs_OUT;
        // Separates a shell classified as not external from one whose solid could not be built;
        // both leave external false.
        ok = true;
    });
    if (e)
        return outcome(e);
    return outcome(ok ? 0 : GKR_GEOMETRY_FAILED);
}
