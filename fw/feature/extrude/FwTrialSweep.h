#pragma once
// Finding how far a face may be swept: extrusions whose depth comes from the part
// or a plane sweep a copy of the face first, since a draft can close the profile
// before that depth.
#include "feature/TsFwFeature.h"

class FACE;
class sweep_options;
class unit_vector;

namespace FwTrialSweep {

// Keeps `depth` when it sweeps; else the deepest of ten halvings between 0 and it
// that does. 5001 when none does.
Fw::Status sweepableDepth(FACE* face, const unit_vector& dir, const sweep_options& options, double& depth);

} // namespace FwTrialSweep
