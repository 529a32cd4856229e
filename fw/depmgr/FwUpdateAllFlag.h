#pragma once
// Process-wide state of an update-all: true while one that started from the
// Stable state runs. Ids that cannot tell candidates apart may then ask the
// model around them (the sketch on a work plane, the cached geometry).
namespace FwDepMgr {
inline bool updateAllFromStableState = false;
} // namespace FwDepMgr
