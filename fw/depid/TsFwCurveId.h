#pragma once
// The persistent name of the curve of a model edge: where an edge id gives
// back the edge, a curve id gives back the kernel curve carrying it, found
// again through one edge descriptor.
#include "depid/EdgeDescriptor.h"
#include "depid/TsFwDepId.h"

class CURVE;
class EDGE;

class TsFwCurveId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCurveId);

    TsFwCurveId() = default;
    TsFwCurveId(const DbRef__TsFwBodyId& bodyId, EDGE* edge);
    ~TsFwCurveId() override = default;

    const EdgeDescriptor& descriptor() const { return mDescriptor; }
    // 0 with the curve (also when it is not singled out); 5000 without one,
    // 5103 when excluded.
    Fw::Status getTarget(CURVE*& curve) const;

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
    int bIsGeometricDepId() const override { return 1; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    EdgeDescriptor mDescriptor;
};

using DbRef__TsFwCurveId = DbRef<TsFwCurveId>;
