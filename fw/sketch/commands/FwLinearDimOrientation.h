#pragma once
// Which way a linear dimension between two points of the sketch plane runs,
// chosen from where the user places it (all in the sketch's coordinates).
#include <tsge/TsGePoint3d.h>

enum class FwLinearDimOrientation { kHorizontal = 0, kVertical = 1, kAligned = 2 };

// Placed above or below both points: horizontal when between them in x or nearer
// level with them than upright; placed left or right of both: vertical when
// between them in y or nearer upright; anywhere else aligned.
FwLinearDimOrientation chooseLinearDimensionOrientation(const TsGePoint3d& p1, const TsGePoint3d& p2,
                                                        const TsGePoint3d& placement);
