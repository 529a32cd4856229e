#pragma once
// The drawing's active part on a 40 x 40 x 10 plate whose history stream starts
// on the plate, for tests of what edits and moves its features.
#include "PartTestSupport.h"

class BODY;

struct ActivePart : PartFixture {
    ActivePart();
    // Lays the feature-ordering chain along the part's list once features are added.
    void fixupOrdering();
    Fw::Status update();
    BODY* body() const;
    int modelState() const;
};
