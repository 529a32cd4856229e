/*
 * Names a vertex by handing the work to its vertex resolver and adds what a database node needs:
 * exclusion, backup before changes, filing and replication. No vertex or point is stored; both
 * getTarget forms resolve again in the current body on each call, and compute only reports whether
 * that would succeed.
 */
#include "TsFwPointId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwPointMarker.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwPointId, TsFwDepId, "POINTID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
}

TsFwPointId::TsFwPointId(const DbRef__TsFwBodyId& bodyId, VERTEX* vertex) : TsFwDepId(bodyId), mResolver(bodyId, vertex)
{}

Fw::Status TsFwPointId::getTarget(VERTEX*& vertex) const
{
    vertex = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    APOINT* point = nullptr;
    // Folds the resolver's results into two: anything but eNotFound is a success, so callers never
    // see the ambiguous statuses.
    return mResolver.compute(getBodyId(), point, vertex) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

Fw::Status TsFwPointId::getTarget(APOINT*& point) const
{
    point = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    // The resolver delivers point and vertex together; this form drops the vertex.
    VERTEX* vertex = nullptr;
    return mResolver.compute(getBodyId(), point, vertex) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

// The point and vertex found are discarded; only the status counts. A failure in computeBase ends
// the compute before the resolver is asked.
Fw::Status TsFwPointId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    APOINT* point = nullptr;
    VERTEX* vertex = nullptr;
    return mResolver.compute(getBodyId(), point, vertex) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

// The on/off argument is ignored: each call draws a marker at the point. The result is 1 when it
// was drawn, 0 when there is no point or drawing failed.
int TsFwPointId::highlightTarget(int)
{
    APOINT* point = nullptr;
    if (getTarget(point) != Fw::eOk || point == nullptr)
        return 0;
    const position p = point->coords();
    return FwDepId::drawPointMarker(TsGePoint3d(p.x(), p.y(), p.z())) ? 1 : 0;
}

TsMeDBString TsFwPointId::userName() const { return TsMeDBString(messageOrDefault("Point", 84, 1)); }

// An id of another class fails the cast and counts as different. The comparison is left to the
// resolvers, so the current positions of the vertices play no part here.
int TsFwPointId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* point = TsFwPointId::cast(tsmePeekObject(other.id()));
    return point != nullptr && point->mResolver.isEqual(mResolver) ? 1 : 0;
}

Fw::Status TsFwPointId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    return mResolver.getSurfaceIdResolvers(out);
}

// The backup must come before the resolver changes, here and in the two array methods below, or it
// would hold the new state.
void TsFwPointId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mResolver.removeFeature(feature);
}

void TsFwPointId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                  const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mResolver.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwPointId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mResolver.setArrayInstance(arrayFeature, instance);
}

void TsFwPointId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mResolver.getReferencedFeatures(features, pairs);
}

void TsFwPointId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mResolver.getDependencyGraphConnections(features, pairs);
}

// A source of another class gives only its base fields. The resolver works from a copy, so the
// source's own names stay untouched.
void TsFwPointId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* point = TsFwPointId::cast(&source))
        mResolver.replicate(resolver, VertexResolver(point->mResolver), 0);
}

void TsFwPointId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mResolver.postRestore();
}

// The base record comes first, and the names follow only for filers that take them. dwgInFields
// makes the same test in the same order, which keeps the two in step.
Tsrn::ErrorStatus TsFwPointId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mResolver.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwPointId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mResolver.dwgInFields(filer, version);
}
