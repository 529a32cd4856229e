#include "DGrNodeResolveDb.h"

#include "TsMeDGraph.h"
#include "TsMeStatus.h"

DGrNodeResolveDb::DGrNodeResolveDb(const DbRef<TsMeDGraph>& graph) : mGraph(graph) {}
DGrNodeResolveDb::~DGrNodeResolveDb() = default;

int DGrNodeResolveDb::isTerminateNode(const DbRef<TsMeDGrNode>&) const { return 0; }

void DGrNodeResolveDb::addPair(const TsDbObjectId& oldNode, const TsDbObjectId& newNode)
{
    if (oldNode.isNull())
        return;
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
    auto it = mMap.find(oldInput.id());
    if (it != mMap.end())
        return DbRef<TsMeDGrNode>(it->second);
    auto in = mInputPairs.find(oldInput.id());
    return in == mInputPairs.end() ? oldInput : DbRef<TsMeDGrNode>(in->second);
}

int DGrNodeResolveDb::addInputNodes(const DbRef<TsMeDGrNode>& oldInput, const DbRef<TsMeDGrNode>& newInput)
{
    if (oldInput.isNull() || newInput.isNull())
        return TsMe::eFail;
    auto [it, made] = mInputPairs.emplace(oldInput.id(), newInput.id());
    return made || it->second == newInput.id() ? TsMe::eOk : TsMe::eFail;
}

DbRef<TsMeDGrNode> DGrNodeResolveDb::findNewInput(const DbRef<TsMeDGrNode>& oldInput) const
{
    auto it = mInputPairs.find(oldInput.id());
    return it == mInputPairs.end() ? DbRef<TsMeDGrNode>() : DbRef<TsMeDGrNode>(it->second);
}

void DGrNodeResolveDb::getInputNodes(TsMeDGrNodeTsMeDbRefSet& inputs, TsMeDGrNodeTsMeDbRefArray& placeholders) const
{
    for (std::size_t i = 0; i < mOutside.size(); ++i) {
        inputs.add(mOutside[i]);
        placeholders.append(mStandIns[i]);
    }
}

DbRef<TsMeDGrNode> DGrNodeResolveDb::placeholderOf(const TsDbObjectId& input) const
{
    for (std::size_t i = 0; i < mOutside.size(); ++i)
        if (mOutside[i] == input)
            return DbRef<TsMeDGrNode>(mStandIns[i]);
    return DbRef<TsMeDGrNode>();
}

void DGrNodeResolveDb::addPlaceholder(const TsDbObjectId& input, const TsDbObjectId& placeholder)
{
    if (input.isNull() || placeholder.isNull() || !placeholderOf(input).isNull())
        return;
    mOutside.push_back(input);
    mStandIns.push_back(placeholder);
}

void DGrNodeResolveDb::SetSubGraphNodeSets(const TsMeDGrNodeTsMeDbRefSet& oldNodes,
                                           const TsMeDGrNodeTsMeDbRefSet& newNodes)
{
    mMap.clear();
    mOld.clear();
    mNew.clear();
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
