#pragma once
// The drawing's parameter manager: owns the global parameter scope, keeps the
// scope names are looked up in first, the design table that drives the global
// parameters and the link to an external parameter file.
#include "app/FwRxClass.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <string>

class TsFwMetaTable;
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

    int isParamFileAttached() const { return mParamFileLink.isNull() ? 0 : 1; }
    // No parameter file can be linked yet: answers success without loading.
    int loadLinkedParamFile();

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
};
