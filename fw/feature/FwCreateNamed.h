#pragma once
// The owned computation object a feature's record names by its run-time class: made
// only when the class is of the kind the caller expects (an object of any other class
// is deleted, never cast). Null for an empty name, the default text or a name no class
// answers.
#include <tsdb/TsRxClass.h>

#include <string>

namespace FwFeature {

// The text filed for a feature without a computation object.
inline constexpr const char* kDefaultFeatName = "/*MSG0*/kDefaultFeat";

template <class T>
T* createNamed(const std::string& name)
{
    if (name.empty() || name == kDefaultFeatName)
        return nullptr;
    const TsRxClass* cls = tsrxClassByName(name.c_str());
    TsRxObject* object = cls != nullptr ? cls->create() : nullptr;
    T* made = T::cast(object);
    if (made == nullptr)
        delete object;
    return made;
}

} // namespace FwFeature
