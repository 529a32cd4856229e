#pragma once
// The drawing's parameter manager: owns the global parameter scope, keeps the
// scope names are looked up in first, the design table that drives the global
// parameters and the link to an external parameter file.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <set>
#include <string>

class TsFwMetaTable;
class TsFwPart;
class TsFwParam;
class TsFwParamScope;

class TsFwParamMgr : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParamMgr);

    TsFwParamMgr() = default;
    ~TsFwParamMgr() override;

    // A new manager with a new global scope, added through the context (the
    // current document's working database without one); open for write, the
    // caller closes it. Null when the database refuses it.
    static TsFwParamMgr* make(TsMeDatabaseContext* context);

    const DbRef<TsFwParamScope>& globalScope() const { return mGlobalScope; }
    const DbRef<TsFwParamScope>& lookupScope() const { return mLookupScope; }
    const DbRef<TsFwMetaTable>& table() const { return mTable; }
    bool isTableDriven() const { return !mTable.isNull(); }

    // The lookup scope's parameter of that name, else the global one.
    DbRef<TsFwParam> lookup(const std::string& name) const;
    // Answers the previous lookup scope.
    DbRef<TsFwParamScope> setLookupScope(const DbRef<TsFwParamScope>& scope);
    int isGlobalScope(const DbRef<TsFwParamScope>& scope) const { return scope.id() == mGlobalScope.id() ? 1 : 0; }

    // Attaches the design table that drives the global parameters: 5032 for a
    // reference that is no table, 5000 when one is attached (it stays).
    Fw::Status attachTable(const DbRef<TsFwMetaTable>& table);
    Fw::Status detachTable();

    // For a part's scope: `part` = the scope's part, 1; for the global scope 0.
    int partFromScope(const DbRef<TsFwParamScope>& scope, DbRef<TsFwPart>& part) const;
    // The next merge into the global scope merges each source scope once again.
    void beginGlobalScopeMerge();
    // A global parameter another module uses; kept by the clean-up after a restore.
    Fw::Status registUsedGlobalVariable(const TsDbObjectId& id);

    // Links the parameter file (a link made before stays in the drawing unlinked).
    void attachParamFile(const std::string& path);
    void detachParamFile();
    int isParamFileAttached() const { return mParamFileLink.isNull() ? 0 : 1; }
    // The linked file's full path; `path` is left as it was when none is linked.
    void paramFile(std::string& path) const;
    // Reads the linked file into the global scope: the reader's status, 0 when
    // no file is linked.
    int loadLinkedParamFile();

    // Restores the parameter-file link of older drawings and erases the unused
    // g-parameters that merges left in the global scope.
    void postRestore() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Erasing the manager erases its scopes.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    DbRef<TsFwParamScope> mLookupScope;
    DbRef<TsFwParamScope> mGlobalScope;
    DbRef<TsFwMetaTable> mTable;
    DbRef<TsMeObject> mParamFileLink;
    std::set<TsDbObjectId> mUsedGlobalVariables; // during a restore only
};
