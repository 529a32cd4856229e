/*
 * Holds nothing but a face's name and looks the surfaces up in the body at every request.
 * getTarget() therefore does not depend on an earlier compute(), which runs the same search just
 * for its status. With no geometry kept there is nothing to transform; the edits that remain
 * concern the name, and those made for feature arrays call backup() first.
 */
#include "TsFwSurfaceId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwSurfaceId, TsFwDepId, "SURFACEID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
}

TsFwSurfaceId::TsFwSurfaceId(const DbRef__TsFwBodyId& bodyId, const FACE* face) : TsFwDepId(bodyId)
{
    mId.initFromFace(face);
}

// The pointer is cleared first, so an excluded id gives null and not the caller's old value.
Fw::Status TsFwSurfaceId::getTarget(SURFACE*& surface) const
{
    surface = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    return FwDepId::findSurface(mId, getBodyId(), surface);
}

// An excluded id leaves the list as it was passed in; it is not emptied here.
Fw::Status TsFwSurfaceId::getTarget(ENTITY_LIST& surfaces) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    return FwDepId::findSurfaces(mId, getBodyId(), surfaces);
}

Fw::Status TsFwSurfaceId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    // The list is dropped on return: dependants learn from the status whether the name still finds
    // one surface, several or none.
    ENTITY_LIST surfaces;
    return FwDepId::findSurfaces(mId, getBodyId(), surfaces);
}

int TsFwSurfaceId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* s = TsFwSurfaceId::cast(tsmePeekObject(other.id()));
    return s != nullptr && s->mId == mId ? 1 : 0;
}

// Answers eOk even if the name finds nothing, since the body is not consulted.
Fw::Status TsFwSurfaceId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    out.push_back(mId);
    return Fw::eOk;
}

void TsFwSurfaceId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                    const TsFwFeatureTsMeDbRefArray& children)
{
    // The name is this id's whole state of its own, so it is backed up before the array feature is
    // put into it.
    backup();
    mId.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwSurfaceId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mId.setParentArrayInstance(arrayFeature, instance);
}

void TsFwSurfaceId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mId.collectReferencedFeatures(features, pairs);
}

void TsFwSurfaceId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                  FwDepId::InstancePairs* pairs) const
{
    mId.getDependencyGraphConnections(features, pairs);
}

void TsFwSurfaceId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // The name is replicated from a temporary copy; a source of another class leaves mId
    // unchanged.
    if (const auto* s = TsFwSurfaceId::cast(&source))
        mId.replicate(resolver, TsFwFeatureId(s->mId), 0);
}

void TsFwSurfaceId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    // Names from drawings before 2.0 may carry a null parent at their head, which is taken off
    // here.
    if (drawingVersion < kHeadParentsKept)
        mId.dropNullHeadParent();
}

Tsrn::ErrorStatus TsFwSurfaceId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // The full form written here is what dwgInFieldsVersioned() reads back, so a change to one
    // needs the other.
    return mId.dwgOutFieldsFull(filer);
}

Tsrn::ErrorStatus TsFwSurfaceId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // An id filer pass starts from the current name, so that parts it does not supply keep their
    // value. For other filers the name starts empty and nothing of the old one can mix with what
    // is read.
    TsFwFeatureId id = filer->filerType() == TsDb::kIdFiler ? mId : TsFwFeatureId();
    if ((es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk)
        return es;
    // Reached only after a complete read; a failed one leaves the name as it was.
    mId = id;
    return Tsrn::eOk;
}
