/*
 * Holds the definition of a volume feature with optional trimming and computes the feature from
 * it. Traits carry the definition to and from a command: getTraits fills them, apply takes them
 * back and installs the bounds in the feature. An update sets a compute record first, then compute
 * runs its stages on that record: make the tool body, check it, trim it and combine it with the
 * part, by one kernel boolean or by the selective road. Filing and replication carry the same
 * fields, and the reading and writing orders have to agree.
 */
#include "feature/volume/TsFwGenericTrimVol.h"

#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwToPlaneAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "src/FwComputationClasses.h"

#include "acisutil/FwProgressPolling.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "depmgr/TsFwErrorMgr.h"
#include "depmgr/FwUpdateCommands.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwSketchFeat.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "profile/BoxSplitVisitor.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/WireOffsetAndCloseVisitor.h"

#include <gkr/api.h>
#include <gkr/cut_effect.h>
#include <gkr/topology.h>
#include <tsrn/TsUtil.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

FW_DEFINE_RUNTIME(TsFwGenericTrimVol, TsRxObject)

namespace {

const Fw::Status kOk = Fw::Status(0);
const Fw::Status kFailed = Fw::Status(5000);

// The whole text has to convert: "2.5" and "1e3" pass, while "2.5 mm" and "d0+1" leave a rest and
// fail. An empty text is turned away first, because strtod would convert nothing and leave end on
// the terminator, which looks like success. Infinity and NaN are refused by isfinite.
bool plainNumber(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(v);
}

// Null when the object is no dependency node or its manager cannot be reached; callers have to
// test for it.
const TsFwDepMgr* depMgrOf(const TsDbObjectId& feature)
{
    const auto* node = TsFwDepNode::cast(tsmePeekObject(feature));
    if (node == nullptr)
        return nullptr;
    return TsFwDepMgr::cast(tsmePeekObject(node->depMgrId()));
}

// The part the feature belongs to, as it is open now or opened for read here.
TsDbObjectId partOf(const DbRef<TsFwVolFeatWithTrim>& feature)
{
    if (const auto* f = TsFwFeature::cast(tsmePeekObject(feature.id())))
        return f->partId();
    DbRef<TsFwFeature> f(feature.id(), TsDb::kForRead);
    return f.isOpen() ? f->partId() : TsDbObjectId();
}

// A failed listing counts as no lumps, so applyToolBody then answers 5120 for a cut or an
// intersection that is not a sweep.
bool hasLumps(BODY* body)
{
    ENTITY_LIST lumps;
    return body != nullptr && api_get_lumps(body, lumps).ok() && lumps.iteration_count() > 0;
}

// Share of the part's volume below which a cut counts as removing nothing: well
// below any cut a user makes, well above the kernel's integration noise.
constexpr double kUnchangedVolume = 1e-7;

// The body's volume; the kernel keeps it with the body's shapes, so a part measured
// after one cut is not measured again before the next.
bool bodyVolume(BODY* body, double& out)
{
    mass_props m;
    if (body == nullptr || !api_body_mass_pr(body, m).ok() || !std::isfinite(m.volume))
        return false;
    out = std::fabs(m.volume);
    return true;
}

// The limit scales with the part: at a volume of 1,000,000 a loss of up to 0.1 counts as nothing.
// A part that grew gives a negative difference and counts as nothing removed too.
bool removedLittle(double before, double after) { return before - after <= kUnchangedVolume * before; }

// Whether a cut removed anything from the part. A cut made by one kernel subtraction is
// told by the boolean's history (volumes only where that cannot tell); a cut made in
// several kernel steps compares the part's volume before and after it.
class CutMeasure {
public:
    enum Road {
        kOneSubtraction,
        kSteps
    };
    // Has to be constructed before the boolean runs, because the kSteps road measures the part
    // here. When cut is false nothing is measured and removedNothing answers false.
    CutMeasure(BODY* blank, bool cut, Road road)
        : mCut(cut), mRoad(road), mMeasured(cut && road == kSteps && bodyVolume(blank, mBefore))
    {}
    // Doubt speaks for the cut: a volume that could not be measured, a failed kernel query or an
    // effect not listed below gives false, so a feature is not refused for lack of evidence.
    bool removedNothing(BODY* blank) const
    {
        if (!mCut || blank == nullptr)
            return false;
        double after = 0;
        if (mRoad == kSteps)
            return mMeasured && bodyVolume(blank, after) && removedLittle(mBefore, after);
        cut_effect effect = CUT_EFFECT_NONE;
        double before = 0;
        if (!api_cut_effect(blank, effect, before).ok())
            return false;
        switch (effect) {
        case CUT_EFFECT_NOTHING:
            return true;
        // The kernel could not settle it from the history but supplied the volume from before the
        // cut, so only the present volume is measured here.
        case CUT_EFFECT_MEASURE:
            return bodyVolume(blank, after) && removedLittle(std::fabs(before), after);
        default:
            return false;
        }
    }

private:
    // Must stay declared ahead of mMeasured: members are initialised in declaration order, and the
    // initialiser of mMeasured writes the part's volume into this one. Declared later, it would be
    // set back to 0.
    double mBefore = 0;
    bool mCut;
    Road mRoad;
    bool mMeasured;
};

} // namespace

// --- construction ----------------------------------------------------------------

TsFwGenericTrimVol::TsFwGenericTrimVol(const DbRef<TsFwVolFeatWithTrim>& feature) : mFeature(feature)
{
    setToDefault();
}

TsFwGenericTrimVol::TsFwGenericTrimVol(const TsFwGenericTrimVol& other)
    : TsRxObject(other), mFeature(other.mFeature), mFlags(other.mFlags), mProfile(other.mProfile),
      mBounds(other.mBounds), mOperationType(other.mOperationType), mpData(other.mpData), mpThin(other.mpThin)
{
}

TsFwGenericTrimVol::~TsFwGenericTrimVol()
{
    deleteBounds();
    // The record is deleted only while this object owns it; after make has handed it out, the
    // update engine does that.
    if (mOwnsData)
        delete mpData;
    mpData = nullptr;
    delete mpThin;
    mpThin = nullptr;
}

// Drops the pointers without deleting what they point to, which suits the constructor, where the
// object holds nothing yet. To release bounds, use deleteBounds.
void TsFwGenericTrimVol::setToDefault()
{
    mFlags = 0;
    mBounds.clear();
    mProfile = DbRef<TsFwClosedProfile2d>();
    mOperationType = TsFwVolumeFeat::kJoin;
    mpData = nullptr;
    mOwnsData = false;
    mpThin = nullptr;
}

void TsFwGenericTrimVol::deleteBounds()
{
    for (auto it = mBounds.rbegin(); it != mBounds.rend(); ++it)
        delete *it;
    mBounds.clear();
}

// --- factory --------------------------------------------------------------------

const char* TsFwGenericTrimVol::className(int type, int kind) { return FwVolume::computationClassName(type, kind); }

// Creates the object by run-time class name. An unknown name, an unregistered class or an object
// of another class ends in 6 with out null, and an object that fails the cast is deleted here. On
// success the caller owns the result, which knows its feature but has no profile or bounds yet.
Fw::Status TsFwGenericTrimVol::make(int type, int kind, const DbRef<TsFwVolFeatWithTrim>& feature,
                                   TsFwGenericTrimVol*& out)
{
    out = nullptr;
    const char* name = className(type, kind);
    const TsRxClass* cls = name != nullptr ? tsrxClassByName(name) : nullptr;
    TsRxObject* object = cls != nullptr ? cls->create() : nullptr;
    auto* made = TsFwGenericTrimVol::cast(object);
    if (made == nullptr) {
        delete object;
        return Fw::Status(6);
    }
    made->setFeature(feature);
    out = made;
    return kOk;
}

Fw::Status TsFwGenericTrimVol::make(TsFwFeatureComputeData*& out)
{
    // A record that is already there, such as the one apply sets with a finished tool body, is
    // handed out as it stands; a new one is made only when there is none.
    if (mpData == nullptr) {
        mpData = new (std::nothrow) TsFwVolTrimComputeData(mFeature.id());
        if (mpData == nullptr)
            return Fw::Status(6);
    }
    // The update engine owns the record from now on.
    mOwnsData = false;
    out = mpData;
    return kOk;
}

void TsFwGenericTrimVol::setComputeData(TsFwVolTrimComputeData* data, bool owns)
{
    // Setting the same pointer again changes only the ownership. A different pointer deletes the
    // old record if this object owned it, and a null record is never marked as owned.
    if (mOwnsData && mpData != data)
        delete mpData;
    mpData = data;
    mOwnsData = data != nullptr && owns;
}

Fw::Status TsFwGenericTrimVol::getComputeData(TsFwVolTrimComputeData*& data) const
{
    if (mpData == nullptr)
        return kFailed;
    data = mpData;
    return kOk;
}

// --- fields ---------------------------------------------------------------------

Fw::Status TsFwGenericTrimVol::getProfile(DbRef<TsFwClosedProfile2d>& profile) const
{
    profile = mProfile;
    return kOk;
}

Fw::Status TsFwGenericTrimVol::setProfile(const DbRef<TsFwClosedProfile2d>& profile)
{
    mProfile = profile;
    return kOk;
}

// With two bounds, which == 1 asks for the first entry and any other value for the second. A
// single bound is the end bound and is found only under 0. So for a list of a and b, 1 gives a and
// 0 gives b; for a alone, 0 gives a and 1 fails with 5000. On failure the caller's pointer is left
// as it was.
Fw::Status TsFwGenericTrimVol::getBoundInfo(TsFwBoundInfo*& bound, int which) const
{
    TsFwBoundInfo* found = nullptr;
    if (mBounds.size() == 2)
        found = mBounds[which == 1 ? 0 : 1];
    else if (mBounds.size() == 1 && which == 0)
        found = mBounds[0];
    if (found == nullptr)
        return kFailed;
    bound = found;
    return kOk;
}

// Takes over the pointers themselves, not copies; the destructor deletes them later. Bounds found
// in both the old and the new list survive the change.
Fw::Status TsFwGenericTrimVol::setBoundInfo(const TsFwBoundInfoList& list)
{
    // Bounds that leave the list are no longer anyone's.
    for (TsFwBoundInfo* b : mBounds)
        if (std::find(list.begin(), list.end(), b) == list.end())
            delete b;
    mBounds = list;
    return kOk;
}

Fw::Status TsFwGenericTrimVol::getThinInfo(TsFwThinInfo*& thin) const
{
    if (mpThin == nullptr)
        return kFailed;
    thin = mpThin;
    return kOk;
}

void TsFwGenericTrimVol::setThinInfo(TsFwThinInfo* thin)
{
    if (thin != mpThin)
        delete mpThin;
    mpThin = thin;
}

bool TsFwGenericTrimVol::doesBoundsInfoHaveFaceTrim() const
{
    for (const TsFwBoundInfo* b : mBounds)
        if (b != nullptr && b->isAface())
            return true;
    return false;
}

bool TsFwGenericTrimVol::doesBoundsInfoHaveExtFaceTrim() const
{
    // A dynamic_cast of a null entry gives null, so empty slots need no test of their own here.
    for (const TsFwBoundInfo* b : mBounds)
        if (const auto* f = dynamic_cast<const TsFwToFaceAsBdInfo*>(b); f != nullptr && f->isTermToExtendedFace())
            return true;
    return false;
}

Fw::Status TsFwGenericTrimVol::installInFeat(TsFwBoundInfo* bound, int first)
{
    if (bound == nullptr)
        return kFailed;
    // Slot 0 holds the first bound and slot 1 the other. Installing the second into an empty list
    // gives a null entry followed by the bound, so code that walks mBounds has to allow for null.
    const size_t at = first != 0 ? 0 : 1;
    if (mBounds.size() <= at)
        mBounds.resize(at + 1, nullptr);
    mBounds[at] = bound;
    return bound->installInFeat(mFeature);
}

Fw::Status TsFwGenericTrimVol::unInstallInFeat(TsFwBoundInfo* bound, int first)
{
    if (bound == nullptr)
        return kFailed;
    const size_t at = first != 0 ? 0 : 1;
    if (mBounds.size() <= at)
        mBounds.resize(at + 1, nullptr);
    mBounds[at] = bound;
    return bound->unInstallInFeat(mFeature);
}

// Goes on after a failure so that the remaining bounds are uninstalled as well, and answers with
// the first error. The bounds stay in the list.
Fw::Status TsFwGenericTrimVol::unInstallAllBounds()
{
    DbRef<TsFwVolFeatWithTrim> owner(mFeature.id());
    Fw::Status first = Fw::eOk;
    for (TsFwBoundInfo* bound : mBounds)
        if (bound != nullptr)
            if (Fw::Status st = bound->unInstallInFeat(owner); st != Fw::eOk && first == Fw::eOk)
                first = st;
    return first;
}

// Compares with isEqualTo, not by address, so a bound from the traits can match one held here. The
// first argument is written only when there is a match.
bool TsFwGenericTrimVol::isBoundInfoUsedInTrim(const TsFwBoundInfo& bound, bool& first) const
{
    for (size_t i = 0; i < mBounds.size(); ++i)
        if (mBounds[i] != nullptr && mBounds[i]->isEqualTo(bound)) {
            first = i == 0;
            return true;
        }
    return false;
}

void TsFwGenericTrimVol::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    if (!mProfile.isNull())
        set.add(mProfile.id());
    for (const TsFwBoundInfo* b : mBounds)
        if (b != nullptr)
            b->scanRefs(set);
}

// --- bound information ----------------------------------------------------------

Fw::Status TsFwGenericTrimVol::applyBoundInformation(const TsFwVolWithTrimTraits& traits, int isNew, bool& edited)
{
    // A new feature installs the bounds it is given. An edit whose bounds equal the held ones
    // leaves all as it is; another edit replaces them for trim types 1, 3, 5 and 8 and removes
    // them for the rest. Only the last two set edited.
    TsFwBoundInfoTsMePtrArray given;
    Fw::Status st = traits.getBoundInfo(given);
    if (st != kOk)
        return st;
    if (given.empty() && mBounds.empty())
        return kOk;
    if (isNew != 0)
        return installBoundInfo(given, mFeature, 1);
    if (given.size() == mBounds.size()) {
        // Compared position by position: the same two bounds in swapped order count as a change,
        // since the position tells which end of the volume a bound trims.
        bool same = true;
        for (size_t i = 0; i < given.size() && same; ++i)
            same = given[i] != nullptr && mBounds[i] != nullptr && given[i]->isEqualTo(*mBounds[i]);
        if (same)
            return kOk;
    }
    const int trim = traits.getTrimType();
    if (trim == 1 || trim == 3 || trim == 5 || trim == 8) {
        TsFwBoundInfoList next;
        for (TsFwBoundInfo* b : given) {
            bool first = false;
            TsFwBoundInfo* keep = b;
            if (b != nullptr && isBoundInfoUsedInTrim(*b, first)) {
                for (TsFwBoundInfo* mine : mBounds)
                    if (mine != nullptr && mine->isEqualTo(*b)) {
                        mine->setToReUsed();
                        keep = mine;
                        break;
                    }
                b->setToReUsed();
            }
            next.push_back(keep);
        }
        edited = true;
        // The reused bounds stay installed: take them out of the list before it is emptied.
        TsFwBoundInfoList old = mBounds;
        st = cleanUpBoundInformation();
        if (st != kOk)
            return st;
        for (TsFwBoundInfo* b : old)
            if (std::find(next.begin(), next.end(), b) == next.end())
                delete b;
        return installBoundInfo(next, mFeature, 0);
    }
    // These trim types put no bound in place of the old ones. The list is copied first because
    // cleanUpBoundInformation empties it without deleting anything, and the copy is what the
    // deletes run over.
    TsFwBoundInfoList old = mBounds;
    st = cleanUpBoundInformation();
    for (TsFwBoundInfo* b : old)
        delete b;
    edited = true;
    return st;
}

// Fills mBounds with bounds installed in the feature; a bound that is copied stays with the owner
// of the list. One that cannot be copied or installed is left out and its copy deleted, while the
// others still go in, so after an error mBounds can be shorter than the list. The first error is
// the answer.
Fw::Status TsFwGenericTrimVol::installBoundInfo(const TsFwBoundInfoList& list, DbRef<TsFwVolFeatWithTrim>& feature,
                                                int isNew)
{
    TsFwBoundInfoList made;
    Fw::Status result = kOk;
    for (TsFwBoundInfo* b : list) {
        if (b == nullptr)
            continue;
        const bool mine = std::find(mBounds.begin(), mBounds.end(), b) != mBounds.end();
        if (b->isReUsed() && mine) {
            made.push_back(b);
            continue;
        }
        TsFwBoundInfo* copy = nullptr;
        Fw::Status st = TsFwBoundInfo::make(*b, copy);
        if (st == kOk && copy == nullptr)
            st = Fw::Status(6);
        if (st == kOk) {
            // On an edit a face bound goes through installXsectId; a plane bound, or a bound of a
            // new feature, goes through installInFeat.
            auto* face = dynamic_cast<TsFwToFaceAsBdInfo*>(copy);
            st = (copy->isAdp() || isNew != 0 || face == nullptr) ? copy->installInFeat(feature)
                                                                   : face->installXsectId(feature);
        }
        b->unsetToReUsed();
        if (copy != nullptr)
            copy->unsetToReUsed();
        if (st != kOk) {
            delete copy;
            if (result == kOk)
                result = st;
            continue;
        }
        made.push_back(copy);
    }
    for (TsFwBoundInfo* b : made)
        b->unsetToReUsed();
    mBounds = made;
    return result;
}

// Uninstalls the bounds and empties the list, but deletes none of them: a caller that wants them
// gone has to copy the list beforehand. A bound marked as reused is not uninstalled, and its mark
// is taken off here. A failure does not stop the loop; the first one is answered.
Fw::Status TsFwGenericTrimVol::cleanUpBoundInformation()
{
    Fw::Status result = kOk;
    for (TsFwBoundInfo* b : mBounds) {
        if (b == nullptr)
            continue;
        if (!b->isReUsed()) {
            const Fw::Status st = b->unInstallInFeat(mFeature);
            if (st != kOk && result == kOk)
                result = st;
        }
        b->unsetToReUsed();
    }
    mBounds.clear();
    return result;
}

// --- traits ---------------------------------------------------------------------

Fw::Status TsFwGenericTrimVol::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    // With flag 0 the traits are reset and receive the whole definition. With another flag only
    // the profile is set and the rest of the traits stays. Without a profile the answer is 5000
    // either way.
    if (flag == 0)
        traits.setToDefault();
    if (mProfile.isNull())
        return kFailed;
    traits.setProfile(mProfile);
    if (flag != 0)
        return kOk;
    // The alternate cut is reported as a plain cut, so the two cannot be told apart from the
    // traits.
    traits.setOperationType(mOperationType == TsFwVolumeFeat::kCutAlternate ? TsFwVolumeFeat::kCut : mOperationType);
    traits.setTrimType(getTrimType());
    traits.setFeature(DbRef__TsFwFeature(mFeature.id()));
    if (!mBounds.empty()) {
        TsFwTrimBrep* trim = nullptr;
        const Fw::Status st = TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim);
        if (st != kOk)
            return st;
        // The trim body borrows the bounds of this object for the edit.
        trim->setBoundInfo(mBounds);
        traits.setTrimBrep(trim);
    }
    if (mpThin != nullptr) {
        // A thickness is driven as a depth is: one missing from the drawing fails the feature.
        const TsFwThinInfo::ThinType type = mpThin->getThinType();
        // Type kNone has no thickness to check, kTwoSides has two and the other types have one; i
        // == 0 asks for the first. The text is not used further: drivingText is called for its
        // failure and for the message it prints.
        const int sides = type == TsFwThinInfo::kNone ? 0 : type == TsFwThinInfo::kTwoSides ? 2 : 1;
        for (int i = 0; i < sides; ++i) {
            DbRef<TsFwParam> param;
            mpThin->getThickness(param, i == 0);
            std::string text;
            if (Fw::Status st = drivingText(param, "thickness", text); st != kOk)
                return st;
        }
        return mpThin->getTraits(traits, false);
    }
    traits.setThinInfo(nullptr);
    return kOk;
}

// A nonzero isNew marks a feature in the making: the profile is taken and connected. An edit
// leaves the profile alone and notes differences in edited. The steps run in the order operation
// type, bounds, tool body, thin info, and an error in one keeps the later ones from running.
Fw::Status TsFwGenericTrimVol::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    bool edited = false;
    Fw::Status st = kOk;
    if (isNew != 0) {
        mProfile = traits.profile();
        DbRef<TsFwDepNode> node(mProfile.id());
        st = TsFwVolFeatWithTrim::connect(mFeature, node);
        if (st == kOk)
            mOperationType = traits.getOperationType();
    } else if (traits.getOperationType() != mOperationType) {
        mOperationType = traits.getOperationType();
        edited = true;
    }
    TsFwTrimBrep* trim = traits.trimBrep();
    if (st == kOk && trim != nullptr)
        st = applyBoundInformation(traits, isNew, edited);
    if (st == kOk) {
        if (isNew == 0 && traits.getTrimType() != getTrimType())
            edited = true;
        if (trim != nullptr && trim->isToolBodyPresent()) {
            TsFwVolTrimComputeData* source = nullptr;
            trim->getComputeData(source);
            TsFwVolTrimComputeData* data = nullptr;
            // The copy is bound to this feature's id, while the record it comes from stays with
            // the trim body.
            st = TsFwVolTrimComputeData::make(*source, mFeature.id(), data);
            if (st == kOk) {
                // This object's record takes the bodies; the trim body lets go of them.
                data->setOwnsBodies(true);
                setComputeData(data, true);
                source->setOwnsBodies(false);
                trim->setToDefault();
            } else {
                delete data;
            }
        }
    }
    if (st != kOk)
        return st;
    if (!traits.isThinInfoPresent())
        return kOk;
    TsFwThinInfo* given = nullptr;
    if ((st = traits.getThinInfo(given)) != kOk)
        return st;
    // A new feature gets its own copy, so the traits keep theirs. An edit writes into the thin
    // info already held and fails with 5000 when there is none.
    if (isNew != 0) {
        TsFwThinInfo* copy = nullptr;
        if ((st = TsFwThinInfo::make(*given, copy)) != kOk)
            return st;
        setThinInfo(copy);
    } else if (mpThin == nullptr) {
        return kFailed;
    }
    DbRef<TsFwFeature> owner(mFeature.id());
    if ((st = mpThin->apply(owner, *given, isNew != 0, edited)) != kOk)
        return st;
    mFlags |= kThinInfoPresent;
    if (isNew == 0 && edited) {
        TsMeWriteAccess access(mFeature.id());
        if (auto* f = TsFwFeature::cast(access.object()))
            f->setFeatureEdited(true);
    }
    return kOk;
}

// Settles which of two objects deletes a thin info they share. The keeper takes it when it has
// none, and this object lets go when both hold the same pointer. If the keeper has a different
// one, this object keeps its own and its destructor deletes it.
void TsFwGenericTrimVol::handThinInfoBack(TsFwGenericTrimVol& keeper)
{
    if (mpThin == nullptr)
        return;
    if (keeper.mpThin == nullptr)
        keeper.mpThin = mpThin;
    if (keeper.mpThin == mpThin)
        mpThin = nullptr;
}

Fw::Status TsFwGenericTrimVol::transferCommonInformation(TsFwGenericTrimVol& target) const
{
    // Bounds, compute record and thin info are not passed on. The flags include kThinInfoPresent,
    // by which dwgInFields expects a thin record, so a target that gets this flag needs a thin
    // info of its own before it is filed.
    target.mProfile = mProfile;
    target.mFlags = mFlags;
    target.mOperationType = mOperationType;
    return kOk;
}

// --- parameters -----------------------------------------------------------------

Fw::Status TsFwGenericTrimVol::setParam(const TsMeDBString& expression, DbRef<TsFwParam>& param)
{
    const std::string text = expression.c_str();
    if (text.empty())
        return kFailed;
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead part(partOf(mFeature));
        if (!part)
            return kFailed;
        scope = part->paramScope();
    }
    // A null param asks for a new parameter, which is named by the part's scope and connected to
    // the feature. Otherwise the existing one is changed below.
    if (param.isNull()) {
        std::string name;
        {
            // The write reference to the scope ends with this block, before TsFwParam::make is
            // handed the scope.
            DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
            if (!s.isOpen())
                return kFailed;
            name = s->getNextName();
        }
        Fw::Status st = TsFwParam::make(param, name, scope, text);
        if (st != kOk)
            return st;
        DbRef<TsFwDepNode> node(param.id());
        return TsFwVolFeatWithTrim::connect(mFeature, node);
    }
    double value = 0;
    // Evaluated before the parameter is touched, so an expression that does not evaluate leaves
    // the old value in place.
    Fw::Status st = TsFwParam::evaluate(value, text, scope);
    if (st != kOk)
        return st;
    double current = 0;
    std::string stored;
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        if (!p.isOpen())
            return kFailed;
        if ((st = p->getResult(current)) != kOk)
            return st;
        stored = p->valueString();
    }
    // An equal value alone does not make it the same entry. Stored "10" and new "10.0" are both
    // plain numbers of one value, so nothing is done. "d1*2" that happens to give 10 still
    // replaces "10", because the expression itself has to be stored. "D1*2" against "d1*2" is no
    // change, as case is ignored.
    if (value == current &&
        ((plainNumber(text) && plainNumber(stored)) || strcasecmp(text.c_str(), stored.c_str()) == 0))
        return kOk;
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
        if (!p.isOpen())
            return kFailed;
        if ((st = p->setNewValue(text, 1)) != kOk)
            return st;
    }
    TsMeWriteAccess access(mFeature.id());
    if (auto* f = TsFwFeature::cast(access.object()))
        f->setFeatureEdited(false);
    return kOk;
}

Fw::Status TsFwGenericTrimVol::evaluateParameter(const DbRef<TsFwParam>& param, double& value) const
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (!p.isOpen())
        return kFailed;
    return p->getResult(value);
}

Fw::Status TsFwGenericTrimVol::drivingText(const DbRef<TsFwParam>& param, const char* role, std::string& text) const
{
    // Read in place: the parameter may be open for write by its own compute.
    const auto* p = TsFwParam::cast(const_cast<TsDbObject*>(tsmePeekObject(param.id())));
    // An erased parameter counts as missing. The message names the feature and the role of the
    // parameter, so callers need not print one of their own.
    if (p != nullptr && !p->isErased()) {
        text = p->valueString();
        return Fw::eOk;
    }
    tsutPrintf("\n%s: its %s parameter is missing or could not be read.", userName().c_str(), role);
    return kFailed;
}

Fw::Status TsFwGenericTrimVol::setSpecificEditability(int value)
{
    TsMeWriteAccess access(mFeature.id());
    auto* f = TsFwFeature::cast(access.object());
    if (f == nullptr)
        return kFailed;
    // The qualified name calls the version of TsFwFeature itself and passes by an override in the
    // feature's own class.
    return f->TsFwFeature::setEditability(value);
}

// --- sketch services ------------------------------------------------------------

void TsFwGenericTrimVol::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) const
{
    // Only volume feature types 2, 3 and 4 offer their profile; for other types, a null array or a
    // null profile nothing is appended.
    const int type = getVolumeFeatureType();
    if (out != nullptr && (type == 2 || type == 3 || type == 4) && !mProfile.isNull())
        out->append(DbRef<TsFwDepNode>(mProfile.id()));
}

Fw::Status TsFwGenericTrimVol::consume()
{
    // A consumed sketch is editable and purgeable only as part of this feature.
    TsMeWriteAccess access(mProfile.id());
    // A profile that is no sketch feature is passed over and the answer is still 0, so compute
    // does not fail on it.
    if (auto* sketch = TsFwSketchFeat::cast(access.object()))
        sketch->setFlagBitOn(TsFwFeature::kConsumed);
    return kOk;
}

void TsFwGenericTrimVol::blank()
{
    TsMeWriteAccess access(mProfile.id());
    if (auto* sketch = TsFwSketchFeat::cast(access.object()))
        sketch->blank();
}

void TsFwGenericTrimVol::unblank()
{
    TsMeWriteAccess access(mProfile.id());
    if (auto* sketch = TsFwSketchFeat::cast(access.object()))
        sketch->unblank();
}

Fw::Status TsFwGenericTrimVol::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    out.append(DbRef<TsFwFeature>(mProfile.id()));
    return kOk;
}

int TsFwGenericTrimVol::audit(int&, int&) { return 1; }

// --- compute --------------------------------------------------------------------

Fw::Status TsFwGenericTrimVol::compute(const TsFwComputeContext& context)
{
    const TsFwDepMgr* mgr = depMgrOf(mFeature.id());
    // No record means there is nothing to compute, which is no error. Since the record is let go
    // at the end, make or setComputeData has to supply one before each compute.
    if (mpData == nullptr)
        return kOk;
    TsFwVolTrimComputeData& data = *mpData;
    data.setContext(context);
    const TsDbObjectId id = mFeature.id();
    // Reports progress to the dependency manager, if there is one: 1 once the tool body is made, 2
    // once it is tested, 3 once it is trimmed.
    auto tell = [&](int stage) {
        if (mgr != nullptr)
            mgr->notify(id, stage, 0, 0);
    };
    // Each stage runs only when those before it succeeded. The checks that need no geometry of the
    // tool come first, so a bound that cannot be used fails before anything is modelled, and the
    // part is not changed before applyToolBody.
    Fw::Status st = localPreCompute(data);
    if (st == kOk)
        st = makeToolBody(data);
    if (st == kOk) {
        tell(1);
        st = localPostCompute(data.toolBody(), data);
    }
    if (st == kOk)
        st = testToolBody(data);
    if (st == kOk) {
        tell(2);
        st = trimToolBody(data);
    }
    if (st == kOk) {
        tell(3);
        st = prepareForExtFaceTerminations(data);
    }
    if (st == kOk)
        st = applyToolBody(data);
    if (st == kOk)
        st = consume();
    // A tool body still held after a failure was made by this compute and is
    // nobody's: it goes. After success the boolean consumed it.
    if (st != kOk)
        data.deleteToolBody();
    data.clearResult();
    data.clearAuxiliary();
    // Dropped without a delete, as the record belongs to the update engine once make has handed it
    // out.
    mpData = nullptr;
    mOwnsData = false;
    return st;
}

Fw::Status TsFwGenericTrimVol::prepareExtendedFaces(TsFwVolWithTrimTraits& traits, TsFwVolTrimComputeData& data) const
{
    if (!hasBoundsInformation() || !doesBoundsInfoHaveExtFaceTrim())
        return kOk;
    if (Fw::Status st = getTraits(traits, 0); st != kOk)
        return st;
    TsFwBoundInfo* from = nullptr;
    TsFwBoundInfo* to = nullptr;
    Fw::Status st = kOk;
    // Only trim type 5 has a bound at both ends, so only then is the start asked for. Both bounds
    // are fetched before either is prepared, so a missing one fails before any face is extended;
    // then the end is prepared ahead of the start.
    if (traits.getTrimType() == 5 && (st = traits.getBoundsInfo(from, 1)) != kOk)
        return st;
    if ((st = traits.getBoundsInfo(to, 0)) != kOk)
        return st;
    if (to != nullptr && (st = traits.prepareForExtFaceTerm(*to, data, false)) != kOk)
        return st;
    if (from != nullptr)
        st = traits.prepareForExtFaceTerm(*from, data, true);
    return st;
}

Fw::Status TsFwGenericTrimVol::localPreCompute(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    if (context == nullptr)
        return kFailed;
    const int trim = getTrimType();
    // A tool-body context refuses trimming by faces and trim type 7 with 5143, before a body is
    // made.
    if (TsFwComputeAsToolBodyContext::cast(context) != nullptr &&
        (doesBoundsInfoHaveFaceTrim() || doesBoundsInfoHaveExtFaceTrim() || trim == 7))
        return Fw::Status(5143);
    if (TsFwComputeAsInstanceContext::cast(context) == nullptr)
        return kOk;
    // The rest concerns array instances trimmed by a face: the bound faces have to be found before
    // modelling starts. Planes need no such check and are skipped in the loop.
    if (mBounds.empty() || (!doesBoundsInfoHaveFaceTrim() && !doesBoundsInfoHaveExtFaceTrim()))
        return kOk;
    std::vector<TsFwBoundInfo*> bounds;
    TsFwBoundInfo* b = nullptr;
    if (trim == 5) {
        if (getBoundInfo(b, 1) != kOk)
            return kFailed;
        bounds.push_back(b);
    }
    if (getBoundInfo(b, 0) != kOk)
        return kFailed;
    bounds.push_back(b);
    for (TsFwBoundInfo* bound : bounds) {
        if (!bound->isAface())
            continue;
        FACE* face = nullptr;
        // A face that cannot be found for this instance answers 5143, while a bound missing from
        // the list answers 5000.
        if (bound->getAsFace(face) != kOk)
            return Fw::Status(5143);
    }
    return kOk;
}

Fw::Status TsFwGenericTrimVol::localPostCompute(BODY* toolBody, TsFwVolTrimComputeData&)
{
    ENTITY_LIST faces;
    const outcome listed = api_get_faces(toolBody, faces);
    if (!listed.ok()) {
        TsFwErrorMgr::registerAcisError(listed);
        return Fw::eAcisError;
    }
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = dynamic_cast<FACE*>(faces[i]);
        if (face == nullptr || face->geometry() == nullptr)
            continue;
        // The tag is looked for on the face's surface, not on the face. A single surface without
        // it fails the whole tool body with 5000; faces without a surface are passed over.
        if (find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE) == nullptr)
            return kFailed;
    }
    return kOk;
}

Fw::Status TsFwGenericTrimVol::applyToolBody(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    BODY* tool = data.toolBody();
    if (context == nullptr || tool == nullptr)
        return kFailed;
    // A trim by a face and trim type 7 cannot be done by one plain boolean; that road does its own
    // measuring and its own roll-back.
    if (doesBoundsInfoHaveFaceTrim() || getTrimType() == 7)
        return applyToolBodyUsingSelectiveBoolean(data);

    BOOL_TYPE type;
    switch (mOperationType) {
    case TsFwVolumeFeat::kBase:
    case TsFwVolumeFeat::kJoin:
        type = UNION;
        break;
    case TsFwVolumeFeat::kCut:
    case TsFwVolumeFeat::kCutAlternate:
        type = SUBTRACTION;
        break;
    case TsFwVolumeFeat::kIntersect:
        type = INTERSECTION;
        break;
    default:
        return kFailed;
    }
    const TsDbObjectId partId = partOf(mFeature);
    const bool asTool = TsFwComputeAsToolBodyContext::cast(context) != nullptr;
    // Under a tool-body context the bodies are gathered by union, whatever operation the feature
    // itself has. The switch above still runs first, so an unknown operation type fails here too.
    if (asTool)
        type = UNION;
    box root;
    // Only cuts and intersections need to meet the part; a join may lie apart from it.
    const bool testBoxes = !asTool && type != UNION;
    if (testBoxes) {
        // The part may be held open already (a roll-back computes while it holds it).
        Fw::Status st = TsFwComputeContext::getRootBlankBodyBox(DbRef<TsFwPart>(partId), root);
        if (st != kOk) {
            const auto* open = TsFwPart::cast(tsmePeekObject(partId));
            // The earlier status stands unless the part is open for write and has a body to take
            // the box from.
            if (open == nullptr || !open->isWriteEnabled() || open->getBody() == nullptr)
                return st;
            root = get_body_box(open->getBody());
        }
    }
    TsMeWriteAccess partAccess(partId);
    TsFwPart* part = TsFwPart::cast(partAccess.object());
    if (part == nullptr)
        return kFailed;
    if (!asTool && mOperationType == TsFwVolumeFeat::kBase) {
        // The first body of a part needs no boolean. The record lets go of the tool before the
        // part takes it, so the body has one owner; the local pointer still reaches it.
        data.clearResult();
        part->setBaseBody(tool);
        return kOk;
    }
    BODY* blank = part->bodyToModify();
    if (blank == nullptr)
        return kFailed;
    if (testBoxes) {
        const TsFwDepMgr* mgr = depMgrOf(mFeature.id());
        const auto state = mgr != nullptr ? mgr->modelState() : FwModelState::Stable;
        // With the model in state Behind or Edited, a tool whose box misses the part's box is
        // refused with 5026 before the boolean. In other states the boolean runs and the tests
        // after it decide.
        if ((state == FwModelState::Behind || state == FwModelState::Edited) && !(get_body_box(tool) && root))
            return Fw::Status(5026);
    }
    // A cut is measured: one that removes nothing is told (see below).
    const CutMeasure measure(blank, !asTool && type == SUBTRACTION, CutMeasure::kOneSubtraction);
    // One board around the boolean: a result that loses the part rolls back
    // whole, giving back the plate and the tool (which the compute then deletes).
    api_bb_begin();
    // Attached inside the board, so a roll-back takes the attributes away again. On success they
    // are removed from the part's body below, since the tool is gone by then.
    FwVolume::attachToolFaceAttribs(tool);
    FwAcisUtil::beginProgressPolling();
    outcome result = api_boolean(tool, blank, type);
    const outcome polled = FwAcisUtil::endProgressPolling();
    Fw::Status st = kOk;
    // A cancel can show up in the boolean or in the polling. It is tested first so that it is not
    // registered as a kernel error.
    if (result.error_number() == GKR_INTERRUPT || polled.error_number() == GKR_INTERRUPT) {
        st = Fw::eCancelled;
    } else if (!result.ok()) {
        TsFwErrorMgr::registerAcisError(result);
        st = Fw::eAcisError;
    } else if (type != UNION && getVolumeFeatureType() != TsFwVolWithTrimTraits::kSweep && !hasLumps(blank)) {
        // Nothing of the part would be left (a sweep may cut it all away).
        st = Fw::Status(5120);
    } else if (measure.removedNothing(blank)) {
        // A cut that misses the material (in the air above the part, or moved
        // off it) leaves the part as it was: a command making or changing it is
        // refused; an update keeps it and warns.
        st = reportIneffectiveCut();
    }
    if (st != kOk) {
        // Ending the board with a failed outcome is what rolls it back. The error number serves
        // only that purpose; the caller gets st.
        outcome failed(GKR_NOT_SUPPORTED);
        api_bb_end(failed);
        return st;
    }
    api_bb_end(result);
    // The boolean consumed the tool.
    data.clearResult();
    FwVolume::removeToolFaceAttribs(blank);
    return kOk;
}

Fw::Status TsFwGenericTrimVol::reportIneffectiveCut() const
{
    // The general name stands in when the feature cannot be read or has an empty name.
    std::string featureName = uiName();
    TsDbObjectId partId;
    {
        FwObjectRead<TsFwFeature> f(mFeature.id());
        if (f) {
            partId = f->partId();
            if (f->name()[0] != '\0')
                featureName = f->name();
        }
    }
    const std::string partName = TsFwPart::listingName(partId);
    // In strict mode the answer 5026 makes the caller roll its board back. Otherwise the cut
    // stays, the user is warned, the warning is counted and the caller carries on with 0.
    if (FwUpdateCommands::isComputeStrict()) {
        tsutPrintf("\nThe cut (%s) removes nothing from the part (%s).", featureName.c_str(), partName.c_str());
        return Fw::Status(5026);
    }
    tsutPrintf("\nWarning - the cut (%s) removes nothing from the part (%s); it is kept.", featureName.c_str(),
               partName.c_str());
    FwUpdateCommands::noteComputeWarning();
    return kOk;
}

Fw::Status TsFwGenericTrimVol::applyToolBodyUsingSelectiveBoolean(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr || data.toolBody() == nullptr)
        return kFailed;
    const int trim = getTrimType();
    // Extending applies only to trim type 7 with a thin info that asks for it; it also decides
    // whether trim attributes are taken off the part at the end.
    const bool extend = trim == 7 && mpThin != nullptr && mpThin->isExtendOn();
    TsFwTrimBrep* trimBody = nullptr;
    Fw::Status st = TsFwTrimBrep::make(nullptr, DbRef__TsFwFeature(mFeature.id()), trimBody);
    if (st != kOk)
        return st;
    trimBody->setBoundInfo(mBounds);
    TsMeWriteAccess partAccess(partOf(mFeature));
    TsFwPart* part = TsFwPart::cast(partAccess.object());
    BODY* blank = part != nullptr ? part->bodyToModify() : nullptr;
    // A cut to a face or to the next face is measured as a plain one is.
    const bool cut = mOperationType == TsFwVolumeFeat::kCut || mOperationType == TsFwVolumeFeat::kCutAlternate;
    // Measured by volume, because this road takes several kernel steps. It has to stand ahead of
    // the board and the booleans, while the part still has its old volume. A null part body is
    // allowed and simply goes unmeasured.
    const CutMeasure measure(blank, cut && TsFwComputeAsToolBodyContext::cast(data.context()) == nullptr,
                             CutMeasure::kSteps);
    trimBody->setComputeData(data);
    // The road runs in one kernel board: a failure gives back the part and the
    // tool as they were (the first stage consumes the tool).
    api_bb_begin();
    if (trim == 7) {
        st = FwVolume::selectiveBooleanToNext(*trimBody, extend, blank);
    } else {
        ENTITY_LIST faces;
        if (blank != nullptr && api_get_faces(blank, faces).ok())
            FwVolume::markEntitiesForTermination(faces, 0, 0);
        // Only a closed volume asks for its own start direction; otherwise the z axis is handed
        // on. If the direction cannot be found, the boolean is not run and the board rolls back.
        unit_vector direction(0, 0, 1);
        if (closed() != 0)
            st = getStartDirection(direction);
        if (st == kOk)
            st = FwVolume::selectiveBoolean(mFeature, *trimBody, closed(), direction, blank);
    }
    // The graphs are reset after success and failure alike.
    TsFwVolTrimComputeData* used = nullptr;
    if (trimBody->getComputeData(used) == kOk)
        used->resetGraphs();
    // Asked while the board is still open, so that a refused cut can be rolled back like a kernel
    // failure.
    if (st == kOk && measure.removedNothing(blank))
        st = reportIneffectiveCut();
    if (st != kOk) {
        outcome failed(GKR_NOT_SUPPORTED);
        api_bb_end(failed);
    } else {
        outcome done;
        api_bb_end(done);
        // The first stage consumed the tool.
        data.clearResult();
    }
    if (st != kOk && blank != nullptr)
        FwVolume::clearTopologyMarks(blank);
    // An empty record replaces the one lent to the trim body before that is deleted.
    trimBody->setComputeData(TsFwVolTrimComputeData());
    delete trimBody;
    // Runs whether or not the boolean succeeded, but only where extending was in play and there is
    // a part body.
    if ((extend || doesBoundsInfoHaveExtFaceTrim()) && blank != nullptr)
        FwVolume::loseTrimAttribs(blank);
    return st;
}

// Takes one of three roads to the wire: a closed profile gives its own, an open chain in an
// extrusion goes through the offset visitor, and an open chain in another volume through the box
// split. An open chain has to pass the cast to TsFwClosedProfile2d as well.
Fw::Status TsFwGenericTrimVol::getWire(const TsFwComputeContext& context, const DbRef<TsFwClosedProfile2d>& profile,
                                       const TsFwVolWithTrimTraits& traits, BODY*& wire)
{
    wire = nullptr;
    // The profile may be open already (the update holds its inputs while it computes).
    auto* open = TsFwProfile2d::cast(tsmePeekObject(profile.id()));
    // Declared outside the block because open may point into it and is used to the end of the
    // method.
    DbRef<TsFwProfile2d> opened;
    if (open == nullptr || !open->isReadEnabled()) {
        opened.setId(profile.id());
        if (profile.isNull() || opened.open(TsDb::kForRead) != Tsrn::eOk)
            return kFailed;
        open = opened.get();
    }
    if (TsFwClosedProfile2d::cast(open) == nullptr)
        return kFailed;
    if (KlvxOpenProfile::cast(open) == nullptr) {
        // An array instance's wire stands where the instance is, as its sheets do.
        if (Fw::Status st = open->getWire(wire, 1, nullptr, -1); st != kOk)
            return st;
        return applyPatternTransform(wire, context);
    }
    // Open chains: an extrusion takes the outline of a thin wall, other volumes
    // the split of the part box along the chain.
    if (traits.getVolumeFeatureType() == TsFwVolWithTrimTraits::kExtrusion) {
        WireOffsetAndCloseVisitor visitor(0, 0, false, vector(0, 1, 0), false, false);
        Fw::Status st = traits.getOffsetVisitor(visitor);
        if (st != kOk)
            return st;
        if ((st = open->getWire(wire, 1, &visitor, -1)) != kOk)
            return st;
        return applyPatternTransform(wire, context);
    }
    BoxSplitVisitor visitor;
    // This road gives the instance's transform to the visitor, so applyPatternTransform must not
    // follow: the wire would be moved twice.
    if (TsFwComputeAsInstanceContext::cast(&context) != nullptr)
        visitor.setPatternTransform(FwDepId::kernelTransf(context.instanceTransform()));
    return open->getWire(wire, 1, &visitor, -1);
}

Fw::Status TsFwGenericTrimVol::applyPatternTransform(BODY*& body, const TsFwComputeContext& context)
{
    // Leaves the body alone when there is none or when the context is no array instance; that
    // counts as success, so getWire can call it in every case.
    if (body == nullptr || TsFwComputeAsInstanceContext::cast(&context) == nullptr)
        return kOk;
    outcome result = api_apply_transf(body, FwDepId::kernelTransf(context.instanceTransform()));
    if (result.ok())
        result = api_change_body_trans(body, nullptr);
    if (!result.ok()) {
        TsFwErrorMgr::registerAcisError(result);
        return Fw::eAcisError;
    }
    return kOk;
}

// --- replication and filing ------------------------------------------------------

Fw::Status TsFwGenericTrimVol::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    // A nonzero flag copies only these two fields and leaves profile, bounds and thin info as they
    // are.
    mFlags = source.mFlags;
    mOperationType = source.mOperationType;
    if (flag != 0)
        return kOk;
    // When source is this very object the fields are already in place, and only its references
    // have to be turned to the new nodes.
    if (this != &source) {
        mFeature = source.mFeature;
        mProfile = source.mProfile;
        deleteBounds();
        for (const TsFwBoundInfo* b : source.mBounds) {
            // The new bounds start as empty objects of the source's class and are filled by their
            // own replicateNode below. A source of neither kind leaves a null entry, which makes
            // that loop answer 15.
            TsFwBoundInfo* fresh = nullptr;
            if (b != nullptr && b->isAdp())
                fresh = new (std::nothrow) TsFwToPlaneAsBdInfo;
            else if (b != nullptr && b->isAface())
                fresh = new (std::nothrow) TsFwToFaceAsBdInfo;
            mBounds.push_back(fresh);
        }
        if (source.mpThin != nullptr) {
            TsFwThinInfo* thin = nullptr;
            if (TsFwThinInfo::make(TsFwThinInfo::kNone, thin) != kOk)
                return Fw::Status(15);
            setThinInfo(thin);
        }
    }
    if (resolveDb == nullptr)
        return Fw::Status(15);
    {
        // Opened only to prove that the source feature can be read, before any reference is
        // changed.
        DbRef<TsMeDGrNode> feature(source.mFeature.id(), TsDb::kForRead);
        if (!feature.isOpen())
            return Fw::Status(15);
    }
    mFeature.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(source.mFeature.id()), 0).id());
    mProfile.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(source.mProfile.id()), 0).id());
    for (size_t i = 0; i < mBounds.size() && i < source.mBounds.size(); ++i)
        if (mBounds[i] == nullptr || mBounds[i]->replicateNode(resolveDb, source.mBounds[i], 0) != kOk)
            return Fw::Status(15);
    if (mpThin != nullptr && mpThin->replicateNode(resolveDb, source.mpThin, 0) != kOk)
        return Fw::Status(15);
    return kOk;
}

Tsrn::ErrorStatus TsFwGenericTrimVol::dwgOutFields(TsDbDwgFiler* filer) const
{
    // Other filers get nothing. The order is profile, bound count, flags, operation type, the
    // count again with one kind per bound (0 plane, 1 face), the bounds, the feature, the thin
    // info. With one face bound the numbers after the profile are 1, flags, operation, 1, 1.
    // dwgInFields reads in this order, so the two have to be changed together.
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mProfile.dwgOutFields(filer, 0);
    filer->writeInt32(static_cast<std::int32_t>(mBounds.size()));
    filer->writeUInt8(mFlags);
    filer->writeUInt8(static_cast<std::uint8_t>(mOperationType));
    if (!mBounds.empty()) {
        // The kinds are gathered before any is written, so a null bound, or one of neither kind,
        // ends the filing with 20 ahead of the kind list. It also means that the loop over the
        // bounds below meets no null.
        std::vector<std::int32_t> kinds;
        for (const TsFwBoundInfo* b : mBounds) {
            if (b != nullptr && b->isAdp())
                kinds.push_back(0);
            else if (b != nullptr && b->isAface())
                kinds.push_back(1);
            else
                return static_cast<Tsrn::ErrorStatus>(20);
        }
        filer->writeInt32(static_cast<std::int32_t>(kinds.size()));
        for (std::int32_t k : kinds)
            filer->writeInt32(k);
    }
    for (const TsFwBoundInfo* b : mBounds) {
        const Tsrn::ErrorStatus es = b->dwgOutFields(filer);
        if (es != Tsrn::eOk)
            return es;
    }
    mFeature.dwgOutFields(filer, 0);
    // Written when a thin info is held, whereas dwgInFields goes by kThinInfoPresent in the flags;
    // the two have to agree or the reader loses its place.
    if (mpThin != nullptr) {
        const Tsrn::ErrorStatus es = mpThin->dwgOutFields(filer);
        if (es != Tsrn::eOk)
            return es;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwGenericTrimVol::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& dbVersion)
{
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // Undo reads into an object already in use, so a record from before is dropped ahead of the
    // fields.
    if (kind == TsDb::kUndoFiler)
        setComputeData(nullptr);
    std::int32_t n = 0;
    std::uint8_t op = 0;
    mProfile.dwgInFields(filer, 0);
    filer->readInt32(&n);
    filer->readUInt8(&mFlags);
    filer->readUInt8(&op);
    mOperationType = op;
    // A damaged record must not make us allocate or read without end.
    if (filer->filerStatus() != Tsrn::eOk || n < 0 || n > 2)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
    std::vector<std::int32_t> kinds;
    // The second count and the kinds are filed only when there are bounds. The second count has to
    // repeat the first, and a kind other than 0 or 1 ends the reading. The held bounds are
    // untouched up to here, so such a record leaves them in place.
    if (n > 0) {
        std::int32_t count = 0;
        filer->readInt32(&count);
        if (count != n)
            return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t k = -1;
            filer->readInt32(&k);
            if (k != 0 && k != 1)
                return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
            kinds.push_back(k);
        }
    }
    TsFwBoundInfoList next;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // On undo a held bound of the right kind is kept and read anew, so its address does not
        // change. One of another kind, or a slot with nothing in it, gets a new object; reading
        // from a file makes new ones throughout.
        TsFwBoundInfo* held = kind == TsDb::kUndoFiler && i < mBounds.size() ? mBounds[i] : nullptr;
        const bool fits = held != nullptr && (kinds[i] == 0 ? held->isAdp() : held->isAface());
        if (!fits)
            held = kinds[i] == 0 ? static_cast<TsFwBoundInfo*>(new TsFwToPlaneAsBdInfo)
                                 : static_cast<TsFwBoundInfo*>(new TsFwToFaceAsBdInfo);
        next.push_back(held);
    }
    // Bounds carried over into next are spared; only those with no place in the new list are
    // deleted.
    for (TsFwBoundInfo* b : mBounds)
        if (std::find(next.begin(), next.end(), b) == next.end())
            delete b;
    mBounds = next;
    for (TsFwBoundInfo* b : mBounds) {
        const Tsrn::ErrorStatus es = b->dwgInFields(filer, dbVersion);
        if (es != Tsrn::eOk)
            return es;
        // Whatever its fields say, a bound starts out as physical after reading.
        b->setToPhysical();
    }
    mFeature.dwgInFields(filer, 0);
    // The flag read above tells whether a thin record follows. An empty thin info is made and then
    // fills itself from the filer; without the flag, one held from before is deleted.
    if ((mFlags & kThinInfoPresent) != 0) {
        TsFwThinInfo* thin = nullptr;
        if (TsFwThinInfo::make(TsFwThinInfo::kNone, thin) != kOk)
            return Tsrn::eOutOfMemory;
        setThinInfo(thin);
        const Tsrn::ErrorStatus es = mpThin->dwgInFields(filer, dbVersion);
        if (es != Tsrn::eOk)
            return es;
    } else {
        setThinInfo(nullptr);
    }
    setComputeData(nullptr);
    return filer->filerStatus();
}
