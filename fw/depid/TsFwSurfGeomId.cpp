/*
 * Makes a single face record usable as a dependency id. compute() resolves the record's name in
 * the body and leaves the geometry in the record; getTarget() later hands out a copy without
 * searching the body. The remaining overrides forward to the record, after the base class where it
 * has a part in the work, and those that edit the naming or move the geometry call backup() first.
 */
#include "TsFwSurfGeomId.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwSurfGeomId, TsFwDepId, "FWSURFGEOMID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
}

// Emptied before the exclusion test, so an excluded id never leaves the caller with a surface from
// an earlier call.
Fw::Status TsFwSurfGeomId::getTarget(std::unique_ptr<surface>& out) const
{
    out.reset();
    if (isExcluded())
        return Fw::eNodeExcluded;
    return mRecord.getTarget(out);
}

// When computeBase() does not answer eOk the record is not touched and still holds the result of
// the compute before.
Fw::Status TsFwSurfGeomId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    return mRecord.resolve(getBodyId());
}

// Moves the kept geometry itself, so getTarget() follows the transform without a new compute.
Fw::Status TsFwSurfGeomId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    return mRecord.transformBy(xform);
}

// Compares the faces named, not the bodies they belong to.
int TsFwSurfGeomId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* s = TsFwSurfGeomId::cast(tsmePeekObject(other.id()));
    return s != nullptr && s->mRecord.isSameFace(mRecord) ? 1 : 0;
}

Fw::Status TsFwSurfGeomId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    return mRecord.getSurfaceIdResolvers(out);
}

void TsFwSurfGeomId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                     const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mRecord.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwSurfGeomId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mRecord.setArrayInstance(arrayFeature, instance);
}

void TsFwSurfGeomId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mRecord.getReferencedFeatures(features, pairs);
}

void TsFwSurfGeomId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                   FwDepId::InstancePairs* pairs) const
{
    mRecord.getDependencyGraphConnections(features, pairs);
}

void TsFwSurfGeomId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // A source of another class passes on its base fields only, and mRecord stays as it is.
    if (const auto* s = TsFwSurfGeomId::cast(&source))
        mRecord.replicate(resolver, SurfaceGeomResolver(s->mRecord), 0);
}

void TsFwSurfGeomId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    // Only drawings older than 2.0 need their stored names adjusted after loading.
    if (drawingVersion < kHeadParentsKept)
        mRecord.postRestore();
}

Tsrn::ErrorStatus TsFwSurfGeomId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mRecord.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwSurfGeomId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    // The same filesNaming() test guards the writing. Both sides must skip the record for the same
    // filers, or the reader would take other data for it.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mRecord.dwgInFields(filer, version);
}
