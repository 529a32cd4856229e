#pragma once
// The choice of the crossing that ends a loft at a face: the loops in which the
// trial skin passes through the face are counted and ordered along the skin as
// the constrained boolean counts them, and when there are several the user
// steps through them ("Next") and accepts one.
#include "depmgr/FwStatus.h"

class BODY;
class FACE;
class TsFwLoftFeatTraits;
class TsFwToFaceAsBdInfo;

namespace FwLoft {

// count and index are set to 0 and -1 at once. One crossing: index 0 without a
// prompt. 5026 when the tool does not pass through the face, 5001 for a kernel
// failure (told on the command line), 5014 for a cancel at the prompt.
Fw::Status chooseTerminationLoop(BODY* part, FACE* face, BODY* tool, FACE* startCap, FACE* endCap, int& count,
                                 int& index);

// For a loft input ending at the bound's face: the trial skin of the input (made
// when it has none) against the part, the pick, and the chosen (count, index)
// stored on the bound. Any failure drops the input's trial skin (once) and
// answers 5000, the bound as it was; `pickStatus` gets the pick's own status.
Fw::Status getUserInformation(TsFwLoftFeatTraits& traits, TsFwToFaceAsBdInfo& bound, Fw::Status* pickStatus = nullptr);

} // namespace FwLoft
