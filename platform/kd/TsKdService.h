#pragma once
// The drawing manager's service: the model-is-stable function a modelling
// module registers, asked before drawing views are updated from the model, and the
// object properties it prescribes by kind.
#include <map>
#include <string>

// Object properties of one kind (16: the dimensions of sketches; 4: cosmetic thread
// lines): the layer they go on and their colour index (256: by layer).
struct KlvxKdObjPropData {
    std::string layer;
    short colour = 256;
};

class TsKdService {
public:
    using ModelIsStableFn = bool (*)();

    static TsKdService* service();

    // Replaces the function (null removes it).
    void registerModelIsStableFunction(ModelIsStableFn fn) { mModelIsStable = fn; }
    ModelIsStableFn modelIsStableFunction() const { return mModelIsStable; }
    // The registered function's answer; true when none is registered.
    bool isModelStable() const { return mModelIsStable ? mModelIsStable() : true; }

    // The properties of a kind; false (out untouched) when none were set for it.
    // The stand-in prescribes none of its own: they are what was set.
    bool getObjectProperties(int kind, KlvxKdObjPropData& out) const
    {
        const auto it = mProperties.find(kind);
        if (it == mProperties.end())
            return false;
        out = it->second;
        return true;
    }
    void setObjectProperties(int kind, const KlvxKdObjPropData& data) { mProperties[kind] = data; }
    void clearObjectProperties() { mProperties.clear(); }

private:
    ModelIsStableFn mModelIsStable = nullptr;
    std::map<int, KlvxKdObjPropData> mProperties;
};
