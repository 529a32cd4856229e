#pragma once
// What a subtraction did to its blank, told by the boolean's own history, so that a
// caller asking whether a cut removed anything measures volumes only where the history
// cannot tell.
#include <gkr/outcome.h>

#pragma GCC visibility push(default)

class BODY;

enum cut_effect : int {
    CUT_EFFECT_NONE,     // the body's present shapes were not made by a subtraction
    CUT_EFFECT_NOTHING,  // every face of the blank came through unchanged and no other: nothing removed
    CUT_EFFECT_MATERIAL, // a piece of a tool face that no face of the blank shares bounds the
                         // result: the tool reached into the material
    CUT_EFFECT_MEASURE,  // neither (the bodies touched, or faces merged): compare the volumes
};

// The effect of the subtraction that made the body's present shapes; with
// CUT_EFFECT_MEASURE, volume_before is the blank's volume before it (as api_body_mass_pr
// answers it at its default accuracy), else 0. Any later change of the body's shapes
// answers CUT_EFFECT_NONE.
outcome api_cut_effect(BODY* body, cut_effect& effect, double& volume_before);

#pragma GCC visibility pop
