#pragma once
// The frame the extrusion trims measure in: a body's box seen with the extrusion
// direction as +Z, and a termination plane carried into the space the tool body
// was built in (a pattern instance builds it moved by the instance transform).
#include "depmgr/FwStatus.h"

class BODY;
class box;
class plane;
class transf;
class unit_vector;
class TsFwComputeContext;

namespace FwExtrude {

// The frame whose +Z runs along d (origin at the model origin): frame to model.
transf extrusionFrame(const unit_vector& d);
// The body's box in that frame, taken on a copy (the body is not touched). 5001
// when the kernel cannot copy or move it (registered), 5000 for no body.
Fw::Status frameBox(BODY* body, const transf& frame, box& out);
// Moves the plane by the instance transform of the feature array computing an
// instance (when one is) and by that of a pattern-instance context, in that
// order or, with contextFirst, the other way round. 5000 without a context.
Fw::Status planeInComputationSpace(const TsFwComputeContext* context, plane& pl, bool contextFirst = false);

} // namespace FwExtrude
