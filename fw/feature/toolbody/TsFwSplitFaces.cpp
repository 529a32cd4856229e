/*
 * Divides faces of a part along the curves where a sheet crosses them, without removing material.
 * The chosen faces are kept as face ids in mFaces, and an empty list stands for every face of the
 * part. applyTraits edits that list. At compute the ids are turned back into live faces, which
 * prelimPartTagAssign marks and applyToolBody crosses with the sheet; applyAllFaces imprints the
 * whole body in one call instead. A listed face that can no longer be found ends the marking stage
 * with an error.
 */
#include "feature/toolbody/TsFwSplitFaces.h"

#include "feature/toolbody/FwSplitPartialFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/stages.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <string>
#include <vector>

FW_DEFINE_DATABASE(TsFwSplitFaces, TsFwSplitFeat, "FWSPLITFACES")

namespace {

constexpr Fw::Status kOk = Fw::eOk;

// The caller owns `access` and must keep it alive for as long as it works on the body, since the
// part is open for writing only while that object lives.
BODY* bodyToModify(const TsDbObjectId& partId, TsMeWriteAccess& access)
{
    auto* part = TsFwPart::cast(access.object());
    (void)partId;
    return part != nullptr ? part->bodyToModify() : nullptr;
}

} // namespace

TsFwSplitFaces::TsFwSplitFaces() = default;
TsFwSplitFaces::TsFwSplitFaces(const DbRef__TsFwPart& part, bool install) : TsFwSplitFeat(part, install) {}
TsFwSplitFaces::TsFwSplitFaces(const TsFwSplitFaces& other) : TsFwSplitFeat(other), mFaces(other.mFaces) {}
TsFwSplitFaces::~TsFwSplitFaces() = default;

// --- making and traits ---------------------------------------------------------------------

bool TsFwSplitFaces::isValidTraits(const TsFwSplitFeatTraits& t)
{
    // An empty list without the split-all choice is refused here, because once stored an empty
    // list would mean every face.
    if (t.facesToSplitCount() == 0 && !t.isSplitAllFaces())
        return false;
    return TsFwSplitFeat::isValidTraits(t);
}

Fw::Status TsFwSplitFaces::make(DbRef<TsFwSplitFaces>& out, const TsFwSplitFeatTraits& traits)
{
    if (!isValidTraits(traits))
        return kFailed;
    TsDbObjectId made;
    const Fw::Status st = addWithTraits(new TsFwSplitFaces(traits.getPart(), true), traits, made);
    if (st == kOk)
        out = DbRef<TsFwSplitFaces>(made);
    return st;
}

Fw::Status TsFwSplitFaces::applyTraits(const TsFwSplitFeatTraits& traits)
{
    if (!isValidTraits(traits))
        return kFailed;
    TsFwSplitFeatTraits copy;
    traits.makeCopy(copy);
    if (const Fw::Status st = TsFwSplitFeat::applyTraits(copy); st != kOk)
        return st;
    return setFacesToSplit(copy);
}

// Changes the list by difference. Going from faces A and B to B and C, C gets a new id, A's is
// dropped and B keeps the one it has.
Fw::Status TsFwSplitFaces::setFacesToSplit(const TsFwSplitFeatTraits& traits)
{
    ENTITY_LIST current;
    // Ids whose faces cannot be found are missing from `current`, which is why the split-all
    // branch below goes through the ids and not the faces.
    getFacesToSplit(current);
    ENTITY_LIST wanted;
    // With split-all `wanted` stays empty, so nothing is added and the second loop drops every
    // face that was found.
    if (!traits.isSplitAllFaces())
        traits.getFacesToSplit(wanted);
    // A face that cannot be named for the split (one the split made itself) refuses the
    // whole choice before anything changes.
    for (int i = 0; i < wanted.count(); ++i)
        if (wanted[i] != nullptr && current.lookup(wanted[i]) < 0)
            if (const Fw::Status st = addFaceToSplit(static_cast<FACE*>(wanted[i])); st != kOk)
                return st;
    for (int i = 0; i < current.count(); ++i)
        if (current[i] != nullptr && wanted.lookup(current[i]) < 0)
            removeFaceToSplit(static_cast<FACE*>(current[i]));
    if (traits.isSplitAllFaces()) {
        // Ids whose faces are gone go too: every face is split now.
        while (!mFaces.isEmpty()) {
            // The id is read before its entry goes, because dropInput needs it afterwards. Taking
            // the last entry moves no other.
            const TsDbObjectId id = mFaces[mFaces.length() - 1].id();
            assertWriteEnabled();
            mFaces.removeAt(mFaces.length() - 1);
            dropInput(id, true);
        }
    }
    return kOk;
}

Fw::Status TsFwSplitFaces::addFaceToSplit(FACE* face)
{
    TsDbObjectId made;
    // The id joins the list only once it has been made, so a refusal adds nothing. Duplicates are
    // not tested here; setFacesToSplit looks the face up before it calls.
    if (const Fw::Status st = makeFaceId(face, made); st != kOk)
        return st;
    assertWriteEnabled();
    mFaces.append(made);
    return kOk;
}

// Gives an index into mFaces, not a truth value: 0 is the first face and -1 means not listed.
// Faces are compared by pointer, so the argument has to come from the body in which the ids find
// their targets.
int TsFwSplitFaces::isFaceToSplit(FACE* face) const
{
    for (int i = 0; i < mFaces.length(); ++i) {
        FwObjectRead<TsFwFaceId> id(mFaces[i].id());
        FACE* target = nullptr;
        if (id && id->getTarget(target, 0) == kOk && target != nullptr && target == face)
            return i;
    }
    return -1;
}

Fw::Status TsFwSplitFaces::removeFaceToSplit(FACE* face)
{
    const int i = isFaceToSplit(face);
    // A face that is not listed needs no work, so this counts as success.
    if (i < 0)
        return kOk;
    const TsDbObjectId id = mFaces[i].id();
    assertWriteEnabled();
    mFaces.removeAt(i);
    return dropInput(id, true);
}

Fw::Status TsFwSplitFaces::getFacesToSplit(ENTITY_LIST& faces) const
{
    faces.clear();
    Fw::Status st = kOk;
    // A lost face does not end the loop: the others are still collected and kFailed is returned
    // with them. The entity list holds an entity once, so two ids that lead to one face give a
    // single entry.
    for (int i = 0; i < mFaces.length(); ++i) {
        FwObjectRead<TsFwFaceId> id(mFaces[i].id());
        FACE* face = nullptr;
        if (!id || id->getTarget(face, 0) != kOk || face == nullptr) {
            st = kFailed;
            continue;
        }
        faces.add(face);
    }
    return st;
}

Fw::Status TsFwSplitFaces::getTraits(TsFwFeatureTraits& out, int flag) const
{
    auto* traits = TsFwSplitFeatTraits::cast(&out);
    if (traits == nullptr || out.isA() != TsFwSplitFeatTraits::desc())
        return kFailed;
    traits->clearTraits();
    if (const Fw::Status st = TsFwSplitFeat::getTraits(out, flag); st != kOk)
        return st;
    ENTITY_LIST faces;
    const Fw::Status st = getFacesToSplit(faces);
    if (st != kOk)
        return st;
    traits->clearFacesToSplit();
    for (int i = 0; i < faces.count(); ++i)
        traits->addFaceToSplit(static_cast<FACE*>(faces[i]));
    // Zero can only come from an empty mFaces, since a lost face has already returned above. It is
    // passed on as split-all, the form that isValidTraits accepts when the traits are applied
    // again.
    if (faces.count() == 0)
        traits->setSplitAllFaces();
    return kOk;
}

Fw::Status TsFwSplitFaces::edit(TsFwFeatureId& featureId)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    // The order matters: roll back, fill the traits from the feature, let the application edit
    // them, then apply.
    TsFwSplitFeatTraits traits(DbRef__TsFwPart(partId()), 0);
    traits.setFeatureId(featureId);
    traits.setFeature(DbRef__TsFwFeature(objectId()));
    // The faces it lists are named in the body before it, never in its own result.
    if (const Fw::Status st = traits.rollbackEdit(); st != kOk)
        return st;
    if (const Fw::Status st = getTraits(traits, 0); st != kOk)
        return st;
    // A non-zero code becomes the returned status and applyTraits is not reached, so the feature
    // keeps its settings.
    if (const int st = api->editSplitFaces(traits); st != 0)
        return Fw::Status(st);
    return applyTraits(traits);
}

// --- pipeline -------------------------------------------------------------------------------

bool TsFwSplitFaces::canComputeInContext(const TsFwComputeContext& context, Fw::Status& status) const
{
    // In a normal context, or one that permits failures, nothing is checked ahead and trouble is
    // left to the compute itself.
    if (TsFwComputeAsNormalContext::cast(&context) != nullptr || context.permitComputeFailures())
        return true;
    // This refusal leaves `status` as the caller set it, unlike the ones below, which store their
    // reason there.
    if (isSplitAllFaces())
        return false;
    ENTITY_LIST faces;
    if (status = getFacesToSplit(faces); status != kOk)
        return false;
    // The splitting face is looked up only when neither a profile nor a plane does the splitting.
    // Only kFailed refuses; another status stays in `status` while the answer is true.
    if (rSplitingProfile().isNull() && rSplitingPlane().isNull()) {
        FACE* face = nullptr;
        if (status = resolveSplitingFace(face); status == kFailed)
            return false;
    }
    return true;
}

Fw::Status TsFwSplitFaces::prelimPartTagAssign()
{
    ENTITY_LIST listed;
    // The faces are looked up before the part is opened for writing, so a lost one ends the stage
    // with no mark made.
    if (const Fw::Status st = getFacesToSplit(listed); st != kOk) {
        tsutPrintf("\nThe split %s no longer finds all of its faces.", name());
        return st;
    }
    TsMeWriteAccess access(partId());
    BODY* body = bodyToModify(partId(), access);
    if (body == nullptr)
        return kFailed;
    ENTITY_LIST faces;
    // No listed faces at this point means that mFaces is empty, so the whole body is marked.
    if (listed.count() > 0)
        faces = listed;
    else
        api_get_faces(body, faces);
    api_bb_begin();
    // The number is the face's position in this list, not in the body: two chosen faces get 0 and
    // 1.
    for (int i = 0; i < faces.count(); ++i)
        new ATTRIB_FACE_SPLIT_CMD_LISTENER(faces[i], i, i, i);
    outcome r;
    api_bb_end(r);
    return r.ok() ? kOk : kKernelFailed;
}

// Runs the kernel's imprint in stages so that it can be limited to chosen faces: start, intersect
// the pairs, build the graph, complete. Once api_boolean_start has succeeded, each exit before
// completion has to call api_boolean_clear to drop the unfinished operation. `tool` is not set to
// null, so the caller still holds the sheet.
Fw::Status TsFwSplitFaces::applyToolBody(BODY*& tool)
{
    TsMeWriteAccess access(partId());
    BODY* body = bodyToModify(partId(), access);
    if (body == nullptr || tool == nullptr)
        return kFailed;
    ENTITY_LIST toolFaces, targets;
    api_get_faces(tool, toolFaces);
    if (!mFaces.isEmpty())
        getFacesToSplit(targets);
    else
        api_get_faces(body, targets);
    // Entries at the same index of a and b form one pair: 2 sheet faces and 3 targets make 6. A
    // face in no pair is not intersected, which keeps the split off it.
    std::vector<FACE*> a, b;
    for (int i = 0; i < toolFaces.count(); ++i)
        for (int k = 0; k < targets.count(); ++k) {
            a.push_back(static_cast<FACE*>(toolFaces[i]));
            b.push_back(static_cast<FACE*>(targets[k]));
        }
    if (outcome r = api_boolean_start(tool, body); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return kKernelFailed;
    }
    // The outcome is judged together with that of the graph stage below. If both fail, this
    // earlier error is the one registered.
    const outcome crossed = api_selectively_intersect(static_cast<int>(a.size()), a.data(), b.data());
    BODY* graph = nullptr;
    // sg_bool1_end lies below the api layer, so it gets a board of its own, closed with its
    // outcome.
    api_bb_begin();
    outcome ended = sg_bool1_end(tool, body, graph);
    api_bb_end(ended);
    if (!crossed.ok() || !ended.ok()) {
        api_boolean_clear();
        TsFwErrorMgr::registerAcisError(crossed.ok() ? ended : crossed);
        return kKernelFailed;
    }
    // A sheet that crosses none of the faces leaves the part as it is, and says so.
    if (graph != nullptr && graph->entities(GK_EDGE).empty()) {
        // Not an error: the part goes on unsplit, whereas TsFwSplitBody refuses a sheet that
        // misses.
        api_boolean_clear();
        tsutPrintf("\nThe split %s crosses no face: nothing split.", name());
        return kOk;
    }
    // applySplitPartialFaces works on the graph, so it has to run after the graph is built and
    // before the imprint is completed from it. A result of 0 is treated like a missing graph.
    if (graph == nullptr || FwSplit::applySplitPartialFaces(graph, targets) == 0) {
        api_boolean_clear();
        tsutPrintf("%s", TsFwAppl::getMessage(1639).c_str());
        return kFailed;
    }
    // This is the step that puts the graph's edges onto the faces; the earlier ones only prepare
    // them.
    const outcome done = api_imprint_complete(tool, body);
    if (!done.ok()) {
        api_boolean_clear();
        TsFwErrorMgr::registerAcisError(done);
        return kKernelFailed;
    }
    return kOk;
}

Fw::Status TsFwSplitFaces::applyAllFaces(BODY* tool)
{
    TsMeWriteAccess access(partId());
    BODY* body = bodyToModify(partId(), access);
    if (body == nullptr || tool == nullptr)
        return kFailed;
    // No pairs are needed, as the sheet is crossed with the whole body. An imprint marks both
    // bodies, so the sheet gains edges as well.
    const outcome r = api_imprint(tool, body);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return kKernelFailed;
    }
    return kOk;
}

// --- names ------------------------------------------------------------------------------

void TsFwSplitFaces::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out)
{
    TsFwSplitFeat::getValidTerminals(out);
    // A split line's profile is offered as a terminal in addition to those of the base class.
    if (out != nullptr && !rSplitingProfile().isNull())
        out->append(rSplitingProfile().id());
}

const char* TsFwSplitFaces::uiName() const
{
    static const std::string name = TsFwAppl::getMessage(1904);
    return name.c_str();
}

TsMeDBString TsFwSplitFaces::userName() const { return TsMeDBString(TsFwAppl::getMessage(1945).c_str()); }

unsigned long TsFwSplitFaces::customFilter() const { return FW_SPLIT_FACES_FEAT; }

void TsFwSplitFaces::list() const
{
    TsFwSplitFeat::list();
    // The number printed is that of the stored ids, so it includes any whose face can no longer be
    // found.
    if (mFaces.isEmpty())
        tsutPrintf("\n  Splits every face of the part.");
    else
        tsutPrintf("\n  Splits %d chosen faces.", mFaces.length());
}

// --- record -----------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwSplitFaces::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwSplitFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The count comes first so that the reader knows how many references follow. An empty list is
    // filed as 0 and comes back meaning every face.
    filer->writeUInt32(static_cast<std::uint32_t>(mFaces.length()));
    for (int i = 0; i < mFaces.length(); ++i)
        mFaces[i].dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSplitFaces::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwSplitFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    if (n > filer->size()) {
        // More entries than the record holds bytes: a damaged record.
        filer->setFilerStatus(Tsrn::eEndOfFile);
        return filer->filerStatus();
    }
    // An undo read goes into an object that already has a list: without this, 2 faces read over 3
    // would give 5. It follows the count test, so a refused count leaves the old list in place.
    mFaces.removeAll();
    // Stops at the first bad status. The references read so far stay, and the filer's error is
    // returned.
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<TsFwFaceId> ref;
        if (ref.dwgInFields(filer) == Tsrn::eOk)
            mFaces.append(ref);
    }
    return filer->filerStatus();
}

int TsFwSplitFaces::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    // Stops on any non-zero base status, before an id is copied.
    if (const int st = TsFwSplitFeat::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwSplitFaces::cast(&source);
    if (from == nullptr)
        return 15;
    const bool self = from == this;
    // The new ids are gathered aside, so a null id or a failed mapping returns with mFaces
    // untouched, and a source that is this same object is not changed while it is read.
    DbRefTsMeValArray<TsFwFaceId> mapped;
    for (int i = 0; i < from->mFaces.length(); ++i) {
        const TsDbObjectId id = from->mFaces[i].id();
        if (id.isNull())
            return 15;
        // Without a resolver the copy refers to the same face ids as the source.
        const TsDbObjectId made =
            resolver != nullptr ? resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1).id() : id;
        if (made.isNull())
            return 1000;
        mapped.append(made);
    }
    // When the source is this object, ids 1 and 2 mapped to 11 and 12 must replace the list;
    // appending would leave 1, 2, 11, 12. For another source the mapped ids are added after what
    // the list holds.
    if (self)
        mFaces = mapped;
    else
        for (int i = 0; i < mapped.length(); ++i)
            mFaces.append(mapped[i]);
    return 0;
}
