#include "fwui_kvsketch.h"

#include "sketch/commands/FwModifyDimension.h"

#include <tsrn/TsEdCommandStack.h>

namespace {
// KVMODDIM: pick a sketch dimension, type its new value; the sketches follow.
void cmdKvModDim() { onModDimTDS(); }
} // namespace

void registerKvSketch(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVMODDIM", "KVMODDIM", TsRx::kModal, &cmdKvModDim);
}
