// Merging of same-domain neighbours after a boolean, and the curves of edges on planes
// stored with the shapes an operation makes.
#include "engine.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepLib.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

// The engine's own simplification also concatenates neighbouring free-form edges into
// one spline: the profile segments behind them would lose their identity (and their
// tags), and the merged spline's faces integrate badly, so a swept sheet with such a
// hole came out with the wrong volume. Free-form edges therefore stay as they are.
TopoDS_Shape gkr_simplify_result(BRepAlgoAPI_BuilderAlgo& op, Handle(BRepTools_History)& hist)
{
    ShapeUpgrade_UnifySameDomain usd(op.Shape(), Standard_True, Standard_True, Standard_False);
    if (op.FuzzyValue() > 0) usd.SetLinearTolerance(op.FuzzyValue());
    usd.SetSafeInputMode(op.NonDestructive());
    usd.AllowInternalEdges(Standard_False);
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
