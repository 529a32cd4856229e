#pragma once
// A line of the model a sketch refers to: a straight edge, or, when the edge
// is gone, the line where a planar face beside it (standing across the
// sketch plane) meets the sketch plane.
#include "depid/EdgeGeomResolver.h"
#include "depid/SurfaceGeomResolver.h"
#include "depid/TsFwDepId.h"

#include <gkr/geometry.h>

class TsFwStraightRefId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwStraightRefId);

    TsFwStraightRefId() = default;
    // The edge of the body and the model-to-sketch placement.
    TsFwStraightRefId(const DbRef__TsFwBodyId& bodyId, EDGE* edge, const transf& sketch);
    ~TsFwStraightRefId() override = default;

    const SurfaceGeomResolver& planeRecord() const { return mPlane; }
    const EdgeGeomResolver& edgeRecord() const { return mEdge; }

    // The line from the last compute: 0, or 5000 leaving out untouched; 5103
    // when excluded. With a sketch placement, a face's trace stands in for a
    // lost edge. Inside a feature array the line follows the instance; with
    // mirror, the part's mirroring.
    Fw::Status getTarget(const transf& sketch, straight* out, int mirror) const;
    Fw::Status getTarget(straight* out, int mirror) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus subErase(bool erasing) override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int highlightTarget(int on) override;
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    // The edge record alone; the face record is the subclass's choice.
    TsFwStraightRefId(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : TsFwDepId(bodyId), mEdge(bodyId, edge) {}
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;
    // Moves a found line with the array instance and the part's mirroring.
    void placeTarget(curve& c, int mirror) const;

    SurfaceGeomResolver mPlane;
    EdgeGeomResolver mEdge;
};

using DbRef__TsFwStraightRefId = DbRef<TsFwStraightRefId>;
