/*
 * Records which new node stands for which old one, in a hash map for lookup and in two parallel
 * vectors that preserve pairing order for GetSubGraphNodeSets.
 */
#include "DGrNodeResolveDb.h"

#include "TsMeDGraph.h"

DGrNodeResolveDb::DGrNodeResolveDb(const DbRef<TsMeDGraph>& graph) : mGraph(graph) {}
DGrNodeResolveDb::~DGrNodeResolveDb() = default;

int DGrNodeResolveDb::isTerminateNode(const DbRef<TsMeDGrNode>&) const { return 0; }

void DGrNodeResolveDb::addPair(const TsDbObjectId& oldNode, const TsDbObjectId& newNode)
{
    if (oldNode.isNull())
        return;
    // The first pair for an old node wins; the vectors grow only when the map accepts the pair, so
    // they stay in step with it.
    if (mMap.emplace(oldNode, newNode).second) {
        mOld.push_back(oldNode);
        mNew.push_back(newNode);
    }
}

DbRef<TsMeDGrNode> DGrNodeResolveDb::refNewNode(const DbRef<TsMeDGrNode>& oldNode, int) const
{
    auto it = mMap.find(oldNode.id());
    return it == mMap.end() ? DbRef<TsMeDGrNode>() : DbRef<TsMeDGrNode>(it->second);
}

DbRef<TsMeDGrNode> DGrNodeResolveDb::refNewInput(const DbRef<TsMeDGrNode>& oldInput) const
{
    // With only A paired to A1, input A gives A1 and input B gives B itself, where refNewNode
    // would give null for B.
    auto it = mMap.find(oldInput.id());
    return it == mMap.end() ? oldInput : DbRef<TsMeDGrNode>(it->second);
}

void DGrNodeResolveDb::SetSubGraphNodeSets(const TsMeDGrNodeTsMeDbRefSet& oldNodes,
                                           const TsMeDGrNodeTsMeDbRefSet& newNodes)
{
    mMap.clear();
    mOld.clear();
    mNew.clear();
    // When the sets differ in length, the surplus nodes of the longer one are ignored.
    const int n = std::min(oldNodes.length(), newNodes.length());
    for (int i = 0; i < n; ++i)
        addPair(oldNodes[i].id(), newNodes[i].id());
}

void DGrNodeResolveDb::GetSubGraphNodeSets(TsMeDGrNodeTsMeDbRefSet& oldNodes, TsMeDGrNodeTsMeDbRefSet& newNodes) const
{
    for (std::size_t i = 0; i < mOld.size(); ++i) {
        oldNodes.add(mOld[i]);
        newNodes.add(mNew[i]);
    }
}
