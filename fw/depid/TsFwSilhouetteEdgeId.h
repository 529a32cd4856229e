#pragma once
// An outline edge of a curved face of the part in a view: sketch geometry
// projected from an outline keeps one, and finds the edge again by its face,
// its place on its curve and its end points.
#include "depid/SilhouetteEdgeResolver.h"
#include "depid/TsFwDepId.h"

class TsFwSilhouetteEdgeId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSilhouetteEdgeId);

    TsFwSilhouetteEdgeId() = default;
    // From a pick: the face, the outline edge picked and the face's outline
    // edges in the pick's view.
    TsFwSilhouetteEdgeId(const DbRef__TsFwBodyId& bodyId, const transf& view, FACE* face, EDGE* edge,
                         const ENTITY_LIST& edges)
        : TsFwDepId(bodyId), mEdge(bodyId, view, face, edge, edges)
    {}
    ~TsFwSilhouetteEdgeId() override = default;

    const SilhouetteEdgeResolver& edgeRecord() const { return mEdge; }
    // The outline edge in the view (a new edge the caller releases with
    // loseSilhouetteEdge): 0, 5000, 5001 the kernel failed, 5103 excluded.
    Fw::Status getTarget(const transf& view, EDGE*& out) const;
    // The outlined face.
    Fw::Status getTarget(FACE*& out) const;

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
};

using DbRef__TsFwSilhouetteEdgeId = DbRef<TsFwSilhouetteEdgeId>;
