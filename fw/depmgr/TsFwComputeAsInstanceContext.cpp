/*
 * Supplies the two ways to make an instance context: the default one has no parents and does not
 * permit compute failures, while the other passes the caller's transform, parents and permission
 * to the base.
 */
#include "TsFwComputeAsInstanceContext.h"

FW_DEFINE_CONSTRUCTIBLE(TsFwComputeAsInstanceContext, TsFwComputeContext);

TsFwComputeAsInstanceContext::TsFwComputeAsInstanceContext() : TsFwComputeContext(TsGeMatrix3d(), TsFwParentFeatureIdList(), false) {}
TsFwComputeAsInstanceContext::~TsFwComputeAsInstanceContext() = default;

TsFwComputeAsInstanceContext::TsFwComputeAsInstanceContext(const TsGeMatrix3d& transform,
                                                           const TsFwParentFeatureIdList& parents,
                                                           bool permitComputeFailures)
    : TsFwComputeContext(transform, parents, permitComputeFailures)
{
}
