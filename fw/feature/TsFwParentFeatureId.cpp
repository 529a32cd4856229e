/*
 * Implements a plain parent link: it ties itself between two neighbours, copies itself, and is
 * compared and filed by its feature. The linking constructor is reached through copy(), which is
 * virtual so that a list can duplicate a link without knowing its class. Writing puts the type
 * byte first, while reading starts after it, because the list must use that byte to choose the
 * class.
 */
#include "feature/TsFwParentFeatureId.h"

#include "feature/FwFeatureIdUtil.h"

#include <tsdb/TsDbDwgFiler.h>

TsFwParentFeatureId::TsFwParentFeatureId(const DbRef__TsFwFeature& feature, TsFwParentFeatureId* previous,
                                         TsFwParentFeatureId* next)
    : mFeature(feature), mpPrevious(previous), mpNext(next)
{
    if (previous)
        previous->mpNext = this;
    if (next)
        next->mpPrevious = this;
}

TsFwParentFeatureId& TsFwParentFeatureId::operator=(const TsFwParentFeatureId& other)
{
    mFeature = other.mFeature;
    mpPrevious = mpNext = nullptr;
    return *this;
}

int TsFwParentFeatureId::operator==(const TsFwParentFeatureId& other) const
{
    return type() == other.type() && mFeature == other.mFeature;
}

bool TsFwParentFeatureId::isExactlyEqualTo(const TsFwParentFeatureId& other) const
{
    return type() == other.type() && mFeature == other.mFeature;
}

TsFwParentFeatureId* TsFwParentFeatureId::copy(TsFwParentFeatureId* previous, TsFwParentFeatureId* next) const
{
    return new TsFwParentFeatureId(mFeature, previous, next);
}

Tsrn::ErrorStatus TsFwParentFeatureId::dwgInFields(TsDbDwgFiler* filer)
{
    // Writing makes the same test, so a filer that takes no ids sees neither the type byte nor the
    // reference.
    if (FwFeatureIds::filesIds(filer))
        mFeature.dwgInFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParentFeatureId::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (FwFeatureIds::filesIds(filer)) {
        filer->writeUInt8(static_cast<std::uint8_t>(type()));
        mFeature.dwgOutFields(filer);
    }
    return filer->filerStatus();
}

int TsFwParentFeatureId::compare(const TsFwParentFeatureId& other) const
{
    bool opened = false;
    if (int c = FwFeatureIds::compareFeatureNames(mFeature, other.mFeature, &opened))
        return c;
    // While the helper leaves opened false, links tie at 0 whatever their kind.
    if (!opened)
        return 0;
    // Equal names: a plain link comes before an array link; array links order by instance.
    if (isArrayParent() != other.isArrayParent())
        return isArrayParent() ? 1 : -1;
    return 0;
}
