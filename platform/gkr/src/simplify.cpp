// Merging of same-domain neighbours after a boolean, and the curves of edges on planes
// stored with the shapes an operation makes.
#include "engine.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepLib.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include "no_merge_keep.h"
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <vector>

namespace {
// Looser than the merge's own tolerances, so that a pair the merge might join is never
// passed over.
constexpr double kNear = 1e-5, kParallel = 1e-7;

Handle(Geom_Surface) basis_surface(const TopoDS_Face& f)
{
    TopLoc_Location loc;
    Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
        s = t->BasisSurface();
    if (!s.IsNull() && !loc.IsIdentity())
        s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
    return s;
}
Handle(Geom_Curve) basis_curve(const TopoDS_Edge& e)
{
    TopLoc_Location loc;
    double a, b;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, a, b);
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = t->BasisCurve();
    if (!c.IsNull() && !loc.IsIdentity())
        c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
    return c;
}
bool same_axis(const gp_Ax1& a, const gp_Ax1& b)
{
    return a.IsParallel(b, kParallel) && gp_Lin(a).Distance(b.Location()) <= kNear;
}

// Whether the merge could join two neighbouring faces: false only where their surfaces
// are of two different elementary kinds, or of one kind but apart.
bool faces_may_merge(const TopoDS_Face& f1, const TopoDS_Face& f2)
{
    Handle(Geom_Surface) s1 = basis_surface(f1), s2 = basis_surface(f2);
    if (s1.IsNull() || s2.IsNull() || s1 == s2)
        return true;
    auto kind = [](const Handle(Geom_Surface) & s) {
        if (s->IsKind(STANDARD_TYPE(Geom_Plane)))
            return 1;
        if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
            return 2;
        if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)))
            return 3;
        if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)))
            return 4;
        if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
            return 5;
        return 0;
    };
    const int k1 = kind(s1), k2 = kind(s2);
    if (k1 == 0 || k2 == 0)
        return true;
    if (k1 != k2)
        return false;
    if (k1 == 1) {
        const gp_Pln p1 = Handle(Geom_Plane)::DownCast(s1)->Pln(), p2 = Handle(Geom_Plane)::DownCast(s2)->Pln();
        return p1.Axis().IsParallel(p2.Axis(), kParallel) && p1.Distance(p2.Location()) <= kNear;
    }
    if (k1 == 2) {
        const gp_Cylinder c1 = Handle(Geom_CylindricalSurface)::DownCast(s1)->Cylinder();
        const gp_Cylinder c2 = Handle(Geom_CylindricalSurface)::DownCast(s2)->Cylinder();
        return same_axis(c1.Axis(), c2.Axis()) && std::fabs(c1.Radius() - c2.Radius()) <= kNear;
    }
    return true;
}

// Whether the merge could join two edges meeting at a vertex of their own: false only
// for two lines or two circles apart, or a line and a circle.
bool edges_may_merge(const TopoDS_Edge& e1, const TopoDS_Edge& e2)
{
    Handle(Geom_Curve) c1 = basis_curve(e1), c2 = basis_curve(e2);
    if (c1.IsNull() || c2.IsNull() || c1 == c2)
        return true;
    auto l1 = Handle(Geom_Line)::DownCast(c1), l2 = Handle(Geom_Line)::DownCast(c2);
    auto r1 = Handle(Geom_Circle)::DownCast(c1), r2 = Handle(Geom_Circle)::DownCast(c2);
    if (!l1.IsNull() && !l2.IsNull())
        return same_axis(l1->Position(), l2->Position());
    if (!r1.IsNull() && !r2.IsNull())
        return r1->Axis().IsParallel(r2->Axis(), kParallel) && r1->Location().Distance(r2->Location()) <= kNear &&
               std::fabs(r1->Radius() - r2->Radius()) <= kNear;
    if ((!l1.IsNull() || !r1.IsNull()) && (!l2.IsNull() || !r2.IsNull()))
        return false;
    return true;
}

// Whether merging same-domain neighbours could change the boolean's result, given a blank
// that had none: only a pair of faces or edges the boolean made or changed (or a vertex whose
// edges changed) can be joined.
bool may_merge(const TopoDS_Shape& result, const TopoDS_Shape& blank)
{
    TopTools_IndexedMapOfShape old_faces, old_edges;
    TopExp::MapShapes(blank, TopAbs_FACE, old_faces);
    TopExp::MapShapes(blank, TopAbs_EDGE, old_edges);
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces, vertex_edges, old_vertex_edges;
    TopExp::MapShapesAndUniqueAncestors(result, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    for (int i = 1; i <= edge_faces.Extent(); ++i) {
        std::vector<TopoDS_Face> faces;
        for (const TopoDS_Shape& f : edge_faces(i))
            faces.push_back(TopoDS::Face(f));
        for (size_t a = 0; a < faces.size(); ++a)
            for (size_t b = a + 1; b < faces.size(); ++b)
                if (!faces[a].IsSame(faces[b]) && !(old_faces.Contains(faces[a]) && old_faces.Contains(faces[b])) &&
                    faces_may_merge(faces[a], faces[b]))
                    return true;
    }
    TopExp::MapShapesAndUniqueAncestors(result, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
    TopExp::MapShapesAndUniqueAncestors(blank, TopAbs_VERTEX, TopAbs_EDGE, old_vertex_edges);
    for (int i = 1; i <= vertex_edges.Extent(); ++i) {
        const TopTools_ListOfShape& edges = vertex_edges(i);
        if (edges.Extent() != 2)
            continue;
        const TopoDS_Edge& e1 = TopoDS::Edge(edges.First());
        const TopoDS_Edge& e2 = TopoDS::Edge(edges.Last());
        const TopTools_ListOfShape* before = old_vertex_edges.Seek(vertex_edges.FindKey(i));
        if (old_edges.Contains(e1) && old_edges.Contains(e2) && before && before->Extent() == 2)
            continue;
        if (edges_may_merge(e1, e2))
            return true;
    }
    return false;
}
} // namespace

// The engine's own simplification also concatenates neighbouring free-form edges into
// one spline: the profile segments behind them would lose their identity (and their
// tags), and the merged spline's faces integrate badly, so a swept sheet with such a
// hole came out with the wrong volume. Free-form edges therefore stay as they are.
TopoDS_Shape gkr_simplify_result(BRepAlgoAPI_BuilderAlgo& op, Handle(BRepTools_History) & hist,
                                 const TopoDS_Shape* merged_blank, const std::vector<const BODY*>& sources)
{
    // A blank whose neighbours were merged keeps none to merge: only what the boolean made
    // or changed can be, and where nothing can, the result stands as the boolean made it.
    if (merged_blank && !merged_blank->IsNull() && !may_merge(op.Shape(), *merged_blank)) {
        hist = op.History();
        if (hist.IsNull())
            hist = new BRepTools_History;
        return op.Shape();
    }
    ShapeUpgrade_UnifySameDomain usd(op.Shape(), Standard_True, Standard_True, Standard_False);
    if (op.FuzzyValue() > 0) usd.SetLinearTolerance(op.FuzzyValue());
    usd.SetSafeInputMode(op.NonDestructive());
    usd.AllowInternalEdges(Standard_False);
    TopTools_MapOfShape keep;
    gkr_no_merge_results(op, sources, keep);
    if (!keep.IsEmpty())
        usd.KeepShapes(keep);
    usd.Build();
    hist = op.History();
    if (hist.IsNull()) hist = new BRepTools_History;
    hist->Merge(usd.History());
    return usd.Shape();
}

// The engine projects an edge onto a plane whenever it needs the edge's curve on a planar
// face that does not store one, and its non-destructive boolean stores none on its
// arguments: every later boolean, check and classification projected each edge of a
// planar face again (a plate's holes once per cut). The stored curve is the projection the
// engine would make anyway, so an earlier state sharing the edge keeps its meaning.
void gkr_store_plane_pcurves(const TopoDS_Shape& s)
{
    for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face& f = TopoDS::Face(fx.Current());
        TopLoc_Location loc;
        Handle(Geom_Surface) surf = BRep_Tool::Surface(f, loc);
        if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surf); !trimmed.IsNull())
            surf = trimmed->BasisSurface();
        if (Handle(Geom_Plane)::DownCast(surf).IsNull())
            continue;
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
            BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(ex.Current()), f);
    }
}
