#pragma once
// Sections along a polyline drawn over the parent view (a paper-space cut line):
// asking for the polyline, and making the section of it. Each section kind that
// can be cut along a drawn line (offset, aligned) calls these with its own cut-line
// class and section.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeVector3d.h>

#include <functional>

class TsFwPSCutline;
class TsKdSection;

namespace FwSections {

// Asks for a polyline drawn on the layout (picked, or found under a point) through
// a temporary command of the input toolkit until `check` (which shows its refusal)
// accepts one: 5100 with `polyline`, 5000 for Enter before a pick, -5002 for a
// cancel. A pick of anything else is refused and asked again. An old-style 2D
// polyline is made a lightweight one in place (it keeps its handle) for the check,
// and put back when the check refuses it.
int selectCutLineInView(const std::function<Fw::Status(const TsDbObjectId&)>& check, TsDbObjectId& polyline);

// The direction a section along the polyline looks, square to its first segment
// and turned to the left of it, on the sheet (paper x and y); zero for a polyline
// that cannot be read or whose first segment has no length.
TsGeVector3d polylineSectionDirection(const TsDbObjectId& polyline);

// The section of `view` along the polyline `cutline` was made of: the cut line (new,
// taken) reads the polyline (hidden) and binds it to the parent view's geometry and
// is added to the drawing; `make` gives the section of it (new), which is added and
// becomes the cut line's owner. Null when a step fails: nothing stays then and the
// polyline shows again.
TsDbObjectId makePSCutlineSection(const TsDbObjectId& view, TsFwPSCutline* cutline,
                                  const std::function<TsKdSection*(const TsDbObjectId& psCutline)>& make);

} // namespace FwSections
