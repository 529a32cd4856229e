#pragma once
// The edges the merges of faces keep (NO_MERGE_ATTRIB), as engine shapes.
#include <TopTools_MapOfShape.hxx>

#include <vector>

class BODY;
class BRepAlgoAPI_BuilderAlgo;

// The marked edges of a body, its own shapes.
void gkr_no_merge_edges(const BODY* body, TopTools_MapOfShape& keep);
// What the marked edges of the sources became in the operation's result.
void gkr_no_merge_results(BRepAlgoAPI_BuilderAlgo& op, const std::vector<const BODY*>& sources,
                          TopTools_MapOfShape& keep);
