#pragma once
// A model vertex kept for a sketch reference: its position from the last
// compute, the vertex resolver that finds it again and an edge record per
// edge there, so that when the vertex is gone the corner can still be had
// from the edges' lines or where the faces' surfaces meet (status 5015). A
// value filed inside its owner's record.
#include "depid/EdgeGeomResolver.h"
#include "depid/VertexResolver.h"

#include <gkr/geometry.h>

#include <vector>

class CornerGeomResolver {
public:
    CornerGeomResolver() = default;
    CornerGeomResolver(const DbRef__TsFwBodyId& bodyId, VERTEX* vertex);
    CornerGeomResolver(const CornerGeomResolver&) = default;
    CornerGeomResolver& operator=(const CornerGeomResolver&) = default;
    virtual ~CornerGeomResolver() = default;

    // 0 when the vertex, one of its edges or enough of its faces were found;
    // 5000 otherwise.
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId);
    // The vertex's position: 0, or 5000 (out untouched) when only its edges
    // or faces were found.
    Fw::Status getPosition(position& out) const;
    // The same, working the corner out in the sketch plane when the vertex is gone.
    Fw::Status getPositionInSketch(const transf& sketch, position& out) const;
    bool computeIndirect(const transf& sketch, position& out) const;
    Fw::Status status() const { return mStatus; }
    // Whether the last compute found no face for one of the sides named
    // around the vertex: the corner has no counterpart in the body then, and
    // no other vertex may stand in for it.
    bool lostSide() const;
    const VertexResolver& resolver() const { return mResolver; }
    const std::vector<EdgeGeomResolver>& edges() const { return mEdges; }

    // Equal resolvers and edge records pairing off in any order.
    bool operator==(const CornerGeomResolver& other) const;
    Fw::Status replicate(DGrNodeResolveDb* resolver, const CornerGeomResolver& source, int flag);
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

    // File and undo: position, status, resolver, edge records; other naming
    // filers: resolver and edge records. A damaged record changes nothing.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    position mPosition;
    Fw::Status mStatus = FwDepId::eNotFound;
    VertexResolver mResolver;
    std::vector<EdgeGeomResolver> mEdges;
};

namespace FwDepId {
// Where a line pierces the sketch plane.
position sketchPiercePoint(const transf& sketch, const straight& line);
} // namespace FwDepId
