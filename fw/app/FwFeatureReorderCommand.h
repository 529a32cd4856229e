#pragma once
// The feature reorder command: the feature to move and the feature at whose
// place it goes, from the command data "KVREORDFEAT" or picked by the user,
// handed to the reorder of the feature core. Exported for the product's
// user-interface module.
#include "select/FwSelectionSet.h"

#include <string>
#include <vector>

void onFeatureReorder();

class TsFwFeature;
class TsFwReorderSelectionSet;

namespace FwReorder {
// Whether the field takes the feature a pick gave (null: the pick gave none):
// the first field takes any feature as the one to move; the second one that
// differs from it and that it may be moved to. A refusal adds message 1002
// to the field's filter messages. 1 taken, 0 refused.
int verifyFeature(TsFwReorderSelectionSet& field, CI_Selection& selection, const DbRef<TsFwFeature>& feature);
} // namespace FwReorder

// A field of the reorder command: index 0 picks the feature to move, index 1
// the destination. A refused pick adds the resource message 1002 to the
// field's filter messages.
class TsFwReorderSelectionSet : public FwSelectionSet {
public:
    TsFwReorderSelectionSet(int index, const char* prompt, const char* name);
    int goingToNextCB() override;
    void resetFilterStats() override;
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;

    int index() const { return mIndex; }
    void addFilterMessage(const std::string& text) { mExtraMessages.push_back(text); }

private:
    int mIndex;
    std::vector<std::string> mExtraMessages;
};
