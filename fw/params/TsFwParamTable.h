#pragma once
// The parameter section of a design table: its variables are parameters of one
// scope, its cells hold expressions. Activating a version gives each parameter
// the expression of its cell and computes them and their dependants; a version
// that fails anywhere changes no parameter.
#include "params/TsFwMetaTable.h"
#include "params/TsFwTableSection.h"

#include <memory>

class TsFwParam;
class TsFwParamScope;
struct TblDrvSetupData;

class TsFwParamTable : public TsFwTableSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParamTable);
    TsFwParamTable() = default;
    TsFwParamTable(const DbRef<TsFwMetaTable>& table, const DbRef<TsFwParamScope>& scope, std::string sheetName,
                   std::string startingCell);
    ~TsFwParamTable() override;

    // A section from the setup, added to the current working database; made the
    // table's master section when a table is given.
    static Fw::Status create(const TblDrvSetupData& setup, const DbRef<TsFwParamScope>& scope,
                             const DbRef<TsFwMetaTable>& table, DbRef<TsFwParamTable>& section);

    const DbRef<TsFwParamScope>& scope() const { return mScope; }
    const std::vector<TsDbObjectId>& params() const { return mParams; }

    std::string name() const override;
    Fw::Status activate(const TsDbObjectId& version, int apply) override;
    using TsFwTableSection::activate;
    int isTableDriven(const std::string& name) const override;
    void resetData(int keepVariables) override;
    Fw::Status validateName(const std::string& name) override;
    Fw::Status validateValue(std::string& value) override;
    Fw::Status populateVariables() override;
    Fw::Status populateVariables(const std::vector<std::string>& names) override;
    int variableCount() const override { return static_cast<int>(mParams.size()); }
    Fw::Status getVariables(std::vector<std::string>& values) const override;
    Fw::Status getVariableNames(std::vector<std::string>& names) const override;
    Fw::Status setSpreadsheetFormula(int row, int column, const std::string& text) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // The table an older drawing's section was read with (not in the database
    // yet; the part's upgrade adds it), handed over once; null otherwise.
    std::unique_ptr<TsFwMetaTable> releaseOldTable() { return std::move(mOldTable); }
    const TsFwMetaTable* oldTable() const { return mOldTable.get(); }
    // Asks for the engine audit of the section.
    void preAudit() override { TsMeObject::doAudit(); }
    // A section no table holds, or an older section whose link is an object of
    // another drawing, is erased: 0; otherwise 1.
    int audit(TsMeAuditContext& context) override;
    using TsMeObject::audit;

private:
    Tsrn::ErrorStatus readParamsAndScope(TsDbDwgFiler* filer);
    Tsrn::ErrorStatus readOlderLayout(TsDbDwgFiler* filer, bool withTime);

    std::vector<TsDbObjectId> mParams;
    DbRef<TsFwParamScope> mScope;
    std::unique_ptr<TsFwMetaTable> mOldTable;
};
