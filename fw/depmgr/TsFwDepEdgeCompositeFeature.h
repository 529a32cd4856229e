#pragma once
// Typed edge: a member feature (head) depends on the composite feature that holds it (tail).
#include "depmgr/TsFwDepEdge.h"

class TsFwDepEdgeCompositeFeature : public TsFwDepEdge {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepEdgeCompositeFeature);

    TsFwDepEdgeCompositeFeature();
    ~TsFwDepEdgeCompositeFeature() override;
    EdgeType type() const override { return kCompositeFeature; }
};
