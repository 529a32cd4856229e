#pragma once
// Walks the SURFACE_ID tags of one entity in attribute order.
#include "depid/ATTRIB_STAG.h"

class StagCursor {
public:
    explicit StagCursor(ENTITY* entity);
    // Moves to the next tag; stays at the end once there.
    void next();
    bool attribIteratorAtEnd() const { return mpTag == nullptr; }
    ATTRIB_STAG* tag() const { return mpTag; }
    // The current tag's leaf feature; a null reference at the end.
    DbRef__TsFwFeature leafFeature() const;
    // A copy of the current tag's id; the empty id at the end.
    TsFwFeatureId featureId() const { return mpTag ? mpTag->featureId() : TsFwFeatureId(); }

private:
    ENTITY* mpEntity = nullptr;
    ATTRIB_STAG* mpTag = nullptr;
};
