#pragma once
// Names one edge of a part body by the surface ids of its two faces, the
// kind of the edge (curve kind and how the faces meet there) and its position
// among edges the names and the kind cannot tell apart. It re-finds the edge's
// curve in a recomputed body. A value filed inside its owner's record.
#include "depid/FwFeatureIdNaming.h"
#include "depid/SurfaceIdResolverList.h"

#include <cstdint>
#include <vector>

class CURVE;
class DGrNodeResolveDb;
class EDGE;

class EdgeDescriptor {
public:
    EdgeDescriptor() = default;
    EdgeDescriptor(const DbRef__TsFwBodyId& bodyId, EDGE* edge);
    // Names one face only (a free edge's face); it resolves to nothing.
    explicit EdgeDescriptor(const TsFwFeatureId& faceId) { mFaceIds1.append(faceId); }
    EdgeDescriptor(const EdgeDescriptor&) = default;
    EdgeDescriptor& operator=(const EdgeDescriptor&) = default;
    virtual ~EdgeDescriptor() = default;

    // The recorded curve in the body: 0; 5020 when the kind or position does
    // not single one out and 5016 when several curves share the names (a curve
    // is still given); 5000 without one. Every common curve of a pair of names
    // tried is appended to candidates when given.
    Fw::Status resolve(const DbRef__TsFwBodyId& bodyId, CURVE*& curve, std::vector<CURVE*>* candidates = nullptr) const;

    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;
    bool isEmptyDescriptor() const { return mFaceIds1.isEmpty() || mFaceIds2.isEmpty(); }
    // Same kind, position and names; the owner feature is not compared.
    bool isEqual(const EdgeDescriptor& other) const;
    void replicate(DGrNodeResolveDb* resolver, const EdgeDescriptor& source, int flag);
    void removeFeature(const DbRef__TsFwFeature& feature);
    void postRestore();
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;

    // File and undo: both lists, kind and position; id translation and clones:
    // the owner feature and both lists. A damaged record changes nothing.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

    const SurfaceIdResolverList& faceIds1() const { return mFaceIds1; }
    const SurfaceIdResolverList& faceIds2() const { return mFaceIds2; }
    std::uint32_t geomType() const { return mGeomType; }
    std::uint8_t geomSub() const { return mGeomSub; }
    int index() const { return mIndex; }
    const DbRef__TsFwFeature& ownerFeature() const { return mOwner; }

private:
    Fw::Status resolvePair(const DbRef__TsFwBodyId& bodyId, const TsFwFeatureId& a, const TsFwFeatureId& b,
                           CURVE*& curve, std::vector<CURVE*>* candidates) const;

    SurfaceIdResolverList mFaceIds1;
    SurfaceIdResolverList mFaceIds2;
    std::uint32_t mGeomType = 0;
    std::uint8_t mGeomSub = 0;
    std::int8_t mIndex = -1;
    DbRef__TsFwFeature mOwner;
};

namespace FwDepId {
// Of the body's edges on the curve, the one whose faces' names come earliest
// in the part; null when no edge lies on it.
EDGE* getRepresentativeEdgeOfCurve(const BODY* body, const CURVE* curve);
} // namespace FwDepId
