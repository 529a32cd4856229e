#pragma once
#include <tsdb/TsrnErrorStatus.h>

class TsRxClass;

namespace TsRx {
enum Ordering { kLessThan = -1, kEqual = 0, kGreaterThan = 1, kNotOrderable = 2 };
}

// Root of the run-time class system. Every object that code tests with isA/cast derives
// from it; its run-time class is found through isA().
class TsRxObject {
public:
    TsRxObject() = default;
    TsRxObject(const TsRxObject&) = default;
    TsRxObject& operator=(const TsRxObject&) = default;
    virtual ~TsRxObject();

    static TsRxClass* gpDesc;
    static TsRxClass* desc();
    static TsRxObject* cast(const TsRxObject* p) { return const_cast<TsRxObject*>(p); }

    virtual TsRxClass* isA() const;
    // A new object of the same class with this one's contents (nullptr when the class
    // has no pseudo-constructor or refuses copyFrom).
    virtual TsRxObject* clone() const;
    virtual Tsrn::ErrorStatus copyFrom(const TsRxObject* other);
    virtual bool isEqualTo(const TsRxObject* other) const;
    virtual TsRx::Ordering comparedTo(const TsRxObject* other) const;

    bool isKindOf(const TsRxClass* cls) const;
    // Protocol extension object registered for this object's class or a parent of it.
    TsRxObject* x(const TsRxClass* protocolClass) const;
    TsRxObject* queryX(const TsRxClass* protocolClass) const { return x(protocolClass); }
};

// Declares the run-time class members of a class. The definitions come from one of the
// TSRX_*_DEFINE_MEMBERS macros of TsRxClass.h, or are written by hand.
#define TSRX_DECLARE_MEMBERS(CLASS)                                                       \
public:                                                                                    \
    static TsRxClass* gpDesc;                                                              \
    static TsRxClass* desc();                                                              \
    static CLASS* cast(const TsRxObject* p)                                                \
    {                                                                                      \
        /* an object without a run-time class passes; one of another class does not */     \
        return (p == nullptr || (p->isA() != nullptr && !p->isKindOf(CLASS::desc())))      \
                   ? nullptr                                                               \
                   : static_cast<CLASS*>(const_cast<TsRxObject*>(p));                      \
    }                                                                                      \
    TsRxClass* isA() const override;                                                       \
    static void rxInit()
