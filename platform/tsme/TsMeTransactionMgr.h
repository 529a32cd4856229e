#pragma once
#include <vector>

class TsDbDatabase;
class TsMeTransactionMgr;

// Notifications of a database's transactions; every one but the last carries
// the nesting depth (1 for the outermost) and the transaction manager.
class TsMeTransactionReactor {
public:
    virtual ~TsMeTransactionReactor();
    virtual void transactionAboutToStart(int depth, TsMeTransactionMgr* mgr);
    virtual void transactionStarted(int depth, TsMeTransactionMgr* mgr);
    virtual void transactionAboutToEnd(int depth, TsMeTransactionMgr* mgr);
    virtual void transactionEnded(int depth, TsMeTransactionMgr* mgr);
    virtual void transactionAboutToAbort(int depth, TsMeTransactionMgr* mgr);
    virtual void transactionAborted(int depth, TsMeTransactionMgr* mgr);
    virtual void endCalledOnOutermostTransaction(int depth, TsMeTransactionMgr* mgr);
    virtual void objectIdAdded(TsDbDatabase* db);
};

// Transactions of one database (a document's host database). An abort undoes
// everything the transaction changed.
class TsMeTransactionMgr {
public:
    // The manager of a database (made on first use; forgotten with forget()).
    static TsMeTransactionMgr* of(TsDbDatabase* db);
    static void forget(TsDbDatabase* db);

    // Reactors of every manager.
    static void addReactor(TsMeTransactionReactor* reactor);
    static void removeReactor(TsMeTransactionReactor* reactor);

    int openTransaction();
    // commit true ends the transaction; false aborts it.
    int closeTransaction(bool commit = true);
    int abortTransaction();
    int depth() const;
    TsDbDatabase* database() const { return mDb; }

private:
    explicit TsMeTransactionMgr(TsDbDatabase* db) : mDb(db) {}
    TsDbDatabase* mDb;
};
