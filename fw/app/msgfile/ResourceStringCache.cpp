/*
 * Answers a string from a process-wide map and asks the loader only on a miss, keeping what is not
 * empty. Replacing the loader leaves cached texts as they are.
 */
#include "ResourceStringCache.h"

#include <map>

namespace {

std::string noStrings(unsigned) { return std::string(); }

struct State {
    std::map<unsigned, std::string> texts;
    ResourceStringCache::Loader loader = noStrings;
};

State& state()
{
    static State s;
    return s;
}

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

}  // namespace

const std::string& ResourceStringCache::get(unsigned id)
{
    State& s = state();
    auto it = s.texts.find(id);
    if (it != s.texts.end())
        return it->second;
    std::string text = s.loader(id);
    if (text.empty())
        return emptyText();  // not cached: the next call asks the string table again
    // Map entries do not move on later insertions, so the reference holds until clear().
    return s.texts.emplace(id, std::move(text)).first->second;
}

void ResourceStringCache::setLoader(Loader loader) { state().loader = loader ? loader : noStrings; }

void ResourceStringCache::clear() { state().texts.clear(); }
