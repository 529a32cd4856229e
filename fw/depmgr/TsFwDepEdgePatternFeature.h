#pragma once
// Typed edge: a pattern (head) depends on a feature it patterns (tail).
#include "depmgr/TsFwDepEdge.h"

class TsFwDepEdgePatternFeature : public TsFwDepEdge {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepEdgePatternFeature);

    TsFwDepEdgePatternFeature();
    ~TsFwDepEdgePatternFeature() override;
    EdgeType type() const override { return kPatternFeature; }
    // True when the deletion of features may pass on to the pattern: every
    // feature it patterns is gone (engine flag 0x0002) or excluded.
    bool traverseDuringDelete() const;
};
