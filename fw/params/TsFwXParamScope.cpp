/*
 * Turns the ids other modules pass into parameter scopes and parameters, forwards the request to
 * the object and folds the outcome into an int status. lookup, listParams and isScopeEmpty peek at
 * the scope without opening it, while the adding, naming and merging calls go through withScope,
 * which opens it for write. Deletion is handed to the parameters command instead. Nothing is kept
 * here between calls.
 */
#include "params/TsFwXParamScope.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_RUNTIME(TsFwXParamScope, TsMeXParamScope)

namespace {
constexpr int kDone = 0;
constexpr int kFailed = 1000;
constexpr int kBadArgument = 1008;

const TsFwParamScope* scopeOf(const TsDbObjectId& id)
{
    // An object of another class and an erased one both come back as null, so callers have one
    // test to make.
    const auto* s = id.isNull() ? nullptr : TsFwParamScope::cast(tsmePeekObject(id));
    return s != nullptr && !s->isErased() ? s : nullptr;
}

const TsFwParam* paramOf(const TsDbObjectId& id)
{
    const auto* p = id.isNull() ? nullptr : TsFwParam::cast(tsmePeekObject(id));
    return p != nullptr && !p->isErased() ? p : nullptr;
}

// Runs fn on the scope open for write; 1008 when the id is no scope.
template <class F>
int withScope(const TsDbObjectId& id, F&& fn)
{
    // Peeking first refuses a bad id before write access is asked for.
    if (scopeOf(id) == nullptr)
        return kBadArgument;
    // The access lasts until fn has returned, so fn must not keep the reference it gets.
    TsMeWriteAccess access(id);
    auto* s = TsFwParamScope::cast(access.object());
    return s != nullptr ? fn(*s) : kBadArgument;
}
} // namespace

int TsFwXParamScope::add(const TsDbObjectId& scope, const TsDbObjectId& param) const
{
    const TsFwParam* p = paramOf(param);
    if (p == nullptr)
        return kBadArgument;
    // Copied before the scope is opened, so the add does not lean on the peeked parameter.
    const std::string name = p->name();
    return withScope(scope, [&](TsFwParamScope& s) {
        return s.add(DbRef<TsFwParam>(param), name) == Fw::eOk ? kDone : kFailed;
    });
}

int TsFwXParamScope::deleteParam(const TsDbObjectId& scope, const TsDbObjectId& param) const
{
    const TsFwParam* p = paramOf(param);
    // Both ids are checked here because a failure inside the command can only come out as 1000,
    // not 1008.
    if (p == nullptr || scopeOf(scope) == nullptr)
        return kBadArgument;
    KvVarsCommand cmd;
    return cmd.deleteVariable(p->name(), DbRef<TsFwParamScope>(scope)) == Fw::eOk ? kDone : kFailed;
}

int TsFwXParamScope::getNextName(const TsDbObjectId& scope, std::string& name) const
{
    return withScope(scope, [&](TsFwParamScope& s) {
        // The caller's string is written only once the scope is open; on 1008 it keeps its old
        // text.
        name = s.getNextName();
        return kDone;
    });
}

int TsFwXParamScope::getNextGlobalName(const TsDbObjectId& scope, std::string& name) const
{
    return withScope(scope, [&](TsFwParamScope& s) {
        name = s.getNextGlobalName();
        return kDone;
    });
}

int TsFwXParamScope::getNextArrayName(const TsDbObjectId& scope, std::string& name) const
{
    return withScope(scope, [&](TsFwParamScope& s) {
        name = s.getNextArrayName();
        return kDone;
    });
}

int TsFwXParamScope::lookup(const TsDbObjectId& scope, const char* name, TsDbObjectId& param) const
{
    if (name == nullptr)
        return kBadArgument;
    const TsFwParamScope* s = scopeOf(scope);
    if (s == nullptr)
        return kBadArgument;
    const DbRef<TsFwParam> found = s->lookup(name);
    // param is assigned only on success, so a failed lookup leaves the caller's id as it was.
    if (found.isNull())
        return kFailed;
    param = found.id();
    return kDone;
}

int TsFwXParamScope::listParams(const TsDbObjectId& scope, std::vector<TsDbObjectId>& params, int ordered,
                                int userOnly) const
{
    const TsFwParamScope* s = scopeOf(scope);
    return s != nullptr ? s->listParams(params, ordered, userOnly) : kBadArgument;
}

bool TsFwXParamScope::isScopeEmpty(const TsDbObjectId& scope) const
{
    const TsFwParamScope* s = scopeOf(scope);
    // An id that is no scope also answers false, so false alone does not prove that parameters
    // exist.
    return s != nullptr && s->isScopeEmpty();
}

int TsFwXParamScope::getMergedParams(const TsDbObjectId& scope, const TsDbObjectId& source,
                                     const std::vector<TsDbObjectId>& ids, std::vector<TsDbObjectId>& out,
                                     const std::string& prefix, bool force) const
{
    return withScope(scope, [&](TsFwParamScope& s) {
        // Only scope is checked here; source and ids go on as given, and the status is the scope's
        // own number.
        return static_cast<int>(s.getMergedParams(source, ids, out, prefix, force));
    });
}
