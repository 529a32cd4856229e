#pragma once
// The annotations a part or a host solid adds to a drawing view when the view is made
// or updated: the walk over the view's source objects (parts, and parts inside block
// references at any depth) that later steps hang centre lines and threads on.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeMatrix3d.h>

#include <functional>
#include <vector>

class TsKdDwgView;
class TsFwPart;
class TsDbBlockReference;

namespace FwDrawing {
// 3 for a null object, an object that is neither a body (a part is one) nor a 3D
// solid; 0 and nothing done for a view whose no-annotation flag is set or that is
// isometric; otherwise the steps the flags ask for (1 threads, 2 centre lines) and 0.
Tsrn::ErrorStatus updateViewAnnotations(const TsDbObjectId& object, TsKdDwgView& view, int flags);
// The two steps of the walk; both answer 0.
int annotatePartOccurrence(const TsFwPart& part, TsKdDwgView& view, std::vector<TsDbObjectId> path,
                           const TsGeMatrix3d& matrix);
int annotateBlockReference(const TsDbBlockReference& reference, const TsGeMatrix3d& matrix, TsKdDwgView& view,
                           std::vector<TsDbObjectId> path);
// Told of each part occurrence the walk reaches (its instance path, the part last, and
// its matrix); for tests and the later thread steps.
using OccurrenceObserver = std::function<void(const std::vector<TsDbObjectId>&, const TsGeMatrix3d&)>;
void setOccurrenceObserver(OccurrenceObserver observer);
} // namespace FwDrawing
