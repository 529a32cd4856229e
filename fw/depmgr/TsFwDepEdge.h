#pragma once
// Abstract typed edge of the dependency graph: it sits on the connection
// between an input (tail) and the node that depends on it (head) and tells
// traversals what kind of dependency the connection is.
#include "app/FwRxClass.h"

#include <tsme/TsMeDGrEdgeNode.h>

class TsFwDepEdge : public TsMeDGrEdgeNode {
    FW_DECLARE_MEMBERS(TsFwDepEdge);

    enum EdgeType {
        kFeatureOrdering = 0,
        kParametricBooleanOrdering = 1,
        kSecondaryDepId = 2,
        kPatternFeature = 3,
        kCompositeFeature = 4,
        kPatternInstance = 5,
    };

    TsFwDepEdge();
    ~TsFwDepEdge() override;
    virtual EdgeType type() const = 0;
};
