#pragma once
// A straight model edge taken with a direction: the way the edge runs in the
// loop of a chosen face. It keeps the two faces at the edge, the edge's
// convexity and the last line; after a recompute the line comes from the
// faces' common edge, or, when they no longer share one, from where their
// surfaces meet (status 5015).
#include "depid/TsFwDepId.h"
#include "depid/TsFwFaceIdResolver.h"

#include <gkr/geometry.h>

#include <memory>

class TsFwOrientedStraightRefId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwOrientedStraightRefId);

    // Node bit: the edge was not concave when last seen.
    static constexpr std::uint32_t kNotConcave = 0x40000;

    TsFwOrientedStraightRefId() = default;
    TsFwOrientedStraightRefId(const DbRef__TsFwBodyId& bodyId, const EDGE* edge, const FACE* face);
    TsFwOrientedStraightRefId(const DbRef__TsFwBodyId& bodyId, const EDGE* edge);
    TsFwOrientedStraightRefId(const TsFwOrientedStraightRefId& other);
    TsFwOrientedStraightRefId& operator=(const TsFwOrientedStraightRefId& other);
    ~TsFwOrientedStraightRefId() override = default;

    const TsFwFaceIdResolver& firstFace() const { return mFirst; }
    const TsFwFaceIdResolver& secondFace() const { return mSecond; }
    Fw::Status status() const { return mStatus; }
    // The line of the last compute (also when it came from the surfaces); 5000
    // without one, 5103 when excluded.
    Fw::Status getTarget(straight& out, int mirror) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus subErase(bool erasing) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    void setEdgeConvexityBit(const EDGE* edge);
    Fw::Status findOrientedStraightUsingFaces(std::unique_ptr<straight>& out, FACE* first, FACE* second,
                                              const unit_vector* previous);

    TsFwFaceIdResolver mFirst;
    TsFwFaceIdResolver mSecond;
    std::unique_ptr<straight> mLine;
    Fw::Status mStatus = FwDepId::eNotFound;
};

using DbRef__TsFwOrientedStraightRefId = DbRef<TsFwOrientedStraightRefId>;
