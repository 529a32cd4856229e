/*
 * Keeps an axis-aligned box as two corners and an empty flag; the corners mean something only
 * while mEmpty is false. Growth by points, boxes and transformed corners goes through
 * extend(point), which starts the box at the first point. The two queries widen the limits by
 * tol.equalPoint(), and an empty box contains nothing and is disjoint from everything.
 */
#include <tsge/TsGeBoundBlock3d.h>

#include <algorithm>

TsGeBoundBlock3d& TsGeBoundBlock3d::set(const TsGePoint3d& p1, const TsGePoint3d& p2)
{
    mEmpty = true;
    extend(p1);
    return extend(p2);
}

TsGeBoundBlock3d& TsGeBoundBlock3d::extend(const TsGePoint3d& p)
{
    if (mEmpty) {
        mMin = mMax = p;
        mEmpty = false;
        return *this;
    }
    for (unsigned i = 0; i < 3; ++i) {
        mMin[i] = std::min(mMin[i], p[i]);
        mMax[i] = std::max(mMax[i], p[i]);
    }
    return *this;
}

TsGeBoundBlock3d& TsGeBoundBlock3d::extend(const TsGeBoundBlock3d& b)
{
    if (b.mEmpty)
        return *this;
    extend(b.mMin);
    return extend(b.mMax);
}

TsGeBoundBlock3d& TsGeBoundBlock3d::swell(double delta)
{
    if (mEmpty)
        return *this;
    mMin -= TsGeVector3d(delta, delta, delta);
    mMax += TsGeVector3d(delta, delta, delta);
    return *this;
}

TsGeBoundBlock3d& TsGeBoundBlock3d::transformBy(const TsGeMatrix3d& m)
{
    if (mEmpty)
        return *this;
    const TsGePoint3d lo = mMin, hi = mMax;
    mEmpty = true;
    // Bits 0, 1 and 2 of i choose the high x, y and z: i = 5 gives (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i)
        extend(m * TsGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
    return *this;
}

bool TsGeBoundBlock3d::contains(const TsGePoint3d& p, const TsGeTol& tol) const
{
    if (mEmpty)
        return false;
    for (unsigned i = 0; i < 3; ++i)
        if (p[i] < mMin[i] - tol.equalPoint() || p[i] > mMax[i] + tol.equalPoint())
            return false;
    return true;
}

bool TsGeBoundBlock3d::isDisjoint(const TsGeBoundBlock3d& b, const TsGeTol& tol) const
{
    if (mEmpty || b.mEmpty)
        return true;
    // One separating axis is enough; boxes that merely touch are not disjoint.
    for (unsigned i = 0; i < 3; ++i)
        if (b.mMax[i] < mMin[i] - tol.equalPoint() || b.mMin[i] > mMax[i] + tol.equalPoint())
            return true;
    return false;
}
