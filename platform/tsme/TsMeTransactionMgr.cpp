/*
 * Wraps a database's transaction calls so that registered reactors hear of them before and after.
 * One reactor list serves all managers, while a map owns one manager per database. Opening,
 * closing and aborting work out the depth, announce the step, call the database, and announce the
 * result only if that call succeeded. When it fails, the caller gets eFail and the reactors have
 * had the first notice without the second.
 */
#include "TsMeTransactionMgr.h"
#include "TsMeStatus.h"

#include <tsdb/TsDbDatabase.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

std::vector<TsMeTransactionReactor*>& reactors()
{
    static std::vector<TsMeTransactionReactor*> list;
    return list;
}

std::map<TsDbDatabase*, std::unique_ptr<TsMeTransactionMgr>>& managers()
{
    static std::map<TsDbDatabase*, std::unique_ptr<TsMeTransactionMgr>> byDb;
    return byDb;
}

// Walks a copy, because a callback may add or remove reactors and so invalidate iterators into the
// live list. Each reactor is looked up again before its call, so one removed by an earlier
// callback is skipped, and one added meanwhile waits for the next notice.
template <typename F>
void notify(F f)
{
    const std::vector<TsMeTransactionReactor*> copy = reactors();
    for (TsMeTransactionReactor* r : copy)
        if (std::find(reactors().begin(), reactors().end(), r) != reactors().end())
            f(r);
}

} // namespace

// Unregistering here keeps a destroyed reactor out of the shared list.
TsMeTransactionReactor::~TsMeTransactionReactor() { TsMeTransactionMgr::removeReactor(this); }
void TsMeTransactionReactor::transactionAboutToStart(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::transactionStarted(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::transactionAboutToEnd(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::transactionEnded(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::transactionAboutToAbort(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::transactionAborted(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::endCalledOnOutermostTransaction(int, TsMeTransactionMgr*) {}
void TsMeTransactionReactor::objectIdAdded(TsDbDatabase*) {}

TsMeTransactionMgr* TsMeTransactionMgr::of(TsDbDatabase* db)
{
    if (!db)
        return nullptr;
    // A new database gets an empty slot that is filled at once. The map keeps ownership, so the
    // returned pointer is valid until forget().
    auto& slot = managers()[db];
    if (!slot)
        slot.reset(new TsMeTransactionMgr(db));
    return slot.get();
}

void TsMeTransactionMgr::forget(TsDbDatabase* db) { managers().erase(db); }

void TsMeTransactionMgr::addReactor(TsMeTransactionReactor* reactor)
{
    if (reactor && std::find(reactors().begin(), reactors().end(), reactor) == reactors().end())
        reactors().push_back(reactor);
}

void TsMeTransactionMgr::removeReactor(TsMeTransactionReactor* reactor)
{
    reactors().erase(std::remove(reactors().begin(), reactors().end(), reactor), reactors().end());
}

int TsMeTransactionMgr::depth() const { return mDb->numActiveTransactions(); }

int TsMeTransactionMgr::openTransaction()
{
    // Taken before the start, so both notices carry the same number: with two transactions active,
    // reactors are told 3.
    const int d = depth() + 1;
    notify([&](TsMeTransactionReactor* r) { r->transactionAboutToStart(d, this); });
    if (mDb->startTransaction() != Tsrn::eOk)
        return TsMe::eFail;
    notify([&](TsMeTransactionReactor* r) { r->transactionStarted(d, this); });
    return TsMe::eOk;
}

int TsMeTransactionMgr::closeTransaction(bool commit)
{
    if (!commit)
        return abortTransaction();
    // Read before the end lowers the count, so transactionEnded still reports the depth of the
    // transaction that closed.
    const int d = depth();
    if (d == 0)
        return TsMe::eFail;
    notify([&](TsMeTransactionReactor* r) { r->transactionAboutToEnd(d, this); });
    // Sent before the database ends the outermost transaction, while it is still active.
    if (d == 1)
        notify([&](TsMeTransactionReactor* r) { r->endCalledOnOutermostTransaction(d, this); });
    if (mDb->endTransaction() != Tsrn::eOk)
        return TsMe::eFail;
    notify([&](TsMeTransactionReactor* r) { r->transactionEnded(d, this); });
    return TsMe::eOk;
}

int TsMeTransactionMgr::abortTransaction()
{
    const int d = depth();
    if (d == 0)
        return TsMe::eFail;
    notify([&](TsMeTransactionReactor* r) { r->transactionAboutToAbort(d, this); });
    if (mDb->abortTransaction() != Tsrn::eOk)
        return TsMe::eFail;
    notify([&](TsMeTransactionReactor* r) { r->transactionAborted(d, this); });
    return TsMe::eOk;
}
