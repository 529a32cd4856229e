/*
 * Answers id-based requests about a parameter manager: its scopes, the part behind a scope, its
 * table and lookups by name. Each id is checked with readable before the manager is used, and
 * changes are then made through a write access that ends with the method. Lookup by name takes two
 * steps, since the part's scope must first be set on the manager and the name is then searched
 * there.
 */
#include "params/TsFwXParamMgr.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"

#include "part/TsFwPart.h"

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_RUNTIME(TsFwXParamMgr, TsMeXParamMgr)

namespace {
constexpr int kDone = 0;
constexpr int kFailed = 1000;
constexpr int kBadArgument = 1008;

// The object of the id when it is of class T (or derived); else null.
template <class T>
T* writable(TsMeWriteAccess& access)
{
    return T::cast(access.object());
}

// Null for a null id, another class or an erased object, so one test covers all three.
template <class T>
const T* readable(const TsDbObjectId& id)
{
    const T* obj = id.isNull() ? nullptr : T::cast(tsmePeekObject(id));
    return obj != nullptr && !obj->isErased() ? obj : nullptr;
}
} // namespace

int TsFwXParamMgr::globalScope(const TsDbObjectId& mgr, TsDbObjectId& scope) const
{
    const auto* m = readable<TsFwParamMgr>(mgr);
    if (m == nullptr)
        return kBadArgument;
    // A manager whose global scope is missing or erased gives 1000, and scope is left untouched.
    if (readable<TsFwParamScope>(m->globalScope().id()) == nullptr)
        return kFailed;
    scope = m->globalScope().id();
    return kDone;
}

bool TsFwXParamMgr::isGlobalScope(const TsDbObjectId& mgr, const TsDbObjectId& scope) const
{
    const auto* m = readable<TsFwParamMgr>(mgr);
    // The scope must be live before ids are compared, so a null id never matches a manager without
    // a global scope.
    return m != nullptr && readable<TsFwParamScope>(scope) != nullptr && m->globalScope().id() == scope;
}

int TsFwXParamMgr::partScope(const TsDbObjectId& part, TsDbObjectId& scope) const
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    if (part.isNull() || !p.isOpen())
        return kBadArgument;
    if (readable<TsFwParamScope>(p->paramScope().id()) == nullptr)
        return kFailed;
    scope = p->paramScope().id();
    return kDone;
}

int TsFwXParamMgr::partFromScope(const TsDbObjectId& mgr, const TsDbObjectId& scope, TsDbObjectId& part) const
{
    const auto* m = readable<TsFwParamMgr>(mgr);
    if (m == nullptr || readable<TsFwParamScope>(scope) == nullptr)
        return kBadArgument;
    DbRef<TsFwPart> found;
    // Either sign of no match, a 0 answer or a null part, gives 1000.
    if (m->partFromScope(DbRef<TsFwParamScope>(scope), found) == 0 || found.isNull())
        return kFailed;
    part = found.id();
    return kDone;
}

int TsFwXParamMgr::setLookupScope(const TsDbObjectId& mgr, const TsDbObjectId& part) const
{
    TsDbObjectId scope;
    if (part.isNull() || readable<TsFwParamMgr>(mgr) == nullptr)
        return kBadArgument;
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    if (!p.isOpen())
        return kBadArgument;
    // The id is copied while the part is open, because p cannot be used after the release that
    // precedes the write access.
    scope = p->paramScope().id();
    p.release();
    TsMeWriteAccess access(mgr);
    // The cast is used without a null test; it relies on the readable check above having confirmed
    // the manager's class.
    writable<TsFwParamMgr>(access)->setLookupScope(DbRef<TsFwParamScope>(scope));
    return kDone;
}

int TsFwXParamMgr::lookup(const TsDbObjectId& mgr, const char* name, const TsDbObjectId& part,
                          TsDbObjectId& param) const
{
    if (name == nullptr)
        return kBadArgument;
    // This changes the manager: the part's scope stays set after the call, even when the name is
    // not found.
    if (const int st = setLookupScope(mgr, part); st != kDone)
        return st;
    // The manager is fetched anew for reading, as the write access ended inside setLookupScope.
    const DbRef<TsFwParam> found = readable<TsFwParamMgr>(mgr)->lookup(name);
    if (found.isNull())
        return kFailed;
    param = found.id();
    return kDone;
}

bool TsFwXParamMgr::isTableDriven(const TsDbObjectId& mgr) const
{
    const auto* m = readable<TsFwParamMgr>(mgr);
    return m != nullptr && m->isTableDriven();
}

int TsFwXParamMgr::table(const TsDbObjectId& mgr, TsDbObjectId& table) const
{
    const auto* m = readable<TsFwParamMgr>(mgr);
    // Having no table is answered with 1008, the same as a wrong manager id; use isTableDriven to
    // ask first.
    if (m == nullptr || m->table().isNull())
        return kBadArgument;
    table = m->table().id();
    return kDone;
}

int TsFwXParamMgr::attachTable(const TsDbObjectId& mgr, const TsDbObjectId& table) const
{
    // Both ids are checked before the manager is opened for write.
    if (readable<TsFwParamMgr>(mgr) == nullptr || readable<TsFwMetaTable>(table) == nullptr)
        return kBadArgument;
    TsMeWriteAccess access(mgr);
    return writable<TsFwParamMgr>(access)->attachTable(DbRef<TsFwMetaTable>(table)) == Fw::eOk ? kDone : kFailed;
}

int TsFwXParamMgr::detachTable(const TsDbObjectId& mgr) const
{
    if (readable<TsFwParamMgr>(mgr) == nullptr)
        return kBadArgument;
    TsMeWriteAccess access(mgr);
    return writable<TsFwParamMgr>(access)->detachTable() == Fw::eOk ? kDone : kFailed;
}

int TsFwXParamMgr::registUsedGlobalVariable(const TsDbObjectId& mgr, const TsDbObjectId& param) const
{
    if (readable<TsFwParamMgr>(mgr) == nullptr)
        return kBadArgument;
    TsMeWriteAccess access(mgr);
    // The parameter id is not checked here; if the manager refuses it, the caller gets 1000, not
    // 1008.
    return writable<TsFwParamMgr>(access)->registUsedGlobalVariable(param) == Fw::eOk ? kDone : kFailed;
}
