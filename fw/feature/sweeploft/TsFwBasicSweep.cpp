/*
 * Implements the sweep of a profile along a 2D or 3D path, with variants that stop at one bound or
 * run between two. The path references, the draft parameter and the method are its state: apply
 * takes them in from traits and links new paths into the dependency graph, getTraits hands them
 * out again, and makeToolBody builds from such traits. Filing, replication and transfer to another
 * sweep each carry this state, so a new field has to be added to all of them. Which path is asked
 * first differs between methods, which matters if both are set.
 */
#include "feature/sweeploft/TsFwBasicSweep.h"

#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/FwSweepGeometry.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "feature/volume/FwModelDimension.h"
#include "feature/volume/FwParamPrompt.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"
#include "sketch/FwDimDisplayText.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstring>

FW_DEFINE_DATABASE(TsFwBasicSweep, TsFwGenericTrimVol, "FWBASICSWEEP")
FW_DEFINE_DATABASE(TsFwSweepTo, TsFwBasicSweep, "FWSWEEPTO")
FW_DEFINE_DATABASE(TsFwSweepFromTo, TsFwBasicSweep, "FWSWEEPFROMTO")

namespace {
constexpr Fw::Status kOutOfRange = static_cast<Fw::Status>(5032);
constexpr Fw::Status kUnchanged = static_cast<Fw::Status>(5021);
constexpr double kDegree = 0.017453292519943295;
constexpr double kLegs = 20.0; // leg length in pick units

// The object open already (the update holds its inputs open), else opened here.
template <class T>
const T* peekOrOpen(const TsDbObjectId& id, DbRef<T>& holder)
{
    // The returned pointer may rest on the holder's open, so the holder must live as long as the
    // pointer is used. Null comes back for a null id or a failed open.
    if (id.isNull())
        return nullptr;
    const auto* open = T::cast(tsmePeekObject(id));
    if (open != nullptr && open->isReadEnabled())
        return open;
    holder.setId(id);
    return holder.open(TsDb::kForRead) == Tsrn::eOk ? holder.get() : nullptr;
}

bool isClass(const TsDbObject* object, const char* name)
{
    // Matches the exact class only; an object of a derived class does not pass.
    return object != nullptr && object->isA() != nullptr && std::strcmp(object->isA()->name(), name) == 0;
}

// The first successor of the node of the class (by name, or derived from it by cast).
template <class T>
DbRef<TsFwDepNode> firstSuccessor(const TsDbObjectId& id, const char* name)
{
    DbRef<TsMeDGrNode> node(id, TsDb::kForRead);
    if (!node.isOpen())
        return DbRef<TsFwDepNode>();
    TsMeDGrNodeTsMeDbRefArray succ;
    node->getSuccessors(nullptr, succ);
    for (int i = 0; i < succ.length(); ++i) {
        const DbRef<TsMeDGrNode>& s = succ[i];
        const TsDbObject* o = tsmePeekObject(s.id());
        DbRef<TsDbObject> held;
        if (o == nullptr) {
            held.setId(s.id());
            if (held.open(TsDb::kForRead) != Tsrn::eOk)
                continue;
            o = held.get();
        }
        // With a name given, T is not consulted at all; without one, T or a class derived from it
        // passes.
        if ((name != nullptr && isClass(o, name)) || (name == nullptr && T::cast(o) != nullptr))
            return DbRef<TsFwDepNode>(s.id());
    }
    return DbRef<TsFwDepNode>();
}
} // namespace

TsFwBasicSweep::TsFwBasicSweep(const DbRef<TsFwVolFeatWithTrim>& feature) : TsFwGenericTrimVol(feature) {}

// --- names ------------------------------------------------------------------------

const char* TsFwBasicSweep::uiName() const { return messageOrDefault("SweepPathOnly", 40, 16); }
TsMeDBString TsFwBasicSweep::userName() const { return TsMeDBString(messageOrDefault("Sweep Along Path", 40, 5)); }

// No bound information gives 7, which uiName shows as SweepToNext. isAdp is asked before the kind
// of bound, so such a bound gives 1 even if its face is extended; 8 is an extended face, and 3
// covers the rest, including a bound that cannot be read.
int TsFwSweepTo::getTrimType() const
{
    if (!hasBoundsInformation())
        return 7;
    TsFwBoundInfo* bound = nullptr;
    if (getBoundInfo(bound, 0) != Fw::eOk || bound == nullptr)
        return 3;
    if (bound->isAdp())
        return 1;
    const auto* face = dynamic_cast<const TsFwToFaceAsBdInfo*>(bound);
    return face != nullptr && face->isTermToExtendedFace() ? 8 : 3;
}

const char* TsFwSweepTo::uiName() const
{
    // Type 7 goes first because there is no bound to read then. After that the class of the bound
    // decides, not the trim type: one that is not a TsFwToFaceAsBdInfo is named a plane, and one
    // that cannot be read is named a face.
    if (getTrimType() == 7)
        return messageOrDefault("SweepToNext", 40, 21);
    TsFwBoundInfo* bound = nullptr;
    if (getBoundInfo(bound, 0) != Fw::eOk || bound == nullptr)
        return messageOrDefault("SweepToFace", 40, 17);
    const auto* face = dynamic_cast<const TsFwToFaceAsBdInfo*>(bound);
    if (face == nullptr)
        return messageOrDefault("SweepToPlane", 40, 19);
    return face->isTermToExtendedFace() ? messageOrDefault("SweepToExtFace", 40, 24)
                                        : messageOrDefault("SweepToFace", 40, 17);
}

TsMeDBString TsFwSweepTo::userName() const
{
    // Same order of tests as uiName, with other message numbers; a new kind of bound needs a case
    // in both.
    if (getTrimType() == 7)
        return TsMeDBString(messageOrDefault("Sweep ToNext", 40, 22));
    TsFwBoundInfo* bound = nullptr;
    if (getBoundInfo(bound, 0) != Fw::eOk || bound == nullptr)
        return TsMeDBString(messageOrDefault("Sweep To face", 40, 12));
    const auto* face = dynamic_cast<const TsFwToFaceAsBdInfo*>(bound);
    if (face == nullptr)
        return TsMeDBString(messageOrDefault("Sweep To plane", 40, 23));
    return TsMeDBString(face->isTermToExtendedFace() ? messageOrDefault("Sweep To ExtFace", 40, 25)
                                                     : messageOrDefault("Sweep To face", 40, 12));
}

unsigned long TsFwSweepTo::customFilter() const
{
    // A sweep without a bound is filtered with the path-only ones, not with those that stop at a
    // face.
    return getTrimType() == 7 ? FW_SWEP_PATH_ONLY_FEAT : FW_SWEP_TO_FACE_FEAT;
}

const char* TsFwSweepFromTo::uiName() const { return messageOrDefault("SweepFromTo", 40, 18); }
TsMeDBString TsFwSweepFromTo::userName() const { return TsMeDBString(messageOrDefault("Sweep From to", 40, 13)); }

unsigned long TsFwBasicSweep::maskBit() const
{
    if (!mPath.isNull())
        return 1024;
    return mPath3d.isNull() ? 0 : 2048;
}

void TsFwBasicSweep::list() const
{
    if (mMethod == kParallel)
        tsutPrintf("%s", messageOrDefault("\nSweep method: Parallel", 40, 11));
    else if (mMethod == kNormal)
        tsutPrintf("%s", messageOrDefault("\nSweep method: Normal", 40, 10));
}

int TsFwBasicSweep::closed() const
{
    if (!mPath.isNull()) {
        DbRef<TsFwPath2d> holder;
        const TsFwPath2d* p = peekOrOpen(mPath.id(), holder);
        // A path that cannot be opened reads as not closed; the caller gets no error.
        return p != nullptr ? p->closed() : 0;
    }
    DbRef<TsFwPath3dFeat> holder;
    const TsFwPath3dFeat* p = peekOrOpen(mPath3d.id(), holder);
    return p != nullptr ? p->isClosed() : 0;
}

// --- traits -----------------------------------------------------------------------

Fw::Status TsFwBasicSweep::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    auto* t = dynamic_cast<TsFwSweepTraits*>(&traits);
    if (t == nullptr)
        return Fw::eBadInput;
    // A nonzero flag asks for the base's part only, and success returns here with the path, method
    // and draft not filled in.
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, flag); st != Fw::eOk || flag != 0)
        return st;
    t->setVolumeFeatureType(TsFwVolWithTrimTraits::kSweep);
    t->setPath(mPath);
    t->setPath3d(mPath3d);
    t->setSweepMethod(static_cast<TsFwSweepTraits::SweepMethod>(mMethod));
    if (mDraft.isNull())
        return Fw::eOk;
    std::string draft;
    if (Fw::Status st = drivingText(mDraft, "draft angle", draft); st != Fw::eOk)
        return st;
    return t->setDraftAngle(draft);
}

Fw::Status TsFwBasicSweep::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    const auto* t = dynamic_cast<const TsFwSweepTraits*>(&traits);
    if (t == nullptr)
        return Fw::eBadInput;
    // Checked before the base applies anything, so traits without a path are refused with this
    // object unchanged.
    if (t->path().isNull() && t->path3d().isNull())
        return kOutOfRange;
    if (Fw::Status st = TsFwGenericTrimVol::apply(traits, isNew); st != Fw::eOk)
        return st;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    // A new path (a new feature, or a path given on an edit) becomes an input.
    auto connectPath = [&](const TsDbObjectId& next, const TsDbObjectId& before) -> Fw::Status {
        // Only a changed path is linked. For a new feature, before is passed as null, so even a
        // path already stored in mPath gets connected.
        if (next.isNull() || next == before || feature().isNull())
            return Fw::eOk;
        DbRef<TsFwDepNode> node(next);
        return TsFwVolFeatWithTrim::connect(owner, node);
    };
    if (Fw::Status st = connectPath(t->path().id(), isNew ? TsDbObjectId() : mPath.id()); st != Fw::eOk)
        return st;
    if (Fw::Status st = connectPath(t->path3d().id(), isNew ? TsDbObjectId() : mPath3d.id()); st != Fw::eOk)
        return st;
    // Stored only after both links succeeded; the comparison above needs the old ids.
    mPath = t->path();
    mPath3d = t->path3d();
    if (Fw::Status st = setParam(TsMeDBString(t->draftAngle()), mDraft); st != Fw::eOk)
        return st;
    const std::uint8_t method = t->getSweepMethod();
    // Compared before mMethod is overwritten. A changed method on an edit marks the feature as
    // edited, through a write access that ends with this block; a new feature is left unmarked.
    if (isNew == 0 && method != mMethod && !feature().isNull()) {
        TsMeWriteAccess access(feature().id());
        if (auto* f = TsFwVolFeatWithTrim::cast(access.object()))
            f->setFeatureEdited(true);
    }
    mMethod = method;
    return Fw::eOk;
}

Fw::Status TsFwBasicSweep::getAngle(DbRef<TsFwParam>& param) const
{
    if (mDraft.isNull())
        return Fw::eGenericError;
    param = mDraft;
    return Fw::eOk;
}

Fw::Status TsFwBasicSweep::transferCommonInformation(TsFwGenericTrimVol& target) const
{
    if (Fw::Status st = TsFwGenericTrimVol::transferCommonInformation(target); st != Fw::eOk)
        return st;
    auto* to = dynamic_cast<TsFwBasicSweep*>(&target);
    // A target of another trim class is no error; it just gets the base's data.
    if (to == nullptr)
        return Fw::eOk;
    to->mPath = mPath;
    to->mPath3d = mPath3d;
    to->mDraft = mDraft;
    to->mMethod = mMethod;
    // The shown dimension's name goes along too, so the target can remove what this object
    // displayed.
    to->mDimension[0] = mDimension[0];
    to->mDimension[1] = mDimension[1];
    return Fw::eOk;
}

// --- filing -------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwBasicSweep::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    // The order of these fields is the record format: path, 3D path, draft, method, and
    // dwgInFields must read them in the same order. Filers of other kinds carry none of them, in
    // either direction.
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler) {
        mPath.dwgOutFields(filer, 0);
        mPath3d.dwgOutFields(filer, 0);
        mDraft.dwgOutFields(filer, 0);
        filer->writeUInt8(mMethod);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBasicSweep::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mPath.dwgInFields(filer, 0);
    // Records before 3.0.0.2 have no 3D path.
    if (kind == TsDb::kUndoFiler || !(version < TsFwVersion(3, 0, 0, 2)))
        mPath3d.dwgInFields(filer, 0);
    else
        mPath3d = DbRef<TsFwPath3dFeat>();
    // In an old record the draft follows the 2D path directly, so reading a 3D path there would
    // shift everything after it.
    mDraft.dwgInFields(filer, 0);
    std::uint8_t method = kNormal;
    filer->readUInt8(&method);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged record: no method the sweep knows.
    if (method != kParallel && method != kNormal)
        return Tsrn::eInvalidInput;
    mMethod = method;
    // The dimension's name is not in the record, so after an undo the one held here no longer has
    // a basis and is emptied.
    if (kind == TsDb::kUndoFiler)
        tdsNameClear(mDimension);
    return filer->filerStatus();
}

void TsFwBasicSweep::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    TsFwGenericTrimVol::scanRefs(set);
    for (const TsDbObjectId& id : {mPath.id(), mPath3d.id(), mDraft.id()})
        if (!id.isNull())
            set.add(id);
}

Fw::Status TsFwBasicSweep::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwGenericTrimVol::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    const auto* from = dynamic_cast<const TsFwBasicSweep*>(&source);
    if (from == nullptr)
        return Fw::Status(1000);
    // The method is a plain value and is copied whatever the flag. A nonzero flag stops before the
    // references, so resolveDb is needed only with flag 0.
    mMethod = from->mMethod;
    if (flag != 0)
        return Fw::eOk;
    if (resolveDb == nullptr)
        return Fw::Status(1000);
    auto replica = [&](const TsDbObjectId& id) {
        // A null id stays null, so an absent path or draft asks for no new node.
        return id.isNull() ? TsDbObjectId() : resolveDb->refNewNode(DbRef<TsMeDGrNode>(id), 0).id();
    };
    mPath.setId(replica(from->mPath.id()));
    mPath3d.setId(replica(from->mPath3d.id()));
    mDraft.setId(replica(from->mDraft.id()));
    // At least one path must have come through, and a draft that the source had must not be lost;
    // a source without a draft is fine.
    if (mPath.isNull() && mPath3d.isNull())
        return Fw::Status(1000);
    return !from->mDraft.isNull() && mDraft.isNull() ? Fw::Status(1000) : Fw::eOk;
}

// --- graph queries ------------------------------------------------------------------

void TsFwBasicSweep::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) const
{
    if (out == nullptr)
        return;
    TsFwGenericTrimVol::getValidTerminals(out);
    auto sketchPlaneOfProfile = [&]() {
        DbRef<TsFwClosedProfile2d> holder;
        const TsFwClosedProfile2d* p = peekOrOpen(profile().id(), holder);
        if (p != nullptr && !p->sketchPlane().isNull())
            out->append(DbRef<TsFwDepNode>(p->sketchPlane()));
    };
    if (mPath3d.isNull()) {
        if (mPath.isNull())
            return;
        const int before = out->length();
        out->append(DbRef<TsFwDepNode>(mPath.id()));
        const DbRef<TsFwDepNode> onPath = firstSuccessor<TsFwDepNode>(mPath.id(), "TsFwDatumPlaneXSect");
        if (!onPath.isNull())
            out->append(onPath);
        // The count tells whether the datum plane was found: with 3 entries before, the path makes
        // 4 and a TsFwDatumPlaneXSect makes 5, and 5 - 3 = 2 leads on to an oriented plane that
        // depends on it. With only the path added, the profile's sketch plane is offered instead.
        if (out->length() - before == 2) {
            const DbRef<TsFwDepNode> plane = firstSuccessor<TsFwDatumOrientedPlane>(onPath.id(), nullptr);
            if (!plane.isNull())
                out->append(plane);
        } else {
            sketchPlaneOfProfile();
        }
        return;
    }
    DbRef<TsFwPath3dFeat> holder;
    const TsFwPath3dFeat* path = peekOrOpen(mPath3d.id(), holder);
    // A path that cannot be opened is treated like type 4, so the profile is added and the path is
    // not.
    const int type = path != nullptr ? static_cast<int>(path->pathType()) : 4;
    if (type == 1 || type == 4) {
        out->append(DbRef<TsFwDepNode>(profile().id()));
        return;
    }
    out->append(DbRef<TsFwDepNode>(mPath3d.id()));
    sketchPlaneOfProfile();
}

void TsFwBasicSweep::getDeleteGroup(TsFwDepNodeTsMeDbRefArray& out) const
{
    if (!mPath.isNull())
        out.append(DbRef<TsFwDepNode>(mPath.id()));
    if (!mPath3d.isNull())
        out.append(DbRef<TsFwDepNode>(mPath3d.id()));
}

Fw::Status TsFwBasicSweep::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    if (Fw::Status st = TsFwGenericTrimVol::getConsumedSketch(out); st != Fw::eOk)
        return st;
    // Only the 2D path is reported here, although consume acts on both kinds.
    if (!mPath.isNull())
        out.append(DbRef<TsFwFeature>(mPath.id()));
    return Fw::eOk;
}

Fw::Status TsFwBasicSweep::consume()
{
    if (Fw::Status st = TsFwGenericTrimVol::consume(); st != Fw::eOk)
        return st;
    if (!mPath.isNull()) {
        TsMeWriteAccess access(mPath.id());
        if (auto* path = TsFwPath2d::cast(access.object()))
            path->consume();
    }
    if (!mPath3d.isNull()) {
        TsMeWriteAccess access(mPath3d.id());
        if (auto* path = TsFwPath3dFeat::cast(access.object()))
            path->consume();
    }
    return Fw::eOk;
}

void TsFwBasicSweep::blank()
{
    TsFwGenericTrimVol::blank();
    // Only a 2D path follows the sweep's visibility, here and in unblank; a 3D path is left as it
    // is.
    if (!mPath.isNull()) {
        TsMeWriteAccess access(mPath.id());
        if (auto* path = TsFwPath2d::cast(access.object()))
            path->blank();
    }
}

void TsFwBasicSweep::unblank()
{
    TsFwGenericTrimVol::unblank();
    if (!mPath.isNull()) {
        TsMeWriteAccess access(mPath.id());
        if (auto* path = TsFwPath2d::cast(access.object()))
            path->unblank();
    }
}

Fw::Status TsFwBasicSweep::getStartDirection(unit_vector& direction) const
{
    position start;
    if (!mPath3d.isNull()) {
        DbRef<TsFwPath3dFeat> holder;
        const TsFwPath3dFeat* path = peekOrOpen(mPath3d.id(), holder);
        if (path == nullptr)
            return Fw::eGenericError;
        if (Fw::Status st = path->getPathStartTangentVector(direction); st != Fw::eOk)
            return st;
        // direction is set by now. The start point is fetched only for its status, so a path that
        // cannot give one still fails.
        return path->getPathStart(start);
    }
    TsMeWriteAccess access(mPath.id());
    auto* path = TsFwPath2d::cast(access.object());
    return path != nullptr ? path->getPathStart(start, &direction) : Fw::eGenericError;
}

// --- edits ---------------------------------------------------------------------------

Fw::Status TsFwBasicSweep::editDimensions()
{
    // Answers success without a prompt in these cases, where displayDimensions shows no draft
    // either.
    if (closed() != 0 || mMethod == kParallel)
        return Fw::eOk;
    std::string text;
    double degrees = 0;
    if (Fw::Status st =
            FwVolume::promptForParamExpression(mDraft.id(), messageOrDefault("New draft angle", 40, 3), text, degrees);
        st != Fw::eOk)
        return st;
    // NaN fails every ordered comparison, so the range test alone would let it through. -90 and 90
    // themselves are accepted, 90.5 is not.
    if (!std::isfinite(degrees) || std::fabs(degrees) > 90.0) {
        tsutPrintf("%s", messageOrDefault("\nDraft angle must be between -90 and 90 degrees.", 40, 4));
        return kOutOfRange;
    }
    DbRef<TsFwParam> param(mDraft.id(), TsDb::kForWrite);
    if (!param.isOpen())
        return Fw::eGenericError;
    int changed = 0;
    // The typed text is stored, not the evaluated degrees, which serve only for the range check.
    if (Fw::Status st = param->setNewValue(text, 1, &changed); st != Fw::eOk) {
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
        return st;
    }
    return changed != 0 ? Fw::eOk : kUnchanged;
}

Fw::Status TsFwBasicSweep::displayDimensions(FACE*, const TsGePoint3d& point, const TsGeMatrix3d& xform)
{
    // Removed first, so the early returns below leave no outdated dimension standing. The
    // qualified name keeps an override from being called instead.
    TsFwBasicSweep::undisplayDimensions();
    // The draft applies only along an open 2D path by the normal method.
    if (mPath.isNull() || mDraft.isNull() || mMethod == kParallel || closed() != 0)
        return Fw::eOk;
    double degrees = 0;
    {
        const DbRef<TsFwParam> p(mDraft.id(), TsDb::kForRead);
        if (!p.isOpen() || p->getResult(degrees) != Fw::eOk || !std::isfinite(degrees))
            return Fw::eGenericError;
    }
    BODY* wire = nullptr;
    {
        TsMeWriteAccess access(mPath.id());
        auto* path = TsFwPath2d::cast(access.object());
        if (path == nullptr || path->getWire(wire, 0, nullptr, -1) != Fw::eOk || wire == nullptr)
            return Fw::eGenericError;
    }
    // The path is the part's; the pick is where the part is seen.
    TsGePoint3d inPart = point;
    inPart.transformBy(xform.inverse());
    const position pick(inPart.x, inPart.y, inPart.z);
    position foot;
    unit_vector along;
    const Fw::Status found = FwSweep::closestPointOnPathWire(wire, pick, foot, along);
    // The wire is this method's to delete. That happens before found is tested, so a failed search
    // frees it as well.
    api_del_entity(wire);
    if (found != Fw::eOk)
        return found;
    // At the pick, one leg runs with the path and the other leans towards it by the
    // draft (a positive draft narrows the profile); no draft opens them by a tenth
    // of a degree so the dimension still has two lines.
    const vector off = pick - foot;
    // Takes away the part of off that runs along the path: off (3, 4, 0) with along (1, 0, 0)
    // leaves (0, 4, 0), square to the path.
    vector out = off - along * (off % along);
    // A pick on the path leaves no side to point to, so one is made by crossing a fixed axis with
    // along. For a path close to the z axis that product would shrink towards zero, so from |z|
    // 0.9 up the x axis serves instead.
    if (out.len() < resabs)
        out = std::fabs(along.z()) < 0.9 ? vector(0, 0, 1) * along : vector(1, 0, 0) * along;
    const unit_vector side = normalise(out);
    const double opening = std::fabs(degrees) < 1e-10 ? 0.1 : degrees;
    const double a = opening * kDegree;
    const double legs = kLegs * FwVolume::pickUnit();
    const position e2 = pick + along * legs;
    // For 10 degrees and legs of 20, this leg ends 19.70 along the path and 3.47 towards it; a
    // negative draft turns the sign of the second and leans the leg away.
    const position e1 = pick + (along * std::cos(a) - side * std::sin(a)) * legs;
    auto seen = [&](const position& q) {
        TsGePoint3d r(q.x(), q.y(), q.z());
        r.transformBy(xform);
        return r;
    };
    const TsGePoint3d p = point, l1 = seen(e1), l2 = seen(e2);
    const FwVolume::ModelView view = FwVolume::currentModelView();
    const TsGeVector3d cross = (l1 - p).crossProduct(l2 - p);
    // The length is compared with the product of both legs, so the test works at different scales.
    // Legs in one line have no normal and take the view's direction.
    TsGeVector3d h = cross.length() > 1e-12 * (l1 - p).length() * (l2 - p).length() ? cross.normal() : view.dir;
    if (h.dotProduct(view.dir) < 0)
        h = -h;
    auto* dim = new TsDb2LineAngularDimension(p, l1, p, l2, l1 + (l2 - l1) * 0.5);
    std::string text;
    if (computeDimDisplayText(7, mDraft, text, false) == Fw::eOk)
        dim->setDimensionText(text.c_str());
    dim->setNormal(h);
    // Elevation is the distance of the dimension's plane from the origin along its normal: normal
    // (0, 0, 1) and a pick at z 5 give 5.
    dim->setElevation(h.dotProduct(p - TsGePoint3d::kOrigin));
    const TsDbObjectId partId = [&] {
        const auto* f = TsFwFeature::cast(tsmePeekObject(feature().id()));
        return f != nullptr ? f->partId() : TsDbObjectId();
    }();
    // mDimension is what undisplayDimensions later uses to remove this dimension.
    return FwVolume::showModelDimension(dim, partId, mDraft, mDimension);
}

void TsFwBasicSweep::undisplayDimensions() { FwVolume::removeModelDimension(mDimension); }

// --- compute -------------------------------------------------------------------------

Fw::Status TsFwBasicSweep::localPreCompute(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwGenericTrimVol::localPreCompute(data); st != Fw::eOk)
        return st;
    // A path erased after the sweep was made (a damaged drawing) fails the sweep.
    if (!mPath.isNull()) {
        DbRef<TsFwPath2d> holder;
        // Opening the path is the test for its existence. A missing 2D path is not made up for by
        // a 3D one, because only the first that is set gets tried.
        if (peekOrOpen(mPath.id(), holder) != nullptr)
            return Fw::eOk;
    } else if (!mPath3d.isNull()) {
        DbRef<TsFwPath3dFeat> holder;
        if (peekOrOpen(mPath3d.id(), holder) != nullptr)
            return Fw::eOk;
    }
    tsutPrintf("\nThe sweep's path is missing.");
    return Fw::eGenericError;
}

Fw::Status TsFwBasicSweep::makeToolBody(TsFwVolTrimComputeData& data)
{
    const TsDbObjectId partId = [&] {
        DbRef<TsFwVolFeatWithTrim> f;
        const TsFwVolFeatWithTrim* open = peekOrOpen(feature().id(), f);
        return open != nullptr ? open->part().id() : TsDbObjectId();
    }();
    TsFwSweepTraits traits(DbRef__TsFwPart(partId), 0);
    // Flag 0 is needed: another value would return without the path, method and draft.
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    // Set after getTraits so that it has the last word; a TsFwSweepTo gives 1, 3, 7 or 8 here,
    // depending on its bound.
    traits.setTrimType(getTrimType());
    return makeToolBodyFromTraits(traits, data);
}

Fw::Status TsFwBasicSweep::prepareForExtFaceTerminations(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwGenericTrimVol::prepareForExtFaceTerminations(data); st != Fw::eOk)
        return st;
    TsFwSweepTraits traits;
    // The base version is called by name, so the path, method and draft stay out of these traits,
    // and a draft that cannot be read does not stop this step.
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, 0); st != Fw::eOk)
        return st;
    return prepareExtendedFaces(traits, data);
}

// --- terminations --------------------------------------------------------------------

Fw::Status TsFwSweepTo::unInstall()
{
    if (Fw::Status st = TsFwBasicSweep::unInstall(); st != Fw::eOk)
        return st;
    // Type 7 means there is no bound to detach.
    if (getTrimType() == 7)
        return Fw::eOk;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    return bound != nullptr ? bound->unInstallInFeat(owner) : Fw::eOk;
}

Fw::Status TsFwSweepFromTo::unInstall() { return unInstallAllBounds(); }
