#pragma once
// A model edge kept for a sketch reference: the edge descriptor that finds it
// again, a copy of its line or ellipse from the last compute, and a face
// surface record for each name of the two faces at the edge, so that the
// curve can still be had from the faces' surfaces when the edge is gone. A
// value filed inside its owner's record.
#include "depid/EdgeDescriptor.h"
#include "depid/SurfaceGeomResolver.h"

#include <gkr/geometry.h>

#include <memory>

class EdgeGeomResolver {
public:
    EdgeGeomResolver() = default;
    EdgeGeomResolver(const DbRef__TsFwBodyId& bodyId, EDGE* edge);
    explicit EdgeGeomResolver(const EdgeDescriptor& descriptor);
    EdgeGeomResolver(const EdgeGeomResolver& other);
    EdgeGeomResolver& operator=(const EdgeGeomResolver& other);
    virtual ~EdgeGeomResolver() = default;

    // Finds the edge again and keeps a copy of its curve: 0, or 5000 when the
    // edge and its faces are gone. The edge gone but a surface of each side
    // found: 0, and the curve comes from the surfaces (status 5015).
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId);
    // A new curve (owned by the caller) with 0; 5000 without one.
    Fw::Status getCurve(std::unique_ptr<curve>& out) const;
    // The kernel curve of the edge in the body: 0, or 5000.
    Fw::Status resolveEdge(const DbRef__TsFwBodyId& bodyId, CURVE*& out) const;
    Fw::Status status() const { return mStatus; }
    const curve* cachedCurve() const { return mCurve.get(); }
    const EdgeDescriptor& descriptor() const { return mDescriptor; }
    const SurfaceGeomResolverList& faces1() const { return mFaces1; }
    const SurfaceGeomResolverList& faces2() const { return mFaces2; }

    // Same descriptor and the same face names in order.
    bool operator==(const EdgeGeomResolver& other) const;
    Fw::Status replicate(DGrNodeResolveDb* resolver, const EdgeGeomResolver& source, int flag);
    void removeFeature(const DbRef__TsFwFeature& feature);
    void postRestore();
    void dropCache(bool erasing);
    void transformBy(const TsGeMatrix3d& xform);
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;

    // File and undo: curve, status, descriptor, both lists; other naming
    // filers: descriptor and lists. Read without a curve, the status is 5015.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    void recordFaces();

    EdgeDescriptor mDescriptor;
    std::unique_ptr<curve> mCurve;
    Fw::Status mStatus = FwDepId::eNotFound;
    SurfaceGeomResolverList mFaces1;
    SurfaceGeomResolverList mFaces2;
};

namespace FwDepId {
// The topology is gone; the target is made from the surfaces around it.
constexpr Fw::Status eIndirectResolution = static_cast<Fw::Status>(5015);
} // namespace FwDepId
