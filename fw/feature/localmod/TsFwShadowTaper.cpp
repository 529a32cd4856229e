// The shadow draft's compute: the kernel's shadow hooks, the records of the faces it
// splits and the naming of the faces it makes and of the faces it drafted.
#include "acisutil/FwKernelBulletin.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/localmod/FwLocalModTags.h"
#include "feature/localmod/TsFwSpecificTaper.h"
#include "part/FwPartTags.h"

#include <gkr/api.h>
#include <gkr/taper.h>
#include <gkr/topology.h>

#include <new>

namespace {

constexpr Fw::Status kOk = Fw::eOk;

// The kernel hooks get no taper argument, so they find the draft through the one now being
// computed. Callers must expect null.
TsFwShadowTaper* shadowBeingComputed()
{
    return TsFwShadowTaper::cast(TsFwSpecificTaper::computedTaper());
}

TsFwShadowFaceData* recordHolding(const ENTITY* face)
{
    for (const auto& r : TsFwShadowTaper::mShadowFaceData)
        if (r->faces().lookup(face) >= 0)
            return r.get();
    return nullptr;
}

// Takes every SURFMOD_ID and SURFACE_ID tag off the surface.
void loseSurfaceTags(SURFACE* surface)
{
    ENTITY_LIST tags;
    collectSmodTagAttribs(surface, tags);
    collectStagAttribs(surface, tags);
    outcome result;
    FwAcisUtil::FwKernelBulletin board(result);
    for (ENTITY* e = tags.first(); e != nullptr; e = tags.next())
        e->lose();
}

} // namespace

void TsFwShadowTaper::installShadowHooks()
{
    AcisSetShadowFaceOnOriginalFace(&shadowFaceOnOriginalFace);
    AcisSetClassTwoShadowData(&classTwoShadowData);
    AcisSetClassThreeShadowData(&classThreeShadowData);
    AcisSetShadowSurfaceCreation(&shadowSurfaceCreation);
    AcisSetFaceInShadowSplit(&faceInShadowSplit);
}

void TsFwShadowTaper::resetShadowHooks()
{
    AcisResetShadowFaceOnOriginalFace();
    AcisResetClassTwoShadowData();
    AcisResetClassThreeShadowData();
    AcisResetShadowSurfaceCreation();
    AcisResetFaceInShadowSplit();
}

Fw::Status TsFwShadowTaper::localPreCompute(BODY* body, const TsFwComputeContext& ctx)
{
    // The hooks go in only after the base class has succeeded, so a refused draft leaves them
    // uninstalled.
    if (Fw::Status st = TsFwSpecificTaper::localPreCompute(body, ctx); st != kOk)
        return st;
    installShadowHooks();
    return kOk;
}

Fw::Status TsFwShadowTaper::tweakTheBody(BODY* body, const ENTITY_LIST&, const TsFwComputeContext& ctx)
{
    // The destructor runs on every way out of runTaper, a failure included, so neither the hooks
    // nor this body's records reach the next compute. completeTweakTheBody works on the records,
    // so it has to run before this point.
    struct Tidy {
        ~Tidy()
        {
            mShadowFaceData.clear();
            resetShadowHooks();
        }
    } tidy;
    return runTaper(body, ctx, true);
}

// Files a face made on a source face under that source's record, which is made at the first such
// face. A record starts with the source face itself, so source F with new face N gives the list F,
// N.
int TsFwShadowTaper::shadowFaceOnOriginalFace(FACE* sourceFace, FACE* face)
{
    for (const auto& r : mShadowFaceData)
        if (r->sourceFace() == sourceFace) {
            r->faces().add(face);
            return 1;
        }
    std::unique_ptr<TsFwShadowFaceData> made(new (std::nothrow) TsFwShadowFaceData(sourceFace, mShadowFaceData));
    if (!made)
        return 0;
    made->faces().add(face);
    mShadowFaceData.push_back(std::move(made));
    return 1;
}

int TsFwShadowTaper::classTwoShadowData(ENTITY*, FACE* face)
{
    SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
    if (surface == nullptr)
        return 0;
    // A surface that carries a SURFMOD_ID already is left as it is, whichever feature the tag
    // names. Only a bare one gets this draft's tag, and in an array none is added.
    ENTITY_LIST smods;
    if (collectSmodTagAttribs(surface, smods) > 0)
        return 1;
    TsFwShadowTaper* taper = shadowBeingComputed();
    if (taper == nullptr)
        return 0;
    if (taper->isInArray())
        return 1;
    return FwLocalMod::attachTagAttribInApiBlock(surface, DbRef__TsFwFeature(taper->mFeature.id())) == kOk ? 1 : 0;
}

int TsFwShadowTaper::classThreeShadowData(ENTITY*, FACE*)
{
    // The kernel keeps no class-three data (it never calls this hook).
    return 0;
}

// Extends the parent list of the source id by this feature. Parents A, B become A, B, D for draft
// D; in an array the last parent stays last, giving A, D, B, and a last parent with a null feature
// is dropped. The number keeps the faces from one source apart: the first gets 1, the second 2.
TsFwFeatureId TsFwShadowTaper::newFaceId(const TsFwFeatureId& from, int number) const
{
    TsFwParentFeatureIdList parents(from.parentFeatures());
    const TsFwParentFeatureId link{DbRef__TsFwFeature(mFeature.id())};
    if (isInArray() && parents.nbrParents() > 0) {
        std::unique_ptr<TsFwParentFeatureId> last(parents.pop());
        parents.push(link);
        if (last && !last->feature().isNull())
            parents.push(*last);
    } else {
        parents.push(link);
    }
    TsFwFeatureId id(parents, from.leafFeature(), from.surfaceId());
    id.appendToVertexNames(number);
    return id;
}

int TsFwShadowTaper::shadowSurfaceCreation(int count, FACE* faces[])
{
    TsFwShadowTaper* taper = shadowBeingComputed();
    if (taper == nullptr || (count > 0 && faces == nullptr))
        return 0;
    for (int i = 0; i < count; ++i) {
        FACE* face = faces[i];
        SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
        if (surface == nullptr)
            return 0;
        for (const auto& r : mShadowFaceData) {
            if (r->faces().lookup(face) < 0)
                continue;
            const TsFwFeatureId id = taper->newFaceId(r->id(), r->nextNumber());
            // Whatever tags the new surface has come off before the new id goes on, so it ends
            // with a single SURFACE_ID.
            loseSurfaceTags(surface);
            ATTRIB_STAG* tag = nullptr;
            {
                outcome result;
                FwAcisUtil::FwKernelBulletin board(result);
                tag = new (std::nothrow) ATTRIB_STAG(surface, id);
            }
            // Checked after the kernel block has closed, so a tag that did not outlast it counts
            // as failed too.
            if (tag == nullptr || tag->is_deleted())
                return 0;
            // A named face leaves its record, so that in the end one face remains there for
            // tagModelSurfaces.
            r->faces().remove(face);
        }
    }
    return 1;
}

// The split-off face joins the record of the face it came from and is later named from the same
// source id. A face in no record is not a failure.
int TsFwShadowTaper::faceInShadowSplit(FACE* face, FACE* splitOff)
{
    if (TsFwShadowFaceData* r = recordHolding(face))
        r->faces().add(splitOff);
    return 1;
}

Fw::Status TsFwShadowTaper::completeTweakTheBody(BODY* body)
{
    ENTITY_LIST faces;
    if (const outcome r = api_get_faces(body, faces); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    // Faces that are no longer in the body must go first, or they would spoil the count of one
    // that tagModelSurfaces insists on.
    for (const auto& r : mShadowFaceData)
        r->keepOnly(faces);
    return tagModelSurfaces(body);
}

Fw::Status TsFwShadowTaper::tagModelSurfaces(BODY*)
{
    const DbRef__TsFwFeature self(mFeature.id());
    const bool inArray = isInArray();
    for (const auto& r : mShadowFaceData) {
        if (r->faces().iteration_count() != 1)
            return Fw::eGenericError;
        FACE* face = nullptr;
        // count() takes in empty slots too, so the one remaining face need not be at index 0.
        for (int i = 0; i < r->faces().count() && face == nullptr; ++i)
            face = static_cast<FACE*>(r->faces()[i]);
        SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
        if (surface == nullptr)
            return Fw::eGenericError;
        ENTITY_LIST stags;
        // Of two records that share a surface, only the one that took the tags puts them back, and
        // only where no SURFACE_ID is present.
        if (collectStagAttribs(surface, stags) == 0 && r->tagsDetached())
            r->reattachTags(surface);
        if (inArray || hasSurfModTagOf(surface, self))
            continue;
        if (Fw::Status st = FwLocalMod::attachTagAttribInApiBlock(surface, self); st != kOk)
            return st;
    }
    return kOk;
}
