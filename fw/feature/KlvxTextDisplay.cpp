#include "feature/KlvxTextDisplay.h"

FW_DEFINE_DATABASE(KlvxTextDisplay, TsFwFeatureDisplay, "KLVX_TEXT_PROFILE_DISPLAY");
