/*
 * Gives a drawing named parameters whose values come from expression texts. A text is parsed into
 * a reference-counted tree, the names in it are looked up through the parameter manager, and the
 * parameters they name are connected as graph predecessors, so that a later compute can evaluate
 * the tree from their stored results. Parsing and evaluation share three pieces of state: the
 * current parameter, the FwExpr error state and the manager's lookup scope. The scope has to be
 * entered before names are looked up, and the error state has to be cleared after a failure.
 * Replication, restore and audit rewrite the text itself and then reconnect or disconnect the
 * inputs to match.
 */
#include "params/TsFwParam.h"
#include "params/ParamStatus.h"
#include "params/TsFwExprTree.h"
#include "params/TsFwParamDbContext.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "src/ExprContext.h"
#include "src/ExprParser.h"

#include "app/FwObjectUtil.h"
#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/CharClass.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeContext.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

FW_DEFINE_DATABASE(TsFwParam, TsFwDepNode, "PARAM")

namespace {

// The parameter whose manager answers the names met in a parse or evaluation. While it is null no
// name resolves and printHeader prints nothing.
TsFwParam* gCurrentParam = nullptr;
// How many evaluateHead calls are running inside one another; the shared error state is cleared
// when this falls back to 0.
int gEvaluationDepth = 0;
// A drawing file older than this has its user-defined flags derived from the names in dwgInFields.
const TsFwVersion kUserFlagSaved(4, 0, 0, 1);

// Looks at an object as a T without opening it for write. The result is null for an object of
// another class, so callers also use it as a type test.
template <class T>
T* peek(const TsDbObjectId& id)
{
    return T::cast(tsmePeekObject(id));
}

// Sets the current parameter for the span of a parse or evaluation, unless an
// outer one is set.
class CurrentParam {
public:
    // Only the outermost instance sets the pointer, and only that one clears it. Names in a nested
    // parse therefore resolve through the outer parameter's manager.
    explicit CurrentParam(TsFwParam* p) : mSet(gCurrentParam == nullptr)
    {
        if (mSet)
            gCurrentParam = p;
    }
    ~CurrentParam()
    {
        if (mSet)
            gCurrentParam = nullptr;
    }

private:
    bool mSet;
};

// Points the manager at the scope in which names are looked up next. The manager keeps this
// setting after the call, so each user sets it again before relying on it. It is compared first so
// that the manager is opened for write only when the scope changes.
void setLookup(const DbRef<TsFwParamMgr>& mgr, const DbRef<TsFwParamScope>& scope)
{
    if (mgr.isNull())
        return;
    const TsFwParamMgr* m = peek<TsFwParamMgr>(mgr.id());
    if (m == nullptr || m->lookupScope().id() == scope.id())
        return;
    TsMeWriteAccess access(mgr.id());
    if (auto* w = TsFwParamMgr::cast(access.object()))
        w->setLookupScope(scope);
}

DbRef<TsFwParamMgr> mgrOfDatabase(TsDbDatabase* db)
{
    return db != nullptr ? TsFwAppl::getParamMgr(db) : DbRef<TsFwParamMgr>();
}

// Erases a parameter made by a failed `make` (it is open for write here).
void discard(TsFwParam* p)
{
    // Erasing runs subErase, which takes the name out of the scope unless mParamScope has been set
    // to null beforehand.
    p->erase();
    p->close();
    // A leftover error would keep reportError silent for the next expression.
    FwExpr::state().errState = 0;
}

} // namespace

namespace FwExpr {

// The one state shared by every parse and evaluation, created at the first call.
State& state()
{
    static State s;
    return s;
}

std::string message(int n, const char* defaultText) { return messageOrDefault(defaultText, 108, n); }

// Only the first error is told: until errState is cleared, later ones are dropped. With
// suppressMsg set nothing is printed but the error is still recorded. The result is 0, so that a
// caller can return it as its value.
int reportError(const std::string& text)
{
    if (state().errState != 0)
        return 0;
    if (state().suppressMsg == 0) {
        printHeader();
        tsutPrintf(message(20, "\n%s").c_str(), text.c_str());
    }
    state().errState = 1;
    return 0;
}

void printHeader()
{
    if (gCurrentParam == nullptr)
        return;
    const std::string name = gCurrentParam->name().empty() ? message(23, "Unknown") : gCurrentParam->name();
    tsutPrintf(message(24, "\nEvaluating parameter <%s>...").c_str(), name.c_str());
}

void warn(const std::string& text) { tsutPrintf("%s", text.c_str()); }

// Turns infinity and NaN into a reported error and the value 0. A product such as 1e308 * 10
// overflows to infinity and ends here.
double finiteOrReport(double v)
{
    if (std::isfinite(v))
        return v;
    return reportError(message(25, "\nThe result is not a finite number."));
}

namespace {
// Finds the parameter of a name in whatever lookup scope the current parameter's manager has at
// that moment, so enterScope or setLookup has to come first.
const TsFwParam* resolve(const std::string& name)
{
    if (gCurrentParam == nullptr)
        return nullptr;
    const TsFwParamMgr* mgr = peek<TsFwParamMgr>(gCurrentParam->paramMgr().id());
    if (mgr == nullptr)
        return nullptr;
    return peek<TsFwParam>(mgr->lookup(name).id());
}
} // namespace

// Hands back the name as the found parameter spells it, which may differ from the typed text;
// spelled is left alone when nothing is found.
bool resolveName(const std::string& name, std::string* spelled)
{
    const TsFwParam* p = resolve(name);
    if (p == nullptr)
        return false;
    *spelled = p->name();
    return true;
}

// Reads the input's stored result and evaluates nothing, so inputs must be computed before their
// users. The result is false when the input's last evaluation failed, although value has then been
// written too.
bool resolveValue(const std::string& name, double* value)
{
    const TsFwParam* p = resolve(name);
    return p != nullptr && p->getResult(*value) == Fw::eOk;
}

} // namespace FwExpr

// Only stores the text. The tree is built by expandExpression, at the latest when evaluateHead
// needs it.
TsFwParam::TsFwParam(const std::string& name, const std::string& expression, const DbRef<TsFwParamScope>& scope)
    : mName(name), mParamScope(scope), mValueString(expression)
{}

// The tree is not taken along: each parameter releases its own, and the copy parses the copied
// text when it is first evaluated.
TsFwParam::TsFwParam(const TsFwParam& other)
    : TsFwDepNode(), mName(other.mName), mParamMgr(other.mParamMgr), mParamScope(other.mParamScope),
      mValueString(other.mValueString), mComment(other.mComment), mValue(other.mValue), mErrorState(other.mErrorState),
      mScaleFlag(other.mScaleFlag), mResultStatus(other.mResultStatus)
{
    TsFwDepNode::copyFields(const_cast<TsFwParam*>(&other));
}

TsFwParam::~TsFwParam() { clearHead(); }

TsFwParam* TsFwParam::currentParam() { return gCurrentParam; }

// Gives up this parameter's reference to the tree. With mHead null the next evaluateHead parses
// mValueString again, so this is also how a changed text takes effect.
void TsFwParam::clearHead()
{
    if (mHead)
        mHead->release();
    mHead = nullptr;
}

DbRef<TsFwParamMgr> TsFwParam::resolvingMgr() const
{
    // A manager left out of a damaged drawing gave way to the drawing's new one.
    const auto* mgr = peek<TsFwParamMgr>(mParamMgr.id());
    if (mgr != nullptr && !mgr->isErased())
        return mParamMgr;
    // A temporary parameter is in no database, so the database of its scope stands in.
    return mgrOfDatabase(database() ? database() : mParamScope.id().database());
}

// Needed before names are parsed or looked up, because parameters of other scopes share the
// manager and move its lookup scope.
void TsFwParam::enterScope() const { setLookup(resolvingMgr(), mParamScope); }

// Parses mValueString into mHead and returns 1. On failure it returns 0 with mHead null and
// mErrorState not 0, and leaves the shared errState for the caller to clear. The caller also sets
// the lookup scope beforehand.
int TsFwParam::expandExpression(int lenient)
{
    CurrentParam current(this);
    clearHead();
    std::string assigned;
    TsFwExprTree* tree = FwExpr::parseExpression(mValueString, lenient != 0, &assigned);
    if (FwExpr::state().errState != 0 || tree == nullptr) {
        // A missing tree without a recorded error still counts as error 1, so that evaluateHead
        // does not take the parse for a success.
        mErrorState = FwExpr::state().errState != 0 ? FwExpr::state().errState : 1;
        if (tree)
            tree->release();
        return 0;
    }
    mErrorState = 0;
    mHead = tree;
    // The parser may hand back a text of its own; it replaces the stored one, so that later
    // comparisons and the saved drawing use it.
    if (!assigned.empty())
        mValueString = assigned;
    return 1;
}

// Evaluates the tree, parsing the text first when there is none, and returns 1 on success. After a
// failed parse or a result that is not finite, out is 0; a caller that wants to keep an earlier
// value passes a local variable, as compute does.
int TsFwParam::evaluateHead(double& out)
{
    ++gEvaluationDepth;
    mErrorState = 0;
    if (mHead == nullptr)
        expandExpression(1);
    if (mErrorState != 0 || mHead == nullptr) {
        out = 0.0;
    } else {
        CurrentParam current(this);
        out = FwExpr::finiteOrReport(mHead->evaluate());
        // Read after finiteOrReport, which may itself have recorded an error.
        mErrorState = FwExpr::state().errState;
    }
    // An inner evaluation leaves the error for the outer one to see; only the outermost clears it.
    if (--gEvaluationDepth == 0)
        FwExpr::state().errState = 0;
    return mErrorState == 0 ? 1 : 0;
}

// Evaluates a text without creating a parameter in the drawing: the temporary one lives on the
// stack. Parse failure, a name that is not found and evaluation failure have separate statuses,
// and out is written only on success. The manager's lookup scope stays on the given scope
// afterwards.
Fw::Status TsFwParam::evaluate(double& out, const std::string& expression, const DbRef<TsFwParamScope>& scope)
{
    TsFwParam temp(messageOrDefault("NAMELESS", 110, 1), expression, scope);
    // With no scope given, names are looked up in whatever scope the working drawing's manager
    // already has.
    if (scope.isNull()) {
        temp.mParamMgr = mgrOfDatabase(TsMeService::currentDoc().workingDatabase());
    } else {
        temp.mParamMgr = mgrOfDatabase(scope.id().database());
        setLookup(temp.mParamMgr, scope);
    }
    FwExpr::KeepUnknownNames keep;
    if (!temp.expandExpression(0)) {
        FwExpr::state().errState = 0;
        return FwParamStatus::eParseFailed;
    }
    std::set<std::string> names;
    temp.mHead->collectNames(names);
    const TsFwParamMgr* mgr = peek<TsFwParamMgr>(temp.mParamMgr.id());
    // Checked before evaluating, so that an unresolved name is told as eNotFound and not as a
    // failed evaluation.
    for (const std::string& n : names) {
        if (mgr == nullptr || mgr->lookup(n).isNull()) {
            FwExpr::state().errState = 0;
            return FwParamStatus::eNotFound;
        }
    }
    double v = 0.0;
    if (!temp.evaluateHead(v)) {
        FwExpr::state().errState = 0;
        return FwParamStatus::eEvaluationFailed;
    }
    out = v;
    return Fw::eOk;
}

// Finds the parameters a text names without evaluating it. The ids are appended in the sorted
// order of the names, each name once: b + a + b gives a, then b. When a name is not found, the ids
// of the names before it are already in out.
Fw::Status TsFwParam::getInputParams(std::vector<TsDbObjectId>& out, const std::string& expression,
                                     const DbRef<TsFwParamScope>& scope)
{
    TsFwParam temp(messageOrDefault("NAMELESS", 110, 1), expression, scope);
    temp.mParamMgr = mgrOfDatabase(scope.id().database());
    setLookup(temp.mParamMgr, scope);
    FwExpr::KeepUnknownNames keep;
    if (!temp.expandExpression(0)) {
        FwExpr::state().errState = 0;
        return FwParamStatus::eParseFailed;
    }
    std::set<std::string> names;
    temp.mHead->collectNames(names);
    const TsFwParamMgr* mgr = peek<TsFwParamMgr>(temp.mParamMgr.id());
    for (const std::string& n : names) {
        const TsDbObjectId id = mgr ? mgr->lookup(n).id() : TsDbObjectId();
        if (id.isNull())
            return FwParamStatus::eNotFound;
        out.push_back(id);
    }
    return Fw::eOk;
}

// Tries the fallback text only when the first one fails; the status returned is then that of the
// second attempt.
Fw::Status TsFwParam::make(DbRef<TsFwParam>& out, const std::string& name, const DbRef<TsFwParamScope>& scope,
                           const std::string& expression, const char* fallback, TsFwParamDbContext* context)
{
    Fw::Status st = make(out, name, scope, expression, context);
    if (st != Fw::eOk && fallback != nullptr)
        st = make(out, name, scope, fallback, context);
    return st;
}

// Creates a parameter in stages: the text is tried out, the object is added to the database, its
// inputs are connected, its value is computed, and last its name goes into the scope. The out
// reference stays null unless all of them succeed.
Fw::Status TsFwParam::make(DbRef<TsFwParam>& out, const std::string& name, const DbRef<TsFwParamScope>& scope,
                           const std::string& expression, TsFwParamDbContext* context)
{
    out = DbRef<TsFwParam>();
    double probe = 0.0;
    // Tried on a temporary parameter first, so that a bad text fails before any object is added to
    // the drawing.
    if (const Fw::Status st = evaluate(probe, expression, scope); st != Fw::eOk)
        return st;
    const DbRef<TsFwParamMgr> mgr = context != nullptr ? context->getParamMgr() : mgrOfDatabase(scope.id().database());
    auto* p = new (std::nothrow) TsFwParam(name, expression, scope);
    if (p == nullptr)
        return FwParamStatus::eNoMemory;
    const bool added = context != nullptr ? p->addToDatabase(context) != nullptr
                                          : p->addToDatabase(1, mgr.id().database(), 1) != nullptr;
    if (!added) {
        // Not in the database, so it is still owned here and is deleted instead of erased.
        delete p;
        return FwParamStatus::eNoMemory;
    }
    if (p->mParamMgr.isNull())
        p->mParamMgr = mgr;
    FwExpr::KeepUnknownNames keep;
    if (!p->expandExpression(1)) {
        // A text the language does not read may still be a distance in the host's units.
        FwExpr::state().errState = 0;
        double distance = 0.0;
        char buf[64];
        if (tsutDistof(p->mValueString.c_str(), -1, &distance) == 5100 && tsutRToS(distance, 2, -1, buf) == 5100) {
            p->mValueString = buf;
            p->expandExpression(1);
        }
        if (p->mHead == nullptr) {
            discard(p);
            return FwParamStatus::eParseFailed;
        }
    }
    std::set<std::string> names;
    p->mHead->collectNames(names);
    // The lookups below must use the new parameter's own scope.
    setLookup(p->mParamMgr, scope);
    const TsFwParamMgr* m = peek<TsFwParamMgr>(p->mParamMgr.id());
    for (const std::string& n : names) {
        const TsDbObjectId input = m ? m->lookup(n).id() : TsDbObjectId();
        if (input.isNull()) {
            discard(p);
            return FwParamStatus::eNotFound;
        }
        // A connection for each name lets the graph compute the inputs before this parameter.
        if (const Fw::Status st = p->connectDepNode(DbRef__TsFwDepNode(input)); st != Fw::eOk) {
            p->close();
            return st;
        }
    }
    if (!p->evaluateHead(p->mValue)) {
        discard(p);
        return FwParamStatus::eEvaluationFailed;
    }
    Fw::Status added2 = Fw::eGenericError;
    {
        // The name goes into the scope only after parsing, connecting and evaluating have
        // succeeded. The block ends the write access to the scope before the parameter is closed.
        TsMeWriteAccess access(scope.id());
        if (auto* s = TsFwParamScope::cast(access.object()))
            added2 = s->add(DbRef<TsFwParam>(p->objectId()), p->mName);
    }
    if (added2 != Fw::eOk) {
        p->mParamScope = DbRef<TsFwParamScope>(); // not in the scope: nothing to take out
        discard(p);
        return added2;
    }
    out = DbRef<TsFwParam>(p->objectId());
    p->close();
    return Fw::eOk;
}

// Replaces the text and the input connections. The value is not computed here: mValue stays as it
// is until compute runs, which queue asks for. An empty text is refused, and a text equal to the
// present one returns at once without queueing or setting changed.
Fw::Status TsFwParam::setNewValue(const std::string& expression, int queue, int* changed)
{
    assertWriteEnabled();
    backup();
    if (expression.empty())
        return FwParamStatus::eEvaluationFailed;
    if (expression == mValueString)
        return Fw::eOk;
    // Kept so that a text refused for a cycle can be taken back.
    const std::string oldText = mValueString;
    const int oldError = mErrorState;
    mValueString = expression;
    mErrorState = 0;
    clearHead();
    mParamMgr = resolvingMgr();
    enterScope();
    FwExpr::KeepUnknownNames keep;
    if (!expandExpression(1)) {
        FwExpr::state().errState = 0;
        return FwParamStatus::eParseFailed;
    }
    std::set<std::string> names;
    mHead->collectNames(names);
    mParamMgr = resolvingMgr();
    enterScope();
    const TsFwParamMgr* mgr = peek<TsFwParamMgr>(mParamMgr.id());
    const TsFwDepMgr* graph = peek<TsFwDepMgr>(depMgrId());
    std::vector<TsDbObjectId> inputs;
    for (const std::string& n : names) {
        const TsDbObjectId id = mgr ? mgr->lookup(n).id() : TsDbObjectId();
        // A name nothing answers to gets no connection and does not refuse the text here, whereas
        // make and evaluate return eNotFound for it.
        if (id.isNull())
            continue;
        // An input closes a cycle when it is this parameter or already depends on it. With b = a *
        // 2, giving a the text b + 1 finds the path from a to b and is refused.
        const bool cycle = id == objectId() || (graph != nullptr && graph->pathExists(DbRef<TsMeDGrNode>(objectId()),
                                                                                      DbRef<TsMeDGrNode>(id), nullptr));
        if (cycle) {
            // No connection has been touched yet, so restoring the text and error state is enough;
            // the cleared tree is parsed again from the old text.
            mValueString = oldText;
            mErrorState = oldError;
            clearHead();
            return FwParamStatus::eCycle;
        }
        // Collected first and connected only after every name has passed the cycle test.
        inputs.push_back(id);
    }
    // Successors stay connected; the inputs become those the text names.
    disconnectInputs();
    for (const TsDbObjectId& id : inputs)
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(id)); st != Fw::eOk)
            return st;
    if (queue != 0) {
        queueForUpdate();
        if (changed)
            *changed = 1;
    }
    return Fw::eOk;
}

// Called once the inputs have been computed. A failed input stops it with ePredecessorsFailed
// before the value is touched; otherwise the tree is evaluated and the outcome kept in
// mResultStatus for the users of this parameter.
Fw::Status TsFwParam::compute(const TsFwComputeContext&)
{
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        const auto* in = peek<TsFwDepNode>(c.node);
        if (in != nullptr && !in->computedSuccessfully())
            return Fw::ePredecessorsFailed;
    }
    backup();
    // Set for the whole span, so that currentParam answers with this parameter; the guard inside
    // evaluateHead finds it set and leaves it alone.
    gCurrentParam = this;
    mParamMgr = resolvingMgr();
    enterScope();
    double v = 0.0;
    const bool ok = evaluateHead(v);
    // A failed evaluation keeps the last good value.
    if (ok)
        mValue = v;
    // getResult passes this on, so a failure here makes resolveValue fail for the parameters that
    // use this one.
    mResultStatus = ok ? Fw::eOk : FwParamStatus::eEvaluationFailed;
    gCurrentParam = nullptr;
    return mResultStatus;
}

// The value is written whatever the status: after a failed evaluation it is the last good one, and
// the caller must look at the status.
Fw::Status TsFwParam::getResult(double& out) const
{
    out = mValue;
    return mResultStatus;
}

// Computes this parameter and then everything that depends on it, one level of successors at a
// time. If a feeds both b and d, and b feeds d, then d is computed in the first level and again in
// the second, after b has its new value. The walk ends because the connections have no cycle. The
// statuses of the single computes are not returned.
Fw::Status TsFwParam::recursiveCompute()
{
    compute(TsFwComputeContext());
    std::vector<TsDbObjectId> frontier;
    for (const TsMeDGrConnection& c : successorConnections())
        frontier.push_back(c.node);
    std::set<TsDbObjectId> done{objectId()};
    while (!frontier.empty()) {
        std::vector<TsDbObjectId> level;
        std::set<TsDbObjectId> seen;
        // A node reached from two parents of the same level is computed once in the next.
        for (const TsDbObjectId& id : frontier)
            if (seen.insert(id).second)
                level.push_back(id);
        frontier.clear();
        for (const TsDbObjectId& id : level) {
            // Looked at before opening for write. A node that is not a parameter is skipped and
            // the walk does not go on beyond it.
            if (peek<TsFwParam>(id) == nullptr)
                continue;
            TsMeWriteAccess access(id);
            auto* p = TsFwParam::cast(access.object());
            if (p == nullptr)
                continue;
            p->compute(TsFwComputeContext());
            for (const TsMeDGrConnection& c : p->successorConnections())
                frontier.push_back(c.node);
        }
    }
    return Fw::eOk;
}

// Appends the parameters affected by this one whose names are found in the given scope. Without a
// graph or a scope nothing is added and the status is still eOk.
Fw::Status TsFwParam::getDependentParams(std::vector<TsDbObjectId>& out, const DbRef<TsFwParamScope>& scope) const
{
    const TsFwDepMgr* graph = peek<TsFwDepMgr>(depMgrId());
    const TsFwParamScope* s = peek<TsFwParamScope>(scope.id());
    if (graph == nullptr || s == nullptr)
        return Fw::eOk;
    TsMeDGrNodeTsMeDbRefArray seed, affected;
    seed.append(DbRef<TsMeDGrNode>(objectId()));
    graph->findAffectedNodes(seed, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
    for (int i = 0; i < affected.length(); ++i) {
        const TsFwParam* p = peek<TsFwParam>(affected[i].id());
        if (p != nullptr && p != this && !s->lookup(p->name()).isNull())
            out.push_back(affected[i].id());
    }
    return Fw::eOk;
}

// Renames the parameter in its scope and then in the texts of the parameters that use it. Only an
// empty name is refused here; the spelling rules are those of validateName.
Fw::Status TsFwParam::setName(const std::string& name)
{
    if (name.empty())
        return FwParamStatus::eEvaluationFailed;
    assertWriteEnabled();
    backup();
    // Collected before the users are rewritten, because rewriting a text disconnects and
    // reconnects its inputs and so changes the successor list.
    std::vector<TsDbObjectId> users;
    for (const TsMeDGrConnection& c : successorConnections())
        if (peek<TsFwParam>(c.node) != nullptr)
            users.push_back(c.node);
    const std::string oldName = mName;
    {
        TsMeWriteAccess access(mParamScope.id());
        auto* s = TsFwParamScope::cast(access.object());
        // Renamed in its place: a refused name leaves the parameter as it was.
        if (s == nullptr || s->rename(DbRef<TsFwParam>(objectId()), mName, name) != Fw::eOk)
            return Fw::eGenericError;
    }
    // Must be set before the users are rewritten: their new texts are parsed again, and the parser
    // takes the spelling from this name.
    mName = name;
    for (const TsDbObjectId& id : users) {
        TsMeWriteAccess access(id);
        if (auto* p = TsFwParam::cast(access.object()))
            p->renameUsedParam(oldName, name);
    }
    return Fw::eOk;
}

// Rewrites the tree with the new name, prints it and hands the text to setNewValue, which parses
// and connects it again and queues the update.
Fw::Status TsFwParam::renameUsedParam(const std::string& from, const std::string& to)
{
    enterScope();
    if (mHead == nullptr && !expandExpression(0)) {
        FwExpr::state().errState = 0;
        clearHead();
        return FwParamStatus::eParseFailed;
    }
    // The tree holds names as their parameters spell them; compare by key.
    std::string key = from;
    FwExpr::lowerCaseExpression(key);
    std::string spelled = from;
    // Leaves print the spelling of the parameter they found at parse time.
    std::set<std::string> names;
    mHead->collectNames(names);
    for (const std::string& n : names) {
        std::string k = n;
        if (FwExpr::lowerCaseExpression(k) == key)
            spelled = n;
    }
    // A tree of one leaf has no parent node in which to swap it, so the head itself is replaced.
    if (mHead->isLeaf()) {
        mHead->release();
        mHead = new TsFwExprName(to);
    } else {
        mHead->renameLeaves(spelled, to);
    }
    return setNewValue(mHead->text(), 1, nullptr);
}

// Puts the expression of another parameter in place of its name, so that this one no longer
// depends on it. If b is a + 1 and the text here is b * 2, the result is (a + 1) * 2. The new text
// goes through setNewValue, which also connects the inputs it now names.
Fw::Status TsFwParam::replaceParamWithExpression(const DbRef<TsFwParam>& used)
{
    if (mHead == nullptr) {
        enterScope();
        expandExpression(0);
        FwExpr::state().errState = 0;
        if (mHead == nullptr)
            return FwParamStatus::eEvaluationFailed;
    }
    TsMeWriteAccess access(used.id());
    auto* p = TsFwParam::cast(access.object());
    if (p == nullptr)
        return FwParamStatus::eEvaluationFailed;
    p->enterScope();
    if (p->mHead == nullptr)
        p->expandExpression(0);
    FwExpr::state().errState = 0;
    if (p->mHead == nullptr)
        return FwParamStatus::eEvaluationFailed;
    // The parentheses keep the inserted expression together: without them the example would read a
    // + 1 * 2. A single name or number needs none.
    TsFwExprTree* r = p->mHead->isLeaf() ? p->mHead : new TsFwExprParen(p->mHead);
    // The tree changes owner. The other parameter keeps its text and parses it again when it is
    // next evaluated.
    p->mHead = nullptr;
    // The whole text here is a single leaf, so the inserted tree becomes the head and its
    // reference passes to mHead.
    if (mHead->isLeaf()) {
        mHead->release();
        mHead = r;
    } else {
        // Each placement takes its own reference; the one `r` came with is dropped after.
        mHead->replaceLeaves(p->name(), r);
        r->release();
    }
    enterScope();
    return setNewValue(mHead->text(), 1, nullptr);
}

void TsFwParam::disconnectInputs()
{
    // The ids are copied first, because each disconnect changes the list that would otherwise be
    // walked.
    std::vector<TsDbObjectId> old;
    for (const TsMeDGrConnection& c : predecessorConnections())
        old.push_back(c.node);
    for (const TsDbObjectId& id : old)
        disconnectDirectPredecessor(DbRef<TsMeDGrNode>(id));
}

void TsFwParam::setComment(const std::string& comment)
{
    assertWriteEnabled();
    backup();
    mComment = comment;
}

void TsFwParam::setUserDefined(int on)
{
    if (on)
        setFlagBitOn(kUserDefined);
    else
        setFlagBitOff(kUserDefined);
}

// Replaces the expression by a number, so the parameter loses its inputs: a value of 10 scaled by
// 25.4 gets the text 254.000000. Nothing happens unless the scale flag is set, and a product that
// is not finite leaves everything unchanged, also with eOk.
Tsrn::ErrorStatus TsFwParam::scale(double factor)
{
    if (mScaleFlag == 0)
        return Tsrn::eOk;
    const double v = mValue * factor;
    if (!std::isfinite(v))
        return Tsrn::eOk;
    // The largest double printed with %f has 309 digits before the point, which fits together with
    // the sign and six decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", v);
    setNewValue(buf, 1, nullptr);
    // Evaluated at once, since setNewValue only queues. The value is read back from the printed
    // text and so carries its six decimals.
    evaluateHead(mValue);
    return Tsrn::eOk;
}

// True for c or d in either case followed by a digit: d12 and C3 are such names, depth and d are
// not. What comes after the digit is not looked at.
bool TsFwParam::internallyDefinedName(const std::string& name)
{
    if (name.size() < 2)
        return false;
    const int c = static_cast<unsigned char>(name[0]);
    return !isLeadByte(c) && (c == 'c' || c == 'C' || c == 'd' || c == 'D') && name[1] >= '0' && name[1] <= '9';
}

// Accepts a letter followed by letters, digits and underscores, so a_2 passes while 2a, _a and the
// generated form d1 are refused. Two-byte characters and seven-character escapes count as letters
// in any position.
Fw::Status TsFwParam::validateName(const std::string& name)
{
    if (name.empty() || internallyDefinedName(name))
        return FwParamStatus::eInvalidName;
    const auto escapeAt = [&](std::size_t i) {
        // The length is tested first, so that the indexing below stays inside the text. An escape
        // is a backslash, U or M, a plus sign and four hexadecimal digits in upper case, as in
        // \U+00E9.
        if (i + 7 > name.size() || name[i] != '\\' || (name[i + 1] != 'U' && name[i + 1] != 'M') || name[i + 2] != '+')
            return false;
        for (std::size_t k = i + 3; k < i + 7; ++k)
            if (!((name[k] >= '0' && name[k] <= '9') || (name[k] >= 'A' && name[k] <= 'F')))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < name.size();) {
        const int c = static_cast<unsigned char>(name[i]);
        if (isLeadByte(c)) {
            // A lead byte needs its second byte; a name that ends in the middle of a character is
            // refused.
            if (i + 1 >= name.size() || name[i + 1] == 0)
                return FwParamStatus::eInvalidName;
            i += 2;
        } else if (escapeAt(i)) {
            i += 7;
        } else if (i == 0 ? isAlphaChar(c) : (isAlnumChar(c) || c == '_')) {
            ++i;
        } else {
            return FwParamStatus::eInvalidName;
        }
    }
    std::string key = name;
    FwExpr::lowerCaseExpression(key);
    // Two words from the message file are reserved; the name is compared in lower case, so they
    // are refused however they are typed.
    if (key == TsFwAppl::getMessage(4316) || key == TsFwAppl::getMessage(4317))
        return FwParamStatus::eInvalidName;
    return Fw::eOk;
}

std::string TsFwParam::printNumber(double v)
{
    // The shortest text that reads back as the value; between 1e-4 and 1e15 without
    // an exponent, as a user writes it (10, not 1e+01).
    const bool plain = std::fabs(v) >= 1e-4 && std::fabs(v) < 1e15;
    char buf[64];
    // Tries more digits until the text reads back equal, and 17 digits are enough for any finite
    // double. For 10 the first try gives 1e+01, which is refused for its exponent, and the second
    // gives 10. 1e15 is outside the plain range and stays 1e+15.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v && !(plain && std::strchr(buf, 'e') != nullptr))
            break;
    }
    return buf;
}

namespace {
// True when the whole text reads as one number.
bool isNumber(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // Blanks after the number are allowed, anything else is not: 12 followed by a space is a
    // number, 12mm is not.
    while (end != nullptr && *end != 0 && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    return end != nullptr && *end == 0 && end != text.c_str();
}

// A leaf that prints a given text: the replacement of a name in a rewritten tree.
class TextLeaf : public TsFwExprNumber {
public:
    // The value 0.0 does not matter, because a tree holding such leaves is only printed; the
    // printed text is parsed afresh for evaluation.
    explicit TextLeaf(const std::string& text) : TsFwExprNumber(0.0, text) {}
};
} // namespace

namespace {
// The replication a partial evaluation runs for: a name of a parameter that
// was copied along into the target scope stays symbolic as the copy's name.
struct ReplicationContext {
    // Null outside a replication; then no name is treated as copied along.
    const DGrNodeResolveDb* resolver = nullptr;
    TsDbObjectId target;
};
// Kept outside the parameter list so that the recursive calls of partialValueEvalation see the
// same replication.
ReplicationContext gReplication;

class ReplicationScope {
public:
    // Saves the context it replaces, so that a replication started inside another hands the outer
    // one its context back.
    ReplicationScope(const DGrNodeResolveDb* resolver, const TsDbObjectId& target) : mSaved(gReplication)
    {
        gReplication = {resolver, target};
    }
    ~ReplicationScope() { gReplication = mSaved; }
    ReplicationScope(const ReplicationScope&) = delete;
    ReplicationScope& operator=(const ReplicationScope&) = delete;

private:
    ReplicationContext mSaved;
};
} // namespace

// Rewrites a text of the source scope so that it can stand in another scope. Names of parameters
// copied along become the names of the copies, names found only in the global scope stay, and
// other local names are replaced by their number or by their own rewritten text. With w = 10 local
// and G global, w * 2 becomes 20, while w * 2 + G becomes 10 * 2 + G with G added to inputs. A
// text that gives no tree is returned unchanged.
std::string TsFwParam::partialValueEvalation(const std::string& text, const DbRef<TsFwParamScope>& source,
                                             const DbRef<TsFwParamScope>& global,
                                             std::vector<TsDbObjectId>& inputs) const
{
    const DGrNodeResolveDb* resolver = gReplication.resolver;
    const TsDbObjectId target = gReplication.target;
    TsFwParam temp(messageOrDefault("NAMELESS", 110, 1), text, source);
    temp.mParamMgr = mgrOfDatabase(source.id().database());
    setLookup(temp.mParamMgr, source);
    const int savedMsg = FwExpr::state().suppressMsg;
    // A text that does not parse is not an error here, so nothing is printed; the message setting
    // and the error state are put back after the parse.
    FwExpr::state().suppressMsg = 1;
    temp.expandExpression(1);
    FwExpr::state().suppressMsg = savedMsg;
    FwExpr::state().errState = 0;
    if (temp.mHead == nullptr)
        return text;
    std::set<std::string> names;
    temp.mHead->collectNames(names);
    const auto* g = TsFwParamScope::cast(tsmePeekObject(global.id()));
    const auto* l = TsFwParamScope::cast(tsmePeekObject(source.id()));
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(temp.mParamMgr.id()));
    // Stays true while every name has come down to a number; only then is the result folded into
    // one number at the end.
    bool allNumeric = true;
    bool changed = false;
    for (const std::string& n : names) {
        const TsDbObjectId gid = g ? g->lookup(n).id() : TsDbObjectId();
        const TsDbObjectId lid = l ? l->lookup(n).id() : TsDbObjectId();
        std::string replacement = n;
        // A parameter copied along is named by its copy, so that the copy's
        // expression keeps following it.
        const TsDbObjectId rid = resolver != nullptr && !lid.isNull()
                                     ? resolver->refNewNode(DbRef<TsMeDGrNode>(lid), 1).id()
                                     : TsDbObjectId();
        const TsFwParam* replica = rid.isNull() || rid == lid ? nullptr : TsFwParam::cast(tsmePeekObject(rid));
        // The copy is used only when it already lives in the target scope under a name; otherwise
        // the name is treated as an ordinary one below.
        if (replica != nullptr && replica->mParamScope.id() == target && !replica->mName.empty()) {
            replacement = replica->mName;
            inputs.push_back(rid);
            // A symbolic name must survive in the text, so the result may not be folded.
            allNumeric = false;
        } else if (lid.isNull() && !gid.isNull()) {
            inputs.push_back(gid);
            allNumeric = false;
        } else {
            const TsFwParam* p = mgr ? TsFwParam::cast(tsmePeekObject(mgr->lookup(n).id())) : nullptr;
            if (p == nullptr) {
                // An unknown name stays in the text as it is and prevents folding.
                allNumeric = false;
                continue;
            }
            if (isNumber(p->valueString())) {
                replacement = p->valueString();
            } else {
                TsFwParam* saved = gCurrentParam;
                // Cleared so that the inner temporary parameter becomes the current one for its
                // own parse; the outer one is put back right after.
                gCurrentParam = nullptr;
                const std::string inner = partialValueEvalation(p->valueString(), source, global, inputs);
                gCurrentParam = saved;
                // Parentheses keep the inner text together: if w is G + 1, then w * 2 becomes (G +
                // 1) * 2.
                replacement = "(" + inner + ")";
                allNumeric = allNumeric && isNumber(inner);
            }
        }
        // Names are replaced as whole leaves of the tree, never inside a longer name.
        if (replacement == n)
            continue;
        changed = true;
        TextLeaf* leaf = new TextLeaf(replacement);
        if (temp.mHead->isLeaf()) {
            temp.mHead->release();
            temp.mHead = leaf;
        } else {
            temp.mHead->replaceLeaves(n, leaf);
            leaf->release();
        }
    }
    // A text left as it was keeps its own spelling.
    const std::string result = changed ? temp.mHead->text() : text;
    if (!allNumeric)
        return result;
    // Folds a purely numeric text, such as 10 * 2 to 20; when that evaluation fails the unfolded
    // text is returned.
    double v = 0.0;
    return evaluate(v, result, source) == Fw::eOk ? printNumber(v) : result;
}

// Asks the user for the name of a parameter to use instead of the given node. A cancelled prompt
// or a name that is not found leaves out on the given node, and the return value is 0 in each
// case.
int TsFwParam::getEquivalentNode(DGrNodeResolveDb*, const DbRef__TsFwDepNode& node, DbRef__TsFwDepNode* out)
{
    if (out == nullptr)
        return 0;
    *out = node;
    const TsFwParam* given = peek<TsFwParam>(node.id());
    char prompt[600];
    std::snprintf(prompt, sizeof prompt, TsFwAppl::getMessage(1263).c_str(), given ? given->name().c_str() : "");
    char answer[512] = {};
    if (tsedGetStringB(1, prompt, answer, sizeof answer) != TSRT_NORM)
        return 0;
    const auto* mgr = peek<TsFwParamMgr>(TsFwAppl::getParamMgr(TsMeService::currentDoc().workingDatabase()).id());
    const TsDbObjectId found = mgr != nullptr ? mgr->lookup(answer).id() : TsDbObjectId();
    if (found.isNull())
        tsutPrintf("%s", TsFwAppl::getMessage(1264).c_str());
    else
        *out = DbRef__TsFwDepNode(found);
    return 0;
}

// Completes the copy made by the base class: its manager, name, scope, text, value and input
// connections. Within one scope the text is taken over or made to follow the source; in another
// scope it is rewritten to what can be resolved there. Nothing is done when the base class fails
// or gives back this same node.
int TsFwParam::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const
{
    const int status = TsFwDepNode::replicateNode(resolver, db, out);
    if (status != 0 || out.id() == objectId())
        return status;
    // The copy stays in this parameter's scope unless the resolver refers to a part that can be
    // opened, whose scope is then the target.
    DbRef<TsFwParamScope> target = mParamScope;
    auto* dep = dynamic_cast<DepResolverDb*>(resolver);
    if (dep != nullptr)
        if (DbRef<TsFwPart> part(dep->refPart().id(), TsDb::kForRead); part.isOpen())
            target = part->paramScope();
    TsMeWriteAccess access(out.id());
    auto* copy = TsFwParam::cast(access.object());
    if (copy == nullptr)
        return TsMe::eFail;
    // Taken from the copy's own database, which may be another drawing.
    copy->mParamMgr = mgrOfDatabase(copy->database());
    copy->mErrorState = mErrorState;
    copy->mResultStatus = mResultStatus;
    copy->mComment = mComment;
    copy->mValue = mValue;
    if (isUserDefined())
        copy->setUserDefined(1);
    {
        TsMeWriteAccess scopeAccess(target.id());
        auto* s = TsFwParamScope::cast(scopeAccess.object());
        if (s == nullptr)
            return TsMe::eFail;
        // A parameter the user named keeps its name in another part's scope
        // where the name is free: what names it (a design table's sheet)
        // finds it there. A written-out drawing keeps the generated names
        // too: its sketch dimensions name their parameters as the source's do.
        const TsDb::DeepCloneType kind = TsFwEditorReactor::dcContext();
        const bool writtenOut = TsFwEditorReactor::dcInProgress() != 0 &&
                                (kind == TsDb::kDcWblock || kind == TsDb::kDcWblkObjects) &&
                                internallyDefinedName(mName);
        // Within the same scope the name is already in use by the source, so a new one is
        // generated; the name is kept only in another scope where nothing has it.
        const bool keep = target.id() != mParamScope.id() && (validateName(mName) == Fw::eOk || writtenOut) &&
                          s->lookup(mName).isNull();
        copy->mName = keep ? mName : s->getNextName();
    }
    copy->mParamScope = target;
    std::vector<TsDbObjectId> inputs;
    if (target.id() == mParamScope.id()) {
        // With the flag set the text of the copy is the name of the source, so the copy follows
        // the source instead of repeating its expression.
        if (dep != nullptr && dep->bDoDependentParameterFlag() != 0) {
            copy->mValueString = mName;
            inputs.push_back(objectId());
        } else {
            copy->mValueString = mValueString;
        }
    } else {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(copy->mParamMgr.id()));
        const DbRef<TsFwParamScope> global = mgr ? mgr->globalScope() : DbRef<TsFwParamScope>();
        const auto* g = TsFwParamScope::cast(tsmePeekObject(global.id()));
        const auto* src = TsFwParamScope::cast(tsmePeekObject(mParamScope.id()));
        const TsFwParam* whole = g ? TsFwParam::cast(tsmePeekObject(g->lookup(mValueString).id())) : nullptr;
        // The whole text is the name of a global parameter and no local parameter of that name
        // hides it, so it is kept and the copy takes the global value.
        if (whole != nullptr && (src == nullptr || src->lookup(mValueString).isNull())) {
            copy->mValueString = mValueString;
            copy->mValue = whole->mValue;
            inputs.push_back(whole->objectId());
        } else if (!isNumber(mValueString)) {
            {
                const ReplicationScope replication(resolver, target.id());
                copy->mValueString = partialValueEvalation(mValueString, mParamScope, global, inputs);
            }
            // Evaluated where the copy lives: its text may name the copies made
            // before it in the target scope.
            double v = 0.0;
            if (evaluate(v, copy->mValueString, target) == Fw::eOk)
                copy->mValue = v;
        } else {
            // Printed so that it reads back as the same value.
            copy->mValueString = printNumber(mValue);
        }
    }
    // The connections are rebuilt from the inputs gathered above, whatever the copy came with.
    copy->disconnectInputs();
    // The same input can be gathered twice: w + G with w = G * 2 collects G once for each text. It
    // is connected only once.
    for (const TsDbObjectId& id : inputs)
        if (copy->predecessorConnections().end() ==
            std::find_if(copy->predecessorConnections().begin(), copy->predecessorConnections().end(),
                         [&](const TsMeDGrConnection& c) { return c.node == id; }))
            if (const Fw::Status st = copy->connectDepNode(DbRef__TsFwDepNode(id)); st != Fw::eOk)
                return st;
    TsMeWriteAccess scopeAccess(target.id());
    auto* s = TsFwParamScope::cast(scopeAccess.object());
    if (s == nullptr)
        return TsMe::eFail;
    return s->add(DbRef<TsFwParam>(copy->objectId()), copy->mName);
}

DbRef__TsFwPart TsFwParam::part() const
{
    const TsFwParamScope* s = peek<TsFwParamScope>(mParamScope.id());
    return s != nullptr ? DbRef__TsFwPart(s->part().id()) : DbRef__TsFwPart();
}

// A parameter the user defined is kept even when the base class would let it be purged.
int TsFwParam::isPurgable() const { return isUserDefined() ? 0 : TsFwDepNode::isPurgable(); }

TsMeObject* TsFwParam::addToDatabase(TsMeDatabaseContext* ctx)
{
    if (TsFwDepNode::addToDatabase(ctx) == nullptr)
        return nullptr;
    // The manager of the context comes first; the database's own is used when the context is of
    // another kind or has none.
    if (auto* pc = dynamic_cast<TsFwParamDbContext*>(ctx); pc != nullptr && !pc->getParamMgr().isNull())
        mParamMgr = pc->getParamMgr();
    else
        mParamMgr = mgrOfDatabase(database());
    return this;
}

TsFwDepNode* TsFwParam::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    if (TsFwDepNode::addToDatabase(persistence, db, flag) == nullptr)
        return nullptr;
    mParamMgr = mgrOfDatabase(database());
    return this;
}

// The order of these fields is the file format: dwgInFields must read them in the same order. The
// tree is not written, since it can be parsed from the text again.
Tsrn::ErrorStatus TsFwParam::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwObjectUtil::filesOwnFields(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    mParamMgr.dwgOutFields(filer);
    mParamScope.dwgOutFields(filer);
    MeUtil::writeTsMeString(filer, mName);
    MeUtil::writeTsMeString(filer, mValueString);
    MeUtil::writeTsMeString(filer, mComment);
    filer->writeDouble(mValue);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParam::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgInFields(filer);
    if (es != Tsrn::eOk || !FwObjectUtil::filesOwnFields(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // The present tree belongs to the text about to be replaced.
    clearHead();
    mParamMgr.dwgInFields(filer);
    mParamScope.dwgInFields(filer);
    MeUtil::readTsMeString(filer, mName);
    MeUtil::readTsMeString(filer, mValueString);
    MeUtil::readTsMeString(filer, mComment);
    double v = 0.0;
    filer->readDouble(&v);
    // A damaged value never enters: the parameter computes it again.
    mValue = std::isfinite(v) ? v : 0.0;
    // In such an old file each parameter whose name does not have the generated form, c or d and a
    // digit, is taken as defined by the user.
    if (filer->filerType() == TsDb::kFileFiler && TsFwAppl::getDatabaseVersion(database()) < kUserFlagSaved &&
        !internallyDefinedName(mName))
        setUserDefined(1);
    return filer->filerStatus();
}

// Finds the inputs from the text and not from the graph, so it also tells of names that have no
// connection. The text is parsed into a separate tree, which leaves mHead alone, and names that
// are not found are left out. The lookup scope is then this parameter's.
std::vector<TsDbObjectId> TsFwParam::textInputs() const
{
    std::vector<TsDbObjectId> out;
    enterScope();
    const int saved = FwExpr::state().suppressMsg;
    FwExpr::state().suppressMsg = 1;
    TsFwExprTree* tree = nullptr;
    {
        FwExpr::KeepUnknownNames keep;
        tree = FwExpr::parseExpression(mValueString, true, nullptr);
    }
    FwExpr::state().suppressMsg = saved;
    FwExpr::state().errState = 0;
    if (tree == nullptr)
        return out;
    std::set<std::string> names;
    tree->collectNames(names);
    tree->release();
    const TsFwParamMgr* mgr = peek<TsFwParamMgr>(resolvingMgr().id());
    for (const std::string& n : names)
        if (const TsDbObjectId id = mgr != nullptr ? mgr->lookup(n).id() : TsDbObjectId(); !id.isNull())
            out.push_back(id);
    return out;
}

// Follows the texts depth first from this parameter and returns the first way back to it, or an
// empty string. With a = b + 1 and b = a * 2 the path is a, b, a and the text is a -> b -> a.
// Members then holds this parameter twice, at the start and at the end.
std::string TsFwParam::textCycle(std::vector<TsDbObjectId>* members) const
{
    std::vector<TsDbObjectId> path{objectId()}, seen;
    const std::function<bool(const TsFwParam&)> visit = [&](const TsFwParam& p) {
        for (const TsDbObjectId& next : p.textInputs()) {
            path.push_back(next);
            if (next == objectId())
                return true;
            const TsFwParam* q = peek<TsFwParam>(next);
            // Each parameter is entered once, which also ends the walk when it meets a cycle that
            // does not pass through this one.
            if (q != nullptr && std::find(seen.begin(), seen.end(), next) == seen.end()) {
                seen.push_back(next);
                if (visit(*q))
                    return true;
            }
            // A dead end is taken off again, so that path holds only the steps from the start to
            // the present node.
            path.pop_back();
        }
        return false;
    };
    if (!visit(*this))
        return std::string();
    if (members != nullptr)
        *members = path;
    std::string text;
    for (const TsDbObjectId& id : path) {
        const TsFwParam* p = peek<TsFwParam>(id);
        text += (text.empty() ? "" : " -> ") + (p != nullptr ? p->name() : std::string("?"));
    }
    return text;
}

// Turns the parameter into a constant: a value of 12.5 leaves the text 12.5 and no inputs. The new
// text names nothing, so it can be parsed without entering the scope. Users of the parameter stay
// connected.
void TsFwParam::keepLastValue()
{
    clearHead();
    disconnectInputs();
    mValueString = printNumber(mValue);
    expandExpression(0);
    FwExpr::state().errState = 0;
}

// Checks the text after a restore, and when it does not parse or leads back to itself replaces it
// by the last value. Erased parameters, those without a scope in this same database and those with
// an empty text are left alone.
void TsFwParam::postRestore()
{
    TsFwDepNode::postRestore();
    if (isErased() || mParamScope.isNull() || mParamScope.id().database() != database() || mValueString.empty())
        return;
    enterScope();
    bool bad = false;
    {
        // Parsed as a typed text is: an illegal character is told as it is there.
        CurrentParam current(this);
        FwExpr::KeepUnknownNames keep;
        FwExpr::state().errState = 0;
        // Parsed only to see whether it is valid; the tree is released again and mHead is not
        // touched.
        TsFwExprTree* tree = FwExpr::parseExpression(mValueString, false, nullptr);
        bad = FwExpr::state().errState != 0 || tree == nullptr;
        if (tree != nullptr)
            tree->release();
        FwExpr::state().errState = 0;
    }
    std::vector<TsDbObjectId> onCycle;
    // Cycles are looked for only when the text parses, since the walk reads names from the text.
    const std::string cycle = bad ? std::string() : textCycle(&onCycle);
    if (!bad && cycle.empty())
        return;
    if (!cycle.empty())
        tsutPrintf("\nParameter %s: its expression \"%s\" would make a cycle: %s (status %d).", mName.c_str(),
                   mValueString.c_str(), cycle.c_str(), static_cast<int>(FwParamStatus::eCycle));
    else
        tsutPrintf("\nParameter %s: its expression in the drawing is not valid.", mName.c_str());
    // Called before the message below, which prints the new text.
    keepLastValue();
    tsutPrintf(" It keeps its last value %s.\n", mValueString.c_str());
    // The other parameters of the cycle keep theirs too.
    for (const TsDbObjectId& id : onCycle) {
        // The list has this parameter at both ends, and it has already been dealt with.
        if (id == objectId())
            continue;
        TsMeWriteAccess access(id);
        if (auto* p = TsFwParam::cast(access.object()); p != nullptr && !p->isErased()) {
            p->keepLastValue();
            tsutPrintf("Parameter %s keeps its last value %s.\n", p->name().c_str(), p->valueString().c_str());
        }
    }
}

// Adds its findings to those of the base class and returns the total. An expression is invalid
// when it does not parse, when one of its names is not found or when it leads back to this
// parameter. With fix set it is replaced by the last value.
int TsFwParam::doAudit(TsMeAuditReport& report, bool fix)
{
    int found = TsFwDepNode::doAudit(report, fix);
    if (mParamMgr.isNull() || mParamScope.isNull() || mParamScope.id().database() != database())
        return found;
    enterScope();
    FwExpr::state().errState = 0;
    const int saved = FwExpr::state().suppressMsg;
    // The parser stays silent because the finding goes into the audit report instead.
    FwExpr::state().suppressMsg = 1;
    bool bad = !expandExpression(0);
    if (!bad) {
        std::set<std::string> names;
        mHead->collectNames(names);
        const TsFwParamMgr* mgr = peek<TsFwParamMgr>(mParamMgr.id());
        for (const std::string& n : names)
            bad = bad || mgr == nullptr || mgr->lookup(n).isNull();
    }
    FwExpr::state().suppressMsg = saved;
    FwExpr::state().errState = 0;
    char buf[600];
    // A name no rule allows is reported; the parameter keeps it, since users' texts name it.
    if (validateName(mName) != Fw::eOk && !internallyDefinedName(mName)) {
        std::snprintf(buf, sizeof buf, "Parameter %s: the name is not valid", mName.c_str());
        report.report(buf);
        ++found;
    }
    const std::string cycle = bad ? std::string() : textCycle();
    if (!bad && cycle.empty())
        return found;
    if (!cycle.empty())
        std::snprintf(buf, sizeof buf, "Parameter %s: expression \"%s\" makes a cycle: %s", mName.c_str(),
                      mValueString.c_str(), cycle.c_str());
    else
        std::snprintf(buf, sizeof buf, "Parameter %s: expression \"%s\" is not valid", mName.c_str(),
                      mValueString.c_str());
    report.report(buf);
    ++found;
    if (fix) {
        // Keep the parameter for its users, holding its last value as a number.
        keepLastValue();
        ++report.fixed;
    }
    return found;
}

Tsrn::ErrorStatus TsFwParam::subErase(bool erasing)
{
    // The name leaves the scope only in a real erase; during an undo or an aborted transaction the
    // scope is not changed from here.
    if (erasing && !isUndoing() && !isTransactionAborting() && !mParamScope.isNull()) {
        TsMeWriteAccess access(mParamScope.id());
        if (auto* s = TsFwParamScope::cast(access.object()))
            s->remove(DbRef<TsFwParam>(objectId()), mName);
    }
    return TsFwDepNode::subErase(erasing);
}

void TsFwParam::printNodeSpecificData(std::string& out) const
{
    char buf[600];
    if (!mName.empty()) {
        std::snprintf(buf, sizeof buf, "\nName\t: %s", mName.c_str());
        out += buf;
    }
    const TsFwParamMgr* mgr = peek<TsFwParamMgr>(mParamMgr.id());
    // The null scope is told apart first; otherwise the manager decides between global and local,
    // and a local parameter is listed with its part.
    if (mParamScope.isNull()) {
        out += "\nParameter has a Null scope";
    } else if (mgr != nullptr && mgr->isGlobalScope(mParamScope)) {
        out += "\nParameter in global scope\n";
    } else {
        out += "\nParameter in local scope for part\t: " + TsFwPart::listingName(part().id()) + "\n";
    }
    TsFwDepNode::printNodeSpecificData(out);
}
