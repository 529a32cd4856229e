/*
 * Defines the runtime class data of TsFwLocalModFeat, with TsFwConstructionFeat as parent.
 */
#include "feature/localmod/TsFwLocalModFeat.h"

FW_DEFINE_RUNTIME(TsFwLocalModFeat, TsFwConstructionFeat)
