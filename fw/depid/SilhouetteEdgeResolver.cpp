/*
 * Finds one particular outline edge of a face again after the model has changed. The constructor
 * notes the edge's curve type, number and total along with records of the face and both ends.
 * getTarget recomputes the face's outline and first looks for an edge with the same numbers, then
 * falls back on the recorded ends. The remaining methods mostly hand edits, queries and filing on
 * to the face, start and end records.
 */
#include "SilhouetteEdgeResolver.h"

#include "depid/FwSilhouetteSearch.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeSilhouette.h>

namespace {
// Files before this version kept neither the total nor the end points.
const TsFwVersion kEndsKept(1, 0, 0, 11);

bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

// The edge must not be null, since its ends are read here. Its number and total are worked out
// against the given list, so that list should be the outline of this same face in this same view.
SilhouetteEdgeResolver::SilhouetteEdgeResolver(const DbRef__TsFwBodyId& bodyId, const transf& view, FACE* face,
                                               EDGE* edge, const ENTITY_LIST& edges)
    : mFace(face), mType(getSilhCurveType(view, face, edge, edges)), mNumber(getSilhEdgeNumber(edge, edges)),
      mTotal(getTotalSilhEdgesOnCurve(edge, edges)), mStart(bodyId, face, edge, edge->start_pos()),
      mEnd(bodyId, face, edge, edge->end_pos())
{}

Fw::Status SilhouetteEdgeResolver::compute(const DbRef__TsFwBodyId& bodyId) const
{
    FACE* face = nullptr;
    // The face itself is dropped; only whether it was found matters, and any status other than
    // eNotFound becomes success.
    return mFace.compute(bodyId, face) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

Fw::Status SilhouetteEdgeResolver::getFace(const DbRef__TsFwBodyId& bodyId, FACE*& face) const
{
    face = nullptr;
    return mFace.getTarget(bodyId, face);
}

Fw::Status SilhouetteEdgeResolver::getTarget(const DbRef__TsFwBodyId& bodyId, const transf& view, EDGE*& out) const
{
    out = nullptr;
    FACE* face = nullptr;
    if (mFace.getTarget(bodyId, face) == FwDepId::eNotFound || face == nullptr)
        return FwDepId::eNotFound;
    ENTITY_LIST edges;
    const Fw::Status listed = FwDepId::silhouetteList(view, face, edges);
    if (listed != Fw::eOk)
        return listed;
    // The total tells pieces of one curve apart only when both ends can be
    // found again if it changed.
    const bool useTotal = !mStart.isEmpty() && !mEnd.isEmpty();
    // Say piece 1 of 2 was recorded. If the curve now has 3 pieces, piece 1 no longer matches on
    // its total and the search by end points takes over. Without both ends recorded, piece 1 is
    // accepted whatever the total.
    EDGE* found = nullptr;
    for (int i = 0; i < edges.count() && found == nullptr; ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (getSilhCurveType(view, face, e, edges) == mType && getSilhEdgeNumber(e, edges) == mNumber &&
            (!useTotal || getTotalSilhEdgesOnCurve(e, edges) == mTotal))
            found = e;
    }
    if (found == nullptr && useTotal) {
        // The pieces on the curve changed: the outline between the two
        // recorded end points.
        for (int i = 0; i < edges.count() && found == nullptr; ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            position start, end;
            // The number is not compared here, because it may have shifted when the pieces
            // changed. Both ends must resolve on the same outline edge, otherwise the next one is
            // tried.
            if (getSilhCurveType(view, face, e, edges) != mType || mStart.getTarget(bodyId, e, start) != Fw::eOk ||
                mEnd.getTarget(bodyId, e, end) != Fw::eOk)
                continue;
            // The copy is a new edge outside the list; if the kernel cannot make it, the loop
            // moves on to the next candidate.
            EDGE* copy = nullptr;
            if (FwDepId::copyEdgeInBodySpace(e, start, end, copy).ok())
                found = copy;
        }
    }
    // This must come after both searches, which read the list. The found edge is passed along so
    // that it outlives the release when it is itself a member of the list; the caller then owns
    // it.
    FwDepId::releaseSilhouetteEdges(edges, found);
    out = found;
    return found != nullptr ? Fw::eOk : FwDepId::eNotFound;
}

bool SilhouetteEdgeResolver::operator==(const SilhouetteEdgeResolver& other) const
{
    return mType == other.mType && mNumber == other.mNumber && mTotal == other.mTotal && mStart == other.mStart &&
           mEnd == other.mEnd && mFace == other.mFace;
}

Fw::Status SilhouetteEdgeResolver::replicate(DGrNodeResolveDb* resolver, const SilhouetteEdgeResolver& source,
                                             int flag)
{
    mType = source.mType;
    mNumber = source.mNumber;
    mTotal = source.mTotal;
    Fw::Status st = mFace.replicateFaceIdResolver(resolver, source.mFace, flag);
    // Both ends are replicated even when the face failed, so no record is left behind. The status
    // answered is the first failure in the order face, start, end.
    const Fw::Status start = mStart.replicate(resolver, source.mStart, flag);
    const Fw::Status end = mEnd.replicate(resolver, source.mEnd, flag);
    if (st == Fw::eOk)
        st = start != Fw::eOk ? start : end;
    return st;
}

void SilhouetteEdgeResolver::postRestore()
{
    mFace.postRestore();
    mStart.postRestore();
    mEnd.postRestore();
}

void SilhouetteEdgeResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    mFace.removeFeature(feature);
    mStart.removeFeature(feature);
    mEnd.removeFeature(feature);
}

void SilhouetteEdgeResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                             const TsFwFeatureTsMeDbRefArray& children)
{
    mFace.insertArrayParentBeforeChildren(arrayFeature, children);
    mStart.insertArrayParentBeforeChildren(arrayFeature, children);
    mEnd.insertArrayParentBeforeChildren(arrayFeature, children);
}

void SilhouetteEdgeResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    mFace.setArrayInstance(arrayFeature, instance);
    mStart.setArrayInstance(arrayFeature, instance);
    mEnd.setArrayInstance(arrayFeature, instance);
}

void SilhouetteEdgeResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                                   FwDepId::InstancePairs* pairs) const
{
    mFace.getReferencedFeatures(features, pairs);
    mStart.getReferencedFeatures(features, pairs);
    mEnd.getReferencedFeatures(features, pairs);
}

void SilhouetteEdgeResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                           FwDepId::InstancePairs* pairs) const
{
    mFace.getDependencyGraphConnections(features, pairs);
    mStart.getDependencyGraphConnections(features, pairs);
    mEnd.getDependencyGraphConnections(features, pairs);
}

Fw::Status SilhouetteEdgeResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mFace.getSurfIdInResolvers(out);
    mStart.getSurfaceIdResolvers(out);
    return mEnd.getSurfaceIdResolvers(out);
}

Tsrn::ErrorStatus SilhouetteEdgeResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = mFace.dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The three numbers sit between the face record and the ends, and only for file and undo
    // filers. dwgInFields relies on exactly this order and these widths.
    if (plainFiler(filer)) {
        filer->writeUInt16(mType);
        filer->writeInt16(mNumber);
        filer->writeInt16(mTotal);
    }
    mStart.dwgOutFields(filer);
    mEnd.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus SilhouetteEdgeResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // Read into a copy: a damaged record changes nothing.
    SilhouetteEdgeResolver read(*this);
    Tsrn::ErrorStatus es = read.mFace.dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    const bool plain = plainFiler(filer);
    if (plain) {
        filer->readUInt16(&read.mType);
        filer->readInt16(&read.mNumber);
    }
    // The version matters only for files, as undo data is written by dwgOutFields above and so
    // includes the total and the ends. Reading them from an older file would run on into whatever
    // follows the record.
    if (plain && filer->filerType() == TsDb::kFileFiler && version < kEndsKept) {
        // Older files: found by curve type and number alone.
        read.mTotal = 0;
        // The copy began with this object's own ends, so they must be blanked here or they would
        // survive the read and bring the total back into getTarget's comparison.
        read.mStart = SilhouettePointResolver();
        read.mEnd = SilhouettePointResolver();
    } else {
        if (plain)
            filer->readInt16(&read.mTotal);
        // The filer's status is checked before the ends are read, so a failed read of the numbers
        // stops here. For other naming filers the copy keeps the type, number and total it started
        // with.
        if ((es = filer->filerStatus()) != Tsrn::eOk || (es = read.mStart.dwgInFields(filer, version)) != Tsrn::eOk ||
            (es = read.mEnd.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    }
    // For older files this is the first check after the type and number were read.
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    *this = read;
    return Tsrn::eOk;
}
