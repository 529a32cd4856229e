#pragma once
// The history manager that kernel saves, restores and distributions use: the
// current document's, or outside any document (a body saved or read on its own)
// one process-wide manager.
class TsFwHistoryMgr;

namespace FwHistory {
TsFwHistoryMgr& currentHistoryMgr();
} // namespace FwHistory
