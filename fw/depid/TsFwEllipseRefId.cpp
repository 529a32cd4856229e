/*
 * Refers to an elliptical edge through one edge record and answers either with the ellipse that
 * record holds or with the kernel curve found in the current body. A compute refreshes the record
 * against the body, and the ellipse query then reads what the last compute left, moving only a
 * copy of it. Changes to the names, replication and filing are passed on to that same record.
 */
#include "TsFwEllipseRefId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwArrayInstance.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwEllipseRefId, TsFwDepId, "ELLREFID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
const TsFwVersion kCachesKept(1, 2, 0, 20);
} // namespace

Fw::Status TsFwEllipseRefId::getTarget(ellipse& out, int logical) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    std::unique_ptr<curve> c;
    // Only a missing curve or one of another type ends the query here. A record that is merely in
    // doubt goes on, and its status is given at the end. A straight edge, for example, answers
    // eNotFound.
    if (mEdge.getCurve(c) == FwDepId::eNotFound || !c || c->type() != ellipse_type)
        return FwDepId::eNotFound;
    // Copied by value, because the curve is freed with c on return and the transforms below must
    // not reach the record.
    out = static_cast<const ellipse&>(*c);
    // The instance transform is applied before the mirroring, so it acts on model coordinates; the
    // two steps do not commute in general.
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        out *= FwDepId::kernelTransf(instance);
    }
    if (logical != 0 && !getBodyId().isNull()) {
        DbRef__TsFwPart p = part();
        if (p.open(TsDb::kForRead) == Tsrn::eOk)
            p->mirrorConvert(out);
    }
    // The ellipse has been filled in by now even when this status is not eOk, so a caller can use
    // it and still see the doubt.
    return mEdge.status();
}

Fw::Status TsFwEllipseRefId::getTarget(CURVE*& out) const { return mEdge.resolveEdge(getBodyId(), out); }

Fw::Status TsFwEllipseRefId::compute(const TsFwComputeContext& ctx)
{
    // Comes ahead of computeBase and of the record's own compute, so that it sees the state before
    // either changes it.
    backup();
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    // Any answer but eNotFound counts as computed; a lesser doubt is left for getTarget to report
    // from the record's status.
    return mEdge.compute(getBodyId()) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

int TsFwEllipseRefId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* e = TsFwEllipseRefId::cast(tsmePeekObject(other.id()));
    return e != nullptr && e->mEdge == mEdge ? 1 : 0;
}

int TsFwEllipseRefId::highlightTarget(int on)
{
    CURVE* c = nullptr;
    return mEdge.resolveEdge(getBodyId(), c) == Fw::eOk ? highlightEdgesOnCurve(c, on) : 0;
}

TsMeDBString TsFwEllipseRefId::userName() const { return TsMeDBString(messageOrDefault("Ellipse", 93, 6)); }

Tsrn::ErrorStatus TsFwEllipseRefId::subErase(bool erasing)
{
    // The cache is dropped before the base class erases, and only for a final erase; other calls
    // leave the record as it is.
    if (erasingForGood(erasing))
        mEdge.dropCache(true);
    TsFwDepId::subErase(erasing);
    return Tsrn::eOk;
}

Fw::Status TsFwEllipseRefId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    mEdge.transformBy(xform);
    return Fw::eOk;
}

Fw::Status TsFwEllipseRefId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    return mEdge.getSurfaceIdResolvers(out);
}

void TsFwEllipseRefId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mEdge.removeFeature(feature);
}

void TsFwEllipseRefId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                       const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mEdge.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwEllipseRefId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mEdge.setArrayInstance(arrayFeature, instance);
}

void TsFwEllipseRefId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mEdge.getReferencedFeatures(features, pairs);
}

void TsFwEllipseRefId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                     FwDepId::InstancePairs* pairs) const
{
    mEdge.getDependencyGraphConnections(features, pairs);
}

void TsFwEllipseRefId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* e = TsFwEllipseRefId::cast(&source))
        mEdge.replicate(resolver, EdgeGeomResolver(e->mEdge), 0);
}

void TsFwEllipseRefId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mEdge.postRestore();
    if (drawingVersion < kCachesKept && !getBodyId().isNull())
        mEdge.compute(getBodyId());
}

Tsrn::ErrorStatus TsFwEllipseRefId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    // The reader makes the same test, so a filer that carries no naming holds the base fields
    // alone in both directions. Changing one side only would put the reader out of step.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mEdge.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwEllipseRefId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return mEdge.dwgInFields(filer, version);
}
