#pragma once
// The persistent name of the surfaces that carry one face's name: it answers
// the kernel surfaces found in the current body and keeps nothing of them.
#include "depid/TsFwDepId.h"

class SURFACE;

class TsFwSurfaceId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSurfaceId);

    TsFwSurfaceId() = default;
    TsFwSurfaceId(const DbRef__TsFwBodyId& bodyId, const FACE* face);
    ~TsFwSurfaceId() override = default;

    const TsFwFeatureId& featureId() const { return mId; }
    // 0 one surface, 5016 several (the first is given), 5000 none, 5103 excluded.
    Fw::Status getTarget(SURFACE*& surface) const;
    Fw::Status getTarget(ENTITY_LIST& surfaces) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int bIsGeometricDepId() const override { return 0; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    TsFwFeatureId mId;
};

using DbRef__TsFwSurfaceId = DbRef<TsFwSurfaceId>;
