#pragma once
// The automatic centre lines of a drawing view: one centre mark per circle seen
// end-on and one axis line per run of coaxial faces seen from the side, for the
// feature kinds asked for (TsKdClDflts bits: 1 holes, 2 fillets, 4 extrusions and
// revolutions). The view's existing centre lines are matched by the feature (or
// face) they mark and reused; those whose faces are gone are erased.
class TsKdDwgView;

namespace FwDrawing {
// The view is open (for write) in the caller.
void createViewCenterLines(TsKdDwgView& view, int featureKinds);
} // namespace FwDrawing
