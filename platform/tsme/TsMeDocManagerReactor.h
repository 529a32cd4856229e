#pragma once
// Document events of the host as the engine hands them to the modules: every
// registered service's document-manager reactor (TsMeServiceRegistry) hears
// them, in registration order. A reactor may veto a lock-mode change, which
// refuses the host command that asked for the lock.
#include <tsrn/TsApDocManager.h>

class TsMeDoc;

class TsMeDocManagerReactor {
public:
    virtual ~TsMeDocManagerReactor();

    virtual void documentCreateStarted(TsMeDoc* doc);
    virtual void documentCreated(TsMeDoc* doc);
    virtual void documentCreateCanceled(TsMeDoc* doc);
    virtual void documentToBeDestroyed(TsMeDoc* doc);
    virtual void documentDestroyed(const char* fileName);
    virtual void documentLockModeWillChange(TsMeDoc* doc, TsAp::DocLockMode myCurrentMode,
                                            TsAp::DocLockMode myNewMode, TsAp::DocLockMode currentMode,
                                            const char* globalCmdName);
    virtual void documentLockModeChangeVetoed(TsMeDoc* doc, const char* globalCmdName);
    virtual void documentLockModeChanged(TsMeDoc* doc, TsAp::DocLockMode myPreviousMode,
                                         TsAp::DocLockMode myCurrentMode, TsAp::DocLockMode currentMode,
                                         const char* globalCmdName);
    virtual void documentBecameCurrent(TsMeDoc* doc);
    virtual void documentToBeActivated(TsMeDoc* doc);
    virtual void documentToBeDeactivated(TsMeDoc* doc);
    virtual void documentActivated(TsMeDoc* doc);
    // The engine asks the modules to set their user interface of the document up again.
    virtual void reinitUI(TsMeDoc* doc);

    // Set by veto() during a lock-mode notification; the engine reads and clears it.
    bool vetoFlag() const { return mVeto; }
    void setVetoFlag(bool veto) { mVeto = veto; }

    // Sends reinitUI for the document to every registered reactor.
    static void notifyReinitUI(TsApDocument* doc);

protected:
    void veto() { mVeto = true; }

private:
    bool mVeto = false;
};
