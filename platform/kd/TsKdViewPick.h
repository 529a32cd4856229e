#pragma once
// Picking an edge of a view on its sheet: the view curve nearest a paper point.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>

#include <string>

// The direction on the sheet (radians from paper x) of the straight view edge nearest
// `paperPoint` within `tolerance` (paper units). TsMe::eOk; eFail with `why` when the
// view does not open, no curve lies that near, the nearest one is not straight or
// has no length on the sheet.
int tskdPickViewEdgeAngle(const TsDbObjectId& view, const TsGePoint3d& paperPoint, double tolerance, double& angle,
                          std::string& why);
