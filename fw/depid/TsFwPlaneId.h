#pragma once
// The persistent name of a planar face used as a plane (work planes on a
// face). It keeps the plane of its last compute, facing out of the body, so
// that the plane survives recomputes in which the face cannot be found; a
// re-found face keeps the plane's root point where it was (carried onto the
// new plane), so that what is placed on the plane keeps its origin.
#include "depid/TsFwDepId.h"

#include <gkr/geometry.h>

class TsFwPlaneId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPlaneId);

    // Node bit: read with an all-zero normal; the next compute rebuilds the
    // plane from a sketch on it.
    static constexpr std::uint32_t kRebuildFromSketch = 0x400000;

    // Finds the plane a sketch on this id's work plane lies on; installed by
    // the sketches. Without it no sketch is found.
    using SketchPlaneLookup = bool (*)(const TsFwPlaneId& id, plane& out);
    static void setSketchPlaneLookup(SketchPlaneLookup lookup);

    TsFwPlaneId();
    TsFwPlaneId(const DbRef__TsFwBodyId& bodyId, const FACE* face);
    ~TsFwPlaneId() override = default;

    // A new id in the working drawing; 5000 and nothing made when the face
    // is not planar or its name leads to planes that cannot be told apart.
    static Fw::Status make(DbRef<TsFwPlaneId>& out, const DbRef__TsFwBodyId& bodyId, const FACE* face);
    static bool isPlaneIdPossible(const FACE* face);

    const TsFwFeatureId& featureId() const { return mId; }
    // The plane of the last successful compute (never computes); 5103 when
    // excluded. A zero normal means none yet.
    Fw::Status getTarget(plane& out) const;
    bool hasPlane() const;

    // The plane of a sketch placed on this id's work plane; false when none.
    bool recoverCachedPlane(plane& out) const;
    // A planar face of the recorded feature lying in the kept plane; it
    // becomes the recorded face. 5000 when none.
    Fw::Status geomComputeAndRepair(SURFACE*& out);
    // Of coincident planes carrying one name, the one to take: 0 with the
    // index, 5008 a candidate is not planar, 5016 cannot tell.
    static Fw::Status selectPlaneCandidate(const BODY* body, const ENTITY_LIST& candidates, int& index,
                                           const TsFwPlaneId* id);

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
    // Carries the kept root point onto the surface's plane: turned about the
    // line where the old and new planes meet, then projected.
    void keepPlaneRootPoint(const plane& target, bool reversed, position& root) const;

    TsFwFeatureId mId;
    plane mPlane;
};

using DbRef__TsFwPlaneId = DbRef<TsFwPlaneId>;
