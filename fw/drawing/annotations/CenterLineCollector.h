#pragma once
// The two collectors of a view's automatic centre-line pass. Circle candidates go
// into the point quadtree at their centres on the sheet; each set of coinciding
// centres keeps its largest circle (the others are merged). Axis candidates go
// into the line quadtree; the axes on one sheet line that overlap, or come within
// the fixed overshoot of one another, become one.
#include "drawing/annotations/CtrlineHelper.h"

#include <kd/TsKdQuadTree.h>

class TsKdDwgView;

// The bounds step of the circle clustering: (minimum, maximum, sum) with the
// node's point folded in (a coordinate that is not a number changes neither bound).
struct NodeBounds {
    TsGePoint3d min, max, sum;
};
NodeBounds accumulateNodeBounds(const NodeBounds& acc, const quadTree_node& node);
NodeBounds startNodeBounds();

class CenterLineCollector : public quadtree<quadTree_node> {
public:
    explicit CenterLineCollector(const TsKdDwgView& view) : mView(view) {}
    void addArcCenter(BullsEyeClHelper* candidate);
    // Clusters the centres (nothing without nodes).
    void run();
    void processGroup(std::vector<quadTree_node*> group) override;

private:
    const TsKdDwgView& mView;
};

class CenterLineAxisCollector : public dual_quadtree {
public:
    explicit CenterLineAxisCollector(const TsKdDwgView& view) : mView(view) {}
    void addAxis(LineClHelper* candidate);
    void run();
    void processGroup(std::vector<dual_quadTree_node*> group) override;

private:
    const TsKdDwgView& mView;
};
