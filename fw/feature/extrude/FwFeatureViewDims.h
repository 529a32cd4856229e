#pragma once
// What extrusions and revolutions offer drawing views: which of their
// parameters a view can show, and the host dimensions placed on the part's
// vertices for them.
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "sketch/TsFwSketchGeomRes.h"

#include <kd/TsKdClientDimId.h>

#include <array>
#include <vector>

class FACE;
class TsGeVector3d;
class TsRfPoint;
class VERTEX;

namespace FwFeatureViewDims {
// Appends the feature dimension ids of a feature that is no sketch for a view
// looking along `viewDirection` (the part shown through the combines of
// `instancePath`): the depth of a blind or midplane extrusion whose direction
// lies in the view plane, the angle of an angle or midplane revolution whose
// axis points along the view, the work point's own dimensions of a hole on a
// work point whose axis points along the view. `auxiliary` is passed to nested
// collections.
// Answers the number appended.
int collectFeatureDimensionIds(const TsDbObjectId& feature, FwCombineChain& instancePath,
                               const TsGeVector3d& auxiliary, const TsGeVector3d& viewDirection,
                               TsKdClientDimIdPtrArray& ids);

// The faces of the part's body the feature made as its start caps (surface id
// 0) and end caps (1); a cap a later feature consumed is looked for among the
// neighbours of the side faces, and a start cap on the sketch plane among the
// faces of the other features on the same sketch.
void findCapFaces(const TsFwVolFeatWithTrim& feature, std::vector<FACE*>& startCaps, std::vector<FACE*>& endCaps);
FACE* findStartCapFaceOnSketchPlane(const TsFwVolFeatWithTrim& feature);

// Features placed on a work point along an axis (holes, built above this
// folder) answer through a query registered at load: false when the feature is
// not such a feature, else its axis direction and its work point (null for
// other placements).
using PlacedOnPointQuery = bool (*)(const TsDbObjectId& feature, TsGeVector3d& axis, TsDbObjectId& workPoint);
void setPlacedOnPointQuery(PlacedOnPointQuery query);
// The dimension ids a work point offers a view for a feature placed on it, the
// number appended. Work point kinds placed by sizes of their own register it;
// none of the kinds built has such sizes, so until one does a hole on a work
// point offers no dimensions.
using WorkPointDimIds = int (*)(const TsDbObjectId& workPoint, const TsGeVector3d& viewDirection,
                                const TsDbObjectId& feature, const FwCombineChain& instancePath,
                                TsKdClientDimIdPtrArray& ids);
void setWorkPointDimIds(WorkPointDimIds dims);
// The dimension ids a part offers a view (its sketches' and its features'),
// installed by the drawing support: a combine offers its tool part's through it.
using PartDimIds = void (*)(const TsDbObjectId& part, FwCombineChain& instancePath, const TsGeVector3d& auxiliary,
                            const TsGeVector3d& viewDirection, TsKdClientDimIdPtrArray& ids);
void setPartDimIds(PartDimIds dims);

// A rotated host dimension in model space of the part's drawing measuring the
// extrusion's depth beside the part's outline as the view sees it, between a
// start-cap and an end-cap vertex (their logical counterparts); false when
// the view looks along the extrusion or a cap is missing.
bool makeExtrusionDepthViewDimension(const TsFwVolFeatWithTrim& feature, const TsGeVector3d& viewDirection,
                                     const FwCombineChain& instancePath, VERTEX*& start, VERTEX*& end,
                                     TsDbObjectId& dimension);
// A two-line angular host dimension of the revolution's angle between the
// profile's edge at the start and at the end, seen along the view; the four
// vertices in the order of the dimension's points. False when a cap or a
// vertex is missing, or the points cannot all be matched.
bool makeRevolutionAngleViewDimension(const TsFwVolFeatWithTrim& feature, const TsGeVector3d& viewDirection,
                                      const FwCombineChain& instancePath, std::array<VERTEX*, 4>& vertices,
                                      TsDbObjectId& dimension);
// The point reference of a vertex of the part made by the drawing's
// geometric-reference module: 1000 without one, else its status.
int makeVertexPointRefFromGrefModule(TsDbDatabase* database, VERTEX* vertex, const TsDbObjectId& part,
                                     const TsGeMatrix3d& matrix, const FwCombineChain& instancePath,
                                     TsRfPoint* reference);
} // namespace FwFeatureViewDims
