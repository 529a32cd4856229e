#pragma once
// The drawings nested in the external references of a drawing, as a graph of
// their reference blocks: a reference depends on the drawing that attaches it,
// so a walk from the drawing's own node lists every nested reference after the
// one that brings it. Built for one post-restore; its nodes go with it.
#include "FwRxClass.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/TsMeDGraph.h>

class TsDbDatabase;
class TsEdXrefGraphNode;

class TsFwBlockGraph : public TsMeDGraph {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBlockGraph);

    // Nodes are kept in `db` while the graph lives.
    explicit TsFwBlockGraph(TsDbDatabase* db = nullptr);
    ~TsFwBlockGraph() override;

    // Adds the host graph's node and, once each, the drawings it references
    // (a drawing referenced twice gets one node).
    void build(const TsEdXrefGraphNode* hostNode);
    // The graph's node for a block table record (null id when there is none).
    TsDbObjectId nodeOf(const TsDbObjectId& blockId) const;
    // The block ids of the nodes in walk order, the first node left out.
    TsDbObjectIdArray listedBlocks() const;

private:
    TsDbDatabase* mDb;
};
