#pragma once
// The circle a model edge stands for when a dimension or an ordinate origin
// goes to its centre: the edge's own circle, else the base circle of a
// cylinder beside it whose axis runs along the sketch's normal (a seam or an
// outline on it). A cylinder seen at a slant has no centre in the sketch.
#include "depmgr/FwStatus.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class EDGE;

struct FwEdgeCircle {
    TsGePoint3d centre;
    TsGeVector3d normal;
    double radius = 0;
};

// `ucsToPart` carries the UCS (the sketch's coordinates while a dimension is
// placed) into the part's; the circle comes back in world coordinates through
// the part-instance matrix. 0, or 5042 when the edge gives no circle (none, or
// nothing finite).
Fw::Status circleFromModelEdge(const TsGeMatrix3d& ucsToPart, const EDGE* edge, const TsGeMatrix3d& partInstance,
                               FwEdgeCircle& circle);
