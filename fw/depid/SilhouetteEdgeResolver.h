#pragma once
// Names an outline edge of a face in a view: the face, the curve type, the
// edge's number among the outline edges on its curve and how many there
// were, and its two end points. A value filed inside its owner's record.
#include "depid/SilhouettePointResolver.h"
#include "depid/TsFwFaceIdResolver.h"

#include <gkr/geometry.h>

#include <cstdint>

class DGrNodeResolveDb;
class EDGE;
class ENTITY_LIST;
class FACE;

class SilhouetteEdgeResolver {
public:
    SilhouetteEdgeResolver() = default;
    // From a pick: the face, the outline edge picked and the face's outline
    // edges in the view.
    SilhouetteEdgeResolver(const DbRef__TsFwBodyId& bodyId, const transf& view, FACE* face, EDGE* edge,
                           const ENTITY_LIST& edges);
    SilhouetteEdgeResolver(const SilhouetteEdgeResolver&) = default;
    SilhouetteEdgeResolver& operator=(const SilhouetteEdgeResolver&) = default;
    virtual ~SilhouetteEdgeResolver() = default;

    std::uint16_t curveType() const { return mType; }
    std::int16_t edgeNumber() const { return mNumber; }
    std::int16_t total() const { return mTotal; }
    const TsFwFaceIdResolver& faceRecord() const { return mFace; }
    const SilhouettePointResolver& startRecord() const { return mStart; }
    const SilhouettePointResolver& endRecord() const { return mEnd; }

    // 5000 when the face is not found, else 0.
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId) const;
    // The outlined face: the face record's answer.
    Fw::Status getFace(const DbRef__TsFwBodyId& bodyId, FACE*& face) const;
    // The outline edge in the view, a new edge the caller releases with
    // loseSilhouetteEdge: the first of the curve type and number (and total,
    // when both end points are recorded); failing that, with both end points
    // recorded, a copy of the first outline edge of the curve type on which
    // both resolve, running between them. 0, 5000, or 5001 when the kernel
    // cannot compute the outline.
    Fw::Status getTarget(const DbRef__TsFwBodyId& bodyId, const transf& view, EDGE*& out) const;

    bool operator==(const SilhouetteEdgeResolver& other) const;
    Fw::Status replicate(DGrNodeResolveDb* resolver, const SilhouetteEdgeResolver& source, int flag);
    void postRestore();
    void removeFeature(const DbRef__TsFwFeature& feature);
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;

    // File and undo: face record, curve type, number, total and the two end
    // points (files before 1.0.0.11 end after the number); other naming
    // filers: the face record and the end points.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    TsFwFaceIdResolver mFace;
    std::uint16_t mType = 0;
    std::int16_t mNumber = -1;
    std::int16_t mTotal = 0;
    SilhouettePointResolver mStart;
    SilhouettePointResolver mEnd;
};
