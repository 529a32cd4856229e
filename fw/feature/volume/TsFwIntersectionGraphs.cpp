#include "feature/volume/TsFwIntersectionGraphs.h"

#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"

ENTITY_LIST* TsFwIntersectionGraphs::candidateEdges(int i)
{
    return i >= 0 && i < numberOfCandidates() ? &mEdges[static_cast<size_t>(i)] : nullptr;
}

const ENTITY_LIST* TsFwIntersectionGraphs::candidateEdges(int i) const
{
    return i >= 0 && i < numberOfCandidates() ? &mEdges[static_cast<size_t>(i)] : nullptr;
}

Fw::Status TsFwIntersectionGraphs::convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical)
{
    if (toLogical == 0)
        return Fw::Status(0); // the model body's own edges stand for themselves
    FwPartRead p(part.id());
    if (!p)
        return Fw::Status(5000);
    for (ENTITY_LIST& list : mEdges) {
        ENTITY_LIST converted;
        for (int i = 0; i < list.count(); ++i)
            if (list[i] != nullptr)
                converted.add(p->toLogical(list[i]));
        list = converted;
    }
    return Fw::Status(0);
}
