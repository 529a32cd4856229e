#pragma once

// Common programming interface the modeller hands to the product's other
// modules. The modeller stores its implementation in mpFwComApi at load and
// releases it with destroyApiPtr at unload.
class FormwellComApi {
public:
    FormwellComApi() = default;
    FormwellComApi(const FormwellComApi&) = delete;
    FormwellComApi& operator=(const FormwellComApi&) = delete;
    virtual ~FormwellComApi();

    static FormwellComApi* mpFwComApi;
    // Deletes the stored object and forgets it.
    static void destroyApiPtr();
};
