/*
 * Keeps the session-only mark as flags on an object's stub, so that it can be read from an id
 * without opening the object. TsDbSessionHandles counts live scopes in the database, which lets
 * scopes nest or overlap: ending one leaves the others in force.
 */
#include <tsdb/TsDbUnfiled.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbObject.h>

Tsrn::ErrorStatus tsdbSetUnfiled(const TsDbObjectId& id, bool unfiled)
{
    TsDbStub* stub = id.stub();
    if (stub == nullptr)
        return Tsrn::eNullObjectId;
    if (unfiled && stub->erased)
        return Tsrn::eWasErased;
    stub->unfiled = unfiled;
    if (!unfiled)
        stub->sessionOnly = false;
    return Tsrn::eOk;
}

bool tsdbFreeErasedSessionObject(const TsDbObjectId& id)
{
    TsDbStub* stub = id.stub();
    if (stub == nullptr || stub->db == nullptr)
        return false;
    return stub->db->impl()->freeErasedSessionObject(stub);
}

bool tsdbIsUnfiled(const TsDbObjectId& id) { return id.stub() != nullptr && id.stub()->unfiled; }

bool tsdbIsUnfiledOrOwned(const TsDbObject* obj)
{
    // Ownership chains are short; the bound only guards against a damaged cycle.
    for (int hops = 0; obj != nullptr && hops < 64; ++hops) {
        const TsDbObjectId id = obj->objectId();
        if (tsdbIsUnfiled(id))
            return true;
        const TsDbObjectId owner = obj->ownerId();
        // An owner in another database ends the walk, so only marks within the object's own
        // database count.
        if (owner.isNull() || owner.database() != id.database())
            return false;
        obj = tsdbObjectOf(owner);
    }
    return false;
}

TsDbSessionHandles::TsDbSessionHandles(TsDbDatabase* db) : mDb(db)
{
    if (mDb != nullptr)
        ++mDb->impl()->m_sessionHandles;
}

TsDbSessionHandles::~TsDbSessionHandles()
{
    if (mDb != nullptr)
        --mDb->impl()->m_sessionHandles;
}
