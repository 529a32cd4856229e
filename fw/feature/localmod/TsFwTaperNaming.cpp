// The naming a draft does around its kernel call: the mergeable edges of the body
// (smooth edges between two faces of one surface) marked before it, the faces the
// kernel vents from them named after it from the edge's name and their place along it,
// and the draft's records of those edges kept from one compute to the next.
#include "feature/localmod/TsFwSpecificTaper.h"

#include "depid/ATTRIB_MERGEABLE_EDGE.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwTagProtocol.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr Fw::Status kOk = Fw::eOk;
constexpr Fw::Status kFailed = Fw::eGenericError;

// A null coedge, or one without a loop, gives a null face, so callers can pass the results of
// coedge() and partner() unchecked and test only the face.
FACE* faceOf(const COEDGE* c)
{
    LOOP* loop = c != nullptr ? c->loop() : nullptr;
    return loop != nullptr ? loop->face() : nullptr;
}

// The surface normal of the face at a point, turned by the face's sense.
unit_vector faceNormal(FACE* face, const position& p)
{
    // point_perp gives the normal of the bare surface, which knows nothing of the face. Without
    // the turn by the sense, two faces lying back to back on one plane would compare as equal.
    unit_vector n;
    position foot;
    face->geometry()->equation().point_perp(p, foot, &n);
    return face->sense() == REVERSED ? -n : n;
}

// Both faces lie on one surface: every vertex of the second lies on the first's
// surface with the same outward normal there.
bool sameSurface(FACE* a, FACE* b)
{
    SURFACE* sa = a->geometry();
    SURFACE* sb = b->geometry();
    if (sa == nullptr || sb == nullptr)
        return false;
    // A shared SURFACE needs no sampling: only the senses can still differ, and unequal senses
    // mean that the faces look opposite ways.
    if (sa == sb)
        return a->sense() == b->sense();
    // Surfaces of different types are refused before any point is tried, since a few matching
    // vertices could not prove them equal.
    if (sa->equation().type() != sb->equation().type())
        return false;
    ENTITY_LIST vertices;
    // A face without vertices would give the loop nothing to test and pass unproved, so it counts
    // as different.
    if (!api_get_vertices(b, vertices).ok() || vertices.count() == 0)
        return false;
    for (int i = 0; i < vertices.count(); ++i) {
        const position p = static_cast<VERTEX*>(vertices[i])->geometry()->coords();
        position foot;
        sa->equation().point_perp(p, foot);
        if ((foot - p).len() > resabs)
            return false;
        // For nearly parallel unit normals the length of the difference is about their angle in
        // radians; for opposite normals it is 2, so a face folded back onto the same surface fails
        // here.
        if ((faceNormal(a, p) - faceNormal(b, p)).len() > resnor * 100)
            return false;
    }
    return true;
}

// Smooth at five points inside the edge.
bool smoothAlong(EDGE* edge)
{
    const double s = edge->start_param(), e = edge->end_param();
    for (int k = 1; k <= 5; ++k) {
        int code = 0;
        // The samples stand at 1/6 to 5/6 of the range, so the ends are not judged: parameters 0
        // to 12 are tried at 2, 4, 6, 8 and 10. One failed call or one code other than 3 settles
        // the answer as not smooth.
        if (!api_edge_convexity_param(edge, s + k * std::fabs(e - s) / 6, code).ok() || code != 3)
            return false;
    }
    return true;
}

// Every SURFMOD_ID and SURFACE_ID tag of the surface lost.
void removeSurfaceTags(SURFACE* surface)
{
    // The tags are gathered first and lost afterwards: find_next_attrib steps on from the current
    // attribute, so losing it inside the loop would break the walk.
    std::vector<ATTRIB*> drop;
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        drop.push_back(a);
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()))
        drop.push_back(a);
    for (ATTRIB* a : drop)
        a->lose();
}

// A node no record keeps: out of the graph and erased.
void eraseNode(const TsDbObjectId& id)
{
    TsMeWriteAccess access(id);
    // The links are cut before the erase so that no neighbour in the graph keeps one to an erased
    // node. An object that is not a TsMeDGrNode is left alone.
    if (auto* n = TsMeDGrNode::cast(access.object())) {
        n->disconnectNode();
        n->erase();
    }
}

} // namespace

// Adds to whatever the list already holds; it is not cleared here. A kernel failure is registered
// with the error manager and returned as eAcisError.
Fw::Status TsFwSpecificTaper::collectMergeableEdges(BODY* body, ENTITY_LIST& edges)
{
    ENTITY_LIST all;
    if (const outcome r = api_get_edges(body, all); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    for (int i = 0; i < all.count(); ++i) {
        auto* edge = static_cast<EDGE*>(all[i]);
        COEDGE* c = edge->coedge();
        FACE* a = faceOf(c);
        FACE* b = c != nullptr ? faceOf(c->partner()) : nullptr;
        // sameSurface would accept a face compared with itself, so an edge with one face on both
        // sides has to be refused here, along with edges that lack a second face or a curve.
        if (a == nullptr || b == nullptr || a == b || edge->geometry() == nullptr)
            continue;
        if (sameSurface(a, b) && smoothAlong(edge))
            edges.add(edge);
    }
    return kOk;
}

// Gives a new curve independent of the edge, so that places can still be measured along it after
// the kernel has split the edge or changed its geometry. Null comes back for a null edge or one
// without a curve.
curve* TsFwSpecificTaper::edgeCurveAlongFace(EDGE* edge, FACE*)
{
    // The segments are ordered by their places along this copy; the edge's own curve
    // runs the same way on every recompute.
    CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    return c != nullptr ? c->equation().make_copy() : nullptr;
}

// Looks the edge up among the kept records by the target each one resolves to. The status is kOk
// whether or not one matches: a null edgeId is the sign of no match, which is why the outputs are
// emptied first.
Fw::Status TsFwSpecificTaper::isUsedMergeableEdge(EDGE* edge, DbRef<TsFwEdgeId>& edgeId, DbRef<TsFwFaceId>& faceId,
                                                  FACE*& face)
{
    edgeId = DbRef<TsFwEdgeId>();
    faceId = DbRef<TsFwFaceId>();
    face = nullptr;
    for (TsFwMergeableEdgeRecord& r : mMergeable)
        if (edge != nullptr && r.edge.getTarget() == edge) {
            edgeId = DbRef<TsFwEdgeId>(r.edge.id().id());
            faceId = r.faceId;
            // The face is resolved from its id at the first need and cached in the record.
            // localPostCompute sets it back to null, so the pointer is not carried into the next
            // compute.
            if (r.face == nullptr)
                if (FwObjectRead<TsFwFaceId> id(r.faceId.id()); id)
                    id->getTarget(r.face, 0);
            face = r.face;
            break;
        }
    return kOk;
}

// Takes the ids of a matching record, or makes a new pair. Either way both ids are pushed
// together, which keeps mNewEdgeIds and mNewFaceIds parallel: tagSubsetOfEdgeVentFaces finds the
// face id by the index of the edge id, and a push to one list alone would pair wrong ids from
// there on.
Fw::Status TsFwSpecificTaper::makeEdgeIdForMergeableEdge(EDGE* edge, DbRef<TsFwEdgeId>& edgeId,
                                                         DbRef<TsFwFaceId>& faceId, FACE*& face)
{
    isUsedMergeableEdge(edge, edgeId, faceId, face);
    if (!edgeId.isNull()) {
        mNewEdgeIds.push_back(edgeId.id());
        mNewFaceIds.push_back(faceId.id());
        return kOk;
    }
    // Copies in an array's sub-model name nothing of their own.
    if (isInArray())
        return kOk;
    face = faceOf(edge->coedge());
    if (makeEdgeId(edge, edgeId) != kOk)
        return Fw::Status(16);
    // The ids are of use only as a pair. When the face gets none, the edge id just made is erased,
    // or it would stay in the graph with nothing holding it.
    if (face == nullptr || makeFaceId(face, faceId) != kOk) {
        eraseNode(edgeId.id());
        edgeId = DbRef<TsFwEdgeId>();
        return Fw::Status(16);
    }
    mNewEdgeIds.push_back(edgeId.id());
    mNewFaceIds.push_back(faceId.id());
    return kOk;
}

// Edges the draft already tapers from are passed over. Each tag carries the edge id, by which the
// segments of one edge are grouped later, and the curve copy, by which they are ordered.
Fw::Status TsFwSpecificTaper::attachMergeableEdgeAttrs(const ENTITY_LIST& edges)
{
    ENTITY_LIST taperEdges;
    if (Fw::Status st = getAllTaperEdges(taperEdges); st != kOk)
        return st;
    const DbRef__TsFwFeature self(mFeature.id());
    for (int i = 0; i < edges.count(); ++i) {
        auto* edge = static_cast<EDGE*>(edges[i]);
        if (taperEdges.lookup(edge) >= 0)
            continue;
        DbRef<TsFwEdgeId> edgeId;
        DbRef<TsFwFaceId> faceId;
        FACE* face = nullptr;
        if (Fw::Status st = makeEdgeIdForMergeableEdge(edge, edgeId, faceId, face); st != kOk)
            return st;
        // In an array an edge without a record gets no ids, and the marking ends here without an
        // error. Faces vented from untagged edges are then gathered by ventFaceFromEdge in
        // mArrayVentFaces.
        if (edgeId.isNull() && isInArray())
            return kOk;
        if (faceId.isNull())
            return kFailed;
        curve* along = edgeCurveAlongFace(edge, face);
        if (along == nullptr)
            return kOk;
        auto* tag = new ATTRIB_MERGEABLE_EDGE(edge, self, edgeId, along, 1, 0, 0, nullptr);
        // tagVentFaces passes over tags of kind 0, so the kind must be set for the vent face to be
        // named.
        tag->setKind(1);
    }
    return kOk;
}

// Stores the face in the edge's first tag, or in the second when the first already holds one.
// Returns 1 if the face was recorded, in a tag or in the array list, and 0 if it was not.
int TsFwSpecificTaper::ventFaceFromEdge(EDGE* edge, FACE* ventFace)
{
    ATTRIB_MERGEABLE_EDGE* tag = FwDepId::firstTag<ATTRIB_MERGEABLE_EDGE>(edge, ATTRIB_MERGEABLE_EDGE::typeCode());
    if (tag != nullptr && tag->ventFace() != nullptr) {
        ATTRIB* next = find_next_attrib(tag, get_ATTRIB_FW_TYPE(), ATTRIB_MERGEABLE_EDGE::typeCode());
        tag = static_cast<ATTRIB_MERGEABLE_EDGE*>(next);
    }
    if (tag == nullptr || tag->ventFace() != nullptr) {
        // With no free tag, only a draft computing inside an array still keeps the face. The order
        // of these pushes is the order in which tagArrayVentFaces numbers the faces.
        TsFwSpecificTaper* taper = computedTaper();
        if (taper == nullptr || ventFace == nullptr || !taper->isInArray())
            return 0;
        taper->mArrayVentFaces.push_back(ventFace);
        return 1;
    }
    tag->backup();
    tag->setVentFace(ventFace);
    return 1;
}

// A record matches only when both its ids agree. For a new pair both ids are connected as inputs
// before the record is stored, so a failed connection leaves no record behind. An edge that
// already has a name keeps it; otherwise the next free one is taken.
Fw::Status TsFwSpecificTaper::getMergeableEdgeName(const DbRef<TsFwEdgeId>& edgeId, const DbRef<TsFwFaceId>& faceId,
                                                   std::uint16_t& name)
{
    name = 0;
    auto found = std::find_if(mMergeable.begin(), mMergeable.end(), [&](const TsFwMergeableEdgeRecord& r) {
        return r.edge.id().id() == edgeId.id() && r.faceId.id() == faceId.id();
    });
    if (found == mMergeable.end()) {
        if (Fw::Status st = connectInput(edgeId.id()); st != kOk)
            return st;
        if (Fw::Status st = connectInput(faceId.id()); st != kOk)
            return st;
        TsFwMergeableEdgeRecord r;
        r.edge = TsFwTaperEntity(DbRef<TsFwDepId>(edgeId.id()), 0);
        r.faceId = faceId;
        mMergeable.push_back(r);
        // push_back may move the vector's storage, so the iterator is taken afresh.
        found = mMergeable.end() - 1;
    }
    // Keeps the record, and with it both ids, through localPostCompute, which deletes the records
    // not marked as used.
    found->used = 1;
    if (!found->edge.getName(name)) {
        name = getNextEdgeName();
        found->edge.setName(name);
    }
    return kOk;
}

// The tags must all carry the same edge id, because only the first one's is read. Each distinct
// place along the edge becomes a number in the face's name.
Fw::Status TsFwSpecificTaper::tagSubsetOfEdgeVentFaces(const std::vector<ATTRIB_MERGEABLE_EDGE*>& tags)
{
    if (tags.empty())
        return kOk;
    // Each segment's place along the edge as it was: its middle's foot on the copy.
    std::vector<std::pair<double, ATTRIB_MERGEABLE_EDGE*>> left;
    for (ATTRIB_MERGEABLE_EDGE* t : tags) {
        double at = 0;
        position foot;
        if (t->draftedCurve() != nullptr)
            t->draftedCurve()->point_perp(edge_mid_pos(static_cast<EDGE*>(t->owner())), foot, &at);
        left.emplace_back(at, t);
    }
    const auto at = std::find(mNewEdgeIds.begin(), mNewEdgeIds.end(), tags.front()->edgeId().id());
    // The id is found only if makeEdgeIdForMergeableEdge entered it since the last
    // localPostCompute, which empties both lists.
    if (at == mNewEdgeIds.end())
        return kFailed;
    const DbRef<TsFwFaceId> faceId(mNewFaceIds[static_cast<size_t>(at - mNewEdgeIds.begin())]);
    std::uint16_t g = 0;
    if (Fw::Status st = getMergeableEdgeName(tags.front()->edgeId(), faceId, g); st != kOk)
        return st;
    bool release5 = false;
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(mFeature.id());
        release5 = feature && feature->isKLV50FeatureBitOn();
    }
    const DbRef__TsFwFeature self(mFeature.id());
    std::vector<FACE*> named;
    std::int32_t k = 1;
    while (!left.empty()) {
        // The segments are taken by rising place, not in the order the body lists them, so the
        // numbers follow the edge.
        auto next = std::min_element(left.begin(), left.end(),
                                     [](const auto& x, const auto& y) { return x.first < y.first; });
        FACE* vent = next->second->ventFace();
        left.erase(next);
        if (vent == nullptr || vent->geometry() == nullptr)
            continue;
        // With the feature bit off, a face shared by several segments is named once and uses up
        // one number. With it on, the face is named again for each segment, and the last name
        // replaces the earlier ones.
        if (!release5 && std::find(named.begin(), named.end(), vent) != named.end())
            continue;
        TsFwFeatureId id(TsFwDepMgr::currentParentFeatureIdList(), self, -1);
        // The upper 16 bits hold the place and the lower 16 the edge's name. For g = 3 the first
        // face gets 65539 and 131075, the second 131075 and 196611: neighbours share the number
        // between them.
        id.appendToVertexNames((k << 16) | g);
        id.appendToVertexNames(((k + 1) << 16) | g);
        ++k;
        removeSurfaceTags(vent->geometry());
        if (new ATTRIB_STAG(vent->geometry(), id) == nullptr)
            return Fw::Status(6);
        if (!release5)
            named.push_back(vent);
    }
    return kOk;
}

// Names the vent faces through the edge tags, so it has to run while these are still attached.
Fw::Status TsFwSpecificTaper::tagVentFaces(BODY* body)
{
    ENTITY_LIST faces;
    if (const outcome r = api_get_faces(body, faces); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    std::vector<ATTRIB_MERGEABLE_EDGE*> pending;
    for (ENTITY* e : body->entities(GK_EDGE)) {
        auto* tag = FwDepId::firstTag<ATTRIB_MERGEABLE_EDGE>(e, ATTRIB_MERGEABLE_EDGE::typeCode());
        if (tag == nullptr || tag->kind() == 0 || tag->ventFace() == nullptr)
            continue;
        // A face may have gone from the body since it was vented; its tag is then emptied and
        // takes no part in the naming.
        if (faces.lookup(tag->ventFace()) >= 0)
            pending.push_back(tag);
        else
            tag->setVentFace(nullptr);
    }
    if (Fw::Status st = tagArrayVentFaces(faces); st != kOk)
        return st;
    // One subset per edge id: the segments the kernel split one edge into.
    while (!pending.empty()) {
        const TsDbObjectId edgeId = pending.front()->edgeId().id();
        std::vector<ATTRIB_MERGEABLE_EDGE*> subset;
        for (ATTRIB_MERGEABLE_EDGE* t : pending)
            if (t->edgeId().id() == edgeId)
                subset.push_back(t);
        if (Fw::Status st = tagSubsetOfEdgeVentFaces(subset); st != kOk)
            return st;
        // The whole group leaves the list at once, so each id is handled once and the loop ends:
        // ids A, B, A give the subsets A, A and B.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](ATTRIB_MERGEABLE_EDGE* t) { return t->edgeId().id() == edgeId; }),
                      pending.end());
    }
    return kOk;
}

Fw::Status TsFwSpecificTaper::tagArrayVentFaces(const ENTITY_LIST& faces)
{
    // The list is emptied before any naming, so an early return cannot carry these faces into the
    // next compute.
    const std::vector<FACE*> vents = std::move(mArrayVentFaces);
    mArrayVentFaces.clear();
    const DbRef__TsFwFeature self(mFeature.id());
    std::int32_t k = 1;
    std::vector<FACE*> named;
    for (FACE* vent : vents) {
        if (faces.lookup(vent) < 0 || vent->geometry() == nullptr ||
            std::find(named.begin(), named.end(), vent) != named.end())
            continue;
        TsFwFeatureId id(TsFwDepMgr::currentParentFeatureIdList(), self, -1);
        // There is no edge name here, so the lower 16 bits stay zero: the first face gets 65536
        // and 131072, the second 131072 and 196608. Faces skipped above use up no number.
        id.appendToVertexNames(k << 16);
        id.appendToVertexNames((k + 1) << 16);
        ++k;
        removeSurfaceTags(vent->geometry());
        if (new ATTRIB_STAG(vent->geometry(), id) == nullptr)
            return Fw::Status(6);
        named.push_back(vent);
    }
    return kOk;
}

Fw::Status TsFwSpecificTaper::detachMergeableEdgeAttrs(BODY* body)
{
    if (body == nullptr)
        return kOk;
    // Every tag goes: none outlives the compute, failed ones included.
    for (ENTITY* e : body->entities(GK_EDGE)) {
        std::vector<ATTRIB_MERGEABLE_EDGE*> tags;
        FwDepId::eachTag<ATTRIB_MERGEABLE_EDGE>(e, ATTRIB_MERGEABLE_EDGE::typeCode(),
                                                [&](ATTRIB_MERGEABLE_EDGE* t) { tags.push_back(t); });
        for (ATTRIB_MERGEABLE_EDGE* t : tags)
            t->lose();
    }
    return kOk;
}

// The order matters: tagVentFaces reads the edge tags, so they are detached after it, and it needs
// the new id lists, which localPostCompute empties at the end.
Fw::Status TsFwSpecificTaper::completeCompute(BODY* body)
{
    if (Fw::Status st = tagVentFaces(body); st != kOk)
        return st;
    detachMergeableEdgeAttrs(body);
    // Edge curves the draft made carry the draft as their owner.
    if (!isInArray()) {
        const DbRef__TsFwFeature self(mFeature.id());
        // A curve that already has an owner keeps it; only curves without an owner tag are given
        // this draft.
        for (ENTITY* e : body->entities(GK_EDGE))
            if (CURVE* c = static_cast<EDGE*>(e)->geometry(); c != nullptr && findOwnerTag(c) == nullptr)
                if (new ATTRIB_OWNTAG(c, self) == nullptr)
                    return Fw::Status(6);
    }
    return localPostCompute(body);
}

Fw::Status TsFwSpecificTaper::localPostCompute(BODY*)
{
    for (TsFwTaperEntity& e : mDraftFaces)
        e.resetForCompute();
    // Records this compute did not meet go with their ids.
    for (size_t i = mMergeable.size(); i-- > 0;) {
        TsFwMergeableEdgeRecord& r = mMergeable[i];
        if (r.used) {
            r.edge.resetForCompute();
            r.face = nullptr;
            continue;
        }
        if (Fw::Status st = deleteMergeableEdgeIds(r); st != kOk)
            return st;
        // The loop runs from the back, so this erase moves only records already visited and the
        // indexes still to come stay valid.
        mMergeable.erase(mMergeable.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Ids made for edges that vented nothing were never kept.
    for (size_t i = 0; i < mNewEdgeIds.size(); ++i) {
        const TsDbObjectId edgeId = mNewEdgeIds[i], faceId = mNewFaceIds[i];
        // A match on either id spares the pair. The lists also hold ids taken from older records,
        // so they cannot be erased without this test.
        const bool kept = std::any_of(mMergeable.begin(), mMergeable.end(), [&](const TsFwMergeableEdgeRecord& r) {
            return r.edge.id().id() == edgeId || r.faceId.id() == faceId;
        });
        if (!kept) {
            eraseNode(edgeId);
            eraseNode(faceId);
        }
    }
    mNewEdgeIds.clear();
    mNewFaceIds.clear();
    return kOk;
}

// The edge id is tried even when the face id fails, and the first failure is the one returned.
Fw::Status TsFwSpecificTaper::deleteMergeableEdgeIds(const TsFwMergeableEdgeRecord& r)
{
    Fw::Status st = kOk;
    if (!r.faceId.isNull())
        st = disconnectAndErase(r.faceId.id(), 1);
    if (!r.edge.id().isNull())
        if (Fw::Status e = disconnectAndErase(r.edge.id().id(), 1); st == kOk)
            st = e;
    return st;
}
