#include "feature/work/TsFwDatumAxisAbs.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwDatumAxisAbs, TsFwDatumAxis, "FWDATUMAXISABS")

namespace {
bool filesGeometry(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwDatumAxisAbs::TsFwDatumAxisAbs(const DbRef__TsFwPart& part, const straight& axis, int flag1, int flag2)
    : TsFwDatumAxis(part, 0, true), mRoot(axis.root_point), mDirection(axis.direction),
      mFlags((flag1 != 0 ? 1 : 0) | (flag2 != 0 ? 2 : 0))
{}

bool TsFwDatumAxisAbs::getAxis(straight& axis) const
{
    assertReadEnabled();
    if (!(mDirection.len() > 0.0))
        return false;
    axis = straight(mRoot, unit_vector(mDirection));
    return true;
}

Tsrn::ErrorStatus TsFwDatumAxisAbs::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesGeometry(filer))
        return es;
    for (int i = 0; i < 3; ++i)
        filer->writeDouble(mRoot.coordinate(i));
    filer->writeDouble(mDirection.x());
    filer->writeDouble(mDirection.y());
    filer->writeDouble(mDirection.z());
    filer->writeInt32(mFlags);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumAxisAbs::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesGeometry(filer))
        return es;
    double v[6] = {};
    std::int32_t flags = 0;
    for (double& d : v)
        filer->readDouble(&d);
    filer->readInt32(&flags);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    for (double d : v)
        if (!std::isfinite(d)) {
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return filer->filerStatus();
        }
    mRoot = position(v[0], v[1], v[2]);
    mDirection = vector(v[3], v[4], v[5]);
    mFlags = flags;
    return Tsrn::eOk;
}
