#pragma once
#include <tsdb/TsDbObject.h>

class TsDbDatabase;

// Where a new engine object goes: a database and the object that owns it.
class TsMeDatabaseContext {
public:
    TsMeDatabaseContext() = default;
    TsMeDatabaseContext(TsDbDatabase* db, const TsDbObjectId& ownerId) : mDb(db), mOwnerId(ownerId) {}
    TsDbDatabase* database() const { return mDb; }
    const TsDbObjectId& ownerId() const { return mOwnerId; }

private:
    TsDbDatabase* mDb = nullptr;
    TsDbObjectId mOwnerId;
};

// Persistent-object base of the engine library.
class TsMeObject : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsMeObject);

    TsMeObject();
    ~TsMeObject() override;

    // Adds this new object to the context's database, owned by the context's
    // owner. The object is open for write afterwards (the caller closes it).
    Tsrn::ErrorStatus addToDatabase(const TsMeDatabaseContext& ctx);
    Tsrn::ErrorStatus addToDatabase(const TsMeDatabaseContext& ctx, TsDbObjectId& id);
};
