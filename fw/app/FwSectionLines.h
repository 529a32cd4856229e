#pragma once
// Cut lines and break lines of drawing sections, and cosmetic threads, as the
// common programming interface asks about them. Each kind installs its answers
// when its classes load; until then the interface answers as it did (not offered).
// Visibility flags read as the host's: 1 is hidden.
#include <tsdb/TsDbObjectId.h>

class TsDbObject;

namespace FwSectionLines {

enum Kind { kCutLine = 0, kBreakLine = 1, kThread = 2 };

struct Hooks {
    // True when the object is a line of this kind.
    bool (*isLine)(const TsDbObject* object) = nullptr;
    // True when the host entity shows geometry of the line's sketch.
    bool (*holdsEntity)(const TsDbObjectId& line, const TsDbObjectId& entity) = nullptr;
    // The host visibility of the first entity showing the sketch (1, invisible,
    // when there is none); answers 0.
    int (*visibility)(const TsDbObjectId& line, int& visibility) = nullptr;
    // Hides the sketch (flag 1: blank and consume) or shows it (unblank and unconsume).
    int (*show)(const TsDbObjectId& line, int flag) = nullptr;
    // Highlights (flag set) or unhighlights the sketch and every host entity
    // showing it; answers 0.
    int (*highlight)(const TsDbObjectId& line, int flag) = nullptr;
};

void install(Kind kind, const Hooks& hooks);
// The installed hooks, or null.
const Hooks* hooks(Kind kind);

} // namespace FwSectionLines
