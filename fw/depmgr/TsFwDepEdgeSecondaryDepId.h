#pragma once
// Typed edge: a topology id (head) depends on a feature (tail) that is a secondary source of the topology it names.
#include "depmgr/TsFwDepEdge.h"

class TsFwDepEdgeSecondaryDepId : public TsFwDepEdge {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepEdgeSecondaryDepId);

    TsFwDepEdgeSecondaryDepId();
    ~TsFwDepEdgeSecondaryDepId() override;
    EdgeType type() const override { return kSecondaryDepId; }
};
