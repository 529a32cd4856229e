#include "FwRxClass.h"

#include <tsdb/TsRxDictionary.h>

namespace FwRx {

namespace {
TsRxClass* registered(const char* className)
{
    TsRxDictionary* classes = tsrxClassDictionary();
    if (!classes)
        return nullptr;
    return TsRxClass::cast(classes->at(className));
}
} // namespace

bool alreadyRegistered(TsRxClass* gpDesc, const char* className)
{
    if (!gpDesc)
        return false;
    TsRxClass* current = registered(className);
    if (current == gpDesc)
        return true;
    if (current) {
        tsrx_abort("Class mismatch");
        return true; // only reached when a test handler observes the abort
    }
    return false;
}

TsRxClass* lookup(TsRxClass*& gpDesc, const char* className)
{
    // A descriptor removed at unload counts as absent, so that the class reads
    // as unregistered until it is registered again.
    if (gpDesc && !gpDesc->isRemoved())
        return gpDesc;
    TsRxClass* found = registered(className);
    if (found)
        gpDesc = found;
    return found;
}

bool castable(const TsRxObject* object, const TsRxClass* cls)
{
    if (!object)
        return false;
    const TsRxClass* own = object->isA();
    if (!own)
        return true;
    return cls && own->isDerivedFrom(cls);
}

void remove(TsRxClass* desc)
{
    if (desc)
        deleteTsRxClass(desc);
}

} // namespace FwRx
