/*
 * Turns one section of a loft into the geometry its skin needs: a closed wire, a point, a plane or
 * a distance to another section. A section is a closed sketch profile, a work point, or a loop of
 * edges on a planar face. A loop starts out as picked pointers; installInFeat swaps these for face
 * and edge id nodes in the database, and getFace and getEdges then resolve the ids, with
 * synchronizeWithLoop bringing the list back in line with the face's loop. Edge ids and tags are
 * parallel lists and must change together. The wires handed out belong to the caller, who deletes
 * them with api_del_entity.
 */
#include "feature/sweeploft/TsFwLoftXsection.h"
#include "feature/sweeploft/TsFwLoopUiObj.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "depid/FwFeatureIdNaming.h"
#include "feature/FwObjectRead.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/path_wire.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {
constexpr Fw::Status kSeveralLoops = static_cast<Fw::Status>(35);

// The object open already (the update holds its inputs open), else opened here.
template <class T>
const T* peekOrOpen(const TsDbObjectId& id, DbRef<T>& holder)
{
    if (id.isNull())
        return nullptr;
    const auto* open = T::cast(tsmePeekObject(id));
    if (open != nullptr && open->isReadEnabled())
        return open;
    // The pointer returned from here on comes out of the caller's holder, so the holder has to
    // live as long as the pointer is used.
    holder.setId(id);
    return holder.open(TsDb::kForRead) == Tsrn::eOk ? holder.get() : nullptr;
}

// The points of a closed wire's vertices in the order the wire runs.
std::vector<position> wirePoints(BODY* wire)
{
    std::vector<position> out;
    WIRE* w = wire != nullptr ? wire->wire() : nullptr;
    COEDGE* first = w != nullptr ? w->coedge() : nullptr;
    // Only each coedge's start is taken, so a square gives four points and a single closed edge
    // gives one. The walk stops on a null next (an open wire), on coming back to the first coedge,
    // and on a coedge that is its own next; without these tests a closed ring would never end.
    for (COEDGE* c = first; c != nullptr;) {
        if (c->start() != nullptr)
            out.push_back(c->start()->coords());
        COEDGE* next = c->next();
        if (next == nullptr || next == first || next == c)
            break;
        c = next;
    }
    return out;
}

// Points along a closed wire's edges as the wire runs (eight per edge, from its
// start), in model space: a wire of one or two curved edges has too few vertices
// to tell its plane.
std::vector<position> wireSamples(BODY* wire)
{
    std::vector<position> out;
    WIRE* w = wire != nullptr ? wire->wire() : nullptr;
    for (COEDGE* c : w != nullptr ? w->coedges() : std::vector<COEDGE*>()) {
        EDGE* e = c != nullptr ? c->edge() : nullptr;
        if (e == nullptr || e->geometry() == nullptr)
            continue;
        const interval range = e->param_range();
        if (!range.finite())
            continue;
        for (int i = 0; i < 8; ++i) {
            // The fraction runs from 0 to 0.875 and never reaches 1: an edge's end is the next
            // edge's start and would otherwise be sampled twice. On a range of 0 to 1, i = 2 gives
            // t = 0.25, or 0.75 on a reversed coedge, so the samples follow the wire and not the
            // curve.
            const double f = i / 8.0;
            const double t =
                c->sense() == REVERSED ? range.end_pt() - f * range.length() : range.start_pt() + f * range.length();
            position p = e->geometry()->equation().eval_position(t);
            if (wire->transform() != nullptr)
                p *= *wire->transform();
            out.push_back(p);
        }
    }
    return out;
}

// Newell's normal of the closed polygon through the points (not unit: its length is
// twice the polygon's area).
position newellNormal(const std::vector<position>& pts)
{
    // For the unit square (0,0), (1,0), (1,1), (0,1) only the third side adds to nz, with (1 - 0)
    // * (1 + 1) = 2: twice the area, and positive because the points run counterclockwise about Z.
    // No points give a zero vector, which makeProfileWire takes as "no usable direction".
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const position& a = pts[i];
        const position& b = pts[(i + 1) % pts.size()];
        nx += (a.y() - b.y()) * (a.z() + b.z());
        ny += (a.z() - b.z()) * (a.x() + b.x());
        nz += (a.x() - b.x()) * (a.y() + b.y());
    }
    return position(nx, ny, nz);
}
} // namespace

// Makes a section on a sketch, its kind told by the class of the object the id leads to. Status 3
// covers both an id that cannot be opened and an object of neither class, 6 a failed allocation.
// The new section belongs to the caller, and out is null on every failure.
Fw::Status TsFwLoftXsection::make(const TsDbObjectId& sketch, int, const TsFwLoftFeatTraits&, TsFwLoftXsection*& out)
{
    out = nullptr;
    const TsDbObject* object = tsmePeekObject(sketch);
    DbRef<TsDbObject> held;
    // Used only when the object is not open already; it has to stay in scope until the class tests
    // below are done, as they read the object through it.
    if (object == nullptr) {
        held.setId(sketch);
        if (held.open(TsDb::kForRead) != Tsrn::eOk)
            return Fw::Status(3);
        object = held.get();
    }
    Kind kind = kUnknown;
    if (TsFwWorkPointSketch::cast(object) != nullptr)
        kind = kWorkPoint;
    else if (TsFwClosedProfile2d::cast(object) != nullptr)
        kind = kProfile;
    else
        return Fw::Status(3);
    out = new (std::nothrow) TsFwLoftXsection(kind, sketch);
    if (out == nullptr)
        return Fw::Status(6);
    out->mState = kInserted;
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::make(const TsFwLoftXsection& other, TsFwLoftXsection*& out)
{
    out = new (std::nothrow) TsFwLoftXsection(other);
    return out != nullptr ? Fw::eOk : Fw::Status(6);
}

// --- edge loops ------------------------------------------------------------------------

namespace {
constexpr Fw::Status kNotPlanar = static_cast<Fw::Status>(5011);
constexpr Fw::Status kNoLoop = static_cast<Fw::Status>(5105);
constexpr Fw::Status kBadArgument = static_cast<Fw::Status>(5032);

// The id into the database; 16 when the database refuses it.
template <class Id>
Fw::Status addId(Id* id, TsDbObjectId& out)
{
    // The callers pass the result of a nothrow new straight in, so a null here is a failed
    // allocation and gets the same status 6 as in make.
    if (id == nullptr)
        return Fw::Status(6);
    // Until the database takes the object it is owned here and must be deleted on refusal. Once
    // added, it belongs to the database and may only be closed, which also lets the callers reach
    // it again through its object id.
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return Fw::Status(16);
    }
    out = id->objectId();
    id->close();
    return Fw::eOk;
}

// The body id of the feature's part; null when there is none.
DbRef<TsFwBodyId> partBodyId(const DbRef<TsFwVolFeatWithTrim>& feature)
{
    // Goes from the feature to its part and from the part to the body id. A step that cannot be
    // read leaves the reference null, and the callers answer that with status 16.
    DbRef<TsFwBodyId> bodyId;
    FwObjectRead<TsFwVolFeatWithTrim> owner(feature.id());
    if (owner) {
        FwObjectRead<TsFwPart> part(owner->partId());
        if (part)
            bodyId = part->bodyId();
    }
    return bodyId;
}

// The edge an edge id finds in the current body: a split edge's piece at the
// recorded start; null when it finds none.
EDGE* edgeOfId(const TsDbObjectId& ref)
{
    FwObjectRead<TsFwEdgeId> id(ref);
    EDGE* edge = nullptr;
    if (!id)
        return nullptr;
    const Fw::Status st = id->getTarget(edge, 0);
    // Stricter than getEdges, which takes the edge under any status but eGenericError. Here any
    // other status counts as "not found", so synchronizeWithLoop lets that id go and does not
    // build on a doubtful match.
    return st == Fw::eOk || st == FwDepId::eSeveralCandidates ? edge : nullptr;
}
} // namespace

// Makes a section from a picked edge and the planar face it bounds. The face's loops are searched
// for the edge, and the whole loop that holds it becomes the section, in the loop's own order: the
// first edge is the loop's first, not the one picked. Nothing goes into the database until
// installInFeat.
Fw::Status TsFwLoftXsection::make(EDGE* edge, FACE* face, int, const TsFwLoftFeatTraits&, TsFwLoftXsection*& out)
{
    out = nullptr;
    if (edge == nullptr || face == nullptr)
        return kBadArgument;
    if (face->geometry() == nullptr || face->geometry()->equation().type() != plane_type)
        return kNotPlanar;
    LOOP* found = nullptr;
    for (LOOP* loop = face->loop(); loop != nullptr && found == nullptr; loop = loop->next())
        for (COEDGE* c : loop->coedges())
            if (c != nullptr && c->edge() == edge)
                found = loop;
    if (found == nullptr)
        return kNoLoop;
    std::vector<EDGE*> edges;
    for (COEDGE* c : found->coedges()) {
        // A free edge of a sheet bounds nothing a loft could stand on.
        if (c == nullptr || c->edge() == nullptr || c->partner() == nullptr)
            return kBadArgument;
        edges.push_back(c->edge());
    }
    if (edges.empty())
        return kBadArgument;
    out = new (std::nothrow) TsFwLoftXsection(kLoop, TsDbObjectId());
    if (out == nullptr)
        return Fw::Status(6);
    out->mPickedFace = face;
    out->mPickedEdges = std::move(edges);
    out->mState = kInserted;
    return Fw::eOk;
}

// Builds an installed loop from ids at hand, without checks. The caller must give one tag per
// edge, positive and without repeats, because dwgInFields refuses a record that breaks this.
TsFwLoftXsection TsFwLoftXsection::loopOfIds(const TsDbObjectId& face, std::vector<TsDbObjectId> edges,
                                             std::vector<std::int32_t> tags)
{
    TsFwLoftXsection s(kLoop, TsDbObjectId());
    s.mFaceId = face;
    s.mEdgeIds = std::move(edges);
    s.mTags = std::move(tags);
    return s;
}

// Tells whether two sections stand on the same thing. `strict` matters only for sketch sections,
// where it also compares the chosen start points; loops ignore it, and also ignore the order of
// their edges.
bool TsFwLoftXsection::isEqualTo(const TsFwLoftXsection& other, bool strict) const
{
    if (mKind != other.mKind)
        return false;
    if (mKind != kLoop)
        return mSketch.id() == other.mSketch.id() && (!strict || mStartPoint == other.mStartPoint);
    // Comes before any lookup, so that a loop whose face or edges can no longer be found still
    // equals itself.
    if (this == &other)
        return true;
    if (!mLoopObj.isNull() && mLoopObj == other.mLoopObj)
        return true;
    if (isInstalled() && other.isInstalled()) {
        // Two loops of one face (a hole's and the outer one) differ in their edges.
        if (mFaceId != other.mFaceId || mEdgeIds.size() != other.mEdgeIds.size())
            return false;
        // Looking one way is enough: the sizes are equal and a loop holds an edge id once, so if
        // each id here is found there, the two sets are the same.
        for (const TsDbObjectId& e : mEdgeIds)
            if (std::find(other.mEdgeIds.begin(), other.mEdgeIds.end(), e) == other.mEdgeIds.end())
                return false;
        return true;
    }
    // At least one side is still only picked, so ids cannot be compared. Both are resolved to live
    // edges and faces instead, and a side that cannot be resolved makes them unequal.
    std::vector<EDGE*> mine, theirs;
    if (getEdges(mine) != Fw::eOk || other.getEdges(theirs) != Fw::eOk || mine.empty() ||
        mine.size() != theirs.size() || getFace() == nullptr || getFace() != other.getFace())
        return false;
    for (EDGE* e : mine)
        if (std::find(theirs.begin(), theirs.end(), e) == theirs.end())
            return false;
    return true;
}

// One above the highest tag in the list: {1, 2, 5} gives 6 and an empty list gives 1. Gaps are not
// filled, but the highest number is handed out again once its edge has left the list.
std::int32_t TsFwLoftXsection::nextAvailableTag(const std::vector<std::int32_t>& tags)
{
    std::int32_t most = 0;
    for (std::int32_t t : tags)
        most = std::max(most, t);
    return most + 1;
}

// Swaps the picked face and edges for id nodes in the database and connects each node to the
// feature. Calling it on an installed loop, or on a section that is no loop, does nothing and
// succeeds. A failure part of the way leaves what was made so far in the member lists, where
// unInstallInFeat can find and erase it.
Fw::Status TsFwLoftXsection::installInFeat(DbRef<TsFwVolFeatWithTrim>& feature, const TsFwLoftFeatTraits* input)
{
    if (mKind != kLoop || isInstalled())
        return Fw::eOk;
    if (mPickedFace == nullptr || mPickedEdges.empty() || feature.isNull())
        return kBadArgument;
    // The named loop object is made first, while the section still holds its picked face and
    // edges, since it is made from this section. One that is already there is kept.
    if (input != nullptr && mLoopObj.isNull()) {
        TsDbObjectId named;
        FwObjectRead<TsFwVolFeatWithTrim> owner(feature.id());
        if (Fw::Status st = TsFwLoopUiObj::make(*input, *this, owner ? owner->database() : nullptr, named);
            st != Fw::eOk)
            return st;
        mLoopObj = named;
    }
    const DbRef<TsFwBodyId> bodyId = partBodyId(feature);
    if (bodyId.isNull())
        return Fw::Status(16);
    TsDbObjectId faceId;
    if (Fw::Status st = addId(new (std::nothrow) TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), mPickedFace), faceId);
        st != Fw::eOk)
        return st;
    // Stored before the connection is tried: if that fails, the node is already in the database
    // and only this member leads back to it.
    mFaceId = faceId;
    DbRef<TsFwDepNode> faceNode(faceId);
    if (Fw::Status st = TsFwVolFeatWithTrim::connect(feature, faceNode); st != Fw::eOk)
        return st;
    const std::vector<EDGE*> edges = mPickedEdges;
    mPickedFace = nullptr;
    mEdgeIds.clear();
    mTags.clear();
    for (EDGE* edge : edges) {
        TsDbObjectId edgeId;
        if (Fw::Status st = addId(new (std::nothrow) TsFwEdgeId(DbRef__TsFwBodyId(bodyId.id()), edge), edgeId);
            st != Fw::eOk)
            return st;
        // The list starts empty and grows by one each time round, so the tags come out as 1, 2, 3
        // and so on in loop order. makeLoopWire assumes the same numbers for a loop that has no
        // tags yet. As with the face, tag and id are stored before connecting.
        mTags.push_back(nextAvailableTag(mTags));
        mEdgeIds.push_back(edgeId);
        DbRef<TsFwDepNode> edgeNode(edgeId);
        if (Fw::Status st = TsFwVolFeatWithTrim::connect(feature, edgeNode); st != Fw::eOk)
            return st;
    }
    mPickedEdges.clear();
    return Fw::eOk;
}

// Disconnects and erases the face node, the edge nodes and the named loop object. It carries on
// past a failure so that as much as possible goes, and reports the first failure at the end. The
// ids are forgotten in either case, so a second call finds no nodes left to erase.
Fw::Status TsFwLoftXsection::unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature)
{
    if (mKind != kLoop)
        return Fw::eOk;
    Fw::Status first = Fw::eOk;
    std::vector<TsDbObjectId> ids = mEdgeIds;
    ids.insert(ids.begin(), mFaceId);
    for (const TsDbObjectId& id : ids) {
        if (id.isNull())
            continue;
        DbRef<TsMeDGrNode> node(id);
        if (TsFwVolFeatWithTrim::disconnectFromFeatAndErase(feature, node) != Fw::eOk && first == Fw::eOk)
            first = Fw::eGenericError;
    }
    mFaceId = TsDbObjectId();
    mEdgeIds.clear();
    mTags.clear();
    if (eraseLoopObject() != Tsrn::eOk && first == Fw::eOk)
        first = Fw::eGenericError;
    return first;
}

// Erases the named loop object, if there is one, and forgets its id whatever the outcome. An
// object that cannot be opened or is already erased counts as success; only a failed erase is
// reported.
Tsrn::ErrorStatus TsFwLoftXsection::eraseLoopObject()
{
    Tsrn::ErrorStatus es = Tsrn::eOk;
    TsFwLoopUiObj* loop = nullptr;
    if (!mLoopObj.isNull() && tsdbOpenObject(loop, mLoopObj, TsDb::kForWrite) == Tsrn::eOk) {
        if (!loop->isErased())
            es = loop->erase();
        loop->close();
    }
    mLoopObj = TsDbObjectId();
    return es;
}

// Clears the state and tags and erases the named loop object. The face and edge id nodes are left
// alone here; unInstallInFeat is the method that disconnects and erases them.
Fw::Status TsFwLoftXsection::deleteForErase()
{
    mState = 0;
    if (mKind != kLoop)
        return Fw::eOk;
    mTags.clear();
    const Tsrn::ErrorStatus es = eraseLoopObject();
    return es == Tsrn::eOk ? Fw::eOk : static_cast<Fw::Status>(es);
}

std::string TsFwLoftXsection::loopName() const
{
    if (mLoopObj.isNull())
        return std::string();
    FwObjectRead<TsFwLoopUiObj> loop(mLoopObj);
    return loop ? loop->name() : std::string();
}

// Adds one edge to an installed loop, under the tag given. The id goes to the end of the list
// whatever the edge's place in the loop, so the caller has to restore loop order, as
// synchronizeWithLoop does.
Fw::Status TsFwLoftXsection::installEdge(DbRef<TsFwVolFeatWithTrim>& feature, EDGE* edge, std::int32_t tag)
{
    if (mKind != kLoop || edge == nullptr || feature.isNull())
        return kBadArgument;
    const DbRef<TsFwBodyId> bodyId = partBodyId(feature);
    if (bodyId.isNull())
        return Fw::Status(16);
    TsDbObjectId edgeId;
    if (Fw::Status st = addId(new (std::nothrow) TsFwEdgeId(DbRef__TsFwBodyId(bodyId.id()), edge), edgeId);
        st != Fw::eOk)
        return st;
    DbRef<TsFwDepNode> node(edgeId);
    if (Fw::Status st = TsFwVolFeatWithTrim::connect(feature, node); st != Fw::eOk) {
        // The id is already in the database at this point. It is erased again so that no node
        // stays behind that neither the feature nor the section's list knows.
        DbRef<TsMeDGrNode> made(edgeId);
        TsFwVolFeatWithTrim::disconnectFromFeatAndErase(feature, made);
        return st;
    }
    mEdgeIds.push_back(edgeId);
    mTags.push_back(tag);
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::unInstallEdgeId(DbRef<TsFwVolFeatWithTrim>& feature, std::size_t index)
{
    if (mKind != kLoop || index >= mEdgeIds.size())
        return kBadArgument;
    DbRef<TsMeDGrNode> node(mEdgeIds[index]);
    // The lists are touched only after the node is gone, so on failure they still name it. Later
    // ids move down by one after a removal, which is why synchronizeWithLoop removes from the
    // back.
    if (TsFwVolFeatWithTrim::disconnectFromFeatAndErase(feature, node) != Fw::eOk)
        return Fw::Status(5000);
    mEdgeIds.erase(mEdgeIds.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < mTags.size())
        mTags.erase(mTags.begin() + static_cast<std::ptrdiff_t>(index));
    return Fw::eOk;
}

// Takes an id out of the lists only; its node and its connection to the feature stay as they are,
// unlike in unInstallEdgeId. The last id is not dropped, because a loop without edges gives no
// wire and dwgInFields refuses it.
bool TsFwLoftXsection::dropEdgeId(const TsDbObjectId& id)
{
    const auto at = std::find(mEdgeIds.begin(), mEdgeIds.end(), id);
    if (mKind != kLoop || at == mEdgeIds.end() || mEdgeIds.size() < 2)
        return false;
    const std::size_t index = static_cast<std::size_t>(at - mEdgeIds.begin());
    mEdgeIds.erase(at);
    if (index < mTags.size())
        mTags.erase(mTags.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Brings the ids in line with the loop as it now stands in the body: it picks the loop most ids
// lead to, removes ids that find nothing or repeat an edge, adds ids for new edges, and puts the
// list in loop order. Edges that stay keep their tags, so the lateral faces named from them keep
// their names. `changed` tells whether the ids or their order differ from before.
Fw::Status TsFwLoftXsection::synchronizeWithLoop(DbRef<TsFwVolFeatWithTrim>& feature, bool& changed)
{
    changed = false;
    if (mKind != kLoop || !isInstalled())
        return Fw::eOk;
    FACE* face = getFace();
    if (face == nullptr)
        return Fw::Status(5000);
    std::vector<EDGE*> found;
    // `found` runs parallel to mEdgeIds, with null where an id finds no edge. Each removal and
    // addition below changes both in step, because the last part uses an index in one to read the
    // other.
    for (const TsDbObjectId& id : mEdgeIds)
        found.push_back(edgeOfId(id));
    // The loop of the face that most of the ids find (a face may carry holes).
    std::vector<EDGE*> loopEdges;
    std::size_t most = 0;
    for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next()) {
        std::vector<EDGE*> edges;
        for (COEDGE* c : loop->coedges())
            if (c != nullptr && c->edge() != nullptr)
                edges.push_back(c->edge());
        std::size_t hits = 0;
        for (EDGE* e : found)
            hits += e != nullptr && std::find(edges.begin(), edges.end(), e) != edges.end() ? 1 : 0;
        // Strictly greater, so between loops with equal hits the first one on the face wins, and a
        // loop without hits is never taken.
        if (hits > most) {
            most = hits;
            loopEdges = std::move(edges);
        }
    }
    if (most == 0)
        return Fw::Status(5000);
    // An id whose edge stands elsewhere in the body: the loop came apart (its face
    // split, say); taking part of it for the section would change the design.
    for (EDGE* e : found)
        if (e != nullptr && std::find(loopEdges.begin(), loopEdges.end(), e) == loopEdges.end())
            return Fw::Status(5000);
    // Each loop edge is held by the first id that finds it; the others leave,
    // from the last so that the indexes before stay.
    std::vector<bool> keep(found.size(), false);
    // When two ids find one edge, say because two pieces were joined again, the id earlier in the
    // list keeps it and the later one is removed below with its tag.
    for (EDGE* e : loopEdges)
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!keep[i] && found[i] == e) {
                keep[i] = true;
                break;
            }
    for (std::size_t i = found.size(); i-- > 0;) {
        if (keep[i])
            continue;
        if (Fw::Status st = unInstallEdgeId(feature, i); st != Fw::eOk)
            return st;
        found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    // New tags are taken after the removals, one above the highest still held. Adding each edge to
    // `found` as well keeps the two lists parallel.
    for (EDGE* e : loopEdges) {
        if (std::find(found.begin(), found.end(), e) != found.end())
            continue;
        if (Fw::Status st = installEdge(feature, e, nextAvailableTag(mTags)); st != Fw::eOk)
            return st;
        found.push_back(e);
        changed = true;
    }
    // Loop order, from the edge of the earliest id kept: the section keeps its start.
    const std::size_t n = loopEdges.size();
    // At least one id was kept, since the chosen loop had a hit, so found.front() exists and lies
    // in the loop. Take a loop a, b, c, d with ids kept for c (tag 1) and a (tag 2): b is added
    // with tag 3 and d with 4, `from` is 2, and the result is c, d, a, b with tags 1, 4, 2, 3.
    const std::size_t from =
        static_cast<std::size_t>(std::find(loopEdges.begin(), loopEdges.end(), found.front()) - loopEdges.begin());
    std::vector<TsDbObjectId> ids;
    std::vector<std::int32_t> tags;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = static_cast<std::size_t>(
            std::find(found.begin(), found.end(), loopEdges[(from + k) % n]) - found.begin());
        ids.push_back(mEdgeIds[j]);
        tags.push_back(mTags[j]);
    }
    // A new order alone also counts as a change, since the order decides where the wire starts and
    // which way the list runs.
    changed = changed || ids != mEdgeIds;
    mEdgeIds = std::move(ids);
    mTags = std::move(tags);
    return Fw::eOk;
}

// The picked face before installation, afterwards the face its id finds in the current body. Null
// means there is no face to work with, and callers must test for it.
FACE* TsFwLoftXsection::getFace() const
{
    if (mKind != kLoop)
        return nullptr;
    if (!isInstalled())
        return mPickedFace;
    FwObjectRead<TsFwFaceId> id(mFaceId);
    FACE* face = nullptr;
    if (!id || id->getTarget(face, 0) == Fw::eGenericError)
        return nullptr;
    return face;
}

// Gives the loop's edges in section order, all or none: one id that finds no edge fails the whole
// call. `out` may then hold the edges before that one, so it may be used only when the status is
// eOk.
Fw::Status TsFwLoftXsection::getEdges(std::vector<EDGE*>& out) const
{
    out.clear();
    if (mKind != kLoop)
        return Fw::eGenericError;
    if (!isInstalled()) {
        out = mPickedEdges;
        return out.empty() ? Fw::eGenericError : Fw::eOk;
    }
    for (const TsDbObjectId& ref : mEdgeIds) {
        FwObjectRead<TsFwEdgeId> id(ref);
        EDGE* edge = nullptr;
        const Fw::Status st = id ? id->getTarget(edge, 0) : Fw::eGenericError;
        if (edge == nullptr || st == Fw::eGenericError)
            return Fw::eGenericError;
        out.push_back(edge);
    }
    return out.empty() ? Fw::eGenericError : Fw::eOk;
}

namespace {
bool isStraight(const EDGE* e)
{
    return e != nullptr && e->geometry() != nullptr && e->geometry()->equation().type() == straight_type;
}

// Two straight edges of a loop that meet end to end on one line.
bool runOnOneLine(const EDGE* a, const EDGE* b)
{
    // Checks that both ends of `b` lie on the line through `a`. The length of d * (r - p) divided
    // by the length of d is the distance of r from that line: for d = (2,0,0) and r - p =
    // (5,0.5,0) it is 1 / 2 = 0.5. Whether the edges touch is not tested, so the caller must pass
    // neighbours in a loop.
    if (!isStraight(a) || !isStraight(b))
        return false;
    const position p = a->start_pos(), q = a->end_pos();
    const vector d = q - p;
    const double len = d.len();
    if (!(len > resabs))
        return false;
    for (const position& r : {b->start_pos(), b->end_pos()})
        if ((d * (r - p)).len() / len > 10 * resabs)
            return false;
    return true;
}

// The vertex of `e` that `other` does not share (the first when both or neither do).
position outerEnd(const EDGE* e, const EDGE* other)
{
    // For `e` from (0,0) to (2,0) and `other` from (2,0) to (5,0) the start is not shared and is
    // returned; with the two swapped, the start is shared and the end (5,0) is returned. So the
    // result does not depend on which way either edge runs.
    const auto shared = [&](const position& v) {
        return (v - other->start_pos()).len() < 10 * resabs || (v - other->end_pos()).len() < 10 * resabs;
    };
    return shared(e->start_pos()) && !shared(e->end_pos()) ? e->end_pos() : e->start_pos();
}
} // namespace

// Builds the loop's wire in four steps: group neighbouring edges on one straight line into runs,
// replace each run of several by one temporary line, turn the list to the wanted start, and tag
// the wire's edges. `start` counts runs, not the part's edges, so a joined side counts once.
Fw::Status TsFwLoftXsection::makeLoopWire(BODY*& wire, int start) const
{
    wire = nullptr;
    std::vector<EDGE*> edges;
    if (Fw::Status st = getEdges(edges); st != Fw::eOk)
        return st;
    const std::size_t n = edges.size();
    // A picked loop has no tags yet; its edges count as 1, 2, 3 in order, the tags installInFeat
    // will give them. The lateral face names are thus the same before and after installation.
    auto tagOf = [&](std::size_t k) { return k < mTags.size() ? mTags[k] : static_cast<std::int32_t>(k + 1); };
    // Pieces of one straight edge that a feature before the loft split skin as that
    // edge again, under the oldest piece's tag: the skin keeps its shape and names.
    struct Run {
        // Indexes into `edges`, in loop order. The first and last members are the outer pieces of
        // the side.
        std::vector<std::size_t> members;
        // Stays null for a run of one edge, which uses the part's own edge. Otherwise it is a
        // temporary line owned here, to be deleted by dropMade and never mixed up with an edge of
        // the part.
        EDGE* made = nullptr;
    };
    std::vector<Run> runs;
    // Skips ahead to an edge that does not continue the one before it. Take five edges where 4 and
    // 0 are pieces of one side: edge 0 continues 4, edge 1 turns, so `first` is 1 and the runs are
    // {1}, {2}, {3}, {4, 0}. Starting at 0 would split that side between the first and last run.
    std::size_t first = 0;
    while (first < n && runOnOneLine(edges[(first + n - 1) % n], edges[first]))
        ++first;
    // A run starts where the loop turns; a loop that never turns is left as it is.
    const bool merge = first < n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = merge ? (first + i) % n : i;
        if (i == 0 || !merge || !runOnOneLine(edges[runs.back().members.back()], edges[k]))
            runs.push_back({});
        runs.back().members.push_back(k);
    }
    auto dropMade = [&] {
        for (Run& r : runs)
            if (r.made != nullptr)
                api_del_entity(r.made);
    };
    std::vector<EDGE*> skinned;
    std::vector<std::int32_t> tags;
    // The run that holds the loop's first edge. In the example above it is run 3, whose tag
    // becomes the smaller of those of edges 4 and 0.
    std::size_t holdsFirst = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        Run& run = runs[r];
        std::int32_t tag = tagOf(run.members.front());
        for (std::size_t k : run.members) {
            tag = std::min(tag, tagOf(k));
            if (k == 0)
                holdsFirst = r;
        }
        if (run.members.size() > 1) {
            const EDGE* a = edges[run.members.front()];
            const EDGE* b = edges[run.members.back()];
            // The line goes from the free end of the first piece to the free end of the last, each
            // found against its neighbour within the run. In a run of two, the pieces are each
            // other's neighbour.
            if (!api_curve_line(outerEnd(a, edges[run.members[1]]),
                                outerEnd(b, edges[run.members[run.members.size() - 2]]), run.made)
                     .ok() ||
                run.made == nullptr) {
                // Reset before dropMade so that only lines that were really made are deleted, here
                // those of the earlier runs.
                run.made = nullptr;
                dropMade();
                return Fw::eAcisError;
            }
        }
        skinned.push_back(run.made != nullptr ? run.made : edges[run.members.front()]);
        tags.push_back(tag);
    }
    // The wire starts at the run of the loop's first edge, `start` runs on.
    const std::size_t m = skinned.size();
    // The inner remainders bring a negative or too large `start` into 0 to m - 1: with m = 4,
    // start = -1 gives 3, and with holdsFirst = 3 the shift is 6 % 4 = 2. m is at least 1, because
    // getEdges refuses an empty loop.
    const std::size_t shift = (holdsFirst + static_cast<std::size_t>(((start % static_cast<int>(m)) +
                                                                      static_cast<int>(m)) %
                                                                     static_cast<int>(m))) %
                              m;
    std::vector<EDGE*> turned(m);
    std::vector<std::int32_t> turnedTags(m);
    for (std::size_t i = 0; i < m; ++i) {
        turned[i] = skinned[(i + shift) % m];
        turnedTags[i] = tags[(i + shift) % m];
    }
    const bool made = api_make_ewire(static_cast<int>(m), turned.data(), wire).ok() && wire != nullptr;
    // The wire holds copies of the edges, so the temporary lines can go now, whether or not the
    // wire was made. Doing this any earlier would take away edges that `turned` still points to.
    dropMade();
    if (!made) {
        wire = nullptr;
        return Fw::eAcisError;
    }
    // The copies carry the section's own tags (the loft names its lateral faces
    // from them), never what the part's edges carried.
    WIRE* w = wire->wire();
    // Moves on only when an edge is tagged, so the tags match up as long as the wire lists its
    // edges in the order given. Old tags are removed first, or an edge would carry two.
    std::size_t i = 0;
    for (COEDGE* c : w != nullptr ? w->coedges() : std::vector<COEDGE*>()) {
        if (c == nullptr || c->edge() == nullptr || i >= m)
            continue;
        FwDepId::removeProfileTags(c->edge());
        new ATTRIB_PROFTAG(c->edge(), static_cast<std::uint16_t>(turnedTags[i++]));
    }
    return Fw::eOk;
}

namespace {

// The sketch's tags, which sit on the coedges, put on their edges: a wire made
// from the edges copies only the edges' attributes, and the loft names its
// lateral faces from them.
void tagEdges(const std::vector<COEDGE*>& coedges)
{
    for (COEDGE* c : coedges) {
        std::vector<std::uint16_t> tags;
        FwVolume::collectProfileTags(c, tags);
        // Receives the tag an edge may already have; only the answer of profileTag matters. An
        // edge with a tag keeps it, and otherwise the first tag collected from the coedge is used.
        std::uint16_t held = 0;
        if (c->edge() != nullptr && !tags.empty() && !FwDepId::profileTag(c->edge(), held))
            new ATTRIB_PROFTAG(c->edge(), tags.front());
    }
}

// The coedges of a loop or wire in order from `first`.
std::vector<COEDGE*> coedgesFrom(COEDGE* first)
{
    std::vector<COEDGE*> out;
    for (COEDGE* c = first; c != nullptr;) {
        out.push_back(c);
        COEDGE* next = c->next();
        if (next == nullptr || next == first || next == c)
            break;
        c = next;
    }
    return out;
}

// A wire of the coedges' edges begun `start` edges on; `backwards`: each coedge
// run from its end (the wire keeps its first edge's way from where it begins).
Fw::Status wireOfEdges(const std::vector<COEDGE*>& coedges, int start, BODY*& wire, bool backwards = false)
{
    const std::size_t n = coedges.size();
    if (n == 0)
        return Fw::eGenericError;
    // Wraps `start` in both directions: with n = 5, start = -2 becomes 3 and start = 7 becomes 2.
    // The empty list had to be refused above, as a remainder by zero is undefined.
    const std::size_t shift =
        static_cast<std::size_t>(((start % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
    std::vector<EDGE*> turned(n);
    for (std::size_t i = 0; i < n; ++i)
        turned[i] = coedges[(i + shift) % n]->edge();
    // The edge list alone does not tell which way the first edge should run. For a backwards wire
    // the starting position is therefore given too, as the end of the leading coedge; the caller
    // has already put the list itself in backwards order.
    COEDGE* lead = coedges[shift];
    const outcome made = backwards && lead->end() != nullptr
                             ? api_make_ewire_from(static_cast<int>(n), turned.data(), lead->end()->coords(), wire)
                             : api_make_ewire(static_cast<int>(n), turned.data(), wire);
    return made.ok() && wire != nullptr ? Fw::eOk : Fw::eGenericError;
}

// The loop of the profile's covered sheet (it faces model +Z where it can).
Fw::Status sheetWire(TsFwClosedProfile2d& profile, int start, BODY*& wire)
{
    ENTITY_LIST sheets;
    if (Fw::Status st = profile.getLaminarBodies(sheets, false, nullptr); st != Fw::eOk)
        return st;
    Fw::Status st = Fw::eGenericError;
    // Exactly one sheet with exactly one face is accepted; anything else leaves the generic error.
    // The tags must be on the edges before the wire is made, as the wire copies them from there.
    // The sheets are deleted on either outcome, and the wire lives on with its own copies.
    if (sheets.count() == 1) {
        ENTITY_LIST faces;
        api_get_faces(sheets[0], faces);
        auto* face = faces.count() == 1 ? dynamic_cast<FACE*>(faces[0]) : nullptr;
        LOOP* loop = face != nullptr ? face->loop() : nullptr;
        const std::vector<COEDGE*> coedges = coedgesFrom(loop != nullptr ? loop->start() : nullptr);
        tagEdges(coedges);
        st = wireOfEdges(coedges, start, wire);
    }
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next())
        api_del_entity(e);
    return st;
}
} // namespace

namespace {
bool samePoint(const position& a, const TsGePoint3d& b)
{
    // The tolerance grows with the distance from the origin, where coordinates carry larger
    // rounding errors: near (100, 50, 0) the scale is 151 and points within 0.000151 count as the
    // same.
    const double scale = 1.0 + std::fabs(b.x) + std::fabs(b.y) + std::fabs(b.z);
    return std::hypot(a.x() - b.x, a.y() - b.y, a.z() - b.z) <= 1e-6 * scale;
}

bool startsAt(BODY* wire, const TsGePoint3d& p)
{
    const std::vector<position> pts = wirePoints(wire);
    return !pts.empty() && samePoint(pts.front(), p);
}
} // namespace

Fw::Status TsFwLoftXsection::makeWire(BODY*& wire, int start) const
{
    wire = nullptr;
    if (mKind == kLoop)
        return makeLoopWire(wire, start);
    TsGePoint3d chosen;
    // -1 stands for "no chosen point, or one that is not on the outline". A chosen point that is
    // found overrides `start`; the argument takes effect only without one.
    const int shift = mKind == kProfile && startPointPosition(chosen) ? shiftTo(chosen) : -1;
    // A node that left the profile's outline (an edit of the sketch) leaves the natural start.
    return makeProfileWire(wire, shift >= 0 ? shift : start);
}

// Finds the `start` value with which makeProfileWire begins at p, or -1 when none does. The answer
// is tested by building the turned wire and looking at its first vertex, because the way a wire
// runs can move the place where it begins.
int TsFwLoftXsection::shiftTo(const TsGePoint3d& p) const
{
    BODY* wire = nullptr;
    if (makeProfileWire(wire, 0) != Fw::eOk)
        return -1;
    const std::vector<position> pts = wirePoints(wire);
    api_del_entity(wire);
    // Its place on the natural wire first; a wire run backwards may start elsewhere.
    std::vector<int> tries;
    // Indexes that match go to the front, so the likely answer is tried first and few wires are
    // built: with four points and a match at 2 the order is 2, 0, 1, 3.
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (samePoint(pts[i], p))
            tries.insert(tries.begin(), static_cast<int>(i));
        else
            tries.push_back(static_cast<int>(i));
    for (int shift : tries) {
        // The natural wire has been built already, so its first point answers for shift 0 without
        // another one.
        if (shift == 0) {
            if (samePoint(pts.front(), p))
                return 0;
            continue;
        }
        BODY* turned = nullptr;
        const bool found = makeProfileWire(turned, shift) == Fw::eOk && startsAt(turned, p);
        if (turned != nullptr)
            api_del_entity(turned);
        if (found)
            return shift;
    }
    return -1;
}

int TsFwLoftXsection::startShift() const
{
    TsGePoint3d chosen;
    const int shift = mKind == kProfile && startPointPosition(chosen) ? shiftTo(chosen) : 0;
    return shift > 0 ? shift : 0;
}

bool TsFwLoftXsection::hasStartPointSpec() const
{
    return mKind == kProfile && !mStartPoint.isNull() && !mStartPoint.isErased() &&
           FwObjectRead<TsFwConstrainedPoint>(mStartPoint);
}

// Asks the profile for the position each time instead of keeping coordinates, so the answer
// follows edits of the sketch. It does not tell whether the point is still on the outline; shiftTo
// does that.
bool TsFwLoftXsection::startPointPosition(TsGePoint3d& out) const
{
    if (!hasStartPointSpec())
        return false;
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = FwToolBodyInputs::openProfile(mSketch.id(), holder);
    if (profile == nullptr || !profile->getConstrainedPointCoords(DbRef<TsFwConstrainedPoint>(mStartPoint), out))
        return false;
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Chooses the vertex at which the skin begins. The member is set only after all the checks, so a
// refused point leaves the earlier choice in place.
Fw::Status TsFwLoftXsection::setStartPoint(const TsGePoint3d& point)
{
    if (mKind != kProfile || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return Fw::eGenericError;
    DbRef<TsFwConstrainedPoint> node;
    {
        DbRef<TsFwClosedProfile2d> holder;
        TsFwClosedProfile2d* profile = FwToolBodyInputs::openProfile(mSketch.id(), holder);
        if (profile == nullptr || !profile->getConstrainedPoint(point, node, true) || node.isNull())
            return Fw::eGenericError;
    }
    // Only a vertex of the outline can begin the skin (a centre point cannot).
    BODY* wire = nullptr;
    if (makeProfileWire(wire, 0) != Fw::eOk)
        return Fw::eGenericError;
    const std::vector<position> pts = wirePoints(wire);
    api_del_entity(wire);
    TsGePoint3d at;
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = FwToolBodyInputs::openProfile(mSketch.id(), holder);
    // Compares the position the profile gives back for the node, not the point passed in, since
    // startPointPosition will later work from the former.
    if (profile == nullptr || !profile->getConstrainedPointCoords(node, at) ||
        std::none_of(pts.begin(), pts.end(), [&](const position& p) { return samePoint(p, at); }))
        return Fw::eGenericError;
    mStartPoint = node.id();
    mState = static_cast<std::uint8_t>(mState | kChanged);
    return Fw::eOk;
}

void TsFwLoftXsection::takeStartPointOf(const TsFwLoftXsection& source)
{
    // Cleared first, so each early return below leaves the natural start and not a point that
    // belongs to another sketch.
    mStartPoint = TsDbObjectId();
    if (mKind != kProfile || !source.hasStartPointSpec())
        return;
    TsGePoint3d at;
    {
        DbRef<TsFwConstrainedPoint> node(source.mStartPoint, TsDb::kForRead);
        if (!node.isOpen())
            return;
        at = node->thePoint();
    }
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return;
    DbRef<TsFwConstrainedPoint> match;
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = FwToolBodyInputs::openProfile(mSketch.id(), holder);
    if (profile == nullptr ||
        !profile->getMatchingConstrainedPoint(DbRef<TsFwProfile2d>(source.sketch()), at, match) || match.isNull())
        return;
    mStartPoint = match.id();
}

// Gives the point where the skin begins: the chosen one when it is still on the outline, else the
// first vertex of the natural wire. `userSpecified` tells the two apart. A work point section has
// no outline and is refused.
Fw::Status TsFwLoftXsection::getStartPoint(TsGePoint3d& point, bool& userSpecified) const
{
    userSpecified = false;
    // A node off the outline (a damaged record, an edited sketch) is no start: the natural one is.
    if (mKind == kProfile && startPointPosition(point) && shiftTo(point) >= 0) {
        userSpecified = true;
        return Fw::eOk;
    }
    if (mKind != kProfile && mKind != kLoop)
        return Fw::eGenericError;
    BODY* wire = nullptr;
    if (Fw::Status st = makeWire(wire, 0); st != Fw::eOk)
        return st;
    const std::vector<position> pts = wirePoints(wire);
    api_del_entity(wire);
    if (pts.empty())
        return Fw::eGenericError;
    point = TsGePoint3d(pts.front().x(), pts.front().y(), pts.front().z());
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::makeProfileWire(BODY*& wire, int start) const
{
    wire = nullptr;
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = FwToolBodyInputs::openProfile(mSketch.id(), holder);
    if (profile == nullptr)
        return Fw::eGenericError;
    if (profile->hasMultipleLoops())
        return kSeveralLoops;
    // The profile's own wire, run as its covered sheet's loop would run (covering
    // is most of a section's cost): the sheet faces model +Z, so a wire turning
    // the other way about Z is run backwards from its first edge. A sketch whose
    // plane holds the Z direction is covered, as the sheet's way is the engine's
    // there.
    BODY* own = nullptr;
    if (Fw::Status st = profile->getWire(own, 1, nullptr, -1); st != Fw::eOk)
        return st;
    // Anything but exactly one wire leads to an empty list of samples, a zero normal and so the
    // covered sheet below.
    const std::vector<WIRE*> wires = [&] {
        std::vector<WIRE*> out;
        for (ENTITY* w : own->entities(GK_WIRE))
            out.push_back(static_cast<WIRE*>(w));
        return out;
    }();
    const position n = newellNormal(wires.size() == 1 ? wireSamples(own) : std::vector<position>());
    const double nz = n.z();
    const double len = std::sqrt(n.x() * n.x() + n.y() * n.y() + nz * nz);
    Fw::Status st = Fw::eGenericError;
    std::vector<COEDGE*> coedges = wires.size() == 1 ? coedgesFrom(wires.front()->coedge()) : std::vector<COEDGE*>();
    // One closed edge run backwards cannot be told by where it begins: covered.
    if (len > 0 && std::fabs(nz) > 1e-6 * len && (nz > 0 || coedges.size() > 1)) {
        // The first edge keeps its place and the rest are turned round: e0, e1, e2, e3 become e0,
        // e3, e2, e1, with the wire starting at the end of e0. The test above lets a single coedge
        // through only when nz is positive, so begin() + 1 is valid here.
        if (nz < 0)
            std::reverse(coedges.begin() + 1, coedges.end());
        tagEdges(coedges);
        st = wireOfEdges(coedges, start, wire, nz < 0);
    } else {
        st = sheetWire(*profile, start, wire);
    }
    // Must stay after the wire is made, because `coedges` points into this body.
    api_del_entity(own);
    return st;
}

bool TsFwLoftXsection::getPoint(position& out) const
{
    if (mKind != kWorkPoint)
        return false;
    DbRef<TsFwWorkPointSketch> holder;
    const TsFwWorkPointSketch* point = peekOrOpen(mSketch.id(), holder);
    return point != nullptr && point->getPoint(out) && std::isfinite(out.x()) && std::isfinite(out.y()) &&
           std::isfinite(out.z());
}

bool TsFwLoftXsection::getPlane(position& root, position& normal) const
{
    BODY* wire = nullptr;
    if (makeWire(wire) != Fw::eOk)
        return false;
    // One circle has a single vertex and two arcs have two, which span no plane; sampling gives 8
    // and 16 points instead.
    std::vector<position> pts = wirePoints(wire);
    if (pts.size() < 3)
        pts = wireSamples(wire);
    api_del_entity(wire);
    if (pts.size() < 3)
        return false;
    // Newell's normal of the vertex polygon (points along the edges where there are
    // fewer than three vertices) and the points' mean.
    const position n = newellNormal(pts);
    const double nx = n.x(), ny = n.y(), nz = n.z();
    double cx = 0, cy = 0, cz = 0;
    for (const position& p : pts)
        cx += p.x(), cy += p.y(), cz += p.z();
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // This length is twice the polygon's area, so points on one line give about zero and are
    // refused before the division below. Written with a negation so that a NaN is refused too.
    if (!(len > 1e-12))
        return false;
    const double k = static_cast<double>(pts.size());
    // The mean of the points, not the centre of the area: a rectangle 4 by 2 with an extra vertex
    // halfway along its top side gives (2, 1.2), not (2, 1). The normal's sign follows the way the
    // wire runs.
    root = position(cx / k, cy / k, cz / k);
    normal = position(nx / len, ny / len, nz / len);
    return true;
}

bool TsFwLoftXsection::findXsectionCenter(position& out) const
{
    if (mKind == kWorkPoint)
        return getPoint(out);
    position normal;
    return getPlane(out, normal);
}

// The unit direction from this section's centre to the other's, and the distance between them.
// Centres at (0,0,0) and (0,3,4) give 5 and (0, 0.6, 0.8). Centres that coincide have no direction
// and fail, with `distance` already set to 0.
Fw::Status TsFwLoftXsection::findXsectionDirection(const TsFwLoftXsection& other, position& direction,
                                                   double& distance) const
{
    position a, b;
    if (!findXsectionCenter(a) || !other.findXsectionCenter(b))
        return Fw::eGenericError;
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), dz = b.z() - a.z();
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(distance > 0))
        return Fw::eGenericError;
    direction = position(dx / distance, dy / distance, dz / distance);
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::findMinimumDistanceToOtherXsection(const TsFwLoftXsection& other,
                                                                double& distance) const
{
    distance = 0;
    if (isWorkPoint() && other.isWorkPoint()) {
        position a, b;
        if (!getPoint(a) || !other.getPoint(b))
            return Fw::eGenericError;
        distance = std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()) +
                             (a.z() - b.z()) * (a.z() - b.z()));
        return Fw::eOk;
    }
    // Two work points were dealt with above, so at most one is left; the roles are swapped so that
    // `curved` is the one with a wire to build.
    const TsFwLoftXsection& curved = isWorkPoint() ? other : *this;
    const TsFwLoftXsection& far = isWorkPoint() ? *this : other;
    BODY* wire = nullptr;
    if (Fw::Status st = curved.makeWire(wire); st != Fw::eOk)
        return st;
    Fw::Status st = Fw::eGenericError;
    if (far.isWorkPoint()) {
        position p;
        if (far.getPoint(p)) {
            // The nearest point of any edge of the wire.
            ENTITY_LIST edges;
            api_get_edges(wire, edges);
            // Negative means no edge has been measured yet. If it stays so, the status stays at
            // the generic error and `distance` at 0.
            double best = -1;
            for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
                auto* edge = static_cast<EDGE*>(e);
                if (edge->geometry() == nullptr)
                    continue;
                position foot;
                edge->geometry()->equation().point_perp(p, foot);
                // The foot may fall beyond the edge: its ends bound it too.
                for (const position& q : {foot, edge->start_pos(), edge->end_pos()}) {
                    const double dd = std::sqrt((p.x() - q.x()) * (p.x() - q.x()) + (p.y() - q.y()) * (p.y() - q.y()) +
                                                (p.z() - q.z()) * (p.z() - q.z()));
                    if (best < 0 || dd < best)
                        best = dd;
                }
            }
            if (best >= 0) {
                distance = best;
                st = Fw::eOk;
            }
        }
    } else {
        BODY* otherWire = nullptr;
        if (st = far.makeWire(otherWire); st == Fw::eOk) {
            position pa, pb;
            st = api_entity_entity_distance(wire, otherWire, pa, pb, distance).ok() ? Fw::eOk : Fw::eGenericError;
            api_del_entity(otherWire);
        }
    }
    api_del_entity(wire);
    return st;
}

void TsFwLoftXsection::dwgOutFields(TsDbDwgFiler* filer) const
{
    // A chosen start point rides behind a mark in the state byte, which records
    // written before it never carry: those read with the natural start.
    const bool start = mKind == kProfile && !mStartPoint.isNull();
    // The order and widths of the fields from here on must match dwgInFields step by step, as the
    // record carries no field names.
    filer->writeUInt8(mKind);
    filer->writeUInt8(static_cast<std::uint8_t>(start ? (mState | kStartPointFiled) : mState));
    mSketch.dwgOutFields(filer, 0);
    if (start)
        DbRef<TsFwConstrainedPoint>(mStartPoint).dwgOutFields(filer, 0);
    if (mKind != kLoop)
        return;
    // Only ids are written, not the picked face and edges. A loop therefore has to be installed
    // before it is filed, or dwgInFields refuses its null face and zero count.
    DbRef<TsFwFaceId>(mFaceId).dwgOutFields(filer, 0);
    filer->writeUInt32(static_cast<std::uint32_t>(mEdgeIds.size()));
    for (std::size_t i = 0; i < mEdgeIds.size(); ++i) {
        DbRef<TsFwEdgeId>(mEdgeIds[i]).dwgOutFields(filer, 0);
        filer->writeInt32(i < mTags.size() ? mTags[i] : 0);
    }
    DbRef<TsFwLoopUiObj>(mLoopObj).dwgOutFields(filer, 0);
}

Tsrn::ErrorStatus TsFwLoftXsection::dwgInFields(TsDbDwgFiler* filer)
{
    // Most values are read into locals and checked, and the members are set together at the end,
    // so a damaged loop list never ends up half in place. mSketch is read directly into its
    // member.
    std::uint8_t kind = kUnknown;
    std::uint8_t state = 0;
    filer->readUInt8(&kind);
    filer->readUInt8(&state);
    mSketch.dwgInFields(filer, 0);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (kind != kProfile && kind != kWorkPoint && kind != kLoop)
        return Tsrn::eInvalidInput;
    // Stays null when the record has no mark, so the assignment at the end also clears a start
    // point held before the read.
    DbRef<TsFwConstrainedPoint> start;
    if ((state & kStartPointFiled) != 0) {
        if (kind != kProfile)
            return Tsrn::eInvalidInput;
        start.dwgInFields(filer, 0);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (start.isNull())
            return Tsrn::eInvalidInput;
        // The mark belongs to the record, not to the state in memory; dwgOutFields adds it again
        // when there is a start point.
        state = static_cast<std::uint8_t>(state & ~kStartPointFiled);
    }
    std::vector<TsDbObjectId> edgeIds;
    std::vector<std::int32_t> tags;
    DbRef<TsFwFaceId> face;
    DbRef<TsFwLoopUiObj> loop;
    if (kind == kLoop) {
        face.dwgInFields(filer, 0);
        std::uint32_t count = 0;
        filer->readUInt32(&count);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // A loop without a face or edges, or more edges than a record can hold, is damaged.
        if (face.isNull() || count == 0 || count > kMaxLoopEdges)
            return Tsrn::eInvalidInput;
        for (std::uint32_t i = 0; i < count; ++i) {
            DbRef<TsFwEdgeId> edge;
            std::int32_t tag = 0;
            edge.dwgInFields(filer, 0);
            filer->readInt32(&tag);
            if (filer->filerStatus() != Tsrn::eOk)
                return filer->filerStatus();
            // Repeated ids would break the comparison in isEqualTo, and repeated tags would give
            // two lateral faces one name. Tags begin at 1, so 0 or less is not a tag.
            if (edge.isNull() || tag <= 0 ||
                std::find(edgeIds.begin(), edgeIds.end(), edge.id()) != edgeIds.end() ||
                std::find(tags.begin(), tags.end(), tag) != tags.end())
                return Tsrn::eInvalidInput;
            edgeIds.push_back(edge.id());
            tags.push_back(tag);
        }
        loop.dwgInFields(filer, 0);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
    }
    mKind = static_cast<Kind>(kind);
    mState = state;
    mStartPoint = start.id();
    mFaceId = face.id();
    mEdgeIds = std::move(edgeIds);
    mTags = std::move(tags);
    mLoopObj = loop.id();
    return Tsrn::eOk;
}
