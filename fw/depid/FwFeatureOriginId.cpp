/*
 * Carries one feature reference through comparison, filing and copying. Both copy paths send the
 * old id through the same node mapping, and the result replaces the reference held here.
 */
#include "FwFeatureOriginId.h"

#include <tsme/TsMeStatus.h>

FwFeatureOriginId& FwFeatureOriginId::operator=(const FwFeatureOriginId& other)
{
    mRef = other.mRef;
    return *this;
}

int FwFeatureOriginId::isEqual(const TsFwGeometryID& other) const
{
    // The class test must come before the cast: an origin without class information, or of a class
    // not derived from this one, is unequal.
    const TsRxClass* mine = isA();
    if (mine == nullptr || other.isA() == nullptr || !other.isA()->isDerivedFrom(mine))
        return 0;
    return static_cast<const FwFeatureOriginId&>(other).mRef == mRef ? 1 : 0;
}

Tsrn::ErrorStatus FwFeatureOriginId::dwgOutFields(TsDbDwgFiler* filer) const
{
    return FwDepId::writeOriginRef(filer, mRef.id());
}

Tsrn::ErrorStatus FwFeatureOriginId::dwgInFields(TsDbDwgFiler* filer)
{
    // Starts from the current id, and whatever the read leaves in it is stored even when the
    // status is an error.
    TsDbObjectId id = mRef.id();
    const Tsrn::ErrorStatus es = FwDepId::readOriginRef(filer, id);
    mRef = DbRef__TsFwFeature(id);
    return es;
}

int FwFeatureOriginId::replicateGeometryID(FwGeometryIdResolver* resolver, TsFwGeometryID* source)
{
    // A missing source or one of another class counts as a null reference, which is not reported
    // as unresolved; only a non-null id that maps to null is.
    const TsDbObjectId old = source != nullptr && source->isA() == isA()
                                 ? static_cast<FwFeatureOriginId*>(source)->mRef.id()
                                 : TsDbObjectId();
    mRef = DbRef__TsFwFeature(FwDepId::mappedNode(resolver != nullptr ? resolver->nodeResolver() : nullptr, old));
    if (mRef.isNull() && resolver != nullptr && !old.isNull())
        resolver->addUnresolved(old);
    return 1;
}

int FwFeatureOriginId::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    mRef = DbRef__TsFwFeature(FwDepId::mappedNode(resolver, mRef.id()));
    return TsMe::eOk;
}
