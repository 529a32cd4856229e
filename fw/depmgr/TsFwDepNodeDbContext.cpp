/*
 * Builds the context in two steps: the engine's base context first, then the manager the new nodes
 * join. Constructors that are given a manager keep it, and the others look it up through FwDrawing
 * from the database.
 */
#include "TsFwDepNodeDbContext.h"

#include "src/FwDrawing.h"

#include <tsdb/TsDbDatabase.h>

namespace {
TsDbDatabase* orWorking(TsDbDatabase* db) { return db != nullptr ? db : FwDrawing::current(); }
// Wraps the id that depMgr finds in a typed reference.
DbRef__TsFwDepMgr managerOf(TsDbDatabase* db) { return DbRef__TsFwDepMgr(FwDrawing::depMgr(db)); }
} // namespace

// The base is initialised before mDepMgr, so database() already answers with the working database
// chosen by orWorking.
TsFwDepNodeDbContext::TsFwDepNodeDbContext()
    : TsMeDatabaseContext(orWorking(nullptr), nullptr, 1), mDepMgr(managerOf(database()))
{
}

TsFwDepNodeDbContext::TsFwDepNodeDbContext(TsDbDatabase* db, TsMeScope* scope, int persistence)
    : TsMeDatabaseContext(db, scope, persistence), mDepMgr(managerOf(db))
{
}

TsFwDepNodeDbContext::TsFwDepNodeDbContext(TsDbDatabase* db, TsMeScope* scope, int persistence,
                                           const DbRef__TsFwDepMgr& mgr, int doConnect)
    : TsMeDatabaseContext(db, scope, persistence), mDepMgr(mgr), mDoConnect(doConnect)
{
}

// A null ctx is replaced by a default-constructed engine context, so the pointer is not
// dereferenced; the manager then comes from whatever database that base holds.
TsFwDepNodeDbContext::TsFwDepNodeDbContext(TsMeDatabaseContext* ctx)
    : TsMeDatabaseContext(ctx != nullptr ? *ctx : TsMeDatabaseContext()), mDepMgr(managerOf(database()))
{
}

TsFwDepNodeDbContext::TsFwDepNodeDbContext(TsMeDatabaseContext* ctx, const DbRef__TsFwDepMgr& mgr)
    : TsMeDatabaseContext(ctx != nullptr ? *ctx : TsMeDatabaseContext()), mDepMgr(mgr)
{
}

TsFwDepNodeDbContext::~TsFwDepNodeDbContext() = default;
