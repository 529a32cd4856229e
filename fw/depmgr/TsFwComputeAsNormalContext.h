#pragma once
// The ordinary compute of a node during an update; one shared context serves every update.
#include "depmgr/TsFwComputeContext.h"

class TsFwComputeAsNormalContext : public TsFwComputeContext {
    FW_DECLARE_MEMBERS(TsFwComputeAsNormalContext);

    TsFwComputeAsNormalContext();
    // The one shared normal context (made on first use, gone with the module).
    static const TsFwComputeAsNormalContext& defaultContext();
    TsFwComputeAsNormalContext(const TsFwComputeAsNormalContext&) = default;
    TsFwComputeAsNormalContext& operator=(const TsFwComputeAsNormalContext&) = default;
    ~TsFwComputeAsNormalContext() override;
};
