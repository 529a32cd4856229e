#pragma once
// The old-to-new node map of a replication in the modeller: the engine's map
// plus the part being replicated, the sketch map, whether a new model is
// made, the parent feature, and a tree of nested maps, one per sub-model
// level. The tree does not own its members; their maker deletes them.
#include "depmgr/TsFwDepNode.h"

#include <tsme/DGrNodeResolveDb.h>

#include <vector>

class DepResolverDb;
class SketchResolverDb;
class TsFwFeature;

using DepResolverDbTsMePtrArray = std::vector<DepResolverDb*>;

class DepResolverDb : public DGrNodeResolveDb {
public:
    explicit DepResolverDb(const DbRef<TsMeDGraph>& graph);
    DepResolverDb(const DepResolverDb&) = default;
    DepResolverDb& operator=(const DepResolverDb&) = default;
    ~DepResolverDb() override;

    void SetPartRef(const DbRef__TsFwPart& part) { mPart = part; }
    const DbRef__TsFwPart& refPart() const { return mPart; }
    void SetSketchResolverDb(SketchResolverDb* r) { mSketchResolver = r; }
    void GetSketchResolverDb(SketchResolverDb** out) const
    {
        if (out != nullptr)
            *out = mSketchResolver;
    }
    void setNewModelFlag(int v) { mNewModel = v; }
    int bCreatingNewModel() const { return mNewModel; }
    void setParentFeature(const DbRef<TsFwFeature>& f) { mParentFeature = f; }
    const DbRef<TsFwFeature>& rParentFeature() const { return mParentFeature; }
    void setDependentParameterFlag(int v) { mDependentParameters = v; }
    int bDoDependentParameterFlag() const { return mDependentParameters; }

    // The tree of sub-model levels.
    void addNextLevelDepResolver(DepResolverDb* r);
    void addSameLevelDepResolver(DepResolverDb* r);
    DepResolverDb* nextLevel() const { return mNextLevel; }
    DepResolverDb* sameLevel() const { return mSameLevel; }
    // This resolver, then each child's collection in order (parent first).
    void collectAllDepResolvers(DepResolverDbTsMePtrArray& out);
    void collectAllNodes(TsMeDGrNodeTsMeDbRefSet& oldNodes, TsMeDGrNodeTsMeDbRefSet& newNodes);
    // The replica of a node inside a feature array's sub-model. Both outputs
    // are cleared when the old array node has no replica or is not a feature
    // array.
    void getNewSubModelNode(DbRef<TsMeDGrNode>& oldArrayNode, DbRef<TsMeDGrNode>& oldNode,
                            DbRef<TsMeDGrNode>* newArrayNode, DbRef<TsMeDGrNode>* newNode);

private:
    DbRef__TsFwPart mPart;
    SketchResolverDb* mSketchResolver = nullptr;
    int mNewModel = 1;
    DepResolverDb* mNextLevel = nullptr;
    DepResolverDb* mSameLevel = nullptr;
    DbRef<TsFwFeature> mParentFeature;
    int mDependentParameters = 0;
};
