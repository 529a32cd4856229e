/*
 * Remembers where an end of an outline edge meets the face's boundary, so that the point can be
 * found again after the model changes. The constructor finds the boundary edge at the point and
 * stores either its start vertex or the edge with the rank of the crossing. getTarget resolves the
 * stored record in the given body and, for an edge, repeats the intersection and picks by rank.
 * Both go through crossingsAlongOutline, because a rank means something only if the crossings are
 * sorted the same way each time. The other methods pass naming, filing and replication on to the
 * two records.
 */
#include "SilhouettePointResolver.h"

#include "acisutil/AcisGeomUtil.h"
#include "depid/FwSilhouetteSearch.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>
#include <memory>

namespace {
// Files before this version kept no vertex record.
const TsFwVersion kVertexKept(1, 0, 0, 13);

// Rank and count travel only with these two filer kinds. dwgOutFields and dwgInFields both ask
// here, so the layouts agree.
bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

// A copy of the curve placed in model space by its body's transform.
std::unique_ptr<curve> modelCurve(const CURVE* c, const BODY* body)
{
    // A copy, because the transform is applied in place and the equation belongs to the edge's own
    // geometry.
    std::unique_ptr<curve> out(c->equation().make_copy());
    if (body != nullptr && body->transform() != nullptr)
        *out *= *body->transform();
    return out;
}
} // namespace

namespace FwDepId {
// The outline's curve is used as it stands, with no transform, so the other curve must already be
// in model space; both callers pass a modelCurve copy.
Fw::Status crossingsAlongOutline(EDGE* outline, const curve& other, std::vector<position>& out)
{
    // Cleared before the checks, so an outline without a curve gives an empty list and not the
    // caller's old points.
    out.clear();
    if (outline == nullptr || outline->geometry() == nullptr)
        return eNotFound;
    const curve& along = outline->geometry()->equation();
    const int st = AcisGeomUtil::intersectionPoint(along, other, out);
    if (st != AcisGeomUtil::kOk)
        return static_cast<Fw::Status>(st);
    // The rank then depends on the outline's direction, not on the order in which the intersector
    // reports its points.
    sortPointsAlongCurve(along, out);
    return Fw::eOk;
}
} // namespace FwDepId

SilhouettePointResolver::SilhouettePointResolver(const DbRef__TsFwBodyId& bodyId, FACE* face, EDGE* outline,
                                                 const position& p)
{
    EDGE* boundary = FwDepId::boundaryEdgeAtPoint(p, face);
    // This and the later early returns leave the record empty, with index -1 and count 0; members
    // are set only once a match is certain.
    if (boundary == nullptr)
        return;
    // An edge without a curve has nothing to intersect, so its start vertex stands for the point.
    if (boundary->geometry() == nullptr) {
        if (boundary->start() != nullptr)
            mVertex = VertexResolver(bodyId, boundary->start());
        return;
    }
    std::vector<position> points;
    if (FwDepId::crossingsAlongOutline(outline, *modelCurve(boundary->geometry(), get_owning_body(boundary)), points) !=
        Fw::eOk)
        return;
    // Compared within the kernel's point tolerance, since a computed crossing seldom equals p
    // exactly. The first match along the outline wins.
    const auto at = std::find_if(points.begin(), points.end(), [&](const position& q) { return same_point(q, p); });
    if (at == points.end())
        return;
    mEdge = EdgeDescriptor(bodyId, boundary);
    // With crossings A, B, C along the outline and p at B, the index is 1 and the count 3.
    mIndex = static_cast<std::int16_t>(at - points.begin());
    mCount = static_cast<std::int16_t>(points.size());
}

// The vertex record is tried first and the edge record only when that is empty. The out point is
// written only where a point is found; every failure leaves it alone.
Fw::Status SilhouettePointResolver::getTarget(const DbRef__TsFwBodyId& bodyId, EDGE* outline, position& out) const
{
    const BODY* body = FwDepId::bodyOf(bodyId);
    if (bodyId.isNull() || body == nullptr)
        return FwDepId::eNotFound;
    if (!mVertex.isEmpty()) {
        APOINT* point = nullptr;
        VERTEX* vertex = nullptr;
        if (mVertex.compute(bodyId, point, vertex) == FwDepId::eNotFound || vertex == nullptr)
            return FwDepId::eNotFound;
        // Vertex coordinates are in the body's space and have to be brought into model space, as
        // the edge branch does through modelCurve.
        out = body->transform() != nullptr ? vertex->coords() * *body->transform() : vertex->coords();
        return Fw::eOk;
    }
    if (mEdge.isEmptyDescriptor())
        return FwDepId::eNotFound;
    CURVE* c = nullptr;
    if (mEdge.resolve(bodyId, c) == FwDepId::eNotFound || c == nullptr)
        return FwDepId::eNotFound;
    std::vector<position> points;
    const Fw::Status st = FwDepId::crossingsAlongOutline(outline, *modelCurve(c, body), points);
    if (st != Fw::eOk)
        return st;
    // The negative test must come before the cast below: -1 as size_t would be a huge number and
    // pass for a rank beyond the end.
    if (mIndex < 0 || points.empty())
        return FwDepId::eNotFound;
    // Rank 2 recorded but only two crossings left: the answer is points[1] with eAmbiguousMatch.
    if (static_cast<std::size_t>(mIndex) >= points.size()) {
        out = points.back();
        return FwDepId::eAmbiguousMatch;
    }
    out = points[static_cast<std::size_t>(mIndex)];
    // Rank 1 of 3 recorded and four crossings now: points[1] is still given, but with
    // eAmbiguousMatch because the rank may have shifted.
    return static_cast<std::size_t>(mCount) == points.size() ? Fw::eOk : FwDepId::eAmbiguousMatch;
}

bool SilhouettePointResolver::operator==(const SilhouettePointResolver& other) const
{
    return mVertex.isEqual(other.mVertex) && mEdge.isEqual(other.mEdge) && mIndex == other.mIndex &&
           mCount == other.mCount;
}

Fw::Status SilhouettePointResolver::replicate(DGrNodeResolveDb* resolver, const SilhouettePointResolver& source,
                                              int flag)
{
    // Rank and count refer to no database object, so a plain copy is enough; the two records have
    // to be mapped through the resolver.
    mIndex = source.mIndex;
    mCount = source.mCount;
    mEdge.replicate(resolver, source.mEdge, flag);
    mVertex.replicate(resolver, source.mVertex, flag);
    return Fw::eOk;
}

void SilhouettePointResolver::postRestore()
{
    mVertex.postRestore();
    mEdge.postRestore();
}

void SilhouettePointResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    if (!mVertex.isEmpty())
        mVertex.removeFeature(feature);
    if (!mEdge.isEmptyDescriptor())
        mEdge.removeFeature(feature);
}

void SilhouettePointResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                              const TsFwFeatureTsMeDbRefArray& children)
{
    mVertex.insertArrayParentBeforeChildren(arrayFeature, children);
    mEdge.insertArrayParentBeforeChildren(arrayFeature, children);
}

void SilhouettePointResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    mVertex.setArrayInstance(arrayFeature, instance);
    mEdge.setArrayInstance(arrayFeature, instance);
}

// The constructor fills at most one of the two records, so for a record it made at most one branch
// runs.
void SilhouettePointResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                                    FwDepId::InstancePairs* pairs) const
{
    if (!mVertex.isEmpty())
        mVertex.getReferencedFeatures(features, pairs);
    if (!mEdge.isEmptyDescriptor())
        mEdge.getReferencedFeatures(features, pairs);
}

void SilhouettePointResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                            FwDepId::InstancePairs* pairs) const
{
    if (!mVertex.isEmpty())
        mVertex.getDependencyGraphConnections(features, pairs);
    if (!mEdge.isEmptyDescriptor())
        mEdge.getDependencyGraphConnections(features, pairs);
}

Fw::Status SilhouettePointResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    if (!mVertex.isEmpty())
        mVertex.getSurfaceIdResolvers(out);
    if (!mEdge.isEmptyDescriptor())
        mEdge.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

Tsrn::ErrorStatus SilhouettePointResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    // Both records are written even when empty, so the reader needs no flag telling which one is
    // in use.
    mVertex.dwgOutFields(filer);
    mEdge.dwgOutFields(filer);
    if (plainFiler(filer)) {
        filer->writeInt16(mIndex);
        filer->writeInt16(mCount);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus SilhouettePointResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // Read into a copy: a damaged record changes nothing.
    SilhouettePointResolver read(*this);
    Tsrn::ErrorStatus es = Tsrn::eOk;
    const bool vertexFiled = filer->filerType() != TsDb::kFileFiler || !(version < kVertexKept);
    // The copy may still hold this object's earlier vertex, which must not survive a read that
    // brings none.
    if (!vertexFiled)
        read.mVertex = VertexResolver();
    else if ((es = read.mVertex.dwgInFields(filer, version, true)) != Tsrn::eOk)
        return es;
    if ((es = read.mEdge.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    // With other filers the copy keeps the rank and count this object already had.
    if (plainFiler(filer)) {
        filer->readInt16(&read.mIndex);
        filer->readInt16(&read.mCount);
    }
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    *this = read;
    return Tsrn::eOk;
}
