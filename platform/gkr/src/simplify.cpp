// Merging of same-domain neighbours after a boolean.
#include "engine.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepTools_History.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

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
