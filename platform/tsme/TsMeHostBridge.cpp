#include "TsMeHostBridge.h"
#include "TsMeObject.h"
#include "TsMeQueues.h"
#include "TsMeDoc.h"
#include "TsMeDocManagerReactor.h"
#include "TsMeServiceRegistry.h"
#include "TsMeTransactionMgr.h"
#include "TsMeStatus.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEditorReactor.h>

#include <string>
#include <vector>

namespace {

template <typename F>
void eachDocReactor(F f)
{
    for (const std::string& name : TsMeServiceRegistry::serviceNames())
        if (const TsMeServiceRegistry::Entry* e = TsMeServiceRegistry::entry(name.c_str()))
            if (e->docManagerReactor)
                f(e->docManagerReactor);
}

// Runs a lock notification through every reactor and answers whether one vetoed.
template <typename F>
bool anyVeto(F f)
{
    bool vetoed = false;
    eachDocReactor([&](TsMeDocManagerReactor* r) {
        r->setVetoFlag(false);
        f(r);
        vetoed = r->vetoFlag() || vetoed;
        r->setVetoFlag(false);
    });
    return vetoed;
}

class DocForwarder : public TsApDocManagerReactor {
public:
    void documentCreateStarted(TsApDocument* doc) override { each(doc, &TsMeDocManagerReactor::documentCreateStarted); }
    void documentCreated(TsApDocument* doc) override { each(doc, &TsMeDocManagerReactor::documentCreated); }
    void documentCreateCanceled(TsApDocument* doc) override
    {
        each(doc, &TsMeDocManagerReactor::documentCreateCanceled);
        TsMeDoc::forgetDocument(doc);
    }
    void documentToBeDestroyed(TsApDocument* doc) override
    {
        each(doc, &TsMeDocManagerReactor::documentToBeDestroyed);
        TsMeDoc::forgetDocument(doc);
    }
    void documentDestroyed(const char* fileName) override
    {
        eachDocReactor([&](TsMeDocManagerReactor* r) { r->documentDestroyed(fileName); });
    }
    void documentLockModeWillChange(TsApDocument* doc, TsAp::DocLockMode myCurrent, TsAp::DocLockMode myNew,
                                    TsAp::DocLockMode current, const char* cmd) override
    {
        TsMeDoc d(doc);
        if (anyVeto([&](TsMeDocManagerReactor* r) { r->documentLockModeWillChange(&d, myCurrent, myNew, current, cmd); }))
            veto();
    }
    void documentLockModeChangeVetoed(TsApDocument* doc, const char* cmd) override
    {
        TsMeDoc d(doc);
        eachDocReactor([&](TsMeDocManagerReactor* r) { r->documentLockModeChangeVetoed(&d, cmd); });
    }
    void documentLockModeChanged(TsApDocument* doc, TsAp::DocLockMode myPrevious, TsAp::DocLockMode myCurrent,
                                 TsAp::DocLockMode current, const char* cmd) override
    {
        TsMeDoc d(doc);
        if (anyVeto([&](TsMeDocManagerReactor* r) { r->documentLockModeChanged(&d, myPrevious, myCurrent, current, cmd); }))
            veto();
    }
    void documentBecameCurrent(TsApDocument* doc) override { each(doc, &TsMeDocManagerReactor::documentBecameCurrent); }
    void documentToBeActivated(TsApDocument* doc) override { each(doc, &TsMeDocManagerReactor::documentToBeActivated); }
    void documentToBeDeactivated(TsApDocument* doc) override
    {
        each(doc, &TsMeDocManagerReactor::documentToBeDeactivated);
    }
    void documentActivated(TsApDocument* doc) override { each(doc, &TsMeDocManagerReactor::documentActivated); }

private:
    static void each(TsApDocument* doc, void (TsMeDocManagerReactor::*slot)(TsMeDoc*))
    {
        TsMeDoc d(doc);
        eachDocReactor([&](TsMeDocManagerReactor* r) { (r->*slot)(&d); });
    }
};

// One engine transaction per host command, on the database of the document
// current when the command starts. A command ends it whatever its outcome:
// what a cancelled or failed command did stays, as the host keeps it; only an
// explicit abort (of a module) rolls a transaction back. Commands that make no
// undo step of their own (undo and redo, file commands, listings) run without
// one: undo refuses to run inside a transaction.
class CommandTransactions : public TsEditorReactor {
public:
    void commandWillStart(const char* cmdName) override
    {
        TsApDocument* doc = TsApDocManager::instance().curDocument();
        TsDbDatabase* db = doc ? doc->database() : nullptr;
        const TsEdCommand* cmd = cmdName ? tsedRegCmds()->lookupGlobalCmd(cmdName) : nullptr;
        if (cmd && (cmd->commandFlags() & TsRx::kNoUndoMarker))
            db = nullptr;
        Open open;
        if (db && TsMeTransactionMgr::of(db)->openTransaction() == TsMe::eOk) {
            open.db = db;
            open.depth = TsMeTransactionMgr::of(db)->depth();
        }
        mOpen.push_back(open);
    }
    // A drawing opened as a document: its engine objects finish their read.
    void openComplete(TsDbDatabase* db) override { tsmePostRestoreDatabase(db); }
    void commandEnded(const char*) override { finish(); }
    void commandCancelled(const char*) override { finish(); }
    void commandFailed(const char*) override { finish(); }
    void databaseToBeDestroyed(TsDbDatabase* db) override
    {
        for (Open& o : mOpen)
            if (o.db == db)
                o.db = nullptr;
        TsMeTransactionMgr::forget(db);
    }

private:
    struct Open {
        TsDbDatabase* db = nullptr;
        int depth = 0;
    };
    void finish()
    {
        if (mOpen.empty())
            return;
        const Open o = mOpen.back();
        mOpen.pop_back();
        // A transaction already aborted inside the command is not ended again.
        if (o.db && TsMeTransactionMgr::of(o.db)->depth() == o.depth)
            TsMeTransactionMgr::of(o.db)->closeTransaction(true);
        // What the end of the transaction queued for the end of the command
        // (erasures settled then) runs with this command, not the next one.
        if (mOpen.empty() && TsMeInternalEditorReactor::commandDepth() == 0)
            tsmeRunEndOfCommandQueue();
    }
    std::vector<Open> mOpen;
};

} // namespace

void TsMeHostBridge::install()
{
    // Both live for the rest of the process, as the host's reactor lists do. The host's
    // managers are made first so that they outlive the two, which leave their lists at exit.
    TsApDocManager& docs = TsApDocManager::instance();
    TsEditor& editor = TsEditor::instance();
    static struct Installed {
        DocForwarder forwarder;
        CommandTransactions transactions;
        TsApDocManager& docs;
        TsEditor& editor;
        Installed(TsApDocManager& d, TsEditor& e) : docs(d), editor(e)
        {
            docs.addReactor(&forwarder);
            editor.addReactor(&transactions);
        }
        ~Installed()
        {
            docs.removeReactor(&forwarder);
            editor.removeReactor(&transactions);
        }
    } installed(docs, editor);
}

void TsMeHostBridge::announceOpenDocuments(TsMeDocManagerReactor* reactor)
{
    for (TsApDocument* doc : TsApDocManager::instance().documents()) {
        TsMeDoc d(doc);
        reactor->documentCreated(&d);
    }
}
