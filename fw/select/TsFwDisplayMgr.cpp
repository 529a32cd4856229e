/*
 * Keeps a part's display groups as a list of references plus one separate group reference, and
 * files and erases them with itself. Both filing directions ask the same question of the filer
 * before touching these fields, so what is written and what is read stay in step. Erasing walks
 * the list, and each group in turn erases its own items.
 */
#include "select/TsFwDisplayMgr.h"

#include "app/FwObjectUtil.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_DATABASE(TsFwDisplayMgr, TsMeObject, "WORKPLANEDISPLAYMGR")

TsFwDisplayMgr::~TsFwDisplayMgr() = default;

void TsFwDisplayMgr::appendGroup(const DbRef<TsFwDisplayGroup>& group)
{
    assertWriteEnabled();
    mGroups.append(DbRef<TsFwDisplayGroup>(group.id()));
}

Tsrn::ErrorStatus TsFwDisplayMgr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // A filer that does not take the own fields gets the base record only; dwgInFields must keep
    // the same test, or it would read data that was not written.
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    mGroup.dwgOutFields(filer);
    filer->writeInt32(mGroups.length());
    for (int i = 0; i < mGroups.length(); ++i)
        mGroups[i].dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDisplayMgr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    // Everything is read into locals and assigned only once the filer reports no error, so a
    // failed read keeps the previous groups.
    DbRef<TsFwDisplayGroup> group;
    group.dwgInFields(filer);
    std::int32_t n = 0;
    // Each reference takes at least one byte: a larger count is a damaged record.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || static_cast<std::size_t>(n) > filer->size()) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    DbRefTsMeValArray<TsFwDisplayGroup> groups;
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<TsFwDisplayGroup> ref;
        ref.dwgInFields(filer);
        groups.append(ref);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mGroup = group;
    mGroups = groups;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDisplayMgr::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    assertWriteEnabled();
    // Only the groups in the list are erased here; the one in mGroup is reached only if it is
    // listed too.
    for (int i = mGroups.length() - 1; i >= 0; --i) {
        TsMeWriteAccess access(mGroups[i].id());
        if (access.object() != nullptr && !access.object()->isErased())
            access.object()->erase();
    }
    return TsMeObject::subErase(erasing);
}
