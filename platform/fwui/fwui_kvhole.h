#pragma once
// KVHOLE: a drilled, counterbored or countersunk hole of the active part on a work
// point; and the hole's settings asked at the command line, which the hole edit
// (KVEDITFEAT Options) asks the same way.
#include <tsme/DbRef.h>

class TsEdCommandStack;
class TsFwHoleInput;
class TsFwParamScope;
class plane;

namespace Klvx::Fw {
struct HoleTerminationPick;
}

void registerKvHole(TsEdCommandStack* stack, const char* group);

// The kind, termination, thread and sizes asked into the record, its texts offered
// on Enter; 0 when answered, 5014 on cancel.
int askHoleSettings(TsFwHoleInput& record, const DbRef<TsFwParamScope>& scope);
// A termination face of the active part or a work plane picked; 0 when one is,
// 5014 on cancel, 5031 for a pick that gives none.
int pickHoleTerminationAtCommandLine(TsFwHoleInput& record, Klvx::Fw::HoleTerminationPick*& result);
