#pragma once
// The drawing manager's service: the model-is-stable function a modelling
// module registers, asked before drawing views are updated from the model.
class TsKdService {
public:
    using ModelIsStableFn = bool (*)();

    static TsKdService* service();

    // Replaces the function (null removes it).
    void registerModelIsStableFunction(ModelIsStableFn fn) { mModelIsStable = fn; }
    ModelIsStableFn modelIsStableFunction() const { return mModelIsStable; }
    // The registered function's answer; true when none is registered.
    bool isModelStable() const { return mModelIsStable ? mModelIsStable() : true; }

private:
    ModelIsStableFn mModelIsStable = nullptr;
};
