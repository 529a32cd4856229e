/*
 * Keeps the old-to-new node map of a replication as a tree, one map for each nested sub-model.
 * Each map points to its first child, and children are chained to one another as siblings. The
 * collecting methods walk that tree from the map they are called on, parent before children, and
 * merge the node pairs found.
 */
#include "DepResolverDb.h"

#include <tsdb/TsRxClass.h>

DepResolverDb::DepResolverDb(const DbRef<TsMeDGraph>& graph) : DGrNodeResolveDb(graph) {}
DepResolverDb::~DepResolverDb() = default;

// The first child becomes the head; later ones go to the end of its sibling chain, so children
// keep the order in which they were added.
void DepResolverDb::addNextLevelDepResolver(DepResolverDb* r)
{
    if (r == nullptr)
        return;
    if (mNextLevel == nullptr)
        mNextLevel = r;
    else
        mNextLevel->addSameLevelDepResolver(r);
}

void DepResolverDb::addSameLevelDepResolver(DepResolverDb* r)
{
    if (r == nullptr || r == this)
        return;
    DepResolverDb* last = this;
    while (last->mSameLevel != nullptr)
        last = last->mSameLevel;
    last->mSameLevel = r;
}

void DepResolverDb::collectAllDepResolvers(DepResolverDbTsMePtrArray& out)
{
    out.push_back(this);
    for (DepResolverDb* child = mNextLevel; child != nullptr; child = child->mSameLevel)
        child->collectAllDepResolvers(out);
}

void DepResolverDb::collectAllNodes(TsMeDGrNodeTsMeDbRefSet& oldNodes, TsMeDGrNodeTsMeDbRefSet& newNodes)
{
    DepResolverDbTsMePtrArray all;
    collectAllDepResolvers(all);
    for (DepResolverDb* r : all) {
        TsMeDGrNodeTsMeDbRefSet o, n;
        r->GetSubGraphNodeSets(o, n);
        // Old and new nodes belong together by index, so the loop stops at the shorter set and
        // adds complete pairs only.
        for (int i = 0; i < o.length() && i < n.length(); ++i) {
            oldNodes.add(o[i].id());
            newNodes.add(n[i].id());
        }
    }
}

void DepResolverDb::getNewSubModelNode(DbRef<TsMeDGrNode>& oldArrayNode, DbRef<TsMeDGrNode>&,
                                       DbRef<TsMeDGrNode>* newArrayNode, DbRef<TsMeDGrNode>* newNode)
{
    const DbRef<TsMeDGrNode> newArray = refNewNode(oldArrayNode, 1);
    if (newArrayNode != nullptr)
        *newArrayNode = newArray;
    // Feature arrays and their sub-models come with the patterns; until their
    // class exists no node is one, and both outputs are cleared.
    const TsRxClass* arrayClass = tsrxClassByName("TsFwFeatureArray");
    const TsDbObject* old = tsmePeekObject(oldArrayNode.id());
    // An unregistered class or an old node that cannot be looked up counts as not being an array.
    const bool isArray = arrayClass != nullptr && old != nullptr && old->isA()->isDerivedFrom(arrayClass);
    if (newArray.isNull() || !isArray) {
        if (newArrayNode != nullptr)
            *newArrayNode = DbRef<TsMeDGrNode>();
        if (newNode != nullptr)
            *newNode = DbRef<TsMeDGrNode>();
    }
}
