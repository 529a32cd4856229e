#pragma once
// The aligned section's symbol in its parent view: three points on the sheet, the
// first leg's free end, the bend and the second leg's free end, made through the
// symbol-entity step of the radial code. An existing symbol whose legs keep their
// directions stays where it is (it may have been moved by hand).
#include <tsge/TsGePoint3d.h>

#include <vector>

class TsKdSection;

namespace FwSections {

// The points an existing symbol `old` keeps for the new points `now` (both three
// points on the sheet): the old ones when both legs keep their directions, else the
// new ones.
std::vector<TsGePoint3d> alignedSymbolKeep(const std::vector<TsGePoint3d>& old, const std::vector<TsGePoint3d>& now);

// Makes (`exists` clear) or follows the symbol of an aligned section; 5100, or -5001
// without a parent view or a cut line of two legs (or, following, without a live
// symbol). The section must be open for write when the symbol is made.
int makeAlignedSymbol(TsKdSection& section, bool exists);

// Installs the above as the aligned sections' symbol operations.
void installAlignedSymbolHook();

} // namespace FwSections
