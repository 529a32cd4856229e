#pragma once
// Which model dimensions a part offers a drawing view: the dimensions of its
// consumed sketches that lie flat in the view, and what its other features
// offer (depths and angles of extrusions and revolutions).
#include "sketch/TsFwSketchGeomRes.h"

#include <kd/TsKdClientDimId.h>

class TsGeVector3d;

namespace FwDrawing {
// Appends the ids for a view whose horizontal is `first` and which looks
// along `second`, the part being shown through the combines of
// `instancePath` (left as it was given). Best effort: a feature that does
// not open or a sketch whose constraints cannot be listed adds nothing.
void getClientDimensionsFromSketches(const TsDbObjectId& part, FwCombineChain& instancePath,
                                     const TsGeVector3d& first, const TsGeVector3d& second,
                                     TsKdClientDimIdPtrArray& ids);
} // namespace FwDrawing
