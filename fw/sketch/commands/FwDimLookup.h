#pragma once
// What stands behind a host dimension entity: the part, the parameter that drives it
// and the feature that parameter drives; and the sketches a parameter drives.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

#include <vector>

class TsFwConstrainedSketch;
class TsFwFeature;
class TsFwParam;
class TsFwPart;

// 0, or 5000 when the entity names no part, no parameter of that part's scope, or a
// parameter that drives no feature. Of the features the parameter drives, a sketch is
// taken first, else the one earliest in the part.
Fw::Status getParameterFromDimension(const TsDbObjectId& dimension, DbRef<TsFwPart>& part, DbRef<TsFwParam>& param,
                                     DbRef<TsFwFeature>& feature);
// The sketches the parameter drives, directly or through the parameters that use it.
std::vector<TsDbObjectId> findDependentSketches(const DbRef<TsFwParam>& param);
