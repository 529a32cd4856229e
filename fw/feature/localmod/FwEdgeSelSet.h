#pragma once
// The edges a fillet or chamfer command asks for. It counts the refused picks
// of the current prompt, by reason, and tells them on the command line.
#include "select/FwSelectionSet.h"

class FwEdgeSelSet : public FwSelectionSet {
public:
    // Resource messages of the two reasons.
    static constexpr unsigned kNotAnEdgeMessage = 1125;
    static constexpr unsigned kNoSubEntityMessage = 1126;

    using FwSelectionSet::FwSelectionSet;

    void resetFilterStats() override;
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;

    // A pick on something that is no edge of the active part.
    void countNotAnEdge() { ++mNotAnEdge; }
    // A pick that carries no sub-entity marker.
    void countNoSubEntity() { ++mNoSubEntity; }
    int notAnEdgeCount() const { return mNotAnEdge; }
    int noSubEntityCount() const { return mNoSubEntity; }

private:
    int mNotAnEdge = 0;
    int mNoSubEntity = 0;
};
