#pragma once
// The feature section of a part's design table: its variables are features of
// the part after its first volume feature, a cell holds "S" (any text that is
// not blank) to suppress the feature in that version, or nothing to keep it.
// Activating a version versions those features and what depends on them, and
// gives back the features the table versioned before and no longer does.
#include "params/TsFwTableSection.h"

class TsFwPart;
struct TblDrvSetupData;

class TsFwFeatureTable : public TsFwTableSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwFeatureTable);
    TsFwFeatureTable() = default;
    TsFwFeatureTable(const DbRef<TsFwMetaTable>& table, const DbRef<TsFwPart>& part, std::string sheetName,
                     std::string startingCell);
    ~TsFwFeatureTable() override;

    // A section from the setup, added to the current working database; bound to
    // the table when one is given (its master when the table holds features only).
    static Fw::Status create(const TblDrvSetupData& setup, const DbRef<TsFwPart>& part,
                             const DbRef<TsFwMetaTable>& table, DbRef<TsFwFeatureTable>& section);

    const DbRef<TsFwPart>& part() const { return mPart; }
    const std::vector<TsDbObjectId>& features() const { return mFeatures; }

    std::string name() const override;
    Fw::Status activate(const TsDbObjectId& version, int apply) override;
    using TsFwTableSection::activate;
    using TsFwTableSection::validate;
    Fw::Status validate(const TsDbObjectId&) override { return Fw::eOk; }
    int emptyCellsOk() const override { return 1; }
    int nullVersionOk() const override { return 1; }
    int isTableDriven(const std::string& name) const override;
    void resetData(int keepVariables) override;
    // 5032 for a work plane, the first volume feature or one before it.
    Fw::Status validateName(const std::string& name) override;
    Fw::Status validateValue(std::string&) override { return Fw::eOk; }
    Fw::Status populateVariables() override;
    Fw::Status populateVariables(const std::vector<std::string>& names) override;
    int variableCount() const override { return static_cast<int>(mFeatures.size()); }
    Fw::Status getVariables(std::vector<std::string>& values) const override;
    Fw::Status getVariableNames(std::vector<std::string>& names) const override;
    Fw::Status setSpreadsheetFormula(int row, int column, const std::string& text) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::vector<TsDbObjectId> mFeatures;
    DbRef<TsFwPart> mPart;
};
