/*
 * Resolves a named model edge to the kernel curve it lies on, through one edge descriptor and the
 * current body. getTarget and compute run the same resolve and reduce its status to found or not
 * found, so they judge a result alike. Highlighting starts from getTarget and goes back from the
 * curve to its edges. Methods that edit the descriptor for a feature change call backup first.
 */
#include "TsFwCurveId.h"

#include "app/msgfile/MessageFile.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwCurveId, TsFwDepId, "CURVEID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
}

TsFwCurveId::TsFwCurveId(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : TsFwDepId(bodyId), mDescriptor(bodyId, edge) {}

Fw::Status TsFwCurveId::getTarget(CURVE*& curve) const
{
    // Cleared first, so an excluded id hands back null and not a pointer the caller had from
    // before.
    curve = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    return mDescriptor.resolve(getBodyId(), curve) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

Fw::Status TsFwCurveId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    // The curve itself is dropped; compute just tests that the descriptor can still be resolved. A
    // status other than eNotFound counts as success, so a curve that is not singled out does not
    // fail the node.
    CURVE* curve = nullptr;
    return mDescriptor.resolve(getBodyId(), curve) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

int TsFwCurveId::highlightTarget(int on)
{
    CURVE* curve = nullptr;
    const BODY* b = body();
    if (getTarget(curve) != Fw::eOk || curve == nullptr || b == nullptr)
        return 0;
    int done = 0;
    // One CURVE may carry several edges, so the whole body is searched and edges are matched by
    // pointer, not by shape. An edge with an equal but separate curve is not highlighted.
    for (ENTITY* e : b->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->geometry() == curve)
            done |= highlightEntity(toLogical(e), on);
    return done != 0 ? 1 : 0;
}

TsMeDBString TsFwCurveId::userName() const { return TsMeDBString(messageOrDefault("Curve", 92, 1)); }

int TsFwCurveId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* curve = TsFwCurveId::cast(tsmePeekObject(other.id()));
    return curve != nullptr && curve->mDescriptor.isEqual(mDescriptor) ? 1 : 0;
}

Fw::Status TsFwCurveId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    return mDescriptor.getSurfaceIdResolvers(out);
}

void TsFwCurveId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mDescriptor.removeFeature(feature);
}

void TsFwCurveId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                  const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mDescriptor.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwCurveId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mDescriptor.setArrayInstance(arrayFeature, instance);
}

void TsFwCurveId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mDescriptor.getReferencedFeatures(features, pairs);
}

void TsFwCurveId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mDescriptor.getDependencyGraphConnections(features, pairs);
}

void TsFwCurveId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // Works on a copy of the source's descriptor, after the base call has settled which body this
    // replica names.
    if (const auto* curve = TsFwCurveId::cast(&source))
        mDescriptor.replicate(resolver, EdgeDescriptor(curve->mDescriptor), 0);
}

void TsFwCurveId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mDescriptor.postRestore();
}

Tsrn::ErrorStatus TsFwCurveId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mDescriptor.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwCurveId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    // Must make the same filesNaming test as dwgOutFields, since the descriptor is in the stream
    // just for those filers.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mDescriptor.dwgInFields(filer, version);
}
