/*
 * Names a vertex so that it can be found again after the body has changed. The constructor turns a
 * vertex into edge descriptors plus a kind, and compute resolves those descriptors in a body and
 * uses the kind to pick among the vertices they give. A vertex on a free edge goes by its face's
 * surface instead, on both paths. Record order and body edge order carry meaning, because some
 * kinds refer to the first record or to the second point met. The remaining methods pass work on
 * to each descriptor or move the records and the kind through a drawing filer.
 */
#include "VertexResolver.h"

#include "depid/FwEdgeNaming.h"
#include "feature/FwFeatureIdQueries.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>

namespace {

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// An edge whose coedge has no partner is a free edge of a sheet; such edges are left out of the
// end counts below.
bool hasPartner(EDGE* e) { return e->coedge() != nullptr && e->coedge()->partner() != nullptr; }

// Curves are compared by pointer, not by shape, so the curve must come from this same body.
// Several edges can lie on one curve, for example after a split.
std::vector<EDGE*> edgesOnCurve(const BODY* body, const CURVE* curve)
{
    std::vector<EDGE*> out;
    for (ENTITY* e : body->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->geometry() == curve)
            out.push_back(static_cast<EDGE*>(e));
    return out;
}

// Ends of the manifold edges on the curves, by how often they are met: the
// vertices met three or more times in the order they got there, and the first
// met twice.
struct EndCount {
    std::vector<VERTEX*> thrice;
    VERTEX* firstTwice = nullptr;
};

// Each edge adds one to the count of its start and one to that of its end, so a closed edge counts
// its single vertex twice. Three edges that all run from P to Q bring both to three, and the third
// edge, which gives its start first, decides which of them comes first in thrice.
EndCount countEnds(const BODY* body, const std::vector<CURVE*>& curves)
{
    EndCount out;
    std::vector<std::pair<VERTEX*, int>> seen;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        if (std::find(curves.begin(), curves.end(), e->geometry()) == curves.end() || !hasPartner(e))
            continue;
        for (VERTEX* v : {e->start(), e->end()}) {
            if (v == nullptr)
                continue;
            auto at = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == v; });
            if (at == seen.end()) {
                seen.emplace_back(v, 1);
                continue;
            }
            if (++at->second == 2 && out.firstTwice == nullptr)
                out.firstTwice = v;
            // Testing for exactly three adds a vertex once only; a fourth or fifth meeting does
            // not list it again.
            if (at->second == 3)
                out.thrice.push_back(v);
        }
    }
    return out;
}

// The edges at the vertex in body order: those whose two faces share a naming
// feature first, then the rest.
std::vector<EDGE*> collectEdgesAtVertex(const BODY* body, VERTEX* v)
{
    std::vector<EDGE*> shared, rest;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        if (e->start() != v && e->end() != v)
            continue;
        FACE* a = faceOf(e->coedge());
        FACE* b = hasPartner(e) ? faceOf(e->coedge()->partner()) : nullptr;
        // A free edge has no second face, so it always lands in the rest. The order counts, since
        // the first edge collected becomes record 0, on which the start and end kinds rely.
        const bool named = a != nullptr && b != nullptr && FwDepId::haveCommonTagFeature(a->geometry(), b->geometry());
        (named ? shared : rest).push_back(e);
    }
    shared.insert(shared.end(), rest.begin(), rest.end());
    return shared;
}

// These filers carry the descriptors but not the kind, on writing and on reading alike.
bool carriesClones(const TsDbDwgFiler* filer)
{
    const auto t = filer->filerType();
    return t == TsDb::kIdFiler || t == TsDb::kDeepCloneFiler || t == TsDb::kWblockCloneFiler;
}

} // namespace

// A null vertex or an unresolved body leaves the resolver empty and of kind kGeneral. The tests
// run from left to right, so the free-edge attempt sees two valid pointers, and when it succeeds
// the edge records are not made.
VertexResolver::VertexResolver(const DbRef__TsFwBodyId& bodyId, VERTEX* vertex)
{
    const BODY* body = FwDepId::bodyOf(bodyId);
    if (vertex == nullptr || body == nullptr || recordFreeEdgeVertex(body, vertex))
        return;
    const std::vector<EDGE*> edges = collectEdgesAtVertex(body, vertex);
    for (EDGE* e : edges)
        mRecords.emplace_back(bodyId, e);
    // With two edges the vertex is told by which end of the first edge it is. With three, the same
    // edges may meet at two points: if the ends counted three times are P and then this vertex,
    // the kind is kSecondTriplePoint. In other cases it stays kGeneral.
    if (edges.size() == 2) {
        mKind = edges[0]->start() == vertex ? kStartOfFirstEdge : kEndOfFirstEdge;
    } else if (edges.size() == 3) {
        std::vector<CURVE*> curves;
        for (EDGE* e : edges)
            curves.push_back(e->geometry());
        const EndCount ends = countEnds(body, curves);
        if (ends.thrice.size() == 2 && ends.thrice[1] == vertex)
            mKind = kSecondTriplePoint;
    }
}

// Looks at the one edge the vertex itself points to. If that edge is free and lies on a face, a
// single descriptor made from the face's id is recorded in place of edge descriptors.
bool VertexResolver::recordFreeEdgeVertex(const BODY* body, VERTEX* vertex)
{
    EDGE* first = vertex->edge();
    COEDGE* c = first != nullptr ? first->coedge() : nullptr;
    if (c == nullptr || c->partner() != nullptr)
        return false;
    FACE* f = faceOf(c);
    if (f == nullptr)
        return false;
    TsFwFeatureId id;
    id.initFromFace(f);
    mRecords.emplace_back(id);
    ENTITY_LIST free;
    if (getFreeVerticesOnSurface(body, f->geometry(), free) == 0)
        return true;
    // The count is tested before the second entry is read, so a list of one gives
    // kFirstFreeVertex.
    mKind = free.count() > 1 && free[1] == vertex ? kSecondFreeVertex : kFirstFreeVertex;
    return true;
}

// The shared empty descriptor lets callers take a reference without testing the index. A reference
// to a real record lasts only until the records are replaced.
const EdgeDescriptor& VertexResolver::recordAt(int n) const
{
    static const EdgeDescriptor kEmpty;
    return n >= 0 && n < recordCount() ? mRecords[static_cast<std::size_t>(n)] : kEmpty;
}

Fw::Status VertexResolver::compute(const DbRef__TsFwBodyId& bodyId, APOINT*& point, VERTEX*& vertex) const
{
    if (mKind != kFirstFreeVertex && mKind != kSecondFreeVertex)
        return computeFromEdges(bodyId, mRecords, point, vertex, mKind);
    SURFACE* surface = nullptr;
    // The status is not looked at; a surface that is still null afterwards is what counts as not
    // found.
    FwDepId::findSurface(recordAt(0).faceIds1()[0], bodyId, surface);
    const BODY* body = FwDepId::bodyOf(bodyId);
    ENTITY_LIST free;
    if (surface == nullptr || body == nullptr || getFreeVerticesOnSurface(body, surface, free) == 0)
        return FwDepId::eNotFound;
    const int n = free.count();
    // The second entry is read only when there are at least two. With kSecondFreeVertex and one
    // vertex left, that one is given with eAmbiguousMatch; with three, the second is given with
    // eSeveralCandidates; with two, it is given with eOk.
    auto* chosen = static_cast<VERTEX*>(free[n >= 2 && mKind == kSecondFreeVertex ? 1 : 0]);
    Fw::Status st = Fw::eOk;
    if (n == 1 && mKind == kSecondFreeVertex)
        st = FwDepId::eAmbiguousMatch;
    else if (n >= 3)
        st = FwDepId::eSeveralCandidates;
    point = chosen->geometry();
    vertex = chosen;
    return st;
}

// Reduces the records to distinct curves, whose number decides the way on: one closed curve, two
// curves with a start or end kind, or else a count of how often the edges' ends meet. The outputs
// are written only when a vertex is given.
Fw::Status VertexResolver::computeFromEdges(const DbRef__TsFwBodyId& bodyId, const std::vector<EdgeDescriptor>& records,
                                            APOINT*& point, VERTEX*& vertex, int kind)
{
    const BODY* body = FwDepId::bodyOf(bodyId);
    if (body == nullptr)
        return FwDepId::eNotFound;
    std::vector<CURVE*> curves;
    for (const EdgeDescriptor& d : records) {
        CURVE* c = nullptr;
        // A curve found with a doubtful status is still used; only eNotFound or a null curve drops
        // the record. Two records that resolve to the same curve count once.
        if (d.resolve(bodyId, c) != FwDepId::eNotFound && c != nullptr &&
            std::find(curves.begin(), curves.end(), c) == curves.end())
            curves.push_back(c);
    }
    if (curves.empty())
        return FwDepId::eNotFound;
    auto give = [&](VERTEX* v, Fw::Status st) {
        vertex = v;
        point = v->geometry();
        return st;
    };
    if (curves.size() == 1) {
        // A closed curve: the one vertex its edges share.
        if (!curves[0]->equation().closed())
            return FwDepId::eNotFound;
        const std::vector<EDGE*> edges = edgesOnCurve(body, curves[0]);
        // A single edge has a vertex to offer only if it closes on itself.
        if (edges.size() == 1)
            return edges[0]->start() == edges[0]->end() ? give(edges[0]->start(), Fw::eOk) : FwDepId::eNotFound;
        std::vector<VERTEX*> shared;
        for (std::size_t i = 0; i < edges.size(); ++i)
            for (std::size_t j = i + 1; j < edges.size(); ++j)
                for (VERTEX* v : {edges[i]->start(), edges[i]->end()})
                    if ((v == edges[j]->start() || v == edges[j]->end()) &&
                        std::find(shared.begin(), shared.end(), v) == shared.end())
                        shared.push_back(v);
        // Two arcs that make up a full circle share both their ends, so two vertices are found and
        // neither is singled out. Two arcs P-Q and Q-R share only Q, which is given.
        return shared.size() == 1 ? give(shared[0], Fw::eOk) : FwDepId::eNotFound;
    }
    // The first curve stands for the first recorded edge. If it now carries several edges, the
    // first in body order supplies the vertex and the match is marked ambiguous.
    if (curves.size() == 2 && (kind == kStartOfFirstEdge || kind == kEndOfFirstEdge)) {
        const std::vector<EDGE*> edges = edgesOnCurve(body, curves[0]);
        if (edges.empty())
            return FwDepId::eNotFound;
        VERTEX* v = kind == kStartOfFirstEdge ? edges[0]->start() : edges[0]->end();
        return give(v, edges.size() == 1 ? Fw::eOk : FwDepId::eAmbiguousMatch);
    }
    const EndCount ends = countEnds(body, curves);
    // Without a point met three times, the first one met twice is the best guess, so it is never
    // reported as certain.
    if (ends.thrice.empty())
        return ends.firstTwice != nullptr ? give(ends.firstTwice, FwDepId::eAmbiguousMatch) : FwDepId::eNotFound;
    // Equal sizes mean that each record resolved, and to a curve of its own. Three records that
    // give two curves make the match ambiguous even if a triple point exists.
    Fw::Status st = records.size() == curves.size() ? Fw::eOk : FwDepId::eAmbiguousMatch;
    // These kinds were recorded where two edges met, so an answer from a triple point is not taken
    // as certain.
    if (kind == kStartOfFirstEdge || kind == kEndOfFirstEdge)
        st = FwDepId::eAmbiguousMatch;
    if (kind == kGeneral && ends.thrice.size() > 1)
        st = FwDepId::eAmbiguousMatch;
    // With exactly two triple points the second is given and the status stays as it is. With three
    // the second is still given but marked ambiguous; with one, that one is given, also as
    // ambiguous.
    if (kind == kSecondTriplePoint) {
        if (ends.thrice.size() != 2)
            st = FwDepId::eAmbiguousMatch;
        if (ends.thrice.size() >= 2)
            return give(ends.thrice[1], st);
    }
    return give(ends.thrice[0], st);
}

Fw::Status VertexResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    for (const EdgeDescriptor& d : mRecords)
        d.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

bool VertexResolver::isEqual(const VertexResolver& other) const
{
    if (mKind != other.mKind || mRecords.size() != other.mRecords.size())
        return false;
    // Each descriptor matches a distinct one of the other's, searched
    // cyclically from its own position.
    const std::size_t n = mRecords.size();
    // The flags keep one descriptor from being matched twice. For A, A, B against A, B, B the
    // first A takes the only A, the second A finds none unused, and the result is false.
    std::vector<bool> used(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        bool found = false;
        for (std::size_t step = 0; step < n && !found; ++step) {
            const std::size_t j = (i + step) % n;
            if (!used[j] && mRecords[i].isEqual(other.mRecords[j]))
                used[j] = found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

void VertexResolver::replicate(DGrNodeResolveDb* resolver, const VertexResolver& source, int flag)
{
    // The replicas are built aside and moved in at the end, so the source's records can be read
    // throughout, even if the source is this object.
    std::vector<EdgeDescriptor> records;
    for (const EdgeDescriptor& d : source.mRecords) {
        records.emplace_back();
        records.back().replicate(resolver, d, flag);
    }
    mRecords = std::move(records);
    mKind = source.mKind;
}

void VertexResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    for (EdgeDescriptor& d : mRecords)
        d.removeFeature(feature);
}

void VertexResolver::postRestore()
{
    for (EdgeDescriptor& d : mRecords)
        d.postRestore();
}

void VertexResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                     const TsFwFeatureTsMeDbRefArray& children)
{
    for (EdgeDescriptor& d : mRecords)
        d.insertArrayParentBeforeChildren(arrayFeature, children);
}

void VertexResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    for (EdgeDescriptor& d : mRecords)
        d.setArrayInstance(arrayFeature, instance);
}

void VertexResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    for (const EdgeDescriptor& d : mRecords)
        d.getReferencedFeatures(features, pairs);
}

void VertexResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                   FwDepId::InstancePairs* pairs) const
{
    // A free-edge vertex has a single record that stands for a face, so only that first face id
    // reports its connections.
    if (mKind == kFirstFreeVertex || mKind == kSecondFreeVertex) {
        TsFwFeatureId first = recordAt(0).faceIds1()[0];
        first.getDependencyGraphConnections(features, pairs);
        return;
    }
    for (const EdgeDescriptor& d : mRecords)
        d.getDependencyGraphConnections(features, pairs);
}

// The count, the descriptors and then the kind byte go out in the order dwgInFields reads them, so
// the two must change together. Other filer types get nothing written.
Tsrn::ErrorStatus VertexResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    const auto t = filer->filerType();
    const bool plain = t == TsDb::kFileFiler || t == TsDb::kUndoFiler;
    if (!plain && !carriesClones(filer))
        return filer->filerStatus();
    filer->writeUInt32(static_cast<std::uint32_t>(mRecords.size()));
    for (const EdgeDescriptor& d : mRecords)
        d.dwgOutFields(filer);
    if (plain)
        filer->writeUInt8(static_cast<std::uint8_t>(mKind));
    return filer->filerStatus();
}

Tsrn::ErrorStatus VertexResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version, bool emptyAllowed)
{
    const auto t = filer->filerType();
    const bool plain = t == TsDb::kFileFiler || t == TsDb::kUndoFiler;
    if (!plain && !carriesClones(filer))
        return filer->filerStatus();
    // The error is also set on the filer, so that whoever checks its status later sees the damage
    // too.
    auto damaged = [&] {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    };
    std::uint32_t count = 0;
    Tsrn::ErrorStatus es = FwDepId::readCount(filer, count);
    if (es != Tsrn::eOk)
        return es;
    // Only a file record is refused for being empty; undo and clone filers may carry a resolver
    // without descriptors.
    if (t == TsDb::kFileFiler && count == 0 && !emptyAllowed)
        return damaged();
    // Read into copies: a damaged record changes nothing.
    std::vector<EdgeDescriptor> records;
    // Id translation works on the descriptors already here, so the count must match theirs. The
    // copies start from the present records and replace them only on success.
    if (t == TsDb::kIdFiler) {
        if (count != mRecords.size())
            return Tsrn::eInvalidInput;
        records = mRecords;
    } else {
        // Clones read into copies of the source's descriptors when there are any.
        for (std::uint32_t i = 0; i < count; ++i)
            records.push_back(!plain && i < mRecords.size() ? mRecords[i] : EdgeDescriptor());
    }
    for (EdgeDescriptor& d : records)
        if ((es = d.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    // Clone and id filers carry no kind, so the one already held is kept.
    int kind = mKind;
    if (plain) {
        std::uint8_t k = 0;
        if ((es = filer->readUInt8(&k)) != Tsrn::eOk)
            return es;
        // The largest kind is 5, so a byte of 6 is damage. A new kind must raise kLastKind, or its
        // records are refused here.
        if (k > kLastKind)
            return damaged();
        kind = k;
    }
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // Records and kind are taken over together, after the last point where reading can fail.
    mRecords = std::move(records);
    mKind = kind;
    return Tsrn::eOk;
}
