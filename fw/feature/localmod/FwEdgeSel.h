#pragma once
// One edge picked for a fillet or chamfer: kept only when the pick lands on an
// edge of the active part's body.
#include <qit/CI_SelectionSet.h>

class EDGE;

class FwEdgeSel : public CI_Selection {
public:
    FwEdgeSel() = default;
    FwEdgeSel(const FwEdgeSel&) = default;
    FwEdgeSel& operator=(const FwEdgeSel&) = default;
    ~FwEdgeSel() override = default;

    CI_Selection* copy() const override { return new FwEdgeSel(*this); }
    // 1 keeps the pick: the general check passes and the pick's sub-entity is an
    // edge of the active part. A pick without a sub-entity marker, or on anything
    // else, is counted by an edge set and refused.
    int verifyCB(CI_SelectionSet* set, int& keep) override;
    // The kernel edge of the active part behind the pick (for a point over the
    // model, the edge nearest the view ray through it); false when it is none.
    bool getEdge(EDGE*& edge) const;
};
