#pragma once
// Names an end point of an outline edge by the model topology it lies on:
// the start vertex of a boundary edge without a curve, or the boundary edge
// the outline crosses there with the rank of the crossing along the outline.
// A value filed inside its owner's record.
#include "depid/EdgeDescriptor.h"
#include "depid/VertexResolver.h"

#include <gkr/geometry.h>

#include <cstdint>

class DGrNodeResolveDb;
class EDGE;
class FACE;

class SilhouettePointResolver {
public:
    SilhouettePointResolver() = default;
    // The end point p (model coordinates) of the outline edge of the face.
    SilhouettePointResolver(const DbRef__TsFwBodyId& bodyId, FACE* face, EDGE* outline, const position& p);
    SilhouettePointResolver(const SilhouettePointResolver&) = default;
    SilhouettePointResolver& operator=(const SilhouettePointResolver&) = default;
    virtual ~SilhouettePointResolver() = default;

    bool isEmpty() const { return mVertex.isEmpty() && mEdge.isEmptyDescriptor(); }
    const VertexResolver& vertexRecord() const { return mVertex; }
    const EdgeDescriptor& edgeRecord() const { return mEdge; }
    std::int16_t index() const { return mIndex; }
    std::int16_t count() const { return mCount; }

    // The point on the outline edge now: 0; 5020 when the crossings along the
    // outline are no longer as many as recorded (the recorded rank, or the
    // last one, is still given); 5000 without a point; an intersection
    // failure's status.
    Fw::Status getTarget(const DbRef__TsFwBodyId& bodyId, EDGE* outline, position& out) const;

    bool operator==(const SilhouettePointResolver& other) const;
    Fw::Status replicate(DGrNodeResolveDb* resolver, const SilhouettePointResolver& source, int flag);
    void postRestore();
    void removeFeature(const DbRef__TsFwFeature& feature);
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;

    // File and undo: vertex record, edge record, rank and count (files before
    // 1.0.0.13 lack the vertex record); other naming filers: the two records.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    VertexResolver mVertex;
    EdgeDescriptor mEdge;
    std::int16_t mIndex = -1;
    std::int16_t mCount = 0;
};

namespace FwDepId {
// Where the outline edge's curve crosses the curve (model coordinates),
// sorted along the outline: 0, or the intersection's failure.
Fw::Status crossingsAlongOutline(EDGE* outline, const curve& other, std::vector<position>& out);
} // namespace FwDepId
