#pragma once
// Typed edge: keeps the order of features in a part: the later feature (head) depends on the earlier one (tail) only because of their order.
#include "depmgr/TsFwDepEdge.h"

class TsFwDepEdgeFeatureOrdering : public TsFwDepEdge {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepEdgeFeatureOrdering);

    TsFwDepEdgeFeatureOrdering();
    ~TsFwDepEdgeFeatureOrdering() override;
    EdgeType type() const override { return kFeatureOrdering; }
};
