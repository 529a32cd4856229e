#pragma once
// One end point of an outline edge of a curved face of the part in a view:
// found as an end of the outline edge when that is found again, else where
// the outline curve crosses the recorded model edge.
#include "depid/SilhouetteCurveResolver.h"
#include "depid/SilhouetteEdgeResolver.h"
#include "depid/TsFwDepId.h"

class TsFwSilhouettePointId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSilhouettePointId);

    TsFwSilhouettePointId() = default;
    // From a pick at p: the face, the outline edge picked and the face's
    // outline edges in the pick's view; the end of the edge nearer p is kept
    // (the end on a tie).
    TsFwSilhouettePointId(const DbRef__TsFwBodyId& bodyId, const transf& view, FACE* face, EDGE* edge,
                          const ENTITY_LIST& edges, const position& p);
    ~TsFwSilhouettePointId() override = default;

    const SilhouetteEdgeResolver& edgeRecord() const { return mEdge; }
    const SilhouetteCurveResolver& curveRecord() const { return mCurve; }
    const SilhouettePointResolver& pointRecord() const { return mPoint; }
    // 0 the outline edge's start, 1 its end.
    std::int16_t endSelector() const { return mEnd; }

    // The outline edge in the view (a new edge the caller releases with
    // loseSilhouetteEdge) and, when asked, the point: 0; 5000 with nothing
    // handed out; 5001 the kernel failed; 5103 excluded.
    Fw::Status getTarget(const transf& view, EDGE*& out, position* point = nullptr) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int bIsGeometricDepId() const override { return 0; }
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    SilhouetteEdgeResolver mEdge;
    SilhouetteCurveResolver mCurve;
    std::int16_t mEnd = 0;
    SilhouettePointResolver mPoint;
};

using DbRef__TsFwSilhouettePointId = DbRef<TsFwSilhouettePointId>;
