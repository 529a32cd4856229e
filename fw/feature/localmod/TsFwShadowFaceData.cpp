/*
 * Keeps the surface tags of a face being split aside while new faces are made on it, and gives
 * them back afterwards. The constructor takes the naming id and unhooks the tags, keepOnly trims
 * the face list to what is left, and reattachTags hooks the tags to a surface again.
 */
#include "feature/localmod/TsFwShadowFaceData.h"

#include "acisutil/FwKernelBulletin.h"
#include "depid/ATTRIB_STAG.h"
#include "part/FwPartTags.h"

#include <gkr/api.h>
#include <gkr/topology.h>

TsFwShadowFaceData::TsFwShadowFaceData(FACE* sourceFace, const Table& table) : mSourceFace(sourceFace)
{
    mFaces.add(sourceFace);
    SURFACE* surface = sourceFace != nullptr ? sourceFace->geometry() : nullptr;
    ENTITY_LIST stags;
    if (surface != nullptr)
        getStagsSortedByFeature(surface, stags);
    if (stags.iteration_count() == 0) {
        // An earlier record on the same surface took its tags: its id names these faces too.
        for (const auto& other : table)
            if (other->isOnSurface(surface)) {
                // The copied tags are the same objects, not duplicates. mTagsDetached stays 0
                // here, so only the record that unhooked them offers them for reattaching.
                other->copyTo(mId, mDetachedTags);
                break;
            }
        return;
    }
    for (ENTITY* e = stags.first(); e != nullptr; e = stags.next()) {
        mId = static_cast<ATTRIB_STAG*>(e)->featureId();
        break;
    }
    outcome result;
    FwAcisUtil::FwKernelBulletin board(result);
    ENTITY_LIST tags;
    collectSmodTagAttribs(surface, tags);
    collectStagAttribs(surface, tags);
    for (ENTITY* e = tags.first(); e != nullptr; e = tags.next()) {
        // unhook takes the tag off its owner but keeps it alive, where lose would delete it and
        // leave nothing to give back.
        static_cast<ATTRIB*>(e)->unhook();
        mDetachedTags.add(e);
    }
    mTagsDetached = 1;
}

bool TsFwShadowFaceData::isOnSurface(const SURFACE* surface) const
{
    return mSourceFace != nullptr && surface != nullptr && mSourceFace->geometry() == surface;
}

void TsFwShadowFaceData::copyTo(TsFwFeatureId& id, ENTITY_LIST& tags) const
{
    id = mId;
    for (int i = 0; i < mDetachedTags.count(); ++i)
        if (ENTITY* e = mDetachedTags[i])
            tags.add(e);
}

void TsFwShadowFaceData::keepOnly(const ENTITY_LIST& keep)
{
    std::vector<ENTITY*> kept;
    for (int i = 0; i < mFaces.count(); ++i)
        if (ENTITY* e = mFaces[i]; e != nullptr && keep.lookup(e) >= 0)
            kept.push_back(e);
    // The list is rebuilt because removing entries one by one would leave empty slots behind.
    mFaces.clear();
    for (ENTITY* e : kept)
        mFaces.add(e);
}

void TsFwShadowFaceData::reattachTags(SURFACE* surface)
{
    for (int i = 0; i < mDetachedTags.count(); ++i)
        if (ENTITY* e = mDetachedTags[i]) {
            outcome result;
            FwAcisUtil::FwKernelBulletin board(result);
            static_cast<ATTRIB*>(e)->set_entity(surface);
        }
    // Emptied so that a second call cannot hook the same tags to another surface.
    mDetachedTags.clear();
    mTagsDetached = 0;
}
