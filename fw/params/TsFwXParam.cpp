/*
 * Carries out parameter requests that arrive as object ids and turns the outcome into plain
 * integer codes. Requests that only read go through readParam; requests that change a parameter go
 * through withParam, which makes the same check and then holds write access while a small callback
 * runs. Expressions without a parameter of their own are handed to TsFwParam's static functions
 * together with a scope, either given by the caller or found through the database's parameter
 * manager. Evaluation also touches the shared expression switches, which are put back before the
 * call returns.
 */
#include "params/TsFwXParam.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "src/ExprContext.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_RUNTIME(TsFwXParam, TsMeXParam)

namespace {
constexpr int kDone = 0;
constexpr int kFailed = 1000;
constexpr int kBadArgument = 1008;

// Gives null for a null id, an object of another class and an erased parameter alike, so callers
// need a single test.
const TsFwParam* readParam(const TsDbObjectId& id)
{
    const TsFwParam* p = id.isNull() ? nullptr : TsFwParam::cast(tsmePeekObject(id));
    return p != nullptr && !p->isErased() ? p : nullptr;
}

// Runs fn on the parameter open for write; 1008 when the id is no parameter.
template <class Fn> int withParam(const TsDbObjectId& id, Fn fn)
{
    // Tested before the write access is made, so a wrong id never gets opened for write.
    if (readParam(id) == nullptr)
        return kBadArgument;
    // The access lives until withParam returns, so fn runs entirely inside it and must not keep
    // the reference it is given.
    TsMeWriteAccess access(id);
    auto* p = TsFwParam::cast(access.object());
    return p != nullptr ? fn(*p) : kBadArgument;
}

// Gives a null reference when the database's manager id does not lead to a TsFwParamMgr.
DbRef<TsFwParamScope> globalScopeOf(TsDbDatabase* db)
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
    return mgr != nullptr ? mgr->globalScope() : DbRef<TsFwParamScope>();
}

// Restores the expression switches whatever way evaluate leaves.
struct ExprSwitches {
    // Both values are captured at construction, so the object must exist before either switch is
    // changed.
    int msg = FwExpr::state().suppressMsg;
    int vars = FwExpr::state().suppressVars;
    ~ExprSwitches()
    {
        FwExpr::state().suppressMsg = msg;
        FwExpr::state().suppressVars = vars;
    }
};
} // namespace

int TsFwXParam::make(TsDbObjectId& out, const char* name, const TsDbObjectId& scope, const char* expression) const
{
    if (name == nullptr || expression == nullptr || scope.isNull() ||
        TsFwParamScope::cast(tsmePeekObject(scope)) == nullptr)
        return kBadArgument;
    // The new parameter goes into a local first, so out keeps its old value when creation fails.
    DbRef<TsFwParam> made;
    if (TsFwParam::make(made, name, DbRef<TsFwParamScope>(scope), expression) != Fw::eOk)
        return kFailed;
    out = made.id();
    return kDone;
}

// A failed evaluation counts as a bad argument here, so 1000 means only that the active part has
// no scope to offer.
int TsFwXParam::evaluate(double& out, TsDbDatabase* db, const char* expression, int type, int quiet) const
{
    if (db == nullptr)
        return kBadArgument;
    // Must stay ahead of the scope choice, since the last branch already changes a switch and
    // later lines can return early.
    ExprSwitches saved;
    DbRef<TsFwParamScope> scope;
    // Any type other than kGlobal and kActivePart leaves the scope null and suppresses variables.
    // The two named types leave suppressVars as it was on entry.
    if (type == kGlobal)
        scope = globalScopeOf(db);
    else if (type == kActivePart) {
        scope = KvVarsCommand::activePartScope();
        if (scope.isNull())
            return kFailed;
    } else
        FwExpr::state().suppressVars = 1;
    // Tested after the scope choice, so a null expression with kActivePart and no active part
    // answers 1000, not 1008.
    if (expression == nullptr)
        return kBadArgument;
    // A quiet of 0 does not turn messages on; it keeps whatever the switch held before the call.
    if (quiet != 0)
        FwExpr::state().suppressMsg = 1;
    double value = 0.0;
    if (TsFwParam::evaluate(value, expression, scope) != Fw::eOk)
        return kBadArgument;
    out = value;
    return kDone;
}

// Names are looked up in the global scope only; unlike evaluate, there is no choice of the active
// part's scope.
int TsFwXParam::getInputParams(std::vector<TsDbObjectId>& out, TsDbDatabase* db, const char* expression) const
{
    if (db == nullptr || expression == nullptr)
        return kBadArgument;
    return TsFwParam::getInputParams(out, expression, globalScopeOf(db)) == Fw::eOk ? kDone : kFailed;
}

int TsFwXParam::getDependentParams(const TsDbObjectId& param, const TsDbObjectId& scope,
                                   std::vector<TsDbObjectId>& out) const
{
    const TsFwParam* p = readParam(param);
    if (p == nullptr || scope.isNull() || TsFwParamScope::cast(tsmePeekObject(scope)) == nullptr)
        return kBadArgument;
    return p->getDependentParams(out, DbRef<TsFwParamScope>(scope)) == Fw::eOk ? kDone : kFailed;
}

int TsFwXParam::setNewValue(const TsDbObjectId& param, const char* expression) const
{
    if (expression == nullptr)
        return kBadArgument;
    // The && makes compute run only after the text was accepted. If compute then fails, the answer
    // is 1000 and nothing here puts the former text back.
    return withParam(param, [&](TsFwParam& p) {
        return p.setNewValue(expression, 0) == Fw::eOk &&
                       p.compute(TsFwComputeAsNormalContext::defaultContext()) == Fw::eOk
                   ? kDone
                   : kFailed;
    });
}

// Uses the same default context as setNewValue but leaves the parameter's text alone.
int TsFwXParam::compute(const TsDbObjectId& param) const
{
    return withParam(param, [](TsFwParam& p) {
        return p.compute(TsFwComputeAsNormalContext::defaultContext()) == Fw::eOk ? kDone : kFailed;
    });
}

// Asks for the result without calling compute first; a caller that needs a fresh value calls
// compute beforehand.
int TsFwXParam::getResult(const TsDbObjectId& param, double& out) const
{
    const TsFwParam* p = readParam(param);
    if (p == nullptr)
        return kBadArgument;
    return p->getResult(out) == Fw::eOk ? kDone : kFailed;
}

int TsFwXParam::setScaleFlag(const TsDbObjectId& param, int flag) const
{
    // The setter's outcome is not examined, so a refused id is the only failure a caller can see.
    return withParam(param, [&](TsFwParam& p) {
        p.setScaleFlag(flag);
        return kDone;
    });
}

int TsFwXParam::scale(const TsDbObjectId& param, double factor) const
{
    // This operation answers with a Tsrn status, so it is compared with Tsrn::eOk and not Fw::eOk.
    return withParam(param, [&](TsFwParam& p) { return p.scale(factor) == Tsrn::eOk ? kDone : kFailed; });
}

bool TsFwXParam::isReferenced(const TsDbObjectId& param) const
{
    const TsFwParam* p = readParam(param);
    // False covers both an unreferenced parameter and an id that is no parameter; callers cannot
    // tell them apart.
    return p != nullptr && p->isReferenced() != 0;
}

bool TsFwXParam::isUserDefined(const TsDbObjectId& param) const
{
    const TsFwParam* p = readParam(param);
    return p != nullptr && p->isUserDefined() != 0;
}

bool TsFwXParam::setUserDefined(const TsDbObjectId& param, int flag) const
{
    // The answer tells whether the flag was applied, not its value: passing 0 for a valid
    // parameter returns true.
    return withParam(param, [&](TsFwParam& p) {
        p.setUserDefined(flag);
        return kDone;
    }) == kDone;
}

bool TsFwXParam::hasExternalDependents(const TsDbObjectId& param) const
{
    const TsFwParam* p = readParam(param);
    return p != nullptr && p->hasExternalDependents();
}

int TsFwXParam::setExternalDependents(const TsDbObjectId& param) const
{
    return withParam(param, [](TsFwParam& p) {
        p.setExternalDependents();
        return kDone;
    });
}

int TsFwXParam::clearExternalDependents(const TsDbObjectId& param) const
{
    return withParam(param, [](TsFwParam& p) {
        p.clearExternalDependents();
        return kDone;
    });
}

int TsFwXParam::paramScope(const TsDbObjectId& param, TsDbObjectId& scope) const
{
    const TsFwParam* p = readParam(param);
    if (p == nullptr)
        return kBadArgument;
    // The id is passed on as the parameter reports it, without a check that it leads to a live
    // scope.
    scope = p->paramScope().id();
    return kDone;
}

int TsFwXParam::databaseParamMgr(TsDbObjectId& mgr, TsDbDatabase* db) const
{
    if (db == nullptr)
        return kBadArgument;
    mgr = TsFwAppl::getParamMgr(db).id();
    return kDone;
}

int TsFwXParam::paramMgr(const TsDbObjectId& param, TsDbObjectId& mgr) const
{
    const TsFwParam* p = readParam(param);
    if (p == nullptr)
        return kBadArgument;
    mgr = p->paramMgr().id();
    return kDone;
}

int TsFwXParam::name(const TsDbObjectId& param, std::string& out) const
{
    const TsFwParam* p = readParam(param);
    if (p == nullptr)
        return kBadArgument;
    out = p->name();
    return kDone;
}

int TsFwXParam::validateName(const char* name) const
{
    if (name == nullptr)
        return kBadArgument;
    // Needs no parameter or database; a rejected name gives 1000, a null pointer 1008.
    return TsFwParam::validateName(name) == Fw::eOk ? kDone : kFailed;
}

int TsFwXParam::valueString(const TsDbObjectId& param, std::string& out) const
{
    const TsFwParam* p = readParam(param);
    if (p == nullptr)
        return kBadArgument;
    out = p->valueString();
    return kDone;
}

std::string TsFwXParam::getComment(const TsDbObjectId& param) const
{
    const TsFwParam* p = readParam(param);
    // An empty string can mean an empty comment or an id that is no parameter.
    return p != nullptr ? p->getComment() : std::string();
}

int TsFwXParam::setComment(const TsDbObjectId& param, const char* comment) const
{
    return withParam(param, [&](TsFwParam& p) {
        // A null pointer is taken as an empty comment and is not refused, unlike null text
        // elsewhere in this class.
        p.setComment(comment != nullptr ? comment : "");
        return kDone;
    });
}
