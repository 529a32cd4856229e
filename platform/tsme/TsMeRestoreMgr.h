#pragma once
// What the engine knows of how a document's drawings were brought in: the
// document's drawing, the drawings its references load, nested, and the scope
// of each. The stand-in keeps nothing of its own: every answer is read from the
// reference blocks of the drawings as they are at the call.
#include <tsdb/TsDbObjectId.h>

#include <memory>
#include <vector>

class TsApDocument;
class TsDbDatabase;
class TsMeScope;

// A drawing of the graph: the document's drawing (no reference block) or a
// referenced drawing, reached through one or more reference blocks. A drawing
// referenced twice (directly and through another reference, or by two blocks of
// one drawing) is one node with a predecessor per referring drawing.
class TsMeScopeNode {
public:
    // The scope of the loaded drawing; null while it is unloaded or unresolved.
    TsMeScope* scope() const { return mScope; }
    // The loaded drawing (the first one, when the blocks load several); null
    // while unloaded or unresolved.
    TsDbDatabase* database() const { return mDbs.empty() ? nullptr : mDbs.front(); }
    // The reference blocks that bring the drawing in; empty for the document's.
    const TsDbObjectIdArray& blocks() const { return mBlocks; }
    int numPredecessors() const { return static_cast<int>(mIn.size()); }
    TsMeScopeNode* predecessor(int i) const { return i >= 0 && i < numPredecessors() ? mIn[i] : nullptr; }
    int numSuccessors() const { return static_cast<int>(mOut.size()); }
    TsMeScopeNode* successor(int i) const { return i >= 0 && i < numSuccessors() ? mOut[i] : nullptr; }
    bool hasPredecessor(const TsMeScopeNode* node) const;

private:
    friend class TsMeRestoreMgr;
    friend class TsMeScopeGraph;
    friend struct TsMeScopeGraphBuilder;
    TsMeScope* mScope = nullptr;
    std::vector<TsDbDatabase*> mDbs;
    TsDbObjectIdArray mBlocks;
    std::vector<TsMeScopeNode*> mIn, mOut;
};

// The active scope graph: node 0 is the document's drawing; edges go from a
// drawing to the drawings its reference blocks load.
class TsMeScopeGraph {
public:
    int numNodes() const { return static_cast<int>(mNodes.size()); }
    TsMeScopeNode* node(int i) const { return i >= 0 && i < numNodes() ? mNodes[i].get() : nullptr; }
    // The node of a loaded drawing, or of a reference block; null when none.
    TsMeScopeNode* findScope(const TsDbDatabase* db) const;
    TsMeScopeNode* findScope(const TsDbObjectId& block) const;
    void reset() { mNodes.clear(); }

private:
    friend class TsMeRestoreMgr;
    std::vector<std::unique_ptr<TsMeScopeNode>> mNodes;
};

// One entry of the ancestral list: a drawing with the reference block that
// loads it (null for the document's drawing). A reference whose drawing is not
// loaded is listed by its block alone (database null).
struct TsMeAncestralDb {
    TsDbDatabase* database = nullptr;
    TsDbObjectId xrefBlockId;
};

class TsMeRestoreMgr {
public:
    explicit TsMeRestoreMgr(TsApDocument* doc) : mDoc(doc) {}

    // The drawings from the document's drawing down to each given reference
    // block, every drawing after the one that refers to it and each once. With
    // includeHost the document's drawing comes first; without it, it is left
    // out. Blocks of drawings outside the document are ignored. 0, or
    // TsMe::eFail without a document.
    int getAncestralDbList(const TsDbObjectIdArray& blocks, std::vector<TsMeAncestralDb>& list,
                           bool includeHost) const;
    // The scope graph of the document's drawing and its references; with
    // includeUnloaded also the references that are unloaded or unresolved. A
    // cycle of references is cut where it comes back. 0, or TsMe::eFail
    // without a document.
    int getActiveScopeGraph(TsMeScopeGraph& graph, bool includeUnloaded) const;
    // The reference blocks of the graph's terminals (references that refer to
    // nothing themselves), one per drawing, in graph order.
    int getXrefTerminals(TsDbObjectIdArray& blocks) const;

private:
    TsApDocument* mDoc;
};
