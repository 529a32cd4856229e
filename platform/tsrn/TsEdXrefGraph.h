#pragma once
// The external-reference graph of a drawing: the host drawing and every drawing it
// references, directly or through other references, with the edges between them.
#include <tsdb/TsDb.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <memory>
#include <string>
#include <vector>

class TsDbDatabase;

class TsEdXrefGraphNode {
public:
    const char* name() const { return mName.c_str(); }
    TsDbObjectId btrId() const { return mBlockId; }     // null for the host drawing
    TsDbDatabase* database() const { return mDb; }      // null when not loaded
    TsDb::XrefStatus xrefStatus() const { return mStatus; }
    bool isNested() const { return mNested; }           // not referenced by the host directly
    int numIn() const { return static_cast<int>(mIn.size()); }
    int numOut() const { return static_cast<int>(mOut.size()); }
    TsEdXrefGraphNode* in(int i) const { return i >= 0 && i < numIn() ? mIn[i] : nullptr; }
    TsEdXrefGraphNode* out(int i) const { return i >= 0 && i < numOut() ? mOut[i] : nullptr; }

private:
    friend class TsEdXrefGraph;
    friend Tsrn::ErrorStatus tsedGetCurDwgXrefGraph(class TsEdXrefGraph&, bool);
    std::string mName;
    TsDbObjectId mBlockId;
    TsDbDatabase* mDb = nullptr;
    TsDb::XrefStatus mStatus = TsDb::kXrfNotAnXref;
    bool mNested = false;
    std::vector<TsEdXrefGraphNode*> mIn, mOut;
};

class TsEdXrefGraph {
public:
    int numNodes() const { return static_cast<int>(mNodes.size()); }
    TsEdXrefGraphNode* xrefNode(int i) const { return i >= 0 && i < numNodes() ? mNodes[i].get() : nullptr; }
    TsEdXrefGraphNode* xrefNode(const char* name) const;
    TsEdXrefGraphNode* xrefNode(const TsDbDatabase* db) const;
    TsEdXrefGraphNode* xrefNode(const TsDbObjectId& btrId) const;
    // The host drawing: node 0.
    TsEdXrefGraphNode* hostDwg() const { return xrefNode(0); }
    void reset() { mNodes.clear(); }

private:
    friend Tsrn::ErrorStatus tsedGetCurDwgXrefGraph(TsEdXrefGraph&, bool);
    TsEdXrefGraphNode* add(const std::string& name);
    std::vector<std::unique_ptr<TsEdXrefGraphNode>> mNodes;
};

// The graph of the current drawing. eOk; eNoDatabase without a current drawing.
// Unresolved references are included only with includeGhosts.
Tsrn::ErrorStatus tsedGetCurDwgXrefGraph(TsEdXrefGraph& graph, bool includeGhosts = false);
