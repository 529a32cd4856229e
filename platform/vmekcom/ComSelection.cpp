/*
 * Refuses picks of entities that are gone and turns the counts of refused picks into messages.
 * Counts build up through countFiltered, are read by getFilterMessages and stay until
 * resetFilterStats, so reading them does not clear them.
 */
#include "ComSelection.h"

#include <tsdb/TsDbObject.h>

#include <climits>

int ComSelection::verifyCB(CI_SelectionSet* set, int& keep)
{
    if (!entity.isNull()) {
        TsDbObject* obj = nullptr;
        // An erased entity is refused without being opened; otherwise the open is only a test,
        // closed again at once.
        if (entity.isErased() || tsdbOpenObject(obj, entity, TsDb::kForRead) != Tsrn::eOk) {
            keep = 0;
            return 0;
        }
        obj->close();
    }
    return CI_Selection::verifyCB(set, keep);
}

void ComSelectionSet::countFiltered(Statistic statistic, int n)
{
    if (statistic < 0 || statistic >= kStatisticCount || n <= 0)
        return;
    int& count = mStats[static_cast<std::size_t>(statistic)];
    // Compares before adding so the sum cannot overflow: at INT_MAX - 2, adding 5 gives INT_MAX.
    count = n > INT_MAX - count ? INT_MAX : count + n;
}

int ComSelectionSet::filterStat(Statistic statistic) const
{
    return statistic >= 0 && statistic < kStatisticCount ? mStats[static_cast<std::size_t>(statistic)] : 0;
}

void ComSelectionSet::resetFilterStats()
{
    CI_SelectionSet::resetFilterStats();
    mStats.fill(0);
}

void ComSelectionSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    CI_SelectionSet::getFilterMessages(messages, single);
    struct Texts {
        const char* one;
        const char* many; // after the count
    };
    // Rows must follow the order of Statistic, which indexes them. A first-row count of 3 gives "3
    // picks were not on the active part.", or the singular text when single is nonzero.
    static constexpr Texts kTexts[kStatisticCount] = {
        {"The pick is not on the active part.", " picks were not on the active part."},
        {"That feature is already selected.", " features were already selected."},
        {"That feature is not of a kind this selection takes.", " features were not of a kind this selection takes."},
        {"That sketch geometry belongs to no profile.", " sketch entities belong to no profile."},
    };
    for (int i = 0; i < kStatisticCount; ++i) {
        const int n = mStats[static_cast<std::size_t>(i)];
        if (n == 1 || (n > 1 && single != 0))
            messages.emplace_back(kTexts[i].one);
        else if (n > 1)
            messages.push_back(std::to_string(n) + kTexts[i].many);
    }
}

CI_Selection* ComSelectionSet::newSelection(const EntityType*) { return new ComSelection; }
