/*
 * Stores a coordinate system's origin, axes and axis length as plain values in the display itself.
 * setSystem, copyFrom and dwgInFields replace the values, and the filer methods carry them after
 * the base class's fields in one shared order. Numbers from setSystem or a filer must be finite
 * before any member changes.
 */
#include "feature/work/TsFwDatumSystemDisplay.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwDatumSystemDisplay, TsFwDatumDisplay, "DATUMSYSTEMDISPLAY");

namespace {
bool carriesSystem(const TsDbDwgFiler* filer)
{
    // Both filer methods use this test, so a record is read with the same fields it was written
    // with.
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

Tsrn::ErrorStatus TsFwDatumSystemDisplay::setSystem(const TsGePoint3d& origin, const TsGeVector3d& x,
                                                    const TsGeVector3d& y, const TsGeVector3d& z, double axisLength)
{
    // Only finiteness is tested: the axes are stored as given, neither normalised nor checked for
    // being perpendicular.
    if (!finite(origin) || !finite(x) || !finite(y) || !finite(z) || !std::isfinite(axisLength))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mOrigin = origin;
    mXAxis = x;
    mYAxis = y;
    mZAxis = z;
    mAxisLength = axisLength;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDatumSystemDisplay::copyFrom(const TsRxObject* other)
{
    TsFwDatumDisplay::copyFrom(other);
    // An object of another class passes only through the base copy, and the system here stays as
    // it was.
    if (const TsFwDatumSystemDisplay* d = TsFwDatumSystemDisplay::cast(other)) {
        mOrigin = d->mOrigin;
        mAxisLength = d->mAxisLength;
        mXAxis = d->mXAxis;
        mYAxis = d->mYAxis;
        mZAxis = d->mZAxis;
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDatumSystemDisplay::dwgOutFields(TsDbDwgFiler* filer) const
{
    TsFwDatumDisplay::dwgOutFields(filer);
    if (carriesSystem(filer)) {
        filer->writePoint3d(mOrigin);
        filer->writeVector3d(mXAxis);
        filer->writeVector3d(mYAxis);
        filer->writeVector3d(mZAxis);
        filer->writeDouble(mAxisLength);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumSystemDisplay::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumDisplay::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // For other filers the record ends with the base fields, so reading on would run past them.
    if (!carriesSystem(filer))
        return filer->filerStatus();
    TsGePoint3d origin;
    TsGeVector3d x, y, z;
    double length = 1.0;
    filer->readPoint3d(&origin);
    filer->readVector3d(&x);
    filer->readVector3d(&y);
    filer->readVector3d(&z);
    filer->readDouble(&length);
    // The status is tested once after all five reads; the locals keep a partial read out of the
    // members.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Damaged numbers leave the system as it was.
    if (!finite(origin) || !finite(x) || !finite(y) || !finite(z) || !std::isfinite(length))
        return Tsrn::eInvalidInput;
    mOrigin = origin;
    mXAxis = x;
    mYAxis = y;
    mZAxis = z;
    mAxisLength = length;
    return Tsrn::eOk;
}
