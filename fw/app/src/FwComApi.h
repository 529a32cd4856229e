#pragma once
#include <vmekcom/FormwellComApi.h>

// The module's common programming interface object.
class FwComApi : public FormwellComApi {
public:
    FwComApi() = default;
    ~FwComApi() override = default;
};
