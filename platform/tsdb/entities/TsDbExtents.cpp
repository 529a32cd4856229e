/*
 * Grows a box point by point, with mEmpty deciding whether the stored corners mean anything, so
 * the operations that read the box test it first.
 */
#include <tsdb/entities/TsDbExtents.h>

#include <algorithm>

// Going through addPoint sorts the corners on each axis, so they may come in any order; set
// refuses such input instead.
TsDbExtents::TsDbExtents(const TsGePoint3d& minPoint, const TsGePoint3d& maxPoint)
{
    addPoint(minPoint);
    addPoint(maxPoint);
}

Tsrn::ErrorStatus TsDbExtents::set(const TsGePoint3d& minPoint, const TsGePoint3d& maxPoint)
{
    if (minPoint.x > maxPoint.x || minPoint.y > maxPoint.y || minPoint.z > maxPoint.z)
        return Tsrn::eInvalidExtents;
    mMin = minPoint;
    mMax = maxPoint;
    mEmpty = false;
    return Tsrn::eOk;
}

void TsDbExtents::addPoint(const TsGePoint3d& p)
{
    if (mEmpty) {
        mMin = mMax = p;
        mEmpty = false;
        return;
    }
    for (unsigned i = 0; i < 3; ++i) {
        mMin[i] = std::min(mMin[i], p[i]);
        mMax[i] = std::max(mMax[i], p[i]);
    }
}

void TsDbExtents::addExt(const TsDbExtents& other)
{
    if (other.mEmpty)
        return;
    addPoint(other.mMin);
    addPoint(other.mMax);
}

// Joins the box with a copy of itself shifted by v, so it grows only towards v: 0..1 with +2
// becomes 0..3.
void TsDbExtents::expandBy(const TsGeVector3d& v)
{
    if (mEmpty)
        return;
    addPoint(mMin + v);
    addPoint(mMax + v);
}

void TsDbExtents::transformBy(const TsGeMatrix3d& m)
{
    if (mEmpty)
        return;
    // The corners are copied first because addPoint, starting again from empty, overwrites mMin
    // and mMax. Bits 0, 1 and 2 of i choose the high x, y and z.
    const TsGePoint3d lo = mMin, hi = mMax;
    mEmpty = true;
    for (int i = 0; i < 8; ++i)
        addPoint(m * TsGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
}

bool TsDbExtents::contains(const TsGePoint3d& p, double tol) const
{
    if (mEmpty)
        return false;
    for (unsigned i = 0; i < 3; ++i)
        if (p[i] < mMin[i] - tol || p[i] > mMax[i] + tol)
            return false;
    return true;
}
