/*
 * Keeps an undirected connection as two entries, one in each node's adjacency set. Connecting,
 * disconnecting and replacing edit both sides, while remapConnections rewrites this side alone.
 * The set is filed after the base class's fields, so reading has to follow the same order.
 */
#include "TsMeUGrNode.h"

#include "TsMeStatus.h"

TSRX_DXF_DEFINE_MEMBERS(TsMeUGrNode, TsMeObject, 25, 0, 0, "TSMEUGRNODE", "TsMe");

TsMeUGrNode::TsMeUGrNode() = default;
TsMeUGrNode::~TsMeUGrNode() = default;

int TsMeUGrNode::connectNode(const DbRef<TsMeUGrNode>& other)
{
    if (other.isNull() || other.id() == objectId())
        return TsMe::eWrongObject;
    // An existing connection returns before anything is opened or marked for writing.
    if (mAdjacent.contains(other.id()))
        return TsMe::eOk;
    DbRef<TsMeUGrNode> peer(other.id(), TsDb::kForWrite);
    if (!peer.isOpen())
        return TsMe::eWrongObject;
    assertWriteEnabled();
    peer->assertWriteEnabled(); // the peer's list changes too: undo must restore both sides
    mAdjacent.add(other.id());
    peer->mAdjacent.add(objectId());
    return TsMe::eOk;
}

int TsMeUGrNode::disconnectNode(const DbRef<TsMeUGrNode>& other)
{
    if (!mAdjacent.contains(other.id()))
        return TsMe::eNotInGraph;
    assertWriteEnabled();
    mAdjacent.remove(other.id());
    DbRef<TsMeUGrNode> peer(other.id(), TsDb::kForWrite, true);
    // A peer that cannot be opened is passed over; this side has already dropped it.
    if (peer.isOpen()) {
        peer->assertWriteEnabled();
        peer->mAdjacent.remove(objectId());
    }
    return TsMe::eOk;
}

void TsMeUGrNode::disconnectAll()
{
    // Takes entry 0 each time because every disconnect shortens the set. The loop ends even with
    // unreachable peers, since the own entry is removed before the peer is opened.
    while (!mAdjacent.isEmpty())
        disconnectNode(DbRef<TsMeUGrNode>(mAdjacent[0].id()));
}

int TsMeUGrNode::replaceNode(const TsMeUGrNodeTsMeDbRefArray& adjacent, const DbRef<TsMeUGrNode>& with)
{
    if (with.isNull() || with.id() == objectId())
        return TsMe::eWrongObject;
    DbRef<TsMeUGrNode> other(with.id(), TsDb::kForWrite);
    if (!other.isOpen())
        return TsMe::eWrongObject;
    assertWriteEnabled();
    for (int i = 0; i < adjacent.length(); ++i) {
        const TsDbObjectId peerId = adjacent[i].id();
        // Without this skip, the replacement would be listed as its own neighbour.
        if (peerId == with.id())
            continue;
        DbRef<TsMeUGrNode> peer(peerId, TsDb::kForWrite, true);
        if (!peer.isOpen())
            continue;
        peer->assertWriteEnabled();
        other->assertWriteEnabled();
        // The position is read before the removal, so a peer listing A, this node, B ends up with
        // A, the replacement, B. A peer that did not list this node gets the replacement at the
        // end.
        const int at = peer->mAdjacent.lookup(objectId());
        peer->mAdjacent.remove(objectId());
        if (!peer->mAdjacent.contains(with.id()))
            peer->mAdjacent.insertAt(at < 0 ? peer->mAdjacent.length() : at, with.id());
        other->mAdjacent.add(peerId);
        mAdjacent.remove(peerId);
    }
    return TsMe::eOk;
}

void TsMeUGrNode::remapConnections(const std::function<TsDbObjectId(const TsDbObjectId&)>& replicaOf)
{
    assertWriteEnabled();
    // Collected in a second set so that the walk reads the old connections undisturbed; one that
    // maps to this node itself is dropped.
    DbRefTsMeValSet<TsDbObject> mapped;
    for (int i = 0; i < mAdjacent.length(); ++i) {
        const TsDbObjectId to = replicaOf(mAdjacent[i].id());
        if (!to.isNull() && to != objectId())
            mapped.add(to);
    }
    mAdjacent = mapped;
}

namespace {
std::string dotName(const TsDbObjectId& id) { return "\"n" + id.handle().toString() + "\""; }
} // namespace

void TsMeUGrNode::printDTFile(std::string& nodes, std::string& cluster, std::set<std::string>& edges, int index) const
{
    const std::string self = dotName(objectId());
    std::string label = isA() != nullptr ? isA()->name() : "TsMeUGrNode";
    if (index != -1)
        label += " " + std::to_string(index);
    std::string specific;
    printDTFileNodeSpecificData(specific);
    // The doubled backslash writes DOT's own line-break escape into the label, not a real newline.
    if (!specific.empty())
        label += "\\n" + specific;
    nodes += "\t" + self + " [label=\"" + label + "\"];\n";
    cluster += "\t" + self + ";\n";
    for (int i = 0; i < mAdjacent.length(); ++i) {
        const TsDbObjectId other = mAdjacent[i].id();
        // Both ends print the connection. Ordering by handle makes them build the same string,
        // which the set then keeps once: nodes with handles 5 and 9 both write 5 first.
        const bool first = objectId().handle() < other.handle();
        edges.insert("\t" + (first ? self : dotName(other)) + " -- " + (first ? dotName(other) : self));
    }
}

Tsrn::ErrorStatus TsMeUGrNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    return es != Tsrn::eOk ? es : dwgOutRefSet(filer, mAdjacent);
}

Tsrn::ErrorStatus TsMeUGrNode::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    return es != Tsrn::eOk ? es : dwgInRefSet(filer, mAdjacent);
}
