#pragma once
// The offset section's symbol in its parent view: the cut line as the parent view
// shows it, its two ends run out to the parent view's box grown by the section
// offset (across the sheet for views beside the parent, up and down for views above
// or below it), made or updated through the symbol-entity step of the radial code.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <vector>

class TsKdSection;

namespace FwSections {

// The distance the symbol's ends run past the parent view's box (sheet millimetres).
constexpr double kSectionOffset = 5.0;

// The side code of a sheet direction: 0 or 1 (mostly along x: positive, else) when
// |v.y| < |v.x|, else 2 or 3 (along y: positive, else).
int sideCode(const TsGeVector3d& v);
// For codes 0 and 1 the y of `q` is held between s.y and e.y, for 2 and 3 its x
// between s.x and e.x; other codes leave it.
void clampToEnds(int code, const TsGePoint3d& s, const TsGePoint3d& e, TsGePoint3d& q);
// The symbol's points from the cut line's points on the sheet (in order) and the
// parent view's box (lo, hi, already grown): the ends run out to the box (codes 0, 1:
// in y, the lower end to the bottom; 2, 3: in x, the left end to the left), the inner
// points kept; a closed line's last start clamped between the ends.
std::vector<TsGePoint3d> offsetSymbolPoints(const std::vector<TsGePoint3d>& line, int code, const TsGePoint3d& lo,
                                            const TsGePoint3d& hi, bool closed = false);

// Makes (`exists` clear) or updates the symbol of the offset section: its points from
// the section's cut-line wire seen in the parent view; 5100, or -5001 without a parent
// view or wire (or, updating, without a live symbol). The section must be open for
// write when it is made (its symbol reference is set); its view must not be open.
int makeOffsetSymbol(TsKdSection& section, bool exists);

// Installs the above as the offset sections' symbol operations.
void installSymbolHooks();

} // namespace FwSections
