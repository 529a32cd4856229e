/*
 * Runs the Open CASCADE splitter on a list of arguments; the single-shape form wraps its shape in
 * a list and goes the same way.
 */
#include "splitter.h"

#include "engine.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <Message_ProgressRange.hxx>

bool gkr_split(const TopTools_ListOfShape& args, const TopTools_ListOfShape& tools, TopoDS_Shape& result,
               Handle(BRepTools_History) & hist)
{
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(args);
    splitter.SetTools(tools);
    splitter.SetNonDestructive(Standard_True);
    splitter.Build(gkr_progress_range());
    if (!splitter.IsDone() || splitter.HasErrors())
        return false;
    // Both outputs are assigned only past the failure check, so a false return leaves the caller's
    // values alone.
    result = splitter.Shape();
    hist = splitter.History();
    return true;
}

bool gkr_split(const TopoDS_Shape& arg, const TopTools_ListOfShape& tools, TopoDS_Shape& result,
               Handle(BRepTools_History) & hist)
{
    TopTools_ListOfShape args;
    args.Append(arg);
    return gkr_split(args, tools, result, hist);
}
