/*
 * Keeps the references through which a drawing's parameters are reached: the global scope, the
 * scope searched first, a design table and the link object of a parameter file. make builds the
 * manager together with its global scope, and lookup then goes through both scopes. The setters
 * call assertWriteEnabled and backup before they change a filed member. After a load, postRestore
 * moves an old file path into a link object, updates the table and clears out generated
 * parameters; ids have to be registered before it runs to be spared. dwgInFields and dwgOutFields
 * keep the same field order.
 */
#include "params/TsFwParamMgr.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamFile.h"
#include "params/TsFwParamScope.h"
#include "app/FwObjectUtil.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeExternalFile.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

FW_DEFINE_DATABASE(TsFwParamMgr, TsMeObject, "PARAMMGR")

namespace {

const TsFwVersion kTableIsReference(3, 0, 0, 1);
const TsFwVersion kParamFileLinked(3, 0, 0, 5);
// The kind under which the parameter file's link is kept.
constexpr const char* kParamFileKey = "KLV_PARAMFILE";
constexpr int kParamFileKind = 8;
// Where drawings before the link object kept the parameter file's path.
constexpr const char* kOldParamFileVar = "KVPARFILE";

// Adds a new object through the context, or to the current working database.
Tsrn::ErrorStatus addObject(TsMeObject* obj, TsMeDatabaseContext* context)
{
    if (context)
        return obj->addToDatabase(*context);
    return obj->addToDatabase(TsMeDatabaseContext(TsMeService::currentDoc().workingDatabase(), TsDbObjectId()));
}

} // namespace

TsFwParamMgr::~TsFwParamMgr() = default;

TsFwParamMgr* TsFwParamMgr::make(TsMeDatabaseContext* context)
{
    auto* mgr = new TsFwParamMgr;
    if (addObject(mgr, context) != Tsrn::eOk) {
        delete mgr;
        return nullptr;
    }
    // A scope the database refuses is deleted and the manager is still returned, with a null
    // global scope.
    auto* scope = new TsFwParamScope;
    if (addObject(scope, context) == Tsrn::eOk) {
        mgr->mGlobalScope.setId(scope->objectId());
        scope->close();
    } else {
        delete scope;
    }
    return mgr;
}

// The answer tells only whether the scope is the global one: 1 can come with a null part when the
// scope cannot be read or has none. For the global scope, part is not touched.
int TsFwParamMgr::partFromScope(const DbRef<TsFwParamScope>& scope, DbRef<TsFwPart>& part) const
{
    if (isGlobalScope(scope))
        return 0;
    const auto* s = TsFwParamScope::cast(tsmePeekObject(scope.id()));
    part = s != nullptr ? s->part() : DbRef<TsFwPart>();
    return 1;
}

// The reference is tested first, so one that is no table gives 5032 even when a table is already
// attached. Reactors are told after mTable is set.
Fw::Status TsFwParamMgr::attachTable(const DbRef<TsFwMetaTable>& table)
{
    assertWriteEnabled();
    if (TsFwMetaTable::cast(tsmePeekObject(table.id())) == nullptr)
        return static_cast<Fw::Status>(5032);
    if (!mTable.isNull())
        return Fw::eGenericError;
    backup();
    mTable = table;
    for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
        r->onParamMgrTableAttached(table.id(), 0);
    return Fw::eOk;
}

Fw::Status TsFwParamMgr::detachTable()
{
    assertWriteEnabled();
    if (mTable.isNull())
        return Fw::eOk;
    backup();
    const TsDbObjectId table = mTable.id();
    mTable = DbRef<TsFwMetaTable>();
    for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
        r->onParamMgrTableDetached(table, 0);
    return Fw::eOk;
}

void TsFwParamMgr::beginGlobalScopeMerge()
{
    TsMeWriteAccess access(mGlobalScope.id());
    if (auto* scope = TsFwParamScope::cast(access.object()))
        scope->beginMerge();
}

Fw::Status TsFwParamMgr::registUsedGlobalVariable(const TsDbObjectId& id)
{
    mUsedGlobalVariables.insert(id);
    return Fw::eOk;
}

void TsFwParamMgr::attachParamFile(const std::string& path)
{
    assertWriteEnabled();
    backup();
    auto* link = new TsMeExternalFile(kParamFileKey, kParamFileKind, path);
    TsDbObjectId id;
    // The new link is in the database before mParamFileLink changes; on a refusal the object is
    // deleted and the former link stays in force.
    if (link->addToDatabase(TsMeDatabaseContext(database(), TsDbObjectId()), id) != Tsrn::eOk) {
        delete link;
        return;
    }
    link->close();
    mParamFileLink.setId(id);
}

void TsFwParamMgr::detachParamFile()
{
    if (mParamFileLink.isNull())
        return;
    assertWriteEnabled();
    backup();
    FwObjectUtil::eraseObject(mParamFileLink.id());
    mParamFileLink.setId(TsDbObjectId());
}

void TsFwParamMgr::paramFile(std::string& path) const
{
    if (const auto* link = TsMeExternalFile::cast(tsmePeekObject(mParamFileLink.id())))
        path = link->getFullPath();
}

int TsFwParamMgr::loadLinkedParamFile()
{
    std::string path;
    paramFile(path);
    if (path.empty())
        return 0;
    tsutPrintf(messageOrDefault("Linking parameter file: %s\n", 107, 1), path.c_str());
    return TsFwParamFile::readParameterFile(path, database());
}

void TsFwParamMgr::postRestore()
{
    TsMeObject::postRestore();
    TsDbDatabase* db = database();
    if (db != nullptr && TsFwAppl::getDatabaseVersion(db) < kParamFileLinked) {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        TsDbObjectId varsId;
        if (const auto* a = TsFwAppl::cast(tsmePeekObject(appl.id())))
            varsId = a->sysVarMgr().id();
        TsMeWriteAccess access(varsId);
        auto* vars = TsImSysVarManager::cast(access.object());
        std::string path;
        // Moves the path from the old system variable into a link object. The variable is removed
        // even when its path is empty.
        if (vars != nullptr && vars->readStrSysVar(kOldParamFileVar, path) == TsMe::eOk) {
            if (!path.empty())
                attachParamFile(path);
            vars->removeSysVar(kOldParamFileVar);
        }
    }
    // The design table is read again; a file changed since it was read leaves it update-pending.
    if (!mTable.isNull() && db != nullptr && db == TsMeService::currentDoc().workingDatabase()) {
        TsMeWriteAccess access(mTable.id());
        if (auto* table = TsFwMetaTable::cast(access.object()))
            table->update(1);
    }
    // The clean-up runs only if a parameter was registered since the set was last cleared; with
    // none registered, nothing is erased.
    if (mUsedGlobalVariables.empty())
        return;
    // g-parameters that merges left behind and that nothing uses or registered.
    std::vector<TsDbObjectId> params;
    if (const auto* global = TsFwParamScope::cast(tsmePeekObject(mGlobalScope.id())))
        global->listParams(params, 0, 0);
    for (std::size_t i = params.size(); i-- > 0;) {
        const auto* p = TsFwParam::cast(tsmePeekObject(params[i]));
        // Any one of these keeps the parameter. A generated g12 with no successor and no
        // registration is erased; d3 stays because of its first letter.
        if (p == nullptr || p->isUserDefined() || !p->successorConnections().empty() || p->name().empty() ||
            (p->name()[0] != 'g' && p->name()[0] != 'G') || mUsedGlobalVariables.count(params[i]) != 0)
            continue;
        FwObjectUtil::eraseObject(params[i]);
    }
    // The ids hold for one restore; left in place they would start the clean-up again at the next
    // one.
    mUsedGlobalVariables.clear();
}

Tsrn::ErrorStatus TsFwParamMgr::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    mLookupScope.dwgOutFields(filer);
    mGlobalScope.dwgOutFields(filer);
    mTable.dwgOutFields(filer);
    mParamFileLink.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParamMgr::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    const bool file = filer->filerType() == TsDb::kFileFiler;
    // The version stored in the drawing matters only for a file; other filers are read with the
    // current layout, which is the one dwgOutFields writes.
    const TsFwVersion v = file ? TsFwAppl::getDatabaseVersion(database()) : TsFwAppl::getImageVersion();
    mLookupScope.dwgInFields(filer);
    mGlobalScope.dwgInFields(filer);
    if (file && v < kTableIsReference) {
        std::vector<TsDbObjectId> dropped; // the old table array is read and dropped
        // The list has to be read although it is dropped: otherwise the filer would still stand
        // before it and the fields after it would be misread.
        filer->readIdList(&dropped);
        mTable.setId(TsDbObjectId());
    } else {
        mTable.dwgInFields(filer);
    }
    if (!file || !(v < kParamFileLinked))
        mParamFileLink.dwgInFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParamMgr::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsMeObject::subErase(erasing);
    if (es != Tsrn::eOk)
        return es;
    if (erasing) {
        FwObjectUtil::eraseObject(mLookupScope.id());
        // Both references can name the same scope, which is then erased once.
        if (mGlobalScope != mLookupScope)
            FwObjectUtil::eraseObject(mGlobalScope.id());
    }
    return Tsrn::eOk;
}

DbRef<TsFwParam> TsFwParamMgr::lookup(const std::string& name) const
{
    DbRef<TsFwParam> found;
    // A null lookup scope yields no object here, so the search falls through to the global scope;
    // when both are the same scope it is searched once.
    if (const auto* local = TsFwParamScope::cast(tsmePeekObject(mLookupScope.id())))
        found = local->lookup(name);
    if (found.isNull() && mLookupScope.id() != mGlobalScope.id())
        if (const auto* global = TsFwParamScope::cast(tsmePeekObject(mGlobalScope.id())))
            found = global->lookup(name);
    return found;
}

DbRef<TsFwParamScope> TsFwParamMgr::setLookupScope(const DbRef<TsFwParamScope>& scope)
{
    DbRef<TsFwParamScope> old = mLookupScope;
    // Setting the scope already in place needs no write access and makes no backup. The caller can
    // hand the returned scope back later, as TsFwParamScope::scale does.
    if (scope.id() != mLookupScope.id()) {
        assertWriteEnabled();
        backup();
        mLookupScope = scope;
    }
    return old;
}
