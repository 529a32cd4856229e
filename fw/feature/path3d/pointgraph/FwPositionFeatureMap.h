#pragma once
// The work points a point of a path may be tied to, with their points in part
// coordinates: what a path's input offers its editable graph.
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

#include <utility>
#include <vector>

class TsFwFeature;

using FwPositionFeatureMap = std::vector<std::pair<TsGePoint3d, DbRef<TsFwFeature>>>;
