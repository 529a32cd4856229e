/*
 * Keeps one edge list per candidate, so the number of lists is the number of candidates. The
 * indexed setter and getter both go through candidateEdges and turn its null into 5032. Choosing a
 * candidate stores the index here first and then passes it to the owning trim body.
 */
#include "feature/volume/TsFwIntersectionGraphs.h"

#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"
#include "feature/volume/TsFwTrimBrep.h"

#include <new>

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
    // Each list is rebuilt through the part's mapping and swapped in whole, so null entries drop
    // out.
    for (ENTITY_LIST& list : mEdges) {
        ENTITY_LIST converted;
        for (int i = 0; i < list.count(); ++i)
            if (list[i] != nullptr)
                converted.add(p->toLogical(list[i]));
        list = converted;
    }
    return Fw::Status(0);
}

Fw::Status TsFwIntersectionGraphs::make(int count, TsFwTrimBrep* owner, TsFwIntersectionGraphs*& result)
{
    result = new (std::nothrow) TsFwIntersectionGraphs(count, owner);
    return result == nullptr ? Fw::Status(6) : Fw::Status(0);
}

Fw::Status TsFwIntersectionGraphs::setIntersectionGraphEdgesAtIndex(int index, const ENTITY_LIST& edges)
{
    ENTITY_LIST* list = candidateEdges(index);
    if (list == nullptr)
        return Fw::Status(5032);
    list->add(edges);
    return Fw::Status(0);
}

Fw::Status TsFwIntersectionGraphs::getIntersectionGraphEdgesAtIndex(int index, ENTITY_LIST& edges) const
{
    const ENTITY_LIST* list = candidateEdges(index);
    if (list == nullptr)
        return Fw::Status(5032);
    edges.clear();
    edges.add(*list);
    return Fw::Status(0);
}

Fw::Status TsFwIntersectionGraphs::setUserSelectedIntersectionGraph(int index)
{
    // With 3 candidates the indices 0 to 2 pass. The value -1 for no choice is refused, so this
    // call cannot undo a choice.
    if (index < 0 || index >= numberOfCandidates())
        return Fw::Status(5032);
    mSelected = index;
    // setLoop releases this set: nothing of it may be touched afterwards.
    return mpOwner != nullptr ? mpOwner->setLoop(index) : Fw::Status(0);
}

void TsFwIntersectionGraphs::clearIntersectionEdges()
{
    // With no lists left every index is out of range, and nothing here grows the vector again.
    mEdges.clear();
    mSelected = -1;
}
