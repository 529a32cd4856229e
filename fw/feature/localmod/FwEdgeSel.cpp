/*
 * Decides whether a pick is an edge the blend commands can use, by resolving it to a kernel edge,
 * and reports the reason of a refusal to the edge set that asked.
 */
#include "feature/localmod/FwEdgeSel.h"

#include "feature/localmod/FwEdgeSelSet.h"

#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"
#include "select/FwSelectionSet.h"
#include "select/FwTopologyPick.h"

int FwEdgeSel::verifyCB(CI_SelectionSet* set, int& keep)
{
    keep = 0;
    int generalKeep = 0;
    // A pick the general check refuses is not counted here; keep stays 0 because that check writes
    // to its own variable.
    if (CI_Selection::verifyCB(set, generalKeep) == 0)
        return 0;
    // Null for another kind of set: the pick is then judged the same, but no reason is counted.
    auto* edges = dynamic_cast<FwEdgeSelSet*>(set);
    if (marker < 0) {
        if (edges != nullptr)
            edges->countNoSubEntity();
        return 0;
    }
    EDGE* edge = nullptr;
    if (getEdge(edge)) {
        keep = 1;
        return 1;
    }
    if (edges != nullptr)
        edges->countNotAnEdge();
    return 0;
}

bool FwEdgeSel::getEdge(EDGE*& edge) const
{
    edge = nullptr;
    TsFwPickList picks;
    convCISel2TsFwPickList(*this, picks);
    TsFwPartInstance instance;
    // A point over the model names no edge: the active part's edge nearest the
    // view ray through it is the one picked.
    if (picks.records.empty() && entity.isNull())
        return getEdgeUnderPickPoint(picks.pickPoint, edge, instance, 255, 1) == Fw::eOk && edge != nullptr;
    return getEdgeFromPick(picks, edge, instance, 255, 1, 0) == Fw::eOk && edge != nullptr;
}
