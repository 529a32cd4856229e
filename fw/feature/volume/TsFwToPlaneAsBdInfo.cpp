/*
 * Keeps one termination bound in step with the datum plane it refers to: linking the plane to a
 * feature, filing it, cloning it and comparing it. The plane reference, the candidate count and
 * the chosen index form one record, so copying, filing and comparison treat them together.
 * installInFeat makes the dependency and unInstallInFeat removes it and forgets the plane. The two
 * dwg methods mirror each other field by field.
 */
#include "feature/volume/TsFwToPlaneAsBdInfo.h"

#include "feature/volume/TsFwVolFeatWithTrim.h"

#include "app/TsFwVersion.h"
#include "feature/work/TsFwDatumPlane.h"

#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

namespace {
// Candidate bytes are filed from this modeller version on.
const TsFwVersion kCandidatesFiled(5, 0, 0, 1);
} // namespace

// The plane is asked for through the virtual getAsDPlane, so the source may be another kind of
// bound. Candidates are taken only from a source that is itself a plane bound; otherwise the
// target keeps those it had.
Fw::Status TsFwToPlaneAsBdInfo::make(const TsFwBoundInfo& source, TsFwToPlaneAsBdInfo*& target)
{
    if (target == nullptr)
        return Fw::Status(5000);
    DbRef<TsFwDatumPlane> plane;
    source.getAsDPlane(plane);
    target->mPlane = plane;
    target->mFlags = source.flags();
    if (const auto* p = dynamic_cast<const TsFwToPlaneAsBdInfo*>(&source)) {
        target->mCandidates = p->mCandidates;
        target->mIndex = p->mIndex;
    }
    return Fw::Status(0);
}

void TsFwToPlaneAsBdInfo::setCandidates(int count, int index)
{
    // Both values are held and filed as one signed byte, so they must stay within -128 to 127.
    mCandidates = static_cast<std::int8_t>(count);
    mIndex = static_cast<std::int8_t>(index);
}

Fw::Status TsFwToPlaneAsBdInfo::installInFeat(DbRef<TsFwVolFeatWithTrim>& feature)
{
    DbRef<TsFwDepNode> node(mPlane.id());
    const Fw::Status st = TsFwVolFeatWithTrim::connect(feature, node);
    // A failed connect leaves before setToPhysical, so the bound is marked only once the
    // dependency exists.
    if (st != Fw::Status(0))
        return st;
    setToPhysical();
    return Fw::Status(0);
}

Fw::Status TsFwToPlaneAsBdInfo::unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature)
{
    // A null plane has no connection to undo. The reference is cleared only after the disconnect
    // has succeeded, so a failure leaves the bound still naming its plane.
    if (!mPlane.isNull()) {
        TsMeWriteAccess access(feature.id());
        auto* self = TsMeDGrNode::cast(access.object());
        if (self == nullptr)
            return Fw::Status(5000);
        if (self->disconnectNode(DbRef<TsMeDGrNode>(mPlane.id())) != 0)
            return Fw::Status(5000);
    }
    mPlane = DbRef<TsFwDatumPlane>();
    return Fw::Status(0);
}

Tsrn::ErrorStatus TsFwToPlaneAsBdInfo::dwgOutFields(TsDbDwgFiler* filer) const
{
    TsFwBoundInfo::dwgOutFields(filer);
    if (!files(filer))
        return filer->filerStatus();
    // This order, plane then count then index, is the one dwgInFields reads back; change both
    // together.
    mPlane.dwgOutFields(filer, 0);
    filer->writeInt8(mCandidates);
    filer->writeInt8(mIndex);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwToPlaneAsBdInfo::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    TsFwBoundInfo::dwgInFields(filer, version);
    if (!files(filer))
        return filer->filerStatus();
    mPlane.dwgInFields(filer, 0);
    if (filer->filerType() == TsDb::kUndoFiler || !(version < kCandidatesFiled)) {
        filer->readInt8(&mCandidates);
        filer->readInt8(&mIndex);
    }
    return filer->filerStatus();
}

void TsFwToPlaneAsBdInfo::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    if (!mPlane.isNull())
        set.add(mPlane.id());
}

Fw::Status TsFwToPlaneAsBdInfo::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwBoundInfo* source, int flag)
{
    TsFwBoundInfo::replicateNode(resolveDb, source, flag);
    const auto* from = dynamic_cast<const TsFwToPlaneAsBdInfo*>(source);
    if (from != nullptr) {
        mCandidates = from->mCandidates;
        mIndex = from->mIndex;
    }
    // With a nonzero flag only the base part and the candidates are taken over; the plane
    // reference stays as it was.
    if (flag != 0)
        return Fw::Status(0);
    if (from != nullptr && from != this)
        mPlane = from->mPlane;
    DbRef<TsMeDGrNode> old(mPlane.id(), TsDb::kForRead);
    if (!old.isOpen() || resolveDb == nullptr)
        return Fw::Status(15);
    // The source's plane serves as the key to its replica, and the bound is then pointed at the
    // replica. That is why mPlane is first set to the original.
    const DbRef<TsMeDGrNode> replica = resolveDb->refNewNode(DbRef<TsMeDGrNode>(mPlane.id()), 0);
    mPlane.setId(replica.id());
    return Fw::Status(0);
}

Fw::Status TsFwToPlaneAsBdInfo::getAsDPlane(DbRef<TsFwDatumPlane>& plane) const
{
    plane = mPlane;
    return Fw::Status(0);
}

int TsFwToPlaneAsBdInfo::isEqualTo(const TsFwBoundInfo& other) const
{
    const auto* p = dynamic_cast<const TsFwToPlaneAsBdInfo*>(&other);
    if (p == nullptr || other.isAface())
        return 0;
    // The candidates count too: two bounds on the same plane with chosen indices 0 and 1 are not
    // equal.
    return mPlane.id() == p->mPlane.id() && mCandidates == p->mCandidates && mIndex == p->mIndex ? 1 : 0;
}
