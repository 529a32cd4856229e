/*
 * Builds a context with a default transform, no parents and compute failures not permitted.
 */
#include "TsFwComputeAsToolBodyContext.h"

FW_DEFINE_CONSTRUCTIBLE(TsFwComputeAsToolBodyContext, TsFwComputeContext);

TsFwComputeAsToolBodyContext::TsFwComputeAsToolBodyContext() : TsFwComputeContext(TsGeMatrix3d(), TsFwParentFeatureIdList(), false) {}
TsFwComputeAsToolBodyContext::~TsFwComputeAsToolBodyContext() = default;
