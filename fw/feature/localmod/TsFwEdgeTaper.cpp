/*
 * Keeps one list of taper-edge ids per draft face and turns the resolved (face, edge) pairs into a
 * single kernel call that drafts the faces. apply changes the face list and the edge lists in
 * step, so an index means the same face in both. In a compute, localPreCompute checks, mends or
 * drops the records, tweakTheBody gathers the pairs and calls the kernel, and localPostCompute
 * resets the records. A mended record moves its draft face to another face and swaps that face's
 * id in the dependency graph. Filing and replication walk the lists in the same order.
 */
#include "feature/localmod/TsFwEdgeTaper.h"

#include "acisutil/FwProgressPolling.h"
#include "app/TsFwVersion.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/FwFilletCompute.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"

#include <gkr/api.h>
#include <gkr/taper.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

FW_DEFINE_DATABASE(TsFwEdgeTaper, TsFwSpecificTaper, "FWEDGETAPER")

namespace {

constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;
// Drawings before this kept each taper edge as a bare edge id.
const TsFwVersion kEntitiesFiled(3, 0, 0, 11);
// Drawings before this may hold draft faces that a split left on the wrong face.
const TsFwVersion kRepairedRelease(7, 0, 0, 5);

// Takes null and answers null for it or for a coedge without a loop, so it can be applied straight
// to partner() results.
FACE* faceOf(const COEDGE* c)
{
    LOOP* loop = c != nullptr ? c->loop() : nullptr;
    return loop != nullptr ? loop->face() : nullptr;
}

// The coedge of the edge on the face: its first coedge or that one's partner.
COEDGE* coedgeOn(EDGE* edge, FACE* face)
{
    COEDGE* c = edge != nullptr ? edge->coedge() : nullptr;
    if (c == nullptr)
        return nullptr;
    if (faceOf(c) == face)
        return c;
    // The first coedge and its partner are the two looked at, which covers an edge shared by two
    // faces. Null means the edge does not lie on the face, and localPreCompute uses that as its
    // test.
    COEDGE* p = c->partner();
    return faceOf(p) == face ? p : nullptr;
}

} // namespace

// --- records --------------------------------------------------------------------------------------

int TsFwEdgeTaper::taperEdgeCount() const
{
    int n = 0;
    for (const TaperEdges& list : mTaperEdges)
        n += static_cast<int>(list.size());
    return n;
}

// Appends without clearing, and leaves out records that resolve to nothing. A face with three
// records of which one is lost yields two edges and still kOk, so callers must not take the count
// for the list size.
Fw::Status TsFwEdgeTaper::getTaperEdges(int faceIndex, ENTITY_LIST& edges) const
{
    if (faceIndex < 0 || faceIndex >= static_cast<int>(mTaperEdges.size()))
        return kFailed;
    for (const TsFwTaperEntity& e : mTaperEdges[static_cast<size_t>(faceIndex)])
        if (ENTITY* edge = e.getTarget())
            edges.add(edge);
    return kOk;
}

Fw::Status TsFwEdgeTaper::getAllTaperEdges(ENTITY_LIST& edges) const
{
    edges.clear();
    // The loop stays below both sizes, so the index check in getTaperEdges cannot fail here and
    // its status needs no look.
    for (size_t i = 0; i < mTaperEdges.size() && i < mDraftFaces.size(); ++i)
        getTaperEdges(static_cast<int>(i), edges);
    return kOk;
}

// All or nothing: the list is stored once every id has been made and connected. It goes to the
// end, so the caller must have added the face it belongs to just before, or faces and lists fall
// out of step.
Fw::Status TsFwEdgeTaper::addTaperEdges(const ENTITY_LIST& edges)
{
    TaperEdges list;
    Fw::Status st = kOk;
    for (int i = 0; i < edges.count() && st == kOk; ++i) {
        auto* edge = dynamic_cast<EDGE*>(edges[i]);
        // Entities that are not edges are passed over. If nothing else was given, the list stays
        // empty and the call fails below.
        if (edge == nullptr)
            continue;
        DbRef<TsFwEdgeId> id;
        if ((st = makeEdgeId(edge, id)) != kOk)
            break;
        // The id that failed to connect is not in the list yet, so the clean-up after the loop
        // would miss it; it is erased here.
        if ((st = connectInput(id.id())) != kOk) {
            disconnectAndErase(id.id(), 1);
            break;
        }
        list.emplace_back(DbRef<TsFwDepId>(id.id()), 0);
    }
    if (st == kOk && list.empty())
        st = kFailed;
    if (st != kOk) {
        // The ids made for this face go again; the face keeps no list.
        for (const TsFwTaperEntity& e : list)
            disconnectAndErase(e.id().id(), 1);
        return st;
    }
    mTaperEdges.push_back(std::move(list));
    return kOk;
}

// Removing the list moves the later ones down: of lists 0, 1 and 2, reclaiming 1 turns list 2 into
// list 1. The draft face at the same index has to go as well, as apply does.
Fw::Status TsFwEdgeTaper::reclaimTaperEdges(int faceIndex)
{
    if (faceIndex < 0 || faceIndex >= static_cast<int>(mTaperEdges.size()))
        return kFailed;
    TaperEdges& list = mTaperEdges[static_cast<size_t>(faceIndex)];
    // Each record leaves the list as soon as its id is erased. If a later one fails, the list
    // holds just the records whose ids are still there.
    while (!list.empty()) {
        if (Fw::Status st = disconnectAndErase(list.front().id().id(), 1); st != kOk)
            return st;
        list.erase(list.begin());
    }
    mTaperEdges.erase(mTaperEdges.begin() + faceIndex);
    return kOk;
}

Fw::Status TsFwEdgeTaper::reclaimTaperEdgeForFaceAt(int faceIndex, int edgeIndex)
{
    if (faceIndex < 0 || faceIndex >= static_cast<int>(mTaperEdges.size()))
        return kFailed;
    TaperEdges& list = mTaperEdges[static_cast<size_t>(faceIndex)];
    if (edgeIndex < 0 || edgeIndex >= static_cast<int>(list.size()))
        return kFailed;
    if (Fw::Status st = disconnectAndErase(list[static_cast<size_t>(edgeIndex)].id().id(), 1); st != kOk)
        return st;
    list.erase(list.begin() + edgeIndex);
    // An emptied list stays in its place so the other faces keep their indexes. The failure status
    // then tells the caller that the face has no taper edge left, although the erasing itself went
    // well.
    return list.empty() ? kFailed : kOk;
}

// --- input -------------------------------------------------------------------------------------------

Fw::Status TsFwEdgeTaper::apply(const TsFwFaceTaperTraits& traits, int isNew)
{
    // Removals come before additions, and both keep mDraftFaces[i] and mTaperEdges[i] paired. A
    // new feature holds nothing to remove and goes straight to the added faces.
    if (Fw::Status st = TsFwSpecificTaper::apply(traits, isNew); st != kOk)
        return st;
    if (!isNew) {
        ENTITY_LIST out;
        traits.getReclaimedDraftFaces(out);
        for (int i = 0; i < out.count(); ++i) {
            auto* face = dynamic_cast<FACE*>(out[i]);
            DbRef<TsFwFaceId> id;
            int index = -1;
            isDraftFace(face, id, index);
            // A face this draft does not hold has nothing to take out.
            if (index < 0)
                continue;
            // Face and list are taken out with the same index. Dropping just one of them would
            // hand each later face its neighbour's edges.
            if (Fw::Status st = reclaimDraftFace(index); st != kOk)
                return st;
            if (Fw::Status st = reclaimTaperEdges(index); st != kOk)
                return st;
        }
    }
    ENTITY_LIST added;
    traits.getAddedDraftFaces(added);
    for (int i = 0; i < added.count(); ++i) {
        auto* face = dynamic_cast<FACE*>(added[i]);
        if (face == nullptr)
            continue;
        ENTITY_LIST edges;
        traits.getTaperEdgesForFace(face, edges);
        // Checked before addDraftFace, so a refused face leaves nothing behind that would need
        // undoing.
        if (edges.iteration_count() == 0) {
            tsutPrintf("\nAn edge draft needs at least one taper edge on every face.");
            return kFailed;
        }
        if (Fw::Status st = addDraftFace(face); st != kOk)
            return st;
        if (Fw::Status st = addTaperEdges(edges); st != kOk) {
            // Never a draft face without its list.
            reclaimDraftFace(static_cast<int>(mDraftFaces.size()) - 1);
            return st;
        }
    }
    return kOk;
}

Fw::Status TsFwEdgeTaper::getTraits(TsFwFaceTaperTraits& traits, int flag) const
{
    traits.setToDefault();
    if (Fw::Status st = TsFwSpecificTaper::getTraits(traits, flag); st != kOk)
        return st;
    traits.setDraftType(TsFwFaceTaperTraits::kEdgeDraft);
    // A draft face that does not resolve is left out together with its edges, so the traits may
    // show fewer faces than the draft holds.
    for (size_t i = 0; i < mDraftFaces.size(); ++i) {
        auto* face = dynamic_cast<FACE*>(mDraftFaces[i].getTarget());
        if (face == nullptr)
            continue;
        traits.addDraftFace(face, 1);
        // Declared anew for each face because getTaperEdges appends; a shared list would give
        // later faces the edges of earlier ones.
        ENTITY_LIST edges;
        if (Fw::Status st = getTaperEdges(static_cast<int>(i), edges); st != kOk)
            return st;
        traits.addTaperEdgesForFace(face, edges);
    }
    return kOk;
}

Fw::Status TsFwEdgeTaper::unInstall()
{
    if (Fw::Status st = TsFwSpecificTaper::unInstall(); st != kOk)
        return st;
    // Goes from the last list to the first, so no list has to move. Each turn removes one list or
    // returns, which ends the loop.
    while (!mTaperEdges.empty())
        if (Fw::Status st = reclaimTaperEdges(static_cast<int>(mTaperEdges.size()) - 1); st != kOk)
            return st;
    return kOk;
}

// --- the compute ----------------------------------------------------------------------------------------

Fw::Status TsFwEdgeTaper::localPreCompute(BODY* body, const TsFwComputeContext& ctx)
{
    // Each record ends in one of three ways: kept because its edge lies on the draft face, mended
    // by moving that face, or dropped. Outside a normal compute a record that cannot be kept fails
    // the compute at once, with lists and graph unchanged.
    if (Fw::Status st = TsFwSpecificTaper::localPreCompute(body, ctx); st != kOk)
        return st;
    if (mTaperEdges.size() != mDraftFaces.size()) {
        tsutPrintf("\nThe edge draft holds %d taper-edge lists for %d faces.", static_cast<int>(mTaperEdges.size()),
                   static_cast<int>(mDraftFaces.size()));
        return kFailed;
    }
    const bool normal = TsFwComputeAsNormalContext::cast(&ctx) != nullptr;
    for (size_t i = 0; i < mTaperEdges.size(); ++i) {
        TaperEdges& list = mTaperEdges[i];
        TsFwTaperEntity* draftFace = i < mDraftFaces.size() ? &mDraftFaces[i] : nullptr;
        // Begins empty for each face: an edge may serve two faces, but counts once within one
        // face. As the walk runs backwards, the later duplicate wins: with records E1, E2, E1 the
        // one at index 2 is kept and the one at index 0 is dropped.
        std::vector<EDGE*> seen;
        // From the last record to the first, so dropping one keeps the indexes still to visit.
        for (int j = static_cast<int>(list.size()) - 1; j >= 0; --j) {
            TsFwTaperEntity& record = list[static_cast<size_t>(j)];
            record.resolve();
            auto* edge = dynamic_cast<EDGE*>(record.getTarget());
            // Read again for every record because a repair may have moved the draft face; the
            // records still to visit must be checked against the new face.
            FACE* face = draftFace != nullptr ? dynamic_cast<FACE*>(draftFace->getTarget()) : nullptr;
            const bool fresh = edge != nullptr && std::find(seen.begin(), seen.end(), edge) == seen.end();
            if (fresh && face != nullptr && coedgeOn(edge, face) != nullptr) {
                seen.push_back(edge);
                continue;
            }
            if (!normal)
                return kFailed;
            // A lost edge or a duplicate is not worth a repair, since moving the face would help
            // neither. Both go straight to being dropped.
            if (fresh && repair(draftFace, &record) == kOk) {
                seen.push_back(edge);
                continue;
            }
            if (Fw::Status st = reclaimTaperEdgeForFaceAt(static_cast<int>(i), j); st != kOk) {
                tsutPrintf("\nDraft face %d has no taper edge left on it.", static_cast<int>(i + 1));
                return st;
            }
        }
        // Catches a list that was empty from the start, which the loop above does not enter.
        if (list.empty())
            return kFailed;
    }
    return kOk;
}

// Collects the (face, edge) pairs, lets the tangency chase add to them, groups them by face and
// makes one kernel call. It relies on localPreCompute having resolved the records.
Fw::Status TsFwEdgeTaper::tweakTheBody(BODY*, const ENTITY_LIST&, const TsFwComputeContext& ctx)
{
    double angle = 0;
    position point;
    unit_vector pull;
    if (Fw::Status st = getDataForCompute(angle, point, pull, ctx); st != kOk) {
        tsutPrintf("\nThe face draft finds no draft plane in the part.");
        return st;
    }
    // (face, taper edge) pairs in draft-face and list order.
    std::vector<FACE*> pairFaces;
    // Runs parallel to pairFaces: entry k of both makes one pair, so the two must grow together.
    std::vector<EDGE*> pairEdges;
    for (size_t i = 0; i < mDraftFaces.size() && i < mTaperEdges.size(); ++i) {
        auto* face = dynamic_cast<FACE*>(mDraftFaces[i].getTarget());
        if (face == nullptr)
            return kFailed;
        EDGE* last = nullptr;
        for (const TsFwTaperEntity& e : mTaperEdges[i]) {
            auto* edge = dynamic_cast<EDGE*>(e.getTarget());
            if (edge == nullptr)
                continue;
            pairFaces.push_back(face);
            pairEdges.push_back(edge);
            last = edge;
        }
        // Runs after the loop over this list has ended because the trace appends to the same
        // vector, which would invalidate the loop's iterators. The last edge that resolved is the
        // starting point.
        if (isChaseTangency() && last != nullptr)
            if (Fw::Status st = traceTaperEdgesOnFace(coedgeOn(last, face), mTaperEdges[i], pairFaces, pairEdges);
                st != kOk)
                return st;
    }
    if (pairFaces.empty())
        return kFailed;
    // The kernel takes each face once with all its taper edges.
    std::vector<FACE*> faces;
    // Parallel to faces, in order of first appearance. The pairs (F1,E1), (F1,E2), (F2,E3) become
    // faces F1, F2 with edge lists {E1,E2} and {E3}. Two draft records that resolve to one face
    // are merged as well.
    std::vector<ENTITY_LIST> edges;
    for (size_t k = 0; k < pairFaces.size(); ++k) {
        const auto at = std::find(faces.begin(), faces.end(), pairFaces[k]);
        if (at == faces.end()) {
            faces.push_back(pairFaces[k]);
            edges.emplace_back();
            edges.back().add(pairEdges[k]);
        } else {
            edges[static_cast<size_t>(at - faces.begin())].add(pairEdges[k]);
        }
    }
    const position none(0, 0, 0);
    // Must stay a named object: its scope lasts until the function returns and so spans the kernel
    // call.
    const FwLocalMod::LocalOpOptionScope options(0x20);
    FwAcisUtil::beginProgressPolling();
    const outcome result = api_edge_taper_faces(static_cast<int>(faces.size()), faces.data(), edges.data(), pull,
                                                angle, none, none, 0);
    // Polling is ended directly after the call, whatever its result, and both outcomes go into
    // kernelStatus to form the one status returned.
    const outcome polled = FwAcisUtil::endProgressPolling();
    const Fw::Status st = kernelStatus(result, polled);
    if (st == Fw::eAcisError) {
        // Two different situations share the error number GKR_NOT_SUPPORTED, so the vent-face test
        // has to come first; the message about taper edges out of plane is what remains when it
        // says no.
        if (result.error_number() == GKR_NOT_SUPPORTED && needsVentFace(faces))
            tsutPrintf("\nA draft face meets a face of the same surface that is not drafted, and the face is "
                       "not planar or the edge between them is not straight: the vent face between them is "
                       "not made in this build.");
        else if (result.error_number() == GKR_NOT_SUPPORTED)
            tsutPrintf("\nThe taper edges of a face do not lie in one plane: the face cannot be drafted.");
        else
            tsutPrintf("\nThe faces cannot be drafted: %s", find_err_mess(result.error_number()));
    }
    return st;
}

// Walks the loop from the start coedge in both directions for as long as the same two faces meet.
// With start c2 and c1, c3 and c4 also between the faces, it takes c1, stops at c0, then takes c3
// and c4 and stops at c5. The start edge is not taken, as the caller has paired it already.
Fw::Status TsFwEdgeTaper::traceTaperEdgesOnFace(COEDGE* start, TaperEdges& list, std::vector<FACE*>& faces,
                                                std::vector<EDGE*>& edges)
{
    FACE* faceA = faceOf(start);
    FACE* faceB = start != nullptr ? faceOf(start->partner()) : nullptr;
    // No face on either side means there is nothing to follow, which is not an error: the draft
    // goes on with the edges it has.
    if (faceA == nullptr || faceB == nullptr)
        return kOk;
    auto between = [&](const COEDGE* c) { return faceOf(c) == faceA && c->partner() != nullptr && faceOf(c->partner()) == faceB; };
    // The ids are made on the body before the kernel call because the pairs handed to
    // it name the edges; an edge id finds its edge by the faces around it, whose names
    // the draft keeps, so it resolves in the drafted body too.
    auto take = [&](COEDGE* c) -> Fw::Status {
        EDGE* edge = c->edge();
        // The search covers the pairs of all faces gathered so far, so the trace gives no second
        // id or pair to an edge already in use. This also makes repeated computes harmless, when
        // earlier traced edges are already records in the list.
        if (std::find(edges.begin(), edges.end(), edge) != edges.end())
            return kOk;
        DbRef<TsFwEdgeId> id;
        // A failure to make the id is reported as 16, not with the status makeEdgeId gave.
        if (Fw::Status st = makeEdgeId(edge, id); st != kOk)
            return Fw::Status(16);
        if (Fw::Status st = connectInput(id.id()); st != kOk) {
            disconnectAndErase(id.id(), 1);
            return st;
        }
        // Record and pair are added together, after the id is connected. The record stays in the
        // draft, so the next compute finds this edge as an ordinary taper edge.
        list.emplace_back(DbRef<TsFwDepId>(id.id()), 0);
        faces.push_back(faceA);
        edges.push_back(edge);
        return kOk;
    };
    // Reaching start again means the whole loop lies between the two faces. The second walk then
    // meets the same edges, and take passes over them.
    for (COEDGE* c = start->previous(); c != nullptr && c != start && between(c); c = c->previous())
        if (Fw::Status st = take(c); st != kOk)
            return st;
    for (COEDGE* c = start->next(); c != nullptr && c != start && between(c); c = c->next())
        if (Fw::Status st = take(c); st != kOk)
            return st;
    return kOk;
}

Fw::Status TsFwEdgeTaper::localPostCompute(BODY* body)
{
    if (Fw::Status st = TsFwSpecificTaper::localPostCompute(body); st != kOk)
        return st;
    // Also covers the records that the tangency chase appended during this compute.
    for (TaperEdges& list : mTaperEdges)
        for (TsFwTaperEntity& e : list)
            e.resetForCompute();
    return kOk;
}

// --- repair -------------------------------------------------------------------------------------------------

bool TsFwEdgeTaper::repairAllowed() const
{
    // The flag is the one postRestore sets for older drawings. A feature that cannot be opened
    // counts as not allowed.
    FwObjectRead<TsFwFaceTaperFeat> feature(mFeature.id());
    return feature && feature->isKLV70EdgeTaperFeatRepairOn();
}

Fw::Status TsFwEdgeTaper::repair(TsFwTaperEntity* draftFace, TsFwTaperEntity* taperEdge)
{
    if (draftFace == nullptr || taperEdge == nullptr || !repairAllowed())
        return kFailed;
    return repairTaperFace(*draftFace, *taperEdge);
}

Fw::Status TsFwEdgeTaper::repairTaperFace(TsFwTaperEntity& draftFace, TsFwTaperEntity& taperEdge)
{
    auto* face = dynamic_cast<FACE*>(draftFace.getTarget());
    auto* edge = dynamic_cast<EDGE*>(taperEdge.getTarget());
    if (face == nullptr || edge == nullptr)
        return kFailed;
    FACE* match = nullptr;
    if (Fw::Status st = repairFindMatchingFace(face, edge, match); st != kOk)
        return st;
    // The target has to be set first, because repairGraph makes the new id from the face it finds
    // there.
    draftFace.setTarget(match);
    return repairGraph(draftFace);
}

// Succeeds when exactly one other face qualifies. With none there is nowhere to move to, and with
// two the choice would be arbitrary, so both cases fail and leave match null.
Fw::Status TsFwEdgeTaper::repairFindMatchingFace(FACE* face, EDGE* edge, FACE*& match)
{
    match = nullptr;
    SURFACE* surface = face->geometry();
    BODY* body = face->body();
    if (surface == nullptr || body == nullptr)
        return kFailed;
    // Faces on the very same surface carry the same names, so they belong to the same
    // features: the candidates are the other faces of that surface holding the edge.
    int found = 0;
    for (ENTITY* e : body->entities(GK_FACE)) {
        auto* other = static_cast<FACE*>(e);
        // Surfaces are compared as objects, not by shape: two separate planes that happen to
        // coincide do not match.
        if (other != face && other->geometry() == surface && coedgeOn(edge, other) != nullptr) {
            match = other;
            ++found;
        }
    }
    if (found != 1) {
        match = nullptr;
        return kFailed;
    }
    return kOk;
}

// Puts a new face id in the old one's place in the dependency graph: make the new id, note the old
// one's neighbours, erase the old id, then tie the neighbours to the new one.
Fw::Status TsFwEdgeTaper::repairGraph(TsFwTaperEntity& draftFace)
{
    auto* face = dynamic_cast<FACE*>(draftFace.getTarget());
    const TsDbObjectId old = draftFace.id().id();
    DbRef<TsFwFaceId> made;
    // Made before the old id is touched, so a failure here leaves the graph as it was.
    if (Fw::Status st = makeFaceId(face, made); st != kOk)
        return st;
    TsMeDGrNodeTsMeDbRefArray preds, succs;
    {
        // The neighbours must be read before the erase, which cuts those links. The inner block
        // closes the read access before the node is erased.
        FwObjectRead<TsMeDGrNode> node(old);
        if (!node)
            return kFailed;
        node->getPredecessors(nullptr, preds);
        node->getSuccessors(nullptr, succs);
    }
    Fw::Status st = disconnectAndErase(old, 1);
    // A new id is tied already to the features that name its face: those edges stay.
    for (int i = 0; i < preds.length() && st == kOk; ++i) {
        TsMeWriteAccess access(made.id());
        auto* id = TsFwDepNode::cast(access.object());
        if (id != nullptr && id->hasPredecessor(preds[i].id()))
            continue;
        st = id != nullptr ? id->connectDepNode(DbRef__TsFwDepNode(preds[i].id()), true) : kFailed;
    }
    // The roles turn round here: a predecessor was connected to the new id, but a successor is
    // itself opened for writing and gets the new id as its predecessor.
    for (int i = 0; i < succs.length() && st == kOk; ++i) {
        TsMeWriteAccess access(succs[i].id());
        auto* node = TsFwDepNode::cast(access.object());
        if (node != nullptr && node->hasPredecessor(made.id()))
            continue;
        st = node != nullptr ? node->connectDepNode(DbRef__TsFwDepNode(made.id()), true) : kFailed;
    }
    if (st != kOk)
        return st;
    // The id found its face in this very body: it is computed. Left among the changed
    // nodes, the next update would compute it alone on the drafted body, where the
    // face has the draft's name, and fail.
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(mFeature.id());
        // Without a feature the null id opens no manager and this step is skipped; the repair
        // still counts as done.
        TsMeWriteAccess mgr(feature ? feature->depMgrId() : TsDbObjectId());
        if (auto* m = TsFwDepMgr::cast(mgr.object()))
            m->removeChangedNode(made.id());
    }
    // The name is read from the old record before the assignment replaces it, so the new record
    // carries the same name with the new id.
    draftFace = TsFwTaperEntity(DbRef<TsFwDepId>(made.id()), [&] {
        std::uint16_t n = 0;
        draftFace.getName(n);
        return n;
    }());
    // Gives the fresh record its target, which localPreCompute reads for the next taper edge of
    // this face.
    return draftFace.resolve();
}

// --- filing, replication, listing -----------------------------------------------------------------------

Tsrn::ErrorStatus TsFwEdgeTaper::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificTaper::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    if (!isFileOrUndo(filer))
        return filer->filerStatus();
    // Writes a count for each draft face, 0 where it has no list, because the reader takes one
    // count per draft face and would otherwise lose its place.
    for (size_t i = 0; i < mDraftFaces.size(); ++i) {
        const TaperEdges none;
        const TaperEdges& list = i < mTaperEdges.size() ? mTaperEdges[i] : none;
        filer->writeInt32(static_cast<std::int32_t>(list.size()));
        for (const TsFwTaperEntity& e : list)
            e.dwgOutFields(filer);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwEdgeTaper::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // The base class has to read first: the number of draft faces sets how many lists follow.
    if (const Tsrn::ErrorStatus es = TsFwSpecificTaper::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    if (!isFileOrUndo(filer))
        return filer->filerStatus();
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    const bool entities = undo || !(version < kEntitiesFiled);
    mTaperEdges.clear();
    for (size_t i = 0; i < mDraftFaces.size() && filer->filerStatus() == Tsrn::eOk; ++i) {
        std::int32_t n = 0;
        // Stopping here leaves fewer lists than faces, a mismatch that localPreCompute refuses.
        if (!readCount(filer, n))
            break;
        TaperEdges list;
        for (std::int32_t j = 0; j < n && filer->filerStatus() == Tsrn::eOk; ++j) {
            if (entities) {
                TsFwTaperEntity e;
                e.dwgInFields(filer);
                list.push_back(e);
            } else {
                DbRef<TsFwDepId> id;
                id.dwgInFields(filer);
                list.emplace_back(id, 0);
            }
        }
        mTaperEdges.push_back(std::move(list));
    }
    return filer->filerStatus();
}

void TsFwEdgeTaper::postRestore(const TsFwVersion& version)
{
    TsFwSpecificTaper::postRestore(version);
    if (!(version < kRepairedRelease))
        return;
    TsMeWriteAccess access(mFeature.id());
    if (auto* feature = TsFwFaceTaperFeat::cast(access.object()); feature && !feature->isKLV70EdgeTaperFeatRepairOn())
        feature->setKLV70EdgeTaperFeatRepairOn();
}

void TsFwEdgeTaper::scanRefs(std::vector<TsDbObjectId>& refs) const
{
    TsFwSpecificTaper::scanRefs(refs);
    for (const TaperEdges& list : mTaperEdges)
        for (const TsFwTaperEntity& e : list)
            refs.push_back(e.id().id());
}

Fw::Status TsFwEdgeTaper::replicateNode(DGrNodeResolveDb* db, const TsFwSpecificTaper& source, int pass)
{
    // The ids are mapped in pass 0 alone. A further pass would take ids that are already mapped
    // for source ids.
    if (Fw::Status st = TsFwSpecificTaper::replicateNode(db, source, pass); st != kOk || pass != 0)
        return st;
    const auto* from = TsFwEdgeTaper::cast(&source);
    if (from == nullptr)
        return kFailed;
    // The source may be this very object; its own records are then mapped in place.
    if (from != this)
        mTaperEdges = from->mTaperEdges;
    for (TaperEdges& list : mTaperEdges)
        for (TsFwTaperEntity& e : list) {
            std::uint16_t name = 0;
            e.getName(name);
            const TsDbObjectId mapped =
                e.id().isNull() ? TsDbObjectId() : db->refNewNode(DbRef<TsMeDGrNode>(e.id().id()), 1).id();
            // The record is rebuilt from the mapped id and the old name; a null id stays null and
            // is not sent to the mapping.
            e = TsFwTaperEntity(DbRef<TsFwDepId>(mapped), name);
        }
    return kOk;
}

void TsFwEdgeTaper::list() const
{
    TsFwSpecificTaper::list();
    tsutPrintf("\nTaper edges: %d", taperEdgeCount());
}
