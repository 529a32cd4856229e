#pragma once
// The persistent name of one vertex of a part body, kept by work points on a
// model vertex and the like. The vertex resolver it holds does the naming; a
// vertex found ambiguously (5016, 5020) still counts as found.
#include "depid/TsFwDepId.h"
#include "depid/VertexResolver.h"

class APOINT;
class VERTEX;

class TsFwPointId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPointId);

    TsFwPointId() = default;
    TsFwPointId(const DbRef__TsFwBodyId& bodyId, VERTEX* vertex);
    ~TsFwPointId() override = default;

    const VertexResolver& resolver() const { return mResolver; }

    // 0 with the vertex (or its point); 5000 without one, 5103 when excluded.
    Fw::Status getTarget(VERTEX*& vertex) const;
    Fw::Status getTarget(APOINT*& point) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int highlightTarget(int on) override;
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    int bIsGeometricDepId() const override { return 0; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    VertexResolver mResolver;
};

using DbRef__TsFwPointId = DbRef<TsFwPointId>;
