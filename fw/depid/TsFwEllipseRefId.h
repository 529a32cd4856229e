#pragma once
// An elliptical or circular model edge a sketch ellipse or a work axis
// refers to, kept through one edge record.
#include "depid/EdgeGeomResolver.h"
#include "depid/TsFwDepId.h"

class TsFwEllipseRefId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwEllipseRefId);

    TsFwEllipseRefId() = default;
    TsFwEllipseRefId(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : TsFwDepId(bodyId), mEdge(bodyId, edge) {}
    ~TsFwEllipseRefId() override = default;

    const EdgeGeomResolver& edgeRecord() const { return mEdge; }
    // The ellipse of the last compute with the edge record's status; 5000
    // when it has none, 5103 when excluded. With logical, the part's mirroring.
    Fw::Status getTarget(ellipse& out, int logical) const;
    // The kernel curve of the edge in the current body; 5000 without one.
    Fw::Status getTarget(CURVE*& out) const;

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

private:
    EdgeGeomResolver mEdge;
};

using DbRef__TsFwEllipseRefId = DbRef<TsFwEllipseRefId>;
