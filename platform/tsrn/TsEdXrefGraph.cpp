/*
 * Builds the graph of drawings reachable from the current one and looks up its nodes by name,
 * database or block record. The build empties the graph, makes the current drawing node 0 and
 * walks the reference blocks recursively, adding a node when a drawing is first met and a pair of
 * edges for every reference. The graph owns its nodes, so a node pointer must not be used after
 * the next build or reset.
 */
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdXrefGraph.h>
#include <tsrn/TsRnXrefs.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>

#include <strings.h>

TsEdXrefGraphNode* TsEdXrefGraph::add(const std::string& name)
{
    // Each node has its own allocation, so the raw pointers held in mIn and mOut stay valid while
    // mNodes grows.
    mNodes.push_back(std::make_unique<TsEdXrefGraphNode>());
    mNodes.back()->mName = name;
    return mNodes.back().get();
}

TsEdXrefGraphNode* TsEdXrefGraph::xrefNode(const char* name) const
{
    for (const auto& n : mNodes)
        if (name && ::strcasecmp(n->mName.c_str(), name) == 0)
            return n.get();
    return nullptr;
}

TsEdXrefGraphNode* TsEdXrefGraph::xrefNode(const TsDbDatabase* db) const
{
    // The null test matters: nodes of drawings that are not loaded hold a null mDb and would match
    // a null argument.
    for (const auto& n : mNodes)
        if (db && n->mDb == db)
            return n.get();
    return nullptr;
}

TsEdXrefGraphNode* TsEdXrefGraph::xrefNode(const TsDbObjectId& btrId) const
{
    // A null id finds nothing, not even the host, whose mBlockId is null. Other nodes hold the
    // record through which they were first met.
    for (const auto& n : mNodes)
        if (!btrId.isNull() && n->mBlockId == btrId)
            return n.get();
    return nullptr;
}

Tsrn::ErrorStatus tsedGetCurDwgXrefGraph(TsEdXrefGraph& graph, bool includeGhosts)
{
    graph.reset();
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    if (doc == nullptr || doc->database() == nullptr)
        return Tsrn::eNoDatabase;
    TsEdXrefGraphNode* host = graph.add(doc->docTitle());
    host->mDb = doc->database();
    // Breadth by recursion: each referenced drawing once, reference cycles cut.
    struct Walker {
        static void walk(TsEdXrefGraph& g, TsEdXrefGraphNode* from, TsDbDatabase* db, bool ghosts, int depth)
        {
            if (db == nullptr || depth > 32)
                return;
            struct Ref {
                TsDbObjectId id;
                std::string name;
                TsDb::XrefStatus status;
                TsDbDatabase* xdb;
            };
            std::vector<Ref> refs;
            TsRnXrefs::forEachReferenceBlock(db, TsDb::kForRead, [&](TsDbBlockTableRecord* btr) {
                refs.push_back({btr->objectId(), btr->getName(), btr->xrefStatus(), btr->xrefDatabase(false)});
            });
            // The records are closed again before the walk descends into the referenced drawings.
            for (const auto& [id, name, status, xdb] : refs) {
                if (!ghosts && status != TsDb::kXrfResolved && status != TsDb::kXrfUnloaded)
                    continue;
                // The database identifies a loaded drawing whatever its block is called; the name
                // serves when there is none or it is new.
                TsEdXrefGraphNode* node = xdb ? g.xrefNode(xdb) : nullptr;
                if (node == nullptr)
                    node = g.xrefNode(name.c_str());
                const bool fresh = node == nullptr;
                if (fresh) {
                    node = g.add(name);
                    node->mBlockId = id;
                    node->mDb = xdb;
                    node->mStatus = status;
                    node->mNested = depth > 0;
                } else if (depth == 0) {
                    // If the host references A and B, and A references B, the walk through A adds
                    // B as nested; the host's own reference to B then clears that.
                    node->mNested = false;
                }
                from->mOut.push_back(node);
                node->mIn.push_back(from);
                if (fresh)
                    walk(g, node, xdb, ghosts, depth + 1);
            }
        }
    };
    Walker::walk(graph, host, doc->database(), includeGhosts, 0);
    return Tsrn::eOk;
}
