#pragma once
// What the horizontal/vertical and ray reference ids share: a model vertex
// (corner record) with a straight edge through it (edge descriptor) and the
// planar face beside that edge standing across the sketch plane (its name),
// the last two resolved afresh on every target query.
#include "depid/CornerGeomResolver.h"
#include "depid/EdgeDescriptor.h"
#include "depid/TsFwDepId.h"

class FwVertexLineRefId : public TsFwDepId {
public:
    const TsFwFeatureId& faceId() const { return mFaceId; }
    const EdgeDescriptor& edge() const { return mDescriptor; }
    const CornerGeomResolver& corner() const { return mCorner; }

    Tsrn::ErrorStatus subErase(bool erasing) override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    FwVertexLineRefId() = default;
    FwVertexLineRefId(const DbRef__TsFwBodyId& bodyId, const VERTEX* vertex);
    // Records the edge and the face beside it standing across the sketch plane.
    void recordEdge(const DbRef__TsFwBodyId& bodyId, EDGE* edge, const transf& sketch);
    bool sameRecords(const FwVertexLineRefId& other) const;
    void copyRecords(const FwVertexLineRefId& source, DGrNodeResolveDb* resolver);
    // Moves a found target with the array instance and the part's mirroring.
    void placeTarget(curve& c, int mirror) const;
    Tsrn::ErrorStatus writeRecords(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus readRecords(TsDbDwgFiler* filer, const TsFwVersion& version);

    TsFwFeatureId mFaceId;
    EdgeDescriptor mDescriptor;
    CornerGeomResolver mCorner;
};

namespace FwDepId {
// A straight running along the sketch's x axis (type 0) or y axis (type 1).
bool isHVStraight(const CURVE* c, int type, const transf& sketch);
EDGE* findHVEdgeAtVertex(int type, VERTEX* vertex, const transf& sketch);
// Of the end points of the body's edges on the curve (or the vertices of
// the faces on the surface), the one nearest the reference point in the
// sketch plane (sketch coordinates, z dropped); false when there is none.
bool closestEndVertexOnCurve(const BODY* body, const CURVE* c, const position& reference, const transf& sketch,
                             position& out);
bool closestFacePointOnSurface(const BODY* body, const SURFACE* s, const position& reference, const transf& sketch,
                               position& out);
} // namespace FwDepId
