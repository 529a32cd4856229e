/*
 * Forwards the work of a silhouette curve id to its one record, mCurve, and adds the checks around
 * it. Lookup is refused while the id is excluded, and compute() runs the base class's compute step
 * before the record's. Methods that change the record call backup() first. Filing puts the base
 * fields ahead of the record, and reading follows the same order under the same filer test.
 */
#include "TsFwSilhouetteCurveId.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwSilhouetteCurveId, TsFwDepId, "SILCURVID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
}

Fw::Status TsFwSilhouetteCurveId::getTarget(const transf& view, EDGE*& out) const
{
    // Cleared before the exclusion test, so an excluded id leaves the caller with null and not a
    // stale edge.
    out = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    return mCurve.getTarget(getBodyId(), view, out);
}

Fw::Status TsFwSilhouetteCurveId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    // A base failure is returned as it is, and mCurve is then not recomputed.
    if (st != Fw::eOk)
        return st;
    return mCurve.compute(getBodyId());
}

int TsFwSilhouetteCurveId::isEqual(const DbRef__TsFwDepId& other) const
{
    // The cast gives null for an id of another class, which therefore compares as unequal. Only
    // the curve records are compared here, not the bodies.
    const auto* o = TsFwSilhouetteCurveId::cast(tsmePeekObject(other.id()));
    return o != nullptr && o->mCurve == mCurve ? 1 : 0;
}

Fw::Status TsFwSilhouetteCurveId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mCurve.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

void TsFwSilhouetteCurveId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                            const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mCurve.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwSilhouetteCurveId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mCurve.setArrayInstance(arrayFeature, instance);
}

void TsFwSilhouetteCurveId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                                  FwDepId::InstancePairs* pairs) const
{
    mCurve.getReferencedFeatures(features, pairs);
}

void TsFwSilhouetteCurveId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                          FwDepId::InstancePairs* pairs) const
{
    mCurve.getDependencyGraphConnections(features, pairs);
}

void TsFwSilhouetteCurveId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // replicate() is handed a temporary copy of the source's record, so the source's own member is
    // not passed on.
    if (const auto* o = TsFwSilhouetteCurveId::cast(&source))
        mCurve.replicate(resolver, SilhouetteCurveResolver(o->mCurve), 0);
}

void TsFwSilhouetteCurveId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mCurve.postRestore();
}

Tsrn::ErrorStatus TsFwSilhouetteCurveId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    // A filer that does not file naming gets the base fields alone. dwgInFields must keep the
    // identical test, or the reader would look for a record that was not written.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mCurve.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwSilhouetteCurveId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mCurve.dwgInFields(filer, version);
}
