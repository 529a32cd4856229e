/*
 * Keeps a logical length apart from the allocated slots, so that growing and shrinking seldom
 * allocate.
 */
#include "feature/TsFwFeatureIdTsMeValArray.h"

int TsFwFeatureIdTsMeValArray::append(const TsFwFeatureId& id)
{
    if (mLength == physicalLength())
        setPhysicalLength(mLength < 8 ? 8 : mLength * 2);
    mSlots[static_cast<std::size_t>(mLength)] = id;
    return mLength++;
}

void TsFwFeatureIdTsMeValArray::setPhysicalLength(int n)
{
    if (n > physicalLength())
        mSlots.resize(static_cast<std::size_t>(n));
}

void TsFwFeatureIdTsMeValArray::setLogicalLength(int n)
{
    if (n < 0)
        n = 0;
    setPhysicalLength(n);
    // Shortening leaves the old ids in their slots, and lengthening again brings them back unless
    // clearUnusedSlots ran in between.
    mLength = n;
}

bool TsFwFeatureIdTsMeValArray::removeAt(int index)
{
    if (mSlots.empty() || index < 0 || index >= mLength)
        return false;
    for (int i = index; i + 1 < mLength; ++i)
        mSlots[static_cast<std::size_t>(i)] = mSlots[static_cast<std::size_t>(i + 1)];
    // Without this reset the last id would remain twice.
    mSlots[static_cast<std::size_t>(mLength - 1)] = TsFwFeatureId();
    --mLength;
    return true;
}

void TsFwFeatureIdTsMeValArray::clearUnusedSlots()
{
    for (int i = mLength; i < physicalLength(); ++i)
        mSlots[static_cast<std::size_t>(i)] = TsFwFeatureId();
}
