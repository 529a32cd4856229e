#pragma once
// The engine's persistent tree: a graph whose nodes each hang from at most one
// parent (the node's input). Browsers keep their hierarchies in it. The tree
// adds no fields to the graph; a tree node none to the graph node.
#include <tsme/TsMeDGraph.h>

class TsMeTreeNode : public TsMeDGrNode {
    TSRX_DECLARE_MEMBERS(TsMeTreeNode);

    TsMeTreeNode();
    ~TsMeTreeNode() override;
};

class TsMeTree : public TsMeDGraph {
    TSRX_DECLARE_MEMBERS(TsMeTree);

    TsMeTree();
    ~TsMeTree() override;
};
