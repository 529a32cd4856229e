/*
 * Holds a parameter range whose two ends are switched on or off by separate flags. The set()
 * overloads write bounds and flags together, and each query checks a flag before it uses the bound
 * behind it. The tolerance widens the membership and equality tests but plays no part in clamping.
 */
#include <tsge/TsGeInterval.h>

#include <algorithm>
#include <cmath>

TsGeInterval::TsGeInterval(double lower, double upper, double tol) : mTol(tol) { set(lower, upper); }
TsGeInterval::TsGeInterval(bool boundedBelow, double bound, double tol) : mTol(tol) { set(boundedBelow, bound); }

TsGeInterval& TsGeInterval::set(double lower, double upper)
{
    // Arguments in the wrong order are swapped, so set(5, 2) stores 2 to 5.
    mLower = std::min(lower, upper);
    mUpper = std::max(lower, upper);
    mBoundedBelow = mBoundedAbove = true;
    return *this;
}

TsGeInterval& TsGeInterval::set(bool boundedBelow, double bound)
{
    // The open side gets the same number as the bounded one, so callers must read the flags, not
    // just getBounds().
    mLower = mUpper = bound;
    mBoundedBelow = boundedBelow;
    mBoundedAbove = !boundedBelow;
    return *this;
}

TsGeInterval& TsGeInterval::set()
{
    mLower = mUpper = 0.0;
    mBoundedBelow = mBoundedAbove = false;
    return *this;
}

double TsGeInterval::length() const
{
    return isBounded() ? mUpper - mLower : -1.0;
}

bool TsGeInterval::contains(double value) const
{
    if (mBoundedBelow && value < mLower - mTol)
        return false;
    if (mBoundedAbove && value > mUpper + mTol)
        return false;
    return true;
}

double TsGeInterval::clamp(double value) const
{
    // No tolerance here: a value just outside that contains() accepts is still moved onto the
    // bound.
    if (mBoundedBelow && value < mLower)
        return mLower;
    if (mBoundedAbove && value > mUpper)
        return mUpper;
    return value;
}

bool TsGeInterval::isEqualAtLower(double value) const
{
    return mBoundedBelow && std::fabs(value - mLower) <= mTol;
}

bool TsGeInterval::isEqualAtUpper(double value) const
{
    return mBoundedAbove && std::fabs(value - mUpper) <= mTol;
}

bool TsGeInterval::operator==(const TsGeInterval& o) const
{
    if (mBoundedBelow != o.mBoundedBelow || mBoundedAbove != o.mBoundedAbove)
        return false;
    // Uses this object's tolerance, not o's, so a == b and b == a can differ.
    if (mBoundedBelow && std::fabs(mLower - o.mLower) > mTol)
        return false;
    if (mBoundedAbove && std::fabs(mUpper - o.mUpper) > mTol)
        return false;
    return true;
}
