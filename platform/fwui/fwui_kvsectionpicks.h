#pragma once
// What KVDWGVIEW's sections ask besides a cut line or break line of the part: a
// polyline drawn over the parent view as the cut line ("Polyline"), and a work
// plane of the part as a breakout's depth ("Workplane").
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>

namespace fwui {

// A polyline the section of `parent` can be cut along, and its first segment's
// direction in model space; false after a cancel, or with `why` for no polyline.
bool pickSectionPolyline(const TsDbObjectId& parent, TsDbObjectId& polyline, TsGeVector3d& firstDirection,
                         std::string& why);
// The offset section of the section view along the polyline (null when it cannot be made).
TsDbObjectId makePolylineSection(const TsDbObjectId& view, const TsDbObjectId& polyline,
                                 const TsFwPartInstance& instance);
// A work plane of the active part as the depth of a breakout of a view looking
// along `direction` whose part spans lo..hi: asked again until the plane faces the
// view and passes through the part. False after a cancel.
bool pickDepthWorkPlane(const TsGeVector3d& direction, const TsGePoint3d& lo, const TsGePoint3d& hi,
                        TsGePoint3d& point, TsGeVector3d& normal);
// Whether the plane square to `direction` through the point passes inside lo..hi.
bool depthInsidePart(const TsGeVector3d& direction, const TsGePoint3d& lo, const TsGePoint3d& hi,
                     const TsGePoint3d& point);

} // namespace fwui
