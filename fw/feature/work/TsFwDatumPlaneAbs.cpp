/*
 * Keeps a plane that is given as numbers, a root point and a normal, and is not derived from other
 * geometry. The constructor, setPlane, replicateFrom and dwgInFields fill these members;
 * placedPlane reads them back as a kernel plane. Both filer methods run the base class first and
 * then handle the same fields in the same order, so a change to one needs the same change in the
 * other.
 */
#include "feature/work/TsFwDatumPlaneAbs.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwDatumPlaneAbs, TsFwDatumPlane, "FWDATUMPLANEABS")

namespace {
bool filesGeometry(const TsDbDwgFiler* filer)
{
    // Writer and reader both ask this, so they agree on whether the extra fields are present.
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

// Any non-zero flag counts as set: flag1 = 7 with flag2 = 0 gives mFlags 1, and both set give 3.
TsFwDatumPlaneAbs::TsFwDatumPlaneAbs(const DbRef__TsFwPart& part, const plane& p, int method, int flag1, int flag2)
    : TsFwDatumPlane(part, flag1, flag2), mRoot(p.root_point), mNormal(p.normal), mMethod(method),
      mFlags((flag1 != 0 ? 1 : 0) | (flag2 != 0 ? 2 : 0))
{}

Fw::Status TsFwDatumPlaneAbs::setPlane(const plane& p)
{
    const vector n = p.normal;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p.root_point.coordinate(i)) || !std::isfinite(i == 0 ? n.x() : i == 1 ? n.y() : n.z()))
            return Fw::eBadInput;
    if (!(n.len() > 0.0))
        return Fw::eBadInput;
    assertWriteEnabled();
    mRoot = p.root_point;
    mNormal = n;
    return Fw::eOk;
}

bool TsFwDatumPlaneAbs::placedPlane(plane& out) const
{
    assertReadEnabled();
    // Written as a negated test so that a NaN length also gives no plane.
    if (!(mNormal.len() > 0.0))
        return false;
    out = plane(mRoot, unit_vector(mNormal));
    return true;
}

int TsFwDatumPlaneAbs::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwDatumPlane::replicateFrom(source, resolver);
    const auto* abs = TsFwDatumPlaneAbs::cast(&source);
    // A source of another class gets only the base class's copy, and the base status is returned.
    if (st != TsMe::eOk || abs == nullptr)
        return st;
    // Not filed through the clone: the placement is copied here.
    mRoot = abs->mRoot;
    mNormal = abs->mNormal;
    mMethod = abs->mMethod;
    mFlags = abs->mFlags;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDatumPlaneAbs::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumPlane::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesGeometry(filer))
        return es;
    for (int i = 0; i < 3; ++i)
        filer->writeDouble(mRoot.coordinate(i));
    filer->writeDouble(mNormal.x());
    filer->writeDouble(mNormal.y());
    filer->writeDouble(mNormal.z());
    filer->writeInt32(mMethod);
    filer->writeInt32(mFlags);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumPlaneAbs::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumPlane::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesGeometry(filer))
        return es;
    // Read into locals first, so a failed or non-finite read leaves the placement as it was.
    double v[6] = {};
    std::int32_t method = 0, flags = 0;
    for (double& d : v)
        filer->readDouble(&d);
    filer->readInt32(&method);
    filer->readInt32(&flags);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    for (double d : v)
        if (!std::isfinite(d)) {
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return filer->filerStatus();
        }
    mRoot = position(v[0], v[1], v[2]);
    mNormal = vector(v[3], v[4], v[5]);
    mMethod = method;
    mFlags = flags;
    if (filer->filerType() == TsDb::kFileFiler)
        keepLoadedPlane();
    return Tsrn::eOk;
}
