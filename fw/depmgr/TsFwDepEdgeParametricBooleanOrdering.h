#pragma once
// Typed edge: orders nodes of parts joined by a parametric boolean: the head is computed after the tail.
#include "depmgr/TsFwDepEdge.h"

class TsFwDepEdgeParametricBooleanOrdering : public TsFwDepEdge {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepEdgeParametricBooleanOrdering);

    TsFwDepEdgeParametricBooleanOrdering();
    ~TsFwDepEdgeParametricBooleanOrdering() override;
    EdgeType type() const override { return kParametricBooleanOrdering; }
};
