#pragma once
// What a combine feature (a parametric boolean) tells the feature code: the
// offset transform of its tool part and the instance that shows the tool part.
// The combine class installs the answers; without them a combine adds no
// transform and shows no tool part.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

#include <vector>

class TsFwPartInstance;

namespace FwCombineQueries {
using OffsetTransformFcn = bool (*)(const TsDbObjectId& combine, TsGeMatrix3d& m);
using ToolBodyInstFcn = bool (*)(const TsDbObjectId& combine, TsFwPartInstance& instance);
void install(OffsetTransformFcn offset, ToolBodyInstFcn toolBodyInst);
bool offsetTransform(const TsDbObjectId& combine, TsGeMatrix3d& m);
// The stored tool instance (not rebuilt from its path); false for anything but a
// combine that opens.
bool toolBodyInst(const TsDbObjectId& combine, TsFwPartInstance& instance);

// The placement through a chain of combines (a part combined into a part that
// is itself combined): the offsets multiplied from the last link to the first.
// A null or erased link ends the walk with the identity (0); a link that is no
// combine gives 1000 and the identity.
int chainTransform(const std::vector<TsDbObjectId>& chain, TsGeMatrix3d& out);

// The stored blank instance, and the two replacements: a status of the
// combine (0, or 5000 for a blank instance of another part), 1008 for anything
// but a combine that opens, 1002 (not offered) while no combine class is loaded.
using BlankBodyInstFcn = bool (*)(const TsDbObjectId& combine, TsFwPartInstance& instance);
using SetToolFcn = int (*)(const TsDbObjectId& combine, const TsFwPartInstance& instance, bool queueUpdate,
                           bool notify);
using SetBaseFcn = int (*)(const TsDbObjectId& combine, const TsFwPartInstance& instance);
void installInstanceEdits(BlankBodyInstFcn blankBodyInst, SetToolFcn setTool, SetBaseFcn setBase);
bool blankBodyInst(const TsDbObjectId& combine, TsFwPartInstance& instance);
int setToolBodyInst(const TsDbObjectId& combine, const TsFwPartInstance& instance, bool queueUpdate, bool notify);
int setBlankBodyInst(const TsDbObjectId& combine, const TsFwPartInstance& instance);
} // namespace FwCombineQueries
