/*
 * Holds module-wide state shared by the solver callbacks and the write-back. Moved nodes collect
 * in one list, from which a group takes or drops those its predicate claims. The two scope classes
 * work by their lifetime and may nest.
 */
#include "sketch/SolvedMoves.h"

#include <algorithm>

namespace {
// Notes of groups never written back must not pile up without end.
constexpr std::size_t kMostNotes = std::size_t{1} << 20;
std::vector<TsDbObjectId> gMoved;
std::uint64_t gLost = 0;
int gChangedOnly = 0;
int gDimensionsDepth = 0;
std::uint64_t gDimensionsScope = 0, gDimensionsScopes = 0;
} // namespace

namespace sketchDcm {

void noteSolvedMove(const TsDbObjectId& node)
{
    if (node.isNull())
        return;
    // A full list is emptied whole. The raised count lets a caller that compares it before and
    // after see that notes are gone.
    if (gMoved.size() >= kMostNotes) {
        gMoved.clear();
        ++gLost;
    }
    gMoved.push_back(node);
}

void takeSolvedMoves(const std::function<bool(const TsDbObjectId&)>& mine, std::vector<TsDbObjectId>& out)
{
    // Unclaimed notes keep their order at the front; claimed ones gather at the back, to be moved
    // out.
    const auto others = std::stable_partition(gMoved.begin(), gMoved.end(),
                                              [&](const TsDbObjectId& id) { return !mine(id); });
    const std::size_t from = out.size();
    out.insert(out.end(), others, gMoved.end());
    gMoved.erase(others, gMoved.end());
    // Only the part just appended is sorted and freed of duplicates; earlier entries of out stay
    // untouched.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
}

void dropSolvedMoves(const std::function<bool(const TsDbObjectId&)>& mine)
{
    gMoved.erase(std::remove_if(gMoved.begin(), gMoved.end(), mine), gMoved.end());
}

std::uint64_t lostSolvedMoves() { return gLost; }

ChangedOnlyWriteBack::ChangedOnlyWriteBack() { ++gChangedOnly; }
ChangedOnlyWriteBack::~ChangedOnlyWriteBack() { --gChangedOnly; }
bool ChangedOnlyWriteBack::active() { return gChangedOnly > 0; }

ChangedDimensionsOnly::ChangedDimensionsOnly()
{
    // Only the outermost object draws a new number, so nested ones share its scope; 0 means no
    // scope is open.
    if (gDimensionsDepth++ == 0)
        gDimensionsScope = ++gDimensionsScopes;
}

ChangedDimensionsOnly::~ChangedDimensionsOnly()
{
    if (--gDimensionsDepth == 0)
        gDimensionsScope = 0;
}

std::uint64_t ChangedDimensionsOnly::scope() { return gDimensionsScope; }

} // namespace sketchDcm
