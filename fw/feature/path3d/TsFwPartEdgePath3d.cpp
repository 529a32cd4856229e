/*
 * Keeps a path made of a part's edges as persistent ids and builds one kernel wire from them.
 * applyTraits brings the stored edge ids and start vertex in line with the input; compute then
 * resolves the ids, orders the edges from the start vertex and replaces the wire. The start,
 * tangent, points and sweep copy are read from that wire through getPathWire, which runs compute
 * when it is absent. mEdgeIds and mEdgeTags run in parallel, so an index into one serves the
 * other, while mOrderedTags follows the order of the wire. The tags name edges and vertices on the
 * copies handed out.
 */
#include "feature/path3d/TsFwPartEdgePath3d.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_ANNOTAG.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwPointId.h"
#include "feature/path3d/TsFwPartEdgePath3dTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/path_sweep.h>
#include <gkr/path_wire.h>
#include <gkr/transf.h>
#include <gkr/volume_ops.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsUtil.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

FW_DEFINE_DATABASE(TsFwPartEdgePath3d, TsFwSpecificPath3d, "FWPARTEDGEPATH3D")

namespace {
constexpr unsigned kPartEdgePathName = 1974;
constexpr int kMiterType = 2;

// Constructing this static object registers the factory for kPartEdge while the program's statics
// are initialised, so nothing has to call it. The factory yields null when memory runs out.
const struct PartEdgeKindRegistration {
    PartEdgeKindRegistration()
    {
        TsFwSpecificPath3d::registerKind(TsFwPath3dTraits::kPartEdge, [](const DbRef<TsFwPath3dFeat>& owner) {
            return static_cast<TsFwSpecificPath3d*>(new (std::nothrow) TsFwPartEdgePath3d(owner));
        });
    }
} gPartEdgeKind;

WIRE* wireOf(BODY* body)
{
    // A body with several wires is refused as well, since the callers treat the path as a single
    // chain of coedges.
    if (body == nullptr || body->entities(GK_WIRE).size() != 1)
        return nullptr;
    return static_cast<WIRE*>(body->entities(GK_WIRE)[0]);
}

position coedgeEndPos(COEDGE* c) { return c->end()->coords(); }
} // namespace

// The wire body belongs to this object and is a kernel entity, so it is released through the
// kernel's call and not with delete.
TsFwPartEdgePath3d::~TsFwPartEdgePath3d()
{
    if (mWire != nullptr)
        api_del_entity(mWire);
}

// Steps by 3 to leave room for vertex names: an edge with tag 5 uses 4 for the vertex before it
// and 6 for the end of an open path, and the next edge gets 8. The counter is not lowered when an
// edge is removed, so its tag is not handed out again.
std::int32_t TsFwPartEdgePath3d::nextAvailableEdgeTag()
{
    const std::int32_t tag = mNextTag;
    mNextTag += 3;
    return tag;
}

// --- the stored ids -----------------------------------------------------------------

Fw::Status TsFwPartEdgePath3d::getPathEdges(std::vector<EDGE*>& out) const
{
    // Gives the edges in stored order, not path order. An id that does not open or has no target
    // is skipped and the status is still eOk, so callers have to test for an empty list. Positions
    // equal those in mEdgeIds as long as every id resolves.
    out.clear();
    for (const DbRef<TsFwEdgeId>& ref : mEdgeIds) {
        DbRef<TsFwEdgeId> id(ref.id(), TsDb::kForRead);
        EDGE* e = nullptr;
        if (id.isOpen() && id->getTarget(e, 0) == Fw::eOk && e != nullptr)
            out.push_back(e);
    }
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getStartVertex(VERTEX*& vertex) const
{
    vertex = nullptr;
    DbRef<TsFwPointId> id(mStartVertex.id(), TsDb::kForRead);
    if (!id.isOpen() || id->getTarget(vertex) != Fw::eOk || vertex == nullptr) {
        // getTarget may have written something before failing; callers such as getTraits test the
        // pointer alone, so it is reset.
        vertex = nullptr;
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getOrderedPathEdges(std::vector<EDGE*>& out) const
{
    std::vector<EDGE*> edges;
    getPathEdges(edges);
    return orderPathEdges(edges, out);
}

Fw::Status TsFwPartEdgePath3d::orderPathEdges(const std::vector<EDGE*>& edges, std::vector<EDGE*>& out) const
{
    VERTEX* start = nullptr;
    if (getStartVertex(start) != Fw::eOk)
        return Fw::eGenericError;
    // On a closed loop two edges meet at the start vertex, so the vertex alone does not settle the
    // direction; the start edge is passed along for that. An index outside the list gives null
    // instead of a bad access.
    EDGE* startEdge = nullptr;
    if (mStartEdgeIndex >= 0 && mStartEdgeIndex < static_cast<int>(edges.size()))
        startEdge = edges[static_cast<size_t>(mStartEdgeIndex)];
    return TsFwPartEdgePath3dTraits::orderEdgesAsPath(edges, out, start, startEdge);
}

// Gives the place of the first match, or -1. Place 0 is a valid hit, so test the result against 0
// with "less than", not as a boolean.
int TsFwPartEdgePath3d::isEdgeInPath(EDGE* edge) const
{
    for (size_t i = 0; i < mEdgeIds.size(); ++i) {
        DbRef<TsFwEdgeId> id(mEdgeIds[i].id(), TsDb::kForRead);
        EDGE* e = nullptr;
        if (id.isOpen() && id->getTarget(e, 0) == Fw::eOk && e == edge)
            return static_cast<int>(i);
    }
    return -1;
}

Fw::Status TsFwPartEdgePath3d::addEdgeToPath(EDGE* edge)
{
    DbRef__TsFwBodyId body;
    {
        // The write access to the owner lasts only for this block and ends before the new id
        // enters the database.
        TsMeWriteAccess access(mOwner.id());
        auto* owner = TsFwPath3dFeat::cast(access.object());
        DbRef<TsFwPart> part(owner != nullptr ? owner->part().id() : TsDbObjectId(), TsDb::kForRead);
        if (!part.isOpen())
            return Fw::eGenericError;
        body = part->bodyId();
    }
    auto* id = new (std::nothrow) TsFwEdgeId(body, edge);
    if (id == nullptr)
        return Fw::Status(16);
    // Until the database accepts the id it is owned here and must be deleted. Afterwards the
    // database owns it, and it is closed instead.
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return Fw::Status(16);
    }
    // Taken before close, after which the pointer must no longer be used.
    const TsDbObjectId added = id->objectId();
    id->close();
    // The lists grow only after the connection succeeds, and then both together, which keeps
    // mEdgeIds and mEdgeTags the same length.
    if (Fw::Status st = connectToNode(DbRef<TsFwDepNode>(added)); st != Fw::eOk)
        return st;
    mEdgeIds.emplace_back(added);
    mEdgeTags.push_back(nextAvailableEdgeTag());
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::removeEdgeFromPath(EDGE* edge)
{
    const int i = isEdgeInPath(edge);
    // Removing an edge that is not in the path counts as success.
    if (i < 0)
        return Fw::eOk;
    const TsDbObjectId id = mEdgeIds[static_cast<size_t>(i)].id();
    // Erasing from both lists at the same index keeps the remaining tags with their edges.
    // mStartEdgeIndex is not shifted here; setEdgesInPath looks it up again afterwards.
    mEdgeIds.erase(mEdgeIds.begin() + i);
    mEdgeTags.erase(mEdgeTags.begin() + i);
    return disconnectAndErase(DbRef<TsMeDGrNode>(id), 1);
}

Fw::Status TsFwPartEdgePath3d::setEdgesInPath(TsFwPartEdgePath3dTraits& traits)
{
    std::vector<EDGE*> present, wanted;
    getPathEdges(present);
    // Ordering comes before any change, so edges that do not form a path leave the stored ids as
    // they were.
    if (Fw::Status st = TsFwPartEdgePath3dTraits::orderEdgesAsPath(traits.getEdgesInPath(), wanted,
                                                                   traits.getStartVertex(), traits.getStartEdge());
        st != Fw::eOk)
        return st;
    // Only the differences are applied, so an edge that stays keeps its id and its tag. With A, B,
    // C stored under tags 5, 8, 11 and B, C, D wanted, D is appended with tag 14 and A is removed,
    // leaving tags 8, 11, 14.
    const std::unordered_set<EDGE*> had(present.begin(), present.end()), wants(wanted.begin(), wanted.end());
    for (EDGE* e : wanted)
        if (had.count(e) == 0)
            addEdgeToPath(e);
    for (EDGE* e : present)
        if (wants.count(e) == 0)
            removeEdgeFromPath(e);
    // Read again because additions and removals have moved the places. If the wanted path begins
    // with D and the ids now stand as B, C, D, the index becomes 2. It counts in stored order,
    // which is the list orderPathEdges receives.
    std::vector<EDGE*> now;
    getPathEdges(now);
    auto it = std::find(now.begin(), now.end(), wanted.front());
    if (it != now.end())
        mStartEdgeIndex = static_cast<std::int32_t>(it - now.begin());
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::setStartVertex(const TsFwPartEdgePath3dTraits& traits)
{
    // An unchanged vertex keeps its present id, so the dependency node is not erased and made
    // anew.
    VERTEX* current = nullptr;
    if (!mStartVertex.isNull() && getStartVertex(current) == Fw::eOk && current == traits.getStartVertex())
        return Fw::eOk;
    if (!mStartVertex.isNull()) {
        if (Fw::Status st = disconnectAndErase(DbRef<TsMeDGrNode>(mStartVertex.id()), 1); st != Fw::eOk)
            return st;
        // Cleared at once, so that a failure further down leaves a null reference and not one to
        // the erased id.
        mStartVertex = DbRef<TsFwPointId>();
    }
    DbRef__TsFwBodyId body;
    {
        TsMeWriteAccess access(mOwner.id());
        auto* owner = TsFwPath3dFeat::cast(access.object());
        DbRef<TsFwPart> part(owner != nullptr ? owner->part().id() : TsDbObjectId(), TsDb::kForRead);
        if (!part.isOpen())
            return Fw::eGenericError;
        body = part->bodyId();
    }
    auto* id = new (std::nothrow) TsFwPointId(body, traits.getStartVertex());
    if (id == nullptr)
        return Fw::Status(16);
    // As in addEdgeToPath, the id is deleted here only if the database did not take it.
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return Fw::Status(16);
    }
    const TsDbObjectId added = id->objectId();
    id->close();
    mStartVertex = DbRef<TsFwPointId>(added);
    return connectToNode(DbRef<TsFwDepNode>(added));
}

// --- inputs ---------------------------------------------------------------------------

Fw::Status TsFwPartEdgePath3d::applyTraits(const TsFwPath3dTraits& input, int)
{
    // Demands exactly this class, which makes the cast below valid; a class derived from it is
    // refused too.
    if (input.isA() != TsFwPartEdgePath3dTraits::desc())
        return Fw::eGenericError;
    // The conversion and the generated start are applied to a local copy, so the caller's const
    // input is not altered.
    TsFwPartEdgePath3dTraits traits;
    if (Fw::Status st = static_cast<const TsFwPartEdgePath3dTraits&>(input).makeCopy(traits); st != Fw::eOk)
        return st;
    if (traits.isOnLogicalBody() != 0) {
        if (Fw::Status st = traits.convertBREPEntities(0); st != Fw::eOk)
            return st;
    }
    // Has to precede setEdgesInPath and setStartVertex, which both read the start from the traits.
    if (Fw::Status st = traits.generateStartVertexAndEdge(); st != Fw::eOk)
        return st;
    if (Fw::Status st = TsFwSpecificPath3d::applyTraits(traits, 0); st != Fw::eOk)
        return st;
    if (Fw::Status st = setEdgesInPath(traits); st != Fw::eOk)
        return st;
    return setStartVertex(traits);
}

Fw::Status TsFwPartEdgePath3d::getTraits(TsFwPath3dTraits& input, int flag) const
{
    if (input.isA() != TsFwPartEdgePath3dTraits::desc())
        return Fw::eGenericError;
    auto& traits = static_cast<TsFwPartEdgePath3dTraits&>(input);
    // Clearing first keeps edges of an earlier use of the same traits object from mixing with
    // those added below.
    traits.clearTraits();
    if (Fw::Status st = TsFwSpecificPath3d::getTraits(traits, flag); st != Fw::eOk)
        return st;
    std::vector<EDGE*> edges;
    getPathEdges(edges);
    traits.addEdgesToPath(edges);
    VERTEX* start = nullptr;
    getStartVertex(start);
    // A start vertex that no longer resolves is left out and the call still succeeds.
    if (start != nullptr)
        traits.setStartVertex(start, vector(0, 0, 0));
    // Comes last, so that values just read from the path do not count as a user's change.
    traits.setTraitsIsDirty(false);
    return Fw::eOk;
}

// Makes an input bound to the owner's part but holding none of this path's edges; getTraits fills
// those in. The pointer is not kept here, so the caller has to dispose of it. An owner that cannot
// be opened gives an input with a null part.
Fw::Status TsFwPartEdgePath3d::makeTraits(TsFwPath3dTraits*& traits, int flag) const
{
    DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
    auto* made = new (std::nothrow) TsFwPartEdgePath3dTraits(owner.isOpen() ? owner->part() : DbRef__TsFwPart(), flag);
    if (made == nullptr)
        return Fw::eGenericError;
    traits = made;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::unInstall() { return Fw::eOk; }

// --- the wire -------------------------------------------------------------------------

Fw::Status TsFwPartEdgePath3d::compute()
{
    // Works from the stored ids to a new wire. The previous wire is replaced only at the end, so
    // it survives when ordering or wire making fails.
    std::vector<EDGE*> ordered, edges;
    // Each edge id is resolved once: resolving one searches the part's body.
    if (getPathEdges(edges) != Fw::eOk || orderPathEdges(edges, ordered) != Fw::eOk || ordered.empty())
        return Fw::eGenericError;
    std::unordered_map<const EDGE*, size_t> placeOf;
    for (size_t i = edges.size(); i-- > 0;)
        placeOf[edges[i]] = i; // the first place of an edge wins
    // Entry i belongs to coedge i of the wire, which getPathEntity relies on. Stored edges A, B, C
    // with tags 5, 8, 11 and the path order C, A, B give 11, 5, 8. A place beyond the tag list
    // gets 0.
    mOrderedTags.clear();
    for (EDGE* e : ordered) {
        const size_t at = placeOf[e];
        mOrderedTags.push_back(at < mEdgeTags.size() ? mEdgeTags[at] : 0);
    }
    VERTEX* start = nullptr;
    // The status needs no check: orderPathEdges has just succeeded, and it fails when the start
    // vertex cannot be resolved.
    getStartVertex(start);
    BODY* wire = nullptr;
    // A vertex's coordinates are in the space of its body, so the body's transform is applied to
    // get the real start point; a body without one uses the identity.
    const outcome made = api_make_ewire_from(
        static_cast<int>(ordered.size()), ordered.data(),
        start->coords() * (start->body() && start->body()->transform() ? *start->body()->transform() : transf()), wire);
    if (!made.ok() || wire == nullptr)
        return Fw::eGenericError;
    if (mWire != nullptr)
        api_del_entity(mWire);
    mWire = wire;
    return Fw::eOk;
}

// The wire is borrowed from mWire: callers must not delete it, nor keep it across a compute, which
// deletes that body. On success it has at least one coedge, so callers can use front and back
// without a test.
Fw::Status TsFwPartEdgePath3d::getPathWire(WIRE*& wire) const
{
    // A wire the record could not bring back is made again from the ids.
    if (mWire == nullptr && !mEdgeIds.empty())
        const_cast<TsFwPartEdgePath3d*>(this)->compute();
    // The status of compute is not needed: if it failed, mWire is still null, wireOf passes the
    // null on and the call fails here.
    wire = wireOf(mWire);
    return wire != nullptr && !wire->coedges().empty() ? Fw::eOk : Fw::eGenericError;
}

int TsFwPartEdgePath3d::isClosed() const
{
    WIRE* wire = nullptr;
    if (getPathWire(wire) != Fw::eOk)
        return 0;
    // Compares positions, not vertices, so ends that merely coincide count as closed. With a
    // single coedge both ends come from that one, so a full circle is closed as well.
    return same_point(coedge_start_pos(wire->coedges().front()), coedgeEndPos(wire->coedges().back())) ? 1 : 0;
}

// Moves a copy to its array position, but only while an array is being computed and the path is
// not itself a member of the array. getPathStart and getPathStartTangentVector apply the same
// condition; change all three together, or the start will no longer lie on the copied wire.
void TsFwPartEdgePath3d::placeForInstance(BODY* copy) const
{
    transf t;
    if (!isDuringArrayCompute(t))
        return;
    DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
    if (owner.isOpen() && owner->isInArray())
        return;
    api_apply_transf(copy, t);
}

Fw::Status TsFwPartEdgePath3d::getPathEntity(ENTITY*& entity, const law*, bool nameEdges) const
{
    entity = nullptr;
    WIRE* own = nullptr;
    if (getPathWire(own) != Fw::eOk)
        return Fw::eGenericError;
    // A copy is tagged and moved, so mWire keeps its own place for the next request. The caller
    // owns the resulting body.
    BODY* copy = nullptr;
    if (!api_copy_body(mWire, copy).ok() || copy == nullptr)
        return Fw::eGenericError;
    if (nameEdges) {
        WIRE* wire = wireOf(copy);
        // Each tag needs a coedge at its index. A wire with fewer would be read past its end
        // below, so the copy is deleted and the call fails.
        if (wire == nullptr || wire->coedges().size() < mOrderedTags.size()) {
            api_del_entity(copy);
            return Fw::eGenericError;
        }
        // Tags 5 and 8 on an open path of two edges give vertex 4, edge 5, vertex 7, edge 8 and
        // end vertex 9. Each vertex is named from the edge that leaves it, so v always trails one
        // coedge behind.
        VERTEX* v = wire->coedges().front()->start();
        std::int32_t t = 0;
        for (size_t i = 0; i < mOrderedTags.size(); ++i) {
            COEDGE* c = wire->coedges()[i];
            t = mOrderedTags[i];
            // The attribute attaches itself to the entity passed in, which is why the pointer is
            // not kept.
            new ATTRIB_EDGETAG(c->edge(), static_cast<short>(t), nullptr);
            new ATTRIB_VERTEXTAG(v, static_cast<short>(t - 1), nullptr);
            v = c->end();
        }
        // On a closed path the last vertex is where the first edge begins and already has its
        // name; only an open path has an end left to name.
        if (!isClosed())
            new ATTRIB_VERTEXTAG(v, static_cast<short>(t + 1), nullptr);
    }
    placeForInstance(copy);
    entity = copy;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getPathStart(position& start) const
{
    WIRE* wire = nullptr;
    if (getPathWire(wire) != Fw::eOk)
        return Fw::eGenericError;
    start = coedge_start_pos(wire->coedges().front());
    transf t;
    DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
    // The stored wire is not in the array position, so the point is moved under the same condition
    // as in placeForInstance.
    if (isDuringArrayCompute(t) && !(owner.isOpen() && owner->isInArray()))
        start = start * t;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getPathStartTangentVector(unit_vector& tangent) const
{
    WIRE* wire = nullptr;
    if (getPathWire(wire) != Fw::eOk)
        return Fw::eGenericError;
    tangent = coedge_start_dir(wire->coedges().front());
    transf t;
    DbRef<TsFwPath3dFeat> owner(mOwner.id(), TsDb::kForRead);
    // Follows the same condition as the start point, so that direction and position belong to the
    // same instance.
    if (isDuringArrayCompute(t) && !(owner.isOpen() && owner->isInArray()))
        tangent = tangent * t;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getPathSweepOptions(path_sweep_options& options, const law*) const
{
    // The options are the same for every path; neither the wire nor the law argument is consulted.
    options.set_cut_end_off(false);
    options.set_miter(kMiterType);
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getPathLaw(law*& out) const
{
    // Success with a null law means the path has none, so callers have to test the pointer and not
    // just the status.
    out = nullptr;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3d::getPtsOnPath(std::vector<TsGePoint3d>& points, double tolerance) const
{
    WIRE* wire = nullptr;
    if (getPathWire(wire) != Fw::eOk)
        return Fw::eGenericError;
    // Points are appended in path order to whatever the caller's vector holds. Those of earlier
    // edges remain there if a later edge fails.
    for (COEDGE* c : wire->coedges()) {
        EDGE* e = c->edge();
        if (e == nullptr || e->geometry() == nullptr)
            return Fw::eGenericError;
        // Sized to the cap given to api_facet_curve, which writes straight into this buffer.
        std::vector<position> pts(kMaxFacetPoints);
        int count = 0;
        // The tolerance doubles until the edge needs no more than the cap.
        for (double tol = tolerance;; tol *= 2) {
            // Written as a negation so that NaN is refused too. Zero has to be refused because
            // doubling would never raise it and the loop would not end.
            if (!(tol > 0) || tol > kMaxFacetTolerance)
                return Fw::eGenericError;
            if (!api_facet_curve(e->geometry()->equation(), e->start_param(), e->end_param(), tol, kMaxFacetPoints,
                                 count, pts.data())
                     .ok())
                return Fw::eGenericError;
            // A count equal to the cap may mean the points were cut short, so it is tried again
            // more coarsely: 0.01, then 0.02, then 0.04. The next edge begins from the caller's
            // tolerance again.
            if (count < kMaxFacetPoints)
                break;
        }
        pts.resize(static_cast<size_t>(count));
        // The points run in the edge's own direction; a reversed coedge travels it backwards, so
        // they are turned round to continue the path.
        if (c->sense() == REVERSED)
            std::reverse(pts.begin(), pts.end());
        for (const position& p : pts)
            points.emplace_back(p.x(), p.y(), p.z());
    }
    return Fw::eOk;
}

void TsFwPartEdgePath3d::list() const
{
    // The count is of stored ids, resolved or not. isClosed may run compute, so listing can build
    // an absent wire.
    tsutPrintf("\nEdges: %zu\nClosed: %s", mEdgeIds.size(), isClosed() ? "Yes" : "No");
}

const char* TsFwPartEdgePath3d::userName() const
{
    // Fetched on the first call and kept, so the returned pointer stays valid after the function
    // ends.
    static const std::string name = TsFwAppl::getMessage(kPartEdgePathName);
    return name.c_str();
}

// --- filing and replication ---------------------------------------------------------------

Tsrn::ErrorStatus TsFwPartEdgePath3d::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The order of the writes below is the record's layout; dwgInFields has to read the same
    // fields in the same order.
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    // Other kinds of filer receive the base fields only, and dwgInFields makes the same test, so
    // both sides agree on where the data ends.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeInt32(static_cast<std::int32_t>(mEdgeIds.size()));
    for (const DbRef<TsFwEdgeId>& id : mEdgeIds)
        id.dwgOutFields(filer);
    // Each list has its own count, since compute fills mOrderedTags separately and its length can
    // differ from that of mEdgeTags.
    for (const std::vector<std::int32_t>* tags : {&mEdgeTags, &mOrderedTags}) {
        filer->writeInt32(static_cast<std::int32_t>(tags->size()));
        for (std::int32_t t : *tags)
            filer->writeInt32(t);
    }
    filer->writeInt32(mNextTag);
    mStartVertex.dwgOutFields(filer);
    // Stored in 16 bits and read back unsigned: -1 would return as 65535, which orderPathEdges
    // treats as no start edge for a path of up to 65535 edges.
    filer->writeUInt16(static_cast<std::uint16_t>(mStartEdgeIndex));
    // Without the kernel's filing the wire is left out; the next compute makes it.
    const bool withWire = mWire != nullptr && tsdbKernelHooks().saveEntity != nullptr;
    // Written even when false, because the reader needs it to know whether a wire follows.
    filer->writeBool(withWire);
    if (withWire)
        tsdbAcisSaveEntityToDwgFiler(filer, mWire);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPartEdgePath3d::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwSpecificPath3d::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // Counts beyond what the record can hold are a damaged record.
    constexpr std::int32_t kMaxCount = 1 << 20;
    std::int32_t n = 0;
    // Checked before assign, so that a negative count is not cast to a huge size and a large one
    // does not claim memory; the limit is 1,048,576.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxCount)
        return Tsrn::eInvalidInput;
    mEdgeIds.assign(static_cast<size_t>(n), DbRef<TsFwEdgeId>());
    for (DbRef<TsFwEdgeId>& id : mEdgeIds)
        id.dwgInFields(filer);
    for (std::vector<std::int32_t>* tags : {&mEdgeTags, &mOrderedTags}) {
        if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxCount)
            return Tsrn::eInvalidInput;
        tags->assign(static_cast<size_t>(n), 0);
        for (std::int32_t& t : *tags)
            filer->readInt32(&t);
    }
    filer->readInt32(&mNextTag);
    mStartVertex.dwgInFields(filer);
    std::uint16_t index = 0;
    filer->readUInt16(&index);
    mStartEdgeIndex = index;
    bool hasWire = false;
    filer->readBool(&hasWire);
    // Undo reads into an object that is already in use, so the wire it holds has to be released
    // before it is replaced.
    if (mWire != nullptr)
        api_del_entity(mWire);
    mWire = nullptr;
    if (hasWire) {
        ENTITY* restored = nullptr;
        // A wire that cannot be restored is not an error by itself: mWire stays null and
        // getPathWire makes it again from the ids.
        if (tsdbAcisRestoreEntityFromDwgFiler(filer, restored) == Tsrn::eOk && restored != nullptr &&
            restored->identity() == BODY_TYPE)
            mWire = static_cast<BODY*>(restored);
    }
    return filer->filerStatus();
}

Fw::Status TsFwPartEdgePath3d::replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass)
{
    // The work below is done in pass 0 only; other passes end with the base's part.
    if (Fw::Status st = TsFwSpecificPath3d::replicateNode(resolver, source, pass); st != Fw::eOk || pass != 0)
        return st;
    const auto* from = dynamic_cast<const TsFwPartEdgePath3d*>(&source);
    if (from == nullptr)
        return Fw::Status(15);
    // The source can be this very object. Its own values then stand, and only the ids are mapped
    // to new nodes.
    if (from != this) {
        mStartEdgeIndex = from->mStartEdgeIndex;
        mNextTag = from->mNextTag;
        mEdgeTags = from->mEdgeTags;
        mOrderedTags = from->mOrderedTags;
        if (from->mWire != nullptr) {
            // The copy is made before the old wire is deleted, so a failed copy leaves the present
            // one in place.
            BODY* copy = nullptr;
            if (!api_copy_body(from->mWire, copy).ok())
                return Fw::Status(1000);
            if (mWire != nullptr)
                api_del_entity(mWire);
            mWire = copy;
        }
    }
    // Collected aside because the loop may be walking this object's own mEdgeIds, and so that a
    // failure midway leaves that list whole. The order is kept, which keeps the tags matched to
    // their edges.
    std::vector<DbRef<TsFwEdgeId>> ids;
    for (const DbRef<TsFwEdgeId>& id : from->mEdgeIds) {
        if (tsmePeekObject(id.id()) == nullptr)
            return Fw::Status(15);
        const TsDbObjectId made = resolver->refNewNode(DbRef<TsMeDGrNode>(id.id()), 0).id();
        if (made.isNull())
            return Fw::Status(1000);
        ids.emplace_back(made);
    }
    mEdgeIds = ids;
    // The start vertex is required: a null or unresolvable id fails the replication, although the
    // edge ids have been replaced by then.
    if (tsmePeekObject(from->mStartVertex.id()) == nullptr)
        return Fw::Status(15);
    const TsDbObjectId start = resolver->refNewNode(DbRef<TsMeDGrNode>(from->mStartVertex.id()), 0).id();
    if (start.isNull())
        return Fw::Status(1000);
    mStartVertex.setId(start);
    return Fw::eOk;
}
