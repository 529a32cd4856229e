/*
 * Gives the root class its default behaviour: equality by identity, no ordering, no copying, and
 * class questions answered through the descriptor from isA().
 */
#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxDictionary.h>

TsRxClass* TsRxObject::gpDesc = nullptr;

TsRxObject::~TsRxObject() = default;

TsRxClass* TsRxObject::desc()
{
    if (gpDesc == nullptr)
        tsrxSysRegistry(); // registers the root classes
    return gpDesc;
}

TsRxClass* TsRxObject::isA() const { return TsRxObject::desc(); }

TsRxObject* TsRxObject::clone() const
{
    const TsRxClass* cls = isA();
    TsRxObject* copy = cls != nullptr ? cls->create() : nullptr;
    if (copy == nullptr)
        return nullptr;
    // The base copyFrom refuses, so a class that does not override it cannot be cloned this way;
    // the new instance is then deleted before answering null.
    if (copy->copyFrom(this) != Tsrn::eOk) {
        delete copy;
        return nullptr;
    }
    return copy;
}

Tsrn::ErrorStatus TsRxObject::copyFrom(const TsRxObject*) { return Tsrn::eNotApplicable; }

bool TsRxObject::isEqualTo(const TsRxObject* other) const { return other == this; }

TsRx::Ordering TsRxObject::comparedTo(const TsRxObject*) const { return TsRx::kNotOrderable; }

bool TsRxObject::isKindOf(const TsRxClass* cls) const
{
    const TsRxClass* mine = isA();
    // A null descriptor on either side answers false instead of being followed.
    return mine != nullptr && cls != nullptr && mine->isDerivedFrom(cls);
}

TsRxObject* TsRxObject::x(const TsRxClass* protocolClass) const
{
    const TsRxClass* mine = isA();
    return mine != nullptr ? mine->queryX(protocolClass) : nullptr;
}
