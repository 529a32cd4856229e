/*
 * Finds an end point of an outline edge through three records used in turn. mEdge with the end
 * selector mEnd is tried first; if that finds no edge, mCurve supplies the outline curve and
 * mPoint the place on it. The constructor fills all of them from one pick. Edits, restore and
 * filing pass through the records in the order edge, curve, point, and the filed order is part of
 * the format.
 */
#include "TsFwSilhouettePointId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeSilhouette.h>

FW_DEFINE_DATABASE(TsFwSilhouettePointId, TsFwDepId, "SILPNTID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
// Files before this version kept no point record.
const TsFwVersion kPointKept(1, 0, 0, 11);

// Decides whether the end selector is filed. Writer and reader both ask it, so the 16-bit value is
// read exactly where it was written.
bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwSilhouettePointId::TsFwSilhouettePointId(const DbRef__TsFwBodyId& bodyId, const transf& view, FACE* face,
                                             EDGE* edge, const ENTITY_LIST& edges, const position& p)
    : TsFwDepId(bodyId), mEdge(bodyId, view, face, edge, edges), mCurve(view, face, edge, edges)
{
    position chosen;
    // An edge lacking either vertex has no end to choose: mEnd stays 0 and the point record gets a
    // default position.
    if (edge->start() != nullptr && edge->end() != nullptr) {
        const position start = edge->start_pos(), end = edge->end_pos();
        // The strict comparison sends ties to the end. With p 2 from the start and 5 from the end,
        // 5 > 2 gives 0; with both at 3 the test fails and gives 1.
        mEnd = (p - end).len() > (p - start).len() ? 0 : 1;
        chosen = mEnd == 0 ? start : end;
    }
    mPoint = SilhouettePointResolver(bodyId, face, edge, chosen);
}

Fw::Status TsFwSilhouettePointId::getTarget(const transf& view, EDGE*& out, position* point) const
{
    out = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    EDGE* edge = nullptr;
    const Fw::Status byEdge = mEdge.getTarget(getBodyId(), view, edge);
    // The recorded edge wins whenever it is found, and the curve is then not tried, even if the
    // point cannot be read from that edge.
    if (byEdge != FwDepId::eNotFound && edge != nullptr) {
        if (point != nullptr) {
            if (mEnd == 0 && edge->start() != nullptr)
                *point = edge->start_pos();
            else if (edge->end() != nullptr)
                *point = edge->end_pos();
            else {
                // The edge was made for this call and is not handed out on failure, so it must be
                // released here or it would leak.
                loseSilhouetteEdge(edge);
                return FwDepId::eNotFound;
            }
        }
        out = edge;
        return Fw::eOk;
    }
    // Second way, by the curve. Its own error code is passed on when it yields no edge; success
    // without an edge is turned into not found.
    const Fw::Status byCurve = mCurve.getTarget(getBodyId(), view, edge);
    if (edge == nullptr)
        return byCurve != Fw::eOk ? byCurve : FwDepId::eNotFound;
    // A caller that wants only the edge is served without the point record, so an empty mPoint
    // does not matter here.
    if (point == nullptr) {
        out = edge;
        return Fw::eOk;
    }
    position at;
    // The point is found on the edge just made from the curve. It goes through a local, so the
    // caller's point stays untouched when the lookup fails.
    if (!mPoint.isEmpty() && mPoint.getTarget(getBodyId(), edge, at) == Fw::eOk) {
        *point = at;
        out = edge;
        return Fw::eOk;
    }
    loseSilhouetteEdge(edge);
    return FwDepId::eNotFound;
}

Fw::Status TsFwSilhouettePointId::compute(const TsFwComputeContext& ctx)
{
    if (getBodyId().isNull())
        return FwDepId::eNotFound;
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    const Fw::Status edge = mEdge.compute(getBodyId());
    const Fw::Status curve = mCurve.compute(getBodyId());
    // One usable record is enough, since getTarget() can work from either: edge not found with
    // curve found gives eOk. Both are computed before the test, so a lost edge does not keep the
    // curve from being refreshed.
    return edge == FwDepId::eNotFound && curve == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

int TsFwSilhouettePointId::isEqual(const DbRef__TsFwDepId& other) const
{
    // The curve records are not compared: the edge and the end name the point.
    const auto* o = TsFwSilhouettePointId::cast(tsmePeekObject(other.id()));
    // The two ends of one outline edge are different points: equal edge records with mEnd 0 and 1
    // give 0.
    return o != nullptr && o->mEnd == mEnd && o->mEdge == mEdge && o->mPoint == mPoint ? 1 : 0;
}

Fw::Status TsFwSilhouettePointId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mEdge.getSurfaceIdResolvers(out);
    mCurve.getSurfaceIdResolvers(out);
    mPoint.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

void TsFwSilhouettePointId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mEdge.removeFeature(feature);
    mPoint.removeFeature(feature);
}

void TsFwSilhouettePointId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                            const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mEdge.insertArrayParentBeforeChildren(arrayFeature, children);
    mCurve.insertArrayParentBeforeChildren(arrayFeature, children);
    mPoint.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwSilhouettePointId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mEdge.setArrayInstance(arrayFeature, instance);
    mCurve.setArrayInstance(arrayFeature, instance);
    mPoint.setArrayInstance(arrayFeature, instance);
}

void TsFwSilhouettePointId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                                  FwDepId::InstancePairs* pairs) const
{
    mEdge.getReferencedFeatures(features, pairs);
    mCurve.getReferencedFeatures(features, pairs);
    mPoint.getReferencedFeatures(features, pairs);
}

void TsFwSilhouettePointId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                          FwDepId::InstancePairs* pairs) const
{
    mEdge.getDependencyGraphConnections(features, pairs);
    mCurve.getDependencyGraphConnections(features, pairs);
    mPoint.getDependencyGraphConnections(features, pairs);
}

void TsFwSilhouettePointId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* o = TsFwSilhouettePointId::cast(&source)) {
        mEnd = o->mEnd;
        // Each step depends on the one before: the curve is replicated only after the edge
        // succeeds, and the point only after both. The end selector has been copied by then in any
        // case.
        if (mEdge.replicate(resolver, SilhouetteEdgeResolver(o->mEdge), 0) == Fw::eOk &&
            mCurve.replicate(resolver, SilhouetteCurveResolver(o->mCurve), 0) == Fw::eOk)
            mPoint.replicate(resolver, SilhouettePointResolver(o->mPoint), 0);
    }
}

void TsFwSilhouettePointId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept) {
        mEdge.postRestore();
        mCurve.postRestore();
        mPoint.postRestore();
    }
}

Tsrn::ErrorStatus TsFwSilhouettePointId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    mEdge.dwgOutFields(filer);
    mCurve.dwgOutFields(filer);
    // The selector sits between the curve and point records and is written for file and undo
    // filers only. Moving it would break the reading of existing drawings.
    if (plainFiler(filer))
        filer->writeInt16(mEnd);
    mPoint.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSilhouettePointId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // Read into copies: a damaged record changes nothing.
    SilhouetteEdgeResolver edge(mEdge);
    SilhouetteCurveResolver curve(mCurve);
    SilhouettePointResolver point(mPoint);
    std::int16_t end = mEnd;
    if ((es = edge.dwgInFields(filer, version)) != Tsrn::eOk || (es = curve.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    if (plainFiler(filer))
        filer->readInt16(&end);
    if (filer->filerType() == TsDb::kFileFiler && version < kPointKept)
        point = SilhouettePointResolver();
    else if ((es = filer->filerStatus()) != Tsrn::eOk || (es = point.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    // Needed for the old-file branch, which has not yet checked whether the selector was read
    // properly.
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // Just 0 and 1 name an end. Other values mark the filer as corrupt as well as returning the
    // error, so later reads from it see the failure too.
    if (end != 0 && end != 1) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    // From here nothing can fail, so the four members change together.
    mEdge = edge;
    mCurve = curve;
    mPoint = point;
    mEnd = end;
    return Tsrn::eOk;
}
