// The editor reactor's notifications about whole drawings: saving (refused
// while the model is being edited), saving in an older format, DXF output,
// opening and destroying a drawing, and wblock.
#include "app/TsFwEditorReactor.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwDocInfo.h"
#include "app/FwRxClass.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "history/TsFwHistoryMgr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/UI_Msg.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEditorReactor.h>

#include <cstdio>
#include <string>

namespace {

// Set by a beginSave that took the assembly decorator off; cleared when the
// save completes. Dies with the module.
bool gAssemblyDecoratorRemovedForSave = false;

// Message numbers for the two vetoes, a caption and a text for each. English fallbacks for the
// texts stand at the calls.
constexpr unsigned kXrefEditCaption = 1403;
constexpr unsigned kXrefEditText = 1404;
constexpr unsigned kEditCaption = 1409;
constexpr unsigned kEditText = 1410;

// The host drawing of a document; the document then, else null.
TsApDocument* hostDocumentOf(TsDbDatabase* db)
{
    if (db == nullptr)
        return nullptr;
    const TsMeDoc doc = TsMeService::getTsMeDoc(db);
    // A drawing that is only referenced by the document fails the last test, so saving it is
    // neither vetoed nor otherwise acted on.
    if (doc.isNull() || doc.getTsDoc() == nullptr || doc.hostDatabase() != db)
        return nullptr;
    return doc.getTsDoc();
}

std::string message(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    // An empty resource text means the fallback is used; the captions fall back to an empty
    // string.
    return text.empty() ? fallback : text;
}

// The drawing's path put into the message's one %s.
std::string withPath(const std::string& text, const std::string& path)
{
    // Plain text replacement instead of printf formatting, so a percent sign in the path stays as
    // it is. "Drawing %s is open" with "a.dwg" gives "Drawing a.dwg is open"; a text without %s
    // comes back unchanged.
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + path + text.substr(at + 2);
}

void veto(const std::string& text, const std::string& caption)
{
    Klvx::UI_Msg::Display(text.c_str(), caption.c_str());
    // The flag is what stops the save; the message alone would not.
    TsEditor::instance().setVetoFlag(1);
}

} // namespace

bool TsFwEditorReactor::assemblyDecoratorRemovedForSave() { return gAssemblyDecoratorRemovedForSave; }

// Refuses a save by veto while the model is in an edit. In XrefEdit with a nonzero flag the user
// gets the message with the path; in an unstable state with flag 0, the general one. With tool
// bodies being edited, flag 0 vetoes and a nonzero flag lets the save go on.
void TsFwEditorReactor::beginSave(TsDbDatabase* db, const char*, int flag)
{
    TsApDocument* doc = hostDocumentOf(db);
    if (doc == nullptr)
        return;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    if (!mgr.isOpen())
        return;
    // The assembly decorator comes off before modelState is read below, and the flag tells
    // saveComplete to put it back.
    if (TsFwAppl::assembliesApi() != nullptr && mgr->hasAssemblyModelerNotInModelModeDecorator()) {
        mgr->removeAssmNotInModelMode();
        gAssemblyDecoratorRemovedForSave = true;
    }
    const bool toolBodies = mgr->hasToolBodyEditedDecorator() != 0;
    const auto state = mgr->modelState();
    if (state == FwModelState::Stable && !toolBodies)
        return;
    if (!toolBodies && state == FwModelState::XrefEdit && flag != 0) {
        // The database's own file name comes first; the document's name stands in when that is
        // null or empty.
        const std::string path = db->filename() != nullptr && *db->filename() ? db->filename() : doc->fileName();
        veto(withPath(message(kXrefEditText, "The drawing %s is being edited as an external reference."), path),
             message(kXrefEditCaption, ""));
        return;
    }
    if (flag != 0)
        return;
    veto(message(kEditText, "The drawing cannot be saved while the model is being edited."),
         message(kEditCaption, ""));
}

void TsFwEditorReactor::saveComplete(TsDbDatabase* db, const char*)
{
    // Does nothing unless a beginSave took the decorator off, so an ordinary save never adds one.
    if (hostDocumentOf(db) == nullptr || !gAssemblyDecoratorRemovedForSave || TsFwAppl::assembliesApi() == nullptr)
        return;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    // Returning here keeps the flag set, so a later completed save can still put the decorator
    // back.
    if (!mgr.isOpen())
        return;
    // The manager takes the new state over only on eOk; otherwise it is deleted here.
    auto* state = new TsFwDepMgrStateAssmNotInModelMode(DbRef__TsFwDepMgr(mgr.id()));
    if (mgr->changeState(state) != Fw::eOk)
        delete state;
    gAssemblyDecoratorRemovedForSave = false;
}

void TsFwEditorReactor::downgradeSave(TsDbDatabase* db)
{
    if (db == nullptr)
        return;
    {
        // The inner scope closes the application object before the named object is opened for
        // writing and erased below.
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
        if (appl.isOpen())
            appl->downGrade();
    }
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    if (info == nullptr)
        return;
    TsDbObject* named = nullptr;
    if (tsdbOpenObject(named, info->getNamedAppl(), TsDb::kForWrite) == Tsrn::eOk) {
        // Erasing needs the object open for write, and an object opened through tsdbOpenObject
        // must be closed by hand. If the open fails, for instance because there is no such object,
        // nothing is left to do.
        named->erase();
        named->close();
    }
}

void TsFwEditorReactor::beginDxfOut(TsDbDatabase* db)
{
    if (db == nullptr)
        return;
    TsMeDbAccess access(2, 2);
    {
        // The manager is purged first, and its reference is closed at the end of this scope,
        // before the named objects are removed.
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->purge();
    }
    removeNamedObjectsForDxfOut(db, FW_APP_NAME);
}

// The file name is ignored: it is the current document whose part lists are emptied, before
// another drawing is read.
void TsFwEditorReactor::beginDwgOpen(const char*)
{
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        if (TsFwHistoryMgr* history = info->getHistoryMgr())
            history->clearPartLists();
}

void TsFwEditorReactor::databaseToBeDestroyed(TsDbDatabase* db)
{
    const TsMeDoc doc = TsMeService::getTsMeDoc(db);
    if (db == nullptr || doc.isNull())
        return;
    // Access is taken for the document that owns the dying drawing, which need not be the current
    // one.
    TsMeDbAccess access(1, 2, doc.getTsDoc());
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
        if (TsFwHistoryMgr* history = info->getHistoryMgr())
            history->onDatabaseToBeDestroyed(db);
}

void TsFwEditorReactor::wblockNotice(TsDbDatabase*)
{
    // The notice's own argument is not used; the copy is requested from the working database of
    // the current document, if it has one.
    if (TsDbDatabase* working = TsMeService::currentDoc().workingDatabase())
        working->forceWblockDatabaseCopy();
}
