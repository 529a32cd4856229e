#pragma once
// The candidates of a face termination that meets the tool body in more than
// one place: how many there are, which one is chosen and the edges outlining
// each. Held by a trim body, which owns it.
#include "depmgr/FwStatus.h"

#include <gkr/entity_list.h>
#include <tsme/DbRef.h>

#include <vector>

class TsFwPart;
class TsFwTrimBrep;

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
    TsFwIntersectionGraphs(int candidates, TsFwTrimBrep* owner) : TsFwIntersectionGraphs(candidates) { mpOwner = owner; }
    // A set of `count` empty candidates for the trim body; 6 when memory runs out.
    static Fw::Status make(int count, TsFwTrimBrep* owner, TsFwIntersectionGraphs*& result);
    TsFwTrimBrep* owner() const { return mpOwner; }
    int numberOfIntersectionGraphs() const { return numberOfCandidates(); }
    int getUserSelectedIntersectionGraphIndex() const { return mSelected; }
    // Appends the edges to candidate i; 5032 when i is not below the count.
    Fw::Status setIntersectionGraphEdgesAtIndex(int index, const ENTITY_LIST& edges);
    // Empties `edges` and copies candidate i's into it; 5032 when i is not below the count.
    Fw::Status getIntersectionGraphEdgesAtIndex(int index, ENTITY_LIST& edges) const;
    // Stores the choice and makes it the owner's chosen candidate (setLoop); 5032 out of range.
    Fw::Status setUserSelectedIntersectionGraph(int index);
    // Forgets the edge lists (count 0, nothing selected).
    void clearIntersectionEdges();
    // Switches the held edges between the part's logical and physical body.
    virtual Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical);

private:
    std::vector<ENTITY_LIST> mEdges;
    int mSelected = -1;
    TsFwTrimBrep* mpOwner = nullptr; // not owned
};
