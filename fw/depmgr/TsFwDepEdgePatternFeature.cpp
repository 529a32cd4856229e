/*
 * Decides whether a deletion may pass on to a pattern by looking at all the features it patterns,
 * not just the one at this edge's tail.
 */
#include "TsFwDepEdgePatternFeature.h"

#include "TsFwDepNode.h"

FW_DEFINE_DATABASE(TsFwDepEdgePatternFeature, TsFwDepEdge, "DEPEDGEPATTERNFEATURE");

TsFwDepEdgePatternFeature::TsFwDepEdgePatternFeature() = default;
TsFwDepEdgePatternFeature::~TsFwDepEdgePatternFeature() = default;

bool TsFwDepEdgePatternFeature::traverseDuringDelete() const
{
    const TsMeDGrNode* pattern = tsmePeekNode(headId());
    if (pattern == nullptr)
        return false;
    // The features a pattern patterns are the tails of its pattern-feature edges.
    for (const TsMeDGrConnection& c : pattern->predecessorConnections()) {
        if (TsFwDepEdgePatternFeature::cast(tsmePeekObject(c.edge)) == nullptr)
            continue;
        const TsMeDGrNode* feature = tsmePeekNode(c.node);
        // One readable feature that is neither erased nor excluded keeps the pattern; a feature
        // that cannot be read does not hold it back.
        if (feature != nullptr && !feature->isFlagBitOn(TsMeDGrNode::kErasedFlag | TsFwDepNode::kExcluded))
            return false;
    }
    return true;
}
