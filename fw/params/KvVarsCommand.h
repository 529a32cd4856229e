#pragma once
// What the parameters command does: validates, creates, edits, renames,
// comments, deletes, copies and moves parameters, lists them on the command
// line, and writes and reads parameter files. It holds nothing: every
// operation works on the current document's drawing; a local scope means the
// active part's.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

#include <string>
#include <vector>

class TsFwMetaTable;
class TsMeDGrNode;
class TsFwParam;
class TsFwParamScope;
class TsFwPart;
struct TblDrvSetupData;

class KvVarsCommand {
public:
    // 0, or 5005 when the text does not evaluate in the scope.
    Fw::Status validateExpression(double& value, const std::string& expression, const DbRef<TsFwParamScope>& scope);
    // 0; 5055 for a bad name or when the user will not let a local name hide a
    // global one; 5003 when the scope (null: global) has it.
    Fw::Status validateParameterName(const std::string& name, const DbRef<TsFwParamScope>& scope);
    Fw::Status createNewGlobalVariable(const std::string& name, const std::string& expression,
                                       const std::string& comment);
    // In the active part's scope; the part's users of a global namesake switch to it.
    Fw::Status createNewPartVariable(const std::string& name, const std::string& expression,
                                     const std::string& comment);
    Fw::Status editParamEquation(double& value, const std::string& name, const std::string& expression,
                                 const DbRef<TsFwParamScope>& scope);
    Fw::Status editParamName(const std::string& name, const std::string& newName, const DbRef<TsFwParamScope>& scope);
    Fw::Status editParamComment(const std::string& name, const std::string& comment,
                                const DbRef<TsFwParamScope>& scope);
    // Users switch to a global namesake, or get the parameter's expression in place of its name.
    Fw::Status deleteVariable(const std::string& name, const DbRef<TsFwParamScope>& scope);
    Fw::Status okToCopy(const std::string& name, const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to);
    Fw::Status copyVariable(const std::string& name, const DbRef<TsFwParamScope>& from,
                            const DbRef<TsFwParamScope>& to);
    Fw::Status moveVariable(const std::string& name, const DbRef<TsFwParamScope>& from,
                            const DbRef<TsFwParamScope>& to);
    // okToCopy, then the name must not be table-driven and the expression must
    // evaluate from `to` (no message is printed for it).
    Fw::Status okToMove(const std::string& name, const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to);
    // Bulk copies and moves: when a name is taken in the target the user is asked
    // once; names taken are skipped. 0 also when the user declines (nothing done).
    Fw::Status copyAllVariables(const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to);
    Fw::Status moveAllVariables(const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to);
    // Only the parameters something uses.
    Fw::Status moveUsedVariables(const DbRef<TsFwParamScope>& from, const DbRef<TsFwParamScope>& to);
    // Local copies of the global parameters the part's parameters use.
    Fw::Status copyUsedGlobalVariables(const DbRef<TsFwParamScope>& partScope);
    Fw::Status dumpVariable(int n, const DbRef<TsFwParam>& param);
    Fw::Status dumpVariables(const DbRef<TsFwParamScope>& scope);
    // The alert text of a status (shown in an alert), or empty.
    std::string processErrorStatus(Fw::Status status);
    Fw::Status exportParameterFile(const std::string& path);
    Fw::Status importParameterFile(const std::string& path);
    // Links the file (read at every opening of the drawing) and reads it; a
    // failed read keeps the link. 5081 while a design table drives the globals.
    Fw::Status linkGlobalParameterFile(const std::string& path);
    // The parameters read from the file stay.
    Fw::Status unlinkGlobalParameterFile();

    // Design tables. `link` reads an existing workbook, `create` writes a new one
    // from the parameters; both for the global parameters (a null part; tables of
    // parts answer 5096 for now). 5096 for content other than parameters, 5081
    // when a table is linked already. `linkTable` and `createTable` tell the user
    // why they failed.
    static Fw::Status makeTable(const TblDrvSetupData& setup, const std::string& fileName,
                                DbRef<TsFwMetaTable>& table);
    static Fw::Status link(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part, const std::string& fileName,
                           DbRef<TsFwMetaTable>& table);
    static Fw::Status create(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part, const std::string& fileName,
                             DbRef<TsFwMetaTable>& table);
    Fw::Status linkTable(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part, const std::string& fileName);
    Fw::Status createTable(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part, const std::string& fileName);
    // 5083 without a table.
    Fw::Status editTable(const DbRef<TsFwParamScope>& scope);
    Fw::Status unlinkTable(const DbRef<TsFwParamScope>& scope, int ownerPart);
    // Adds the missing kind of section to a part's one-section table and writes
    // it into the workbook (content 3 only; 5096 where it cannot be added).
    static Fw::Status append(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part);
    Fw::Status activateVersion(const DbRef<TsFwParamScope>& scope, const std::string& version);
    Fw::Status updateTable(const DbRef<TsFwParamScope>& scope);
    // The design table of a scope (the manager's, or the active part's), or null.
    static TsDbObjectId scopeTable(const DbRef<TsFwParamScope>& scope);
    // True when a parameter section of the scope's table drives the name.
    static bool drivenByTable(const DbRef<TsFwParamScope>& scope, const std::string& name);

    // The scopes the operations take.
    static DbRef<TsFwParamScope> globalScope();
    // The active part's scope; null when there is no valid active part.
    static DbRef<TsFwParamScope> activePartScope();

protected:
    enum class Bulk {
        Copy,
        MoveAll,
        MoveUsed
    };
    Fw::Status bulk(const std::vector<TsDbObjectId>& list, const DbRef<TsFwParamScope>& to, Bulk kind);
    Fw::Status createNewVariable(DbRef<TsFwParam>& out, const DbRef<TsFwParamScope>& scope, const std::string& name,
                                 const std::string& expression, const std::string& comment);
    // The users of `from` in `to`'s scope (every user, when that is global) use `to` from now on.
    Fw::Status redirectDependantNodes(const DbRef<TsFwParam>& from, const DbRef<TsFwParam>& to);

private:
    // Checks the target (the global parameters for a null part), makes the table
    // with its sections and attaches it; a half-made table is erased. With marks,
    // the features a new feature section exports are marked (the caller clears them).
    static Fw::Status makeTargetTable(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                                      const std::string& fileName, DbRef<TsFwMetaTable>& table,
                                      DbRefTsMeValArray<TsMeDGrNode>* marks);
    // The features a new feature section exports, marked: none when the part has
    // suppressed features (the section takes those; 0), else every feature after
    // the first volume feature that is no profile, no oriented work plane and not
    // excluded (1).
    static int getFeaturesToExport(const DbRef<TsFwPart>& part, DbRefTsMeValArray<TsMeDGrNode>& list);
};
