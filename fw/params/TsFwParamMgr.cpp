#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "app/FwObjectUtil.h"
#include "app/TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeService.h>

FW_DEFINE_DATABASE(TsFwParamMgr, TsMeObject, "PARAMMGR")

namespace {

const TsFwVersion kTableIsReference(3, 0, 0, 1);
const TsFwVersion kParamFileLinked(3, 0, 0, 5);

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
    auto* scope = new TsFwParamScope;
    if (addObject(scope, context) == Tsrn::eOk) {
        mgr->mGlobalScope.setId(scope->objectId());
        scope->close();
    } else {
        delete scope;
    }
    return mgr;
}

int TsFwParamMgr::loadLinkedParamFile() { return 0; }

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
    const TsFwVersion v = file ? TsFwAppl::getDatabaseVersion(database()) : TsFwAppl::getImageVersion();
    mLookupScope.dwgInFields(filer);
    mGlobalScope.dwgInFields(filer);
    if (file && v < kTableIsReference) {
        std::vector<TsDbObjectId> dropped; // the old table array is read and dropped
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
        if (mGlobalScope != mLookupScope)
            FwObjectUtil::eraseObject(mGlobalScope.id());
    }
    return Tsrn::eOk;
}

DbRef<TsFwParam> TsFwParamMgr::lookup(const std::string& name) const
{
    DbRef<TsFwParam> found;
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
    if (scope.id() != mLookupScope.id()) {
        assertWriteEnabled();
        backup();
        mLookupScope = scope;
    }
    return old;
}
