/*
 * Holds a flat list of command name and item pairs that one part of the program fills and a
 * command later reads. Names are matched without regard to case, and reading does not consume
 * anything, so the taker has to call clear() or the same items are found on the next run.
 */
#include "CommandData.h"

#include <algorithm>
#include <strings.h>

namespace {
// A null name matches nothing, so has(nullptr) is false and clear(nullptr) removes nothing.
bool sameCommand(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }
} // namespace

CommandData& CommandData::cmdData()
{
    static CommandData store;
    return store;
}

void CommandData::add(const char* cmdName, const Item& item)
{
    if (cmdName)
        mEntries.push_back(Entry{cmdName, item});
}

void CommandData::addObjectId(const char* cmdName, const TsDbObjectId& id)
{
    Item item;
    item.kind = kObjectId;
    item.id = id;
    add(cmdName, item);
}

std::vector<CommandData::Item> CommandData::items(const char* cmdName, Kind kind) const
{
    // The result holds copies, so it stays valid after clear() or further add() calls.
    std::vector<Item> out;
    for (const Entry& e : mEntries)
        if (sameCommand(e.cmd, cmdName) && e.item.kind == kind)
            out.push_back(e.item);
    return out;
}

bool CommandData::has(const char* cmdName) const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return sameCommand(e.cmd, cmdName); });
}

void CommandData::clear(const char* cmdName)
{
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                  [&](const Entry& e) { return sameCommand(e.cmd, cmdName); }),
                   mEntries.end());
}

void CommandData::clearAll() { mEntries.clear(); }
