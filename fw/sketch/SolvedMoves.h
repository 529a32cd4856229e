#pragma once
// The geometry nodes the solver moved, so that writing a group back can visit
// only those (and what they drag along) instead of every member.
#include <tsdb/TsDbObjectId.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace sketchDcm {

// Records a node the solver moved or resized (once per move it hands on).
void noteSolvedMove(const TsDbObjectId& node);
// Takes out the noted nodes for which `mine` answers true (each once, in no
// particular order); the others stay noted.
void takeSolvedMoves(const std::function<bool(const TsDbObjectId&)>& mine, std::vector<TsDbObjectId>& out);
// Drops the noted nodes for which `mine` answers true.
void dropSolvedMoves(const std::function<bool(const TsDbObjectId&)>& mine);
// Grows each time notes were thrown away unread (too many held): a group
// written back before then must look at all its members again.
std::uint64_t lostSolvedMoves();

// While one lives, a group written back visits only what changed since its
// last whole write-back; elsewhere every write-back visits every member.
class ChangedOnlyWriteBack {
public:
    ChangedOnlyWriteBack();
    ~ChangedOnlyWriteBack();
    ChangedOnlyWriteBack(const ChangedOnlyWriteBack&) = delete;
    ChangedOnlyWriteBack& operator=(const ChangedOnlyWriteBack&) = delete;
    static bool active();
};

// While one lives (a command adding dimensions one after another), a
// changed-only write-back also leaves alone the dimensions none of whose
// geometry it writes, once the group was written whole inside the same one:
// their texts and blocks stand as that write left them. Outside one, every
// write-back writes every dimension.
class ChangedDimensionsOnly {
public:
    ChangedDimensionsOnly();
    ~ChangedDimensionsOnly();
    ChangedDimensionsOnly(const ChangedDimensionsOnly&) = delete;
    ChangedDimensionsOnly& operator=(const ChangedDimensionsOnly&) = delete;
    // Names the outermost one alive (never the same twice); 0 when none is.
    static std::uint64_t scope();
};

} // namespace sketchDcm
