#include "TsFwXInPlaceEdit.h"

#include "TsFwPart.h"
#include "TsFwPartInstance.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"

#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsme/TsImAllowCmd.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <filesystem>
#include <string>
#include <unistd.h>

FW_DEFINE_RUNTIME(TsFwXInPlaceEdit, TsMeXInPlaceEdit)

namespace {

bool isPart(const TsDbObjectId& id)
{
    return !id.isNull() && DbRef<TsFwPart>(id, TsDb::kForRead).isOpen();
}

// The application object that takes the active part in the current document:
// that of its working drawing (the reference while one is edited in place).
DbRef<TsFwAppl> workingAppl() { return TsFwAppl::getAppl(TsMeService::currentDoc().workingDatabase()); }

int modelStateOf(TsDbDatabase* db)
{
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForRead);
    return mgr.isOpen() ? mgr->modelStateForCommands() : FwModelState::Stable;
}

bool referenceEditRuns() { return !TsMeService::currentDoc().activeXrefBlock().isNull(); }

} // namespace

TsMe::Status TsFwXInPlaceEdit::isEditable(TsDbObjectIdArray& path, bool interactive)
{
    if (path.empty() || !isPart(path[0]))
        return TsMe::eWrongObject;
    if (interactive && !TsImAllowCmdManager::checkCommand("KVACTIVATE").allowed)
        return TsMe::eCommandNotAllowed;
    TsFwPartInstance instance(DbRef<TsFwPart>(path[0]), path);
    if (instance.isValidIgnoreVisibility() != 1)
        return TsMe::eWrongObject;
    TsDbDatabase* db = path[0].database();
    if (db == TsMeService::currentDoc().hostDatabase())
        return TsMe::eOk;
    const int state = modelStateOf(db);
    if (state != FwModelState::Stable && state != FwModelState::PartInstInvalid)
        return TsMe::eModelNotStable;
    const char* file = db != nullptr ? db->filename() : nullptr;
    if (file == nullptr || *file == '\0' || !std::filesystem::is_regular_file(file))
        return TsMe::eFileNotFound;
    if (access(file, W_OK) != 0)
        return TsMe::eReadOnly;
    return TsMe::eOk;
}

TsMe::Status TsFwXInPlaceEdit::startEdit(TsDbObjectIdArray& path, bool flag)
{
    if (path.empty() || !isPart(path[0]))
        return TsMe::eWrongObject;
    {
        DbRef<TsFwAppl> appl = workingAppl();
        if (appl.open(TsDb::kForRead) != Tsrn::eOk)
            return TsMe::eFail;
        if (appl->activePartInst().isValidIgnoreVisibility())
            return TsMe::eAlreadyEditing;
    }
    if (const TsMe::Status st = isEditable(path, false); st != TsMe::eOk)
        return st;
    TsDbDatabase* db = path[0].database();
    TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
    if (db != host) {
        if (referenceEditRuns())
            return TsMe::eAlreadyEditing;
        DbRef<TsFwAppl> hostAppl(TsFwAppl::getAppl(host).id(), TsDb::kForRead);
        const int st = hostAppl.isOpen() ? hostAppl->startXrefEdit(db, flag) : TsMe::eFail;
        if (st != TsMe::eOk)
            return static_cast<TsMe::Status>(st);
    }
    DbRef<TsFwAppl> appl(workingAppl().id(), TsDb::kForWrite);
    if (!appl.isOpen())
        return TsMe::eFail;
    appl->setActivePart(TsFwPartInstance(DbRef<TsFwPart>(path[0]), path), 0);
    return TsMe::eOk;
}

TsMe::Status TsFwXInPlaceEdit::endEdit(const TsDbObjectIdArray& path, bool save)
{
    if (path.empty() || !isPart(path[0]))
        return TsMe::eWrongObject;
    const TsDbObjectId part = path[0];
    TsDbDatabase* db = part.database();
    {
        DbRef<TsFwAppl> appl(workingAppl().id(), TsDb::kForWrite);
        if (!appl.isOpen() || appl->activePartInst().part().id() != part)
            return TsMe::eWrongObject;
        if (db == TsMeService::currentDoc().hostDatabase() || !referenceEditRuns()) {
            appl->clearActivePart();
            return TsMe::eOk;
        }
        appl->onUpdatePart(db, part);
    }
    const int state = modelStateOf(db);
    if (state != FwModelState::Stable && state != FwModelState::PartInstInvalid &&
        state != FwModelState::ToolBodyEdited) {
        const std::string& text = TsFwAppl::getMessage(4523);
        CI_Msg::message(text.empty() ? "\nUpdate the part before the edit in place ends." : text.c_str());
        return TsMe::eModelNotStable;
    }
    {
        DbRef<TsFwAppl> appl(workingAppl().id(), TsDb::kForWrite);
        if (appl.isOpen())
            appl->clearActivePart();
    }
    // The part's own drawing waits for an active part again, unless it has one.
    {
        DbRef<TsFwAppl> own(TsFwAppl::getAppl(db).id(), TsDb::kForRead);
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
        if (state == FwModelState::Stable && own.isOpen() && !own->activePartInst().isValid() && mgr.isOpen() &&
            !mgr->hasPartInstanceInvalidDecorator()) {
            auto* invalid = new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(mgr.id()));
            if (mgr->changeState(invalid) != Fw::eOk)
                delete invalid;
        }
    }
    DbRef<TsFwAppl> hostAppl(TsFwAppl::getAppl(TsMeService::currentDoc().hostDatabase()).id(), TsDb::kForRead);
    const int st = hostAppl.isOpen() ? hostAppl->endXrefEdit(save) : TsMe::eFail;
    return st == TsMe::eOk ? TsMe::eOk : static_cast<TsMe::Status>(st);
}
