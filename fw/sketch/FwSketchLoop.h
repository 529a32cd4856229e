#pragma once
// What the migration of a sketch onto a replacing constraint group needs of
// one loop of the sketch: its loop number, recognising the loop again among
// the new loops, carrying its segment numbers over and following node
// identity. The profile's loop descriptors implement it (fw/profile), so the
// group migrates them without knowing the profile classes.
#include "sketch/TsFwConstrainedGeometry.h"

#include <vector>

class FwSketchLoop {
public:
    virtual ~FwSketchLoop() = default;
    virtual int loopIndex() const = 0;
    virtual void assignLoopIndex(int index) = 0;
    // Called on a new loop with an old one.
    virtual int matchesLoop(const FwSketchLoop& old, int sameLoopCount) const = 0;
    // Called on an old loop: the new loop gets its segment numbers; point pairs
    // found are appended to the matches.
    virtual void carryIndicesTo(FwSketchLoop& next, TsFwConstrainedGeometryTsMeDbRefArray& oldMatches,
                                TsFwConstrainedGeometryTsMeDbRefArray& newMatches) const = 0;
    // 1 when old was an entry, which now refers to replacement.
    virtual int replaceLoopGeometry(const DbRef<TsFwConstrainedGeometry>& old,
                                    const DbRef<TsFwConstrainedGeometry>& replacement) = 0;
};

using FwSketchLoopList = std::vector<FwSketchLoop*>;
