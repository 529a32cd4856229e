// The first stage of a boolean: where two bodies meet, found without changing either.
#include "engine.h"

#include <BOPAlgo_PaveFiller.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRep_Builder.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include <gkr/api.h>
#include <gkr/stages.h>

// Intersects the world-space shapes of two bodies and returns their section curves as a new body
// of wires. Both shapes are fetched, intersected once by a pave filler, and the section's edges
// are chained into wires gathered in one compound. A null shape on either side skips the
// intersection, and a body is still made from the empty compound. The output is set only in the
// last step, so an earlier failure leaves it null.
outcome bool_stage_one(BODY* tool, BODY* blank, BODY*& graph)
{
    graph = nullptr;
    if (!tool || !blank)
        return outcome(GKR_NULL_ARGUMENT);
    if (tool == blank || tool->is_deleted() || blank->is_deleted())
        return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        int err = 0;
        const TopoDS_Shape a = gkr_body_world(blank, &err);
        if (err)
            return outcome(err);
        const TopoDS_Shape t = gkr_body_world(tool, &err);
        if (err)
            return outcome(err);
        TopoDS_Compound wires;
        BRep_Builder builder;
        builder.MakeCompound(wires);
        // A return inside the guarded lambda leaves only the lambda, so failures the engine
        // reports by status travel out through this flag.
        bool failed = false;
        if (!a.IsNull() && !t.IsNull()) {
            if (int e = gkr_guard([&] {
                    // One intersection of the arguments, kept apart from them (non-destructive),
                    // which the section reads; the later stages are to read the same one.
                    BOPAlgo_PaveFiller filler;
                    TopTools_ListOfShape args;
                    args.Append(a);
                    args.Append(t);
                    filler.SetArguments(args);
                    filler.SetNonDestructive(Standard_True);
                    filler.Perform(gkr_progress_range());
                    if (filler.HasErrors()) {
                        failed = true;
                        return;
                    }
                    // The final False holds the computation back until Build, which runs it with a
                    // progress range.
                    BRepAlgoAPI_Section section(a, t, filler, Standard_False);
                    section.Build(gkr_progress_range());
                    if (!section.IsDone() || section.HasErrors()) {
                        failed = true;
                        return;
                    }
                    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
                    for (TopExp_Explorer x(section.Shape(), TopAbs_EDGE); x.More(); x.Next())
                        edges->Append(x.Current());
                    // Finding no edges is not a failure: the flag stays false and the compound
                    // stays empty.
                    if (edges->IsEmpty())
                        return;
                    Handle(TopTools_HSequenceOfShape) chained;
                    // Edges are joined where their ends lie within 1e-6; False means they need not
                    // share a vertex.
                    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-6, Standard_False, chained);
                    for (int i = 1; i <= chained->Length(); ++i)
                        builder.Add(wires, chained->Value(i));
                }))
                return outcome(e);
            // Tested before the flag, so an interrupted run that also set it reports
            // GKR_INTERRUPT.
            if (gkr_interrupted())
                return outcome(GKR_INTERRUPT);
            if (failed)
                return outcome(GKR_BOOLEAN_FAILED);
        }
        // Bodies that do not meet leave a body without wires.
        graph = gkr_make_body(wires);
        return outcome(graph ? 0 : GKR_GEOMETRY_FAILED);
    });
}
