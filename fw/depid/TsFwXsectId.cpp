/*
 * Names one face by a resolver, together with a candidate count and index that are stored,
 * compared and filed here but take no part in the search. compute() resolves the face in the body
 * and getTarget() asks the resolver for it. Older drawings hold a reference to a separate face id
 * instead: dwgInFields() keeps it in mOldFaceId and postRestore() turns it into a resolver, so
 * such an id finds its face only after both have run.
 */
#include "TsFwXsectId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>

FW_DEFINE_DATABASE(TsFwXsectId, TsFwDepId, "XSECTID");

namespace {
// Drawings before this version referred to a separate face id.
const TsFwVersion kResolverKept(2, 0, 0, 12);
} // namespace

TsFwXsectId::TsFwXsectId(const DbRef__TsFwBodyId& bodyId, FACE* face, std::int8_t numberCandidates,
                         std::int8_t candidateIndex)
    : TsFwDepId(bodyId), mResolver(face), mNumber(numberCandidates), mIndex(candidateIndex)
{}

Fw::Status TsFwXsectId::getTarget(FACE*& face, int logical) const
{
    face = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    const Fw::Status st = mResolver.getTarget(getBodyId(), face);
    // Any status but eOk clears the pointer, even if the resolver has set it, so callers never get
    // a face along with a failure.
    if (st != Fw::eOk) {
        face = nullptr;
        return st;
    }
    // The conversion is made only on request and only with a body; otherwise the face goes back as
    // the resolver gave it.
    if (logical != 0 && !getBodyId().isNull())
        face = static_cast<FACE*>(toLogical(face));
    return Fw::eOk;
}

Fw::Status TsFwXsectId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    // The face itself is not used, only the status of the search.
    FACE* face = nullptr;
    return mResolver.compute(getBodyId(), face);
}

// The same face with another candidate count or index is a different id.
int TsFwXsectId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* x = TsFwXsectId::cast(tsmePeekObject(other.id()));
    return x != nullptr && x->mNumber == mNumber && x->mIndex == mIndex && x->mResolver == mResolver ? 1 : 0;
}

Fw::Status TsFwXsectId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mResolver.getSurfIdInResolvers(out);
    return Fw::eOk;
}

void TsFwXsectId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                  const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mResolver.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwXsectId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mResolver.setArrayInstance(arrayFeature, instance);
}

void TsFwXsectId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mResolver.getReferencedFeatures(features, pairs);
}

void TsFwXsectId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mResolver.getDependencyGraphConnections(features, pairs);
}

void TsFwXsectId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* x = TsFwXsectId::cast(&source)) {
        mNumber = x->mNumber;
        mIndex = x->mIndex;
        mResolver.replicateFaceIdResolver(resolver, TsFwFaceIdResolver(x->mResolver), 0);
    }
}

void TsFwXsectId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kResolverKept)
        convertOldFaceId();
}

// Takes over the old id's resolver and its place in the dependency graph, then erases it. The
// resolver must be copied before the erase.
void TsFwXsectId::convertOldFaceId()
{
    // A reference that leads nowhere leaves the id empty: it finds nothing
    // and its dependants report it.
    DbRef<TsFwFaceId> old(mOldFaceId.id());
    // Opened for writing because the old id is disconnected and erased below.
    if (old.isNull() || old.open(TsDb::kForWrite) != Tsrn::eOk)
        return;
    mResolver = old->faceResolver();
    // The old id's inputs become this id's; then the old id goes.
    TsMeDGrNodeTsMeDbRefArray inputs;
    // The inputs are gathered before the loop starts, so disconnecting them does not disturb the
    // walk.
    old->getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, inputs, 0);
    for (int i = 0; i < inputs.length(); ++i) {
        if (inputs[i].isNull())
            continue;
        // Only dependency nodes in this id's scope are taken over; the others are passed by.
        const auto* node = TsFwDepNode::cast(tsmePeekNode(inputs[i].id()));
        if (node == nullptr || node->scope() != scope())
            continue;
        // Connected here before it leaves the old id, so the input is not without a dependant in
        // between.
        connectDepNode(DbRef__TsFwDepNode(inputs[i].id()));
        old->disconnectNode(inputs[i]);
    }
    // This id depended on the old one; that link has to go before the erase.
    old->disconnectNode(DbRef<TsMeDGrNode>(objectId()));
    old->erase();
    // With the reference empty, a second call returns at the null test above.
    mOldFaceId = DbRef<TsFwFaceId>();
}

Tsrn::ErrorStatus TsFwXsectId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    mResolver.dwgOutFields(filer);
    // Count and index go to file and undo filers only; the reader's plain flag must cover the same
    // two.
    if (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler) {
        filer->writeInt8(mNumber);
        filer->writeInt8(mIndex);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwXsectId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    const bool file = filer->filerType() == TsDb::kFileFiler;
    const bool plain = file || filer->filerType() == TsDb::kUndoFiler;
    // Read into copies: a damaged record changes nothing.
    TsFwFaceIdResolver resolver = mResolver;
    DbRef<TsFwFaceId> old = mOldFaceId;
    if (file && version < kResolverKept)
        es = old.dwgInFields(filer, 0);
    else
        es = resolver.dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    std::int8_t number = mNumber, index = mIndex;
    // Count and index follow in both layouts; for other filers they keep their present values.
    if (plain) {
        filer->readInt8(&number);
        filer->readInt8(&index);
    }
    // Catches a failure in the two reads above before any member is assigned.
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    mResolver = resolver;
    mOldFaceId = old;
    mNumber = number;
    mIndex = index;
    return Tsrn::eOk;
}
