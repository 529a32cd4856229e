#pragma once
// The persistent name of a face's surface that keeps a copy of its analytic
// geometry from the last compute (work planes tangent to faces, work axes
// through the centre of a face read it).
#include "depid/SurfaceGeomResolver.h"
#include "depid/TsFwDepId.h"

class TsFwSurfGeomId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSurfGeomId);

    TsFwSurfGeomId() = default;
    TsFwSurfGeomId(const DbRef__TsFwBodyId& bodyId, const FACE* face) : TsFwDepId(bodyId), mRecord(face) {}
    ~TsFwSurfGeomId() override = default;

    const SurfaceGeomResolver& record() const { return mRecord; }
    // A copy of the geometry kept (owned by the caller) with the status of the
    // last compute (5016: several surfaces carry the name); 5103 excluded.
    Fw::Status getTarget(std::unique_ptr<surface>& out) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int bIsGeometricDepId() const override { return 1; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    SurfaceGeomResolver mRecord;
};

using DbRef__TsFwSurfGeomId = DbRef<TsFwSurfGeomId>;
