/*
 * Builds the tool body of an extrusion and keeps its parameters and direction bit in step with the
 * traits through which they are edited. makeToolBody uses a body already in the compute record, or
 * fills traits from the feature and passes them to makeToolBodyFromTraits, which covers the
 * profile, sweeps the sheets, unites them and leaves the body and its caps in the record.
 * applyToolBody embeds a thin wall that reaches on to the part before the base applies the tool.
 * The blind class adds a depth parameter, and its overrides of edit, file and replication methods
 * build on those of the basic class.
 */
#include "feature/extrude/TsFwBasicExtrusion.h"

#include "app/msgfile/MessageFile.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwParamPrompt.h"
#include "feature/FwFeaturePartId.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/extrude/FwRibKernel.h"
#include "feature/extrude/FwTwoWayNaming.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/FwToolBodyValidation.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/WireOffsetAndCloseVisitor.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/loops.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <vector>

FW_DEFINE_DATABASE(TsFwBasicExtrusion, TsFwGenericTrimVol, "FWBASICEXTRUSION")
FW_DEFINE_DATABASE(TsFwBlindExtrusion, TsFwBasicExtrusion, "FWBLINDEXTRUSION")
// Registered under the base the class table gives; in code it reuses the blind depth.
FW_DEFINE_DATABASE(TsFwMidplaneExtrusion, TsFwBasicExtrusion, "FWMIDPLANEEXTRUSION")

namespace {
// Draft expressions are in degrees and the kernel takes radians: 5 degrees becomes about 0.0873.
constexpr double kDegree = 0.017453292519943295;
// The largest blind depth accepted; the limit itself still passes.
constexpr double kMaxDepth = 1000000.0;
constexpr Fw::Status kDepthBeyondLimits = static_cast<Fw::Status>(5005);
// Answered for a profile of several loops without a wall thickness when the termination trims the
// tool.
constexpr Fw::Status kSeveralLoopsTrimmed = static_cast<Fw::Status>(5024);
// Answered when the walls of several open chains are still separate lumps after the union and the
// termination trims the tool.
constexpr Fw::Status kSeveralLumpsTrimmed = static_cast<Fw::Status>(5151);

int lumpCount(BODY* body)
{
    int n = 0;
    // A null body counts as having no lumps.
    for (LUMP* l = body != nullptr ? body->lump() : nullptr; l != nullptr; l = l->next())
        ++n;
    return n;
}

// Whether a loop of the sheet bounds a hole in its face.
bool hasInnerLoop(BODY* sheet)
{
    for (ENTITY* l : sheet->entities(GK_LOOP)) {
        // A loop counts as a hole only when the query succeeds and clears the flag; one that the
        // kernel cannot classify is passed over as an outer loop.
        logical external = 1;
        if (api_loop_external(static_cast<LOOP*>(l), &external).ok() && !external)
            return true;
    }
    return false;
}

// The face of a profile region that is swept: of a region covered from both sides,
// the one facing along the direction (the other stays as the start face).
FACE* sweepFaceOf(BODY* sheet, const unit_vector& dir)
{
    ENTITY_LIST faces;
    api_get_faces(sheet, faces);
    auto* first = static_cast<FACE*>(faces.first());
    auto* second = static_cast<FACE*>(faces.next());
    unit_vector n;
    // With a first normal of (0,0,-1) and a direction of (0,0,1) the product is -1 and the second
    // face is swept. A sheet with one face gives that face whichever way it looks, and a sheet
    // without faces gives null.
    if (first != nullptr && second != nullptr && planar_face_normal(first, n) && n % dir < 0)
        return second;
    return first;
}

// Whether an edge of the face carries a profile tag.
bool edgesCarryProfileTags(FACE* face)
{
    ENTITY_LIST edges;
    if (face == nullptr || !api_get_edges(face, edges).ok())
        return false;
    std::vector<std::uint16_t> tags;
    // One tagged edge settles the question, so the walk ends as soon as the list is no longer
    // empty.
    for (int i = 0; i < edges.count() && tags.empty(); ++i)
        FwVolume::collectProfileTags(edges[i], tags);
    return !tags.empty();
}

void deleteAll(ENTITY_LIST& bodies)
{
    // The list is emptied after the deletion, so a second call on it does nothing; pointers taken
    // from it earlier are dead by then.
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        api_del_entity(b);
    bodies.clear();
}
} // namespace

TsFwBasicExtrusion::TsFwBasicExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature) : TsFwGenericTrimVol(feature) {}

const char* TsFwBasicExtrusion::uiName() const { return messageOrDefault("Extrusion", 14, 33); }

Fw::Status TsFwBasicExtrusion::getDraftAngle(DbRef<TsFwParam>& param) const
{
    // The caller's reference is overwritten even when there is no draft parameter, so it comes
    // back null along with the error.
    param = mDraft;
    return mDraft.isNull() ? Fw::eGenericError : Fw::eOk;
}

namespace {
using FeatureRead = FwObjectRead<TsFwVolFeatWithTrim>;

bool runsReversed(const DbRef<TsFwVolFeatWithTrim>& feature)
{
    // A feature that cannot be read counts as not reversed.
    FeatureRead f(feature.id());
    return f && f->IsReversedDirBitOn();
}
} // namespace

unit_vector TsFwBasicExtrusion::getExtrusionDirection() const
{
    // Scratch traits with just the profile and the flip are enough to work out the direction; the
    // draft and the depth play no part in it.
    TsFwExtrusionTraits traits;
    traits.setProfile(profile());
    if (runsReversed(feature()))
        traits.setFlipOnForToFace();
    // The status of the call below is not passed on, so +z remains the answer when the traits set
    // nothing.
    unit_vector dir(0, 0, 1);
    traits.getExtrusionDirection(dir);
    return dir;
}

Fw::Status TsFwBasicExtrusion::getStartDirection(unit_vector& dir) const
{
    dir = getExtrusionDirection();
    return Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::localPreCompute(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = TsFwGenericTrimVol::localPreCompute(data); st != Fw::eOk)
        return st;
    // The bit is read in a block of its own, which ends the read before fixReverseBitFlag asks for
    // write access to the same feature.
    bool pending = false;
    {
        FeatureRead f(feature().id());
        pending = f && f->IsNonAccessibleSketchPlaneBitOn();
    }
    // Zero skips the version and model state tests: the comparison was put off after a restore and
    // is made now.
    if (pending)
        fixReverseBitFlag(0);
    // The part must already have a body when an ordinary compute adds to it or cuts from it. A
    // base feature has no predecessor to wait for, and other contexts are not held to this.
    if (TsFwComputeAsNormalContext::cast(data.context()) == nullptr || getOperationType() == TsFwVolumeFeat::kBase)
        return Fw::eOk;
    const TsDbObjectId partId = featurePartId(feature().id());
    FwPartRead part(partId);
    return part && part->isMaterialized() ? Fw::eOk : Fw::ePredecessorsFailed;
}

Fw::Status TsFwBasicExtrusion::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eBadInput;
    // A non-zero flag ends the call with the base's values; draft, flip and feature type stay as
    // the caller set them.
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, flag); st != Fw::eOk || flag != 0)
        return st;
    // Without a draft parameter the traits keep the draft they came with.
    if (!mDraft.isNull()) {
        std::string draft;
        if (Fw::Status st = drivingText(mDraft, "draft angle", draft); st != Fw::eOk)
            return st;
        t->setDraftAngle(draft);
    }
    // Without the tool body dropped: these are the values the feature was built from.
    if (runsReversed(feature()))
        t->setFlipOnForToFace();
    else
        t->setFlipOffForToFace();
    t->setVolumeFeatureType(TsFwVolWithTrimTraits::kExtrusion);
    return Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    if (Fw::Status st = TsFwGenericTrimVol::apply(traits, isNew); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwExtrusionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eOk;
    // An empty text is stored as 0.0, so the parameter has an expression that evaluates.
    if (Fw::Status st = setParam(TsMeDBString(t->draftAngle().empty() ? "0.0" : t->draftAngle()), mDraft);
        st != Fw::eOk)
        return st;
    // Without a feature there is no direction bit to set; the draft has been stored by then.
    if (feature().isNull())
        return Fw::eOk;
    // The feature is open already while it is being made or edited.
    TsMeWriteAccess access(feature().id());
    auto* f = TsFwVolFeatWithTrim::cast(access.object());
    if (f == nullptr)
        return Fw::eOk;
    // These two terminations build to both sides of the sketch plane, so the bit is cleared
    // whatever the flip says, and the feature is not marked edited for it.
    const int kind = t->getTrimType();
    if (kind == TsFwVolFeatWithTrim::kMidplane || kind == TsFwVolFeatWithTrim::kFromTo) {
        f->setReversedDirBitOff();
        return Fw::eOk;
    }
    const bool flip = t->isFlipOn() != 0;
    // An edit that leaves the direction alone stops here and does not mark the feature edited. A
    // new feature goes on in any case, because its bit has to be written for the first time.
    if (isNew == 0 && f->IsReversedDirBitOn() == flip)
        return Fw::eOk;
    if (flip)
        f->setReversedDirBitOn();
    else
        f->setReversedDirBitOff();
    if (isNew == 0)
        f->setFeatureEdited(true);
    return Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::transferCommonInformation(TsFwGenericTrimVol& target) const
{
    if (Fw::Status st = TsFwGenericTrimVol::transferCommonInformation(target); st != Fw::eOk)
        return st;
    auto* to = dynamic_cast<TsFwBasicExtrusion*>(&target);
    if (to == nullptr)
        return Fw::eOk;
    // The target takes the reference and not a copy: both volumes name one draft parameter until
    // this one goes. unInstall leaves the draft in place for that reason to hold, and a change
    // that erased it there would take it from the target too.
    to->mDraft = mDraft;
    to->mDraftDim[0] = mDraftDim[0];
    to->mDraftDim[1] = mDraftDim[1];
    TsFwThinInfo* thin = nullptr;
    if (getThinInfo(thin) == Fw::eOk && thin != nullptr)
        to->setThinInfo(thin);
    return Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::unInstall()
{
    // Only the thin-wall data is released. The draft parameter is not erased, unlike the depth in
    // the blind class.
    TsFwThinInfo* thin = nullptr;
    if (getThinInfo(thin) == Fw::eOk && thin != nullptr)
        releaseThinInfo();
    return Fw::eOk;
}

void TsFwBasicExtrusion::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    TsFwGenericTrimVol::scanRefs(set);
    if (!mDraft.isNull())
        set.add(mDraft.id());
}

void TsFwBasicExtrusion::postRestore()
{
    TsFwGenericTrimVol::postRestore();
    // The non-zero argument asks for the version and model state tests, which decide whether the
    // bit is compared now, later or not at all.
    fixReverseBitFlag(1);
    TsMeWriteAccess access(feature().id());
    auto* f = TsFwVolFeatWithTrim::cast(access.object());
    if (f != nullptr && TsFwAppl::getDatabaseVersion(f->database()) < TsFwVersion(4, 0, 0, 15))
        f->setPreKLV40BetaOneFileOn();
}

// Turns the direction bit round when the profile's own plane and its sketch placement face
// opposite ways. The correction is a toggle and not an assignment, so a second run over the same
// two planes would undo the first. The bit for the non-accessible sketch plane carries a postponed
// comparison from a restore to the next localPreCompute.
void TsFwBasicExtrusion::fixReverseBitFlag(int check)
{
    TsMeWriteAccess access(feature().id());
    auto* f = TsFwVolFeatWithTrim::cast(access.object());
    if (f == nullptr)
        return;
    if (check != 0) {
        const TsDbObjectId part = f->partId();
        if (part.isNull())
            return;
        const TsFwVersion version = TsFwAppl::getDatabaseVersion(part.database());
        if (!f->IsNonAccessibleSketchPlaneBitOn() && !(version < TsFwVersion(3, 0, 0, 14)))
            return;
        // The sketch plane may still move while an edit is pending: compare at
        // the next compute instead.
        FwObjectRead<TsFwDepMgr> mgr(f->getDepMgr().id());
        if (!mgr || mgr->modelState() != FwModelState::Stable) {
            f->setNonAccessibleSketchPlaneBitOn();
            return;
        }
    }
    // Both the plane and the placement are needed for the test; when either cannot be read the
    // direction bit keeps its value.
    plane own;
    TsGeMatrix3d placement;
    bool known = false;
    {
        FwObjectRead<TsFwClosedProfile2d> p(profile().id());
        known = p && p->getPlane(own) && p->placement(placement) == Fw::eOk;
    }
    if (known) {
        // The third column of the placement is the sketch's z axis. For an unrotated sketch it is
        // (0,0,1), so a plane normal of (0,0,-1) gives -1 and the bit is turned, while a product
        // of 0 leaves it.
        const vector sketchNormal(placement.entry[0][2], placement.entry[1][2], placement.entry[2][2]);
        if ((normalise(own.normal) % sketchNormal) < 0.0) {
            if (f->IsReversedDirBitOn())
                f->setReversedDirBitOff();
            else
                f->setReversedDirBitOn();
        }
    }
    // Cleared on each path that gets this far, also when the planes could not be read, so
    // localPreCompute does not repeat the comparison.
    f->setNonAccessibleSketchPlaneBitOff();
}

Tsrn::ErrorStatus TsFwBasicExtrusion::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // The draft comes straight after the base's fields, in file and undo records alone.
    // dwgInFields relies on the same order and the same two kinds, or everything stored after it
    // would be read out of step.
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mDraft.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBasicExtrusion::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mDraft.dwgInFields(filer, 0);
    if (kind == TsDb::kUndoFiler)
        tdsNameClear(mDraftDim);
    return filer->filerStatus();
}

Fw::Status TsFwBasicExtrusion::makeToolBody(TsFwVolTrimComputeData& data)
{
    // A tool body built while the bounds were set comes with the record: it is used
    // as it is, except by from-to and extended-face terminations, whose bounds
    // processing left graphs of it that the compute builds again.
    if (BODY* cached = data.toolBody()) {
        const int kind = getTrimType();
        // The record is emptied completely and control falls through to the full build below, just
        // as if no body had been cached.
        if (kind == 5 || kind == 8) {
            data.deleteToolBody();
            data.deleteWireBodies();
            data.setAuxiliary(nullptr);
            data.setToDefault();
        } else {
            // A build that knew its feature has named its faces and set this mark. One made from
            // traits without a feature has not, so the naming is made up here, now that the
            // feature exists.
            if (data.isFromTraits() == 0) {
                ENTITY_LIST start, end;
                data.getStartAndEndEntities(start, end);
                ENTITY_LIST& wires = data.wireBodies();
                // A build without a feature deletes its wire, so the list may be empty; the
                // labelling then gets null.
                BODY* wire = wires.count() > 0 ? static_cast<BODY*>(wires[0]) : nullptr;
                plane pl;
                bool hasPlane = false;
                {
                    DbRef<TsFwClosedProfile2d> profile(this->profile().id(), TsDb::kForRead);
                    hasPlane = profile.isOpen() && profile->getPlane(pl);
                }
                FwVolume::labelToolBodyFaces(DbRef__TsFwFeature(feature().id()), cached,
                                             FwVolume::firstFaceOfList(start), FwVolume::firstFaceOfList(end), wire,
                                             hasPlane ? &pl : nullptr);
            }
            return Fw::eOk;
        }
    }
    // The traits of the feature's part: the through and to-plane depths need its body.
    const TsDbObjectId partId = featurePartId(feature().id());
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partId), 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    // Set after getTraits so that the termination of this volume has the last word; the kind
    // steers each branch of the build.
    traits.setTrimType(getTrimType());
    return makeToolBodyFromTraits(traits, data);
}

Fw::Status TsFwBasicExtrusion::getBlindToolBodyDepth(const DbRef<TsFwPart>& part, const std::string& text,
                                                     double& depth)
{
    // Zeroed first so that a failed evaluation does not leave an old depth behind. A depth beyond
    // the limits is still in it when the call answers 5005.
    depth = 0;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (p.isOpen())
            scope = p->paramScope();
    }
    if (Fw::Status st = TsFwParam::evaluate(depth, text, scope); st != Fw::eOk)
        return st;
    // Written as a negated range so that a depth that is not a number is refused as well. 0 and
    // 1000000 pass, -0.5 does not.
    if (!(depth >= 0.0 && depth <= kMaxDepth)) {
        tsutPrintf(messageOrDefault(" Design Variable: %s = %s", 14, 40), text.c_str(), text.c_str());
        tsutPrintf(messageOrDefault(" exceeds maximum \n allowable extrusion depth %f", 14, 41), kMaxDepth);
        tsutPrintf("%s", messageOrDefault("\n UNDO may be used to return to a stable state", 14, 42));
        return kDepthBeyondLimits;
    }
    return Fw::eOk;
}

// Makes one sheet for each region or wall of the profile, sweeps each sheet into a solid, once or
// in both directions, and unites the solids. Up to the hand-over to the record the bodies are
// deleted here on failure; from then on the record is cleared instead. Traits without a feature
// give a scratch build: no naming, no wire kept, and a second sweep for from-to alone.
Fw::Status TsFwBasicExtrusion::makeToolBodyFromTraits(TsFwExtrusionTraits& traits, TsFwVolTrimComputeData& data)
{
    const int kind = traits.getTrimType();
    // Face and to-next terminations sweep through the part; the selective boolean
    // keeps the cells up to the face.
    const bool through = kind == 2 || kind == 6 || kind == 3 || kind == 7 || kind == 8;
    const bool toPlane = kind == 1;
    const bool fromTo = kind == 5;
    if (kind != 0 && kind != 4 && !through && !toPlane && !fromTo)
        return Fw::eNotImplemented; // the other terminations are not built yet
    // Both ways from the sketch plane: half the depth each way (midplane), or the
    // whole depth each way (midplane through, from-to).
    const bool bothWays = kind == 4 || kind == 6 || fromTo;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(traits.getPart().id(), TsDb::kForRead);
        if (p.isOpen())
            scope = p->paramScope();
    }
    // For the through and to-plane kinds the depth stays 0 at this point; toolBodyDepth works it
    // out later, sheet by sheet.
    double angle = 0, depth = 0;
    if (Fw::Status st = TsFwParam::evaluate(angle, traits.draftAngle(), scope); st != Fw::eOk)
        return st;
    // Must come before the sweep options are made and before the draft is tested, since both take
    // radians.
    angle *= kDegree;
    if (!through && !toPlane) {
        if (Fw::Status st = getBlindToolBodyDepth(DbRef<TsFwPart>(traits.getPart().id()), traits.depth(), depth);
            st != Fw::eOk)
            return st;
    }
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    sweep_options opts = toolBodySweepOptions(feature, angle);
    // A termination that trims the tool (plane, face, from-to, next) tells the
    // cells apart by the caps: several loops need a wall to give them, and the
    // walls of several open chains keep their caps marked through the union.
    const bool trimmed = kind == 1 || kind == 3 || kind == 5 || kind == 7 || kind == 8;
    bool openChains = false;
    bool openProfile = false, severalLoops = false;
    plane profilePlane;
    bool hasProfilePlane = false;
    ENTITY_LIST sheets;
    {
        // The block ends the write access before the loop passes the same profile to getWire.
        DbRef<TsFwClosedProfile2d> profile(traits.profile().id(), TsDb::kForWrite);
        if (!profile.isOpen() || TsFwClosedProfile2d::cast(profile.get()) == nullptr)
            return Fw::eGenericError;
        // Tested before any sheet is made, so there is nothing to delete on this way out.
        if (profile->hasMultipleLoops() && trimmed && !traits.isThinInfoPresent())
            return kSeveralLoopsTrimmed;
        Fw::Status st = Fw::eOk;
        // Set for more than one open chain. A single chain yields one wall, whose caps need no
        // marks because no union follows.
        openChains = KlvxOpenProfile::cast(profile.get()) != nullptr && profile->hasMultipleLoops();
        openProfile = KlvxOpenProfile::cast(profile.get()) != nullptr;
        severalLoops = profile->hasMultipleLoops();
        hasProfilePlane = profile->getPlane(profilePlane);
        if (KlvxOpenProfile::cast(profile.get()) != nullptr) {
            // An open chain extrudes as a thin wall: the chain offset by the
            // thicknesses and closed into an outline, covered.
            WireOffsetAndCloseVisitor visitor(0, 0, false, vector(0, 1, 0), false, true);
            st = traits.getOffsetVisitor(visitor);
            if (st == Fw::eOk)
                st = profile->getLaminarBodies(sheets, false, &visitor);
        } else {
            st = profile->getLaminarBodies(sheets, false, nullptr);
        }
        if (st != Fw::eOk) {
            deleteAll(sheets);
            return st;
        }
    }
    // The loop dereferences the context for the pattern transform and the depth, so its absence is
    // settled before the first sweep.
    if (data.getContext() == nullptr) {
        deleteAll(sheets);
        return Fw::eGenericError;
    }
    unit_vector direction(0, 0, 1);
    if (Fw::Status st = traits.getExtrusionDirection(direction); st != Fw::eOk) {
        deleteAll(sheets);
        return st;
    }
    // Everything made so far, deleted when a step fails: the part body stays as it was.
    // Each sheet becomes its swept body in place.
    ENTITY_LIST made = sheets;
    auto failWith = [&](Fw::Status st) {
        deleteAll(made);
        return st;
    };
    // The kernel's outcome is recorded before the clean-up, so its reason is still available to
    // whoever handles eAcisError.
    auto fail = [&](const outcome& r) {
        TsFwErrorMgr::registerAcisError(r);
        return failWith(Fw::eAcisError);
    };
    // A draft within resabs of zero counts as none for the handling of profile tags.
    const bool drafted = !real_equal(angle, 0.0, resabs);
    BODY* result = nullptr;
    ENTITY_LIST startList, endList;
    // Marks are worth setting just where a union will replace the caps and a trim must still find
    // them; one sheet keeps its own caps.
    const bool markCaps = openChains && trimmed && sheets.count() > 1;
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next()) {
        auto* sheet = static_cast<BODY*>(e);
        // A drafted sweep keeps the profile tags of a region with holes only on
        // its edges: they are moved there before and back onto coedges after.
        const bool innerLoops = !openProfile && severalLoops && drafted && hasInnerLoop(sheet);
        // An instance of an array or pattern computes in its own place.
        if (Fw::Status st = applyPatternTransform(sheet, *data.getContext()); st != Fw::eOk)
            return failWith(st);
        // Started anew from the untransformed direction for each sheet, otherwise the instance's
        // transform would pile up from one sheet to the next.
        unit_vector dir = direction;
        if (const auto* instance = TsFwComputeAsInstanceContext::cast(data.getContext()))
            dir = direction * FwDepId::kernelTransf(instance->instanceTransform());
        FwVolume::copyProfileTagsToPartners(sheet);
        // The sheet and the direction have both been moved to the instance's place by now;
        // comparing a moved normal with an unmoved direction could pick the wrong face.
        FACE* face = sweepFaceOf(sheet, dir);
        if (face == nullptr)
            return failWith(Fw::eGenericError);
        if (Fw::Status st = toolBodyDepth(traits, *data.getContext(), opts, sheet, dir, depth); st != Fw::eOk) {
            deleteAll(made);
            return st;
        }
        // The depth is found for this sheet and this direction, so it may differ between the
        // sheets of one profile.
        const vector v = dir * depth;
        if (innerLoops) {
            if (Fw::Status st = FwVolume::reconcileCoedgeProfileTags(sheet); st != Fw::eOk)
                return failWith(st);
        }
        BODY* body = nullptr;
        ENTITY_LIST start, end;
        // A midplane depth of 10 sweeps 5 here and 5 the other way below; midplane through and
        // from-to sweep the whole depth each way.
        const vector first = kind == 4 ? 0.5 * v : v;
        if (Fw::Status st = FwVolume::sweepWithCaps(face, first, opts, body, start, end); st != Fw::eOk)
            return failWith(st);
        FACE* startFace = FwVolume::firstFaceOfList(start);
        FACE* endFace = FwVolume::firstFaceOfList(end);
        // A sweep that builds the solid anew (the stand-in kernel's) keeps no tag
        // on the cap's edges: nothing to move, the naming finds the profile's
        // segments along the wire.
        if (innerLoops && edgesCarryProfileTags(startFace)) {
            if (Fw::Status st = FwVolume::propagateEdgeProfileTags(startFace); st != Fw::eOk)
                return failWith(st);
        }
        if (angle != 0.0)
            api_clean_body(body);
        // The wire is not on the list of bodies to delete. It ends up either in the compute record
        // or deleted, both within this pass of the loop.
        BODY* wire = nullptr;
        if (Fw::Status st =
                getWire(*data.getContext(), DbRef<TsFwClosedProfile2d>(traits.profile().id()), traits, wire);
            st != Fw::eOk)
            return failWith(st);
        if (!feature.isNull()) {
            FwVolume::labelToolBodyFaces(feature, body, startFace, endFace, wire,
                                         hasProfilePlane ? &profilePlane : nullptr);
            data.addWireBody(wire);
        } else {
            // Only the naming reads the wire; a scratch build keeps nothing behind.
            api_del_entity(wire);
        }
        // The other way from the sketch plane; traits without a feature (a new
        // feature's bounds being set) only for from-to.
        const bool secondSweep = feature.isNull() ? fromTo : bothWays;
        // The start cap still lies in the sketch plane and is swept the opposite way. For a
        // midplane depth of 10 the end cap is at +5 and the start cap moves out to -5.
        if (secondSweep) {
            FwVolume::attachToolFaceAttribs(body);
            ENTITY_LIST dropped, farCaps;
            const Fw::Status st = FwVolume::sweepWithCaps(startFace, -1.0 * first, opts, body, dropped, farCaps);
            // Taken off before the status is tested, so the attributes are gone whether the sweep
            // worked or not.
            FwVolume::removeToolFaceAttribs(body);
            if (st != Fw::eOk)
                return failWith(st);
            // The far caps replace the old start cap, which was swept away; the end caps of the
            // first sweep stay valid.
            start = farCaps;
            startFace = FwVolume::firstFaceOfList(start);
            if (!feature.isNull() && angle != 0.0)
                api_clean_body(body);
        }
        // Needs the start face as replaced above, because the naming treats the two faces it is
        // given as the caps.
        if (!feature.isNull() && (kind == 4 || kind == 5 || kind == 6))
            nameTwoWayToolBodyFaces(feature, body, startFace, endFace);
        // The caps of all sheets are gathered, so a body of several regions has several start and
        // end faces.
        for (int k = 0; k < start.count(); ++k)
            startList.add(start[k]);
        for (int k = 0; k < end.count(); ++k)
            endList.add(end[k]);
        // 1 stands for the start and 2 for the end. The marks are read back under these numbers
        // after the last union.
        if (markCaps) {
            FwVolume::markTopologyForSelectiveBoolean(start, 1);
            FwVolume::markTopologyForSelectiveBoolean(end, 2);
        }
        if (result == nullptr) {
            // The first body stays on the list of things to delete while the others are united
            // into it, so a later failure removes it together with what it has taken in.
            result = body;
        } else {
            // The loop walks the list of sheets, so this removal does not disturb it. Left in
            // place, a body already consumed would be deleted again by a later failure.
            made.remove(body); // the union consumes it
            if (outcome r = api_unite(body, result); !r.ok())
                return fail(r);
        }
    }
    // Reached without a body when the profile gave no sheets at all.
    if (result == nullptr)
        return Fw::eGenericError;
    if (!feature.isNull()) {
        FwVolume::dropUntaggedSurfaceMarks(feature, result);
        // Tells makeToolBody that the faces are named, so a later use of the cached body skips the
        // labelling.
        data.setFromTraits();
    }
    if (markCaps) {
        // The union replaced the caps of the single walls: the marks name the
        // faces that now stand at either end.
        startList.clear();
        endList.clear();
        FwVolume::collectFacesMarked(result, 1, startList);
        FwVolume::collectFacesMarked(result, 2, endList);
        FwVolume::clearTopologyMarks(result);
        // A trim needs both ends; if the marks of either one did not survive the union, the body
        // is given up before the record sees it.
        if (startList.count() == 0 || endList.count() == 0) {
            api_del_entity(result);
            return Fw::eGenericError;
        }
    }
    data.setStartAndEndEntities(startList, endList);
    // The record holds the body from here on, so the failures below go through deleteToolBody.
    data.setToolBody(result);
    // Walls of separate chains standing apart cannot be told start from end by
    // one trim: the cells would not say which wall they belong to.
    Fw::Status st = markCaps && lumpCount(result) > 1 ? kSeveralLumpsTrimmed : Fw::eOk;
    if (st == Fw::eOk)
        st = checkToolBodyFaces(traits, result, angle);
    if (st != Fw::eOk) {
        // The lists name faces of the body about to be deleted, so they are emptied along with it.
        data.setStartAndEndEntities(ENTITY_LIST(), ENTITY_LIST());
        data.deleteToolBody();
    }
    return st;
}

// An optional check of drafted tools, switched on by the low bit of a registry setting: a value of
// 3 turns it on, 2 does not. Without the setting the tool is accepted unchecked.
Fw::Status TsFwBasicExtrusion::checkToolBodyFaces(const TsFwExtrusionTraits& traits, BODY* body, double draftRadians)
{
    int settings = 0;
    if (!TsMeRegistry::kelvora().get("KVFEATCHECK", settings) || (settings & 1) == 0)
        return Fw::eOk;
    // The sign of the draft is dropped, so inward and outward tapers are checked alike; a draft
    // within tolerance of zero ends the check early.
    const double a = std::fabs(draftRadians);
    if (real_equal(a + resnor, 0.0, resabs) || real_equal(a - resnor, 0.0, resabs))
        return Fw::eOk;
    const Fw::Status st = FwVolume::validateToolBodyFaces(body);
    if (st == Fw::eOk)
        return st;
    // A thin wall whose ends reach on to the part has marked the part body for
    // its trim: the marks go with the failed tool.
    TsFwThinInfo* thin = nullptr;
    if (traits.isThinInfoPresent() && traits.getThinInfo(thin) == Fw::eOk && thin != nullptr && thin->isExtendOn()) {
        TsMeWriteAccess access(traits.getPart().id());
        if (TsFwPart* part = TsFwPart::cast(access.object()))
            FwVolume::loseTrimAttribs(part->bodyToModify());
    }
    return st;
}

sweep_options TsFwBasicExtrusion::toolBodySweepOptions(const DbRef__TsFwFeature& feature, double draftRadians)
{
    // The update holds the feature open while it computes.
    FeatureRead volume(feature.id());
    sweep_options opts;
    opts.set_draft_angle(draftRadians);
    // Gap type 2 is also the choice when there is no feature to read, as in a build from traits
    // for a new feature.
    opts.set_gap_type(volume && volume->IsAPreKLV40BetaOneFile() ? 0 : 2);
    opts.set_solid(1);
    // Recorded for the kernel; the stand-in kernel repairs no taper, whatever the level.
    if (volume && volume->IsAPreKLV50Feature())
        opts.set_draft_repair_level(1);
    return opts;
}

Fw::Status TsFwBasicExtrusion::applyToolBody(TsFwVolTrimComputeData& data)
{
    TsFwThinInfo* thin = nullptr;
    // The wall is joined to the part's shape before the base applies the tool; if that fails the
    // base is not called.
    if (isThinInfoPresent() && getThinInfo(thin) == Fw::eOk && thin != nullptr && thin->isExtendOn()) {
        if (Fw::Status st = embedOpenProfile(data); st != Fw::eOk)
            return st;
    }
    return TsFwGenericTrimVol::applyToolBody(data);
}

// Prepares a thin wall whose ends reach on to the part. The wall's outline is made once more
// without lengthened ends, its pieces are united into one ribbon, the caps of the tool are marked,
// and ribbon, wire, part body and tool then go to prepareOpenProfileTool. On failure the trim
// attributes are taken off the part body again.
Fw::Status TsFwBasicExtrusion::embedOpenProfile(TsFwVolTrimComputeData& data)
{
    BODY* tool = data.toolBody();
    if (tool == nullptr || data.context() == nullptr)
        return Fw::eGenericError;
    const TsDbObjectId partId = partOfFeature();
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partId), 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(traits.profile(), opened);
    if (profile == nullptr)
        return Fw::eOk; // a closed profile's wall has no open ends
    TsMeWriteAccess partAccess(partId);
    TsFwPart* part = TsFwPart::cast(partAccess.object());
    BODY* partBody = part != nullptr ? part->bodyToModify() : nullptr;
    if (partBody == nullptr)
        return Fw::eGenericError;
    // The ribbon: the wall's outline at the sketch plane, its ends not lengthened.
    WireOffsetAndCloseVisitor visitor(0, 0, false, vector(0, 1, 0), false, true);
    Fw::Status st = traits.getOffsetVisitor(visitor);
    if (st != Fw::eOk)
        return st;
    // The visitor comes from the traits with their own setting, so this has to follow
    // getOffsetVisitor and precede the making of the sheets.
    visitor.setExtendToBox(false);
    ENTITY_LIST pieces;
    if ((st = profile->getLaminarBodies(pieces, true, &visitor)) != Fw::eOk) {
        deleteAll(pieces);
        return st;
    }
    BODY* ribbon = nullptr;
    for (ENTITY* e = pieces.first(); e != nullptr; e = pieces.next()) {
        auto* piece = static_cast<BODY*>(e);
        FwVolume::stripProfileTags(piece);
        // The first piece gathers the others, as in the build of the tool; a single piece is the
        // ribbon without any union.
        if (ribbon == nullptr) {
            ribbon = piece;
        } else if (outcome r = api_boolean(piece, ribbon, UNION); !r.ok()) {
            TsFwErrorMgr::registerAcisError(r);
            deleteAll(pieces);
            return Fw::eAcisError;
        }
    }
    // The tool was swept in the instance's place, so the ribbon, and the wire further down, must
    // be moved there before they can meet it.
    if (Fw::Status moved = applyPatternTransform(ribbon, *data.context()); moved != Fw::eOk) {
        deleteAll(pieces);
        return moved;
    }
    // The caps tell the start cells from the end cells after the split.
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    // The same numbers as in the build: 1 for the start, 2 for the end.
    FwVolume::markTopologyForSelectiveBoolean(start, 1);
    FwVolume::markTopologyForSelectiveBoolean(end, 2);
    BODY* wire = nullptr;
    // The status is set instead of returning, because the ribbon exists by now and the shared
    // clean-up at the end has to run.
    if (profile->getWire(wire, 1, nullptr, -1) != Fw::eOk || wire == nullptr)
        st = Fw::eGenericError;
    if (st == Fw::eOk)
        st = applyPatternTransform(wire, *data.context());
    if (st == Fw::eOk)
        st = FwRib::prepareOpenProfileTool(data, wire, partBody, ribbon, tool);
    if (st != Fw::eOk) {
        FwVolume::loseTrimAttribs(partBody);
        // The preparation may have deleted either body before it failed, hence the tests. On
        // success both are left alone here.
        if (wire != nullptr && !wire->is_deleted())
            api_del_entity(wire);
        if (ribbon != nullptr && !ribbon->is_deleted())
            api_del_entity(ribbon);
    }
    return st;
}

Fw::Status TsFwBlindExtrusion::getDepth(DbRef<TsFwParam>& param) const
{
    param = mDepth;
    return mDepth.isNull() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwBlindExtrusion::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    // The base fills in draft, flip and type first; with a non-zero flag the depth is left out as
    // well.
    if (Fw::Status st = TsFwBasicExtrusion::getTraits(traits, flag); st != Fw::eOk || flag != 0)
        return st;
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eOk;
    std::string depth;
    if (Fw::Status st = drivingText(mDepth, "depth", depth); st != Fw::eOk)
        return st;
    t->setDepth(depth);
    return Fw::eOk;
}

Fw::Status TsFwBlindExtrusion::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    if (Fw::Status st = TsFwBasicExtrusion::apply(traits, isNew); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwExtrusionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eOk;
    // As with the draft, an empty text becomes 0.0. The base has stored draft and direction
    // already, so a failure here does not take them back.
    return setParam(TsMeDBString(t->depth().empty() ? "0.0" : t->depth()), mDepth);
}

const char* TsFwBlindExtrusion::uiName() const
{
    return isThinInfoPresent() ? messageOrDefault("ThinExtrusionBlind", 14, 46)
                               : messageOrDefault("ExtrusionBlind", 14, 34);
}

TsMeDBString TsFwBlindExtrusion::userName() const
{
    return TsMeDBString(isThinInfoPresent() ? messageOrDefault("Thin ExtrusionBlind", 14, 57)
                                            : messageOrDefault("Extrusion Blind", 14, 14));
}

const char* TsFwMidplaneExtrusion::uiName() const
{
    return isThinInfoPresent() ? messageOrDefault("ThinExtrusionMidplane", 14, 49)
                               : messageOrDefault("ExtrusionMidplane", 14, 37);
}

TsMeDBString TsFwMidplaneExtrusion::userName() const
{
    return TsMeDBString(isThinInfoPresent() ? messageOrDefault("Thin ExtrusionMidplane", 14, 60)
                                            : messageOrDefault("Extrusion Midplane blind", 14, 23));
}

Fw::Status TsFwBlindExtrusion::setScaleFlag()
{
    // A volume without a depth, or with one that cannot be opened, is passed over and still
    // answers success.
    if (!mDepth.isNull()) {
        DbRef<TsFwParam> p(mDepth.id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    }
    return Fw::eOk;
}

Fw::Status TsFwBlindExtrusion::unInstall()
{
    if (Fw::Status st = TsFwBasicExtrusion::unInstall(); st != Fw::eOk)
        return st;
    if (!mDepth.isNull()) {
        DbRef<TsFwVolFeatWithTrim> owner(feature().id());
        DbRef<TsMeDGrNode> node(mDepth.id());
        // The depth belongs to this volume alone and is erased with it. The reference is cleared
        // after the erase has worked, so a failure leaves it pointing at the parameter.
        if (TsFwVolFeatWithTrim::disconnectFromFeatAndErase(owner, node) != Fw::eOk)
            return Fw::eGenericError;
        mDepth = DbRef<TsFwParam>();
    }
    clearDraftDimName();
    return Fw::eOk;
}

void TsFwBlindExtrusion::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    TsFwBasicExtrusion::scanRefs(set);
    if (!mDepth.isNull())
        set.add(mDepth.id());
}

namespace {
// The replica of a parameter the source refers to; a source without one keeps none.
bool replicaOf(DGrNodeResolveDb* resolveDb, const DbRef<TsFwParam>& source, DbRef<TsFwParam>& out)
{
    // Having nothing to copy counts as success, and an old reference in the output is cleared.
    // False means that the resolver gave no node for an existing parameter; the callers turn that
    // into status 1000.
    if (source.isNull()) {
        out = DbRef<TsFwParam>();
        return true;
    }
    out.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(source.id()), 1).id());
    return !out.isNull();
}
} // namespace

Fw::Status TsFwBasicExtrusion::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwGenericTrimVol::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    // A non-zero flag leaves the parameter references of this object as they are and keeps just
    // what the base did.
    if (flag != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwBasicExtrusion*>(&source);
    if (from == nullptr || resolveDb == nullptr)
        return Fw::Status(1000);
    return replicaOf(resolveDb, from->mDraft, mDraft) ? Fw::eOk : Fw::Status(1000);
}

Fw::Status TsFwBlindExtrusion::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwBasicExtrusion::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    if (flag != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwBlindExtrusion*>(&source);
    if (from == nullptr)
        return Fw::Status(1000);
    return replicaOf(resolveDb, from->mDepth, mDepth) ? Fw::eOk : Fw::Status(1000);
}

Tsrn::ErrorStatus TsFwBlindExtrusion::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwBasicExtrusion::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // The depth is stored after the draft, which the basic class writes at the end of its own
    // fields. The reading below mirrors this order.
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mDepth.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBlindExtrusion::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwBasicExtrusion::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mDepth.dwgInFields(filer, 0);
    // The names of the depth's dimensions are dropped on an undo, as the basic class does for
    // those of the draft.
    if (kind == TsDb::kUndoFiler)
        tdsNameClear(mDepthDim);
    return filer->filerStatus();
}

namespace {
// The parameter's new expression; a failure is told with its text and answered.
Fw::Status setExpression(const DbRef<TsFwParam>& param, const std::string& text, int messageNumber)
{
    // Stands when the parameter cannot be opened, so that case is told to the user and answered
    // like a refused expression.
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
        if (p.isOpen())
            st = p->setNewValue(text, 1);
    }
    if (st != Fw::eOk)
        tsutPrintf(messageOrDefault("\n%s", 14, messageNumber), TsFwErrorMgr::getErrorMessage(st).c_str());
    return st;
}
} // namespace

// The value is used for the range test, but the text is what gets stored, so a draft typed as an
// expression stays one.
Fw::Status TsFwBasicExtrusion::editDimensions()
{
    std::string text;
    double value = 0;
    if (Fw::Status st =
            FwVolume::promptForParamExpression(mDraft.id(), messageOrDefault("New draft angle", 14, 1), text, value);
        st != Fw::eOk)
        return st;
    // Both limits are allowed: 90 and -90 pass, 90.5 is refused with 5032 and the old expression
    // stays.
    if (std::fabs(value) > 90.0) {
        tsutPrintf("%s", messageOrDefault("\nDraft angle must be between -90 and 90 degrees.", 14, 2));
        return Fw::Status(5032);
    }
    return setExpression(mDraft, text, 3);
}

// The depth is asked for first and stored last, with the whole draft dialogue in between. Giving
// up at the draft prompt therefore leaves the depth unchanged, while a depth refused at the end
// leaves the new draft in place.
Fw::Status TsFwBlindExtrusion::editDimensions()
{
    const bool midplane = getTrimType() == 4;
    std::string text;
    double value = 0;
    if (Fw::Status st = FwVolume::promptForParamExpression(
            mDepth.id(), messageOrDefault("New extrusion depth", 14, midplane ? 20 : 8), text, value);
        st != Fw::eOk)
        return st;
    // Stricter than the compute, which accepts a depth of 0: an edit to 0 or less is refused
    // before the draft is asked for.
    if (value <= 0.0) {
        tsutPrintf("%s", messageOrDefault("\nExtrusion depth must be greater than 0.0.", 14, midplane ? 21 : 9));
        return Fw::Status(5032);
    }
    if (Fw::Status st = TsFwBasicExtrusion::editDimensions(); st != Fw::eOk)
        return st;
    return setExpression(mDepth, text, midplane ? 22 : 10);
}

Fw::Status TsFwBasicExtrusion::prepareForExtFaceTerminations(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwGenericTrimVol::prepareForExtFaceTerminations(data); st != Fw::eOk)
        return st;
    // The feature may be open already (the update holds it while it computes).
    const TsDbObjectId partId = featurePartId(feature().id());
    // The traits go over with just the part set; this feature's draft, flip and termination are
    // not loaded here.
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partId), 0);
    return prepareExtendedFaces(traits, data);
}
