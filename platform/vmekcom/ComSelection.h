#pragma once
// The common bases of the product family's selections and selection sets: what a
// selection set counts while it refuses picks, and the messages it turns the counts
// into when the prompt ends.
#include <qit/CI_SelectionSet.h>

#include <array>
#include <string>
#include <vector>

// A selection that refuses a pick of an entity no longer in the drawing (erased, or
// not to be opened); a point pick without an entity passes to the set's verify.
class ComSelection : public CI_Selection {
public:
    CI_Selection* copy() const override { return new ComSelection(*this); }
    int verifyCB(CI_SelectionSet* set, int& keep) override;
};

class ComSelectionSet : public CI_SelectionSet {
public:
    // Why picks were refused, in the order of their messages.
    enum Statistic {
        kNotOnActivePart,     // a pick not on the active part
        kDuplicateFeature,    // a feature the set already holds
        kFailedFeatureFilter, // a feature of a kind the set does not take
        kNotInProfile,        // sketch geometry that belongs to no profile
        kStatisticCount
    };

    using CI_SelectionSet::CI_SelectionSet;

    // Counts refused picks (n may be more than one; the count stops at INT_MAX).
    void countFiltered(Statistic statistic, int n = 1);
    int filterStat(Statistic statistic) const;
    void resetFilterStats() override;
    // The toolkit's messages, then one per statistic that counted: the singular text
    // for a count of 1, or for any count when single is nonzero; else the plural with
    // the count.
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    CI_Selection* newSelection(const EntityType* type) override;

private:
    std::array<int, kStatisticCount> mStats{};
};
