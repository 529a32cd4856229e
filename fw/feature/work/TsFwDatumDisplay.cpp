#include "feature/work/TsFwDatumDisplay.h"

FW_DEFINE_RUNTIME(TsFwDatumDisplay, TsFwFeatureDisplay);
