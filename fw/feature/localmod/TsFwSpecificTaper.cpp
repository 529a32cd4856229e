/*
 * Holds the data of a face draft (an angle parameter, a draft plane given by a face or a work
 * plane, the drafted faces and records of mergeable edges) and applies it to the part's body.
 * Edits come in through apply, which makes ids for the picked faces and connects them as inputs of
 * the owning feature. A compute resolves those ids to live faces, installs kernel hooks, runs the
 * taper and takes the hooks down again. The completion hook is a plain function, so it finds the
 * running draft through a static pointer, which allows one draft to compute at a time. The
 * remaining code files the data in two layouts, replicates it through an id map and lists it.
 */
#include "feature/localmod/TsFwSpecificTaper.h"

#include "acisutil/FwProgressPolling.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"
#include "depid/TsFwBodyId.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/FwFilletCompute.h"
#include "feature/localmod/FwLocalModTags.h"
#include "feature/localmod/TsFwEdgeTaper.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/taper.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>

FW_DEFINE_RUNTIME(TsFwSpecificTaper, TsRxObject)
FW_DEFINE_DATABASE(TsFwPlaneTaper, TsFwSpecificTaper, "FWPLANETAPER")
FW_DEFINE_DATABASE(TsFwShadowTaper, TsFwSpecificTaper, "FWSHADOWTAPER")

TsFwSpecificTaper* TsFwSpecificTaper::mpTaperBeingComputed = nullptr;
// Static, so shared by the shadow drafts. The exit guard in compute clears it, so nothing stored
// here may be relied on after the compute that filled it.
TsFwShadowFaceData::Table TsFwShadowTaper::mShadowFaceData;

namespace {

constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;
// Pi / 180. The parameter yields degrees while the kernel call gets radians: an angle of 3 becomes
// about 0.05236.
constexpr double kDegToRad = 0.017453292519943295;
// Drawings before this kept the draft faces and mergeable edges as plain id arrays.
const TsFwVersion kEntitiesFiled(3, 0, 0, 11);
const TsFwVersion kRelease50(5, 0, 0, 0);
const TsFwVersion kRelease60(6, 0, 0, 0);

// Every face's surface carries a surface tag and, unless skipped, every edge's curve an
// owner tag; a message says what is missing.
bool bodyIsNamed(BODY* body, bool checkEdges)
{
    for (ENTITY* e : body->entities(GK_FACE)) {
        SURFACE* s = static_cast<FACE*>(e)->geometry();
        // The null test comes first because the cursor needs a surface to walk. A face without a
        // surface therefore counts as unnamed.
        if (s == nullptr || StagCursor(s).attribIteratorAtEnd()) {
            tsutPrintf("\nThe face draft finds a face of the part without a name.");
            return false;
        }
    }
    if (!checkEdges)
        return true;
    for (ENTITY* e : body->entities(GK_EDGE)) {
        CURVE* c = static_cast<EDGE*>(e)->geometry();
        // An edge without a curve is passed over, unlike a face without a surface, which fails the
        // check above.
        if (c != nullptr && findOwnerTag(c) == nullptr) {
            tsutPrintf("\nThe face draft finds an edge of the part without an owner.");
            return false;
        }
    }
    return true;
}

// The completion hook: the running draft finishes its naming inside the kernel call.
int completeTweak(BODY* body)
{
    // Returns 1 for success and 0 for failure. The order matters: faces are checked and surfaces
    // tagged first, then completeCompute does the draft's own work, and only then are edges
    // tagged, so the edge step sees the finished names.
    TsFwSpecificTaper* taper = TsFwSpecificTaper::computedTaper();
    if (taper == nullptr || taper->completeTweakTheBody(body) != kOk)
        return 0;
    if (taper->completeCompute(body) != kOk)
        return 0;
    return FwLocalMod::tagEdgesFromCurveAttribs(body) == kOk ? 1 : 0;
}


// Why the kernel refused a face of a shadow draft, the face by its place in the draft.
void sayShadowRefusal(const gkr_shadow_refusal& r)
{
    // The kernel counts faces from 0 and the messages from 1, so face 0 of the array passed by
    // runTaper is reported as draft face 1.
    const int n = r.face + 1;
    switch (r.reason) {
    case GKR_SHADOW_PLANAR:
        tsutPrintf("\nDraft face %d is planar: a shadow draft needs a curved face.", n);
        break;
    case GKR_SHADOW_NO_OUTLINE:
        tsutPrintf("\nDraft face %d shows no outline along the pull direction: nothing of it can be shadow-drafted.", n);
        break;
    case GKR_SHADOW_NOTHING_IN_SHADOW:
        tsutPrintf("\nDraft face %d faces the pull direction everywhere: nothing of it lies in shadow.", n);
        break;
    case GKR_SHADOW_NOTHING_LIT:
        tsutPrintf("\nDraft face %d faces away from the pull direction everywhere: it has no parting curve.", n);
        break;
    case GKR_SHADOW_LIT_IN_PIECES:
        tsutPrintf("\nThe lit part of draft face %d falls into pieces: it cannot be shadow-drafted.", n);
        break;
    case GKR_SHADOW_MEETS_NOTHING:
        tsutPrintf("\nThe shadow draft of draft face %d meets no face of the part below it.", n);
        break;
    default:
        tsutPrintf("\nDraft face %d cannot be shadow-drafted.", n);
        break;
    }
}

} // namespace

bool TsFwSpecificTaper::isFileOrUndo(const TsDbDwgFiler* filer)
{
    // Other kinds of filer neither write nor read draft data. The writing and the reading side
    // both ask here, which keeps them in step.
    const auto kind = filer->filerType();
    return kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler;
}

bool TsFwSpecificTaper::readCount(TsDbDwgFiler* filer, std::int32_t& n)
{
    n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return false;
    // The count drives loops that append entries, so a damaged number must be stopped before it is
    // used. A negative count, or one larger than the filer's size, is refused, and the filer gets
    // an error status because callers return that status. On failure n still holds the bad number;
    // callers must go by the return value.
    if (n < 0 || static_cast<std::uint64_t>(n) > filer->size()) {
        filer->setFilerStatus(Tsrn::eEndOfFile);
        return false;
    }
    return true;
}

// --- TsFwTaperEntity ------------------------------------------------------------------------------

TsFwTaperEntity& TsFwTaperEntity::operator=(const TsFwTaperEntity& o)
{
    // The validity mark mValid is not among the copied fields, so the assigned entry keeps its
    // own.
    mId = o.mId;
    mTarget = o.mTarget;
    mName = o.mName;
    mFlag = o.mFlag;
    return *this;
}

Fw::Status TsFwTaperEntity::resolve()
{
    // Cleared first, so a lookup that fails cannot leave the entity of an earlier compute behind.
    mTarget = nullptr;
    if (!mValid || mId.isNull())
        return kFailed;
    // The stored id is of a general kind. Opening it as an edge id and then as a face id serves as
    // the type test, and an id that opens as neither gives a failure.
    if (FwObjectRead<TsFwEdgeId> edgeId(mId.id()); edgeId) {
        EDGE* edge = nullptr;
        const Fw::Status st = edgeId->getTarget(edge, 0);
        mTarget = edge;
        return st;
    }
    if (FwObjectRead<TsFwFaceId> faceId(mId.id()); faceId) {
        FACE* face = nullptr;
        const Fw::Status st = faceId->getTarget(face, 0);
        mTarget = face;
        return st;
    }
    return kFailed;
}

ENTITY* TsFwTaperEntity::getTarget() const
{
    // An invalidated entry answers null without looking its id up again. That matters after the
    // kernel has removed a face, when the id could still lead somewhere.
    if (!mValid)
        return nullptr;
    if (mTarget != nullptr)
        return mTarget;
    // A const method cannot store what it finds, so the lookup runs on a temporary copy and is
    // repeated on every call until resolve() has set the target. localPreCompute resolves the
    // entries up front for that reason.
    TsFwTaperEntity fresh(*this);
    fresh.resolve();
    return fresh.mTarget;
}

void TsFwTaperEntity::invalidateIfAbsent(const ENTITY_LIST& faces)
{
    // The target is compared by address and not dereferenced, because the kernel may already have
    // deleted the face. After this, getTarget returns null for the entry.
    if (faces.lookup(mTarget) < 0) {
        mTarget = nullptr;
        mValid = 0;
    }
}

bool TsFwTaperEntity::operator==(const TsFwTaperEntity& o) const
{
    // Ids decide when both entries have one. Otherwise the live entities are compared, and two
    // entries that both reach nothing count as equal.
    if (!mId.isNull() && !o.mId.isNull())
        return mId.id() == o.mId.id();
    return getTarget() == o.getTarget();
}

void TsFwTaperEntity::dwgOutFields(TsDbDwgFiler* filer) const
{
    // Field order is a contract with dwgInFields. The target pointer is not written; it is found
    // again from the id.
    mId.dwgOutFields(filer);
    filer->writeUInt16(mName);
    filer->writeUInt8(mFlag);
}

Tsrn::ErrorStatus TsFwTaperEntity::dwgInFields(TsDbDwgFiler* filer)
{
    if (!TsFwSpecificTaper::isFileOrUndo(filer))
        return filer->filerStatus();
    // An undo brings back an earlier state, so a pointer into the present body may no longer fit.
    // Dropping it makes the next getTarget go through the id.
    if (filer->filerType() == TsDb::kUndoFiler)
        mTarget = nullptr;
    mId.dwgInFields(filer);
    filer->readUInt16(&mName);
    filer->readUInt8(&mFlag);
    return filer->filerStatus();
}

// --- construction ---------------------------------------------------------------------------------

TsFwSpecificTaper::TsFwSpecificTaper(const DbRef<TsFwFaceTaperFeat>& feature) : mFeature(feature) {}

// The base part is default constructed; the draft's own fields go through copyTaperFields, which
// assignment and makeFromPlaneTaper use as well.
TsFwSpecificTaper::TsFwSpecificTaper(const TsFwSpecificTaper& other) : TsRxObject() { copyTaperFields(other); }

TsFwSpecificTaper& TsFwSpecificTaper::operator=(const TsFwSpecificTaper& other)
{
    if (this != &other)
        copyTaperFields(other);
    return *this;
}

void TsFwSpecificTaper::copyTaperFields(const TsFwSpecificTaper& o)
{
    // References are copied as they stand, so both drafts name the same parameter, ids and feature
    // until replicateNode maps them. mArrayVentFaces is left out: it lives for one compute and
    // localPreCompute empties it. A new persistent field must be added here too, or copies lose
    // it.
    mFlags = o.mFlags;
    mAngle = o.mAngle;
    mDPFace = o.mDPFace;
    mDPWork = o.mDPWork;
    mDraftFaces = o.mDraftFaces;
    mFeature = o.mFeature;
    mNewEdgeIds = o.mNewEdgeIds;
    mNewFaceIds = o.mNewFaceIds;
    mMergeable = o.mMergeable;
    mNextFaceName = o.mNextFaceName;
    mNextEdgeName = o.mNextEdgeName;
}

Fw::Status TsFwSpecificTaper::make(int type, const DbRef<TsFwFaceTaperFeat>& feature, TsFwSpecificTaper*& out)
{
    // Success is judged by out alone and an unknown type leaves it untouched, so the caller must
    // pass a null pointer. Status 6 then covers both an unknown type and a failed allocation.
    switch (type) {
    case TsFwFaceTaperTraits::kPlaneDraft:
        out = new (std::nothrow) TsFwPlaneTaper(feature);
        break;
    case TsFwFaceTaperTraits::kShadowDraft:
        out = new (std::nothrow) TsFwShadowTaper(feature);
        break;
    case TsFwFaceTaperTraits::kEdgeDraft:
        out = new (std::nothrow) TsFwEdgeTaper(feature);
        break;
    default:
        break;
    }
    return out != nullptr ? kOk : Fw::Status(6);
}

Fw::Status TsFwSpecificTaper::make(const DbRef<TsFwFaceTaperFeat>& feature, const TsFwFaceTaperTraits& traits,
                                   TsFwSpecificTaper*& out)
{
    return make(traits.getDraftType(), feature, out);
}

TsFwShadowTaper* TsFwShadowTaper::makeFromPlaneTaper(const TsFwPlaneTaper& plane)
{
    // The caller receives a new object that has not been put into a database, or null when memory
    // runs out.
    auto* made = new (std::nothrow) TsFwShadowTaper(plane.taperFeature());
    if (made != nullptr)
        made->copyTaperFields(plane);
    return made;
}

// --- the graph --------------------------------------------------------------------------------------

Fw::Status TsFwSpecificTaper::connectInput(const TsDbObjectId& input) const
{
    // Dependencies hang on the owning feature, not on this object, so the feature is opened for
    // writing here. A caller that still holds the feature open for reading should close it first,
    // as setAngle does with its inner block.
    TsMeWriteAccess access(mFeature.id());
    auto* feature = TsFwFaceTaperFeat::cast(access.object());
    if (feature == nullptr)
        return kFailed;
    return feature->connectDepNode(DbRef__TsFwDepNode(input), true);
}

Fw::Status TsFwSpecificTaper::disconnectAndErase(const TsDbObjectId& node, int erase) const
{
    // The erase argument separates ownership. Callers pass 1 for parameters and ids made for this
    // draft, and 0 for a work plane, which the draft merely refers to and which must outlive it.
    TsMeWriteAccess access(mFeature.id());
    auto* feature = TsFwFaceTaperFeat::cast(access.object());
    if (feature == nullptr)
        return kFailed;
    return feature->disconnectAndErase(DbRef<TsMeDGrNode>(node), erase);
}

bool TsFwSpecificTaper::isInArray() const
{
    // A feature that cannot be opened counts as not being in an array.
    FwObjectRead<TsFwFaceTaperFeat> feature(mFeature.id());
    return feature && feature->isInArray();
}

namespace {

// The body id of the feature's part; null without one.
DbRef<TsFwBodyId> partBodyId(const DbRef<TsFwFaceTaperFeat>& owner)
{
    FwObjectRead<TsFwFaceTaperFeat> feature(owner.id());
    if (!feature)
        return {};
    FwObjectRead<TsFwPart> part(feature->partId());
    return part ? part->bodyId() : DbRef<TsFwBodyId>();
}

// The id into the database; 16 when the database refuses it.
template <class Id>
Fw::Status addId(Id* id, DbRef<Id>& out)
{
    if (id == nullptr)
        return Fw::Status(6);
    // Takes ownership of the id. When the database refuses it, it is deleted here; when accepted,
    // the database owns it, and it is closed after its object id is read, so callers keep a
    // reference and no open object.
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return Fw::Status(16);
    }
    out = DbRef<Id>(id->objectId());
    id->close();
    return Fw::eOk;
}

} // namespace

Fw::Status TsFwSpecificTaper::makeFaceId(FACE* face, DbRef<TsFwFaceId>& out) const
{
    // The face id is built relative to the part's body id, so without a body there is nothing to
    // name the face against. Other failures come from addId: 6 for no memory, 16 for a refusal by
    // the database.
    const DbRef<TsFwBodyId> bodyId = partBodyId(mFeature);
    if (bodyId.isNull())
        return kFailed;
    return addId(new (std::nothrow) TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), face), out);
}

Fw::Status TsFwSpecificTaper::makeEdgeId(EDGE* edge, DbRef<TsFwEdgeId>& out) const
{
    const DbRef<TsFwBodyId> bodyId = partBodyId(mFeature);
    if (bodyId.isNull())
        return kFailed;
    return addId(new (std::nothrow) TsFwEdgeId(DbRef__TsFwBodyId(bodyId.id()), edge), out);
}

// --- angle --------------------------------------------------------------------------------------------

Fw::Status TsFwSpecificTaper::setAngle(const std::string& text)
{
    if (text.empty())
        return Fw::eBadInput;
    // An existing parameter is changed in place, so whatever else refers to it stays connected.
    // The same text returns early and causes no change.
    if (!mAngle.isNull()) {
        DbRef<TsFwParam> p(mAngle.id(), TsDb::kForWrite);
        if (!p.isOpen())
            return kFailed;
        if (p->valueString() == text)
            return kOk;
        double value = 0;
        // The text is evaluated in the parameter's own scope before it is stored, and the number
        // itself is discarded. A text that does not evaluate gives 5005 and leaves the old value
        // standing.
        if (TsFwParam::evaluate(value, text, p->paramScope()) != kOk)
            return Fw::Status(5005);
        if (p->setNewValue(text, 1) != kOk)
            return Fw::Status(5005);
        return kOk;
    }
    // The feature and the part are opened in an inner block so that they are closed again before
    // connectInput opens the feature for writing.
    DbRef<TsFwParamScope> scope;
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(mFeature.id());
        if (!feature)
            return Fw::eBadInput;
        FwObjectRead<TsFwPart> part(feature->partId());
        if (!part)
            return Fw::eBadInput;
        scope = part->paramScope();
    }
    std::string name;
    {
        // The scope is open for writing just long enough to hand out a name, and is closed before
        // the parameter is made in it.
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return kFailed;
        name = s->getNextName();
    }
    DbRef<TsFwParam> made;
    if (Fw::Status st = TsFwParam::make(made, name, scope, text); st != kOk)
        return st == kFailed ? Fw::Status(5005) : st;
    // Connected before it is stored: when the feature refuses the input, mAngle stays null and the
    // draft still counts as having no angle.
    if (Fw::Status st = connectInput(made.id()); st != kOk)
        return st;
    mAngle = made;
    return kOk;
}

Fw::Status TsFwSpecificTaper::getAngle(double& degrees) const
{
    degrees = 0;
    FwObjectRead<TsFwParam> p(mAngle.id());
    if (!p)
        return kFailed;
    return p->getResult(degrees);
}

void TsFwSpecificTaper::getAngle(std::string& text) const
{
    // Without a parameter the text is left as the caller passed it, so callers start with an empty
    // string.
    FwObjectRead<TsFwParam> p(mAngle.id());
    if (p)
        text = p->valueString();
}

Fw::Status TsFwSpecificTaper::reclaimAngle()
{
    if (mAngle.isNull())
        return kFailed;
    // The parameter is disconnected and erased first, and the reference dropped only once that
    // worked. After a failure the draft still points at its parameter.
    if (Fw::Status st = disconnectAndErase(mAngle.id(), 1); st != kOk)
        return st;
    mAngle = DbRef<TsFwParam>();
    TsMeWriteAccess access(mFeature.id());
    if (auto* feature = TsFwFaceTaperFeat::cast(access.object()))
        feature->queueForUpdate();
    return kOk;
}

void TsFwSpecificTaper::setDrawDirection(int along)
{
    mFlags = along ? (mFlags | kDrawInDPDirection) : (mFlags & ~kDrawInDPDirection);
}

void TsFwSpecificTaper::setChaseTangency(int on)
{
    mFlags = on ? (mFlags | kChaseTangency) : (mFlags & ~kChaseTangency);
}

// --- draft plane ------------------------------------------------------------------------------------------

Fw::Status TsFwSpecificTaper::getDP(FACE*& face, DbRef<TsFwDatumPlane>& workPlane) const
{
    // Exactly one of the two outputs is written, chosen by the kDPIsFace flag, so callers must set
    // both to null beforehand. The work-plane branch returns success even when no work plane is
    // set, whereas a face that cannot be found is a failure.
    if (!isDPAFace()) {
        workPlane = mDPWork;
        return kOk;
    }
    face = nullptr;
    FwObjectRead<TsFwFaceId> id(mDPFace.id());
    if (id)
        id->getTarget(face, 0);
    return face != nullptr ? kOk : kFailed;
}

Fw::Status TsFwSpecificTaper::getDP(position& point, unit_vector& pull, const TsFwComputeContext&) const
{
    FACE* face = nullptr;
    DbRef<TsFwDatumPlane> work;
    if (Fw::Status st = getDP(face, work); st != kOk)
        return st;
    if (face != nullptr) {
        // A face can serve as draft plane only while its surface is planar. An earlier feature may
        // have changed it since it was picked, so this is tested at every compute.
        SURFACE* s = face->geometry();
        if (s == nullptr || s->equation().type() != plane_type)
            return kFailed;
        pull = static_cast<const plane&>(s->equation()).normal;
        // The surface normal is turned to the face's own side. With a surface normal of (0,0,1), a
        // reversed face gives (0,0,-1); if the draw direction is then set against the plane, the
        // flip further down makes it (0,0,1) again.
        if (face->sense() == REVERSED)
            pull = -pull;
        point = face->bound().mid();
    } else {
        FwObjectRead<TsFwDatumPlane> wp(work.id());
        plane p;
        if (!wp || !wp->getPlane(p))
            return kFailed;
        pull = p.normal;
        point = p.root_point;
    }
    if (!isDrawInDPDirection())
        pull = -pull;
    return kOk;
}

int TsFwSpecificTaper::isDPEqualTo(FACE* face, const DbRef<TsFwDatumPlane>& workPlane) const
{
    FACE* current = nullptr;
    DbRef<TsFwDatumPlane> work;
    if (getDP(current, work) != kOk)
        return 0;
    // Faces are compared as live entities and work planes by id. A mismatch of kinds, such as a
    // face given while a work plane is stored, answers 0, and setDP then replaces the plane.
    if (face != nullptr && isDPAFace())
        return face == current ? 1 : 0;
    return !workPlane.isNull() && !isDPAFace() && workPlane.id() == work.id() ? 1 : 0;
}

Fw::Status TsFwSpecificTaper::reclaimDP()
{
    if (isDPAFace()) {
        if (mDPFace.isNull())
            return kFailed;
        // The face id was made by setDP for this draft alone and is erased with it. The work plane
        // below is passed with 0 and merely disconnected.
        if (Fw::Status st = disconnectAndErase(mDPFace.id(), 1); st != kOk)
            return st;
        mDPFace = DbRef<TsFwFaceId>();
        return kOk;
    }
    if (mDPWork.isNull())
        return kFailed;
    if (Fw::Status st = disconnectAndErase(mDPWork.id(), 0); st != kOk)
        return st;
    mDPWork = DbRef<TsFwDatumPlane>();
    return kOk;
}

Fw::Status TsFwSpecificTaper::setDP(FACE* face, const DbRef<TsFwDatumPlane>& workPlane)
{
    const bool hasPlane = !mDPFace.isNull() || !mDPWork.isNull();
    // Giving neither a face nor a work plane means no change. That is fine while a plane exists
    // and bad input while none does.
    if (face == nullptr && workPlane.isNull())
        return hasPlane ? kOk : Fw::eBadInput;
    if (hasPlane) {
        // Giving the current plane again must not replace it: a new face id would be made and the
        // old one erased for nothing. A different plane first has the old one reclaimed, while
        // kDPIsFace still tells which kind it is.
        if (isDPEqualTo(face, workPlane))
            return kOk;
        if (Fw::Status st = reclaimDP(); st != kOk)
            return st;
    }
    // The work plane decides: the face is used only when no work plane is given.
    if (workPlane.isNull()) {
        DbRef<TsFwFaceId> id;
        if (Fw::Status st = makeFaceId(face, id); st != kOk)
            return st == Fw::Status(6) ? Fw::Status(16) : st;
        mDPFace = id;
        const Fw::Status st = connectInput(id.id());
        // The flag turns only after the feature accepted the input, because the getters, the
        // filing and reclaimDP all use it to choose between mDPFace and mDPWork.
        if (st == kOk)
            mFlags |= kDPIsFace;
        return st;
    }
    mDPWork = workPlane;
    const Fw::Status st = connectInput(workPlane.id());
    if (st == kOk)
        mFlags &= ~kDPIsFace;
    return st;
}

int TsFwSpecificTaper::isDraftPlane(const DbRef<TsFwFaceId>& faceId) const
{
    return !mDPFace.isNull() && faceId.id() == mDPFace.id() ? 1 : 0;
}

// --- draft faces --------------------------------------------------------------------------------------------

Fw::Status TsFwSpecificTaper::addDraftFace(FACE* face)
{
    DbRef<TsFwFaceId> id;
    if (Fw::Status st = makeFaceId(face, id); st != kOk)
        return st == Fw::Status(16) ? Fw::Status(6) : st;
    // The entry joins the list only once its id is connected, so every entry added here has a
    // matching input on the feature. Duplicates are not looked for; a face given twice gets two
    // entries.
    const Fw::Status st = connectInput(id.id());
    if (st == kOk)
        mDraftFaces.emplace_back(DbRef<TsFwDepId>(id.id()), 0);
    return st;
}

Fw::Status TsFwSpecificTaper::addDraftFaces(const ENTITY_LIST& faces)
{
    // Entities that are not faces are passed over. A failure stops the loop, and the faces added
    // before it stay.
    for (int i = 0; i < faces.count(); ++i)
        if (auto* f = dynamic_cast<FACE*>(faces[i]))
            if (Fw::Status st = addDraftFace(f); st != kOk)
                return st;
    return kOk;
}

Fw::Status TsFwSpecificTaper::getDraftFaces(ENTITY_LIST& faces, const TsFwComputeContext&)
{
    for (const TsFwTaperEntity& e : mDraftFaces)
        if (auto* f = dynamic_cast<FACE*>(e.getTarget()))
            faces.add(f);
    return kOk;
}

Fw::Status TsFwSpecificTaper::isDraftFace(FACE* face, DbRef<TsFwFaceId>& faceId, int& index) const
{
    index = -1;
    for (size_t i = 0; i < mDraftFaces.size(); ++i)
        if (face != nullptr && mDraftFaces[i].getTarget() == face) {
            index = static_cast<int>(i);
            faceId = DbRef<TsFwFaceId>(mDraftFaces[i].id().id());
            break;
        }
    return kOk;
}

Fw::Status TsFwSpecificTaper::reclaimDraftFace(const DbRef<TsFwFaceId>& faceId)
{
    if (faceId.isNull())
        return Fw::Status(16);
    // Cuts the graph connection and erases the id but leaves mDraftFaces alone. Callers holding an
    // index should use the overload below, which removes the entry as well.
    return disconnectAndErase(faceId.id(), 1);
}

Fw::Status TsFwSpecificTaper::reclaimDraftFace(int index)
{
    // An index that names no draft face (-1 for a face that is not one) changes nothing.
    if (index < 0 || index >= static_cast<int>(mDraftFaces.size()))
        return kFailed;
    // The id is copied out before the entry is erased, since erasing destroys the entry it is read
    // from.
    const DbRef<TsFwFaceId> id(mDraftFaces[static_cast<size_t>(index)].id().id());
    mDraftFaces.erase(mDraftFaces.begin() + index);
    return reclaimDraftFace(id);
}

Fw::Status TsFwSpecificTaper::reclaimDraftFaces(const ENTITY_LIST& faces)
{
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = dynamic_cast<FACE*>(faces[i]);
        if (f == nullptr)
            continue;
        DbRef<TsFwFaceId> id;
        int index = -1;
        // The index is looked up afresh for each face because every removal shifts the entries
        // after it. A face that is not a draft face gives -1, which ends the loop with a failure;
        // earlier removals stand.
        isDraftFace(f, id, index);
        if (Fw::Status st = reclaimDraftFace(index); st != kOk)
            return st;
    }
    return kOk;
}

// --- traits ------------------------------------------------------------------------------------------------------

Fw::Status TsFwSpecificTaper::apply(const TsFwFaceTaperTraits& traits, int)
{
    setDrawDirection(traits.isDrawInDraftPlaneDirection());
    std::string text;
    traits.getAngle(text);
    setAngle(text);
    FACE* face = nullptr;
    DbRef<TsFwDatumPlane> work;
    traits.getDraftPlane(face, work);
    // Both were null before the traits filled them. If the traits name no plane, setDP keeps the
    // one the draft already has.
    const Fw::Status st = setDP(face, work);
    if (st == kOk)
        setChaseTangency(traits.chaseTangency());
    return st;
}

Fw::Status TsFwSpecificTaper::applyFaces(const TsFwFaceTaperTraits& traits, int isNew)
{
    // The class name is spelled out to avoid virtual dispatch: TsFwPlaneTaper::apply calls this
    // method, so a plain apply would call itself without end.
    if (Fw::Status st = TsFwSpecificTaper::apply(traits, isNew); st != kOk)
        return st;
    // Faces are given up before new ones are added. A new draft has none to give up and skips the
    // step.
    if (!isNew) {
        ENTITY_LIST out;
        traits.getReclaimedDraftFaces(out);
        if (out.iteration_count() > 0)
            if (Fw::Status st = reclaimDraftFaces(out); st != kOk)
                return st;
    }
    ENTITY_LIST added;
    traits.getAddedDraftFaces(added);
    return added.iteration_count() > 0 ? addDraftFaces(added) : kOk;
}

Fw::Status TsFwSpecificTaper::getTraits(TsFwFaceTaperTraits& traits, int) const
{
    traits.setToDefault();
    std::string text;
    getAngle(text);
    traits.setAngle(text, 0);
    traits.setDrawDirection(isDrawInDPDirection());
    traits.setChaseTangency(isChaseTangency());
    FACE* face = nullptr;
    DbRef<TsFwDatumPlane> work;
    // The status is not needed: a plane that cannot be found leaves both null, and the traits then
    // stay without a draft plane.
    getDP(face, work);
    if (face != nullptr || !work.isNull())
        traits.setDraftPlane(face, work);
    traits.setFeature(DbRef__TsFwFeature(mFeature.id()));
    return kOk;
}

Fw::Status TsFwSpecificTaper::getFaceTraits(TsFwFaceTaperTraits& traits, int flag) const
{
    traits.setToDefault();
    // Called by class name because the virtual getTraits of the plane draft leads back here. It
    // resets the traits again, so the draft type and the faces must be set after it.
    if (Fw::Status st = TsFwSpecificTaper::getTraits(traits, flag); st != kOk)
        return st;
    traits.setDraftType(taperType());
    for (const TsFwTaperEntity& e : mDraftFaces)
        if (auto* f = dynamic_cast<FACE*>(e.getTarget()))
            traits.addDraftFace(f, 1);
    return kOk;
}

Fw::Status TsFwPlaneTaper::apply(const TsFwFaceTaperTraits& traits, int isNew) { return applyFaces(traits, isNew); }

Fw::Status TsFwPlaneTaper::getTraits(TsFwFaceTaperTraits& traits, int flag) const
{
    return getFaceTraits(traits, flag);
}

Fw::Status TsFwSpecificTaper::unInstall()
{
    // Checked before anything is touched: without an angle or without a draft plane nothing is
    // taken apart.
    if (mAngle.isNull() || (mDPFace.isNull() && mDPWork.isNull()))
        return kFailed;
    if (Fw::Status st = reclaimAngle(); st != kOk)
        return st;
    if (Fw::Status st = reclaimDP(); st != kOk)
        return st;
    // Faces go from the back, so no entry has to move. After a failure the remaining ones keep
    // their places.
    while (!mDraftFaces.empty())
        if (Fw::Status st = reclaimDraftFace(static_cast<int>(mDraftFaces.size()) - 1); st != kOk)
            return st;
    while (!mMergeable.empty()) {
        // Copied before pop_back, because the ids are still needed after the entry is gone.
        const TsFwMergeableEdgeRecord r = mMergeable.back();
        mMergeable.pop_back();
        if (!r.edge.id().isNull())
            disconnectAndErase(r.edge.id().id(), 1);
        if (!r.faceId.isNull())
            disconnectAndErase(r.faceId.id(), 1);
    }
    // Cleared last: reclaimDP above needs kDPIsFace to know which reference to give up and whether
    // to erase it.
    mFlags = 0;
    return kOk;
}

// --- the compute ----------------------------------------------------------------------------------------------------

Fw::Status TsFwSpecificTaper::getDataForCompute(double& angle, position& point, unit_vector& pull,
                                                 const TsFwComputeContext& ctx)
{
    double degrees = 0;
    getAngle(degrees);
    angle = degrees * kDegToRad;
    return getDP(point, pull, ctx);
}

Fw::Status TsFwSpecificTaper::localPreCompute(BODY* body, const TsFwComputeContext& ctx)
{
    // The features before leave some edge curves without an owner (the draft gives them
    // one when it completes): only the faces must be named before the draft.
    (void)ctx;
    if (!bodyIsNamed(body, false))
        return kFailed;
    for (TsFwTaperEntity& e : mDraftFaces) {
        e.resetForCompute();
        // The targets are fetched before the kernel changes the body. A face that is not found
        // leaves a null target, which getDraftFaces passes over.
        e.resolve();
    }
    // Each record starts the compute afresh, with its edge and face looked up in the present body
    // and its used mark at 0. Left-over pointers from the last compute would refer to a body that
    // has since been rebuilt.
    for (TsFwMergeableEdgeRecord& r : mMergeable) {
        r.edge.resolve();
        r.face = nullptr;
        if (FwObjectRead<TsFwFaceId> id(r.faceId.id()); id)
            id->getTarget(r.face, 0);
        r.used = 0;
    }
    mArrayVentFaces.clear();
    // The pointer is set before the hooks are installed, since a hook has no other way to reach
    // this draft. From here on the guard in compute must run to take all three back.
    mpTaperBeingComputed = this;
    AcisSetVentFaceFromEdgeHandler(&TsFwSpecificTaper::ventFaceFromEdge);
    AcisSetOnCompletionOfTweak(&completeTweak);
    return kOk;
}

Fw::Status TsFwSpecificTaper::compute(const TsFwComputeContext& ctx)
{
    // Each step runs only while the status is still kOk, and the cleaning at the end runs in
    // either case. localPreCompute must come before the mergeable edges are collected, and these
    // must carry their attributes before the body is tweaked.
    TsDbObjectId partId;
    bool inArray = false;
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(mFeature.id());
        if (!feature)
            return kFailed;
        partId = feature->partId();
        inArray = feature->isInArray();
    }
    TsMeWriteAccess access(partId);
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return kFailed;
    const bool normal = TsFwComputeAsNormalContext::cast(&ctx) != nullptr;
    // The hooks localPreCompute installs go on every exit, whichever step fails.
    struct HookReset {
        ~HookReset()
        {
            mpTaperBeingComputed = nullptr;
            AcisResetVentFaceFromEdgeHandler();
            AcisResetOnCompletionOfTweak();
            TsFwShadowTaper::resetShadowHooks();
            TsFwShadowTaper::mShadowFaceData.clear();
        }
    } hookReset;
    // Listed before any change, so that tweakTheBody can tell old faces from new ones.
    ENTITY_LIST facesBefore;
    Fw::Status st = kOk;
    if (const outcome r = api_get_faces(body, facesBefore); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        st = Fw::eAcisError;
    }
    if (st == kOk)
        st = localPreCompute(body, ctx);
    if (st == kOk) {
        ENTITY_LIST mergeable;
        st = collectMergeableEdges(body, mergeable);
        if (st == kOk)
            st = attachMergeableEdgeAttrs(mergeable);
    }
    if (st == kOk) {
        // The attributes are taken off again before the status is looked at, so a failed tweak
        // does not leave them on the body.
        FwVolume::attachToolFaceAttribs(body);
        st = tweakTheBody(body, facesBefore, ctx);
        FwVolume::removeToolFaceAttribs(body);
    }
    // Afterwards the faces must be named in every compute. Edges are checked too, but only in a
    // normal compute of a feature that is not in an array.
    if (st == kOk && !bodyIsNamed(body, normal && !inArray))
        st = kFailed;
    // Runs while the records and the mergeable-edge attributes are still there. The steps after it
    // are common to success and failure.
    if (st != kOk)
        resetStateOnError(st, body);
    mArrayVentFaces.clear();
    detachMergeableEdgeAttrs(body);
    FwLocalMod::removeEdgeAttribsOfType(body);
    return st;
}

void TsFwSpecificTaper::resetStateOnError(Fw::Status, BODY*)
{
    // A failure deletes no record's ids; those made in this compute for no record go.
    for (TsFwMergeableEdgeRecord& r : mMergeable) {
        r.used = 1;
        r.face = nullptr;
        r.edge.resetForCompute();
    }
    // The two lists run in parallel: entry i of each belongs to the same pair, so they must grow
    // together. A pair stays if a record uses either of its ids. With new pairs (E1,F1) and
    // (E2,F2) and one record holding E1, only E2 and F2 are erased.
    for (size_t i = 0; i < mNewEdgeIds.size(); ++i) {
        const TsDbObjectId edgeId = mNewEdgeIds[i], faceId = mNewFaceIds[i];
        if (std::none_of(mMergeable.begin(), mMergeable.end(), [&](const TsFwMergeableEdgeRecord& r) {
                return r.edge.id().id() == edgeId || r.faceId.id() == faceId;
            })) {
            for (const TsDbObjectId& id : {edgeId, faceId}) {
                TsMeWriteAccess access(id);
                if (auto* n = TsMeDGrNode::cast(access.object())) {
                    n->disconnectNode();
                    n->erase();
                }
            }
        }
    }
    mNewEdgeIds.clear();
    mNewFaceIds.clear();
}

Fw::Status TsFwSpecificTaper::kernelStatus(const outcome& result, const outcome& polled)
{
    // An interrupt can show up in the result of the call or in that of the polling, so both are
    // asked, and before anything else. A cancel is thus not registered as a kernel error.
    if (result.error_number() == GKR_INTERRUPT || polled.error_number() == GKR_INTERRUPT)
        return Fw::eCancelled;
    if (!result.ok()) {
        TsFwErrorMgr::registerAcisError(result);
        return Fw::eAcisError;
    }
    return kOk;
}

bool TsFwSpecificTaper::needsVentFace(const std::vector<FACE*>& faces)
{
    for (FACE* f : faces)
        for (LOOP* loop = f != nullptr ? f->loop() : nullptr; loop != nullptr; loop = loop->next())
            for (COEDGE* c : loop->coedges()) {
                COEDGE* p = c->partner();
                FACE* g = p != nullptr && p->loop() != nullptr ? p->loop()->face() : nullptr;
                // The neighbour must share the very same surface object, as happens when one
                // surface is split into several faces. Equal surfaces held separately do not
                // count, nor do neighbours that are drafted too. runTaper asks this only after a
                // refusal, to choose the message.
                if (g != nullptr && g != f && g->geometry() == f->geometry() &&
                    std::find(faces.begin(), faces.end(), g) == faces.end())
                    return true;
            }
    return false;
}

Fw::Status TsFwSpecificTaper::runTaper(BODY* body, const TsFwComputeContext& ctx, bool shadow)
{
    (void)body;
    double angle = 0;
    position point;
    unit_vector pull;
    if (Fw::Status st = getDataForCompute(angle, point, pull, ctx); st != kOk) {
        tsutPrintf("\nThe face draft finds no draft plane in the part.");
        return st;
    }
    ENTITY_LIST faces;
    if (Fw::Status st = getDraftFaces(faces, ctx); st != kOk)
        return st;
    // The place in this array is the number used in the messages, counted from 1.
    std::vector<FACE*> array;
    for (int i = 0; i < faces.count(); ++i)
        if (auto* f = dynamic_cast<FACE*>(faces[i]))
            array.push_back(f);
    if (array.empty()) {
        tsutPrintf("\nThe face draft finds none of its faces in the part.");
        return kFailed;
    }
    // A face parallel to the draft plane has no line to turn about.
    for (size_t i = 0; i < array.size() && !shadow; ++i) {
        int violation = 0;
        SURFACE* s = array[i]->geometry();
        // Only planar faces are tested in advance, and not for a shadow draft, which needs curved
        // ones. Other obstacles are left for the kernel to report.
        if (s != nullptr && s->equation().type() == plane_type &&
            !TsFwFaceTaperTraits::canFaceBeTapered(array[i], pull, violation, taperType()) &&
            violation == TsFwFaceTaperTraits::kPerpendicularToPull) {
            tsutPrintf("\nDraft face %d is parallel to the draft plane: it cannot be drafted.", static_cast<int>(i + 1));
            return kFailed;
        }
    }
    const position none(0, 0, 0);
    // A scope object: the option holds until the method returns and so covers the kernel call
    // below.
    const FwLocalMod::LocalOpOptionScope options(0x20);
    // Must be paired with the end call after the taper, whose outcome tells whether the user
    // cancelled.
    FwAcisUtil::beginProgressPolling();
    const outcome result =
        shadow ? api_shadow_taper_faces(static_cast<int>(array.size()), array.data(), pull, angle, none, none)
               : api_taper_faces(static_cast<int>(array.size()), array.data(), point, pull, angle, none, none);
    const outcome polled = FwAcisUtil::endProgressPolling();
    const Fw::Status st = kernelStatus(result, polled);
    // A cancel is returned without a message. For a refusal the most specific reason is tried
    // first: the shadow detail when the kernel names a face, then the vent-face case, then the
    // kernel's own error text.
    if (st == Fw::eAcisError) {
        if (shadow && result.error_number() == GKR_NOT_SUPPORTED && gkr_last_shadow_refusal().face >= 0)
            sayShadowRefusal(gkr_last_shadow_refusal());
        else if (result.error_number() == GKR_NOT_SUPPORTED && needsVentFace(array))
            tsutPrintf("\nA draft face meets a face of the same surface that is not drafted, and the face is "
                       "not planar or the edge between them is not straight: the vent face between them is "
                       "not made in this build.");
        else
            tsutPrintf("\nThe faces cannot be drafted: %s", find_err_mess(result.error_number()));
    }
    return st;
}

Fw::Status TsFwPlaneTaper::tweakTheBody(BODY* body, const ENTITY_LIST&, const TsFwComputeContext& ctx)
{
    return runTaper(body, ctx, false);
}

Fw::Status TsFwPlaneTaper::getDraftFaces(ENTITY_LIST& faces, const TsFwComputeContext& ctx)
{
    if (Fw::Status st = TsFwSpecificTaper::getDraftFaces(faces, ctx); st != kOk)
        return st;
    if (!isChaseTangency())
        return kOk;
    position point;
    unit_vector pull;
    // Without a pull direction no neighbour can be tested, so the chosen faces are returned as
    // they are; runTaper asks for the plane itself and reports a missing one.
    if (getDP(point, pull, ctx) != kOk)
        return kOk;
    // Copied because faces grows inside the loop. The search starts from the chosen faces only,
    // not from those it adds.
    const ENTITY_LIST chosen = faces;
    for (int i = 0; i < chosen.count(); ++i) {
        auto* face = dynamic_cast<FACE*>(chosen[i]);
        if (face == nullptr)
            continue;
        ENTITY_LIST joined;
        const TsMe::Status found = TsFwFeatureTraits::getTangentFaces(*face, joined, nullptr);
        // Where the tangent-face search is not offered the chosen faces stand alone.
        if (found == TsMe::eNotSupported)
            return kOk;
        if (found != TsMe::eOk)
            return kFailed;
        for (int j = 0; j < joined.count(); ++j) {
            auto* f = dynamic_cast<FACE*>(joined[j]);
            int violation = 0;
            // The lookup keeps a face that several chosen faces lead to from being added twice.
            // Neighbours that cannot be tapered are dropped without a message. Added faces go to
            // the kernel but not into mDraftFaces, so they are not stored with the draft.
            if (f != nullptr && faces.lookup(f) < 0 &&
                TsFwFaceTaperTraits::canFaceBeTapered(f, pull, violation, taperType()))
                faces.add(f);
        }
    }
    return kOk;
}

Fw::Status TsFwSpecificTaper::completeTweakTheBody(BODY* body)
{
    // Must come before the tagging, which reads the surface of each target: entries whose face did
    // not survive the taper have to be invalidated first.
    if (Fw::Status st = validateTaperFaces(body); st != kOk)
        return st;
    return tagModelSurfaces(body);
}

Fw::Status TsFwSpecificTaper::validateTaperFaces(BODY* body)
{
    ENTITY_LIST faces;
    if (const outcome r = api_get_faces(body, faces); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    for (TsFwTaperEntity& e : mDraftFaces)
        e.invalidateIfAbsent(faces);
    return kOk;
}

Fw::Status TsFwSpecificTaper::tagModelSurfaces(BODY* body)
{
    const DbRef__TsFwFeature self(mFeature.id());
    const bool inArray = isInArray();
    for (TsFwTaperEntity& e : mDraftFaces) {
        auto* face = dynamic_cast<FACE*>(e.getTarget());
        SURFACE* s = face != nullptr ? face->geometry() : nullptr;
        if (s == nullptr)
            continue;
        // Tags other faces of the body carry too no longer tell this face apart.
        int count = 0, shared = 0;
        // Tags to remove are gathered first and lost after the loop, since removing one under the
        // cursor would upset the walk.
        std::vector<ATTRIB_STAG*> drop;
        for (StagCursor c(s); !c.attribIteratorAtEnd(); c.next()) {
            ++count;
            for (ENTITY* other : body->entities(GK_FACE)) {
                SURFACE* os = static_cast<FACE*>(other)->geometry();
                // A tag is shared when another face carries an equal one on a different surface.
                // Faces lying on this same surface are not counted.
                if (other != face && os != nullptr && os != s && findEqualStag(os, c.tag())) {
                    drop.push_back(c.tag());
                    ++shared;
                    break;
                }
            }
        }
        for (ATTRIB_STAG* t : drop)
            t->lose();
        std::uint16_t name = 0;
        // At least one tag is still unique and the draft never gave this face a number, so the old
        // name is kept and only this feature is attached. With 2 tags of which 1 is shared this
        // branch is taken; with 1 tag that is shared, or with none, the face needs a number.
        if (shared < count && !e.getName(name)) {
            if (!inArray)
                if (Fw::Status st = FwLocalMod::attachTagAttribInApiBlock(s, self); st != kOk)
                    return st;
            continue;
        }
        // The number is remembered in the entry and filed with it, so the next compute gives the
        // face the same one and references to it hold. A new number is drawn only the first time.
        if (!e.getName(name)) {
            name = getNextFaceName();
            e.setName(name);
        }
        auto* tag = new ATTRIB_STAG(s, TsFwDepMgr::currentParentFeatureIdList(), self, static_cast<int>(name));
        if (tag == nullptr)
            return Fw::Status(6);
    }
    return kOk;
}

// --- filing ------------------------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwSpecificTaper::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!isFileOrUndo(filer))
        return filer->filerStatus();
    // The flags go first because the reader needs kDPIsFace to know what the single draft-plane id
    // further on stands for. Changing the order or a type here breaks stored drawings unless
    // dwgInFields tells the layouts apart by version.
    filer->writeUInt8(mFlags);
    mAngle.dwgOutFields(filer);
    filer->writeInt32(static_cast<std::int32_t>(mDraftFaces.size()));
    for (const TsFwTaperEntity& e : mDraftFaces)
        e.dwgOutFields(filer);
    if (isDPAFace())
        mDPFace.dwgOutFields(filer);
    else
        mDPWork.dwgOutFields(filer);
    mFeature.dwgOutFields(filer);
    filer->writeInt32(static_cast<std::int32_t>(mMergeable.size()));
    for (const TsFwMergeableEdgeRecord& r : mMergeable) {
        r.edge.dwgOutFields(filer);
        r.faceId.dwgOutFields(filer);
    }
    filer->writeUInt16(mNextFaceName);
    filer->writeUInt16(mNextEdgeName);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSpecificTaper::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (!isFileOrUndo(filer))
        return filer->filerStatus();
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    if (undo) {
        mDraftFaces.clear();
        mMergeable.clear();
    }
    filer->readUInt8(&mFlags);
    mAngle.dwgInFields(filer);
    // Undo data is written and read by the same program, so it has the present layout whatever
    // version is passed.
    const bool entities = undo || !(version < kEntitiesFiled);
    if (entities) {
        std::int32_t n = 0;
        if (!readCount(filer, n))
            return filer->filerStatus();
        mDraftFaces.clear();
        // The filer status is part of the condition, so the loop ends at the first read error
        // instead of filling the list with empty entries.
        for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
            TsFwTaperEntity e;
            e.dwgInFields(filer);
            mDraftFaces.push_back(e);
        }
    } else {
        std::int32_t n = 0;
        if (!readCount(filer, n))
            return filer->filerStatus();
        mDraftFaces.clear();
        for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
            DbRef<TsFwDepId> id;
            id.dwgInFields(filer);
            // The older layout has no numbers for the faces, so they start at 0.
            mDraftFaces.emplace_back(id, 0);
        }
    }
    DbRef<TsFwDepId> plane;
    // One id is filed for either kind of plane. It is read in its general form and given its type
    // by the flag read at the start.
    plane.dwgInFields(filer);
    if (isDPAFace())
        mDPFace = DbRef<TsFwFaceId>(plane.id());
    else
        mDPWork = DbRef<TsFwDatumPlane>(plane.id());
    mFeature.dwgInFields(filer);
    std::int32_t m = 0;
    if (!readCount(filer, m))
        return filer->filerStatus();
    mMergeable.clear();
    for (std::int32_t i = 0; i < m && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsFwMergeableEdgeRecord r;
        if (entities) {
            r.edge.dwgInFields(filer);
            r.faceId.dwgInFields(filer);
        } else {
            DbRef<TsFwDepId> id;
            id.dwgInFields(filer);
            // The older layout files just the edge of a record; its face id stays null, which the
            // users of the record allow for.
            r.edge = TsFwTaperEntity(id, 0);
        }
        mMergeable.push_back(r);
    }
    if (entities) {
        filer->readUInt16(&mNextFaceName);
        filer->readUInt16(&mNextEdgeName);
    } else {
        // The older layout's number list and count are not used.
        std::int32_t k = 0;
        // These values are dropped but must still be read, or whatever follows would be read from
        // the wrong place, such as the byte TsFwPlaneTaper takes next.
        if (!readCount(filer, k))
            return filer->filerStatus();
        for (std::int32_t i = 0; i < k && filer->filerStatus() == Tsrn::eOk; ++i) {
            std::int32_t dropped = 0;
            filer->readInt32(&dropped);
        }
        std::uint32_t droppedCount = 0;
        filer->readUInt32(&droppedCount);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPlaneTaper::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificTaper::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    if (!isFileOrUndo(filer))
        return filer->filerStatus();
    // Only files in the older layout hold this byte. In every other case, undo included, the value
    // is 0.
    mShadow = 0;
    if (filer->filerType() == TsDb::kFileFiler && version < kEntitiesFiled)
        filer->readUInt8(&mShadow);
    return filer->filerStatus();
}

void TsFwSpecificTaper::postRestore(const TsFwVersion& version)
{
    if (version < kRelease50 || kRelease60 < version)
        return;
    TsMeWriteAccess access(mFeature.id());
    if (auto* feature = TsFwFaceTaperFeat::cast(access.object()))
        feature->setKLV50FeatureBitOn();
}

// --- references, replication and listing -------------------------------------------------------------

void TsFwSpecificTaper::scanRefs(std::vector<TsDbObjectId>& refs) const
{
    // Lists the references that dwgOutFields files, so a new filed reference belongs here too. Ids
    // are pushed without a null test, for instance the face id of a record that has none.
    refs.push_back(mAngle.id());
    for (const TsFwTaperEntity& e : mDraftFaces)
        refs.push_back(e.id().id());
    refs.push_back(isDPAFace() ? mDPFace.id() : mDPWork.id());
    refs.push_back(mFeature.id());
    for (const TsFwMergeableEdgeRecord& r : mMergeable) {
        refs.push_back(r.edge.id().id());
        refs.push_back(r.faceId.id());
    }
}

Fw::Status TsFwSpecificTaper::replicateNode(DGrNodeResolveDb* db, const TsFwSpecificTaper& source, int pass)
{
    mFlags = source.mFlags;
    mNextFaceName = source.mNextFaceName;
    mNextEdgeName = source.mNextEdgeName;
    // The ids are mapped in pass 0 only. Later passes just bring over the flags and the two name
    // counters.
    if (pass != 0)
        return kOk;
    // copyTaperFields overwrites mFeature with the source's feature, so this draft's own owner is
    // kept aside and put back at the end.
    const DbRef<TsFwFaceTaperFeat> owner = mFeature;
    if (&source != this)
        copyTaperFields(source);
    auto map = [&](const TsDbObjectId& id) {
        // A null id stays null, so unset references such as the unused kind of draft plane pass
        // through unchanged.
        return id.isNull() ? id : db->refNewNode(DbRef<TsMeDGrNode>(id), 1).id();
    };
    mAngle = DbRef<TsFwParam>(map(mAngle.id()));
    mDPFace = DbRef<TsFwFaceId>(map(mDPFace.id()));
    mDPWork = DbRef<TsFwDatumPlane>(map(mDPWork.id()));
    for (TsFwTaperEntity& e : mDraftFaces)
        e = TsFwTaperEntity(DbRef<TsFwDepId>(map(e.id().id())), [&] {
            std::uint16_t n = 0;
            e.getName(n);
            return n;
        }());
    for (TsFwMergeableEdgeRecord& r : mMergeable) {
        std::uint16_t n = 0;
        r.edge.getName(n);
        r.edge = TsFwTaperEntity(DbRef<TsFwDepId>(map(r.edge.id().id())), n);
        r.faceId = DbRef<TsFwFaceId>(map(r.faceId.id()));
    }
    mFeature = owner;
    return kOk;
}

void TsFwSpecificTaper::list() const
{
    // Indexed by the draft type, so the order must follow the type values. The range test below
    // keeps an unexpected type from reading past the table.
    const char* kinds[] = {"none", "edge", "plane", "shadow"};
    const int type = taperType();
    tsutPrintf("\nDraft type: %s", type >= 0 && type <= 3 ? kinds[type] : "?");
    std::string text;
    getAngle(text);
    tsutPrintf("\nDraft angle: %s", text.c_str());
    tsutPrintf("\nDraft plane: %s", isDPAFace() ? "face" : "work plane");
    tsutPrintf("\nDraft faces: %d", static_cast<int>(mDraftFaces.size()));
    for (const TsFwTaperEntity& e : mDraftFaces)
        tsutPrintf("\n  Face id: %llx", static_cast<unsigned long long>(e.id().id().asOldId()));
}
