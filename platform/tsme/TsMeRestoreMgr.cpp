/*
 * Answers which drawings a document brings in by reading their reference blocks afresh on each
 * call. getActiveScopeGraph seeds node 0 with the document's drawing, and the builder walks down
 * from it, giving each distinct file one node and linking it to the drawings that refer to it.
 * getXrefTerminals picks the leaves of that graph, while getAncestralDbList needs no graph and
 * climbs from a given block up to the document's drawing. The graph owns its nodes, so pointers to
 * them hold only until it is reset or destroyed.
 */
#include "TsMeRestoreMgr.h"

#include "TsMeDatabase.h"
#include "TsMeDoc.h"
#include "TsMeStatus.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnXrefs.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Deeper than any drawing nests its references: a longer chain is a cycle.
constexpr int kMaxDepth = 32;

// The file a reference block names, taken from the referring drawing's folder
// when relative: two blocks naming one file reach one drawing.
std::string fileKey(const TsDbDatabase* referring, const TsDbBlockTableRecord* btr)
{
    std::filesystem::path p(btr->pathName() != nullptr ? btr->pathName() : "");
    if (p.empty())
        return std::string("block:") + btr->getName();
    // With a referring file /proj/main.dwg, the path parts/a.dwg becomes /proj/parts/a.dwg, so a
    // block naming that file in full gives the same key.
    if (p.is_relative() && referring != nullptr && referring->filename() != nullptr)
        p = std::filesystem::path(referring->filename()).parent_path() / p;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : canonical).string();
}

} // namespace

// Walks the reference blocks of the drawings down from the document's.
struct TsMeScopeGraphBuilder {
    TsMeScopeGraph& graph;
    std::vector<std::unique_ptr<TsMeScopeNode>>& nodes;
    bool includeUnloaded;
    std::map<std::string, TsMeScopeNode*> byFile;

    void walk(TsMeScopeNode* from, TsDbDatabase* db, int depth)
    {
        if (db == nullptr || depth > kMaxDepth)
            return;
        struct Ref {
            TsDbObjectId block;
            std::string key;
            TsDbDatabase* loaded;
            bool listed;
        };
        std::vector<Ref> refs;
        TsRnXrefs::forEachReferenceBlock(db, TsDb::kForRead, [&](TsDbBlockTableRecord* btr) {
            const TsDb::XrefStatus status = btr->xrefStatus();
            const bool listed = status == TsDb::kXrfResolved || includeUnloaded;
            refs.push_back({btr->objectId(), fileKey(db, btr), btr->xrefDatabase(false), listed});
        });
        // The blocks are closed before the walk goes down into their drawings.
        for (const Ref& ref : refs) {
            // Skipped before the map is touched, so an unlisted reference leaves no node behind.
            if (!ref.listed)
                continue;
            TsMeScopeNode*& node = byFile[ref.key];
            const bool fresh = node == nullptr;
            if (fresh) {
                nodes.push_back(std::make_unique<TsMeScopeNode>());
                node = nodes.back().get();
            }
            // Recorded before the loaded check, so findScope can find the drawing by its block
            // even while it is unloaded.
            node->mBlocks.push_back(ref.block);
            if (ref.loaded != nullptr &&
                std::find(node->mDbs.begin(), node->mDbs.end(), ref.loaded) == node->mDbs.end()) {
                node->mDbs.push_back(ref.loaded);
                // The scope comes from the first database loaded for the file; when blocks load
                // separate copies, each database still leads to this node.
                if (node->mScope == nullptr)
                    node->mScope = TsMeDatabase::getScope(ref.loaded);
            }
            if (node == from)
                continue; // a drawing referring to itself
            // Two blocks in one drawing that name the same file give two entries in mBlocks but
            // one edge. mIn and mOut change as a pair.
            if (!node->hasPredecessor(from)) {
                from->mOut.push_back(node);
                node->mIn.push_back(from);
            }
            // Each drawing's references are walked once; a cycle stops where it
            // comes back to a drawing already met.
            if (fresh)
                walk(node, ref.loaded, depth + 1);
        }
    }
};

TsMeRestoreMgr TsMeDoc::restoreMgr() const { return TsMeRestoreMgr(mDoc); }

bool TsMeScopeNode::hasPredecessor(const TsMeScopeNode* node) const
{
    return std::find(mIn.begin(), mIn.end(), node) != mIn.end();
}

TsMeScopeNode* TsMeScopeGraph::findScope(const TsDbDatabase* db) const
{
    if (db == nullptr)
        return nullptr;
    for (const auto& n : mNodes)
        if (std::find(n->mDbs.begin(), n->mDbs.end(), db) != n->mDbs.end())
            return n.get();
    return nullptr;
}

TsMeScopeNode* TsMeScopeGraph::findScope(const TsDbObjectId& block) const
{
    if (block.isNull())
        return nullptr;
    for (const auto& n : mNodes)
        if (std::find(n->mBlocks.begin(), n->mBlocks.end(), block) != n->mBlocks.end())
            return n.get();
    return nullptr;
}

int TsMeRestoreMgr::getActiveScopeGraph(TsMeScopeGraph& graph, bool includeUnloaded) const
{
    // Cleared before the document check, so a failed call leaves an empty graph, and node pointers
    // from an earlier call are dead either way.
    graph.reset();
    TsDbDatabase* host = mDoc != nullptr ? mDoc->database() : nullptr;
    if (host == nullptr)
        return TsMe::eFail;
    graph.mNodes.push_back(std::make_unique<TsMeScopeNode>());
    TsMeScopeNode* root = graph.mNodes.back().get();
    root->mDbs.push_back(host);
    root->mScope = TsMeDatabase::getScope(host);
    TsMeScopeGraphBuilder builder{graph, graph.mNodes, includeUnloaded, {}};
    // Keying the document's own file before the walk makes a reference back to it land on node 0
    // instead of making a second node.
    if (host->filename() != nullptr && *host->filename() != '\0') {
        std::error_code ec;
        builder.byFile[std::filesystem::weakly_canonical(host->filename(), ec).string()] = root;
    }
    builder.walk(root, host, 0);
    return TsMe::eOk;
}

int TsMeRestoreMgr::getAncestralDbList(const TsDbObjectIdArray& blocks, std::vector<TsMeAncestralDb>& list,
                                       bool includeHost) const
{
    list.clear();
    TsDbDatabase* host = mDoc != nullptr ? mDoc->database() : nullptr;
    if (host == nullptr)
        return TsMe::eFail;
    // An entry counts as listed already when its database or its block matches. Nulls never match,
    // so two unloaded references with different blocks stay separate.
    const auto add = [&](TsDbDatabase* db, const TsDbObjectId& block) {
        for (const TsMeAncestralDb& e : list)
            if ((db != nullptr && e.database == db) || (!block.isNull() && e.xrefBlockId == block))
                return;
        list.push_back({db, block});
    };
    if (includeHost)
        list.push_back({host, TsDbObjectId()});
    for (const TsDbObjectId& block : blocks) {
        if (block.isNull())
            continue;
        // The drawings from the block's own drawing up to the document's.
        std::vector<TsDbDatabase*> chain;
        TsDbDatabase* db = block.database();
        // Climbs through the block that loads each drawing, putting parents in front. If the
        // document loads A, A loads B and the given block sits in B, the chain is A, B, and the
        // drawing the block loads follows them in the list.
        while (db != nullptr && db != host && static_cast<int>(chain.size()) < kMaxDepth) {
            chain.insert(chain.begin(), db);
            db = db->xrefBlockId().isNull() ? nullptr : db->xrefBlockId().database();
        }
        // Covers both a climb that ended at a drawing no block loads and one cut off at the depth
        // limit.
        if (db != host)
            continue; // not a reference of this document
        for (TsDbDatabase* d : chain)
            add(d, d->xrefBlockId());
        TsDbDatabase* loaded = nullptr;
        bool xref = false;
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, block, TsDb::kForRead) == Tsrn::eOk) {
            xref = btr->isFromExternalReference();
            loaded = xref ? btr->xrefDatabase() : nullptr;
            btr->close();
        }
        // An ordinary block, or one that cannot be opened, adds no entry of its own, though the
        // drawings above it are already listed.
        if (!xref)
            continue;
        add(loaded, block);
    }
    return TsMe::eOk;
}

int TsMeRestoreMgr::getXrefTerminals(TsDbObjectIdArray& blocks) const
{
    blocks.clear();
    TsMeScopeGraph graph;
    if (const int st = getActiveScopeGraph(graph, false); st != TsMe::eOk)
        return st;
    // Starts at 1 because node 0 is the document's drawing. Two references that refer to each
    // other both have successors, so neither is a terminal.
    for (int i = 1; i < graph.numNodes(); ++i)
        if (graph.node(i)->numSuccessors() == 0 && !graph.node(i)->blocks().empty())
            blocks.push_back(graph.node(i)->blocks().front());
    return TsMe::eOk;
}
