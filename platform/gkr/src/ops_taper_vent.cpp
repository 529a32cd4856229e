// Vented tapers. The engine will not tilt a face about an edge it shares with a face of
// its own surface, so the body is cut by a plane through each such edge, across the face;
// the pieces holding faces to taper are tapered alone and everything is fused back. The
// strip of the cut left uncovered by the tilted piece is the vent face; the faces the cut
// divided are merged again, and the histories are chained so every face keeps its entity.
#include <gkr/api.h>
#include <gkr/taper.h>

#include "engine.h"
#include "splitter.h"
#include "taper_vent.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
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

#include <algorithm>
#include <unordered_set>

namespace {

// Whether two faces lie on one surface: the same surface, or two planes that coincide.
bool same_surface(const TopoDS_Face& a, const TopoDS_Face& b)
{
    TopLoc_Location la, lb;
    const Handle(Geom_Surface) sa = BRep_Tool::Surface(a, la), sb = BRep_Tool::Surface(b, lb);
    if (!sa.IsNull() && sa == sb && la.IsEqual(lb))
        return true;
    const BRepAdaptor_Surface pa(a, false), pb(b, false);
    if (pa.GetType() != GeomAbs_Plane || pb.GetType() != GeomAbs_Plane)
        return false;
    const gp_Pln qa = pa.Plane(), qb = pb.Plane();
    return qa.Axis().Direction().IsParallel(qb.Axis().Direction(), resnor) && qa.Distance(qb.Location()) < resabs;
}

struct VentEdge {
    TopoDS_Edge edge;
    int face = -1;                     // index of the tapered face
    std::vector<TopoDS_Shape> pieces;  // the edge in the result
};

// Whether the edge lies in the plane: a face turned about it keeps it, so it never opens.
bool on_plane(const TopoDS_Edge& e, const gp_Pln& p)
{
    const BRepAdaptor_Curve c(e);
    for (double k : {0.0, 0.5, 1.0})
        if (p.Distance(c.Value(c.FirstParameter() + k * (c.LastParameter() - c.FirstParameter()))) > resabs)
            return false;
    return true;
}

// The edges between a face to taper and an untapered face of its surface, but for hinges:
// edges in the face's neutral plane.
std::vector<VentEdge> vent_edges(const TopoDS_Shape& root, int n, FACE* faces[], const std::vector<gp_Pln>& planes)
{
    TopTools_IndexedMapOfShape tapered;
    for (int i = 0; i < n; ++i)
        tapered.Add(gkr_shape(faces[i]));
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(root, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    std::vector<VentEdge> found;
    TopTools_MapOfShape seen;
    for (int i = 0; i < n; ++i) {
        const TopoDS_Face f = TopoDS::Face(gkr_shape(faces[i]));
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(f, TopAbs_EDGE, edges);
        for (int j = 1; j <= edges.Extent(); ++j) {
            const int at = facesOfEdge.FindIndex(edges(j));
            if (at == 0)
                continue;
            if (on_plane(TopoDS::Edge(edges(j)), planes[(size_t)i]))
                continue;
            for (const TopoDS_Shape& g : facesOfEdge(at))
                if (!g.IsSame(f) && !tapered.Contains(g) && same_surface(f, TopoDS::Face(g)) && seen.Add(edges(j)))
                    found.push_back({TopoDS::Edge(edges(j)), i, {}});
        }
    }
    return found;
}

// The images of s in a shape after a step with history h (s itself when unchanged).
std::vector<TopoDS_Shape> images(const Handle(BRepTools_History)& h, const TopoDS_Shape& s,
                                 const TopTools_IndexedMapOfShape& in)
{
    std::vector<TopoDS_Shape> out;
    if (h->IsRemoved(s))
        return out;
    for (const TopoDS_Shape& m : h->Modified(s))
        if (in.Contains(m))
            out.push_back(m);
    if (out.empty() && in.Contains(s))
        out.push_back(s);
    return out;
}

} // namespace

bool gkr_taper_needs_vent(const TopoDS_Shape& root, int n, FACE* faces[], const std::vector<gp_Pln>& planes)
{
    return !vent_edges(root, n, faces, planes).empty();
}

outcome gkr_vented_taper(BODY* body, int n, FACE* faces[], const std::vector<gp_Pln>& planes, const gp_Dir& pull,
                         double angle)
{
    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape root = gkr_body_root(body);
        if (root.IsNull())
            return outcome(GKR_NULL_ARGUMENT);
        std::vector<VentEdge> vents;
        std::vector<TopoDS_Face> sources((size_t)n);
        TopoDS_Shape result;
        Handle(BRepTools_History) hist;
        bool unsupported = false, failed = false;
        const int err = gkr_guard([&] {
            vents = vent_edges(root, n, faces, planes);
            for (int i = 0; i < n; ++i)
                sources[(size_t)i] = TopoDS::Face(gkr_shape(faces[i]));
            // One cutting plane per vent edge: through the edge, across its tapered face.
            TopTools_ListOfShape tools;
            for (const VentEdge& v : vents) {
                const BRepAdaptor_Surface s(sources[(size_t)v.face], false);
                const BRepAdaptor_Curve c(v.edge);
                if (s.GetType() != GeomAbs_Plane || c.GetType() != GeomAbs_Line) {
                    unsupported = true;
                    return;
                }
                const gp_Dir along = c.Line().Direction();
                const gp_Dir across = s.Plane().Axis().Direction();
                const gp_Pln cut(c.Line().Location(), along.Crossed(across));
                tools.Append(BRepBuilderAPI_MakeFace(cut).Face());
            }
            TopoDS_Shape split;
            if (!gkr_split(root, tools, split, hist)) {
                failed = true;
                return;
            }
            if (hist.IsNull())
                hist = new BRepTools_History;
            TopTools_IndexedMapOfShape split_faces;
            TopExp::MapShapes(split, TopAbs_FACE, split_faces);
            // Which tapered face each piece of a face to taper comes from.
            std::vector<std::vector<TopoDS_Shape>> pieces((size_t)n);
            for (int i = 0; i < n; ++i)
                pieces[(size_t)i] = images(hist, sources[(size_t)i], split_faces);

            // Pieces without a face to taper stay; their shapes are shared with the tapered ones.
            std::vector<TopoDS_Shape> solids, kept, tapered;
            for (TopExp_Explorer ex(split, TopAbs_SOLID); ex.More(); ex.Next())
                solids.push_back(ex.Current());
            TopTools_IndexedMapOfShape shared;
            Handle(BRepTools_History) draft_hist = new BRepTools_History;
            for (const TopoDS_Shape& solid : solids) {
                TopTools_IndexedMapOfShape own;
                TopExp::MapShapes(solid, TopAbs_FACE, own);
                bool any = false;
                for (const auto& ps : pieces)
                    for (const TopoDS_Shape& p : ps)
                        any = any || own.Contains(p);
                if (!any) {
                    kept.push_back(solid);
                    for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE})
                        TopExp::MapShapes(solid, t, shared);
                }
            }
            for (const TopoDS_Shape& solid : solids) {
                TopTools_IndexedMapOfShape own;
                TopExp::MapShapes(solid, TopAbs_FACE, own);
                BRepOffsetAPI_DraftAngle op(solid);
                bool any = false;
                for (int i = 0; i < n; ++i)
                    for (const TopoDS_Shape& p : pieces[(size_t)i]) {
                        if (!own.Contains(p))
                            continue;
                        any = true;
                        op.Add(TopoDS::Face(p), pull, angle, planes[(size_t)i]);
                        if (!op.AddDone()) {
                            op.Remove(TopoDS::Face(p));
                            failed = true;
                            return;
                        }
                    }
                if (!any)
                    continue;
                op.Build(gkr_progress_range());
                if (!op.IsDone()) {
                    failed = true;
                    return;
                }
                const TopoDS_Shape done = op.Shape();
                tapered.push_back(done);
                TopTools_IndexedMapOfShape in_done;
                for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE})
                    TopExp::MapShapes(done, t, in_done);
                // Shapes shared with a piece that stays keep their place there: the vent edge
                // stays with the untapered face, its tilted image is a new edge.
                for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
                    TopTools_IndexedMapOfShape olds;
                    TopExp::MapShapes(solid, t, olds);
                    for (int k = 1; k <= olds.Extent(); ++k) {
                        const TopoDS_Shape& o = olds(k);
                        if (shared.Contains(o) || draft_hist->IsRemoved(o) || !draft_hist->Modified(o).IsEmpty())
                            continue;
                        const TopoDS_Shape m = op.ModifiedShape(o);
                        if (m.IsNull() || !in_done.Contains(m))
                            draft_hist->Remove(o);
                        else if (!m.IsSame(o))
                            draft_hist->AddModified(o, m);
                    }
                }
            }
            hist->Merge(draft_hist);

            TopTools_ListOfShape fargs, ftools;
            fargs.Append(tapered.front());
            for (size_t k = 1; k < tapered.size(); ++k)
                ftools.Append(tapered[k]);
            for (const TopoDS_Shape& s : kept)
                ftools.Append(s);
            if (ftools.IsEmpty()) {
                failed = true;
                return;
            }
            BRepAlgoAPI_Fuse fuse;
            fuse.SetArguments(fargs);
            fuse.SetTools(ftools);
            fuse.SetNonDestructive(Standard_True);
            fuse.Build(gkr_progress_range());
            if (!fuse.IsDone() || fuse.HasErrors()) {
                failed = true;
                return;
            }
            if (Handle(BRepTools_History) h = fuse.History(); !h.IsNull())
                hist->Merge(h);

            // Faces the cuts divided merge again; edges of the body's own stay, so faces that
            // were two on one surface before stay two.
            TopTools_IndexedMapOfShape fused_edges;
            TopExp::MapShapes(fuse.Shape(), TopAbs_EDGE, fused_edges);
            TopTools_MapOfShape keep;
            TopTools_IndexedMapOfShape root_edges;
            TopExp::MapShapes(root, TopAbs_EDGE, root_edges);
            for (int k = 1; k <= root_edges.Extent(); ++k)
                for (const TopoDS_Shape& im : images(hist, root_edges(k), fused_edges))
                    keep.Add(im);
            ShapeUpgrade_UnifySameDomain unify(fuse.Shape(), Standard_True, Standard_True, Standard_False);
            unify.SetSafeInputMode(Standard_True);
            unify.AllowInternalEdges(Standard_False);
            unify.KeepShapes(keep);
            unify.Build();
            hist->Merge(unify.History());
            result = unify.Shape();
            // A tilt that crosses the vent edge (a neutral plane across the face) splits it:
            // each piece borders a vent face of its own.
            TopTools_IndexedMapOfShape result_edges;
            TopExp::MapShapes(result, TopAbs_EDGE, result_edges);
            for (VentEdge& v : vents)
                v.pieces = images(hist, v.edge, result_edges);
            // The vent faces of one cut share its plane; a face is named through its
            // surface, so each gets a surface of its own.
            TopTools_IndexedMapOfShape root_faces, result_faces, kept_faces;
            TopExp::MapShapes(root, TopAbs_FACE, root_faces);
            TopExp::MapShapes(result, TopAbs_FACE, result_faces);
            for (int k = 1; k <= root_faces.Extent(); ++k)
                for (const TopoDS_Shape& im : images(hist, root_faces(k), result_faces))
                    kept_faces.Add(im);
            TopTools_IndexedDataMapOfShapeListOfShape faces_of_piece;
            TopExp::MapShapesAndAncestors(result, TopAbs_EDGE, TopAbs_FACE, faces_of_piece);
            TopTools_MapOfShape own;
            BRep_Builder bb;
            for (const VentEdge& v : vents)
                for (const TopoDS_Shape& piece : v.pieces) {
                    const int at = faces_of_piece.FindIndex(piece);
                    if (at == 0)
                        continue;
                    for (const TopoDS_Shape& f : faces_of_piece(at)) {
                        if (kept_faces.Contains(f) || !own.Add(f))
                            continue;
                        const TopoDS_Face& face = TopoDS::Face(f);
                        TopLoc_Location loc;
                        const Handle(Geom_Surface) s = BRep_Tool::Surface(face, loc);
                        bb.UpdateFace(face, Handle(Geom_Surface)::DownCast(s->Copy()), loc, BRep_Tool::Tolerance(face));
                    }
                }
            gkr_store_plane_pcurves(result);
        });
        if (gkr_interrupted())
            return outcome(GKR_INTERRUPT);
        if (err)
            return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
        if (unsupported)
            return outcome(GKR_NOT_SUPPORTED);
        if (failed || result.IsNull())
            return outcome(GKR_GEOMETRY_FAILED);
        if (gkr_check(result) != 0 || gkr_check_finite(result) != 0)
            return outcome(GKR_GEOMETRY_FAILED);

        for (const VentEdge& v : vents)
            if (!gkr_cast<EDGE>(gkr_entity_of(body, v.edge)))
                return outcome(GKR_GEOMETRY_FAILED);
        const std::vector<ENTITY*> before_faces = body->entities(GK_FACE);
        const std::unordered_set<ENTITY*> before(before_faces.begin(), before_faces.end());
        if (int e = gkr_update_body(body, result, hist.get(), {body}, GKR_LOCAL_OP))
            return outcome(e);

        // The vent faces: the new faces at each piece of a vent edge, which stays with the
        // untapered face; the pieces in their order along the edge.
        std::vector<std::pair<EDGE*, FACE*>> made;
        const int found = gkr_guard([&] {
            TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
            TopExp::MapShapesAndAncestors(gkr_body_root(body), TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
            std::unordered_set<FACE*> taken;
            std::vector<EDGE*> vent_entities;
            for (const VentEdge& v : vents) {
                std::vector<std::pair<double, EDGE*>> along;
                const BRepAdaptor_Curve c(v.edge);
                const gp_Pnt start = c.Value(c.FirstParameter());
                for (const TopoDS_Shape& piece : v.pieces)
                    if (EDGE* e = gkr_cast<EDGE>(gkr_entity_of(body, piece))) {
                        const BRepAdaptor_Curve pc(TopoDS::Edge(piece));
                        along.emplace_back(start.Distance(pc.Value(0.5 * (pc.FirstParameter() + pc.LastParameter()))), e);
                    }
                std::stable_sort(along.begin(), along.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& [d, e] : along)
                    vent_entities.push_back(e);
            }
            for (EDGE* e : vent_entities) {
                if (e->is_deleted() || e->body() != body)
                    continue;
                const int at = facesOfEdge.FindIndex(gkr_shape(e));
                if (at == 0)
                    continue;
                for (const TopoDS_Shape& f : facesOfEdge(at)) {
                    FACE* face = gkr_cast<FACE>(gkr_entity_of(body, f));
                    if (face && !before.count(face) && taken.insert(face).second)
                        made.emplace_back(e, face);
                }
            }
        });
        if (found || made.empty())
            return outcome(GKR_GEOMETRY_FAILED);
        for (int i = 0; i < n; ++i)
            if (faces[i]->is_deleted() || faces[i]->body() != body)
                return outcome(GKR_GEOMETRY_FAILED);
        if (gkr_vent_face_hook hook = gkr_vent_face_hook_set())
            for (const auto& [edge, face] : made)
                if (hook(edge, face) == 0)
                    return outcome(GKR_CHECK_FAILED);
        if (gkr_tweak_completion_hook hook = gkr_tweak_completion_hook_set(); hook && hook(body) == 0)
            return outcome(GKR_CHECK_FAILED);
        return outcome();
    });
}
