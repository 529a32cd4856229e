/*
 * Registers the node class and defines its constructors; a default-made node holds a null block
 * id.
 */
#include "TsFwBlockGraphNode.h"

FW_DEFINE_DATABASE(TsFwBlockGraphNode, TsMeDGrNode, "FWBLOCKGRAPHNODE");

TsFwBlockGraphNode::TsFwBlockGraphNode() = default;
TsFwBlockGraphNode::TsFwBlockGraphNode(const TsDbObjectId& blockId) : mBlockId(blockId) {}
TsFwBlockGraphNode::~TsFwBlockGraphNode() = default;
