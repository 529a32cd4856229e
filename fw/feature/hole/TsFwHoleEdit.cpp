// The hole's edit: its settings shown through the user-interface module's dialog,
// the differences applied to its parameters and fields, a new termination face or
// work plane picked when the hole comes to end on one.
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwHoleInput.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>

namespace {
constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kNoInterface = Fw::Status(5000);
constexpr Fw::Status kUpdatesPending = Fw::Status(5050);
constexpr Fw::Status kNoPlacement = Fw::Status(5010);

// Hands the status back unchanged, so a call can be wrapped in it and returned in one expression.
Fw::Status told(Fw::Status st)
{
    if (st != kOk)
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
    return st;
}

// The parameter set to the text and queued; changed is set when its expression changed.
Fw::Status setParam(const DbRef<TsFwParam>& param, const CI_Str& text, int* changed)
{
    // A parameter that cannot be opened gives status 5005 without a message; a value that
    // setNewValue refuses is reported through told.
    DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
    if (!p.isOpen())
        return Fw::Status(5005);
    return told(p->setNewValue(text.str(), 1, changed));
}

// Points count as the same when no more than resabs apart, the modeller's absolute distance
// tolerance.
bool samePoint(const position& a, const position& b) { return (a - b).len() <= resabs; }
} // namespace

// Looks for the one planar face with the given sense, root point and normal. The root point itself
// is compared, so a face in the same plane whose geometry has another root point does not match.
// Null means no body, no match or several matches, and changeTermination then asks the user.
FACE* TsFwHoleFeat::findMatchingPlanarFace(int sense, const position& point, const unit_vector& normal, BODY* body)
{
    if (body == nullptr)
        return nullptr;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    FACE* found = nullptr;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        // Faces without geometry or with a curved surface are passed over, which is what makes the
        // cast to plane below valid.
        if (face->geometry() == nullptr || face->geometry()->equation().type() != plane_type)
            continue;
        const auto& pl = static_cast<const plane&>(face->geometry()->equation());
        if (face->sense() != sense || !samePoint(pl.root_point, point) || (pl.normal - normal).len() > resabs)
            continue;
        if (found != nullptr)
            return nullptr; // more than one: the user chooses
        found = face;
    }
    return found;
}

// Runs the dialog on one copy of the settings and compares it with a second, untouched copy; what
// differs is written to the hole. The steps share the changed flag, which decides at the end
// whether the hole is marked as edited. A parameter or termination that fails ends the edit at
// once with its status.
Fw::Status TsFwHoleFeat::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kNoInterface;
    const DbRef__TsFwDepMgr mgrRef = getDepMgr();
    {
        DbRef<TsFwDepMgr> mgr(mgrRef.id(), TsDb::kForRead);
        // A manager that cannot be opened counts as stable, so the edit goes on. The reference
        // ends with this block; changeTermination later takes the same manager for write.
        const int state = mgr.isOpen() ? mgr->modelState() : FwModelState::Stable;
        if (state != FwModelState::Stable && state != FwModelState::Edited) {
            tsutPrintf("%s",
                       messageOrDefault("\nYou cannot edit a hole feature while you have updates pending.", 53, 27));
            return kUpdatesPending;
        }
    }
    // Has to come before the first change to a member, which may already be the nominal size just
    // below.
    assertWriteEnabled();
    // The dialog shows the tapped hole's size; an older hole may not have it yet.
    if (mTapped != 0 && mNominalSize.empty())
        computeNominalSize();

    // Built after the nominal size is computed, so both copies hold it and it does not show up as
    // a change made by the user.
    TsFwHoleInput edited(this);
    const TsFwHoleInput before(edited);
    // A nonzero result from the dialog is passed on as the status, before any of its values has
    // been applied.
    if (const int st = api->editHole(edited); st != 0)
        return Fw::Status(st);

    // Stays null when the part cannot be opened; makeParam is the one place that uses it.
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (part.isOpen())
            scope = part->paramScope();
    }
    // A thread parameter the hole lacks is made in the part's scope (a failure there
    // is not reported: the compute names the missing size).
    const auto makeParam = [&](DbRef<TsFwParam>& member, const CI_Str& text) {
        // The name is fetched in a block of its own, so the write reference to the scope is gone
        // before make is given the scope. The member is assigned only once the parameter exists,
        // and the hole is then made dependent on it. On failure the member stays null.
        std::string name;
        {
            DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
            if (!s.isOpen())
                return;
            name = s->getNextName();
        }
        DbRef<TsFwParam> made;
        if (TsFwParam::make(made, name, scope, text.str()) != kOk)
            return;
        member = made;
        connectDepNode(DbRef__TsFwDepNode(made.id()));
    };

    bool changed = false, threadChanged = false, setColour = false, removeColour = false;
    if (edited.mminput() != before.mminput()) {
        mUnits = edited.mminput() ? kMillimetre : kInch;
        changed = true;
    }
    using In = TsFwHoleInput;
    const auto differ = [&](In::HoleInputType t) { return !In::compare(t, edited, before); };
    const auto apply = [&](In::HoleInputType t, const DbRef<TsFwParam>& p, const CI_Str& text,
                           bool alwaysChanged = false) {
        // A parameter the hole does not have is passed over as if unchanged, so clearing or
        // filling its text has no effect and is no error.
        if (!differ(t) || p.isNull())
            return kOk;
        int c = 0;
        const Fw::Status st = setParam(p, text, &c);
        // A different text is not enough by itself: setNewValue must report a changed expression,
        // unless the caller passes alwaysChanged. Of the calls below, the counter depth does so.
        if (st == kOk && (c != 0 || alwaysChanged))
            changed = true;
        return st;
    };
    if (const Fw::Status st = apply(In::kDiameter, mHoleDia, edited.diameter(true)); st != kOk)
        return st;
    if (edited.nominalsize().str() != before.nominalsize().str()) {
        mNominalSize = edited.nominalsize().str();
        changed = true;
    }
    if (const Fw::Status st = apply(In::kCntrDiameter, mCtDia, edited.cntrdiameter(true)); st != kOk)
        return st;
    if (const Fw::Status st = apply(In::kDepth, mHoleDepth, edited.depth(true)); st != kOk)
        return st;
    if (const Fw::Status st = apply(In::kCntrDepth, mCtDepth, edited.cntrdepth(true), true); st != kOk)
        return st;
    if (const Fw::Status st = apply(In::kCntrAngle, mCtAngle, edited.cntrangle()); st != kOk)
        return st;
    if (const Fw::Status st = apply(In::kPtAngle, mDrillPointAngle, edited.ptangle()); st != kOk)
        return st;

    // The colour is only noted here and applied at the end, so an edit that stops on an error
    // leaves it alone.
    if (edited.tapped() != before.tapped()) {
        mTapped = edited.tapped();
        changed = true;
        if (mTapped != 0 && getFeatureColor() == -1)
            setColour = true;
        else
            removeColour = true;
    }
    if (edited.tapFullDepth() != before.tapFullDepth()) {
        mTapFull = edited.tapFullDepth() ? 1 : 0;
        changed = true;
    }
    // Tests the value just taken from the dialog, so a hole that becomes tapped gets its thread
    // parameters in the same edit, and one that stops being tapped keeps its old ones unchanged.
    if (mTapped != 0) {
        // Writes one thread parameter, making it first if the hole lacks it. With always set, a
        // missing one is made even when the dialog's value was left alone: a tapped hole without a
        // major diameter gets one on any confirmed edit and counts as changed. An existing
        // parameter is touched only when its value differs.
        const auto thread = [&](DbRef<TsFwParam>& member, In::HoleInputType t, const CI_Str& text, bool always) {
            if (member.isNull()) {
                if (always || differ(t)) {
                    makeParam(member, text);
                    threadChanged = true;
                }
                return kOk;
            }
            if (!differ(t))
                return kOk;
            // No expression result is asked for here, so a differing value counts as a change
            // whatever setNewValue makes of it.
            threadChanged = true;
            return setParam(member, text, nullptr);
        };
        if (const Fw::Status st = thread(mMajorDia, In::kTapMajorDiameter, edited.tapMajorDiameter(true), true);
            st != kOk)
            return st;
        if (const Fw::Status st = thread(mTapDrillDia, In::kTapDrillDiameter, edited.tapDrillDiameter(true), false);
            st != kOk)
            return st;
        if (const Fw::Status st = thread(mTapDepth, In::kTapDepth, edited.tapDepth(true), true); st != kOk)
            return st;
        // The pitch is taken together with the description and is not compared by itself, so a new
        // pitch under the same description is not picked up here.
        if (edited.tapDescription().str() != before.tapDescription().str()) {
            mDescription = edited.tapDescription().str();
            mPitch = edited.tapPitch();
            changed = true;
        }
        if (edited.tapFitClass().str() != before.tapFitClass().str()) {
            mFitClass = edited.tapFitClass().str();
            changed = true;
        }
        if (edited.tapShowThreads() != before.tapShowThreads()) {
            mDisplayThreads = edited.tapShowThreads() != 0;
            changed = true;
        } else if (threadChanged) {
            changed = true;
        }
    }

    // A failed termination returns from here, before the hole type, thread type, colour and edited
    // mark below are reached.
    if (edited.termType() != before.termType())
        if (const Fw::Status st = changeTermination(id, edited); st != kOk)
            return st;
    if (edited.termType() != before.termType())
        changed = true;

    if (edited.operType() != before.operType()) {
        mHoleType = static_cast<std::uint8_t>(edited.operType());
        changed = true;
    }
    // This has to follow the other comparisons because it reads changed. A thread type that
    // differs but equals message 3862 is taken only when something else has changed too; by itself
    // it does not make the hole count as edited.
    if (edited.tapThreadType().str() != before.tapThreadType().str() &&
        (edited.tapThreadType().str() != TsFwAppl::getMessage(3862) || changed)) {
        mThreadType = edited.tapThreadType().str();
        changed = true;
    }
    // Feature arrays carry a base hole's changes to their own base; there are no
    // feature arrays of holes yet, so nothing is carried.

    if (setColour)
        setTappedColor();
    if (removeColour)
        removeTappedColor();
    // An edit confirmed without differences keeps the standard's name and does not mark the hole
    // as edited.
    if (changed) {
        mStandard.clear(); // no longer a standard size
        setFeatureEdited(true);
    }
    return kOk;
}

// Swaps the target the hole ends on. The old target is remembered and unlinked, the part is rolled
// back to the hole, a new face or plane is found, linked and stored, and mTermination is written
// last. Because of that order restoreOld can leave mTermination alone.
Fw::Status TsFwHoleFeat::changeTermination(TsFwFeatureId&, TsFwHoleInput& edited)
{
    const int newTerm = edited.termType();
    const bool toTarget = newTerm == kToPlane || newTerm == kToFace;
    // The old target, kept until the new one is in place: an edit that fails puts it back.
    const DbRef<TsFwFaceId> oldFace = mTermFace;
    const DbRef<TsFwDatumPlane> oldPlane = mTermPlane;
    bool captured = false;
    int sense = 0;
    position root;
    unit_vector normal(0, 0, 1);
    // The old face is described by value, through its sense, root point and normal, because the
    // rollback below changes the body and the FACE pointer cannot be relied on after it. A curved
    // face is not captured and leads to a pick.
    if (mTermination == kToFace && !oldFace.isNull()) {
        DbRef<TsFwFaceId> f(oldFace.id(), TsDb::kForRead);
        FACE* face = nullptr;
        if (f.isOpen() && f->getTarget(face, 0) == kOk && face != nullptr && face->geometry() != nullptr &&
            face->geometry()->equation().type() == plane_type) {
            const auto& pl = static_cast<const plane&>(face->geometry()->equation());
            captured = true;
            sense = face->sense();
            root = pl.root_point;
            normal = pl.normal;
        }
    }
    // The links in the dependency graph are cut before the members are cleared; oldFace and
    // oldPlane still hold the ids for restoreOld.
    const auto detachOld = [&] {
        if (!oldPlane.isNull())
            disconnectDirectPredecessor(DbRef<TsMeDGrNode>(oldPlane.id()));
        if (!oldFace.isNull())
            disconnectDirectPredecessor(DbRef<TsMeDGrNode>(oldFace.id()));
        mTermPlane = DbRef<TsFwDatumPlane>();
        mTermFace = DbRef<TsFwFaceId>();
    };
    // Puts back both members and the link to the old target, then returns the status it was given,
    // so each failure path can end in one statement.
    const auto restoreOld = [&](Fw::Status st) {
        mTermFace = oldFace;
        mTermPlane = oldPlane;
        if (!oldFace.isNull())
            connectDepNode(DbRef__TsFwDepNode(oldFace.id()));
        else if (!oldPlane.isNull())
            connectDepNode(DbRef__TsFwDepNode(oldPlane.id()));
        return st;
    };
    // A face id nothing else uses goes with the old termination.
    const auto eraseOldFace = [&] {
        if (oldFace.isNull())
            return;
        DbRef<TsFwFaceId> f(oldFace.id(), TsDb::kForWrite);
        TsMeDGrNodeTsMeDbRefArray users;
        // The hole must be unlinked by detachOld before this, or it would itself be listed among
        // the successors and the id would stay. If the successors cannot be read, the id is kept.
        if (f.isOpen() && f->getSuccessors(nullptr, users, 0) == 0 && users.isEmpty())
            f->erase();
    };
    if (mTermination == kToPlane || mTermination == kToFace)
        detachOld();
    // The other terminations need no target, so the change ends here without a rollback or a pick.
    if (!toTarget) {
        mTermination = static_cast<std::uint8_t>(newTerm);
        eraseOldFace();
        return kOk;
    }

    // The part goes back to just before the hole, so the target is picked on the
    // body the hole is cut from.
    {
        DbRef<TsFwDepMgr> mgr(getDepMgr().id(), TsDb::kForWrite);
        if (!mgr.isOpen())
            return restoreOld(Fw::eGenericError);
        auto* state = new TsFwDepMgrStateShellEdited(DbRef__TsFwDepMgr(mgr.id()));
        if (const Fw::Status st = mgr->changeState(state); st != kOk) {
            // The state object is deleted here only when the manager refuses it; after a
            // successful change it must not be freed by this code.
            delete state;
            return restoreOld(st);
        }
    }
    // The hole is open here already: its part is rolled back to it directly (a
    // hole's faces are named under its work point, which the id may hold).
    Fw::Status rolled = Fw::eGenericError;
    // rolled starts as an error, so a part that cannot be opened for write counts as a failed
    // rollback.
    if (DbRef<TsFwPart> part(partId(), TsDb::kForWrite); part.isOpen())
        rolled = part->rollback(DbRef__TsFwFeature(objectId()), 1);
    if (const Fw::Status st = rolled; st != kOk)
        return restoreOld(st);
    if (DbRef<TsFwPart> p(partId(), TsDb::kForWrite); p.isOpen())
        p->resetBody(true);
    setFeatureEdited(true);
    // The display is refreshed before the pick, so the user chooses on the rolled-back part.
    tsedUpdateDisplay();

    plane placement;
    if (!getPlacementPlane(placement))
        return restoreOld(kNoPlacement);
    FACE* face = nullptr;
    TsDbObjectId workPlane;
    if (captured) {
        DbRef<TsFwPart> p(partId(), TsDb::kForRead);
        // The old planar face is looked up again on the rolled-back body. If exactly one face
        // matches, it is used and the user is not asked.
        face = p.isOpen() ? findMatchingPlanarFace(sense, root, normal, p->getBody()) : nullptr;
    }
    if (face == nullptr) {
        Klvx::Fw::HoleTerminationPick* picked = nullptr;
        const int st = Klvx::Fw::TrxApi::get()->pickHoleTermination(placement, edited, picked);
        // Takes ownership at once, so the pick is freed on the early return as well. Its face and
        // plane are copied out below because it is destroyed at the end of this block.
        std::unique_ptr<Klvx::Fw::HoleTerminationPick> owner(picked);
        if (st != 0 || picked == nullptr)
            return restoreOld(Fw::Status(st));
        face = picked->face;
        workPlane = picked->plane;
    }
    // A face takes precedence over a work plane if both were picked. It is stored as a new
    // TsFwFaceId under the part's body id, not as a bare pointer.
    if (face != nullptr) {
        DbRef<TsFwBodyId> bodyId;
        if (DbRef<TsFwPart> p(partId(), TsDb::kForRead); p.isOpen())
            bodyId = p->bodyId();
        auto* faceId = new TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), face);
        if (faceId->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
            // Until addToDatabase succeeds the object belongs to this code and is deleted here.
            // Afterwards it is the database's: it is closed instead, and further used through its
            // object id.
            delete faceId;
            return restoreOld(Fw::eGenericError);
        }
        const DbRef<TsFwFaceId> made(faceId->objectId());
        faceId->close();
        // The link comes first and the member second, so a refused link leaves no new target
        // stored.
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(made.id())); st != kOk)
            return restoreOld(st);
        mTermFace = made;
    } else {
        // Reached when the pick succeeded but named neither a face nor a work plane.
        if (workPlane.isNull())
            return restoreOld(Fw::eGenericError);
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(workPlane)); st != kOk)
            return restoreOld(st);
        mTermPlane = DbRef<TsFwDatumPlane>(workPlane);
    }
    // The new target is linked and stored by now, so the type can change and the old face id can
    // go if it has no other successors.
    mTermination = static_cast<std::uint8_t>(newTerm);
    eraseOldFace();
    return kOk;
}
