#pragma once
// The thread pass of a drawing view's update: the view's existing thread annotations
// become records (resetThreadRegistry), the faces of threaded features the view shows
// are collected and grouped by axis (collectViewThreads), each part occurrence's
// records are drawn (updateThreadAnnotations), and what was not refreshed is erased
// (finishThreadPass).
#include "feature/TsFwFeatureId.h"

#include <tsge/TsGeMatrix3d.h>

#include <vector>

class SURFACE;
class TsDbObject;
class TsKdDwgView;
class position;
class surface;

namespace FwDrawing {

void resetThreadRegistry(TsKdDwgView& view);
// True when the scan ran (the caller then walks the view's parts).
bool collectViewThreads(TsKdDwgView& view);
void finishThreadPass();
// Draws the registry's records of the part occurrence `path` (block references,
// the part last); `occurrence` carries part coordinates to the drawing's.
void updateThreadAnnotations(TsKdDwgView& view, const TsGeMatrix3d& occurrence,
                             const std::vector<TsDbObjectId>& path);

TsGeMatrix3d instancePathTransform(const std::vector<TsDbObjectId>& path);
// A tapped hole, or a cosmetic thread.
bool isThreadedFeature(const TsDbObject* feature);
bool viewHasUnfoldingSection(const TsKdDwgView& view);
bool viewHasAlignedSection(const TsKdDwgView& view);
// The coordinate of the point along the cone's axis from its base centre; 0 for a
// surface that is no cone.
double pointXInConeFrame(const position& point, const surface* s);

} // namespace FwDrawing
