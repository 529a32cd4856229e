#pragma once
// KVDWGOUT's thread curves: a view's thread annotations drawn thin (hidden ones in
// the hidden linetype, dashed) and counted.
#include <tsrn/TsRnSvg.h>

#include <string>
#include <vector>

class TsKdDwgView;

// Adds the view's visible thread curves to `out`; answers the view's thread line of
// the count (empty when the view has no thread annotation).
std::string drawThreadCurves(const TsKdDwgView* view, std::vector<TsRnSvgCurve>& out);
