#pragma once
// The record of one loop of a named face: the face's own feature id, the
// feature ids of the faces across the loop's edges in coedge order from the
// loop's start coedge, and the geometry type of each of those edges. A loop
// of a recomputed body matches when its cyclic sequence of (type, neighbour)
// pairs agrees with the record.
#include "depid/FwFeatureIdNaming.h"
#include "depid/SurfaceIdResolverList.h"

#include <tsme/Int32TsMeValArray.h>

class DGrNodeResolveDb;
class EDGE;
class ENTITY_LIST;
class FACE;
class LOOP;

using Int32TsMeValList = Int32TsMeValArray;

class TsFwLoopResolver {
public:
    TsFwLoopResolver() = default;
    explicit TsFwLoopResolver(LOOP* loop);
    TsFwLoopResolver(const TsFwLoopResolver&) = default;
    TsFwLoopResolver& operator=(const TsFwLoopResolver&) = default;
    virtual ~TsFwLoopResolver() = default;

    virtual Fw::Status getSurfIdInResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;
    bool operator==(const TsFwLoopResolver& other) const;

    const TsFwFeatureId& ownId() const { return mOwnId; }
    const SurfaceIdResolverList& neighbours() const { return mNeighbours; }
    const Int32TsMeValList& edgeTypes() const { return mEdgeTypes; }
    void setRecord(const TsFwFeatureId& own, const SurfaceIdResolverList& neighbours, const Int32TsMeValList& types);

    // The loops of the body id's body that match the record: every loop that
    // matches fully (one per face) with 0, else the best partial match with
    // its score (5017-5020); 5000 when no loop matches at all.
    Fw::Status search(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& loops) const;

    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    // Drops every neighbour that refers to the feature with its edge type.
    void removeFeature(const DbRef__TsFwFeature& feature);
    Fw::Status replicate(DGrNodeResolveDb* resolver, const TsFwLoopResolver& source, int mode);
    void postRestore();

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    TsFwFeatureId mOwnId;
    SurfaceIdResolverList mNeighbours;
    Int32TsMeValList mEdgeTypes;
};

namespace FwDepId {
// The geometry type of an edge between two faces: the curve kind and whether
// the faces meet convex, concave or smoothly there. Codes are only compared.
int getGeomType(EDGE* edge, FACE* face, FACE* other);
// The feature ids and edge types of the faces across a loop's edges.
void collectLoopNeighbours(LOOP* loop, SurfaceIdResolverList& ids, Int32TsMeValList& types);
// How well a candidate loop (n2, t2) matches a record (n1, t1): 0 full, 5017
// full run of the shorter of different lengths, 5018 a run of three or more,
// 5019 a run of two, 5020 some matching position, 5000 none. count receives
// the best number of matching positions (left alone when both are empty).
Fw::Status matchResolverLists(const SurfaceIdResolverList& n1, const Int32TsMeValList& t1,
                              const SurfaceIdResolverList& n2, const Int32TsMeValList& t2, int& count);
} // namespace FwDepId
