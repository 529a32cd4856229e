#pragma once
// Two steps of making a section that deal with its cut: picking and checking
// the cut line of an aligned section, and turning a picked host entity into
// the paper-space polyline of a paper-space cut line.
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeVector3d.h>

class BODY;

// What the drawing views' section picker offers: a pick of a cut-line profile
// (5100 picked, -5001 error, -5002 cancelled; `modelSpace` says that the
// pick is made in model space, which the caller has made current), and the picked
// cut line's wire for the part occurrence (drawing-space coordinates when
// asked; the caller owns the wire), or null.
class TsFwSectionCutPicker {
public:
    virtual ~TsFwSectionCutPicker() = default;
    virtual int pickCutLineEntity(const char* prompt, TsDbObjectId& profile, const TsFwPartInstance& instance,
                                  bool& modelSpace) = 0;
    virtual BODY* cutLineWire(const TsDbObjectId& profile, const TsFwPartInstance& instance, bool drawingSpace,
                              TsGeMatrix3d& matrix) = 0;
};

namespace FwProfile {

// Asks for the cut line of an aligned section until one of two straight legs
// that suit the viewing direction is picked (5100) or the pick is cancelled
// (its code). Each refusal is shown as an error and the user asked again.
// Every picked profile is set into `cutLine` before it is checked. A drawing
// in paper space is switched to model space for the picks and back after.
int pickAlignedCutLine(TsFwSectionCutPicker& picker, TsDbObjectId& cutLine, const TsGeVector3d& viewDirection,
                       const TsFwPartInstance& instance, bool drawingSpace);

// A lightweight polyline in the current drawing's paper space made from the
// picked entity, taking over the entity's identity (the entity is erased);
// null, with the entity left as it was, when it cannot be converted, added or
// swapped.
TsDbObjectId paperSpacePolylineFrom(const TsDbObjectId& picked);

} // namespace FwProfile
