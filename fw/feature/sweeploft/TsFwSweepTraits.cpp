/*
 * Moves a sweep's path, draft and method between a command and the edited feature. Setting a
 * different path or method drops the cached tool body, and apply() passes the whole set to the
 * feature. Both fit checks get the profile's plane and the path's start and tangent through one
 * helper, then apply their own dot-product test. When both kinds of path are set, the 3D one
 * supplies the start and tangent, while closure is read from the 2D one.
 */
#include "feature/sweeploft/TsFwSweepTraits.h"

#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/TsFwBasicSweep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwPath2d.h"

#include <gkr/api.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>
#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwSweepTraits, TsFwVolWithTrimTraits)

namespace {
// -89 and 89 degrees.
constexpr double kDraftLimit = 1.5533430342749535;
} // namespace

TsFwSweepTraits::TsFwSweepTraits() { setToDefault(); }

TsFwSweepTraits::TsFwSweepTraits(const DbRef__TsFwPart& part, int mode) : TsFwVolWithTrimTraits(part, mode)
{
    // During construction this call resolves to this class's version, which runs the base defaults
    // itself.
    setToDefault();
}

void TsFwSweepTraits::setToDefault()
{
    // The base defaults go first, so the sweep's feature type and values set below are the ones
    // that stand.
    TsFwVolWithTrimTraits::setToDefault();
    setVolumeFeatureType(kSweep);
    mPath = DbRef<TsFwPath2d>();
    mPath3d = DbRef<TsFwPath3dFeat>();
    mDraft = "0.0";
    mMethod = kNormal;
}

void TsFwSweepTraits::setPath(const DbRef<TsFwPath2d>& path)
{
    // Paths compare by object id, so setting the same path again keeps the cached body. The test
    // must come before the assignment, which would make the ids equal.
    if (path.id() != mPath.id())
        dropToolBody();
    mPath = path;
}

void TsFwSweepTraits::setPath3d(const DbRef<TsFwPath3dFeat>& path)
{
    if (path.id() != mPath3d.id())
        dropToolBody();
    mPath3d = path;
}

// Drafts compare within the kernel's resolution.
Fw::Status TsFwSweepTraits::setDraftAngle(const std::string& text) { return setValueText(mDraft, text, false); }

Fw::Status TsFwSweepTraits::getDraftAngle(DbRef<TsFwParam>& draft) const
{
    return getFeatureParam(&TsFwVolFeatWithTrim::getDraftAngle, draft);
}

void TsFwSweepTraits::setSweepMethod(SweepMethod method)
{
    if (method == mMethod)
        return;
    dropToolBody();
    mMethod = method;
}

void TsFwSweepTraits::getMinMaxDraftAngleValues(double& min, double& max)
{
    min = -kDraftLimit;
    max = kDraftLimit;
}

Fw::Status TsFwSweepTraits::getPathStart(position& start, unit_vector& tangent) const
{
    if (!mPath3d.isNull()) {
        const auto* open = TsFwPath3dFeat::cast(tsmePeekObject(mPath3d.id()));
        // Declared outside the branch below because open may point into the object it holds, which
        // must stay open until both path calls are done.
        DbRef<TsFwPath3dFeat> holder;
        if (open == nullptr || !open->isReadEnabled()) {
            holder.setId(mPath3d.id());
            if (holder.open(TsDb::kForRead) != Tsrn::eOk)
                return Fw::eGenericError;
            open = holder.get();
        }
        // A path that cannot give its tangent is not asked for its start.
        if (Fw::Status st = open->getPathStartTangentVector(tangent); st != Fw::eOk)
            return st;
        return open->getPathStart(start);
    }
    if (mPath.isNull())
        return Fw::eGenericError;
    // The access must outlive the call on path, since path points at the object it gives.
    TsMeWriteAccess access(mPath.id());
    auto* path = TsFwPath2d::cast(access.object());
    if (path == nullptr)
        return Fw::eGenericError;
    return path->getPathStart(start, &tangent);
}

bool TsFwSweepTraits::profilePlaneAndPathStart(plane& pl, position& start, unit_vector& tangent,
                                               ViolationDesc& why) const
{
    // The order matters: the profile is tested for null before its plane is asked for. On success
    // why is left alone, so both callers clear it first.
    if (profile().isNull() || TsFwBasicRevolution::profilePlane(profile(), pl) != Fw::eOk ||
        getPathStart(start, tangent) != Fw::eOk) {
        why = kNoPlaneOrStart;
        return false;
    }
    return true;
}

bool TsFwSweepTraits::isStartPointValidForPlaneOfProfile(ViolationDesc& why) const
{
    why = kNoViolation;
    plane pl;
    position start;
    unit_vector tangent;
    if (!profilePlaneAndPathStart(pl, start, tangent, why))
        return false;
    // The dot product with the unit normal is the signed distance from the plane. With root
    // (0,0,0) and normal (0,0,1), a start at (5,2,0.5) gives 0.5 and is refused, while (5,2,0)
    // gives 0 and passes.
    if (std::fabs((start - pl.root_point) % pl.normal) > resabs) {
        why = kStartNotOnPlane;
        return false;
    }
    return true;
}

bool TsFwSweepTraits::isProfilePlaneNormalPerpToStartTangent(ViolationDesc& why) const
{
    why = kNoViolation;
    plane pl;
    position start;
    unit_vector tangent;
    if (!profilePlaneAndPathStart(pl, start, tangent, why))
        return false;
    // For unit vectors this is the cosine of the angle between them. Normal (0,0,1) with tangent
    // (1,0,0) gives 0 and is refused; tangent (0,0,-1) gives 1 after fabs, so either direction
    // along the normal passes.
    if (std::fabs(pl.normal % tangent) < resnor) {
        why = kNormalAcrossTangent;
        return false;
    }
    return true;
}

int TsFwSweepTraits::closed() const
{
    if (!mPath.isNull()) {
        DbRef<TsFwPath2d> p(mPath.id(), TsDb::kForRead);
        const auto* open = TsFwPath2d::cast(tsmePeekObject(mPath.id()));
        if (open != nullptr && open->isReadEnabled())
            return open->closed();
        return p.isOpen() ? p->closed() : 0;
    }
    if (!mPath3d.isNull()) {
        const auto* open = TsFwPath3dFeat::cast(tsmePeekObject(mPath3d.id()));
        if (open != nullptr && open->isReadEnabled())
            return open->isClosed();
        DbRef<TsFwPath3dFeat> p(mPath3d.id(), TsDb::kForRead);
        // A path that cannot be opened counts as not closed.
        return p.isOpen() ? p->isClosed() : 0;
    }
    return 0;
}

Fw::Status TsFwSweepTraits::getStartDirection(unit_vector& dir) const
{
    position start;
    return getPathStart(start, dir);
}

Fw::Status TsFwSweepTraits::apply() const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    if (f.isNull())
        return Fw::Status(3);
    TsMeWriteAccess access(f.id());
    auto* feature = TsFwVolFeatWithTrim::cast(access.object());
    if (feature == nullptr)
        return Fw::Status(3);
    return feature->apply(*this, 0);
}

void TsFwSweepTraits::reset() { resetFromFeature(); }

Fw::Status TsFwSweepTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwSweepTraits;
    // The pointer is handed out before the copy is filled, so the caller owns the object even when
    // filling it fails. With status 6 it is null.
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwSweepTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
    // A target of another traits type gets the base values alone and still reports success;
    // copying onto itself stops here too.
    auto* t = dynamic_cast<TsFwSweepTraits*>(&target);
    if (t == nullptr || t == this)
        return Fw::eOk;
    t->mPath = mPath;
    t->mPath3d = mPath3d;
    t->mDraft = mDraft;
    t->mMethod = mMethod;
    return Fw::eOk;
}

Fw::Status TsFwSweepTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeToolBody(data); st != Fw::eOk)
        return st;
    return TsFwBasicSweep::makeToolBodyFromTraits(*this, data);
}
