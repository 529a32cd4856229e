/*
 * Carries the input of a face draft between dialog and feature: the type, the draft plane, the
 * pull side, the angle as text and one owned record per drafted face. The draft plane's normal
 * gives the pull direction, so a plane must be set before isValidAsDraftFace can accept a face.
 * During an edit, a face the feature already had is marked as reclaimed instead of dropped, and
 * the lookups pass over it. Faces are held as bare pointers into one body, and convertBREPEntities
 * moves them between the logical and the physical one.
 */
#include "feature/localmod/TsFwFaceTaperTraits.h"

#include "feature/TsFwFeature.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>
#include <gkr/position.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>

FW_DEFINE_CONSTRUCTIBLE(TsFwFaceTaperTraits, TsFwFeatureTraits)

namespace {

constexpr Fw::Status kFailed = Fw::eGenericError;

// The outward normal of a planar face; false for any other face.
bool planeNormal(FACE* face, unit_vector& normal)
{
    SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr || s->equation().type() != plane_type)
        return false;
    normal = static_cast<const plane&>(s->equation()).normal;
    // The surface normal knows nothing of the face's side. On a reversed face a surface normal of
    // (0,0,1) means that the outside looks along (0,0,-1).
    if (face->sense() == REVERSED)
        normal = -normal;
    return true;
}

// The cross product of two unit vectors is as long as the sine of their angle, so opposite
// directions also count as parallel: (0,0,1) and (0,0,-1) give 0.
bool parallel(const unit_vector& a, const unit_vector& b) { return (a * b).len() < resnor; }

} // namespace

TsFwFaceTaperTraits::TsFwFaceTaperTraits() : mAngle() {}

TsFwFaceTaperTraits::TsFwFaceTaperTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwFeatureTraits(part, onLogicalBody)
{}

TsFwFaceTaperTraits::TsFwFaceTaperTraits(const TsFwFaceTaperTraits& other) : TsFwFeatureTraits(other)
{
    copyFrom(other);
}

TsFwFaceTaperTraits& TsFwFaceTaperTraits::operator=(const TsFwFaceTaperTraits& other)
{
    // Without this test a self-assignment would delete the records before copying them.
    if (this != &other) {
        TsFwFeatureTraits::operator=(other);
        copyFrom(other);
    }
    return *this;
}

TsFwFaceTaperTraits::~TsFwFaceTaperTraits() { deleteRecords(); }

void TsFwFaceTaperTraits::copyFrom(const TsFwFaceTaperTraits& o)
{
    mType = o.mType;
    mTypeChanged = o.mTypeChanged;
    mChaseTangency = o.mChaseTangency;
    mPlaneFace = o.mPlaneFace;
    mPlaneWork = o.mPlaneWork;
    mDrawDirection = o.mDrawDirection;
    mAngle = o.mAngle;
    // Records are owned, so each object gets its own copies. The old ones go first, which means
    // that the source must not be this object; the callers see to that.
    deleteRecords();
    for (const TsFwDraftInfoForTraits* r : o.mRecords)
        mRecords.push_back(new TsFwDraftInfoForTraits(*r));
}

void TsFwFaceTaperTraits::deleteRecords()
{
    for (TsFwDraftInfoForTraits* r : mRecords)
        delete r;
    mRecords.clear();
}

void TsFwFaceTaperTraits::setToDefault()
{
    TsFwFeatureTraits::setToDefault();
    mType = kNotChosen;
    mPlaneFace = nullptr;
    mPlaneWork = DbRef<TsFwDatumPlane>();
    // 1 pulls along the plane's normal, 0 against it.
    mDrawDirection = 1;
    mAngle.clear();
    mChaseTangency = 1;
    mTypeChanged = 0;
    deleteRecords();
}

void TsFwFaceTaperTraits::changeDraftTypeTo(DraftType type)
{
    if (type == mType)
        return;
    rollback(0);
    mChaseTangency = 1;
    // Faces that suit one type may be refused by another, as a planar face is by the shadow draft,
    // so the faces are picked again. The draft plane and the angle are kept.
    deleteRecords();
    mType = type;
    // Tells the feature's apply to replace its operation instead of handing it these traits.
    mTypeChanged = 1;
}

Fw::Status TsFwFaceTaperTraits::rollbackEdit()
{
    // A repeated call does nothing, so callers need not track whether the part is already rolled
    // back.
    if (isRollbackMode())
        return Fw::eOk;
    DbRef__TsFwFeature feature;
    getFeature(feature);
    return feature.isNull() ? Fw::eGenericError : rollPartBack(feature);
}

// --- draft plane ---------------------------------------------------------------------------

Fw::Status TsFwFaceTaperTraits::setDraftPlane(FACE* face, const DbRef<TsFwDatumPlane>& workPlane)
{
    // A face wins over a work plane when both are given. Setting either clears the other, so at
    // most one is held.
    if (face != nullptr) {
        mPlaneFace = face;
        mPlaneWork = DbRef<TsFwDatumPlane>();
        return Fw::eOk;
    }
    if (workPlane.isNull())
        return Fw::Status(1008);
    mPlaneWork = workPlane;
    mPlaneFace = nullptr;
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperTraits::getDraftPlane(FACE*& face, DbRef<TsFwDatumPlane>& workPlane) const
{
    // With no plane set both outputs stay untouched and the result is still eOk, so the caller
    // passes them in empty and tests them afterwards.
    if (mPlaneFace != nullptr)
        face = mPlaneFace;
    else if (!mPlaneWork.isNull())
        workPlane = mPlaneWork;
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperTraits::getDraftPlane(position& point, unit_vector& pull) const
{
    if (mPlaneFace != nullptr) {
        unit_vector n;
        if (!planeNormal(mPlaneFace, n))
            return kFailed;
        point = mPlaneFace->bound().mid();
        pull = n;
    } else if (!mPlaneWork.isNull()) {
        DbRef<TsFwDatumPlane> wp(mPlaneWork.id(), TsDb::kForRead);
        plane p;
        if (!wp.isOpen() || !wp->getPlane(p))
            return kFailed;
        point = p.root_point;
        pull = p.normal;
    } else {
        return kFailed;
    }
    // The pull starts as the normal of the face or work plane: with (0,0,1) and draw direction 0
    // it becomes (0,0,-1).
    if (mDrawDirection == 0)
        pull = -pull;
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperTraits::clearDraftPlane()
{
    mPlaneFace = nullptr;
    mPlaneWork = DbRef<TsFwDatumPlane>();
    return Fw::eOk;
}

// --- angle -----------------------------------------------------------------------------------

void TsFwFaceTaperTraits::setAngle(const std::string& text, int markEdited)
{
    // Entering the same text again returns here, so the edited feature is not marked for nothing.
    if (text == mAngle)
        return;
    mAngle = text;
    DbRef__TsFwFeature edited;
    getFeature(edited);
    if (markEdited && !edited.isNull()) {
        TsMeWriteAccess access(edited.id());
        if (auto* f = TsFwFeature::cast(access.object()))
            f->setFeatureEdited(true);
    }
}

Fw::Status TsFwFaceTaperTraits::getAngle(double& degrees) const
{
    // Zeroed first, so a caller that gets the failure for a part that cannot be opened does not
    // read a stale angle.
    degrees = 0;
    DbRef<TsFwParamScope> scope;
    {
        // The part is open only within this block; just its parameter scope is carried out to
        // evaluate the text.
        DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
        if (!part.isOpen())
            return kFailed;
        scope = part->paramScope();
    }
    return TsFwParam::evaluate(degrees, mAngle, scope);
}

// --- draft faces -------------------------------------------------------------------------------

TsFwDraftInfoForTraits* TsFwFaceTaperTraits::findRecord(const FACE* face) const
{
    const int i = getDraftFaceIndex(face);
    return i >= 0 ? mRecords[static_cast<size_t>(i)] : nullptr;
}

int TsFwFaceTaperTraits::getDraftFaceIndex(const FACE* face) const
{
    // A reclaimed record does not match, so a face given back counts as not drafted and can be
    // picked again.
    for (size_t i = 0; i < mRecords.size(); ++i)
        if (mRecords[i]->face() == face && !mRecords[i]->isReclaimed())
            return static_cast<int>(i);
    return -1;
}

Fw::Status TsFwFaceTaperTraits::addDraftFace(FACE* face, int existing)
{
    // A null or already drafted face counts as success, so whole lists can be added without
    // sorting them first.
    if (face == nullptr || isDraftFace(face))
        return Fw::eOk;
    auto* r = new (std::nothrow) TsFwDraftInfoForTraits(face, existing);
    if (r == nullptr)
        return Fw::Status(6);
    mRecords.push_back(r);
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperTraits::addDraftFaces(const ENTITY_LIST& faces, int existing)
{
    // Entities that are not faces are passed over. A failure stops the loop, and the faces added
    // before it stay.
    for (int i = 0; i < faces.count(); ++i)
        if (auto* f = dynamic_cast<FACE*>(faces[i]))
            if (Fw::Status st = addDraftFace(f, existing); st != Fw::eOk)
                return st;
    return Fw::eOk;
}

void TsFwFaceTaperTraits::getDraftFaces(ENTITY_LIST& faces) const
{
    for (const TsFwDraftInfoForTraits* r : mRecords)
        if (!r->isReclaimed())
            faces.add(r->face());
}

void TsFwFaceTaperTraits::getDraftFaces(ENTITY_LIST& faces, std::vector<ENTITY_LIST>& curves) const
{
    // Faces and curves grow together, one curve list per face added here. A face already in the
    // list is skipped so that the two stay in step; pass both in empty to match them by index.
    for (const TsFwDraftInfoForTraits* r : mRecords)
        if (!r->isReclaimed() && faces.lookup(r->face()) < 0) {
            faces.add(r->face());
            curves.push_back(r->curves());
        }
}

void TsFwFaceTaperTraits::getAddedDraftFaces(ENTITY_LIST& faces) const
{
    for (const TsFwDraftInfoForTraits* r : mRecords)
        if (r->isAdded() && !r->isReclaimed())
            faces.add(r->face());
}

void TsFwFaceTaperTraits::getReclaimedDraftFaces(ENTITY_LIST& faces) const
{
    for (const TsFwDraftInfoForTraits* r : mRecords)
        if (r->isReclaimed())
            faces.add(r->face());
}

bool TsFwFaceTaperTraits::hasDraftFaces() const
{
    DbRef__TsFwFeature edited;
    getFeature(edited);
    // For an edit that is not rolled back the stored feature answers, not these records. For a new
    // draft or a rolled back edit the records do.
    if (!edited.isNull() && !isRollbackMode()) {
        DbRef<TsFwFaceTaperFeat> f(edited.id(), TsDb::kForRead);
        return f.isOpen() && f->hasDraftFaces();
    }
    for (const TsFwDraftInfoForTraits* r : mRecords)
        if (!r->isReclaimed())
            return true;
    return false;
}

void TsFwFaceTaperTraits::reclaimDraftFace(FACE* face)
{
    const int i = getDraftFaceIndex(face);
    if (i < 0)
        return;
    TsFwDraftInfoForTraits* r = mRecords[static_cast<size_t>(i)];
    // If the feature had face A and the edit added C, reclaiming A keeps its record with the mark,
    // so getReclaimedDraftFaces can report it, while reclaiming C simply deletes its record.
    if (r->isExisting()) {
        r->setToReclaimed(1);
        return;
    }
    delete r;
    mRecords.erase(mRecords.begin() + i);
}

void TsFwFaceTaperTraits::reclaimDraftFaces(const ENTITY_LIST& faces)
{
    for (int i = 0; i < faces.count(); ++i)
        if (auto* f = dynamic_cast<FACE*>(faces[i]))
            reclaimDraftFace(f);
}

int TsFwFaceTaperTraits::isValidForReclaim(FACE* face, int& violation) const
{
    if (!isDraftFace(face)) {
        violation = kNotADraftFace;
        return 0;
    }
    int left = 0;
    for (const TsFwDraftInfoForTraits* r : mRecords)
        left += r->isReclaimed() ? 0 : 1;
    DbRef__TsFwFeature edited;
    getFeature(edited);
    // Only an edit must keep a face: with A reclaimed and B the one left, B is refused. A new
    // draft may be emptied and picked afresh.
    if (left == 1 && !edited.isNull()) {
        violation = kLastDraftFace;
        return 0;
    }
    return 1;
}

Fw::Status TsFwFaceTaperTraits::addTaperEdgesForFace(FACE* face, const ENTITY_LIST& edges)
{
    TsFwDraftInfoForTraits* r = findRecord(face);
    // The edges live in the face's record, so the face must be added before its edges.
    if (r == nullptr)
        return kFailed;
    r->addSCs(edges);
    return Fw::eOk;
}

void TsFwFaceTaperTraits::getTaperEdgesForFace(FACE* face, ENTITY_LIST& edges) const
{
    if (const TsFwDraftInfoForTraits* r = findRecord(face))
        r->getSCs(edges);
}

void TsFwFaceTaperTraits::removeTaperEdges()
{
    for (TsFwDraftInfoForTraits* r : mRecords)
        r->removeSCs();
}

// --- validity -------------------------------------------------------------------------------------

int TsFwFaceTaperTraits::canFaceBeTapered(FACE* face, const unit_vector& pull, int& violation, DraftType type)
{
    SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr) {
        violation = kCannotDraft;
        return 0;
    }
    const surface& eq = s->equation();
    if (type == kShadowDraft) {
        // A shadow draft needs an outline along the pull to split the face at.
        if (eq.type() == plane_type) {
            violation = kShadowOfPlane;
            return 0;
        }
        // A cone whose axis runs along the pull shows no outline from that direction, so there is
        // nothing to split it at.
        if (eq.type() == cone_type && parallel(static_cast<const cone&>(eq).base.normal, pull)) {
            violation = kNoOutlineAlongPull;
            return 0;
        }
        return 1;
    }
    switch (eq.type()) {
    case sphere_type:
    case torus_type:
        violation = kSphereOrTorus;
        return 0;
    case plane_type:
        // A normal parallel to the pull means the face lies square to it, like a top face with
        // normal (0,0,1) under a pull of (0,0,1).
        if (parallel(static_cast<const plane&>(eq).normal, pull)) {
            violation = kPerpendicularToPull;
            return 0;
        }
        return 1;
    case cone_type: {
        const unit_vector axis = static_cast<const cone&>(eq).base.normal;
        // The % is the dot product, near 0 when the axis is square to the pull: axis (1,0,0) with
        // pull (0,0,1) gives 0 and is refused. While no type is chosen the test is left out.
        if (type != kNotChosen && type != kShadowDraft && std::fabs(axis % pull) < resnor) {
            violation = kPerpendicularToPull;
            return 0;
        }
        return 1;
    }
    default:
        // Free-form faces are not ruled along the pull direction for the engine.
        violation = kCannotDraft;
        return 0;
    }
}

int TsFwFaceTaperTraits::isValidAsDraftFace(FACE* face, int& violation, ENTITY_LIST& moreFaces) const
{
    // One test serves both the picked face and its tangent companions.
    auto tapered = [&](FACE* f) -> int {
        if (isDraftFace(f)) {
            violation = kAlreadyDraftFace;
            return 0;
        }
        if (f == mPlaneFace) {
            violation = kIsDraftPlane;
            return 0;
        }
        position p;
        unit_vector pull;
        // Without a usable draft plane there is no pull direction to judge a face by, so no face
        // passes.
        if (getDraftPlane(p, pull) != Fw::eOk)
            return 0;
        return canFaceBeTapered(f, pull, violation, mType);
    };
    if (!tapered(face))
        return 0;
    if (!mChaseTangency)
        return 1;
    ENTITY_LIST joined;
    // Where the tangent-face search is not offered the face stands alone.
    const TsMe::Status found = getTangentFaces(*face, joined, nullptr);
    if (found == TsMe::eNotSupported)
        return 1;
    if (found != TsMe::eOk)
        return 0;
    // A companion that fails is left out without refusing the pick, but it may still set the
    // violation. Read the violation only when the result is 0.
    for (int i = 0; i < joined.count(); ++i)
        if (auto* f = dynamic_cast<FACE*>(joined[i]); f != nullptr && f != face && tapered(f))
            moreFaces.add(f);
    return 1;
}

int TsFwFaceTaperTraits::isValidAsDraftPlane(FACE* face, const DbRef<TsFwDatumPlane>& workPlane, int& violation) const
{
    unit_vector pull;
    if (face != nullptr) {
        if (face == mPlaneFace) {
            violation = kIsDraftPlane;
            return 0;
        }
        // A face being drafted cannot also be the plane that its own draft is measured from.
        if (isDraftFace(face)) {
            violation = kAlreadyDraftFace;
            return 0;
        }
        if (!planeNormal(face, pull)) {
            violation = kPlaneNotPlanar;
            return 0;
        }
    } else {
        if (workPlane.isNull())
            return 0;
        if (!mPlaneWork.isNull() && workPlane.id() == mPlaneWork.id()) {
            violation = kIsDraftPlane;
            return 0;
        }
        DbRef<TsFwDatumPlane> wp(workPlane.id(), TsDb::kForRead);
        plane p;
        if (!wp.isOpen() || !wp->getPlane(p))
            return 0;
        pull = p.normal;
    }
    // The same flip as in getDraftPlane, so the candidate is judged by the pull it would give once
    // set.
    if (mDrawDirection == 0)
        pull = -pull;
    // A new plane changes the pull for the faces already chosen, so each must still pass: with a
    // drafted face of normal (1,0,0), a candidate plane of normal (1,0,0) is refused.
    for (const TsFwDraftInfoForTraits* r : mRecords)
        if (!r->isReclaimed() && !canFaceBeTapered(r->face(), pull, violation, mType))
            return 0;
    return 1;
}

// --- protocol --------------------------------------------------------------------------------------

Fw::Status TsFwFaceTaperTraits::makeCopy(TsFwFeatureTraits*& copy) const
{
    auto* made = new (std::nothrow) TsFwFaceTaperTraits(getPart(), isOnLogicalBody());
    if (made == nullptr)
        return Fw::Status(6);
    if (Fw::Status st = makeCopy(*made); st != Fw::eOk) {
        delete made;
        return st;
    }
    // Handed over only on success; the caller then owns the copy. On failure the caller's pointer
    // is unchanged.
    copy = made;
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperTraits::makeCopy(TsFwFeatureTraits& copy) const
{
    if (Fw::Status st = TsFwFeatureTraits::makeCopy(copy); st != Fw::eOk)
        return st;
    auto* out = TsFwFaceTaperTraits::cast(&copy);
    if (out == nullptr)
        return kFailed;
    // copyFrom deletes its own records first, so copying onto itself would lose them.
    if (out != this)
        out->copyFrom(*this);
    return Fw::eOk;
}

Fw::Status TsFwFaceTaperTraits::convertBREPEntities(int toLogical)
{
    if (Fw::Status st = TsFwFeatureTraits::convertBREPEntities(toLogical); st != Fw::eOk)
        return st;
    DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
    if (!part.isOpen())
        return kFailed;
    auto map = [&](ENTITY* e) { return toLogical ? part->toLogical(e) : part->toPhysical(e); };
    if (mPlaneFace != nullptr)
        mPlaneFace = dynamic_cast<FACE*>(map(mPlaneFace));
    for (TsFwDraftInfoForTraits* r : mRecords) {
        r->setFace(dynamic_cast<FACE*>(map(r->face())));
        // A draft face with no counterpart on the other body fails the conversion. Records before
        // it are already converted by then, so the traits hold a mix of both bodies and should be
        // dropped.
        if (r->face() == nullptr)
            return kFailed;
        ENTITY_LIST mapped;
        for (int i = 0; i < r->curves().count(); ++i) {
            if (r->curves()[i] == nullptr)
                continue;
            ENTITY* e = map(r->curves()[i]);
            if (e == nullptr)
                return kFailed;
            mapped.add(e);
        }
        // The mapped curves are gathered in a separate list and set at the end, because the loop
        // is still walking the record's own list.
        r->setSCs(mapped);
    }
    return Fw::eOk;
}

void TsFwFaceTaperTraits::reset()
{
    DbRef__TsFwFeature edited;
    // The edited feature is fetched before the defaults are set, so it is at hand whatever the
    // base resets.
    getFeature(edited);
    setToDefault();
    if (edited.isNull())
        return;
    DbRef<TsFwFaceTaperFeat> f(edited.id(), TsDb::kForRead);
    // During an edit the values stored in the feature are read back over the defaults, so reset
    // returns to the state before the edit; a new draft stays at the defaults.
    if (f.isOpen())
        f->getTraits(*this, 0);
}
