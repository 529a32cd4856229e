#pragma once
// Sketch geometry that stands for the model (read-only records: projected
// edges, work axes and points) follows the model before a solve: each record
// is read again, and the solver moves its node rigidly from the old place to
// the new one, taking the geometry constrained to it along.
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstraintGroup.h"

#include <vector>

// Always 0; without read-only geometry the solver is not called. A node
// whose model reference finds nothing keeps its place and, when unresolved is
// given, is listed there. With `touched`, says whether the solver was called
// (geometry moved, or a point let go while its curve moved).
Fw::Status updateReadOnlyGeometries(const DbRef<TsFwConstraintGroup>& group,
                                    std::vector<TsDbObjectId>* unresolved = nullptr, bool* touched = nullptr);
// 1 when nodes[index] stands for the centre of a curve that another node of
// the list stands for (the centre then follows its curve), else 0.
int isCentreOfListedCurve(int index, const TsFwConstrainedGeometryTsMeDbRefArray& nodes);
