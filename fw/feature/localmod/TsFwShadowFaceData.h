#pragma once
// One face a shadow draft splits: the face being drafted, the surface id the new faces
// are named from, the faces made on it not yet named, and the surface tags taken off its
// surface while the kernel works (given back once the draft is done).
#include "feature/TsFwFeatureId.h"

#include <gkr/entity_list.h>

#include <memory>
#include <vector>

class ENTITY;
class FACE;
class SURFACE;

class TsFwShadowFaceData {
public:
    using Table = std::vector<std::unique_ptr<TsFwShadowFaceData>>;

    // Takes the SURFACE_ID and SURFMOD_ID tags off the source face's surface, the id from
    // its first SURFACE_ID in part order; when an earlier record of the table took them
    // already (two source faces on one surface), that record's id and tags are copied.
    TsFwShadowFaceData(FACE* sourceFace, const Table& table);
    ~TsFwShadowFaceData() = default;
    TsFwShadowFaceData(const TsFwShadowFaceData&) = delete;
    TsFwShadowFaceData& operator=(const TsFwShadowFaceData&) = delete;

    // The running number of the next new face on this source face (from 1).
    int nextNumber() { return mNextNumber++; }
    bool isOnSurface(const SURFACE* surface) const;
    void copyTo(TsFwFeatureId& id, ENTITY_LIST& tags) const;
    // Drops from the faces every entity the list does not hold.
    void keepOnly(const ENTITY_LIST& keep);

    FACE* sourceFace() const { return mSourceFace; }
    const TsFwFeatureId& id() const { return mId; }
    ENTITY_LIST& faces() { return mFaces; }
    const ENTITY_LIST& faces() const { return mFaces; }
    bool tagsDetached() const { return mTagsDetached != 0; }
    // Gives the detached tags to the surface, each in a kernel block of its own.
    void reattachTags(SURFACE* surface);

private:
    int mNextNumber = 1;
    FACE* mSourceFace = nullptr;
    TsFwFeatureId mId;
    ENTITY_LIST mFaces;
    ENTITY_LIST mDetachedTags;
    int mTagsDetached = 0;
};
