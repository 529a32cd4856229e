/*
 * Carries out the parameter and design table commands as plain functions that return a status.
 * Each call makes its own KvVarsCommand where one is needed, so no state passes from one call to
 * the next. A nonzero local selects the active part's scope, zero the global one. Parameter
 * changes go through done(), which has the command process a failure; the table functions return
 * their status directly. The cycle search is separate: it only reads the parameter graph and
 * returns text.
 */
#include "params/FwParamCommands.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "params/TsFwTableConflict.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

DbRef<TsFwParamScope> scopeOf(int local)
{
    return local != 0 ? KvVarsCommand::activePartScope() : KvVarsCommand::globalScope();
}

// Constructing a std::string from a null pointer is undefined, so a null argument is turned into
// an empty string here.
std::string text(const char* s) { return s != nullptr ? s : ""; }

// Has the command process a failure and passes the status on unchanged, so callers can return the
// result directly.
std::int32_t done(KvVarsCommand& cmd, Fw::Status st)
{
    if (st != Fw::eOk)
        cmd.processErrorStatus(st);
    return st;
}

} // namespace

std::int32_t kvParamList(int local)
{
    KvVarsCommand cmd;
    const DbRef<TsFwParamScope> scope = scopeOf(local);
    if (scope.isNull())
        return 5033;
    return cmd.dumpVariables(scope);
}

// The name is checked first, then the expression, and the first failure ends the call before
// anything is created. The value computed by the check is not used further: the create call gets
// the expression's text.
std::int32_t kvParamNew(const char* name, const char* expression, const char* comment, int local)
{
    KvVarsCommand cmd;
    const DbRef<TsFwParamScope> scope = scopeOf(local);
    if (scope.isNull())
        return 5033;
    if (const Fw::Status st = cmd.validateParameterName(text(name), scope); st != Fw::eOk)
        return done(cmd, st);
    double value = 0.0;
    if (const Fw::Status st = cmd.validateExpression(value, text(expression), scope); st != Fw::eOk)
        return done(cmd, st);
    const Fw::Status st = local != 0 ? cmd.createNewPartVariable(text(name), text(expression), text(comment))
                                     : cmd.createNewGlobalVariable(text(name), text(expression), text(comment));
    return done(cmd, st);
}

std::int32_t kvParamEdit(const char* name, const char* expression, int local)
{
    KvVarsCommand cmd;
    double value = 0.0;
    return done(cmd, cmd.editParamEquation(value, text(name), text(expression), scopeOf(local)));
}

std::int32_t kvParamRename(const char* name, const char* newName, int local)
{
    KvVarsCommand cmd;
    return done(cmd, cmd.editParamName(text(name), text(newName), scopeOf(local)));
}

std::int32_t kvParamComment(const char* name, const char* comment, int local)
{
    KvVarsCommand cmd;
    return done(cmd, cmd.editParamComment(text(name), text(comment), scopeOf(local)));
}

std::int32_t kvParamDelete(const char* name, int local)
{
    KvVarsCommand cmd;
    return done(cmd, cmd.deleteVariable(text(name), scopeOf(local)));
}

std::int32_t kvParamExport(const char* path)
{
    KvVarsCommand cmd;
    return done(cmd, cmd.exportParameterFile(text(path)));
}

std::int32_t kvParamImport(const char* path)
{
    KvVarsCommand cmd;
    return done(cmd, cmd.importParameterFile(text(path)));
}

std::int32_t kvParamLink(const char* path)
{
    KvVarsCommand cmd;
    return done(cmd, cmd.linkGlobalParameterFile(text(path)));
}

std::int32_t kvParamUnlink()
{
    KvVarsCommand cmd;
    return done(cmd, cmd.unlinkGlobalParameterFile());
}

// Tells which chain of parameters would close a loop if the named one got this expression. If A is
// to become "B+1", B uses C and C uses A, the search starts at B and the answer is "A -> B -> C ->
// A"; for "A+1" it is "A -> A". The text is empty when there is no loop, the name is unknown or
// the expression's inputs cannot be determined.
std::string kvParamCycle(const char* name, const char* expression, int local)
{
    const DbRef<TsFwParamScope> scope = scopeOf(local);
    const auto* sc = TsFwParamScope::cast(tsmePeekObject(scope.id()));
    const TsDbObjectId target = sc != nullptr ? sc->lookup(text(name)).id() : TsDbObjectId();
    std::vector<TsDbObjectId> inputs;
    if (target.isNull() || TsFwParam::getInputParams(inputs, text(expression), scope) != Fw::eOk)
        return std::string();
    // Depth first along what each parameter uses, back to the one edited.
    std::set<TsDbObjectId> seen;
    std::vector<TsDbObjectId> path;
    std::function<bool(const TsDbObjectId&)> reaches = [&](const TsDbObjectId& id) {
        path.push_back(id);
        // Tested before the node is marked as seen; the path is left in place on success, so it
        // ends with the target.
        if (id == target)
            return true;
        // Visiting a node once ends the recursion even if the graph already has a loop. The set is
        // kept across the inputs, since a node that did not lead to the target before will not do
        // so later.
        if (seen.insert(id).second)
            if (const auto* p = TsFwParam::cast(tsmePeekObject(id)))
                for (const TsMeDGrConnection& c : p->predecessorConnections())
                    if (reaches(c.node))
                        return true;
        // A dead end is taken off again, so the path holds only the current chain and is empty
        // when the next input starts.
        path.pop_back();
        return false;
    };
    for (const TsDbObjectId& in : inputs) {
        if (!reaches(in))
            continue;
        std::string names = text(name);
        for (const TsDbObjectId& id : path)
            if (const auto* p = TsFwParam::cast(tsmePeekObject(id)))
                names += " -> " + p->name();
        return names;
    }
    return std::string();
}

namespace {

TblDrvSetupData tableSetup(int content)
{
    TblDrvSetupData setup;
    setup.content = content;
    return setup;
}

// Gives a null part both for the global case and when no active part is found. Callers must
// therefore look at local as well to tell an error from a global table.
DbRef<TsFwPart> tablePart(int local)
{
    if (local == 0)
        return DbRef<TsFwPart>();
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(tsdbWorkingDatabase()).id()));
    DbRef<TsFwPart> part;
    if (mgr == nullptr || mgr->partFromScope(KvVarsCommand::activePartScope(), part) == 0 || part.isNull())
        return DbRef<TsFwPart>();
    return part;
}

} // namespace

std::int32_t kvTableLink(const char* path, int local, int content)
{
    const DbRef<TsFwPart> part = tablePart(local);
    // Only a local call needs a part; with local 0 the null part is passed on.
    if (local != 0 && part.isNull())
        return 5033;
    KvVarsCommand cmd;
    return cmd.linkTable(tableSetup(content), part, text(path));
}

std::int32_t kvTableCreate(const char* path, int local, int content)
{
    const DbRef<TsFwPart> part = tablePart(local);
    if (local != 0 && part.isNull())
        return 5033;
    KvVarsCommand cmd;
    return cmd.createTable(tableSetup(content), part, text(path));
}

std::int32_t kvTableList(int local)
{
    const auto* table = TsFwMetaTable::cast(tsmePeekObject(KvVarsCommand::scopeTable(scopeOf(local))));
    // Tested before any printing, so a scope without a table yields just the status.
    if (table == nullptr)
        return 5083;
    std::vector<std::string> names;
    table->getVersions(names);
    std::string active;
    table->getActiveVersion(active);
    tsutPrintf("\nDesign table versions:");
    for (const std::string& n : names)
        tsutPrintf("\n  %s%s", n.c_str(), n == active ? " (active)" : "");
    // The attention line appears only when the table's conflict object can be reached.
    if (const auto* conflict = TsFwTableConflict::cast(tsmePeekObject(table->getConflict().id())))
        tsutPrintf("\nThe design table needs attention: %s", conflict->getMsg().c_str());
    tsutPrintf("\n");
    return 0;
}

std::int32_t kvTableActivate(const char* version, int local)
{
    KvVarsCommand cmd;
    return cmd.activateVersion(scopeOf(local), text(version));
}

std::int32_t kvTableUpdate(int local)
{
    KvVarsCommand cmd;
    return cmd.updateTable(scopeOf(local));
}

std::int32_t kvTableUnlink(int local)
{
    KvVarsCommand cmd;
    return cmd.unlinkTable(scopeOf(local), 0);
}

std::int32_t kvTableAppend()
{
    // Works on the active part only, so a null part is an error here without a further test.
    const DbRef<TsFwPart> part = tablePart(1);
    return part.isNull() ? 5033 : KvVarsCommand::append(tableSetup(3), part);
}
