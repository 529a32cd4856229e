#pragma once
// A model corner a sketch refers to (a projected vertex, a point a
// dimension is attached to), kept through one corner record.
#include "depid/CornerGeomResolver.h"
#include "depid/TsFwDepId.h"

class TsFwCornerId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCornerId);

    TsFwCornerId() = default;
    TsFwCornerId(const DbRef__TsFwBodyId& bodyId, const VERTEX* vertex)
        : TsFwDepId(bodyId), mCorner(bodyId, const_cast<VERTEX*>(vertex))
    {}
    ~TsFwCornerId() override = default;

    const CornerGeomResolver& corner() const { return mCorner; }
    // The corner's position; with a sketch placement also worked out from
    // its edges or faces when the vertex is gone. 5000 leaves out untouched
    // (moved by the array instance and mirroring all the same); 5103 when
    // excluded.
    Fw::Status getTarget(const transf& sketch, position* out, int mirror) const;
    Fw::Status getTarget(position* out, int mirror) const;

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
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;
    // Moves a position with the array instance and the part's mirroring.
    void placeTarget(position& p, int mirror) const;

    CornerGeomResolver mCorner;
};

using DbRef__TsFwCornerId = DbRef<TsFwCornerId>;
