#pragma once
// The patch-list file and the target list display.
#include <string>

// Appends one block per "TXT" text resource (206, 207, ...): "*****" CR LF, the text's
// bytes, CR LF. An empty path becomes "patchlist<4 characters of the first target
// code>.txt" in the current directory (or "patchlist.txt").
bool WritePatchList(std::wstring& path);
namespace Mendrel {
// The name derived from a target list.
std::wstring PatchListName(const std::wstring& targets);
} // namespace Mendrel
// Shows the package's target product list in a box (also when quiet).
void ShowTargetList();
