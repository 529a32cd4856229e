#pragma once
// The engine's splitter as every splitting operation here runs it: arguments cut by tools,
// both left untouched, the progress callback polled, the result's history kept.
#include <BRepTools_History.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

// Splits args by tools into result with its history; false when the engine fails
// (result and hist untouched then). Engine exceptions pass through to the caller's guard.
bool gkr_split(const TopTools_ListOfShape& args, const TopTools_ListOfShape& tools, TopoDS_Shape& result,
               Handle(BRepTools_History) & hist);
bool gkr_split(const TopoDS_Shape& arg, const TopTools_ListOfShape& tools, TopoDS_Shape& result,
               Handle(BRepTools_History) & hist);
