#pragma once
// The candidates of a face termination that meets the tool body in more than
// one place: how many there are, which one is chosen and the edges outlining
// each. Held by a trim body, which owns it.
#include "depmgr/FwStatus.h"

#include <gkr/entity_list.h>
#include <tsme/DbRef.h>

#include <vector>

class TsFwPart;

class TsFwIntersectionGraphs {
public:
    explicit TsFwIntersectionGraphs(int candidates = 0) : mEdges(candidates > 0 ? candidates : 0) {}
    virtual ~TsFwIntersectionGraphs() = default;

    int numberOfCandidates() const { return static_cast<int>(mEdges.size()); }
    int selectedIndex() const { return mSelected; }
    void setSelectedIndex(int index) { mSelected = index; }
    // The edges outlining candidate i (null out of range).
    ENTITY_LIST* candidateEdges(int i);
    const ENTITY_LIST* candidateEdges(int i) const;
    // Switches the held edges between the part's logical and physical body.
    virtual Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical);

private:
    std::vector<ENTITY_LIST> mEdges;
    int mSelected = -1;
};
