#pragma once
// The name of a face surface, edge or vertex of a part's body: the chain of
// containing features, the leaf feature whose compute made the geometry, the
// number of the surface within that feature and the names of the vertices the
// id stands for. A value type; copies are deep.
#include "feature/TsFwParentFeatureIdList.h"

#include "app/TsFwVersion.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/Int32TsMeValArray.h>
#include <tsme/TsMeStatus.h>

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

class ATTRIB_STAG;
class BODY;
class DGrNodeResolveDb;
class ENTITY_LIST;
class FACE;
class SURFACE;

using TsFwFeatureTsMeDbRefSet = DbRefTsMeValSet<TsFwFeature>;

// Pattern instances an id depends on: (instance id, pattern feature), ordered by
// the unsigned instance id, then the feature.
struct FwInstanceFeatureLess {
    bool operator()(const std::pair<long, DbRef__TsFwFeature>& a, const std::pair<long, DbRef__TsFwFeature>& b) const;
};
using FwInstanceFeatureSet = std::set<std::pair<long, DbRef__TsFwFeature>, FwInstanceFeatureLess>;

class TsFwFeatureId {
public:
    static constexpr std::int32_t kNullFeatSurfId = -1;

    TsFwFeatureId() = default;
    TsFwFeatureId(const TsFwParentFeatureIdList& parents, const DbRef__TsFwFeature& leaf, long surfaceId);
    TsFwFeatureId(const Int32TsMeValArray& vertexNames, const DbRef__TsFwFeature& leaf);
    TsFwFeatureId(const TsFwFeatureId& other) = default;
    TsFwFeatureId& operator=(const TsFwFeatureId& other);
    ~TsFwFeatureId() = default;

    const TsFwParentFeatureIdList& parentFeatures() const { return mParents; }
    void parentFeatures(const TsFwParentFeatureIdList& parents) { mParents = parents; }
    void parentFeatures(const TsFwFeatureTsMeDbRefArray& features) { mParents.parentFeatures(features); }
    const DbRef__TsFwFeature& leafFeature() const { return mLeaf; }
    void leafFeature(const DbRef__TsFwFeature& leaf) { mLeaf = leaf; }
    void getLeafFeature(DbRef__TsFwFeature& out) const { out = mLeaf; }
    long surfaceId() const { return mSurfaceId; }
    void surfaceId(long id) { mSurfaceId = static_cast<std::int32_t>(id); }

    const Int32TsMeValArray& vertexNames() const { return mVertexNames; }
    void getVertexNames(Int32TsMeValArray& out) const { out = mVertexNames; }
    void setVertexNames(const Int32TsMeValArray& names) { mVertexNames = names; }
    void appendToVertexNames(long name) { mVertexNames.append(static_cast<std::int32_t>(name)); }
    void invalidateVertexNames() { mVertexNames.removeAll(); }

    void push(const TsFwParentFeatureId& link) { mParents.push(link); }
    void push(const TsFwParentFeatureIdList& links) { mParents.push(links); }
    void append(const TsFwParentFeatureId& link) { mParents.append(link); }
    void append(const TsFwParentFeatureIdList& links) { mParents.append(links); }
    TsFwParentFeatureId* pop() { return mParents.pop(); }
    TsFwParentFeatureId* remove() { return mParents.remove(); }

    // Instance of the first array link from the owner; 0 without one.
    long arrayInstance() const;
    void setArrayInstance(long instance);
    void setArrayInstance(const DbRef__TsFwFeature& feature, long instance);
    // The first parent's feature when it is set and not erased, else the leaf.
    DbRef__TsFwFeature ownerFeature() const;
    int areAncestors(const TsFwParentFeatureIdList& list) const { return mParents.areAncestors(list); }
    // No parents and no live leaf.
    int isNull() const;
    // The leaf's id first, then each parent's from the owner inwards.
    std::vector<TsDbObjectId> getFeatureObjIds() const;

    int operator==(const TsFwFeatureId& other) const;
    int operator!=(const TsFwFeatureId& other) const { return !(*this == other); }
    bool isExactlyEqualTo(const TsFwFeatureId& other) const;
    // Surface id, then leaf name, then parents; vertex names take no part.
    bool operator<(const TsFwFeatureId& other) const;

    void print(FILE* fp) const;

    // With stopAfterReferences a file filer carries the references only (the numbers
    // travel with the kernel body); drawings before 4.0.0.0 stored the whole record.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version, int stopAfterReferences);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, int stopAfterReferences) const;
    // Reads the layout of drawings before 2.0.0.0 from such files, else the full record.
    Tsrn::ErrorStatus dwgInFieldsVersioned(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFieldsFull(TsDbDwgFiler* filer) const { return dwgOutFields(filer, 0); }

    // Matching against kernel bodies.
    // The id of the face: of its surface's tags, the one whose owner stands first in
    // the part; the empty id for an untagged face.
    void initFromFace(const FACE* face);
    // A copy of the tag's id, its surface id reduced while a fillet is matched in
    // limited mode.
    void initForMatching(const ATTRIB_STAG* tag);
    // The surfaces of the body that carry this id: 0 one, 5016 several, 5000 none
    // or no body.
    Fw::Status findSurfaces(const BODY* body, ENTITY_LIST& surfaces) const;
    Fw::Status getSurfaces(const BODY* body, ENTITY_LIST& surfaces) const { return findSurfaces(body, surfaces); }
    // The first surface found, also when several carry the id.
    Fw::Status findSurface(const BODY* body, SURFACE*& surface) const;
    // Rewrites this id from the tag once an upgrade compute has finished; always 1.
    int matchTagForUpdate(const ATTRIB_STAG* tag);
    // After a read: drops a parent link whose owner link refers to nothing.
    void dropNullHeadParent();
    // Puts an array link to the feature array in front when the owner is one of the features.
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& array, const TsFwFeatureTsMeDbRefArray& features);
    void setParentArrayInstance(const DbRef__TsFwFeature& feature, long instance)
    {
        setArrayInstance(feature, instance);
    }
    // This id becomes the source with its features mapped onto their replicas.
    TsMe::Status replicateFeatureId(DGrNodeResolveDb* resolver, const TsFwFeatureId& source, int keepReferences);
    TsMe::Status replicate(DGrNodeResolveDb* resolver, const TsFwFeatureId& source, int keepReferences)
    {
        return replicateFeatureId(resolver, source, keepReferences);
    }
    // Features (and pattern instances) a reference through this id depends on.
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwInstanceFeatureSet* instances) const;
    // The owner (or its graph connections) and the features that modified the id's surface.
    void collectReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwInstanceFeatureSet* instances) const;
    void getOwnerFeature(DbRef__TsFwFeature& out) const { out = ownerFeature(); }

private:
    bool sameNumbersAndLeaf(const TsFwFeatureId& other) const;

    TsFwParentFeatureIdList mParents;
    DbRef__TsFwFeature mLeaf;
    std::int32_t mSurfaceId = kNullFeatSurfId;
    Int32TsMeValArray mVertexNames;
};
