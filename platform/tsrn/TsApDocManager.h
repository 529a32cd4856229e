#pragma once
// Documents of the host and the document manager: the current document, document locks
// (with reactors that may veto a lock for a command), activation, running a callback in
// the application context, and document-manager reactors.
#include <tsdb/TsrnErrorStatus.h>

#include <memory>
#include <string>
#include <vector>

class TsDbDatabase;
class TsApDocument;

namespace TsAp {
// Lock modes (bits, as the host reports them).
enum DocLockMode : int {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x08,
    kRead = 0x10,
    kXWrite = 0x20,
};
} // namespace TsAp

class TsApDocument {
public:
    TsDbDatabase* database() const { return mDb.get(); }
    // Full path of the drawing file ("" for a new drawing never saved).
    const char* fileName() const { return mFileName.c_str(); }
    // "Drawing1.dwg" for a new drawing, else the file name without its folder.
    const char* docTitle() const { return mTitle.c_str(); }
    TsAp::DocLockMode lockMode(bool includeMyLocks = false) const;
    TsAp::DocLockMode myLockMode() const { return mLock; }
    bool isQuiescent() const { return mLock == TsAp::kNone || mLock == TsAp::kNotLocked; }
    bool isReadOnly() const { return mReadOnly; }
    bool isTitled() const { return !mFileName.empty(); }

    // Host-private: the document keeps its database.
    TsApDocument(std::unique_ptr<TsDbDatabase> db, const std::string& fileName, const std::string& title);
    ~TsApDocument();
    void setFileName(const std::string& fileName);

private:
    friend class TsApDocManager;
    std::unique_ptr<TsDbDatabase> mDb;
    std::string mFileName, mTitle;
    TsAp::DocLockMode mLock = TsAp::kNotLocked;
    std::vector<TsAp::DocLockMode> mLockStack;
    bool mReadOnly = false;
};

class TsApDocManagerReactor {
public:
    virtual ~TsApDocManagerReactor() = default;
    virtual void documentCreateStarted(TsApDocument* doc) {}
    virtual void documentCreated(TsApDocument* doc) {}
    virtual void documentCreateCanceled(TsApDocument* doc) {}
    virtual void documentToBeDestroyed(TsApDocument* doc) {}
    virtual void documentDestroyed(const char* fileName) {}
    // A lock for a command is about to change; a reactor may veto() here.
    virtual void documentLockModeWillChange(TsApDocument* doc, TsAp::DocLockMode myCurrentMode,
                                            TsAp::DocLockMode myNewMode, TsAp::DocLockMode currentMode,
                                            const char* globalCmdName)
    {
    }
    virtual void documentLockModeChangeVetoed(TsApDocument* doc, const char* globalCmdName) {}
    // The lock changed; a reactor may still veto() here: the command is then refused
    // and the lock put back.
    virtual void documentLockModeChanged(TsApDocument* doc, TsAp::DocLockMode myPreviousMode,
                                         TsAp::DocLockMode myCurrentMode, TsAp::DocLockMode currentMode,
                                         const char* globalCmdName)
    {
    }
    virtual void documentBecameCurrent(TsApDocument* doc) {}
    virtual void documentToBeActivated(TsApDocument* doc) {}
    virtual void documentToBeDeactivated(TsApDocument* doc) {}
    virtual void documentActivated(TsApDocument* doc) {}
    virtual void documentActivationModified(bool newValue) {}

    bool isVetoing() const { return mVeto; }

protected:
    // Refuses the lock change being notified.
    void veto();

private:
    friend class TsApDocManager;
    bool mVeto = false;
};

class TsApDocManager {
public:
    static TsApDocManager& instance();

    TsApDocument* curDocument() const { return mCurrent; }
    TsApDocument* mdiActiveDocument() const { return mCurrent; }
    TsApDocument* document(const TsDbDatabase* db) const;
    int documentCount() const { return static_cast<int>(mDocs.size()); }
    std::vector<TsApDocument*> documents() const;

    // New drawing (title "DrawingN.dwg"); opening a drawing file. Each sends the
    // document-created notifications and the modules' drawing-loaded message, and makes
    // the document current. Null with a message in error when the file cannot be read
    // (nothing else changes then).
    TsApDocument* newDocument(std::string* error = nullptr);
    TsApDocument* openDocument(const std::string& fileName, std::string* error = nullptr);
    // Sends the drawing-unloaded message and the destroy notifications, then deletes the
    // document. Another document becomes current when there is one.
    Tsrn::ErrorStatus closeDocument(TsApDocument* doc);
    void closeAll();
    // A fresh session: every document closed, drawing numbers from 1 again, document
    // activation enabled.
    void resetSession();

    // Locks the document for a command: notifies the reactors, which may veto
    // (eVetoed then, and the lock is unchanged). Locks nest; unlock pops one.
    Tsrn::ErrorStatus lockDocument(TsApDocument* doc, TsAp::DocLockMode mode = TsAp::kWrite,
                                   const char* globalCmdName = nullptr, const char* localCmdName = nullptr,
                                   bool prompt = true);
    Tsrn::ErrorStatus unlockDocument(TsApDocument* doc);

    Tsrn::ErrorStatus setCurDocument(TsApDocument* doc, TsAp::DocLockMode mode = TsAp::kNone, bool activate = false);
    Tsrn::ErrorStatus activateDocument(TsApDocument* doc, bool bPassScript = false);
    // A counter: while positive, activateDocument refuses (eNotApplicable).
    Tsrn::ErrorStatus disableDocumentActivation();
    Tsrn::ErrorStatus enableDocumentActivation();
    bool isDocumentActivationEnabled() const { return mActivationBlocks == 0; }

    // Runs fn(data) in the application context (no document lock held, no command).
    void executeInApplicationContext(void (*fn)(void*), void* data);
    bool isApplicationContext() const { return mAppContext > 0; }
    // Queues text to be executed as typed, in the document (scripted input).
    Tsrn::ErrorStatus sendStringToExecute(TsApDocument* doc, const char* text, bool activate = true,
                                          bool wrapUpInactiveDoc = false, bool echoString = true);

    void addReactor(TsApDocManagerReactor* reactor);
    void removeReactor(TsApDocManagerReactor* reactor);

    // Graphics of a document: the pending graphics are flushed (recorded).
    void flushGraphics(TsApDocument* doc);

private:
    std::vector<std::unique_ptr<TsApDocument>> mDocs;
    std::vector<TsApDocManagerReactor*> mReactors;
    TsApDocument* mCurrent = nullptr;
    int mActivationBlocks = 0;
    int mAppContext = 0;
    int mNewCount = 0;
    TsApDocument* adopt(std::unique_ptr<TsApDocument> doc);
};

TsApDocManager* tsDocManagerPtr();
inline TsApDocManager* tsapDocManager() { return tsDocManagerPtr(); }
// The current document's database (null without a document).
TsDbDatabase* tsrnCurrentDatabase();
// The drawing whose objects the user picks and measures: the current document's
// own, or the reference drawing it edits in place (its working database then).
TsDbDatabase* tsrnPickDatabase();
// Brings DWGNAME, DWGPREFIX, DWGTITLED and DBMOD in step with the current document.
void tsrnSyncDocumentVariables();
