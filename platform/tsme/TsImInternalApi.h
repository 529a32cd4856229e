#pragma once
// Base of the internal programming interface a product module hands the other modules
// through its service (TsImService::internalApi). Each module's interface derives from
// it and adds its own operations; a caller casts to the interface of the module it asked.
class TsImInternalApi {
public:
    virtual ~TsImInternalApi() = default;
};
