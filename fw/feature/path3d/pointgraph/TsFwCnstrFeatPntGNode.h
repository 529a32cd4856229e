#pragma once
// A point of a path tied to a work point or a sketched work point of the part: its
// position is the work point's, taken into the graph's frame at every evaluation.
// The path depends on the work point; removing the node frees a sketched one.
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"

class TsFwFeature;

class TsFwCnstrFeatPntGNode : public TsFwConstrainedPositionGNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCnstrFeatPntGNode);

    TsFwCnstrFeatPntGNode() = default;
    TsFwCnstrFeatPntGNode(const TsGePoint3d& p, const DbRef<TsFwFeature>& feature)
        : TsFwConstrainedPositionGNode(p), mFeature(feature)
    {}

    Fw::Status getFeature(DbRef<TsFwFeature>& out) const
    {
        out = mFeature;
        return Fw::eOk;
    }
    // Ties the node to a work point or sketched work point: the cached position
    // becomes the present one, the position the feature's point (part coordinates,
    // taken into the graph's frame by the next evaluation). 5000 for another kind of
    // feature, one that has no point, or one that does not open; nothing changes.
    Fw::Status bindToFeature(const DbRef<TsFwFeature>& feature);
    // The feature's point in part coordinates; false when it has none.
    static bool featurePoint(const DbRef<TsFwFeature>& feature, TsGePoint3d& out);

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNode& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNode*& out) const override;
    Fw::Status scanRefs(std::set<TsDbObjectId>& refs) const override;
    int resolveReferences(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;
    // Lets go of the work point (never erased); a sketched one is free again.
    Fw::Status disconnectAndErase(TsFwPointListDAG* graph) override;
    Fw::Status evaluate(const TsFwPointListDAG& graph) override;
    // A sketched work point the node is tied to.
    void getConsumedSketch(std::vector<TsDbObjectId>& sketches) const;

private:
    DbRef<TsFwFeature> mFeature;
};
