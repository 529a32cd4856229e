/*
 * Turns a stored root and direction into a kernel line and files the pair as six doubles, root
 * first.
 */
#include "feature/work/FwAxisLine.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

bool FwAxisLine::get(straight& axis) const
{
    // The negated comparison refuses a NaN length as well as zero, and `axis` is then left alone.
    if (!(direction.len() > 0.0))
        return false;
    axis = straight(root, unit_vector(direction));
    return true;
}

void FwAxisLine::write(TsDbDwgFiler* filer) const
{
    for (int i = 0; i < 3; ++i)
        filer->writeDouble(root.coordinate(i));
    filer->writeDouble(direction.x());
    filer->writeDouble(direction.y());
    filer->writeDouble(direction.z());
}

bool FwAxisLine::read(TsDbDwgFiler* filer, FwAxisLine& out)
{
    double v[6] = {};
    for (double& d : v)
        filer->readDouble(&d);
    if (filer->filerStatus() != Tsrn::eOk)
        return false;
    // All six values are checked before `out` is touched, so a bad last number cannot leave a
    // half-read line.
    for (double d : v)
        if (!std::isfinite(d)) {
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return false;
        }
    out.root = position(v[0], v[1], v[2]);
    out.direction = vector(v[3], v[4], v[5]);
    return true;
}

bool FwAxisLine::filesGeometry(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
