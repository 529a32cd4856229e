// Shadow tapers: each face is split along its outline seen down the pull direction; the
// lit piece keeps the face's entity, and the pieces in its shadow are covered by draft
// faces that leave the outline at the angle. The cells between a shadowed piece, its
// draft faces and the (extended) faces around it are fused with the body.
#include <gkr/api.h>
#include <gkr/taper.h>

#include "engine.h"
#include "splitter.h"
#include "shadow_taper.h"

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_MakeDraft.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <Message_ProgressRange.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <functional>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

// Process-wide hook slots, one hook each, changed by the setters and resetters below. Where
// gkr_shadow_taper calls a hook, a null slot is skipped and a return of 0 ends the taper with
// GKR_CHECK_FAILED.
gkr_shadow_face_hook g_face_hook = nullptr;
gkr_shadow_class_hook g_class_two_hook = nullptr;
gkr_shadow_class_hook g_class_three_hook = nullptr;
gkr_shadow_surface_hook g_surface_hook = nullptr;
gkr_shadow_split_hook g_split_hook = nullptr;
// Why the latest taper refused a face. It is cleared at the start of each gkr_shadow_taper call,
// so it must be read before the next one.
gkr_shadow_refusal g_refusal;

// An inner point of a face and its outward normal.
struct Sample {
    gp_Pnt p;
    gp_Vec n;
};

// Gives a unit vector, or the zero vector where the surface has no usable normal, and writes the
// surface point to p either way. Callers test the length before relying on the direction.
gp_Vec outward_normal(const BRepAdaptor_Surface& s, const TopoDS_Face& f, double u, double v, gp_Pnt& p)
{
    gp_Vec du, dv;
    s.D1(u, v, p, du, dv);
    gp_Vec n = du.Crossed(dv);
    // The two derivatives are parallel or one vanishes, as at a cone's apex or a sphere's pole.
    if (n.Magnitude() < 1e-12)
        return gp_Vec(0, 0, 0);
    n.Normalize();
    // The cross product follows the surface, while a reversed face has its material on the other
    // side.
    if (f.Orientation() == TopAbs_REVERSED)
        n.Reverse();
    return n;
}

// Inner points of a face on a grid, the one whose normal leans most along or against the
// pull first (it tells the side the face is on; the others help find the cells on it).
std::vector<Sample> samples(const TopoDS_Face& f, const gp_Dir& pull)
{
    std::vector<Sample> out;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    BRepTopAdaptor_FClass2d inside(f, 1e-9);
    BRepAdaptor_Surface s(f);
    // Steps 1 to 8 of 9 in both directions give at most 64 points, none of them on the edge of the
    // parameter box.
    constexpr int k = 9;
    for (int i = 1; i < k; ++i)
        for (int j = 1; j < k; ++j) {
            const double u = u0 + (u1 - u0) * i / k, v = v0 + (v1 - v0) * j / k;
            // The parameter box can reach past the trimmed face, so points in holes or beyond the
            // boundary are dropped. A very thin face may end up with no samples, and callers have
            // to cope with an empty list.
            if (inside.Perform(gp_Pnt2d(u, v)) != TopAbs_IN)
                continue;
            Sample smp;
            smp.n = outward_normal(s, f, u, v, smp.p);
            // The length is either 0 or 1, so this drops just the points without a normal.
            if (smp.n.Magnitude() > 0.5)
                out.push_back(smp);
        }
    // Stable, so equal leanings keep their grid order and the first sample is the same on each
    // run.
    std::stable_sort(out.begin(), out.end(), [&](const Sample& a, const Sample& b) {
        return std::fabs(a.n.Dot(gp_Vec(pull))) > std::fabs(b.n.Dot(gp_Vec(pull)));
    });
    return out;
}

// The outward normal of a face's surface at a point on it.
gp_Vec normal_at(const TopoDS_Face& f, const gp_Pnt& q)
{
    GeomAPI_ProjectPointOnSurf proj(q, BRep_Tool::Surface(f));
    if (proj.NbPoints() == 0)
        throw Standard_Failure("shadow: point off its face");
    double u, v;
    // The surface may offer several projections; the nearest one belongs to the point asked for.
    proj.LowerDistanceParameters(u, v);
    gp_Pnt p;
    return outward_normal(BRepAdaptor_Surface(f), f, u, v, p);
}

// The draft face of one parting edge of a shadowed piece: the surface swept from the edge
// against the pull over length len, leaning away from the material by the angle. A line
// gives the exact plane (the engine's draft throws on a straight open wire); other curves
// the engine's draft, whose lean is checked below the edge's middle.
TopoDS_Shape draft_of(const TopoDS_Edge& e, const TopoDS_Face& piece, const gp_Dir& pull, double angle, double len)
{
    BRepAdaptor_Curve c(e);
    const gp_Pnt q = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
    const gp_Vec P(pull);
    gp_Vec out = normal_at(piece, q);
    // Leaves just the part of the normal square to the pull, so that the lean can be added to the
    // sweep without changing its depth.
    out -= P * out.Dot(P);
    if (out.Magnitude() < 1e-9)
        throw Standard_Failure("shadow: no outward direction at the parting curve");
    out.Normalize();
    // The edge moves len against the pull and len * tan(angle) outward: at 45 degrees and a length
    // of 10 that is 10 down and 10 out.
    if (c.GetType() == GeomAbs_Line)
        return BRepPrimAPI_MakePrism(e, (-P + out * std::tan(angle)) * len).Shape();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(e).Wire();
    // The probe hangs straight below the middle of the edge, a tenth of the way down. A draft
    // leaning outward passes it on the out side.
    const gp_Pnt probe = q.Translated(-P * (0.1 * len));
    // Both signs are tried and the probe decides between them. The product with angle is positive
    // when the lean is outward for a positive angle, or inward for a negative one.
    for (double a : {angle, -angle}) {
        BRepOffsetAPI_MakeDraft draft(wire, gp_Dir(-P), a);
        draft.Perform(len);
        if (!draft.IsDone())
            continue;
        BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(probe).Vertex(), draft.Shape());
        if (!dist.IsDone() || dist.NbSolution() == 0)
            continue;
        if (gp_Vec(probe, dist.PointOnShape2(1)).Dot(out) * angle > 0)
            return draft.Shape();
    }
    throw Standard_Failure("shadow: no draft surface");
}

// A face on the plane of a neighbouring face, large enough to cover the body and the draft.
TopoDS_Face extended_plane(const BRepAdaptor_Surface& s, const gp_Pnt& centre, double half)
{
    gp_Pln pl = s.Plane();
    const gp_Vec n(pl.Axis().Direction());
    // Moves the plane's origin to the foot of the centre without moving the plane itself: for the
    // plane z = 0 and centre (5, 5, 3) it becomes (5, 5, 0). The square then lies evenly around
    // the body.
    pl.SetLocation(centre.Translated(-n * gp_Vec(pl.Location(), centre).Dot(n)));
    return BRepBuilderAPI_MakeFace(pl, -half, half, -half, half).Face();
}

// A face on the whole of a curved neighbour's surface (a cylinder or cone over the length
// given about the centre, a cone on its face's side of the apex, a sphere, a torus), so a
// draft face meets it past the face's own bounds as it meets an extended plane; null for
// other surfaces, which bound the cells as they are.
TopoDS_Face extended_surface(const BRepAdaptor_Surface& s, const TopoDS_Face& g, const gp_Pnt& centre, double half)
{
    constexpr double kTurn = 2 * M_PI;
    switch (s.GetType()) {
    case GeomAbs_Cylinder: {
        const gp_Cylinder c = s.Cylinder();
        // Height of the centre along the cylinder's axis, so the extended length is spread evenly
        // about the body wherever the axis origin is.
        const double v = gp_Vec(c.Location(), centre).Dot(gp_Vec(c.Axis().Direction()));
        return BRepBuilderAPI_MakeFace(c, 0, kTurn, v - half, v + half).Face();
    }
    case GeomAbs_Cone: {
        const gp_Cone c = s.Cone();
        double u0, u1, v0, v1;
        BRepTools::UVBounds(g, u0, u1, v0, v1);
        // The radius at v is RefRadius + v * sin(SemiAngle), which is zero here. A reference
        // radius of 1 at 30 degrees puts the apex at v = -2; a negative half angle puts it on the
        // positive side.
        const double apex = -c.RefRadius() / std::sin(c.SemiAngle());
        // The extension stops at the apex, because the other nappe is not part of the neighbour
        // and would cut the cells with a false boundary.
        if (v0 >= apex)
            return BRepBuilderAPI_MakeFace(c, 0, kTurn, apex, std::max(v1, apex) + half).Face();
        return BRepBuilderAPI_MakeFace(c, 0, kTurn, std::min(v0, apex) - half, apex).Face();
    }
    case GeomAbs_Sphere:
        return BRepBuilderAPI_MakeFace(s.Sphere()).Face();
    case GeomAbs_Torus:
        return BRepBuilderAPI_MakeFace(s.Torus()).Face();
    default:
        return TopoDS_Face();
    }
}

// Working state for one input face, kept at the same index as in the faces array. The lit and
// shadowed pieces are faces of the split body; drafts holds the sweeps at full length, and
// draft_boxes[k] always belongs to drafts[k].
struct Source {
    TopoDS_Face face;
    TopoDS_Shape lit;
    std::vector<TopoDS_Face> shadowed;
    std::vector<TopoDS_Shape> drafts;
    std::vector<Bnd_Box> draft_boxes;
};

// Whether a point lies on one of the face's draft faces (as made, before the cells).
bool on_draft(const Source& s, const gp_Pnt& p, double tol)
{
    const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p).Vertex();
    for (size_t k = 0; k < s.drafts.size(); ++k) {
        // The box test is cheap and spares most of the exact distance computations.
        if (s.draft_boxes[k].IsOut(p))
            continue;
        BRepExtrema_DistShapeShape dist(v, s.drafts[k]);
        if (dist.IsDone() && dist.NbSolution() > 0 && dist.Value() < tol)
            return true;
    }
    return false;
}

// A refusal noted inside the guarded lambda, which cannot return an outcome itself. A face of -1
// means that nothing was refused.
struct Failed {
    int face;
    gkr_shadow_reason reason;
};

} // namespace

void AcisSetShadowFaceOnOriginalFace(gkr_shadow_face_hook hook) { g_face_hook = hook; }
void AcisResetShadowFaceOnOriginalFace() { g_face_hook = nullptr; }
void AcisSetClassTwoShadowData(gkr_shadow_class_hook hook) { g_class_two_hook = hook; }
void AcisResetClassTwoShadowData() { g_class_two_hook = nullptr; }
void AcisSetClassThreeShadowData(gkr_shadow_class_hook hook) { g_class_three_hook = hook; }
void AcisResetClassThreeShadowData() { g_class_three_hook = nullptr; }
void AcisSetShadowSurfaceCreation(gkr_shadow_surface_hook hook) { g_surface_hook = hook; }
void AcisResetShadowSurfaceCreation() { g_surface_hook = nullptr; }
void AcisSetFaceInShadowSplit(gkr_shadow_split_hook hook) { g_split_hook = hook; }
void AcisResetFaceInShadowSplit() { g_split_hook = nullptr; }
int gkr_shadow_hooks_set()
{
    // Each comparison counts as 0 or 1, so the sum is the number of hooks set.
    return (g_face_hook != nullptr) + (g_class_two_hook != nullptr) + (g_class_three_hook != nullptr) +
           (g_surface_hook != nullptr) + (g_split_hook != nullptr);
}
gkr_shadow_refusal gkr_last_shadow_refusal() { return g_refusal; }

// Splits the body along the outlines, sorts the pieces into lit and shadowed, builds the cells
// under the drafts, and fuses and tidies the result. Up to that point it works on shapes alone;
// the body is then updated twice, first with the split and then with the fused result, and the
// hooks are told in between and after. A refusal or failure while building the shapes therefore
// returns before the first body update.
outcome gkr_shadow_taper(BODY* body, int n, FACE* faces[], const unit_vector& pullv, double angle)
{
    g_refusal = gkr_shadow_refusal();
    const gp_Dir pull(pullv.x(), pullv.y(), pullv.z());
    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape root = gkr_body_root(body);
        if (root.IsNull())
            return outcome(GKR_NULL_ARGUMENT);
        std::vector<Source> src((size_t)n);
        TopoDS_Shape split, result;
        Handle(BRepTools_History) split_hist, fuse_hist;
        Failed refused{-1, GKR_SHADOW_OK};
        bool failed = false;
        // Declared outside the lambda because the later search for draft faces needs the scaled
        // value as well.
        double tol = 1e-6;
        const int err = gkr_guard([&] {
            // The outlines of every face split the body in one go.
            TopTools_ListOfShape tools;
            for (int i = 0; i < n; ++i) {
                Source& s = src[(size_t)i];
                s.face = TopoDS::Face(gkr_shape(faces[i]));
                // A plane has one normal all over, so it has no outline dividing a lit part from a
                // shadowed one.
                if (BRepAdaptor_Surface(s.face, false).GetType() == GeomAbs_Plane) {
                    refused = {i, GKR_SHADOW_PLANAR};
                    return;
                }
                std::vector<TopoDS_Edge> outline;
                if (gkr_outline_edges(s.face, pull, outline) != 0)
                    throw Standard_Failure("shadow: outline");
                if (outline.empty()) {
                    refused = {i, GKR_SHADOW_NO_OUTLINE};
                    return;
                }
                for (const TopoDS_Edge& e : outline)
                    tools.Append(e);
            }
            if (!gkr_split(root, tools, split, split_hist)) {
                failed = true;
                return;
            }
            TopTools_IndexedMapOfShape split_faces;
            TopExp::MapShapes(split, TopAbs_FACE, split_faces);

            // The pieces of each face, lit (facing the pull) or shadowed.
            for (int i = 0; i < n; ++i) {
                Source& s = src[(size_t)i];
                std::vector<TopoDS_Shape> pieces;
                // The history may name shapes that are not in the final split, so each piece is
                // checked against the split's faces.
                for (const TopoDS_Shape& m : split_hist->Modified(s.face))
                    if (split_faces.Contains(m))
                        pieces.push_back(m);
                // A face the split left whole has no entry in the history and stands as its own
                // single piece.
                if (pieces.empty() && split_faces.Contains(s.face))
                    pieces.push_back(s.face);
                int lit = 0;
                for (const TopoDS_Shape& p : pieces) {
                    const std::vector<Sample> at = samples(TopoDS::Face(p), pull);
                    if (at.empty())
                        continue;
                    // The first sample leans most, so its sign is the clearest evidence of the
                    // side. A piece without samples, or one exactly parallel to the pull, counts
                    // as neither lit nor shadowed.
                    const double along = at.front().n.Dot(gp_Vec(pull));
                    if (along > 0) {
                        s.lit = p;
                        ++lit;
                    } else if (along < 0) {
                        s.shadowed.push_back(TopoDS::Face(p));
                    }
                }
                // The order matters: a face with no shadowed piece gets that reason even if it
                // also has no lit piece or several. Exactly one lit piece must remain, since it
                // carries on the face's entity.
                if (s.shadowed.empty())
                    refused = {i, GKR_SHADOW_NOTHING_IN_SHADOW};
                else if (lit == 0)
                    refused = {i, GKR_SHADOW_NOTHING_LIT};
                else if (lit > 1)
                    refused = {i, GKR_SHADOW_LIT_IN_PIECES};
                if (refused.face >= 0)
                    return;
            }

            Bnd_Box box;
            BRepBndLib::Add(root, box);
            const double diag = std::sqrt(box.SquareExtent());
            // Long enough for a draft to pass right through the body. With a diagonal of 13, len
            // is 27, tol is 1.4e-6 and the neighbours' planes reach 54 from the centre each way.
            const double len = 2 * diag + 1;
            tol = 1e-7 * (diag + 1);
            const gp_Pnt centre((box.CornerMin().XYZ() + box.CornerMax().XYZ()) / 2);
            // The body's box with a little slack. A cell that sticks out of it was closed by an
            // extended face beyond the body and not by the body itself.
            Bnd_Box limit = box;
            limit.Enlarge(1e-6 * (diag + 1));
            // Built on the split body, so the edges of the pieces can be looked up in it directly.
            TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
            TopExp::MapShapesAndAncestors(split, TopAbs_EDGE, TopAbs_FACE, faces_of_edge);

            // The shadowed pieces, their draft faces and the faces around them bound the
            // cells to add; a cell is taken when it lies on the outer side of a piece.
            // Faces whose shadowed pieces meet go together (two halves of one surface
            // bound one cell); the others apart, so that no face's extended neighbours
            // cut another's cells.
            std::vector<int> group((size_t)n);
            for (int i = 0; i < n; ++i)
                group[(size_t)i] = i;
            // Finds the group's representative and shortens the path on the way back: with group
            // {0, 0, 1}, asking for 2 goes through 1 to 0 and stores 0 for 2.
            const std::function<int(int)> root_of = [&](int i) {
                return group[(size_t)i] == i ? i : group[(size_t)i] = root_of(group[(size_t)i]);
            };
            const auto owner_of_piece = [&](const TopoDS_Shape& g) {
                for (int i = 0; i < n; ++i)
                    for (const TopoDS_Face& p : src[(size_t)i].shadowed)
                        if (p.IsSame(g))
                            return i;
                return -1;
            };
            // Joins the groups of two faces as soon as a shadowed piece of one shares an edge with
            // a shadowed piece of the other. Linking the representatives brings along everything
            // already joined to either.
            for (int i = 0; i < n; ++i)
                for (const TopoDS_Face& piece : src[(size_t)i].shadowed)
                    for (TopExp_Explorer ex(piece, TopAbs_EDGE); ex.More(); ex.Next())
                        for (const TopoDS_Shape& g : faces_of_edge.FindFromKey(ex.Current()))
                            if (const int o = owner_of_piece(g); o >= 0 && root_of(o) != root_of(i))
                                group[(size_t)root_of(o)] = root_of(i);
            TopTools_ListOfShape cells;
            // One cell can lie on several pieces, so this map keeps it from being added twice.
            TopTools_MapOfShape taken;
            // Each group is handled once, at its representative, with boundaries and a volume
            // maker of its own.
            for (int lead = 0; lead < n; ++lead) {
                if (root_of(lead) != lead)
                    continue;
                TopTools_ListOfShape bounds;
                TopTools_IndexedMapOfShape neighbours;
                std::vector<gp_Pln> planes;
                std::vector<Handle(Geom_Surface)> curved;
                for (int i = 0; i < n; ++i) {
                    if (root_of(i) != lead)
                        continue;
                    Source& s = src[(size_t)i];
                    for (const TopoDS_Face& piece : s.shadowed) {
                        bounds.Append(piece);
                        for (TopExp_Explorer ex(piece, TopAbs_EDGE); ex.More(); ex.Next()) {
                            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
                            // An edge collapsed to a point, as at a sphere's pole, has no curve in
                            // space to sweep.
                            if (BRep_Tool::Degenerated(e))
                                continue;
                            for (const TopoDS_Shape& g : faces_of_edge.FindFromKey(e)) {
                                // The piece itself and all other shadowed pieces are skipped,
                                // because those of this group are already boundaries in their own
                                // right.
                                if (g.IsSame(piece) || owner_of_piece(g) >= 0)
                                    continue;
                                // An edge shared with the lit piece of the same face is the
                                // parting line, and this is where a draft starts. A lit piece of
                                // another input face counts as an ordinary neighbour instead.
                                if (g.IsSame(s.lit)) {
                                    const TopoDS_Shape d = draft_of(e, piece, pull, angle, len);
                                    for (TopExp_Explorer fx(d, TopAbs_FACE); fx.More(); fx.Next()) {
                                        s.drafts.push_back(fx.Current());
                                        Bnd_Box db;
                                        BRepBndLib::Add(fx.Current(), db);
                                        // The margin equals the 1e3 * tol passed to on_draft,
                                        // because tol is 1e-7 * (diag + 1). A smaller margin could
                                        // reject points that the distance test would accept.
                                        db.Enlarge(1e-4 * (diag + 1));
                                        s.draft_boxes.push_back(db);
                                        bounds.Append(fx.Current());
                                    }
                                } else {
                                    // The map holds a face once even when it touches the pieces
                                    // along several edges.
                                    neighbours.Add(g);
                                }
                            }
                        }
                    }
                }
                for (int k = 1; k <= neighbours.Extent(); ++k) {
                    const TopoDS_Face g = TopoDS::Face(neighbours(k));
                    const BRepAdaptor_Surface gs(g);
                    if (gs.GetType() != GeomAbs_Plane) {
                        const TopoDS_Face whole = extended_surface(gs, g, centre, 2 * len);
                        if (whole.IsNull()) {
                            // A surface that cannot be extended still bounds the cells with the
                            // face as it is.
                            bounds.Append(g);
                            continue;
                        }
                        // Neighbours on one surface extend to one face.
                        const Handle(Geom_Surface) on = BRep_Tool::Surface(g);
                        // Compares the surface objects, so it recognises faces that share one
                        // surface. The planes below are compared by their geometry.
                        if (std::find(curved.begin(), curved.end(), on) == curved.end()) {
                            curved.push_back(on);
                            bounds.Append(whole);
                        }
                        continue;
                    }
                    // Neighbours on one plane (two bosses' ends) extend to one face.
                    const gp_Pln pl = gs.Plane();
                    // Parallel also covers opposite directions, so two faces on one plane that
                    // look opposite ways still give a single extended face.
                    if (std::any_of(planes.begin(), planes.end(), [&](const gp_Pln& q) {
                            return q.Axis().Direction().IsParallel(pl.Axis().Direction(), 1e-9) &&
                                   q.Distance(pl.Location()) < tol;
                        }))
                        continue;
                    planes.push_back(pl);
                    bounds.Append(extended_plane(gs, centre, 2 * len));
                }
                BOPAlgo_MakerVolume maker;
                maker.SetArguments(bounds);
                // The boundaries run through one another, so they must be cut at their crossings
                // before closed cells can be found.
                maker.SetIntersect(Standard_True);
                maker.Perform(gkr_progress_range());
                if (maker.HasErrors()) {
                    failed = true;
                    return;
                }
                for (int i = 0; i < n; ++i) {
                    if (root_of(i) != lead)
                        continue;
                    for (const TopoDS_Face& piece : src[(size_t)i].shadowed) {
                        const std::vector<Sample> at = samples(piece, pull);
                        bool met = false;
                        for (TopExp_Explorer cx(maker.Shape(), TopAbs_SOLID); cx.More(); cx.Next()) {
                            bool outside = false;
                            // Tries up to five samples, each moved slightly outward. A cell
                            // holding one of the moved points lies on the outer side of the piece;
                            // several tries help when the shadowed side is divided into more than
                            // one cell.
                            for (size_t k = 0; k < at.size() && k < 5 && !outside; ++k) {
                                BRepClass3d_SolidClassifier where(
                                    cx.Current(), at[k].p.Translated(at[k].n * (1e-4 * (diag + 1))), 1e-7);
                                outside = where.State() == TopAbs_IN;
                            }
                            if (!outside)
                                continue;
                            Bnd_Box cb;
                            BRepBndLib::Add(cx.Current(), cb);
                            // The draft ran past the body before anything closed the cell, so
                            // filling it would add material outside the body's extent. The whole
                            // taper is refused.
                            if (limit.IsOut(cb.CornerMin()) || limit.IsOut(cb.CornerMax())) {
                                refused = {i, GKR_SHADOW_MEETS_NOTHING};
                                return;
                            }
                            met = true;
                            if (taken.Add(cx.Current()))
                                cells.Append(cx.Current());
                        }
                        // No cell at all on this piece means that its draft and the faces around
                        // it never closed a volume.
                        if (!met) {
                            refused = {i, GKR_SHADOW_MEETS_NOTHING};
                            return;
                        }
                    }
                }
            }

            BRepAlgoAPI_Fuse fuse;
            TopTools_ListOfShape blank;
            // The split body is the starting shape, not the original, so the fuse history begins
            // where the first body update leaves off.
            blank.Append(split);
            fuse.SetArguments(blank);
            fuse.SetTools(cells);
            // Keeps the fuse from altering its inputs: the split and its pieces are still needed
            // for the first update and for finding entities.
            fuse.SetNonDestructive(Standard_True);
            fuse.Build(gkr_progress_range());
            if (!fuse.IsDone() || fuse.HasErrors()) {
                failed = true;
                return;
            }
            // Coplanar neighbours merge with the cells' ends; a lit piece keeps its edges,
            // so two faces drafted on one surface stay two.
            ShapeUpgrade_UnifySameDomain unify(fuse.Shape(), Standard_True, Standard_True, Standard_False);
            unify.SetSafeInputMode(Standard_True);
            unify.AllowInternalEdges(Standard_False);
            // Faces are not merged across an edge in this map, so the edges collected here decide
            // which faces stay separate.
            TopTools_MapOfShape keep;
            const auto keep_edges = [&](const TopoDS_Shape& f) {
                for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
                    keep.Add(ex.Current());
            };
            for (const Source& s : src) {
                // The fuse may have replaced the lit piece, and then the edges to keep are those
                // of its images. An empty list means that it came through unchanged.
                TopTools_ListOfShape images = fuse.Modified(s.lit);
                if (images.IsEmpty())
                    images.Append(s.lit);
                for (const TopoDS_Shape& im : images)
                    keep_edges(im);
            }
            // Draft faces of different faces on one plane stay apart: each is named from its own.
            for (TopExp_Explorer fx(fuse.Shape(), TopAbs_FACE); fx.More(); fx.Next()) {
                const std::vector<Sample> at = samples(TopoDS::Face(fx.Current()), pull);
                // The most leaning sample stands for the whole face. A face whose sample lies on a
                // draft sweep keeps its boundary.
                if (!at.empty() && std::any_of(src.begin(), src.end(), [&](const Source& s) {
                        return on_draft(s, at.front().p, 1e3 * tol);
                    }))
                    keep_edges(fx.Current());
            }
            unify.KeepShapes(keep);
            unify.Build();
            fuse_hist = fuse.History();
            if (fuse_hist.IsNull())
                fuse_hist = new BRepTools_History;
            // Chains the two steps, so that a face of the split can be followed to the unified
            // result in one lookup.
            fuse_hist->Merge(unify.History());
            result = unify.Shape();
            gkr_store_plane_pcurves(result);
        });
        // Asked first, so that a cancelled run is reported as an interrupt even if the cancelled
        // engine call also left an error or a failure flag.
        if (gkr_interrupted())
            return outcome(GKR_INTERRUPT);
        // A signal keeps its own code; other errors from the engine become a plain geometry
        // failure.
        if (err)
            return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
        if (refused.face >= 0) {
            g_refusal.face = refused.face;
            g_refusal.reason = refused.reason;
            return outcome(GKR_NOT_SUPPORTED);
        }
        if (failed || result.IsNull())
            return outcome(GKR_GEOMETRY_FAILED);
        // Last check while the body is still as the caller gave it.
        if (gkr_check(result) != 0 || gkr_check_finite(result) != 0)
            return outcome(GKR_GEOMETRY_FAILED);

        // The split first: the lit piece keeps the face's entity, the others are told.
        std::vector<TopoDS_Shape> lits;
        // One lit piece per input face, in the order of the faces array.
        for (const Source& s : src)
            lits.push_back(s.lit);
        // Two updates are needed because the shadowed pieces need entities of their own for the
        // split hook, and they can disappear into the fused result. Each history has to go with
        // the shape it leads to.
        if (int e = gkr_update_body(body, split, split_hist.get(), {body}, GKR_BOOLEAN, &lits))
            return outcome(e);
        for (int i = 0; i < n; ++i)
            for (const TopoDS_Face& piece : src[(size_t)i].shadowed) {
                // Has to run between the two updates, while the piece is still a face of the body.
                FACE* off = gkr_cast<FACE>(gkr_entity_of(body, piece));
                if (!off)
                    return outcome(GKR_GEOMETRY_FAILED);
                if (g_split_hook && g_split_hook(faces[i], off) == 0)
                    return outcome(GKR_CHECK_FAILED);
            }

        // Then the cells: the draft faces are the new faces on the draft surfaces.
        const std::vector<ENTITY*> before_faces = body->entities(GK_FACE);
        // Taken after the split, so the shadowed pieces count as old and the second update's new
        // faces stand out by their absence.
        const std::unordered_set<ENTITY*> before(before_faces.begin(), before_faces.end());
        if (int e = gkr_update_body(body, result, fuse_hist.get(), {body}, GKR_BOOLEAN))
            return outcome(e);
        std::vector<std::vector<FACE*>> drafts((size_t)n);
        std::vector<FACE*> all;
        const int found = gkr_guard([&] {
            for (ENTITY* e : body->entities(GK_FACE)) {
                if (before.count(e))
                    continue;
                const std::vector<Sample> at = samples(TopoDS::Face(gkr_shape(e)), pull);
                if (at.empty())
                    continue;
                // A new face goes to the first input face whose sweep it lies on, and the break
                // keeps it from being listed twice. New faces on no sweep are passed over.
                for (int i = 0; i < n; ++i)
                    if (on_draft(src[(size_t)i], at.front().p, 1e3 * tol)) {
                        drafts[(size_t)i].push_back(static_cast<FACE*>(e));
                        all.push_back(static_cast<FACE*>(e));
                        break;
                    }
            }
        });
        if (found)
            return outcome(GKR_GEOMETRY_FAILED);
        for (int i = 0; i < n; ++i) {
            // Each input face must have survived both updates, still belong to this body and have
            // gained at least one draft face; otherwise the result is not the taper asked for.
            if (faces[i]->is_deleted() || faces[i]->body() != body || drafts[(size_t)i].empty())
                return outcome(GKR_GEOMETRY_FAILED);
            for (FACE* d : drafts[(size_t)i])
                if (g_face_hook && g_face_hook(faces[i], d) == 0)
                    return outcome(GKR_CHECK_FAILED);
            if (g_class_two_hook && g_class_two_hook(faces[i], faces[i]) == 0)
                return outcome(GKR_CHECK_FAILED);
        }
        // Called once with the draft faces of all input faces together, in the order in which the
        // body lists them.
        if (g_surface_hook && g_surface_hook((int)all.size(), all.data()) == 0)
            return outcome(GKR_CHECK_FAILED);
        // The completion hook runs last, when the body is in its final state and the other hooks
        // have agreed.
        if (gkr_tweak_completion_hook hook = gkr_tweak_completion_hook_set(); hook && hook(body) == 0)
            return outcome(GKR_CHECK_FAILED);
        return outcome();
    });
}
