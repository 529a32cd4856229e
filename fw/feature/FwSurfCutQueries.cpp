/*
 * Passes three questions about a feature to functions installed together, each answering false
 * while its function is null.
 */
#include "feature/FwSurfCutQueries.h"

namespace FwSurfCutQueries {

namespace {
HistoryBodiesFcn gBodies = nullptr;
PlantFcn gPlant = nullptr;
UnblankFcn gUnblank = nullptr;
} // namespace

void install(HistoryBodiesFcn bodies, PlantFcn plant, UnblankFcn unblank)
{
    gBodies = bodies;
    gPlant = plant;
    gUnblank = unblank;
}

bool historyBodies(const TsDbObjectId& feature, BODY*& stored, BODY*& host)
{
    // Cleared before the call, so both bodies are null even when nothing is installed.
    stored = host = nullptr;
    return gBodies != nullptr && gBodies(feature, stored, host);
}

bool plantReactor(const TsDbObjectId& feature) { return gPlant != nullptr && gPlant(feature); }

bool unblank(const TsDbObjectId& feature) { return gUnblank != nullptr && gUnblank(feature); }

} // namespace FwSurfCutQueries
