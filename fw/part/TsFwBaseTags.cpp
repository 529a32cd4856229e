// Naming the faces of a base body: SURFACE_ID tags owned by the base on the
// base body, BASE_SURFACE_ID numbers on the host solid while the base is
// edited, and the repair of numbers that the host's solid editing duplicated.
#include "part/TsFwBase.h"

#include "acisutil/FwKernelBulletin.h"
#include "depid/ATTRIB_BASE_STAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/FwPartTags.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>

#include <vector>

namespace {

// A non-null pointer can still be a marker rather than a body. Here mBaseBody goes to the kernel
// only after passing this test, so a marker is handled like a missing body.
bool liveBody(const BODY* body) { return body != nullptr && !TsFwBase::isMarker(body); }

// Null gives an empty list, so callers can loop over the result without a test of their own.
ENTITY_LIST surfacesOf(ENTITY* entity)
{
    ENTITY_LIST surfaces;
    if (entity != nullptr)
        get_all_surfaces(entity, surfaces);
    return surfaces;
}

// Unhooks and loses every attribute of the list.
void loseAll(const ENTITY_LIST& attributes)
{
    // The attributes come in a list collected beforehand, because unhooking one changes the chain
    // on its owner.
    for (int i = 0; i < attributes.count(); ++i)
        if (auto* a = static_cast<ATTRIB*>(attributes[i])) {
            a->unhook();
            a->lose();
        }
}

// With baseTags set the ATTRIB_BASE_STAG numbers go, otherwise the ATTRIB_STAG tags; the other
// kind stays on the surface.
void loseTagsOfKind(ENTITY* surface, bool baseTags)
{
    ENTITY_LIST tags;
    if (baseTags)
        collectBaseStagAttribs(surface, tags);
    else
        collectStagAttribs(surface, tags);
    loseAll(tags);
}

// Runs the kernel work in one bulletin board; a kernel failure rolls the
// board back and is not reported.
template <class Fn>
void inKernelBlock(Fn fn)
{
    outcome result;
    try {
        // Declared inside the try, so that unwinding destroys the board before the handler runs.
        // Callers get no sign of a failure and carry on with the next step.
        FwAcisUtil::FwKernelBulletin block(result);
        fn();
    } catch (...) {
        result = outcome(5000);
    }
}

} // namespace

// One ATTRIB_STAG on one face is enough for true, whichever feature it names.
bool TsFwBase::checkBaseAttribStags() const
{
    assertReadEnabled();
    if (!liveBody(mBaseBody))
        return false;
    const ENTITY_LIST surfaces = surfacesOf(mBaseBody);
    for (int i = 0; i < surfaces.count(); ++i) {
        ENTITY_LIST tags;
        if (collectStagAttribs(surfaces[i], tags) > 0)
            return true;
    }
    return false;
}

// Null entries use up no number: with first 4 and the entries A, null, B, surface A gets 4 and B
// gets 5.
void TsFwBase::tagSurfaces(const ENTITY_LIST& surfaces, int first)
{
    const TsFwParentFeatureIdList parents = TsFwDepMgr::currentParentFeatureIdList();
    const DbRef__TsFwFeature self(objectId());
    inKernelBlock([&]() {
        int n = first;
        for (int i = 0; i < surfaces.count(); ++i)
            if (surfaces[i] != nullptr)
                new ATTRIB_STAG(surfaces[i], parents, self, n++);
    });
}

// Numbers the faces from 1 only when none carries a tag yet; a body tagged in part is left as it
// is. The answer is true in either case.
bool TsFwBase::retagBaseBody()
{
    if (checkBaseAttribStags())
        return true;
    if (liveBody(mBaseBody))
        tagSurfaces(surfacesOf(mBaseBody), 1);
    return true;
}

// Answers -1 when the feature has no tag on the surface; when it has several, the last one
// collected wins.
int TsFwBase::findFaceSurfaceIdForFeature(ENTITY* surface, const TsDbObjectId& feature)
{
    ENTITY_LIST tags;
    collectStagAttribs(surface, tags);
    int found = -1;
    for (int i = 0; i < tags.count(); ++i) {
        const auto* tag = static_cast<const ATTRIB_STAG*>(tags[i]);
        if (tag->featureId().ownerFeature().id() == feature)
            found = static_cast<int>(tag->featureId().surfaceId());
    }
    return found;
}

// Without an edited solid to read, the base body's own tags are completed in place. Otherwise the
// solid's BASE_SURFACE_ID numbers are first made complete and then carried over to the base body
// as this base's tags.
Fw::Status TsFwBase::tagBaseFromSolidBody()
{
    assertWriteEnabled();
    if (!liveBody(mBaseBody))
        return Fw::eOk;
    if (!mSolidEdited || mSolidErased) {
        // Faces named by this base keep their numbers; the others get new ones.
        const ENTITY_LIST surfaces = surfacesOf(mBaseBody);
        ENTITY_LIST untagged;
        int tagged = 0;
        inKernelBlock([&]() {
            for (int i = 0; i < surfaces.count(); ++i) {
                ENTITY_LIST tags, foreign;
                collectStagAttribs(surfaces[i], tags);
                bool own = false;
                for (int j = 0; j < tags.count(); ++j) {
                    if (static_cast<const ATTRIB_STAG*>(tags[j])->featureId().ownerFeature().id() == objectId())
                        own = true;
                    else
                        foreign.add(tags[j]);
                }
                loseAll(foreign);
                // A face without a tag of this base has just lost all its tags, so the new one
                // will be its only one.
                if (own)
                    ++tagged;
                else
                    untagged.add(surfaces[i]);
            }
        });
        // With four of six faces already named by this base, the other two get 5 and 6.
        tagSurfaces(untagged, tagged + 1);
        return Fw::eOk;
    }
    BODY* solidBody = nullptr;
    if (!getBodyFromSolid(solidBody))
        return Fw::eGenericError;
    const auto forgetSolidFaces = [this]() {
        if (mSolidFaces != nullptr)
            mSolidFaces->clear();
    };
    if (checkAndRepairDuplicateBaseStags(solidBody, true)) {
        forgetSolidFaces();
        return Fw::eGenericError;
    }
    // This must follow the repair: a surface that lost its duplicate number now counts as
    // untagged. If 1, 2 and 3 remain and a second 3 was stripped, highest is 3 and that surface
    // gets 4.
    ENTITY_LIST tagged, untagged;
    int highest = 0;
    collectSolidTaggedAndUntaggedSurfaces(solidBody, tagged, untagged, highest);
    inKernelBlock([&]() {
        for (int i = 0; i < untagged.count(); ++i)
            if (untagged[i] != nullptr)
                new ATTRIB_BASE_STAG(untagged[i], ++highest);
    });
    if (checkAndRepairDuplicateBaseStags(solidBody, false)) {
        forgetSolidFaces();
        return Fw::eGenericError;
    }
    // The base body is a copy of the solid's body: faces correspond by position.
    const ENTITY_LIST base = surfacesOf(mBaseBody);
    const ENTITY_LIST solid = surfacesOf(solidBody);
    const TsFwParentFeatureIdList parents = TsFwDepMgr::currentParentFeatureIdList();
    const DbRef__TsFwFeature self(objectId());
    inKernelBlock([&]() {
        for (int i = 0; i < base.count() && i < solid.count(); ++i)
            new ATTRIB_STAG(base[i], parents, self, getBaseSurfaceId(solid[i]));
        // The BASE_SURFACE_ID numbers go from the base body only; the solid keeps its own, which
        // the next call reads again.
        for (int i = 0; i < base.count(); ++i)
            loseTagsOfKind(base[i], true);
    });
    return Fw::eOk;
}

Fw::Status TsFwBase::tagSolidFromBaseBody(BODY* solidBody)
{
    const ENTITY_LIST base = surfacesOf(liveBody(mBaseBody) ? mBaseBody : nullptr);
    const ENTITY_LIST solid = surfacesOf(solidBody);
    // Must run before the numbers are looked up below, or the faces of a base body not yet tagged
    // would all answer -1.
    retagBaseBody();
    inKernelBlock([&]() {
        // Faces are paired by position. A solid face beyond the end of the base list, or one whose
        // partner has no tag of this base, gets -1, which collectSolidTaggedAndUntaggedSurfaces
        // later puts in neither list.
        for (int k = 0; k < solid.count(); ++k)
            new ATTRIB_BASE_STAG(solid[k], k < base.count() ? findFaceSurfaceIdForFeature(base[k], objectId()) : -1);
        for (int k = 0; k < solid.count(); ++k)
            loseTagsOfKind(solid[k], false);
    });
    return Fw::eOk;
}

// Pairs the faces of both bodies by position, up to the shorter list. Each number is looked up
// under the other base's id but filed under this one's, so the copy names its faces as its own.
bool TsFwBase::cloneAttribStags(const TsFwBase& other)
{
    const ENTITY_LIST from = surfacesOf(liveBody(other.mBaseBody) ? other.mBaseBody : nullptr);
    const ENTITY_LIST to = surfacesOf(liveBody(mBaseBody) ? mBaseBody : nullptr);
    const TsFwParentFeatureIdList parents = TsFwDepMgr::currentParentFeatureIdList();
    const DbRef__TsFwFeature self(objectId());
    inKernelBlock([&]() {
        for (int i = 0; i < to.count() && i < from.count(); ++i)
            new ATTRIB_STAG(to[i], parents, self, findFaceSurfaceIdForFeature(from[i], other.objectId()));
    });
    return true;
}

// Sorts by the first tag of each surface. Numbers 1, 0, -1 and 5 give two tagged surfaces, one
// untagged and a highest of 5; the surface with -1 is in neither list.
void TsFwBase::collectSolidTaggedAndUntaggedSurfaces(ENTITY* entity, ENTITY_LIST& tagged, ENTITY_LIST& untagged,
                                                     int& highest)
{
    highest = 0;
    tagged.clear();
    untagged.clear();
    const ENTITY_LIST surfaces = surfacesOf(entity);
    for (int i = 0; i < surfaces.count(); ++i) {
        ENTITY* s = surfaces[i];
        ENTITY_LIST tags;
        if (collectBaseStagAttribs(s, tags) == 0) {
            untagged.add(s);
            continue;
        }
        auto* first = static_cast<ATTRIB_BASE_STAG*>(tags[0]);
        const int n = first->surfaceId();
        // Zero counts as no number: the tag is removed so that the surface can take a new one.
        if (n == 0) {
            first->unhook();
            first->lose();
            untagged.add(s);
        } else if (n > 0) {
            tagged.add(s);
            highest = n > highest ? n : highest;
        }
    }
}

bool TsFwBase::checkAndRepairDuplicateBaseStags(ENTITY* entity, bool repair)
{
    std::vector<ENTITY*> numbered;
    const ENTITY_LIST surfaces = surfacesOf(entity);
    for (int i = 0; i < surfaces.count(); ++i) {
        ENTITY_LIST tags;
        if (collectBaseStagAttribs(surfaces[i], tags) > 0)
            numbered.push_back(surfaces[i]);
    }
    if (numbered.empty())
        return false;
    ENTITY_LIST toRepair;
    int counter = -1;
    for (ENTITY* a : numbered) {
        counter = -1;
        const int n = getBaseSurfaceId(a);
        for (ENTITY* b : numbered) {
            if (getBaseSurfaceId(b) != n)
                continue;
            // The first surface with number n brings the counter from -1 to 0 and is never
            // stripped. Later ones raise it to 1 and are the duplicates: if A and B both carry 3,
            // in that order, B is the candidate.
            ++counter;
            if (repair && counter > 0) {
                // Surfaces the solid had from the start keep their numbers.
                if (mSolidFaces == nullptr || mSolidFaces->lookup(b) < 0)
                    toRepair.add(b);
                --counter;
            }
        }
    }
    // The tags are lost only after both loops, because the loops compare the numbers those tags
    // hold.
    if (repair && toRepair.iteration_count() > 0)
        inKernelBlock([&]() {
            for (int i = 0; i < toRepair.count(); ++i)
                if (toRepair[i] != nullptr)
                    loseTagsOfKind(toRepair[i], true);
        });
    return counter > 0;
}
