/*
 * Caches the B-spline of a model edge next to the status of the compute that looked for it.
 * compute() fills the cache through the base curve id, getTarget() hands it out only while the
 * status is eOk, and transformBy() moves it without a new compute. File and undo filers carry
 * status and curve, so a restored id can answer at once.
 */
#include "TsFwSplineId.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/FwArrayInstance.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwSplineId, TsFwCurveId, "FWSPLINEID");

namespace {

bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

} // namespace

Fw::Status TsFwSplineId::getTarget(const intcurve*& spline) const
{
    spline = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    // mSpline may still hold the curve of an earlier compute after a later one failed, so the
    // status decides and not the pointer. The pointer handed out stays owned by the cache.
    if (mStatus == Fw::eOk)
        spline = mSpline.get();
    return mStatus;
}

Fw::Status TsFwSplineId::compute(const TsFwComputeContext& ctx)
{
    if ((mStatus = TsFwCurveId::compute(ctx)) != Fw::eOk)
        return mStatus;
    CURVE* curve = nullptr;
    if ((mStatus = TsFwCurveId::getTarget(curve)) != Fw::eOk)
        return mStatus;
    if (curve == nullptr || curve->equation().type() != intcurve_type)
        return mStatus = FwDepId::eNotFound;
    // The id keeps its own intcurve object, so the cache does not point into the model's CURVE.
    mSpline = std::make_shared<intcurve>(static_cast<const intcurve&>(curve->equation()));
    return mStatus = Fw::eOk;
}

Fw::Status TsFwSplineId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    if (mSpline) {
        // Replicas can share this curve, so a copy is moved and swapped in. Changing it in place
        // would move the others' curve as well.
        auto moved = std::make_shared<intcurve>(*mSpline);
        *moved *= FwDepId::kernelTransf(xform);
        mSpline = std::move(moved);
    }
    return Fw::eOk;
}

void TsFwSplineId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwCurveId::copyReplicaFields(source, resolver);
    if (const auto* s = TsFwSplineId::cast(&source)) {
        mSpline = s->mSpline;
        mStatus = s->mStatus;
    }
}

Tsrn::ErrorStatus TsFwSplineId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwCurveId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !plainFiler(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // A failed compute leaves no curve on file.
    const bool withCurve = mStatus == Fw::eOk && mSpline;
    // The status tells the reader whether a curve follows. If it is eOk but no curve is held,
    // eNotFound is written, since a 0 would make the reader expect one.
    filer->writeInt32(static_cast<std::int32_t>(withCurve ? Fw::eOk : (mStatus == Fw::eOk ? FwDepId::eNotFound : mStatus)));
    if (withCurve)
        FwAcisUtil::writeIntcurve(*mSpline, filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSplineId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwCurveId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !plainFiler(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    std::int32_t status = 0;
    filer->readInt32(&status);
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // A status no compute answers is damage.
    if (status != 0 && !(status >= 5000 && status < 6000)) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    std::shared_ptr<const intcurve> spline;
    if (status == 0) {
        intcurve* read = nullptr;
        FwAcisUtil::readIntcurve(read, filer);
        // Until the shared pointer takes it over, the curve read belongs to this method and must
        // be deleted on failure. A clean filer with no curve also counts as corrupt, because
        // status 0 promised one.
        if ((es = filer->filerStatus()) != Tsrn::eOk || read == nullptr) {
            delete read;
            if (es == Tsrn::eOk)
                filer->setFilerStatus(es = Tsrn::eDwgObjectCorrupt);
            return es;
        }
        spline.reset(read);
    }
    // Replaced together once everything has been read. For a failed status the local is empty,
    // which drops the old curve.
    mSpline = std::move(spline);
    mStatus = static_cast<Fw::Status>(status);
    return Tsrn::eOk;
}
