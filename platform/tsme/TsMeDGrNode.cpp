/*
 * Keeps both sides of every connection in step: the dependent node stores the input in mPreds, the
 * input stores the dependent in mSuccs, and a typed connection also writes its two ends into the
 * edge node. The connect forms meet in connectCommon, while linkBack edits the far side for
 * connects and disconnects alike. A node outside a database collects connections in mPending until
 * connectNodeComplete runs. Changes of connections and raised watched flags feed process-wide
 * counters, which graphs compare with their own copies to tell whether these still hold.
 */
#include "TsMeDGrNode.h"
#include "TsMeDGrLinks.h"

#include "DGrNodeResolveDb.h"
#include "TsMeDGrEdgeNode.h"
#include "TsMeStatus.h"
#include "TsMeWriteAccess.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>

#include <algorithm>
#include <deque>

TSRX_DXF_DEFINE_MEMBERS(TsMeDGrNode, TsMeObject, 25, 0, 0, "TSMEDGRNODE", "TsMe");

namespace {

bool passes(TsMeDGrEdgeFilter filter, const TsDbObjectId& edge)
{
    // The null test comes before the call, so a filter is handed an edge to judge and need not
    // test for null itself.
    if (edge.isNull() || filter == nullptr)
        return true;
    return filter(DbRef<TsMeDGrEdgeNode>(edge)) != 0;
}

void eraseConnection(std::vector<TsMeDGrConnection>& list, const TsDbObjectId& node)
{
    // Matches on the node alone, so plain and typed entries to the same node go together. Callers
    // that must keep one of them look for the exact pair first.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TsMeDGrConnection& c) { return c.node == node; }),
               list.end());
}

// Adds or removes the back link (a successor entry) on `input`.
int linkBack(const TsDbObjectId& inputId, const TsMeDGrConnection& succ, bool add)
{
    TsMeWriteAccess access(inputId);
    // An id that leads to no graph node answers eWrongObject before any list is touched, and
    // connectCommon then leaves its own side unwritten.
    TsMeDGrNode* input = TsMeDGrNode::cast(access.object());
    if (input == nullptr)
        return TsMe::eWrongObject;
    input->assertWriteEnabled();
    // The list is copied, edited and handed back through setSuccessors, which checks write access
    // and counts the change for the input.
    std::vector<TsMeDGrConnection> succs = input->successorConnections();
    if (add) {
        succs.push_back(succ);
    } else {
        // A node may reach one input twice (plain and typed): drop that one.
        auto it = std::find(succs.begin(), succs.end(), succ);
        // With entries {A, plain} and {A, E}, removing {A, E} leaves the plain one. When no entry
        // matches the pair exactly, all entries for A are dropped instead.
        if (it != succs.end())
            succs.erase(it);
        else
            eraseConnection(succs, succ.node);
    }
    input->setSuccessors(succs);
    return TsMe::eOk;
}

} // namespace

const TsMeDGrNode* tsmePeekNode(const TsDbObjectId& id)
{
    if (id.isNull())
        return nullptr;
    return TsMeDGrNode::cast(tsdbObjectOf(id));
}

const TsDbObject* tsmePeekObject(const TsDbObjectId& id) { return id.isNull() ? nullptr : tsdbObjectOf(id); }

void tsmePrefetchId(const TsDbObjectId& id)
{
    if (!id.isNull())
        __builtin_prefetch(id.stub());
}

void tsmePrefetchObject(const TsDbObjectId& id)
{
    // Asks for 4 x 64 = 256 bytes from the start of the object. A prefetch is a hint and does not
    // fault on an address past the object's end.
    constexpr int kLines = 4;
    const TsDbStub* stub = id.stub();
    // Reading stub->obj touches the id record itself, so this call gains most when tsmePrefetchId
    // has asked for that record some steps earlier.
    if (stub == nullptr || stub->obj == nullptr)
        return;
    for (int line = 0; line < kLines; ++line)
        __builtin_prefetch(reinterpret_cast<const char*>(stub->obj) + 64 * line);
}

namespace {
// Union of the masks passed to watchFlags. Bits are added and not taken out, so a caller may see
// the count grow for a bit that someone else watches; that costs it a rebuild, not a wrong list.
std::uint32_t gWatchedFlags = 0;
std::uint64_t gWatchedRaises = 0;
std::uint64_t gConnectionChanges = 0;
// The nodes of the latest changes, oldest first: enough for a graph that follows
// them to stay in step cheaply; one that falls further behind copies everything.
constexpr std::size_t kRecentChanges = 4096;
std::deque<TsDbObjectId> gRecentChanges;
} // namespace

std::uint64_t TsMeDGrNode::connectionChanges() { return gConnectionChanges; }

bool TsMeDGrNode::connectionChangesSince(std::uint64_t since, std::vector<TsDbObjectId>& out)
{
    out.clear();
    // Number of changes that came before the oldest kept one. With 5000 changes and 4096 kept,
    // `first` is 904: since = 1000 skips 96 entries and returns 4000 ids, since = 903 is refused.
    // A `since` equal to the current count gives an empty list and true.
    const std::uint64_t first = gConnectionChanges - gRecentChanges.size();
    if (since < first || since > gConnectionChanges)
        return false;
    out.assign(gRecentChanges.begin() + static_cast<std::ptrdiff_t>(since - first), gRecentChanges.end());
    return true;
}

void TsMeDGrNode::connectionsChanged() const
{
    // The counter and the log must move together, because connectionChangesSince works out the
    // position of an entry from the counter and the log's length.
    ++gConnectionChanges;
    gRecentChanges.push_back(objectId());
    if (gRecentChanges.size() > kRecentChanges)
        gRecentChanges.pop_front();
}

void TsMeDGrNode::watchFlags(std::uint32_t mask) { gWatchedFlags |= mask; }
std::uint64_t TsMeDGrNode::watchedRaises() { return gWatchedRaises; }

void TsMeDGrNode::putFlags(std::uint32_t flags)
{
    // `flags & ~mFlags` leaves the bits that go from off to on. Going from 0x200 to 0x600 with
    // 0x400 watched counts one raise; going back counts none. Several bits raised at once still
    // count as one.
    if ((flags & ~mFlags & gWatchedFlags) != 0)
        ++gWatchedRaises;
    mFlags = flags;
}

TsMeDGrNode::TsMeDGrNode() = default;
TsMeDGrNode::~TsMeDGrNode()
{
    // The id no longer leads to this node's connections.
    if (!objectId().isNull())
        connectionsChanged();
}

void TsMeDGrNode::setFlagBitOn(std::uint32_t mask)
{
    // Leaves early only when all bits of the mask are on: with the word at 0x1 and a mask of 0x3
    // it goes on to write. The test stands before assertWriteEnabled, so a call that changes
    // nothing does not need the node open for write.
    if ((mFlags & mask) == mask)
        return;
    assertWriteEnabled();
    putFlags(mFlags | mask);
}

void TsMeDGrNode::setFlagBitOff(std::uint32_t mask)
{
    if ((mFlags & mask) == 0)
        return;
    assertWriteEnabled();
    // Clearing cannot raise a watched bit, so putFlags is not needed. Graphs holding a list of
    // flagged nodes test each node again and drop this one.
    mFlags &= ~mask;
}

void TsMeDGrNode::setFlagWord(std::uint32_t flags)
{
    assertWriteEnabled();
    putFlags(flags);
}

int TsMeDGrNode::connectNode(const DbRef<TsMeDGrNode>& input) { return connectCommon(TsDbObjectId(), input, true); }

int TsMeDGrNode::connectNode(const DbRef<TsMeDGrEdgeNode>& edge, const DbRef<TsMeDGrNode>& input)
{
    // Refused here, because a null edge id passed on to connectCommon would make a plain
    // connection.
    if (edge.isNull())
        return TsMe::eWrongObject;
    return connectCommon(edge.id(), input, true);
}

int TsMeDGrNode::connectNodeStart(const DbRef<TsMeDGrNode>& input)
{
    return connectCommon(TsDbObjectId(), input, false);
}

int TsMeDGrNode::connectNodeStart(const DbRef<TsMeDGrEdgeNode>& edge, const DbRef<TsMeDGrNode>& input)
{
    if (edge.isNull())
        return TsMe::eWrongObject;
    return connectCommon(edge.id(), input, false);
}

// Checks first, then writes in the order edge ends, back link on the input, own entry. With
// `complete` false only mPending of this node is written, and the input and edge hear of it later.
int TsMeDGrNode::connectCommon(const TsDbObjectId& edge, const DbRef<TsMeDGrNode>& input, bool complete)
{
    if (input.isNull(1) || tsmePeekNode(input.id()) == nullptr)
        return TsMe::eWrongObject;
    // A node cannot be its own input, and a second connection to one input is refused;
    // tsmeConnectBeside gets round this by taking the existing ones aside. Longer cycles are not
    // looked for here: they show up as eCycle when a graph sorts.
    if (input.id() == objectId() || hasPredecessor(input.id()))
        return TsMe::eFail;
    // Started connections count as taken too, which is why connectNodeComplete has to empty
    // mPending before it comes back here.
    for (const TsMeDGrConnection& c : mPending)
        if (c.node == input.id())
            return TsMe::eFail;
    if (!complete) {
        assertWriteEnabled();
        mPending.push_back({input.id(), edge});
        return TsMe::eOk;
    }
    if (isNotInDatabase())
        return TsMe::eFail; // a transient node starts its connections
    if (!edge.isNull()) {
        TsMeWriteAccess access(edge);
        TsMeDGrEdgeNode* e = TsMeDGrEdgeNode::cast(access.object());
        if (e == nullptr)
            return TsMe::eWrongObject;
        // A set head means the edge already serves a connection. The disconnect calls reset both
        // ends to null, after which the edge can be used again.
        if (!e->headId().isNull())
            return TsMe::eFail; // an edge types one connection only
        e->setEnds(objectId(), input.id());
    }
    // Seen from the input, the other end is this node, so the pair carries this node's id with the
    // same edge.
    int st = linkBack(input.id(), {objectId(), edge}, true);
    if (st != TsMe::eOk)
        return st;
    // The own entry comes last, so mPreds gains an input only after that input has accepted the
    // back link.
    assertWriteEnabled();
    mPreds.push_back({input.id(), edge});
    connectionsChanged();
    return TsMe::eOk;
}

int TsMeDGrNode::connectNodeComplete()
{
    if (isNotInDatabase())
        return TsMe::eFail;
    std::vector<TsMeDGrConnection> pending;
    // Swapped out first, since connectCommon refuses an input it finds in mPending. Entries that
    // fail are not put back; the remaining ones are still tried, and the last failure is the
    // answer.
    pending.swap(mPending);
    int result = TsMe::eOk;
    for (const TsMeDGrConnection& c : pending) {
        int st = connectCommon(c.edge, DbRef<TsMeDGrNode>(c.node), true);
        if (st != TsMe::eOk)
            result = st;
    }
    return result;
}

int TsMeDGrNode::disconnectNode()
{
    assertWriteEnabled();
    // The status of linkBack is not looked at: an input that can no longer be reached must not
    // stop the others from being released.
    for (const TsMeDGrConnection& c : mPreds) {
        linkBack(c.node, {objectId(), c.edge}, false);
        if (!c.edge.isNull()) {
            TsMeWriteAccess access(c.edge);
            if (auto* e = TsMeDGrEdgeNode::cast(access.object()))
                e->setEnds(TsDbObjectId(), TsDbObjectId());
        }
    }
    // Each dependent loses all its entries for this node at once, which is right here because none
    // of the connections stays.
    for (const TsMeDGrConnection& c : mSuccs) {
        TsMeWriteAccess access(c.node);
        if (auto* succ = TsMeDGrNode::cast(access.object())) {
            succ->assertWriteEnabled();
            eraseConnection(succ->mPreds, objectId());
        }
        if (!c.edge.isNull()) {
            TsMeWriteAccess edgeAccess(c.edge);
            if (auto* e = TsMeDGrEdgeNode::cast(edgeAccess.object()))
                e->setEnds(TsDbObjectId(), TsDbObjectId());
        }
    }
    mPreds.clear();
    mSuccs.clear();
    mPending.clear();
    // The dependents' lists were edited without a count of their own. Counting this node is enough
    // for TsMeDGraph::patchAdjacency, which also copies again the members that stood next to a
    // changed node.
    connectionsChanged();
    return TsMe::eOk;
}

int TsMeDGrNode::disconnectDirectPredecessor(const DbRef<TsMeDGrNode>& input)
{
    // The plain connection first, when the input is reached twice.
    auto it = std::find(mPreds.begin(), mPreds.end(), TsMeDGrConnection{input.id(), TsDbObjectId()});
    if (it == mPreds.end())
        it = std::find_if(mPreds.begin(), mPreds.end(),
                          [&](const TsMeDGrConnection& c) { return c.node == input.id(); });
    if (it == mPreds.end())
        return TsMe::eFail;
    // Copied before the erase, which invalidates the iterator, because the back link and the edge
    // are still to be released with it.
    const TsMeDGrConnection c = *it;
    assertWriteEnabled();
    mPreds.erase(it);
    connectionsChanged();
    linkBack(c.node, {objectId(), c.edge}, false);
    if (!c.edge.isNull()) {
        TsMeWriteAccess access(c.edge);
        if (auto* e = TsMeDGrEdgeNode::cast(access.object()))
            e->setEnds(TsDbObjectId(), TsDbObjectId());
    }
    return TsMe::eOk;
}

namespace {
// Takes the node's connections to `input` aside (the edges keep their ends),
// runs `f`, and puts them back after whatever `f` connected.
template <class F>
int withConnectionsAside(TsMeDGrNode& node, const TsDbObjectId& input, F f)
{
    // connectNode refuses an input already in mPreds, so the existing entries leave both nodes'
    // lists while `f` runs. Given inputs A (plain) and B, connecting A through E ends as B, A
    // through E, A plain: the entries set aside move to the end.
    std::vector<TsMeDGrConnection> preds = node.predecessorConnections();
    std::vector<TsMeDGrConnection> aside;
    for (auto it = preds.begin(); it != preds.end();) {
        if (it->node != input) {
            ++it;
            continue;
        }
        aside.push_back(*it);
        linkBack(input, {node.objectId(), it->edge}, false);
        it = preds.erase(it);
    }
    node.setPredecessors(preds);
    // The status is kept until the old connections are back, so a refused connection costs the
    // node nothing it had.
    const int st = f();
    // Read again, because `f` may have added an entry to the node's list.
    preds = node.predecessorConnections();
    for (const TsMeDGrConnection& c : aside) {
        linkBack(input, {node.objectId(), c.edge}, true);
        preds.push_back(c);
    }
    node.setPredecessors(preds);
    return st;
}
} // namespace

int tsmeConnectBeside(TsMeDGrNode& node, const TsDbObjectId& edge, const TsDbObjectId& input)
{
    if (tsmePeekNode(input) == nullptr || node.isNotInDatabase() || input == node.objectId())
        return TsMe::eWrongObject;
    const DbRef<TsMeDGrNode> in(input);
    bool any = false;
    for (const TsMeDGrConnection& c : node.predecessorConnections()) {
        if (c.node != input)
            continue;
        if (c.edge == edge)
            return TsMe::eFail; // a second plain one, or the same edge again
        any = true;
    }
    if (edge.isNull())
        return any ? withConnectionsAside(node, input, [&] { return node.connectNode(in); }) : node.connectNode(in);
    const DbRef<TsMeDGrEdgeNode> typed(edge);
    return any ? withConnectionsAside(node, input, [&] { return node.connectNode(typed, in); })
               : node.connectNode(typed, in);
}

int tsmeDisconnectEdge(TsMeDGrNode& node, const TsDbObjectId& edge)
{
    const auto& preds = node.predecessorConnections();
    // A null edge must not be searched for: it would match the first plain connection.
    auto it = edge.isNull() ? preds.end() : std::find_if(preds.begin(), preds.end(), [&](const TsMeDGrConnection& c) {
        return c.edge == edge;
    });
    if (it == preds.end())
        return TsMe::eFail;
    // Copied out, because `it` and `preds` lead into the node's own list, which the calls below
    // change.
    const TsDbObjectId input = it->node;
    // Alone with its input, the edge's connection goes the ordinary way.
    std::vector<TsMeDGrConnection> others;
    for (const TsMeDGrConnection& c : preds)
        if (c.node == input && c.edge != edge)
            others.push_back(c);
    // disconnectDirectPredecessor picks by input and prefers the plain connection, so it is sure
    // to take this edge's only when no other connection to that input stands beside it.
    if (others.empty())
        return node.disconnectDirectPredecessor(DbRef<TsMeDGrNode>(input));
    // Take the others aside by hand, then put them back after the removal.
    std::vector<TsMeDGrConnection> kept;
    // Keeps the connections to other inputs and the one typed by `edge`, so the removal below
    // finds just that one for `input`.
    for (const TsMeDGrConnection& c : preds)
        if (!(c.node == input && c.edge != edge))
            kept.push_back(c);
    for (const TsMeDGrConnection& c : others)
        linkBack(input, {node.objectId(), c.edge}, false);
    node.setPredecessors(kept);
    const int st = node.disconnectDirectPredecessor(DbRef<TsMeDGrNode>(input));
    std::vector<TsMeDGrConnection> back = node.predecessorConnections();
    for (const TsMeDGrConnection& c : others) {
        linkBack(input, {node.objectId(), c.edge}, true);
        back.push_back(c);
    }
    node.setPredecessors(back);
    return st;
}

int TsMeDGrNode::getPredecessors(TsMeDGrEdgeFilter filter, TsMeDGrNodeTsMeDbRefArray& out, int append) const
{
    if (!append)
        out.removeAll();
    // Goes by connection: an input reached plainly and through an edge is handed to `out` once for
    // each connection that passes.
    for (const TsMeDGrConnection& c : mPreds)
        if (passes(filter, c.edge))
            out.append(c.node);
    return TsMe::eOk;
}

int TsMeDGrNode::getSuccessors(TsMeDGrEdgeFilter filter, TsMeDGrNodeTsMeDbRefArray& out, int append) const
{
    if (!append)
        out.removeAll();
    for (const TsMeDGrConnection& c : mSuccs)
        if (passes(filter, c.edge))
            out.append(c.node);
    return TsMe::eOk;
}

// Replaces this side only. The caller has to bring the successor lists of the inputs and the ends
// of the edges into line.
void TsMeDGrNode::setPredecessors(const std::vector<TsMeDGrConnection>& preds)
{
    assertWriteEnabled();
    mPreds = preds;
    connectionsChanged();
}

void TsMeDGrNode::setSuccessors(const std::vector<TsMeDGrConnection>& succs)
{
    assertWriteEnabled();
    mSuccs = succs;
    connectionsChanged();
}

DbRef<TsMeDGrEdgeNode> TsMeDGrNode::getEdgeNode(const TsDbObjectId& input) const
{
    // With several typed connections to the same input, the first in list order is the answer.
    for (const TsMeDGrConnection& c : mPreds)
        if (c.node == input && !c.edge.isNull())
            return DbRef<TsMeDGrEdgeNode>(c.edge);
    return DbRef<TsMeDGrEdgeNode>();
}

bool TsMeDGrNode::hasPredecessor(const TsDbObjectId& input) const
{
    return std::any_of(mPreds.begin(), mPreds.end(), [&](const TsMeDGrConnection& c) { return c.node == input; });
}

int TsMeDGrNode::copyFields(const TsMeDGrNode* from)
{
    if (from == nullptr)
        return TsMe::eWrongObject;
    assertWriteEnabled();
    // Goes through putFlags so that watched bits arriving by copy are counted like those set by a
    // setter.
    putFlags(from->mFlags);
    return TsMe::eOk;
}

int TsMeDGrNode::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const
{
    // Nulled first, so every failing return leaves the caller without a node.
    out.setId(TsDbObjectId());
    // Created from the run-time class, so a derived node gives a copy of its own class. copyFields
    // is not virtual, though: called from here it carries over the flag word and nothing of a
    // derived class.
    TsRxObject* made = isA() != nullptr ? isA()->create() : nullptr;
    auto* copy = TsMeDGrNode::cast(made);
    if (copy == nullptr) {
        delete made;
        return TsMe::eFail;
    }
    copy->copyFields(this);
    // A copy of an erased node must start as a live one.
    copy->putFlags(copy->mFlags & ~kErasedFlag);
    TsDbObjectId id;
    if (copy->TsMeObject::addToDatabase(TsMeDatabaseContext(db != nullptr ? db : database(), TsDbObjectId()), id) !=
        Tsrn::eOk) {
        delete copy;
        return TsMe::eFail;
    }
    // From here on the database holds the copy, which is closed, and the caller gets its id.
    // Before that point the failing paths delete it themselves.
    copy->close();
    out.setId(id);
    if (resolver != nullptr)
        resolver->addPair(objectId(), id);
    return TsMe::eOk;
}

void TsMeDGrNode::printNodeSpecificData(std::string& out) const
{
    out += isA() != nullptr ? isA()->name() : "TsMeDGrNode";
    out += " " + getDbHandle().toString();
    char buf[32];
    std::snprintf(buf, sizeof buf, " flags 0x%X", static_cast<unsigned>(mFlags));
    out += buf;
}

int TsMeDGrNode::auditConnections(TsMeAuditReport& report, bool fix)
{
    int found = 0;
    const std::string me = getDbHandle().toString();
    auto check = [&](std::vector<TsMeDGrConnection>& list, bool preds) {
        std::vector<TsMeDGrConnection> kept;
        for (const TsMeDGrConnection& c : list) {
            const TsMeDGrNode* other = tsmePeekNode(c.node);
            const char* what = nullptr;
            if (c.node.isNull() || c.node.isErased() || other == nullptr)
                what = "a missing node";
            else {
                const auto& back = preds ? other->mSuccs : other->mPreds;
                if (std::none_of(back.begin(), back.end(),
                                 [&](const TsMeDGrConnection& b) { return b.node == objectId(); }))
                    what = "a node that does not know it";
            }
            // The edge is tested only when the node at the other end holds, so one connection is
            // counted at most once.
            if (what == nullptr && !c.edge.isNull() && TsMeDGrEdgeNode::cast(tsdbObjectOf(c.edge)) == nullptr)
                what = "an edge that is not an edge node";
            if (what != nullptr) {
                ++found;
                report.report("node " + me + ": " + (preds ? "input" : "dependent") + " connection to " + what);
                continue;
            }
            kept.push_back(c);
        }
        // The node is opened for change only if an entry was dropped. The other node is not
        // touched; an entry left over there is a matter for that node's own audit.
        if (fix && kept.size() != list.size()) {
            assertWriteEnabled();
            list = kept;
            connectionsChanged();
        }
    };
    check(mPreds, true);
    check(mSuccs, false);
    if (fix)
        report.fixed += found;
    return found;
}

Tsrn::ErrorStatus TsMeDGrNode::readConnections(TsDbDwgFiler* filer, std::vector<TsMeDGrConnection>& out)
{
    out.clear();
    std::uint32_t n = 0;
    Tsrn::ErrorStatus es = filer->readUInt32(&n);
    if (es != Tsrn::eOk)
        return es;
    // Each connection takes at least two bytes: a count beyond the data is damage.
    if (n > filer->size())
        return Tsrn::eEndOfFile;
    // Reserved after the count has been checked, so a damaged count cannot ask for a huge block of
    // memory.
    out.reserve(n);
    for (std::uint32_t i = 0; i < n && es == Tsrn::eOk; ++i) {
        TsMeDGrConnection c;
        es = filer->readObjectId(&c.node);
        if (es == Tsrn::eOk)
            es = filer->readObjectId(&c.edge);
        if (es == Tsrn::eOk)
            out.push_back(c);
    }
    return es;
}

Tsrn::ErrorStatus TsMeDGrNode::writeConnections(TsDbDwgFiler* filer, const std::vector<TsMeDGrConnection>& list)
{
    // A count followed by pairs of node and edge, with a null edge id for a plain connection;
    // readConnections expects this same order. Soft pointers do not own the objects they name.
    filer->writeUInt32(static_cast<std::uint32_t>(list.size()));
    for (const TsMeDGrConnection& c : list) {
        filer->writeSoftPointerId(c.node);
        filer->writeSoftPointerId(c.edge);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeDGrNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Flag word, predecessors, successors: dwgInFields reads in this order. Started connections in
    // mPending are not written.
    filer->writeUInt32(mFlags);
    writeConnections(filer, mPreds);
    writeConnections(filer, mSuccs);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeDGrNode::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::uint32_t flags = 0;
    es = filer->readUInt32(&flags);
    // Counted before the lists are read, since a read that fails halfway has already changed them.
    connectionsChanged();
    if (es == Tsrn::eOk)
        es = readConnections(filer, mPreds);
    if (es == Tsrn::eOk)
        es = readConnections(filer, mSuccs);
    if (es != Tsrn::eOk)
        return es;
    // Set last and through putFlags, which compares with the old word and so counts watched bits
    // that a read or an undo brings back.
    putFlags(flags);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeDGrNode::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsMeObject::subErase(erasing);
    if (es != Tsrn::eOk)
        return es;
    // The connection lists stay as they are, so an unerased node still has its connections.
    putFlags(erasing ? mFlags | kErasedFlag : mFlags & ~kErasedFlag);
    connectionsChanged();
    return Tsrn::eOk;
}
