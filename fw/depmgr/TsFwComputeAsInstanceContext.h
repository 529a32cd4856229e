/*
 * Declares a context that adds no data to its base: transform, parents and failure permission live
 * in TsFwComputeContext, so the defaulted copy operations rest on those of the base.
 */
#pragma once
// The compute of one pattern instance.
#include "depmgr/TsFwComputeContext.h"

class TsFwComputeAsInstanceContext : public TsFwComputeContext {
    FW_DECLARE_MEMBERS(TsFwComputeAsInstanceContext);

    TsFwComputeAsInstanceContext();
    TsFwComputeAsInstanceContext(const TsGeMatrix3d& transform, const TsFwParentFeatureIdList& parents,
                                 bool permitComputeFailures);
    TsFwComputeAsInstanceContext(const TsFwComputeAsInstanceContext&) = default;
    TsFwComputeAsInstanceContext& operator=(const TsFwComputeAsInstanceContext&) = default;
    ~TsFwComputeAsInstanceContext() override;
};
