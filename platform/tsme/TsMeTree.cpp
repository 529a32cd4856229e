/*
 * Defines the tree and tree node classes with their DXF names; their behaviour comes from the
 * graph classes.
 */
#include "TsMeTree.h"

TSRX_DXF_DEFINE_MEMBERS(TsMeTreeNode, TsMeDGrNode, 25, 0, 0, "TSMETREENODE", "TsMe");
TSRX_DXF_DEFINE_MEMBERS(TsMeTree, TsMeDGraph, 25, 0, 0, "TSMETREE", "TsMe");

TsMeTreeNode::TsMeTreeNode() = default;
TsMeTreeNode::~TsMeTreeNode() = default;
TsMeTree::TsMeTree() = default;
TsMeTree::~TsMeTree() = default;
