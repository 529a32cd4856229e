/*
 * Attaches reactor objects to other database objects and delivers their delayed end-of-transaction
 * calls. callAtTransactionEnd queues a pair of reactor and object ids in one process-wide list,
 * which listens to the transaction manager. When the outermost transaction ends, the pairs of that
 * database leave the list and each reactor's transactionEnding is called; an outermost abort drops
 * them uncalled.
 */
#include <tsme/KlvxReactor.h>

#include <tsme/TsMeTransactionMgr.h>

#include <tsdb/TsDbDatabase.h>

#include <algorithm>
#include <utility>
#include <vector>

TSRX_NO_CONS_DEFINE_MEMBERS(KlvxReactor, TsMeObject);

namespace {
// Reactors waiting for the end of their database's outermost transaction.
class TransactionEndCalls : public TsMeTransactionReactor {
public:
    TransactionEndCalls() { TsMeTransactionMgr::addReactor(this); }
    ~TransactionEndCalls() override { TsMeTransactionMgr::removeReactor(this); }

    void add(const TsDbObjectId& reactor, const TsDbObjectId& object)
    {
        const std::pair<TsDbObjectId, TsDbObjectId> call(reactor, object);
        // A pair already waiting is not queued again, which gives one call per object however
        // often it was asked for.
        if (std::find(mCalls.begin(), mCalls.end(), call) == mCalls.end())
            mCalls.push_back(call);
    }

    void endCalledOnOutermostTransaction(int, TsMeTransactionMgr* mgr) override
    {
        tell(mgr ? mgr->database() : nullptr, true);
    }
    // An aborted transaction undid what the reactors were waiting for.
    void transactionAborted(int depth, TsMeTransactionMgr* mgr) override
    {
        // An abort further in, say at depth 2, keeps the queue, since the outermost transaction
        // can still end normally.
        if (depth <= 1)
            tell(mgr ? mgr->database() : nullptr, false);
    }

private:
    void tell(TsDbDatabase* db, bool call)
    {
        std::vector<std::pair<TsDbObjectId, TsDbObjectId>> mine;
        // The partition is stable so that calls run in the order they were asked for. With A1, B1,
        // A2 queued and the database of A ending, B1 stays in mCalls and A1, then A2, move to
        // mine.
        auto split = std::stable_partition(mCalls.begin(), mCalls.end(),
                                           [&](const auto& c) { return c.first.database() != db; });
        mine.assign(split, mCalls.end());
        // Taken off the list before any call is made, as a reactor may queue a new pair from
        // transactionEnding and so change mCalls during the loop.
        mCalls.erase(split, mCalls.end());
        if (!call)
            return;
        for (const auto& [reactorId, objectId] : mine) {
            TsDbObject* r = nullptr;
            // Ids are queued rather than pointers, so each object is opened here anew; a reactor
            // that no longer opens is passed over.
            if (tsdbOpenObject(r, reactorId, TsDb::kForWrite) != Tsrn::eOk)
                continue;
            TsDbObject* o = nullptr;
            if (tsdbOpenObject(o, objectId, TsDb::kForRead, true) == Tsrn::eOk) {
                if (auto* reactor = KlvxReactor::cast(r))
                    reactor->transactionEnding(o);
                o->close();
            }
            r->close();
        }
    }

    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> mCalls;
};

TransactionEndCalls& endCalls()
{
    // Built on the first request, which is also when it registers with the transaction manager.
    static TransactionEndCalls calls;
    return calls;
}
} // namespace

KlvxReactor::~KlvxReactor() = default;

Tsrn::ErrorStatus KlvxReactor::attach(const TsDbObjectId& object) const
{
    TsDbObject* obj = nullptr;
    const Tsrn::ErrorStatus es = tsdbOpenObject(obj, object, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    obj->addPersistentReactor(objectId());
    return obj->close();
}

Tsrn::ErrorStatus KlvxReactor::detach(const TsDbObjectId& object) const
{
    TsDbObject* obj = nullptr;
    const Tsrn::ErrorStatus es = tsdbOpenObject(obj, object, TsDb::kForWrite, true);
    if (es != Tsrn::eOk)
        return es;
    // The caller gets the result of the removal, not that of the close.
    const Tsrn::ErrorStatus removed = obj->removePersistentReactor(objectId());
    obj->close();
    return removed;
}

void KlvxReactor::transactionEnding(const TsDbObject*) {}

bool KlvxReactor::transactionOpen(const TsDbObject* object)
{
    TsDbDatabase* db = object ? object->database() : nullptr;
    TsMeTransactionMgr* mgr = db ? TsMeTransactionMgr::of(db) : nullptr;
    return mgr && mgr->depth() > 0;
}

void KlvxReactor::callAtTransactionEnd(const TsDbObject* object) const
{
    // Without an open transaction there is no end to wait for, so the request is dropped.
    if (object && transactionOpen(object))
        endCalls().add(objectId(), object->objectId());
}
