#pragma once
// What the sketch-dimension routines share: the kind of a provisional host
// dimension, and the list of provisional dimensions replaced by another kind,
// kept hidden until the dimension's transaction ends.
#include <tsdb/TdsName.h>

#include <array>
#include <cstdint>
#include <vector>

namespace FwDim {

// The kind of a sketch dimension, as its host entity shows it.
enum Kind {
    kUndone = 0,  // none: cancelled, undone or failed
    kHorizontal = 1,
    kVertical = 2,
    kParallelDistance = 3,
    kAligned = 4,
    kRadius = 5,
    kDiameter = 6,
    kAngle = 7,
    kEllipseRadius = 8,
    kOrdinate = 9,
    kLinearDiameter = 10
};

// Names of replaced provisional dimensions, in the order they were replaced.
using ReplacedList = std::vector<std::array<std::intptr_t, 2>>;

} // namespace FwDim

// Appends the name to the list and makes the entity invisible (redrawn).
void hideReplacedDimension(FwDim::ReplacedList& list, const TdsName name);
// A listed entity visible again and off the list; a name not listed is ignored.
void restoreReplacedDimension(FwDim::ReplacedList& list, const TdsName name);
// With `erase`, every listed entity erased in list order (at commit); the list
// emptied in every case (an abort brings the hidden ones back by itself).
void eraseReplacedDimensions(bool erase, FwDim::ReplacedList& list);
// Erases the named entity unless it is erased already; nothing for the null
// name. Answers the host's normal code always.
int eraseEntityByName(const TdsName name);
