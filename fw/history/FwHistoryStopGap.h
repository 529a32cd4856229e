#pragma once
// Stop-gap until the per-document information object lands: the history manager
// of the current document.
class TsFwHistoryMgr;

namespace FwHistory {
TsFwHistoryMgr& currentHistoryMgr();
} // namespace FwHistory
