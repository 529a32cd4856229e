#pragma once
// The work planes of a part a drawing view can use as datum planes, also those of
// parts combined into it (at any depth, through the combines' placement).
#include <kd/TsKdDrawAppXProtocol.h>
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class TsGeMatrix3d;
class TsGeVector3d;

namespace FwDrawing {
// Appends references of the part's user-made work planes that are neither excluded
// nor suppressed, whose normal (through `transform` and the combines of `path`) is
// parallel to `first` (flag 1) or square to it (flag 2), and with flag 4 also square
// to `second`; each plane's name at the same place of `names`. A plane whose
// reference cannot be made is left out.
void collectDatumPlanes(const TsDbObjectId& part, const TsGeVector3d& first, const TsGeVector3d& second, int flags,
                        const TsGeMatrix3d& transform, std::vector<TsDbObjectId>& path, TsRfPlanePtrArray& planes,
                        std::vector<std::string>& names);
// The same for radial sections: untransformed normals square to `second`.
void collectRadialDatumPlanes(const TsDbObjectId& part, const TsGeVector3d& first, const TsGeVector3d& second,
                              std::vector<TsDbObjectId>& path, TsRfPlanePtrArray& planes);
} // namespace FwDrawing
