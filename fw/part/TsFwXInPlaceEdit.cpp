#include "TsFwXInPlaceEdit.h"

#include "TsFwPart.h"
#include "TsFwPartInstance.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"
#include "params/TsFwMetaTable.h"
#include "part/FwPartPick.h"

#include <asm/TsAsmInternalApi.h>

#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsme/TsImAllowCmd.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <tsdb/entities/TsDbEntity.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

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

TsAsmInternalApi* assemblyService() { return dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()); }

// The object of the assembly modeller's own in-place edit, when it lies in db.
bool assemblyEditCovers(TsDbDatabase* db)
{
    TsAsmInternalApi* api = assemblyService();
    TsDbObjectId object;
    return api != nullptr && api->inPlaceEditObject(object) == 0 && !object.isNull() && object.database() == db;
}

// The user picks the part again (text 4521); false when no valid instance came.
bool repickPart(TsFwPartInstance& instance)
{
    const std::string& text = TsFwAppl::getMessage(4521);
    DbRef<TsDbEntity> entity;
    TsFwPickInfo pick;
    if (pickEntity(entity, pick, nullptr, text.empty() ? "\nSelect part: " : text.c_str()) != Fw::eOk)
        return false;
    return getPartFromPick(entity, pick, instance, 1) == Fw::eOk && instance.isValidIgnoreVisibility() == 1;
}

// The application object to write: opened here, or the one the caller (an
// activation closing this edit) already holds open for write.
class WritableAppl {
public:
    explicit WritableAppl(const TsDbObjectId& id) : mRef(id, TsDb::kForWrite)
    {
        if (mRef.isOpen())
            mAppl = mRef.get();
        else if (auto* held = const_cast<TsFwAppl*>(TsFwAppl::cast(tsmePeekObject(id))); held && held->isWriteEnabled())
            mAppl = held;
    }
    TsFwAppl* operator->() const { return mAppl; }
    bool isOpen() const { return mAppl != nullptr; }

private:
    DbRef<TsFwAppl> mRef;
    TsFwAppl* mAppl = nullptr;
};

// Steps out of an edit state of another part: the edited feature's part is not
// the part now active, so the model only updates.
void leaveEditOfOtherPart(const TsDbObjectId& part)
{
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(TsMeService::currentDoc().workingDatabase()).id(), TsDb::kForWrite);
    if (!mgr.isOpen())
        return;
    bool other = false;
    if (!referenceEditRuns() && mgr->hasToolBodyEditedDecorator()) {
        other = mgr->lastStackedToolBody().id() != part;
    } else {
        const int s = mgr->modelState();
        if (s == FwModelState::SketchEdited || s == FwModelState::SurfCutEdited || s == FwModelState::ShellEdited ||
            s == FwModelState::BaseEdited) {
            TsFwPartTsMeDbRefSet parts;
            TsFwFeatureTsMeDbRefArray features;
            if (mgr->currentState() != nullptr &&
                mgr->currentState()->listOfRolledBackParts(parts, features) == Fw::eOk && parts.length() > 0) {
                other = true;
                for (int i = 0; i < parts.length(); ++i)
                    if (parts[i].id() == part)
                        other = false;
            }
        }
    }
    if (!other)
        return;
    auto* updateOnly = new TsFwDepMgrStateUpdateOnly(DbRef__TsFwDepMgr(mgr.id()));
    if (mgr->changeState(updateOnly) != Fw::eOk)
        delete updateOnly;
}

// The reference-edit state of the current document's drawing, while one runs.
TsFwDepMgrStateXrefEdit* hostXrefEditState()
{
    auto* mgr = TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(TsMeService::currentDoc().hostDatabase()).id()));
    // Decorators (the part-instance-invalid one, say) may wrap it.
    for (TsFwDepMgrState* s = mgr != nullptr ? mgr->currentState() : nullptr; s != nullptr; s = s->nextState())
        if (auto* edit = dynamic_cast<TsFwDepMgrStateXrefEdit*>(s))
            return edit;
    return nullptr;
}

void restoreReferenceActivePart(TsDbDatabase* db, const TsDbObjectId& part)
{
    TsFwDepMgrStateXrefEdit* edit = hostXrefEditState();
    if (edit == nullptr || edit->referenceActivePath().empty())
        return;
    const TsDbObjectIdArray path = edit->referenceActivePath();
    edit->setReferenceActivePath({});
    if (path.front().database() != db)
        return;
    const TsFwPartInstance before(DbRef<TsFwPart>(path.front()), path);
    if (before.isValidIgnoreVisibility() != 1)
        return;
    {
        DbRef<TsFwAppl> own(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
        if (!own.isOpen() || own->activePartInst().isValidIgnoreVisibility())
            return;
        own->setActivePart(before, 0);
    }
    if (path.front() != part)
        return;
    TsGeMatrix3d transform;
    before.transform(transform, 1);
    DbRef<TsFwPart> p(part, TsDb::kForWrite);
    if (!p.isOpen())
        return;
    p->makeActive(transform, db->modelSpaceId(), 0, 0);
    p->makeActive(transform, db->modelSpaceId(), 1, 1);
}

} // namespace

TsMe::Status TsFwXInPlaceEdit::isEditable(TsDbObjectIdArray& path, bool interactive)
{
    if (path.empty() || !isPart(path[0]))
        return TsMe::eWrongObject;
    if (interactive && !TsImAllowCmdManager::checkCommand("KVACTIVATE").allowed)
        return TsMe::eCommandNotAllowed;
    bool validAsGiven = true;
    if (TsFwPartInstance(DbRef<TsFwPart>(path[0]), path).isValidIgnoreVisibility() != 1) {
        TsFwPartInstance picked;
        if (!interactive || !repickPart(picked))
            return TsMe::eWrongObject;
        path = picked.idArray();
        validAsGiven = false;
    }
    TsDbDatabase* db = path[0].database();
    if (db == TsMeService::currentDoc().hostDatabase())
        return TsMe::eOk;
    const int state = modelStateOf(db);
    if (state != FwModelState::Stable && state != FwModelState::PartInstInvalid)
        return TsMe::eModelNotStable;
    if (db == nullptr)
        return static_cast<TsMe::Status>(1000);
    bool refused = validAsGiven;
    TsMeInternalEditorReactor::queryInPlaceEdit(db, path, refused);
    if (refused)
        return TsMe::eReadOnly;
    const char* file = db->filename();
    if (file == nullptr || *file == '\0' || !std::filesystem::is_regular_file(file))
        return TsMe::eFileNotFound;
    if (access(file, W_OK) != 0)
        return TsMe::eReadOnly;
    if (!TsMeDatabase::isLockAvailable(db))
        return TsMe::eLockNotAvailable;
    // Written by someone else since it was read: an edit would save over that.
    if (!TsMeDatabase::isConsistent(db))
        return TsMe::eNotConsistent;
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
    if (TsAsmInternalApi* api = assemblyService())
        api->toModellerPath(path); // the assembly stand-in's paths are the modeller's already
    if (const TsMe::Status st = isEditable(path, false); st != TsMe::eOk)
        return st;
    TsDbDatabase* db = path[0].database();
    TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
    if (db != host) {
        if (!TsApLongTransactionManager::instance()
                 .currentLongTransactionFor(TsApDocManager::instance().curDocument())
                 .isNull())
            return TsMe::eAlreadyEditing;
        if (!assemblyEditCovers(db)) {
            if (referenceEditRuns())
                return TsMe::eAlreadyEditing;
            DbRef<TsFwAppl> hostAppl(TsFwAppl::getAppl(host).id(), TsDb::kForRead);
            const int st = hostAppl.isOpen() ? hostAppl->startXrefEdit(db, flag) : TsMe::eFail;
            if (st != TsMe::eOk)
                return static_cast<TsMe::Status>(st);
        }
        TsDbObjectIdArray associated;
        TsDbObjectId table;
        if (DbRef<TsFwPart> part(path[0], TsDb::kForRead); part.isOpen()) {
            if (part->getAssociatedEntities(associated) == Fw::eOk)
                TsMeDatabase::addToWorkingSet(associated);
            if (part->isTableDriven())
                table = std::as_const(*part.get()).table().id();
        }
        // A design table not read since the reference was loaded is read now,
        // unless its file changed since the last read (that waits for the user).
        if (DbRef<TsFwMetaTable> t(table, TsDb::kForWrite); t.isOpen() && !t->isTableLoaded())
            t->update(1);
    }
    {
        DbRef<TsFwAppl> appl(workingAppl().id(), TsDb::kForWrite);
        if (!appl.isOpen())
            return TsMe::eFail;
        // The reference's own active part (read with it) is no edit of this
        // document: it makes way, and comes back when the edit ends.
        if (db != host && appl->activePartInst().isValidIgnoreVisibility()) {
            if (TsFwDepMgrStateXrefEdit* edit = hostXrefEditState(); edit != nullptr)
                edit->setReferenceActivePath(appl->activePartInst().idArray());
            appl->clearActivePart();
        }
        appl->setActivePart(TsFwPartInstance(DbRef<TsFwPart>(path[0]), path), 0);
    }
    leaveEditOfOtherPart(path[0]);
    return TsMe::eOk;
}

TsMe::Status TsFwXInPlaceEdit::endEdit(const TsDbObjectIdArray& path, bool save)
{
    if (path.empty() || !isPart(path[0]))
        return TsMe::eWrongObject;
    const TsDbObjectId part = path[0];
    TsDbDatabase* db = part.database();
    bool assemblyEdit = false;
    {
        WritableAppl appl(workingAppl().id());
        if (!appl.isOpen() || appl->activePartInst().part().id() != part)
            return TsMe::eWrongObject;
        if (db == TsMeService::currentDoc().hostDatabase() || !referenceEditRuns()) {
            appl->clearActivePart();
            return TsMe::eOk;
        }
        assemblyEdit = assemblyEditCovers(db);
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
        WritableAppl appl(workingAppl().id());
        if (appl.isOpen())
            appl->clearActivePart();
    }
    // The part the reference had active in its own drawing before the edit is
    // active there again; this part, made active again under its transform.
    if (state == FwModelState::Stable)
        restoreReferenceActivePart(db, part);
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
    // The assembly modeller's own edit stays open: the drawing is only saved.
    if (assemblyEdit)
        return save ? static_cast<TsMe::Status>(TsMeDatabase::save(db, false, true, true)) : TsMe::eOk;
    DbRef<TsFwAppl> hostAppl(TsFwAppl::getAppl(TsMeService::currentDoc().hostDatabase()).id(), TsDb::kForRead);
    const int st = hostAppl.isOpen() ? hostAppl->endXrefEdit(save) : TsMe::eFail;
    return st == TsMe::eOk ? TsMe::eOk : static_cast<TsMe::Status>(st);
}
