#pragma once
// The engine's undirected graph: a set of member objects (constraint groups
// keep their members in one), and searches over the members whose edges a
// neighbour function supplies.
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeUGrNode.h>

// Fills out with the nodes adjacent to node for a search; answers a status
// (not 0 stops the search with that status).
using TsMeUGrAdjacentFcn = int (*)(DbRef<TsMeUGrNode> node, TsMeUGrNodeTsMeDbRefArray& out);

class TsMeUGraph : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeUGraph);

    TsMeUGraph();
    ~TsMeUGraph() override;

    int addGraphNode(const TsDbObjectId& node);
    // TsMe::eNotInGraph when the object is not a member.
    int deleteGraphNode(const TsDbObjectId& node);
    const DbRefTsMeValSet<TsDbObject>& getGraphNodes() const { return mNodes; }

    // The searches see an edge between two members when each lists the other
    // as adjacent, so a one-sided listing never joins nodes.
    // One cycle per independent loop of the members (a cycle basis from a
    // depth-first walk in member order): each appended list runs along its
    // cycle and names every node once.
    int findCycles(TsMeUGrAdjacentFcn adjacent, TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& cycles) const;
    // Every simple path from `from` to `to` (both members), each appended
    // list running from `from` to `to`. TsMe::eNotInGraph when one is no member.
    int findAllPaths(TsMeUGrAdjacentFcn adjacent, const DbRef<TsMeUGrNode>& from, const DbRef<TsMeUGrNode>& to,
                     TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& paths) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRefTsMeValSet<TsDbObject> mNodes;
};
