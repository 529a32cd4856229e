/*
 * Carries out the parameter and design table operations of the command on the current document. A
 * name is looked up in a scope, the global one or the active part's, and the object found is then
 * changed through a write access. Moving is copying followed by deleting, and both hand the
 * dependents of a parameter to its namesake through redirectDependantNodes; the operations on
 * whole lists pass through bulk. A table belongs to the parameter manager or to a part:
 * makeTargetTable builds and attaches it, after which the table's own update or create runs.
 * Failures travel back as status numbers, a few of which processErrorStatus turns into alerts.
 */
#include "params/KvVarsCommand.h"
#include "params/ParamStatus.h"
#include "params/TsFwDefServices.h"
#include "params/TsFwParam.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamFile.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "params/TsFwFeatureTable.h"
#include "params/TsFwParamTable.h"
#include "params/TsFwTableConflict.h"
#include "src/ExprContext.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/TsFwFeature.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <qit/CI_Command.h>
#include <qit/CI_Msg.h>
#include <tsrn/TsRnSysVars.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeAlert.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <vector>

namespace {

// Of these five numbers only kTableDriven (5094) has a message in processErrorStatus; the other
// four reach the caller without an alert.
constexpr Fw::Status eNoActivePart = static_cast<Fw::Status>(5033);
constexpr Fw::Status kTableDriven = static_cast<Fw::Status>(5094);
constexpr Fw::Status kTableLinked = static_cast<Fw::Status>(5081);
constexpr Fw::Status kNoTableLinked = static_cast<Fw::Status>(5083);
constexpr Fw::Status kNotPossible = static_cast<Fw::Status>(5096);

TsDbDatabase* current() { return TsMeService::currentDoc().workingDatabase(); }

// Whether a dimension driven by the parameter or by one computed from it refuses
// its value; the first refusal is told.
bool refusedDownstream(const TsDbObjectId& id, std::string& refusal)
{
    // The check is a hook that may be unset; without it no edit is refused on account of a
    // dimension.
    if (TsFwParam::refusedByDimension == nullptr)
        return false;
    // The edited parameter goes first, so its own refusal is the one told when several dimensions
    // object.
    std::vector<TsDbObjectId> params{id};
    if (const TsFwParam* edited = TsFwParam::cast(tsmePeekObject(id)))
        if (const auto* graph = TsFwDepMgr::cast(tsmePeekObject(edited->depMgrId()))) {
            TsMeDGrNodeTsMeDbRefArray seed, affected;
            seed.append(DbRef<TsMeDGrNode>(id));
            // The graph collects what depends on the edited node, and the loop keeps only
            // parameters and drops the node itself, which is in the list already. With pb computed
            // from pa, an edit of pa thus puts pb to the test too.
            graph->findAffectedNodes(seed, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
            for (int i = 0; i < affected.length(); ++i)
                if (affected[i].id() != id && TsFwParam::cast(tsmePeekObject(affected[i].id())) != nullptr)
                    params.push_back(affected[i].id());
        }
    for (const TsDbObjectId& p : params) {
        DbRef<TsFwParam> param(p, TsDb::kForRead);
        if (param.isOpen() && TsFwParam::refusedByDimension(*param.get(), refusal))
            return true;
    }
    return false;
}

const TsFwParamScope* peekScope(const DbRef<TsFwParamScope>& s) { return TsFwParamScope::cast(tsmePeekObject(s.id())); }
const TsFwParam* peekParam(const TsDbObjectId& id) { return TsFwParam::cast(tsmePeekObject(id)); }

// The scope's parameter of that name, when it is one.
TsDbObjectId find(const DbRef<TsFwParamScope>& scope, const std::string& name)
{
    const TsFwParamScope* s = peekScope(scope);
    if (s == nullptr)
        return TsDbObjectId();
    // The scope may hold something other than a parameter under the name. A null id therefore
    // means either that the name is free or that something else has it.
    const TsDbObjectId id = s->lookup(name).id();
    return peekParam(id) != nullptr ? id : TsDbObjectId();
}

// Compares ids, so two references to the same scope agree. A null scope counts as not global,
// which sends it down the part's branch in scopeTable and its like.
bool isGlobal(const DbRef<TsFwParamScope>& scope)
{
    return !scope.isNull() && scope.id() == KvVarsCommand::globalScope().id();
}

// A true answer also promises that the application object can be read; scopeTable, activePartScope
// and unlinkTable rely on this when they use that object without a null test of their own.
bool hasValidActivePart()
{
    const DbRef<TsFwAppl> appl = TsFwAppl::getAppl(current());
    const auto* a = TsFwAppl::cast(tsmePeekObject(appl.id()));
    return a != nullptr && a->activePartInst().isValid() && !a->activePart().isNull();
}

// The message text itself is the format string, so the message may hold one %s for the argument
// and no other conversion that takes one. The result is cut at 1023 characters.
std::string format(unsigned id, const std::string& arg)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, TsFwAppl::getMessage(id).c_str(), arg.c_str());
    return buf;
}

// CMDDIA at 0 asks for prompts on the command line. A variable that cannot be read, or is not a
// short, counts as dialogs being on.
bool commandLineDialogs()
{
    resbuf rb{};
    return tsedGetVar("CMDDIA", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 0;
}

// The yes/no question of the command line; true for Yes.
bool askYesNo(const char* commandName, CI_Bitfield services, const std::string& prompt)
{
    CI_Command cmd(commandName, services);
    CI_Logical field(prompt.c_str(), "LOGICAL", 2, 1);
    cmd.add(&field);
    // Yes needs a finished input as well as a true field, so an input that ends with anything but
    // 1 counts as No.
    return cmd.getUserInput() == 1 && field.value();
}

} // namespace

// The global scope leads to the parameter manager's table. Any other scope is taken for the active
// part's, so the part it belongs to must be the active one when this is called. The id is null
// when the owner has no table.
TsDbObjectId KvVarsCommand::scopeTable(const DbRef<TsFwParamScope>& scope)
{
    if (isGlobal(scope)) {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(current()).id()));
        return mgr != nullptr ? mgr->table().id() : TsDbObjectId();
    }
    if (!hasValidActivePart())
        return TsDbObjectId();
    const auto* a = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(current()).id()));
    const DbRef<TsFwPart> part(a->activePart().id(), TsDb::kForRead);
    const TsFwPart* p = part.isOpen() ? part.get() : nullptr;
    return p != nullptr && p->isTableDriven() ? p->table().id() : TsDbObjectId();
}

// A scope without a table is the ordinary case and means not driven. Only parameter sections are
// asked, as the class passed to getSections leaves feature sections out, and the first one that
// drives the name settles it.
bool KvVarsCommand::drivenByTable(const DbRef<TsFwParamScope>& scope, const std::string& name)
{
    const auto* table = TsFwMetaTable::cast(tsmePeekObject(scopeTable(scope)));
    if (table == nullptr)
        return false;
    std::vector<TsDbObjectId> sections;
    table->getSections(TsFwParamTable::desc(), sections);
    for (const TsDbObjectId& id : sections)
        if (const auto* s = TsFwParamTable::cast(tsmePeekObject(id)); s != nullptr && s->isTableDriven(name) != 0)
            return true;
    return false;
}

DbRef<TsFwParamScope> KvVarsCommand::globalScope()
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(current()).id()));
    return mgr != nullptr ? mgr->globalScope() : DbRef<TsFwParamScope>();
}

DbRef<TsFwParamScope> KvVarsCommand::activePartScope()
{
    if (!hasValidActivePart())
        return DbRef<TsFwParamScope>();
    const auto* a = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(current()).id()));
    // A part that cannot be opened gives a null scope, the same answer as when no part is active,
    // so callers need only one test.
    DbRef<TsFwPart> part(a->activePart().id(), TsDb::kForRead);
    return part.isOpen() ? part->paramScope() : DbRef<TsFwParamScope>();
}

Fw::Status KvVarsCommand::validateExpression(double& value, const std::string& expression,
                                             const DbRef<TsFwParamScope>& scope)
{
    // The evaluator's own status is dropped: whatever the evaluation failed on, the caller sees
    // eParseFailed.
    return TsFwParam::evaluate(value, expression, scope) == Fw::eOk ? Fw::eOk : FwParamStatus::eParseFailed;
}

// Goes from the silent tests to the interactive one: the form of the name, then a clash within the
// scope, and last the question about a global namesake. A null scope stands for the global one.
Fw::Status KvVarsCommand::validateParameterName(const std::string& name, const DbRef<TsFwParamScope>& scope)
{
    if (const Fw::Status st = TsFwParam::validateName(name); st != Fw::eOk)
        return st;
    const DbRef<TsFwParamScope> target = scope.isNull() ? globalScope() : scope;
    if (!find(target, name).isNull())
        return FwParamStatus::eAlreadyExists;
    // A part's parameter may bear the name of a global one only with the user's consent. If pa
    // exists globally but not in the part, naming a part's parameter pa asks the question, and a
    // No gives eInvalidName. For the global scope itself there is nothing to ask.
    if (!isGlobal(target) && !find(globalScope(), name).isNull() &&
        !askYesNo("CMD", CI_PRE_BUILT_SET, format(1252, name)))
        return FwParamStatus::eInvalidName;
    return Fw::eOk;
}

// The callers here look the name up in the scope beforehand and answer eAlreadyExists themselves.
// Comment and user-defined mark are set in a second step, on the object that make has already
// placed in the scope.
Fw::Status KvVarsCommand::createNewVariable(DbRef<TsFwParam>& out, const DbRef<TsFwParamScope>& scope,
                                            const std::string& name, const std::string& expression,
                                            const std::string& comment)
{
    if (const Fw::Status st = TsFwParam::make(out, name, scope, expression); st != Fw::eOk)
        return st;
    TsMeWriteAccess access(out.id());
    if (auto* p = TsFwParam::cast(access.object())) {
        p->setComment(comment);
        p->setUserDefined(1);
    }
    return Fw::eOk;
}

Fw::Status KvVarsCommand::createNewGlobalVariable(const std::string& name, const std::string& expression,
                                                  const std::string& comment)
{
    // Only the global scope is searched, so a part's parameter of the same name does not stand in
    // the way.
    if (!find(globalScope(), name).isNull())
        return FwParamStatus::eAlreadyExists;
    DbRef<TsFwParam> made;
    return createNewVariable(made, globalScope(), name, expression, comment);
}

Fw::Status KvVarsCommand::createNewPartVariable(const std::string& name, const std::string& expression,
                                                const std::string& comment)
{
    const DbRef<TsFwParamScope> local = activePartScope();
    if (local.isNull())
        return Fw::eGenericError;
    if (!find(local, name).isNull())
        return FwParamStatus::eAlreadyExists;
    DbRef<TsFwParam> made;
    if (const Fw::Status st = createNewVariable(made, local, name, expression, comment); st != Fw::eOk)
        return st;
    // From now on the part's parameter hides the global one of that name, so the part's own
    // dependents change over to it. With a global pa and pb = pa + 1 in the part, creating pa in
    // the part makes pb hang on the new pa.
    const TsDbObjectId namesake = find(globalScope(), name);
    if (!namesake.isNull())
        return redirectDependantNodes(DbRef<TsFwParam>(namesake), made);
    return Fw::eOk;
}

Fw::Status KvVarsCommand::editParamEquation(double& value, const std::string& name, const std::string& expression,
                                            const DbRef<TsFwParamScope>& scope)
{
    const TsDbObjectId id = find(scope, name);
    if (id.isNull())
        return FwParamStatus::eNotFound;
    // Tried out before anything is written, so a bad expression leaves without a transaction to
    // undo. This is also where value gets its result; it is not reset when a dimension refuses the
    // edit further down.
    if (const Fw::Status st = validateExpression(value, expression, scope); st != Fw::eOk)
        return st;
    // A value a dimension refuses, of this parameter or of one computed from it,
    // takes the whole edit back.
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(id.database());
    tm->openTransaction();
    Fw::Status st = Fw::eOk;
    {
        // The block ends the write access before refusedDownstream opens the same parameter for
        // reading.
        TsMeWriteAccess access(id);
        auto* p = TsFwParam::cast(access.object());
        st = p == nullptr ? Fw::eGenericError : p->setNewValue(expression, 1);
        // Dimensions are asked about the values their parameters hold, so everything computed from
        // this one has to be brought up to date first.
        if (st == Fw::eOk)
            p->recursiveCompute();
    }
    std::string refusal;
    if (st == Fw::eOk && refusedDownstream(id, refusal)) {
        tsutPrintf("%s", refusal.c_str());
        st = Fw::eBadInput;
    }
    if (st != Fw::eOk) {
        // Undoes the new expression together with all the values recomputed from it. A refusal has
        // been printed by now and reaches the caller as eBadInput.
        tm->abortTransaction();
        return st;
    }
    tm->closeTransaction(true);
    return Fw::eOk;
}

Fw::Status KvVarsCommand::editParamName(const std::string& name, const std::string& newName,
                                        const DbRef<TsFwParamScope>& scope)
{
    const TsDbObjectId id = find(scope, name);
    if (id.isNull())
        return FwParamStatus::eNotFound;
    if (!isGlobal(scope) && !hasValidActivePart())
        return eNoActivePart;
    // A table section is asked for its parameters by name, so a driven one has to keep its name.
    // The stored spelling is passed on, not the one the user typed.
    if (const TsFwParam* p = peekParam(id); p != nullptr && drivenByTable(scope, p->name()))
        return kTableDriven;
    // A new spelling of the same name is no new name.
    if (TsFwParamScope::key(name) != TsFwParamScope::key(newName))
        if (const Fw::Status st = validateParameterName(newName, scope); st != Fw::eOk)
            return st;
    TsMeWriteAccess access(id);
    auto* p = TsFwParam::cast(access.object());
    // A refusal by setName loses its own status and is answered as a generic error.
    return p != nullptr && p->setName(newName) == Fw::eOk ? Fw::eOk : Fw::eGenericError;
}

// Neither an active part nor a table is asked about here, so a comment can be changed where a
// rename would be refused.
Fw::Status KvVarsCommand::editParamComment(const std::string& name, const std::string& comment,
                                           const DbRef<TsFwParamScope>& scope)
{
    const TsDbObjectId id = find(scope, name);
    if (id.isNull())
        return FwParamStatus::eNotFound;
    TsMeWriteAccess access(id);
    if (auto* p = TsFwParam::cast(access.object()))
        p->setComment(comment);
    return Fw::eOk;
}

// Provides for the dependents before the parameter goes. If a part's parameter has a global
// namesake, they are handed over to it; if not, each dependent parameter takes the expression in
// place of the name. Then comes the erasure, and last the recomputing of the namesake.
Fw::Status KvVarsCommand::deleteVariable(const std::string& name, const DbRef<TsFwParamScope>& scope)
{
    const TsFwParamScope* s = peekScope(scope);
    if (s == nullptr)
        return Fw::eGenericError;
    // The plain lookup is used instead of find, so an entry that is not a parameter can be deleted
    // as well; the steps meant for parameters then pass it over.
    const TsDbObjectId id = s->lookup(name).id();
    if (id.isNull())
        return FwParamStatus::eNotFound;
    TsDbObjectId namesake;
    if (!isGlobal(scope)) {
        if (!hasValidActivePart())
            return eNoActivePart;
        // Only a part's parameter has something to fall back on; for a global one the namesake
        // stays null and the branch with the expression applies.
        namesake = find(globalScope(), name);
    }
    if (const TsFwParam* p = peekParam(id); p != nullptr && drivenByTable(scope, p->name()))
        return kTableDriven;
    if (!namesake.isNull()) {
        redirectDependantNodes(DbRef<TsFwParam>(id), DbRef<TsFwParam>(namesake));
    } else if (const TsFwParam* p = peekParam(id); p != nullptr && (p->isReferenced() || p->hasExternalDependents())) {
        // Collected before any of them is changed, for the same reason as in
        // redirectDependantNodes.
        std::vector<TsDbObjectId> users;
        for (const TsMeDGrConnection& c : p->successorConnections())
            users.push_back(c.node);
        for (const TsDbObjectId& user : users) {
            TsMeWriteAccess access(user);
            if (auto* u = TsFwParam::cast(access.object()))
                u->replaceParamWithExpression(DbRef<TsFwParam>(id));
        }
    }
    {
        TsMeWriteAccess access(id);
        if (access.object() == nullptr)
            return Fw::eGenericError;
        // Erasing takes the parameter out of its scope.
        if (access.object()->erase() != Tsrn::eOk)
            return Fw::eGenericError;
    }
    // Computed only now because, until the erasure, the name still led to the part's own parameter
    // from within the part. redirectDependantNodes merely queues a global target and leaves this
    // step to be done here.
    if (!namesake.isNull()) {
        TsMeWriteAccess access(namesake);
        if (auto* n = TsFwParam::cast(access.object()))
            n->recursiveCompute();
    }
    return Fw::eOk;
}

// Moves graph connections only and leaves the text of the expressions alone. This works because
// both parameters bear the same name, so callers must pass namesakes. Having no dependents is a
// success.
Fw::Status KvVarsCommand::redirectDependantNodes(const DbRef<TsFwParam>& from, const DbRef<TsFwParam>& to)
{
    const TsFwParam* f = peekParam(from.id());
    const TsFwParam* t = peekParam(to.id());
    if (f == nullptr || t == nullptr)
        return Fw::eGenericError;
    // Copied out first, since cutting a connection below changes the very list that would
    // otherwise be walked.
    std::vector<TsDbObjectId> users;
    for (const TsMeDGrConnection& c : f->successorConnections())
        users.push_back(c.node);
    if (users.empty())
        return Fw::eOk;
    const DbRef<TsFwParamScope> target = t->paramScope();
    const bool global = isGlobal(target);
    for (const TsDbObjectId& user : users) {
        TsMeWriteAccess access(user);
        auto* u = TsFwParam::cast(access.object());
        // A part's parameter takes over dependents of its own scope only, while a global one takes
        // them from all scopes. If global pa feeds pb in one part and pc in another, a new pa
        // beside pb gets pb, and pc stays with the global pa. Dependents that are not parameters
        // keep their old connection.
        if (u == nullptr || (!global && u->paramScope().id() != target.id()))
            continue;
        u->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(from.id()));
        u->connectNode(DbRef<TsMeDGrNode>(to.id()));
    }
    TsMeWriteAccess access(to.id());
    if (auto* p = TsFwParam::cast(access.object())) {
        // A part's parameter is computed at once. A global one is only queued, because during a
        // deletion the part's namesake still exists at this point.
        p->queueForUpdate();
        if (!global)
            p->recursiveCompute();
    }
    return Fw::eOk;
}

// Makes the same tests as copyVariable without changing anything, and adds one: a document whose
// info names a getCompFeat object takes no copies.
Fw::Status KvVarsCommand::okToCopy(const std::string& name, const DbRef<TsFwParamScope>& from,
                                   const DbRef<TsFwParamScope>& to)
{
    const TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if ((info != nullptr && !info->getCompFeat().isNull()) || peekScope(from) == nullptr || peekScope(to) == nullptr)
        return Fw::eGenericError;
    if (find(from, name).isNull())
        return FwParamStatus::eNotFound;
    if (!find(to, name).isNull())
        return FwParamStatus::eAlreadyExists;
    return Fw::eOk;
}

Fw::Status KvVarsCommand::copyVariable(const std::string& name, const DbRef<TsFwParamScope>& from,
                                       const DbRef<TsFwParamScope>& to)
{
    if (peekScope(from) == nullptr || peekScope(to) == nullptr)
        return Fw::eGenericError;
    const TsDbObjectId source = find(from, name);
    if (source.isNull())
        return FwParamStatus::eNotFound;
    if (!find(to, name).isNull())
        return FwParamStatus::eAlreadyExists;
    // Cannot be null, because find answers only ids that peekParam accepts.
    const TsFwParam* p = peekParam(source);
    DbRef<TsFwParam> made;
    // The copy is made from the expression text and not from the value, so it is evaluated anew
    // with the names the target scope knows.
    if (const Fw::Status st = createNewVariable(made, to, p->name(), p->valueString(), p->getComment()); st != Fw::eOk)
        return st;
    return redirectDependantNodes(DbRef<TsFwParam>(source), made);
}

// The copy has taken over the dependents before the source is deleted. On a move from a part to
// the global scope, deleteVariable finds the fresh copy as the namesake and recomputes it. A
// deletion that is refused leaves the copy in place, so test for a table beforehand, as bulk does.
Fw::Status KvVarsCommand::moveVariable(const std::string& name, const DbRef<TsFwParamScope>& from,
                                       const DbRef<TsFwParamScope>& to)
{
    if (const Fw::Status st = copyVariable(name, from, to); st != Fw::eOk)
        return st;
    return deleteVariable(name, from);
}

Fw::Status KvVarsCommand::okToMove(const std::string& name, const DbRef<TsFwParamScope>& from,
                                   const DbRef<TsFwParamScope>& to)
{
    if (const Fw::Status st = okToCopy(name, from, to); st != Fw::eOk)
        return st;
    if (!isGlobal(from) && !hasValidActivePart())
        return eNoActivePart;
    // okToCopy has just found the name in this scope, so the pointer is not null.
    const TsFwParam* p = peekParam(find(from, name));
    if (drivenByTable(from, p->name()))
        return kTableDriven;
    // Tries the expression in the target scope with messages held back: pa = pb * 2 cannot go to
    // the global scope while only the part knows pb. The earlier setting is put back rather than
    // cleared, so a caller that had silenced messages keeps them silent.
    const int saved = FwExpr::state().suppressMsg;
    FwExpr::state().suppressMsg = 1;
    double value = 0.0;
    const Fw::Status st = TsFwParam::evaluate(value, p->valueString(), to);
    FwExpr::state().suppressMsg = saved;
    return st;
}

// Asks once, before anything is changed, when at least one name is taken in the target. A Yes does
// not overwrite: parameters whose names are taken are skipped and the rest go through.
Fw::Status KvVarsCommand::bulk(const std::vector<TsDbObjectId>& list, const DbRef<TsFwParamScope>& to, Bulk kind)
{
    const TsFwParamScope* target = peekScope(to);
    if (target == nullptr)
        return Fw::eGenericError;
    bool collision = false;
    for (const TsDbObjectId& id : list)
        if (const TsFwParam* p = peekParam(id); p != nullptr && !target->lookup(p->name()).isNull()) {
            collision = true;
            break;
        }
    const bool commandLine = commandLineDialogs();
    if (collision) {
        // The host has no message boxes: both forms ask on the command line.
        CI_Command cmd("VALIDATE", TsFwDefServices);
        CI_Msg::message(TsFwAppl::getMessage(1248).c_str());
        CI_Logical field(TsFwAppl::getMessage(1249).c_str(), "CONFIRM", 2, 1);
        cmd.add(&field);
        // Declining is the user's choice and no failure, so the answer is eOk although nothing was
        // copied or moved.
        if (cmd.getUserInput() != 1 || !field.value())
            return Fw::eOk;
    }
    if (commandLine)
        tsutPrintf("%s", TsFwAppl::getMessage(1251).c_str());
    int n = 0;
    for (const TsDbObjectId& id : list) {
        const TsFwParam* p = peekParam(id);
        if (p == nullptr)
            continue;
        // Asked when the parameter's turn comes, not when the list was made, so earlier moves in
        // the same run can change the answer.
        if (kind == Bulk::MoveUsed && !p->isReferenced() && !p->hasExternalDependents())
            continue;
        // A parameter a design table drives stays where the table finds it.
        if (kind != Bulk::Copy && drivenByTable(p->paramScope(), p->name()))
            continue;
        // Kept apart from the parameter, because a move erases the object p points to while the
        // name is still needed for the listing.
        const std::string name = p->name();
        const DbRef<TsFwParamScope> from = p->paramScope();
        const Fw::Status st = kind == Bulk::Copy ? copyVariable(name, from, to) : moveVariable(name, from, to);
        // The target keeps its own parameter, and the number is not used up. If pa is in both
        // scopes and pb only in the source, pa is passed over and pb is listed as number 1.
        if (st == FwParamStatus::eAlreadyExists)
            continue;
        // Any other failure ends the run; what was copied or moved before it stays that way.
        if (st != Fw::eOk)
            return st;
        ++n;
        if (commandLine) {
            // A moved parameter is gone: list the one that now stands for it.
            const TsDbObjectId shown = kind == Bulk::Copy ? id : find(to, name);
            dumpVariable(n, DbRef<TsFwParam>(shown));
        }
    }
    return Fw::eOk;
}

Fw::Status KvVarsCommand::copyAllVariables(const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to)
{
    const TsFwParamScope* s = peekScope(from);
    if (s == nullptr || peekScope(to) == nullptr)
        return Fw::eGenericError;
    std::vector<TsDbObjectId> list;
    s->listParams(list, 0, 0);
    return bulk(list, to, Bulk::Copy);
}

Fw::Status KvVarsCommand::moveAllVariables(const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to)
{
    const TsFwParamScope* s = peekScope(from);
    if (s == nullptr || peekScope(to) == nullptr)
        return Fw::eGenericError;
    // The ids are gathered up front because each move takes a parameter out of the scope they come
    // from.
    std::vector<TsDbObjectId> list;
    s->listParams(list, 1, 1);
    return bulk(list, to, Bulk::MoveAll);
}

Fw::Status KvVarsCommand::moveUsedVariables(const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to)
{
    const TsFwParamScope* s = peekScope(from);
    if (s == nullptr || peekScope(to) == nullptr)
        return Fw::eGenericError;
    std::vector<TsDbObjectId> list;
    s->listParams(list, 1, 1);
    return bulk(list, to, Bulk::MoveUsed);
}

// Looks one step up the graph only. If the part's pc uses global pb, and pb uses global pa, then
// pb is copied and pa is not.
Fw::Status KvVarsCommand::copyUsedGlobalVariables(const DbRef<TsFwParamScope>& partScope)
{
    const TsFwParamScope* s = peekScope(partScope);
    if (s == nullptr)
        return Fw::eGenericError;
    const DbRef<TsFwParamScope> global = globalScope();
    std::vector<TsDbObjectId> own, list;
    s->listParams(own, 0, 0);
    for (const TsDbObjectId& id : own) {
        const TsFwParam* p = peekParam(id);
        if (p == nullptr)
            continue;
        // A global parameter used by two of the part's parameters is listed twice. Its second turn
        // meets the copy made in the first, gets eAlreadyExists and is skipped by bulk.
        for (const TsMeDGrConnection& c : p->predecessorConnections())
            if (const TsFwParam* in = peekParam(c.node); in != nullptr && in->paramScope().id() == global.id())
                list.push_back(c.node);
    }
    return bulk(list, partScope, Bulk::Copy);
}

Fw::Status KvVarsCommand::dumpVariable(int n, const DbRef<TsFwParam>& param)
{
    const TsFwParam* p = peekParam(param.id());
    if (p == nullptr)
        return Fw::eGenericError;
    // Starts at zero so that a parameter without a result is still listed with a definite number;
    // the status of getResult does not stop the listing.
    double value = 0.0;
    p->getResult(value);
    char buf[1024];
    // Here too the messages are the format strings: 1255 must take an int followed by a string,
    // and 1257 a double.
    std::snprintf(buf, sizeof buf, TsFwAppl::getMessage(1255).c_str(), n, p->name().c_str());
    tsutPrintf("%s", buf);
    tsutPrintf("%s", format(1256, p->valueString()).c_str());
    std::snprintf(buf, sizeof buf, TsFwAppl::getMessage(1257).c_str(), value);
    tsutPrintf("%s", buf);
    tsutPrintf("%s", format(1258, p->getComment()).c_str());
    return Fw::eOk;
}

// A scope that cannot be read gives the two leading messages with nothing after them, and still
// eOk.
Fw::Status KvVarsCommand::dumpVariables(const DbRef<TsFwParamScope>& scope)
{
    std::vector<TsDbObjectId> params;
    if (const TsFwParamScope* s = peekScope(scope))
        s->listParams(params, 0, 1);
    tsutPrintf("%s", TsFwAppl::getMessage(1203).c_str());
    tsutPrintf("%s", TsFwAppl::getMessage(1204).c_str());
    int i = 0;
    for (const TsDbObjectId& id : params)
        dumpVariable(++i, DbRef<TsFwParam>(id));
    return Fw::eOk;
}

// An empty answer means that the status has no message, not that the operation succeeded: 5081,
// for a linked table, also comes back empty. For a status with a message, such as 5094 with 1311,
// the alert is shown and its text returned.
std::string KvVarsCommand::processErrorStatus(Fw::Status status)
{
    unsigned id = 0;
    switch (static_cast<int>(status)) {
    case 5003:
        id = 1259;
        break;
    case 5005:
        id = 1261;
        break;
    case 5006:
        id = 1262;
        break;
    case 5055:
        id = 1260;
        break;
    case 5094:
        id = 1311;
        break;
    default:
        return std::string();
    }
    const std::string text = TsFwAppl::getMessage(id);
    TsMe::vmekAlert(text.c_str());
    return text;
}

Fw::Status KvVarsCommand::exportParameterFile(const std::string& path)
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(current()).id()));
    // The number is that of kTableLinked: while a table drives the global parameters, they are not
    // exchanged through a parameter file. A manager that cannot be read does not block the export.
    if (mgr != nullptr && mgr->isTableDriven())
        return static_cast<Fw::Status>(5081);
    return TsFwParamFile::writeParameterFile(path, current()) == 0 ? Fw::eOk : Fw::eGenericError;
}

Fw::Status KvVarsCommand::importParameterFile(const std::string& path)
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(current()).id()));
    if (mgr != nullptr && mgr->isTableDriven())
        return static_cast<Fw::Status>(5081);
    return TsFwParamFile::readParameterFile(path, current()) == 0 ? Fw::eOk : Fw::eGenericError;
}

Fw::Status KvVarsCommand::linkGlobalParameterFile(const std::string& path)
{
    const DbRef<TsFwParamMgr> ref = TsFwAppl::getParamMgr(current());
    {
        // The block closes the manager before the import, which looks at the manager again and
        // reads the file into the drawing.
        TsMeWriteAccess access(ref.id());
        auto* mgr = TsFwParamMgr::cast(access.object());
        if (mgr == nullptr)
            return Fw::eGenericError;
        if (mgr->isTableDriven())
            return static_cast<Fw::Status>(5081);
        // Attached before the file is read, so the link stays even when the import that follows
        // fails.
        mgr->attachParamFile(path);
    }
    return importParameterFile(path);
}

Fw::Status KvVarsCommand::unlinkGlobalParameterFile()
{
    TsMeWriteAccess access(TsFwAppl::getParamMgr(current()).id());
    if (auto* mgr = TsFwParamMgr::cast(access.object()))
        mgr->detachParamFile();
    return Fw::eOk;
}

// --- design tables ---------------------------------------------------------------------

Fw::Status KvVarsCommand::makeTable(const TblDrvSetupData& setup, const std::string& fileName,
                                    DbRef<TsFwMetaTable>& table)
{
    const DbRef<TsMeExternalFile> file = TsFwExcelSpreadsheet::makeExternalFile(fileName);
    auto* link = new TsFwExcelSpreadsheet(file);
    // Until the database has taken the link it belongs to this function, hence the delete on
    // failure. Once added, it belongs to the database and may only be closed.
    if (file.isNull() || link->addToDatabase(1, nullptr) == nullptr) {
        delete link;
        return FwParamStatus::eNoMemory;
    }
    const DbRef<TsFwSpreadsheet> ref(link->objectId());
    link->close();
    return TsFwMetaTable::create(setup, ref, table);
}

namespace {

// An object that cannot be opened for writing is passed over without a word, which suits cleaning
// up after an operation that failed halfway.
void eraseObject(const TsDbObjectId& id)
{
    TsMeWriteAccess access(id);
    if (access.object() != nullptr)
        access.object()->erase();
}

// Takes back the marks of getFeaturesToExport. Callers run it after success and failure alike, so
// that no mark outlives the operation.
void clearMarks(const TsMeDGrNodeTsMeDbRefArray& list)
{
    for (int i = 0; i < list.length(); ++i) {
        TsMeWriteAccess access(list[i].id());
        if (auto* n = dynamic_cast<TsFwDepNode*>(access.object()))
            n->clearMarkedNode();
    }
}

} // namespace

// A null part means the global parameters. All the refusals come before the first object is made,
// so they leave nothing behind. After that the order is table, sections, attachment to the owner,
// and a failure in the last two erases the table again.
Fw::Status KvVarsCommand::makeTargetTable(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                                          const std::string& fileName, DbRef<TsFwMetaTable>& table,
                                          TsMeDGrNodeTsMeDbRefArray* marks)
{
    const DbRef<TsFwParamMgr> mgrRef = TsFwAppl::getParamMgr(current());
    DbRef<TsFwParamScope> scope;
    if (part.isNull()) {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(mgrRef.id()));
        // Global parameters come without features, so a parameter section (content 1) is the only
        // kind that fits.
        if (setup.content != 1)
            return kNotPossible;
        if (mgr == nullptr)
            return Fw::eGenericError;
        if (mgr->isTableDriven())
            return kTableLinked;
        scope = mgr->globalScope();
    } else {
        const DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!p.isOpen())
            return eNoActivePart;
        if (setup.content < 1 || setup.content > 3)
            return kNotPossible;
        if (p->isTableDriven())
            return kTableLinked;
        scope = p->paramScope();
    }
    if (const Fw::Status st = KvVarsCommand::makeTable(setup, fileName, table); st != Fw::eOk)
        return st;
    Fw::Status st = Fw::eOk;
    if (setup.content == 1 || setup.content == 3) {
        DbRef<TsFwParamTable> section;
        st = TsFwParamTable::create(setup, scope, table, section);
    }
    // Content 1 makes only the section above, 2 only this one and 3 both; when the first fails,
    // this one is not tried.
    if (st == Fw::eOk && (setup.content == 2 || setup.content == 3)) {
        DbRef<TsFwFeatureTable> section;
        st = TsFwFeatureTable::create(setup, part, table, section);
        // link passes no list, so linking a workbook marks no features; create passes one and
        // clears it afterwards.
        if (st == Fw::eOk && marks != nullptr)
            getFeaturesToExport(part, *marks);
    }
    if (st == Fw::eOk) {
        // One write access serves both kinds of owner, and the casts tell which of them was
        // opened.
        TsMeWriteAccess access(part.isNull() ? mgrRef.id() : part.id());
        if (auto* m = TsFwParamMgr::cast(access.object()))
            st = m->attachTable(table);
        else if (auto* p = TsFwPart::cast(access.object()))
            st = p->attachTable(table);
        else
            st = Fw::eGenericError;
    }
    if (st != Fw::eOk) {
        eraseObject(table.id());
        // The caller gets no reference to the erased table; reportTableFailure then falls back on
        // the general message.
        table = DbRef<TsFwMetaTable>();
    }
    return st;
}

// If the part has suppressed nodes, they alone make up the list and the answer is 0. Otherwise the
// user's features behind the first volume feature are listed and marked, and the answer is 1. It
// is also 1, with nothing gathered, when the part cannot be opened or has no volume feature.
int KvVarsCommand::getFeaturesToExport(const DbRef<TsFwPart>& partRef, TsMeDGrNodeTsMeDbRefArray& list)
{
    const DbRef<TsFwPart> part(partRef.id(), TsDb::kForRead);
    if (!part.isOpen())
        return 1;
    part->getAllSuppressedNodes(list, false, true);
    if (list.length() > 0)
        return 0;
    const int first = part->firstVolumeFeatureIndex();
    if (first == -1)
        return 1;
    // Found by name at run time; if the class is not registered, the pointer is null and the test
    // for profiles below drops out.
    const TsRxClass* profile = tsrxClassByName("TsFwProfile2d");
    DbRef__TsFwFeature f;
    for (part->getFirstUserCreatedFeature(f); !f.isNull();) {
        const TsDbObject* o = tsmePeekObject(f.id());
        const auto* node = dynamic_cast<const TsFwDepNode*>(o);
        // With the first volume feature at index 2, candidates start at index 3, so that feature
        // and what precedes it are never listed. Profiles, oriented datum planes and excluded
        // nodes are left out as well.
        if (node != nullptr && part->featureIndex(f) > first && !(profile != nullptr && o->isKindOf(profile)) &&
            TsFwDatumOrientedPlane::cast(o) == nullptr && !node->isExcluded()) {
            list.append(DbRef<TsMeDGrNode>(f.id()));
            TsMeWriteAccess access(f.id());
            if (auto* n = dynamic_cast<TsFwDepNode*>(access.object()))
                n->setMarkedNode();
        }
        DbRef__TsFwFeature next;
        part->getNextUserCreatedFeature(f, next);
        f = next;
    }
    return 1;
}

// When the update fails, the table stays attached to its owner and the reference stays filled, so
// the caller can read the conflict recorded in it.
Fw::Status KvVarsCommand::link(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part, const std::string& fileName,
                               DbRef<TsFwMetaTable>& table)
{
    if (const Fw::Status st = makeTargetTable(setup, part, fileName, table, nullptr); st != Fw::eOk)
        return st;
    TsMeWriteAccess access(table.id());
    auto* t = TsFwMetaTable::cast(access.object());
    return t != nullptr ? t->update(0) : Fw::eGenericError;
}

Fw::Status KvVarsCommand::create(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                                 const std::string& fileName, DbRef<TsFwMetaTable>& table)
{
    TsMeDGrNodeTsMeDbRefArray marks;
    Fw::Status st = makeTargetTable(setup, part, fileName, table, &marks);
    if (st == Fw::eOk) {
        TsMeWriteAccess access(table.id());
        auto* t = TsFwMetaTable::cast(access.object());
        st = t != nullptr ? t->create() : Fw::eGenericError;
    }
    // The marks stay on until the table's create has run, and go whatever its outcome; if
    // makeTargetTable failed early, the list is simply empty.
    clearMarks(marks);
    return st;
}

// Tells the user why a table could not be linked or made: the recorded error's
// message; nothing for a conflict of another kind (it asks the user itself);
// else the general message.
static void reportTableFailure(const DbRef<TsFwMetaTable>& table, unsigned generalMessage)
{
    // The table is null when makeTargetTable failed. One that was attached and then failed in its
    // update or create still exists and can name its conflict.
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(table.id()));
    if (t != nullptr && t->hasConflict()) {
        if (const auto* error = TsFwTableError::cast(tsmePeekObject(t->getConflict().id())))
            TsMe::vmekAlert(error->getMsg().c_str());
        return;
    }
    TsMe::vmekAlert(TsFwAppl::getMessage(generalMessage).c_str());
}

Fw::Status KvVarsCommand::linkTable(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                                    const std::string& fileName)
{
    DbRef<TsFwMetaTable> table;
    const Fw::Status st = link(setup, part, fileName, table);
    if (st != Fw::eOk)
        reportTableFailure(table, 1253);
    return st;
}

Fw::Status KvVarsCommand::createTable(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                                      const std::string& fileName)
{
    DbRef<TsFwMetaTable> table;
    const Fw::Status st = create(setup, part, fileName, table);
    if (st != Fw::eOk)
        reportTableFailure(table, 1254);
    return st;
}

Fw::Status KvVarsCommand::editTable(const DbRef<TsFwParamScope>& scope)
{
    // Tested first because scopeTable answers a null id both for a missing active part and for a
    // missing table; this order keeps the two statuses apart.
    if (!isGlobal(scope) && !hasValidActivePart())
        return eNoActivePart;
    TsMeWriteAccess access(scopeTable(scope));
    auto* t = TsFwMetaTable::cast(access.object());
    return t != nullptr ? t->edit(0, 0) : kNoTableLinked;
}

// With ownerPart nonzero the manager finds the part from its scope, so that part need not be the
// active one. With zero the active part is taken, whatever part the scope belongs to.
Fw::Status KvVarsCommand::unlinkTable(const DbRef<TsFwParamScope>& scope, int ownerPart)
{
    TsDbObjectId table;
    if (isGlobal(scope)) {
        const DbRef<TsFwParamMgr> mgrRef = TsFwAppl::getParamMgr(current());
        TsMeWriteAccess access(mgrRef.id());
        auto* m = TsFwParamMgr::cast(access.object());
        if (m == nullptr || !m->isTableDriven())
            return kNoTableLinked;
        // Read before the detaching, after which the owner no longer leads to the table that has
        // to be erased.
        table = m->table().id();
        m->detachTable();
    } else {
        TsDbObjectId partId;
        if (ownerPart != 0) {
            const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(current()).id()));
            DbRef<TsFwPart> owner;
            if (mgr != nullptr && mgr->partFromScope(scope, owner) != 0)
                partId = owner.id();
        } else if (hasValidActivePart()) {
            const auto* a = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(current()).id()));
            partId = a->activePart().id();
        }
        if (partId.isNull())
            return eNoActivePart;
        TsMeWriteAccess access(partId);
        auto* p = TsFwPart::cast(access.object());
        if (p == nullptr)
            return eNoActivePart;
        if (!p->isTableDriven())
            return kNoTableLinked;
        table = p->table().id();
        p->detachTable();
    }
    // Erased last, when the owner has let go of the table and the write access to the owner has
    // ended with its block.
    eraseObject(table);
    return Fw::eOk;
}

namespace {

// The name the new section's first version takes: the table's active version,
// else its first named version, else "Generic".
std::string appendVersionName(const TsFwMetaTable& table)
{
    std::string name;
    table.getActiveVersion(name);
    if (!name.empty())
        return name;
    std::vector<std::string> names;
    table.getVersions(names);
    // Versions without a name are passed over: if none is active and only the second of three is
    // named, the second one is taken.
    for (const std::string& n : names)
        if (!n.empty())
            return n;
    return "Generic";
}

} // namespace

// Adds the missing kind of section to a part's table. Content must be 3, since the table holds
// both kinds afterwards. The part and the table are checked first, then the section is made, bound
// and appended, and it is taken out again if the append fails.
Fw::Status KvVarsCommand::append(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part)
{
    if (setup.content != 3)
        return kNotPossible;
    if (part.isNull())
        return eNoActivePart;
    DbRef<TsFwMetaTable> tableRef;
    DbRef<TsFwParamScope> scope;
    {
        const DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!p.isOpen())
            return eNoActivePart;
        const TsFwPart* readable = p.get();
        if (!readable->isTableDriven())
            return kNoTableLinked;
        tableRef = readable->table();
        scope = readable->paramScope();
    }
    std::string version;
    bool paramMaster = false;
    {
        const auto* t = TsFwMetaTable::cast(tsmePeekObject(tableRef.id()));
        if (t == nullptr)
            return kNoTableLinked;
        std::vector<TsDbObjectId> sections;
        t->getSections(nullptr, sections);
        // With no section there is no master to show which kind is missing, and with more than one
        // this operation has nothing to add.
        if (sections.size() != 1)
            return kNotPossible;
        version = appendVersionName(*t);
        const TsDbObject* master = tsmePeekObject(t->masterSection().id());
        // Compares the exact class: a parameter section as master means that features are missing,
        // and any other master that parameters are.
        paramMaster = master != nullptr && master->isA() == TsFwParamTable::desc();
        // Arrangement 1 makes the table concatenated, which is done only when features are added
        // behind a parameter master. Refused here, before anything is made.
        if (!paramMaster && setup.arrangement == 1)
            return kNotPossible;
    }
    // The new section is made unbound: the table's append binds it and writes it
    // into the sheet (a section the table already holds would not be written).
    DbRef<TsFwTableSection> section;
    TsMeDGrNodeTsMeDbRefArray marks;
    if (paramMaster) {
        DbRef<TsFwFeatureTable> made;
        if (const Fw::Status st = TsFwFeatureTable::create(setup, part, DbRef<TsFwMetaTable>(), made); st != Fw::eOk)
            return st;
        section = DbRef<TsFwTableSection>(made.id());
        // Marked only once the section exists, so the early return above leaves no marks behind;
        // they stay on until the append has run.
        getFeaturesToExport(part, marks);
    } else {
        DbRef<TsFwParamTable> made;
        if (const Fw::Status st = TsFwParamTable::create(setup, scope, DbRef<TsFwMetaTable>(), made); st != Fw::eOk)
            return st;
        section = DbRef<TsFwTableSection>(made.id());
    }
    TsMeWriteAccess tableAccess(tableRef.id());
    auto* table = TsFwMetaTable::cast(tableAccess.object());
    // Set on each append and not just for arrangement 1, so a value left from before cannot carry
    // over into the new layout.
    table->setConcatenated(paramMaster && setup.arrangement == 1 ? 1 : 0);
    {
        // The block closes the section again before the table's append takes it. Its first version
        // gets the name the table already uses: if V2 is active, the new section starts with V2 as
        // well.
        TsMeWriteAccess access(section.id());
        if (auto* s = dynamic_cast<TsFwTableSection*>(access.object())) {
            s->setTable(tableRef);
            s->createVersion(version);
        }
    }
    const Fw::Status st = table->append(section);
    // Stands before the test of the status, so the marks are gone on the failing path too.
    clearMarks(marks);
    if (st != Fw::eOk) {
        // A section the workbook did not take would block every later append.
        table->removeSection(section, 0);
        // Erased only after the table has dropped it, so the table keeps no reference to an erased
        // section.
        eraseObject(section.id());
        return st;
    }
    // An added parameter section becomes the master in place of the feature section. If parameters
    // were the master already, nothing changes, so either way a table with both kinds is led by
    // its parameters.
    if (!paramMaster)
        table->setMasterSection(section, 1);
    return st;
}

Fw::Status KvVarsCommand::activateVersion(const DbRef<TsFwParamScope>& scope, const std::string& version)
{
    if (!isGlobal(scope) && !hasValidActivePart())
        return eNoActivePart;
    TsMeWriteAccess access(scopeTable(scope));
    auto* t = TsFwMetaTable::cast(access.object());
    if (t == nullptr)
        return kNoTableLinked;
    // The table's own status is passed on unchanged, so a failed activation can be told from
    // kNoTableLinked.
    return t->activate(version, 1, 1);
}

Fw::Status KvVarsCommand::updateTable(const DbRef<TsFwParamScope>& scope)
{
    if (!isGlobal(scope) && !hasValidActivePart())
        return eNoActivePart;
    // A scope without a table gives a null id here, nothing to cast, and so kNoTableLinked.
    TsMeWriteAccess access(scopeTable(scope));
    auto* t = TsFwMetaTable::cast(access.object());
    return t != nullptr ? t->update(0) : kNoTableLinked;
}
