/*
 * Connects the host to the process and takes it back to a fresh session. tsrnInitialize registers
 * the command sets once and installs the callbacks: message boxes and menus draw their answers
 * from the scripted input, list text goes to the output, and a command asked for by a script
 * expression goes to the command runner. Database notifications pass through one static forwarder
 * to the editor reactors. tsrnReset drops documents, modules, input and output but leaves
 * gInitialized set, so a later tsrnInitialize does nothing.
 */
#include "commands/src/HostCommon.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <win/WinUser.h>
#include <win/WinFile.h>

#include <algorithm>
#include <cstring>

namespace HostCmd {
bool quitRequested();
void clearQuit();
} // namespace HostCmd

namespace {

// The database's clone, insert, wblock and save notifications reach the editor
// reactors through this forwarder.
class CloneForwarder : public TsDbCloneReactor {
public:
    // The mapping goes on by reference here and in the other clone calls, so a reactor works on
    // the database's own mapping, not on a copy.
    void beginDeepClone(TsDbDatabase* to, TsDbIdMapping& m) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginDeepClone(to, m); });
    }
    // The reactors share the one es pointer: a status written by one is what those notified after
    // it find there.
    void beginDeepCloneXlation(TsDbIdMapping& m, Tsrn::ErrorStatus* es) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginDeepCloneXlation(m, es); });
    }
    void abortDeepClone(TsDbIdMapping& m) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->abortDeepClone(m); });
    }
    void endDeepClone(TsDbIdMapping& m) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->endDeepClone(m); });
    }
    // The two beginInsert overloads stay apart on the way to the reactors: this one carries a
    // block name, the next one a transformation.
    void beginInsert(TsDbDatabase* to, const char* name, TsDbDatabase* from) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginInsert(to, name, from); });
    }
    void beginInsert(TsDbDatabase* to, const TsGeMatrix3d& x, TsDbDatabase* from) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginInsert(to, x, from); });
    }
    void otherInsert(TsDbDatabase* to, TsDbIdMapping& m, TsDbDatabase* from) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->otherInsert(to, m, from); });
    }
    void endInsert(TsDbDatabase* to) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->endInsert(to); });
    }
    void abortInsert(TsDbDatabase* to) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->abortInsert(to); });
    }
    void wblockNotice(TsDbDatabase* db) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->wblockNotice(db); });
    }
    void beginWblock(TsDbDatabase* to, TsDbDatabase* from) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginWblock(to, from); });
    }
    void beginWblockObjects(TsDbDatabase* from, TsDbIdMapping& m) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginWblockObjects(from, m); });
    }
    void otherWblock(TsDbDatabase* to, TsDbIdMapping& m, TsDbDatabase* from) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->otherWblock(to, m, from); });
    }
    void endWblock(TsDbDatabase* to) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->endWblock(to); });
    }
    void abortWblock(TsDbDatabase* to) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->abortWblock(to); });
    }
    // When the host has announced the save itself, the reactors have already been told, so
    // forwarding this one would report the same save twice.
    void beginSave(TsDbDatabase* db, const char* file) override
    {
        if (!TsEditor::instance().saveAnnounced())
            TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginSave(db, file, 0); });
    }
    // Unlike beginSave and abortSave this has no saveAnnounced test: completion is reported from
    // here for announced saves too.
    void saveComplete(TsDbDatabase* db, const char* file) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->saveComplete(db, file); });
    }
    void abortSave(TsDbDatabase* db) override
    {
        // A save the host announced reports its own failure.
        if (!TsEditor::instance().saveAnnounced())
            TsEditor::instance().notify([&](TsEditorReactor* r) { r->abortSave(db); });
    }
    void databaseConstructed(TsDbDatabase* db) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->databaseConstructed(db); });
    }
    void databaseToBeDestroyed(TsDbDatabase* db) override
    {
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->databaseToBeDestroyed(db); });
    }
};

// Static because tsrnInitialize registers its address as a reactor; the object has to outlive that
// registration.
CloneForwarder gForwarder;
bool gInitialized = false;

// Message boxes of the Windows stand-in are answered from the script.
int answerBox(const char* text, const char* caption, UINT type)
{
    // Indexed by the low four bits of the box type, in the order of the Windows MB_ values: type
    // 0x24 gives 4, so "YESNO". Values above 5 fall back to a plain "OK".
    static const char* kButtons[] = {"OK", "OKCANCEL", "ABORTRETRYIGNORE", "YESNOCANCEL", "YESNO", "RETRYCANCEL"};
    const UINT b = type & 0xF;
    const char* buttons = b <= 5 ? kButtons[b] : "OK";
    static const char* kNames[] = {"", "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};
    // The default button's id doubles as the index into kNames, whose order follows the Windows
    // ids from IDOK = 1 to IDNO = 7. Reordering the table would change the value the caller gets.
    const int def = winDefaultButton(type);
    const std::string answer = tsrnMessageBox(text, caption, buttons, kNames[def]);
    for (int i = 1; i <= 7; ++i)
        if (answer == kNames[i])
            return i;
    // An answer that is no button name in this exact upper-case spelling counts as the default
    // button.
    return def;
}

// Popup menus take the next "@answer": an item's text (without '&', any case) or its
// id; without an answer the menu is dismissed.
std::uintptr_t answerMenu(const char* const* texts, const std::uintptr_t* ids, int count)
{
    // shown collects the item texts for the alert, "|" between them and '&' kept; given receives
    // the scripted answer.
    std::string shown, given;
    for (int i = 0; i < count; ++i)
        shown += (i ? "|" : "") + std::string(texts[i]);
    // Zero means dismissed. It is also the loop's "still searching" value, so the first matching
    // item wins.
    std::uintptr_t chosen = 0;
    // The answer is used up even if no item matches it; the menu is then dismissed. For an item
    // "&Open" with id 101, both "open" and "101" choose 101.
    if (TsRnInput::instance().nextMessageBoxAnswer(given)) {
        std::string g = winUpper(given);
        for (int i = 0; i < count && chosen == 0; ++i) {
            std::string t = texts[i];
            t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
            if (winUpper(t) == g || std::to_string(ids[i]) == given)
                chosen = ids[i];
        }
    }
    // Recorded for a dismissed menu as well, so a test can check which items were offered and what
    // became of them.
    TsRnOutput::instance().addAlert("[menu] " + shown + " -> " + (chosen ? std::to_string(chosen) : "dismissed"));
    return chosen;
}

// A null text is written as an empty one, since the output takes a string.
void listPrinter(const char* text) { TsRnOutput::instance().write(text ? text : ""); }

} // namespace

void tsrnResetSelections();
void tsrnResetScript();

void tsrnInitialize()
{
    // A second pass would register the commands and the clone reactor again. The flag is set
    // before the work, so a call made during registration returns at once too.
    if (gInitialized)
        return;
    gInitialized = true;
    HostCmd::registerDrawCommands();
    HostCmd::registerSolidCommands();
    HostCmd::registerEditCommands();
    HostCmd::registerFileCommands();
    HostCmd::registerUndoCommands();
    HostCmd::registerXrefCommands();
    HostCmd::registerPictureCommands();
    HostCmd::registerLayoutCommands();
    HostCmd::registerTransmittalCommands();
    HostCmd::registerDisplayCommands();
    HostCmd::registerDimensionCommands();
    winSetMessageBoxHandler(answerBox);
    winSetMenuHandler(answerMenu);
    tsdbSetListPrinter(listPrinter);
    tsdbAddCloneReactor(&gForwarder);
    // Lets a script expression run a command from its words. A cancelled command counts as normal,
    // like an ended one; other outcomes give TSRT_ERROR, and their message, if there is one, is
    // written after "*** ".
    tsrnSetScriptCommandHook([](const std::vector<std::string>& words) {
        std::string message;
        const TsRnCommandRunner::Outcome o = TsRnCommandRunner::runWith(words, &message);
        if (o == TsRnCommandRunner::kEnded || o == TsRnCommandRunner::kCancelled)
            return static_cast<int>(TSRT_NORM);
        if (!message.empty())
            TsRnOutput::instance().write("*** " + message + "\n");
        return static_cast<int>(TSRT_ERROR);
    });
}

// The order matters: documents close while the modules are still loaded, so that modules hear of
// it, and only then are the modules unloaded.
void tsrnReset()
{
    TsRnInput::instance().clear();
    TsApDocManager::instance().resetSession();
    TsRnModules::instance().unloadAll();
    tsrnResetScript();
    tsrnResetSelections();
    TsApLongTransactionManager::instance().reset();
    TsRnSysVars::instance().reset();
    // Cleared a second time because closing documents and unloading modules runs module code,
    // which may have queued input. Output and alerts are cleared after that work for the same
    // reason.
    TsRnInput::instance().clear();
    TsRnOutput::instance().clear();
    TsRnOutput::instance().clearAlerts();
    TsEdDisplay::instance().reset();
    HostCmd::resetDisplayCommands();
    HostCmd::lastErased().clear();
    HostCmd::clearQuit();
}

bool tsrnQuitRequested() { return HostCmd::quitRequested(); }
