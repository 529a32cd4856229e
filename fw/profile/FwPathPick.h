#pragma once
// The path a sweep-like feature is to consume: an unconsumed 2D path sketch or
// an unconsumed 3D path of the part.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

class TsFwPart;

// With exactly one candidate in the part, that one without asking; with more,
// asks ("Select path: " without a prompt) until a candidate is picked (a
// curve of a 2D path, the display of a 3D path), telling why after any other
// pick. 0 with the path, 5034 when the part has none, 5021 for Enter or a
// cancel. allowSketchedAxis would also offer sketched work axes, a kind this
// build does not have: none is ever offered.
Fw::Status getPathToConsume(const DbRef<TsFwPart>& part, DbRef__TsFwFeature& feature, const char* prompt,
                            int allowSketchedAxis);
