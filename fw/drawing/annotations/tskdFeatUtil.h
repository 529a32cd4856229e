#pragma once
// Feature utilities of drawing views: where a feature id's copy of its feature's
// own geometry lies in the part (through patterns, feature arrays of holes and
// combines), and which feature made the faces beside a kernel edge.
#include "feature/TsFwFeatureId.h"

#include <tsge/TsGeMatrix3d.h>

class EDGE;
class TsRxClass;

class tskdFeatUtil {
public:
    // The transform that carries the leaf feature's own geometry to the id's copy of
    // it: the links of the id's parent chain from the front, each applied after the
    // ones before it (identity for an id without links).
    static TsGeMatrix3d getParentFeatureXForm(const TsFwFeatureId& id);
    // The feature id tagged on the first face beside the edge (then the second)
    // whose leaf feature opens, is of `featureClass` when given and lies on a
    // surface of `surfaceType` when non-zero; null when none. The id belongs to the
    // face's tag and lives as long as it.
    static const TsFwFeatureId* getFeatIDFromEdge(EDGE* edge, const TsRxClass* featureClass = nullptr,
                                                 int surfaceType = 0);
    // The instance of the id's first parent link when that is an array's or a
    // pattern's, else 0. Two ids are equal only when these agree or one is 0, so
    // lookups of many instances of one feature are bucketed by it.
    static long firstArrayInstance(const TsFwFeatureId& id);
};
