#include "TsFwComputeContext.h"

FW_DEFINE_RUNTIME(TsFwComputeContext, TsRxObject);

TsFwComputeContext::TsFwComputeContext(const TsGeMatrix3d& transform, const TsFwParentFeatureIdList& parents,
                                       bool permit)
    : mTransform(transform), mParents(parents), mPermitFailures(permit)
{
}

TsFwComputeContext::TsFwComputeContext(const TsFwComputeContext& other)
    : TsRxObject(), mTransform(other.mTransform), mParents(other.mParents), mPermitFailures(other.mPermitFailures)
{
}

TsFwComputeContext& TsFwComputeContext::operator=(const TsFwComputeContext& other)
{
    if (this != &other) {
        mTransform = other.mTransform;
        mParents = other.mParents;
        mPermitFailures = other.mPermitFailures;
    }
    return *this;
}

TsFwComputeContext::~TsFwComputeContext() = default;
