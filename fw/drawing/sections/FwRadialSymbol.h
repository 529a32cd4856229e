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

namespace FwSections {

// A new symbol entity in the database's paper space through the points (paper
// coordinates); null when the points are fewer than two or not finite, or the entity
// cannot be added. `offset` is the label's distance from the symbol's ends (kept by
// the symbol library; not drawn by the stand-in).
TsDbObjectId makeSectionSymbolEntity(TsDbDatabase* database, const std::vector<TsGePoint3d>& points,
                                     const std::string& label, double offset);
// Moves an existing symbol entity onto the points; false when it is gone.
bool resetSectionSymbolPoints(const TsDbObjectId& symbol, const std::vector<TsGePoint3d>& points);

} // namespace FwSections
