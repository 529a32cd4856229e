#pragma once
// The name of a face surface, edge or vertex of a part's body: the chain of
// containing features, the leaf feature whose compute made the geometry, the
// number of the surface within that feature and the names of the vertices the
// id stands for. A value type; copies are deep.
#include "feature/TsFwParentFeatureIdList.h"

#include "app/TsFwVersion.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/Int32TsMeValArray.h>

#include <cstdio>
#include <vector>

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

private:
    bool sameNumbersAndLeaf(const TsFwFeatureId& other) const;

    TsFwParentFeatureIdList mParents;
    DbRef__TsFwFeature mLeaf;
    std::int32_t mSurfaceId = kNullFeatSurfId;
    Int32TsMeValArray mVertexNames;
};
