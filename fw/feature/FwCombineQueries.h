#pragma once
// What a combine feature (a parametric boolean) tells the feature code: the
// offset transform of its tool part and the instance that shows the tool part.
// The combine class installs the answers; without them a combine adds no
// transform and shows no tool part.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

class TsFwPartInstance;

namespace FwCombineQueries {
using OffsetTransformFcn = bool (*)(const TsDbObjectId& combine, TsGeMatrix3d& m);
using ToolBodyInstFcn = bool (*)(const TsDbObjectId& combine, TsFwPartInstance& instance);
void install(OffsetTransformFcn offset, ToolBodyInstFcn toolBodyInst);
bool offsetTransform(const TsDbObjectId& combine, TsGeMatrix3d& m);
bool toolBodyInst(const TsDbObjectId& combine, TsFwPartInstance& instance);
} // namespace FwCombineQueries
