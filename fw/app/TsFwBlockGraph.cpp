/*
 * Builds the graph by recursion from the host's node, storing each node as an object of the given
 * database, and reads it back as a list of block ids. build has to run before listedBlocks, which
 * finds nothing in an empty graph. Both rely on peeking at the stored nodes, and the destructor
 * erases those nodes from the database.
 */
#include "TsFwBlockGraph.h"

#include "TsFwBlockGraphNode.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeObject.h>
#include <tsrn/TsEdXrefGraph.h>

FW_DEFINE_DATABASE(TsFwBlockGraph, TsMeDGraph, "FWBLOCKGRAPH");

namespace {

const TsFwBlockGraphNode* peekBlockNode(const TsDbObjectId& id)
{
    return TsFwBlockGraphNode::cast(tsmePeekObject(id));
}

// The walk takes the first node ready.
std::size_t firstReady(std::span<const TsDbObjectId>) { return 0; }

} // namespace

TsFwBlockGraph::TsFwBlockGraph(TsDbDatabase* db) : mDb(db) {}

TsFwBlockGraph::~TsFwBlockGraph()
{
    TsMeDGrNodeTsMeDbRefArray nodes;
    getGraphNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        TsDbObject* node = nullptr;
        if (tsdbOpenObject(node, nodes[i].id(), TsDb::kForWrite) == Tsrn::eOk) {
            node->erase();
            node->close();
        }
    }
}

TsDbObjectId TsFwBlockGraph::nodeOf(const TsDbObjectId& blockId) const
{
    const TsMeDGrNodeTsMeDbRefSet& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i)
        if (const TsFwBlockGraphNode* n = peekBlockNode(nodes[i].id()); n && n->blockId() == blockId)
            return nodes[i].id();
    return TsDbObjectId();
}

void TsFwBlockGraph::build(const TsEdXrefGraphNode* hostNode)
{
    // A block that already has a node ends the recursion: with A attaching B and B attaching A,
    // the second visit to A returns here.
    if (hostNode == nullptr || mDb == nullptr || !nodeOf(hostNode->btrId()).isNull())
        return;
    auto* node = new TsFwBlockGraphNode(hostNode->btrId());
    TsDbObjectId id;
    if (mDb->addTsDbObject(id, node) != Tsrn::eOk) {
        delete node;
        return;
    }
    // Closed before the recursion, because in a cycle a deeper call opens this same node for write
    // as its child.
    node->close();
    addGraphNode(DbRef<TsMeDGrNode>(id));
    for (int i = 0; i < hostNode->numOut(); ++i) {
        const TsEdXrefGraphNode* out = hostNode->out(i);
        if (out == nullptr)
            continue;
        TsDbObjectId child = nodeOf(out->btrId());
        if (child.isNull()) {
            build(out);
            // Still null when the child's node could not be added; the open below then fails and
            // the edge is skipped.
            child = nodeOf(out->btrId());
        }
        // A reference that closes a cycle is left out of the walk's order
        // until the end, and the walk stays finite.
        DbRef<TsMeDGrNode> childNode(child, TsDb::kForWrite);
        // The edge is set on the child: when A attaches B, B's node is connected to A's, so the
        // walk reaches A first.
        if (childNode.isOpen())
            childNode->connectNode(DbRef<TsMeDGrNode>(id));
    }
}

TsDbObjectIdArray TsFwBlockGraph::listedBlocks() const
{
    TsMeDGrNodeTsMeDbRefArray order;
    findAffectedNodes(&order, &firstReady, nullptr);
    TsDbObjectIdArray blocks;
    for (int i = 1; i < order.length(); ++i)
        if (const TsFwBlockGraphNode* n = peekBlockNode(order[i].id()))
            blocks.push_back(n->blockId());
    return blocks;
}
