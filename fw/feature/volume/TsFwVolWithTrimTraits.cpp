/*
 * Manages the profile, trim body, thin info and to-face alternative behind a trimmed volume's
 * parameters. The last three are held by raw pointer, and clearOwned frees them for both
 * setToDefault and the destructor. Questions about bounds and compute data are passed on to the
 * trim body, while thickness and other feature parameters are read from the feature, opened for
 * each call. A changed profile or expression value drops the trim body's tool body, so that it is
 * not reused for new input.
 */
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include "depmgr/TsFwComputeAsNormalContext.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsrn/TsApDocManager.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwVolWithTrimTraits, TsFwFeatureTraits)

TsFwVolWithTrimTraits::TsFwVolWithTrimTraits() { setToDefault(); }

TsFwVolWithTrimTraits::TsFwVolWithTrimTraits(const DbRef__TsFwPart& part, int mode) : TsFwFeatureTraits(part, mode)
{
    // Inside a constructor this call reaches this class's version, not an override, so a derived
    // class has to set its own defaults.
    setToDefault();
}

TsFwVolWithTrimTraits::~TsFwVolWithTrimTraits()
{
    TsFwFeatureTraits::setToDefault();
    mProfile = DbRef<TsFwClosedProfile2d>();
    mTrimType = 0;
    mOperationType = TsFwVolumeFeat::kCut;
    clearOwned();
}

// The pointers are nulled after deletion, so that the destructor can run this again after
// setToDefault.
void TsFwVolWithTrimTraits::clearOwned()
{
    delete mpTrimBrep;
    mpTrimBrep = nullptr;
    // The alternative may be this very object; deleting it here would destroy the object while its
    // own method runs.
    if (mpToFace != this)
        delete mpToFace;
    mpToFace = nullptr;
    delete mpThin;
    mpThin = nullptr;
}

// The volume type is not reset: it outlives a return to the defaults.
void TsFwVolWithTrimTraits::setToDefault()
{
    TsFwFeatureTraits::setToDefault();
    mProfile = DbRef<TsFwClosedProfile2d>();
    mTrimType = 0;
    mOperationType = TsFwVolumeFeat::kCut;
    clearOwned();
}

Fw::Status TsFwVolWithTrimTraits::convertBREPEntities(int toLogical)
{
    // The base class converts first, and its work is not undone when a later step fails.
    Fw::Status st = TsFwFeatureTraits::convertBREPEntities(toLogical);
    if (st != Fw::Status(0))
        return st;
    if (getPart().isNull())
        return Fw::Status(5000);
    // A failure in the trim body is reported as 5000, not with its own status.
    if (mpTrimBrep != nullptr && mpTrimBrep->convertBREPEntities(getPart(), toLogical != 0 ? 1 : 0) != Fw::Status(0))
        return Fw::Status(5000);
    return Fw::Status(0);
}

Fw::Status TsFwVolWithTrimTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    // Success with a null pointer: a caller must test the pointer as well as the status, since
    // only an override makes an object.
    copy = nullptr;
    return Fw::Status(0);
}

Fw::Status TsFwVolWithTrimTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    Fw::Status st = TsFwFeatureTraits::makeCopy(static_cast<TsFwFeatureTraits&>(target));
    if (st != Fw::Status(0))
        return st;
    target.mVolumeType = mVolumeType;
    target.mProfile = mProfile;
    target.mTrimType = mTrimType;
    target.mOperationType = mOperationType;
    // The copy is completed apart and handed over only when it succeeded, so a failure here leaves
    // the target with the trim body it had.
    TsFwTrimBrep* trim = nullptr;
    if (mpTrimBrep != nullptr) {
        trim = new (std::nothrow) TsFwTrimBrep;
        if (trim == nullptr)
            return Fw::Status(6);
        if (mpTrimBrep->makeCopy(*trim) != Fw::Status(0)) {
            delete trim;
            return Fw::Status(6);
        }
    }
    target.setTrimBrep(trim);
    // Shared: the holder of the copy forgets it before deleting the copy.
    target.mpToFace = mpToFace;
    // The target already shares the alternative at this point. Even when the thin info fails to
    // copy, the caller has to call setTrimTraitsForToFaceToNull before deleting the target, or
    // both objects would delete the alternative.
    if (mpThin != nullptr) {
        TsFwThinInfo* thin = nullptr;
        st = TsFwThinInfo::make(*mpThin, thin);
        if (st != Fw::Status(0))
            return st;
        target.setThinInfo(thin);
    } else {
        // Without this the target would keep thin info of its own although the source has none.
        target.setThinInfo(nullptr);
    }
    return Fw::Status(0);
}

Fw::Status TsFwVolWithTrimTraits::getThinThickness(DbRef<TsFwParam>& param, bool first) const
{
    DbRef__TsFwFeature feature;
    getFeature(feature);
    DbRef<TsFwVolFeatWithTrim> f(feature.id(), TsDb::kForRead);
    if (!f.isOpen())
        return Fw::Status(5000);
    return f->getThinThickness(param, first);
}

Fw::Status TsFwVolWithTrimTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    // The temporary ends with this statement; setContext copies its state into a context that the
    // record owns.
    data.setContext(TsFwComputeAsNormalContext());
    return Fw::Status(0);
}

Fw::Status TsFwVolWithTrimTraits::setProfile(const DbRef<TsFwClosedProfile2d>& profile)
{
    // The same profile, compared by id, keeps the tool body. A null on either side counts as a
    // change, so replacing null with null still drops it.
    if (!mProfile.isNull() && !profile.isNull() && mProfile.id() == profile.id())
        return Fw::Status(0);
    if (mpTrimBrep != nullptr)
        mpTrimBrep->resetToolBody();
    mProfile = profile;
    return Fw::Status(0);
}

void TsFwVolWithTrimTraits::setTrimType(int type)
{
    if (type != mTrimType)
        mTrimType = type;
}

Fw::Status TsFwVolWithTrimTraits::getTrimBrep(TsFwTrimBrep*& trim) const
{
    if (mpTrimBrep == nullptr)
        return Fw::Status(5000);
    trim = mpTrimBrep;
    return Fw::Status(0);
}

void TsFwVolWithTrimTraits::setTrimBrep(TsFwTrimBrep* trim)
{
    // Setting the object already held must not delete it. Passing null deletes the held one and
    // leaves none, whereas setTrimBrepToNull leaves it alive for its new owner.
    if (trim != mpTrimBrep)
        delete mpTrimBrep;
    mpTrimBrep = trim;
}

void TsFwVolWithTrimTraits::setTrimTraitsForToFace(TsFwVolWithTrimTraits* alternative)
{
    // As in clearOwned, an alternative that is this object itself is not deleted.
    if (alternative != mpToFace && mpToFace != this)
        delete mpToFace;
    mpToFace = alternative;
}

Fw::Status TsFwVolWithTrimTraits::getThinInfo(TsFwThinInfo*& thin) const
{
    if (mpThin == nullptr)
        return Fw::Status(5000);
    thin = mpThin;
    return Fw::Status(0);
}

void TsFwVolWithTrimTraits::setThinInfo(TsFwThinInfo* thin)
{
    if (thin != mpThin)
        delete mpThin;
    mpThin = thin;
}

Fw::Status TsFwVolWithTrimTraits::getBoundInfo(TsFwBoundInfoTsMePtrArray& array) const
{
    if (mpTrimBrep == nullptr)
        return Fw::Status(5000);
    return mpTrimBrep->getBoundInfo(array);
}

Fw::Status TsFwVolWithTrimTraits::getBoundsInfo(TsFwBoundInfo*& bound, int isFrom) const
{
    if (mpTrimBrep == nullptr)
        return Fw::Status(5000);
    return mpTrimBrep->getBoundsInfo(bound, isFrom);
}

Fw::Status TsFwVolWithTrimTraits::setBoundInfo(const TsFwBoundInfoTsMePtrArray& array)
{
    // Without a trim body the bounds are not stored and the status is still 0, unlike in the bound
    // getters.
    if (mpTrimBrep != nullptr)
        mpTrimBrep->setBoundInfo(array);
    return Fw::Status(0);
}

// The status is 0 in either case, so a caller recognises missing compute data by the null pointer.
Fw::Status TsFwVolWithTrimTraits::getComputeData(TsFwVolTrimComputeData*& data) const
{
    data = nullptr;
    if (mpTrimBrep != nullptr)
        mpTrimBrep->getComputeData(data);
    return Fw::Status(0);
}

bool TsFwVolWithTrimTraits::hasBoundsInformation() const
{
    TsFwBoundInfoTsMePtrArray bounds;
    // Both tests are needed: the status fails without a trim body, while an existing one may hold
    // no bounds.
    return getBoundInfo(bounds) == Fw::Status(0) && !bounds.empty();
}

bool TsFwVolWithTrimTraits::doesBoundsInfoHaveFaceTrim() const
{
    TsFwBoundInfoTsMePtrArray bounds;
    // The status can be ignored, because without a trim body the array stays empty and the search
    // answers false. Null entries are passed over.
    getBoundInfo(bounds);
    return std::any_of(bounds.begin(), bounds.end(), [](const TsFwBoundInfo* b) { return b && b->isAface(); });
}

bool TsFwVolWithTrimTraits::doesBoundsInfoHaveExtFaceTrim() const
{
    return mpTrimBrep != nullptr && mpTrimBrep->doesBoundsInfoHaveExtFaceTrim();
}

namespace {
// A text that is a plain decimal number, nothing else.
bool plainNumber(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    std::strtod(s, &end);
    // Nothing was read as a number, as with a text that starts with a parameter name.
    if (end == s)
        return false;
    // Trailing blanks are allowed: "12.5 " counts as plain. With "12.5*2" reading stops at the
    // asterisk, so the text is an expression.
    while (*end == ' ')
        ++end;
    return *end == '\0';
}
} // namespace

void TsFwVolWithTrimTraits::dropToolBody()
{
    if (TsFwTrimBrep* trim = trimBrep())
        trim->resetToolBody();
}

Fw::Status TsFwVolWithTrimTraits::setValueText(std::string& stored, const std::string& text, bool exact)
{
    DbRef<TsFwParamScope> scope;
    {
        // The inner block closes the part before the texts are evaluated. If the part does not
        // open, they are evaluated with a null scope.
        DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
        if (part.isOpen())
            scope = part->paramScope();
    }
    double now = 0, before = 0;
    if (Fw::Status st = TsFwParam::evaluate(now, text, scope); st != Fw::eOk)
        return st;
    // The stored text is evaluated afresh, so both values rest on the parameters as they are now.
    if (Fw::Status st = TsFwParam::evaluate(before, stored, scope); st != Fw::eOk)
        return st;
    const bool same = exact ? now == before : std::fabs(now - before) <= resabs;
    // With "10" stored, "10.0" changes nothing. A parameter name whose value is 10 replaces the
    // stored text but keeps the tool body, while "12" replaces the text and drops the tool body.
    // Texts that differ only in case count as the same.
    if (same && ((plainNumber(text) && plainNumber(stored)) || strcasecmp(text.c_str(), stored.c_str()) == 0))
        return Fw::eOk;
    if (!same)
        dropToolBody();
    // The caller may pass the stored string itself as the new text.
    if (&stored != &text)
        stored = text;
    return Fw::eOk;
}

Fw::Status TsFwVolWithTrimTraits::newFeatureStatus() const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    return f.isNull() ? Fw::Status(3) : Fw::eOk;
}

void TsFwVolWithTrimTraits::resetFromFeature()
{
    // Read first, so that the answer is the one from before the defaults are restored.
    const int rollback = isRollbackMode();
    setToDefault();
    DbRef__TsFwFeature f;
    getFeature(f);
    if (f.isNull())
        return;
    DbRef<TsFwVolFeatWithTrim> feature(f.id(), TsDb::kForRead);
    if (!feature.isOpen() || TsFwVolFeatWithTrim::cast(feature.get()) == nullptr)
        return;
    const Fw::Status st = feature->getTraits(*this, 0);
    // The feature is let go here so that the model update does not run while this method still
    // holds it open for reading.
    feature.release();
    // The model is updated only when the feature's values were read back successfully.
    if (st == Fw::eOk && rollback) {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(tsrnCurrentDatabase()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->updateModel(1, 1, nullptr);
    }
}

Fw::Status TsFwVolWithTrimTraits::getFeatureParam(Fw::Status (TsFwVolFeatWithTrim::*get)(DbRef<TsFwParam>&) const,
                                                  DbRef<TsFwParam>& param) const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    DbRef<TsFwVolFeatWithTrim> feature(f.id(), TsDb::kForRead);
    // The class is checked before the call because the getter may be applied only to a
    // trimmed-volume feature.
    if (!feature.isOpen() || TsFwVolFeatWithTrim::cast(feature.get()) == nullptr)
        return Fw::eGenericError;
    // The pointer to member lets one method serve several parameter getters; a virtual getter
    // still reaches the override of the feature's own class.
    return (feature.get()->*get)(param);
}
