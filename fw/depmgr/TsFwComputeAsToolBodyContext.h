#pragma once
// A compute that builds a tool body for another feature.
#include "depmgr/TsFwComputeContext.h"

class TsFwComputeAsToolBodyContext : public TsFwComputeContext {
    FW_DECLARE_MEMBERS(TsFwComputeAsToolBodyContext);

    TsFwComputeAsToolBodyContext();
    TsFwComputeAsToolBodyContext(const TsFwComputeAsToolBodyContext&) = default;
    TsFwComputeAsToolBodyContext& operator=(const TsFwComputeAsToolBodyContext&) = default;
    ~TsFwComputeAsToolBodyContext() override;
};
