#pragma once
// A picked model edge: the kernel edge (null for an empty pick), the pick
// transform, the face and silhouette list of a silhouette picked in a view
// (both null otherwise), and where the pick was made. The pick owns none of them.
#include <gkr/transf.h>

class EDGE;
class ENTITY_LIST;
class FACE;

struct FwModelEdgeRep {
    EDGE* edge = nullptr;
    transf pickTransform;
    FACE* face = nullptr;
    ENTITY_LIST* silhouette = nullptr;
    position pickPoint;
};
