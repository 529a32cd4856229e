#pragma once
// A protocol extension of a class for as long as a test needs it: what the class had
// for the protocol before (the module's own extension) is put back at the end, so that
// tests after it in the same process see the class as loaded.
#include <tsdb/TsRxClass.h>

class ScopedExtension {
public:
    ScopedExtension(TsRxClass* cls, const TsRxClass* protocol, TsRxObject* extension)
        : mClass(cls), mProtocol(protocol), mPrevious(cls->addX(protocol, extension))
    {
    }
    ~ScopedExtension() { mClass->addX(mProtocol, mPrevious); }
    ScopedExtension(const ScopedExtension&) = delete;
    ScopedExtension& operator=(const ScopedExtension&) = delete;

private:
    TsRxClass* mClass;
    const TsRxClass* mProtocol;
    TsRxObject* mPrevious;
};
