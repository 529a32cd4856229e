#pragma once
// One block of a design table's sheet that drives one kind of variable. Each
// version is a line of the block: its name, then one value per variable.
// Versions run across the top (names in the corner's row, variables down its
// column) or down the side; the corner cell itself is never read. A later
// section of a concatenated table lies after the one before it and shares the
// master section's version names.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <cstdint>
#include <string>
#include <vector>

class TsFwMetaTable;
class TsFwParamVersion;
class TsFwSpreadsheet;
class TsFwTableConflict;

class TsFwTableSection : public TsMeObject {
public:
    FW_DECLARE_MEMBERS(TsFwTableSection);
    TsFwTableSection() = default;
    TsFwTableSection(const DbRef<TsFwMetaTable>& table, std::string sheetName, std::string startingCell);
    ~TsFwTableSection() override;

    const DbRef<TsFwMetaTable>& table() const { return mTable; }
    Fw::Status setTable(const DbRef<TsFwMetaTable>& table);
    const std::string& sheetName() const { return mSheetName; }
    const std::string& startingCell() const { return mStartingCell; }
    Fw::Status startingCell(int& row, int& column) const;
    // Changing either marks the table update-pending.
    void setSheetName(const std::string& name);
    void setStartingCell(const std::string& cell);
    const std::vector<TsDbObjectId>& versions() const { return mVersions; }
    Fw::Status getVersions(std::vector<std::string>& names) const;
    Fw::Status getActiveVersion(std::string& name) const;
    const TsDbObjectId& activeVersion() const { return mActiveVersion; }
    // 0, or 5097 when no version has that name.
    Fw::Status findVersion(const std::string& name, TsDbObjectId& out) const;
    Fw::Status addVersion(const TsDbObjectId& version);
    // The first version, made from the model's current values.
    Fw::Status createVersion(const std::string& name);
    // Activates the version of that name (a null version where the kind allows).
    Fw::Status activate(const std::string& name, int apply);
    Fw::Status validate(const std::string& name);
    Fw::Status validateVersions();
    // Writes a new section into the table's workbook.
    Fw::Status create();
    Fw::Status append();
    // Reads the section from the open workbook again; checkOnly skips validation.
    Fw::Status update(int checkOnly);
    Fw::Status populateSpreadsheet();
    // Where the next section of a concatenated table starts.
    void firstAdjacentCell(int& row, int& column) const;
    int variableCountWithHidden() const;

    // --- what each kind answers ---------------------------------------------------------
    virtual std::string name() const;
    virtual Fw::Status activate(const TsDbObjectId& version, int apply);
    virtual Fw::Status validate(const TsDbObjectId& version) { return activate(version, 1); }
    virtual int isTableDriven(const std::string& name) const = 0;
    virtual void resetData(int keepVariables);
    virtual std::string nullValue() const { return std::string(); }
    virtual int emptyCellsOk() const { return 0; }
    virtual int nullVersionOk() const { return 0; }
    virtual Fw::Status validateName(const std::string& name) = 0;
    virtual Fw::Status validateValue(std::string& value) = 0;
    virtual Fw::Status populateVariables() = 0;
    virtual Fw::Status populateVariables(const std::vector<std::string>& names) = 0;
    virtual int variableCount() const = 0;
    virtual Fw::Status getVariables(std::vector<std::string>& values) const = 0;
    virtual Fw::Status getVariableNames(std::vector<std::string>& names) const = 0;
    virtual Fw::Status setSpreadsheetFormula(int row, int column, const std::string& text) = 0;

    // 1 when a table holds the section, else 0 (nothing reported here).
    int audit(TsMeAuditContext& context) override;
    using TsMeObject::audit;
    // A copy takes its versions along (they are not owned, so the host would not).
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;
    // Clones an object a table or section refers to into the map's destination
    // (nothing for a null id or one the map holds); the first failure is returned.
    static Tsrn::ErrorStatus cloneReferenced(const TsDbObjectId& id, bool wblock, TsDbIdMapping& idMap);
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Forwarded to the table (5095 without one).
    Fw::Status postError(const std::string& message, Fw::Status status);
    Fw::Status postConflict(TsFwTableConflict* conflict);
    // The table's active version name (5000 while the table has a master
    // section) and its file time at the last update; 5095 without a table.
    Fw::Status setTableActiveVersionName(const std::string& name);
    Fw::Status setLastTableUpdate(std::int64_t time);
    // The link of the table, open while a table operation runs; null without one.
    TsFwSpreadsheet* spreadsheet() const;
    TsFwMetaTable* tableForWrite() const;
    bool isMaster() const;
    bool acrossTop() const;
    int startRow() const { return mStartRow; }
    // The sheet and corner read from an older record.
    void restoreLayout(std::string sheetName, std::string startingCell);
    int startColumn() const { return mStartColumn; }
    // The names along the variable axis (each accepted by validateName) and
    // along the version axis, to the first empty name cell; hidden lines of a
    // protected sheet are skipped and recorded. A name that cannot be read or
    // repeats (letter case ignored) posts an invalid-name conflict at its cell.
    Fw::Status readVariableNames(std::vector<std::string>& names);
    Fw::Status readVersionNames(std::vector<std::string>& names);

private:
    Fw::Status locate();
    Fw::Status readNames(std::vector<std::string>& names, bool variables);
    Fw::Status populateVersions(const std::vector<std::string>& versionNames, int n);
    // The cell of version line i and variable line j (both counted from 0).
    void valueCell(int i, int j, int& row, int& column) const;
    void nameCell(bool variables, int k, int& row, int& column) const;
    std::vector<int>& hiddenOf(bool variableAxis);
    const std::vector<int>& hiddenOf(bool variableAxis) const;
    static bool contains(const std::vector<int>& list, int n);

    DbRef<TsFwMetaTable> mTable;
    std::string mSheetName;
    std::string mStartingCell;
    std::vector<TsDbObjectId> mVersions;
    TsDbObjectId mActiveVersion;
    int mStartRow = 1;
    int mStartColumn = 1;
    std::vector<int> mHiddenRows;
    std::vector<int> mHiddenColumns;
};
