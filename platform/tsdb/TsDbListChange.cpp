/*
 * Replays one insertion or removal on a container's id list or keyed entry list; both overloads
 * share a template and differ in how they recognise the member.
 */
#include <algorithm>
#include <tsdb/TsDbListChange.h>

namespace {

template <class List, class Same>
void applyChange(const TsDbListChange& c, List& list, typename List::value_type element, Same same)
{
    if (c.kind == TsDbListChange::kInsert) {
        // An index past the end is clamped: 7 in a list of 3 appends.
        list.insert(list.begin() + std::ptrdiff_t(std::min(c.index, list.size())), std::move(element));
        return;
    }
    // The recorded position is tried first, which spares a search.
    auto it = c.index < list.size() && same(list[c.index]) ? list.begin() + std::ptrdiff_t(c.index)
                                                            : std::find_if(list.begin(), list.end(), same);
    if (it != list.end())
        list.erase(it);
}

} // namespace

void TsDbListChange::applyTo(std::vector<TsDbObjectId>& ids) const
{
    applyChange(*this, ids, member, [&](const TsDbObjectId& id) { return id == member; });
}

void TsDbListChange::applyTo(std::vector<std::pair<std::string, TsDbObjectId>>& entries) const
{
    applyChange(*this, entries, {key, member},
                [&](const std::pair<std::string, TsDbObjectId>& e) { return e.second == member && e.first == key; });
}
