/*
 * Carries an instance number through the comparing, copying and filing of a parent link. Each
 * operation lets the base class do its part first and then adds the number. Matching with == is
 * loose, while isExactlyEqualTo and compare take the number literally.
 */
#include "feature/TsFwArrayParentFeatureId.h"

#include "feature/FwFeatureIdUtil.h"

#include <tsdb/TsDbDwgFiler.h>

TsFwArrayParentFeatureId& TsFwArrayParentFeatureId::operator=(const TsFwArrayParentFeatureId& other)
{
    TsFwParentFeatureId::operator=(other);
    mInstanceId = other.mInstanceId;
    return *this;
}

// Because 0 matches anything, == is not transitive: instance 3 equals 0 and 0 equals 5, yet 3
// differs from 5.
int TsFwArrayParentFeatureId::operator==(const TsFwParentFeatureId& other) const
{
    if (!TsFwParentFeatureId::operator==(other))
        return 0;
    const long theirs = static_cast<const TsFwArrayParentFeatureId&>(other).mInstanceId;
    return mInstanceId == 0 || theirs == 0 || mInstanceId == theirs;
}

bool TsFwArrayParentFeatureId::isExactlyEqualTo(const TsFwParentFeatureId& other) const
{
    return TsFwParentFeatureId::isExactlyEqualTo(other) &&
           mInstanceId == static_cast<const TsFwArrayParentFeatureId&>(other).mInstanceId;
}

TsFwParentFeatureId* TsFwArrayParentFeatureId::copy(TsFwParentFeatureId* previous, TsFwParentFeatureId* next) const
{
    return new TsFwArrayParentFeatureId(feature(), mInstanceId, previous, next);
}

Tsrn::ErrorStatus TsFwArrayParentFeatureId::dwgInFields(TsDbDwgFiler* filer)
{
    // The same filesIds test guards reading and writing, so the number is read only from filers
    // that were given it.
    if (FwFeatureIds::filesIds(filer)) {
        TsFwParentFeatureId::dwgInFields(filer);
        std::int32_t v = mInstanceId;
        if (filer->readInt32(&v) == Tsrn::eOk)
            mInstanceId = v;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwArrayParentFeatureId::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (FwFeatureIds::filesIds(filer)) {
        TsFwParentFeatureId::dwgOutFields(filer);
        filer->writeInt32(mInstanceId);
    }
    return filer->filerStatus();
}

int TsFwArrayParentFeatureId::compare(const TsFwParentFeatureId& other) const
{
    bool opened = false;
    if (int c = FwFeatureIds::compareFeatureNames(feature(), other.feature(), &opened))
        return c;
    // Without an opened feature the names decide nothing, so the links count as equal.
    if (!opened)
        return 0;
    if (!other.isArrayParent())
        return 1; // a plain link of the same name comes first
    // Here 0 is an ordinary value: -1 sorts before 0, and 0 before 1.
    const std::int32_t theirs = static_cast<const TsFwArrayParentFeatureId&>(other).mInstanceId;
    return mInstanceId < theirs ? -1 : (mInstanceId > theirs ? 1 : 0);
}
