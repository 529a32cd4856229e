/*
 * Counts refused picks per prompt and turns each non-zero count into one message, whatever its
 * size, ahead of the general selection messages.
 */
#include "feature/localmod/FwEdgeSelSet.h"

#include "feature/localmod/FwEdgeSel.h"

#include "app/FwResources.h"

void FwEdgeSelSet::resetFilterStats()
{
    FwSelectionSet::resetFilterStats();
    mNotAnEdge = 0;
    mNoSubEntity = 0;
}

void FwEdgeSelSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    if (mNotAnEdge > 0)
        messages.push_back(fwResourceText(kNotAnEdgeMessage));
    if (mNoSubEntity > 0)
        messages.push_back(fwResourceText(kNoSubEntityMessage));
    FwSelectionSet::getFilterMessages(messages, single);
}

CI_Selection* FwEdgeSelSet::newSelection(const EntityType*) { return new FwEdgeSel; }
