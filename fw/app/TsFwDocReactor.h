#pragma once
// The module's document-manager reactor: runs the per-document steps when a
// document is created, activated, re-initialised and destroyed, and vetoes
// host commands that would damage the model while the document's lock mode
// changes for them.
#include <tsme/TsMeDocManagerReactor.h>

#include <string>

class TsFwDocReactor : public TsMeDocManagerReactor {
public:
    void documentCreated(TsMeDoc* doc) override;
    void documentToBeDestroyed(TsMeDoc* doc) override;
    void documentDestroyed(const char* fileName) override;
    void documentLockModeChanged(TsMeDoc* doc, TsAp::DocLockMode myPreviousMode, TsAp::DocLockMode myCurrentMode,
                                 TsAp::DocLockMode currentMode, const char* globalCmdName) override;
    void documentActivated(TsMeDoc* doc) override;
    void reinitUI(TsMeDoc* doc) override;

    // What the veto of one command depends on.
    struct VetoInput {
        std::string command;          // the host's global command name
        bool migrationLock = false;   // the document has a migration lock
        int modelState = 0;           // model state for commands of the host dependency manager
        bool docXrefEdit = false;     // the document edits a reference in place
        bool isCurrentDoc = true;     // the document is the current one
        bool currentXrefEdit = false; // the current document edits a reference in place
        bool refEditName = false;     // REFEDITNAME is not empty
    };
    // Messages of a veto: which ones show, in order.
    struct VetoVerdict {
        bool veto = false;
        bool migrationBox = false; // 1412/1413 with the drawing name
        bool layoutText = false;   // 4851 on the command line
        bool stateBox = false;     // 1405-1407
        bool refEditBox = false;   // 1418-1420
    };
    // The veto rules; commands are compared exactly (case-sensitive), after
    // one leading "-" is dropped. Commands starting with "#" are never vetoed.
    static VetoVerdict decideVeto(const VetoInput& in);
};
