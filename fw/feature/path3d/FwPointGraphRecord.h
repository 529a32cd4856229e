#pragma once
#include <cstdint>

#include <tsdb/TsDbDwgFiler.h>

class TsFwParametricPointDAG;
class TsFwSpecificPath3d;

// The record of a path kept as a point graph (polyline and spline paths): after the
// specific path's fields, the compute status and then the graph, in file and undo
// filers only.
namespace FwPointGraphRecord {

Tsrn::ErrorStatus write(TsDbDwgFiler* filer, std::int32_t computeStatus, const TsFwParametricPointDAG& graph);

// Reads the status (anything but 0 and 5067 reads as 5000) and the graph into `graph`,
// owned by `owner`. `damaged` tells a graph that could not be read: the caller leaves
// its path without points, so the drawing opens and the path's update fails.
Tsrn::ErrorStatus read(TsDbDwgFiler* filer, const TsFwSpecificPath3d* owner, TsFwParametricPointDAG& graph,
                       std::int32_t& computeStatus, bool& damaged);

} // namespace FwPointGraphRecord
