/*
 * Gives back the position of a named model corner, and passes upkeep such as array changes,
 * replication and filing on to one corner record. Both getTarget overloads ask that record for a
 * raw position and then send it through placeTarget, so array and mirror moves are applied in one
 * place. compute refreshes the record against the body once the base class has accepted the
 * inputs. The methods that edit the record for a feature change call backup before they touch it.
 */
#include "TsFwCornerId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwArrayInstance.h"
#include "depid/FwPointMarker.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwCornerId, TsFwDepId, "CNRREFID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
const TsFwVersion kCachesKept(1, 2, 0, 20);
} // namespace

void TsFwCornerId::placeTarget(position& p, int mirror) const
{
    // The array move comes before mirroring: the instance transform applies to the position as the
    // record gives it, and mirrorConvert then sees the moved point.
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        p = p * FwDepId::kernelTransf(instance);
    }
    if (mirror != 0 && !getBodyId().isNull()) {
        DbRef__TsFwPart part = this->part();
        if (part.open(TsDb::kForRead) == Tsrn::eOk) {
            // A point is mirrored as a line through it would be.
            straight through(p, unit_vector(1, 0, 0));
            // Only root_point is read back, so the direction chosen for the line does not matter.
            // If the part does not open, the point stays unmirrored.
            part->mirrorConvert(through);
            p = through.root_point;
        }
    }
}

Fw::Status TsFwCornerId::getTarget(const transf& sketch, position* out, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    position p;
    const Fw::Status st = mCorner.getPositionInSketch(sketch, p);
    if (out != nullptr) {
        if (st == Fw::eOk)
            *out = p;
        placeTarget(*out, mirror);
    }
    return st;
}

Fw::Status TsFwCornerId::getTarget(position* out, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    position p;
    const Fw::Status st = mCorner.getPosition(p);
    if (out != nullptr) {
        if (st == Fw::eOk)
            *out = p;
        placeTarget(*out, mirror);
    }
    return st;
}

Fw::Status TsFwCornerId::compute(const TsFwComputeContext& ctx)
{
    backup();
    // A null body id, an excluded node or failed secondary inputs end the compute here, with the
    // corner record not yet recomputed.
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    return mCorner.compute(getBodyId());
}

int TsFwCornerId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* c = TsFwCornerId::cast(tsmePeekObject(other.id()));
    return c != nullptr && c->mCorner == mCorner ? 1 : 0;
}

int TsFwCornerId::highlightTarget(int)
{
    position p;
    if (getTarget(&p, 1) != Fw::eOk)
        return 0;
    return FwDepId::drawPointMarker(TsGePoint3d(p.x(), p.y(), p.z())) ? 1 : 0;
}

TsMeDBString TsFwCornerId::userName() const { return TsMeDBString(messageOrDefault("Corner", 93, 3)); }

Tsrn::ErrorStatus TsFwCornerId::subErase(bool erasing)
{
    if (erasingForGood(erasing))
        mCorner.dropCache(true);
    TsFwDepId::subErase(erasing);
    return Tsrn::eOk;
}

Fw::Status TsFwCornerId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    mCorner.transformBy(xform);
    return Fw::eOk;
}

Fw::Status TsFwCornerId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    return mCorner.getSurfaceIdResolvers(out);
}

void TsFwCornerId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mCorner.removeFeature(feature);
}

void TsFwCornerId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                   const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mCorner.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwCornerId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mCorner.setArrayInstance(arrayFeature, instance);
}

void TsFwCornerId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mCorner.getReferencedFeatures(features, pairs);
}

void TsFwCornerId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                 FwDepId::InstancePairs* pairs) const
{
    mCorner.getDependencyGraphConnections(features, pairs);
}

void TsFwCornerId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // The base call has already settled which body this replica names. The record is replicated
    // from a temporary copy, so the source id's own record is not handed over.
    if (const auto* c = dynamic_cast<const TsFwCornerId*>(&source))
        mCorner.replicate(resolver, CornerGeomResolver(c->mCorner), 0);
}

void TsFwCornerId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mCorner.postRestore();
    if (drawingVersion < kCachesKept && !getBodyId().isNull())
        mCorner.compute(getBodyId());
}

Tsrn::ErrorStatus TsFwCornerId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    // The record follows the base fields only for filers that filesNaming accepts. dwgInFields
    // makes the same test, and the two must agree or the reader loses its place in the stream.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mCorner.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwCornerId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mCorner.dwgInFields(filer, version);
}
