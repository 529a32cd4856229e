/*
 * Builds contexts that permit compute failures by default, and hands out one static instance by
 * const reference, which callers must not delete.
 */
#include "TsFwComputeAsNormalContext.h"

FW_DEFINE_CONSTRUCTIBLE(TsFwComputeAsNormalContext, TsFwComputeContext);

TsFwComputeAsNormalContext::TsFwComputeAsNormalContext() : TsFwComputeContext(TsGeMatrix3d(), TsFwParentFeatureIdList(), true) {}
TsFwComputeAsNormalContext::~TsFwComputeAsNormalContext() = default;

const TsFwComputeAsNormalContext& TsFwComputeAsNormalContext::defaultContext()
{
    static const TsFwComputeAsNormalContext gDefault;
    return gDefault;
}
