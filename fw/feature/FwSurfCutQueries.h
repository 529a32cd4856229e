#pragma once
// What a surface cut tells the update engine and the part model, which cannot see its
// class: the kernel bodies whose history a failed compute must keep (its stored body
// and its host surface's body), the marking and watching of its surface after a copy,
// and showing the surface again. The surface-cut class installs the answers; without
// them nothing is a surface cut.
#include <tsdb/TsDbObjectId.h>

class BODY;

namespace FwSurfCutQueries {
using HistoryBodiesFcn = bool (*)(const TsDbObjectId& feature, BODY*& stored, BODY*& host);
using PlantFcn = bool (*)(const TsDbObjectId& feature);
using UnblankFcn = bool (*)(const TsDbObjectId& feature);
void install(HistoryBodiesFcn bodies, PlantFcn plant, UnblankFcn unblank);
// False for anything but a surface cut.
bool historyBodies(const TsDbObjectId& feature, BODY*& stored, BODY*& host);
// Marks the surface "VMEK_NO_VIS" and plants the reactor; false for anything else.
bool plantReactor(const TsDbObjectId& feature);
bool unblank(const TsDbObjectId& feature);
} // namespace FwSurfCutQueries
