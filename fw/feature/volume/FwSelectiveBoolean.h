#pragma once
// The selective boolean: the road of face, extended-face and to-next
// terminations, which keeps only the cells of the split part and tool that the
// terminations ask for. Not offered yet: both roads answer "not implemented"
// (5024) and change nothing.
#include "feature/volume/TsFwTrimBrep.h"

class BODY;
class TsFwVolFeatWithTrim;
class unit_vector;

namespace FwVolume {

// The road of a face or extended-face termination.
Fw::Status selectiveBoolean(const DbRef<TsFwVolFeatWithTrim>& feature, TsFwTrimBrep& trimBody, int closed,
                            const unit_vector& startDirection, BODY* partBody);
// The road of a to-next termination.
Fw::Status selectiveBooleanToNext(TsFwTrimBrep& trimBody, bool extend, BODY* partBody);

} // namespace FwVolume
