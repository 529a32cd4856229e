#pragma once
// Holder of the user-interface module's interface object: that module stores
// it when it loads; asking for it while none is stored loads that module first.
namespace Klvx::Fw {

class TrxApi {
public:
    static void set(TrxApi* api);
    // The stored object; may still be null when the module never stored one.
    static TrxApi* get();

protected:
    virtual ~TrxApi() = default;
};

} // namespace Klvx::Fw
