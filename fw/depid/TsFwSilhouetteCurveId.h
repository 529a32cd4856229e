#pragma once
// The outline curve of a curved face of the part in a view, whatever its
// extent: sketch geometry projected from a face's outline keeps one.
#include "depid/SilhouetteCurveResolver.h"
#include "depid/TsFwDepId.h"

class TsFwSilhouetteCurveId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSilhouetteCurveId);

    TsFwSilhouetteCurveId() = default;
    // From a pick: the face, the outline edge picked and the face's outline
    // edges in the pick's view.
    TsFwSilhouetteCurveId(const DbRef__TsFwBodyId& bodyId, const transf& view, FACE* face, EDGE* edge,
                          const ENTITY_LIST& edges)
        : TsFwDepId(bodyId), mCurve(view, face, edge, edges)
    {}
    ~TsFwSilhouetteCurveId() override = default;

    const SilhouetteCurveResolver& curveRecord() const { return mCurve; }
    // The outline edge in the view (a new edge the caller releases with
    // loseSilhouetteEdge): 0, 5000, 5001 the kernel failed, 5103 excluded.
    Fw::Status getTarget(const transf& view, EDGE*& out) const;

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
    SilhouetteCurveResolver mCurve;
};

using DbRef__TsFwSilhouetteCurveId = DbRef<TsFwSilhouetteCurveId>;
