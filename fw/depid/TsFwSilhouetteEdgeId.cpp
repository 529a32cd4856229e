/*
 * Keeps one silhouette edge record, mEdge, and answers from it with either the outline edge in a
 * given view or the face being outlined. Both lookups refuse an excluded id, and compute()
 * refreshes the record only after the body and the base step have passed. Feature edits call
 * backup() and then change the record. Filing writes the base fields first and the record after
 * them, and reading mirrors that.
 */
#include "TsFwSilhouetteEdgeId.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwSilhouetteEdgeId, TsFwDepId, "SILEDGEID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
}

Fw::Status TsFwSilhouetteEdgeId::getTarget(const transf& view, EDGE*& out) const
{
    out = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    return mEdge.getTarget(getBodyId(), view, out);
}

// Needs no view, unlike the edge lookup: the record finds the face from the body alone.
Fw::Status TsFwSilhouetteEdgeId::getTarget(FACE*& out) const
{
    out = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    return mEdge.getFace(getBodyId(), out);
}

Fw::Status TsFwSilhouetteEdgeId::compute(const TsFwComputeContext& ctx)
{
    // An id without a body is answered as not found before the base step runs, so neither
    // computeBase() nor the record is asked to work on a null body.
    if (getBodyId().isNull())
        return FwDepId::eNotFound;
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    return mEdge.compute(getBodyId());
}

int TsFwSilhouetteEdgeId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* o = TsFwSilhouetteEdgeId::cast(tsmePeekObject(other.id()));
    // Equality rests on the edge record alone; an id of another class fails the cast and gives 0.
    return o != nullptr && o->mEdge == mEdge ? 1 : 0;
}

Fw::Status TsFwSilhouetteEdgeId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mEdge.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

void TsFwSilhouetteEdgeId::removeFeature(const DbRef__TsFwFeature& feature)
{
    // backup() has to come before the record changes; the two array methods below keep the same
    // order.
    backup();
    mEdge.removeFeature(feature);
}

void TsFwSilhouetteEdgeId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                           const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mEdge.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwSilhouetteEdgeId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mEdge.setArrayInstance(arrayFeature, instance);
}

void TsFwSilhouetteEdgeId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                                 FwDepId::InstancePairs* pairs) const
{
    mEdge.getReferencedFeatures(features, pairs);
}

void TsFwSilhouetteEdgeId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                         FwDepId::InstancePairs* pairs) const
{
    mEdge.getDependencyGraphConnections(features, pairs);
}

void TsFwSilhouetteEdgeId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // The base fields are replicated first, whatever the source's class. The record follows only
    // when the source is also a silhouette edge id, and it is replicated from a temporary copy.
    if (const auto* o = TsFwSilhouetteEdgeId::cast(&source))
        mEdge.replicate(resolver, SilhouetteEdgeResolver(o->mEdge), 0);
}

void TsFwSilhouetteEdgeId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mEdge.postRestore();
}

Tsrn::ErrorStatus TsFwSilhouetteEdgeId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    // Two cases leave here: a base error is returned unchanged, and a filer that takes no naming
    // ends with its own status. The reading side has the same test, which keeps both sides in
    // step.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mEdge.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwSilhouetteEdgeId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mEdge.dwgInFields(filer, version);
}
