#pragma once
// The product family's persistent object reactor: a database object that is
// attached to other objects as their persistent reactor and hears the host's
// object notifications. A reactor that asks for it (callAtTransactionEnd) is
// also told, once per object, that the outermost transaction of the object's
// database is ending.
#include <tsme/TsMeObject.h>

class KlvxReactor : public TsMeObject {
    TSRX_DECLARE_MEMBERS(KlvxReactor);

    KlvxReactor() = default;
    ~KlvxReactor() override;

    // Attaches this reactor (already in a database) to the object / takes it off.
    Tsrn::ErrorStatus attach(const TsDbObjectId& object) const;
    Tsrn::ErrorStatus detach(const TsDbObjectId& object) const;

    // The outermost transaction of the object's database is ending (the object may
    // be erased). Nothing by default.
    virtual void transactionEnding(const TsDbObject* object);

    // A transaction of the object's database is open.
    static bool transactionOpen(const TsDbObject* object);

protected:
    // Asks for transactionEnding for the object at the end of the outermost
    // transaction now open in its database (once, however often asked).
    void callAtTransactionEnd(const TsDbObject* object) const;
};
