#pragma once
// The radial section's symbol code, of which the step that makes a new symbol
// entity is shared with the offset symbol: the entity in the paper space of the
// parent view's drawing, through the given points, with the section's label and the
// viewer's side. The symbol library is not offered yet: the entity is a paper-space
// polyline that stands for it, and the section keeps its label and side itself.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>

#include <string>
#include <vector>

class TsDbDatabase;
class TsFwRadialSection;

namespace FwSections {

// A new symbol entity in the database's paper space through the points (paper
// coordinates); null when the points are fewer than two or not finite, or the entity
// cannot be added. `offset` is the label's distance from the symbol's ends (kept by
// the symbol library; not drawn by the stand-in).
TsDbObjectId makeSectionSymbolEntity(TsDbDatabase* database, const std::vector<TsGePoint3d>& points,
                                     const std::string& label, double offset);
// Moves an existing symbol entity onto the points; false when it is gone.
bool resetSectionSymbolPoints(const TsDbObjectId& symbol, const std::vector<TsGePoint3d>& points);

// The points of an existing symbol entity (empty when it is gone).
std::vector<TsGePoint3d> sectionSymbolPoints(const TsDbObjectId& symbol);

// The quadrant of an angle (radians) for the radial symbol: 2, 3 or 4 strictly
// inside the second, third or fourth quarter turn, else 1.
int radialQuadrant(double angle);
// The radial symbol's line through P along (sin t, -cos t) out to the box (lo, hi,
// sheet): A before P, B after it.
void radialSymbolLine(const TsGePoint3d& p, double angle, const TsGePoint3d& lo, const TsGePoint3d& hi,
                      TsGePoint3d& a, TsGePoint3d& b);
// Makes (exists clear) or moves the radial section's symbol in its parent view
// through P at the angle: 1, or 0 asked to move a symbol there is none of. A
// move in the same direction slides the symbol's ends onto the new line through
// P; another direction replaces them. The section must be open for write when
// the symbol is made.
int makeRadialSymbol(TsFwRadialSection& section, bool exists, const TsGePoint3d& p, double angle);
// Installs the above as the radial sections' symbol operation.
void installRadialSymbolHook();

} // namespace FwSections
