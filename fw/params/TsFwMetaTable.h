#pragma once
// A design table as a whole: the spreadsheet link, the sections (one of them the
// master, whose version names are the table's), the shared settings, the active
// version's name, the file's time at the last update and at most one conflict.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <cstdint>
#include <string>
#include <vector>

class TsFwSpreadsheet;
class TsFwTableConflict;
class TsFwTableSection;
class TsRxClass;

// How the parameters command asks for a new or linked table.
struct TblDrvSetupData {
    int orientation = 2; // 2: versions across the top
    int content = 1;     // 1 parameters, 2 features, 3 both
    int arrangement = 1; // 1 concatenated on one sheet, 2 separate sheets
    std::string paramSheetName = "Sheet1";
    std::string featureSheetName;
    std::string paramStartingCell = "A1";
    std::string featureStartingCell;
};

class TsFwMetaTable : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwMetaTable);
    enum State { kNotLoaded = 0, kLoaded = 1, kConflict = 3 };

    TsFwMetaTable() = default;
    TsFwMetaTable(const DbRef<TsFwSpreadsheet>& spreadsheet, int concatenated, int versionsAcrossTop)
        : mSpreadsheet(spreadsheet), mConcatenated(concatenated), mVersionsAcrossTop(versionsAcrossTop)
    {}
    ~TsFwMetaTable() override;

    // A new table for the link, added to the current working database.
    static Fw::Status create(const TblDrvSetupData& setup, const DbRef<TsFwSpreadsheet>& spreadsheet,
                             DbRef<TsFwMetaTable>& table);

    // A new workbook from the model's current values.
    Fw::Status create();
    // Reads the table from its file; with checkTime a file changed since the last
    // update is not read: the table is marked update-pending.
    Fw::Status update(int checkTime);
    // Shows the section's sheet at the cell (row 0: the section's corner); 5095
    // for a section not in the table. A missing file is offered to the user.
    Fw::Status edit(const DbRef<TsFwTableSection>& section, int row, int column);
    // The same on the master section.
    Fw::Status edit(int row, int column);
    Fw::Status append(const DbRef<TsFwTableSection>& section);
    // Writes every section into the workbook, left open in the application and
    // not saved.
    Fw::Status populateSpreadsheet();
    // Each section's versions checked in turn (a parameter section applies
    // them); the first failure is returned.
    Fw::Status validateVersions();
    // Activates the version in every section (the first failure stops it).
    Fw::Status activate(const std::string& name, int apply, int notify);
    Fw::Status resolveConflict();

    Fw::Status addSection(const DbRef<TsFwTableSection>& section, int notify);
    Fw::Status setMasterSection(const DbRef<TsFwTableSection>& section, int notify);
    Fw::Status removeSection(const DbRef<TsFwTableSection>& section, int notify);
    // Removes and erases every section of the class (or derived from it).
    Fw::Status removeSection(const TsRxClass* cls, int notify);
    Fw::Status getSections(const TsRxClass* cls, std::vector<TsDbObjectId>& out) const;
    Fw::Status previousSection(const TsDbObjectId& section, TsDbObjectId& previous) const;

    const DbRef<TsFwSpreadsheet>& spreadsheet() const { return mSpreadsheet; }
    int concatenated() const { return mConcatenated; }
    int versionsAcrossTop() const { return mVersionsAcrossTop; }
    void setConcatenated(int value);
    void setVersionsAcrossTop(int value);
    const DbRef<TsFwTableSection>& masterSection() const { return mMaster; }
    const std::vector<TsDbObjectId>& sections() const { return mSections; }
    Fw::Status getActiveVersion(std::string& name) const;
    Fw::Status getVersions(std::vector<std::string>& names) const;
    std::int64_t lastUpdateTime() const { return mLastUpdate; }
    int isGlobal() const;
    int hasConflict() const { return mState == kConflict ? 1 : 0; }
    int isTableLoaded() const { return mState == kLoaded ? 1 : 0; }
    const DbRef<TsFwTableConflict>& getConflict() const { return mConflict; }

    // Used by the sections and conflicts.
    Fw::Status postConflict(TsFwTableConflict* conflict);
    Fw::Status postError(const std::string& message, Fw::Status status);
    Fw::Status setUpdatePending(const std::string& message);
    Fw::Status setActiveVersionName(const std::string& name);
    void resetState();
    void resetData(int keep);
    // Tell the application reactors of each version of the master section.
    void notifyNewVersions() const { notifyVersions(true); }
    void notifyEraseVersions() const { notifyVersions(false); }
    // The file's modification time in nanoseconds; 5000 with a conflict recorded, no link or no file.
    Fw::Status getTimeStamp(std::int64_t& time) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A copy takes its sections and link along. An inserted copy, or a copy of a
    // table in conflict, waits for the user (update-pending); so does a copy
    // written to another drawing by an external-reference bind or insert.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    friend class TsFwParamTable;   // builds the table of an older drawing's section
    friend class TsFwTableSection; // sets the file time for the kinds
    // The file's time at the last update (records undo); 0.
    Fw::Status setLastUpdateTime(std::int64_t time);
    Fw::Status ensureValidFilePath();
    void notifyVersions(bool added) const;
    Fw::Status attachLink(TsFwSpreadsheet*& link);
    std::string versionToActivate() const;
    bool holds(const TsDbObjectId& section) const;
    // Every listed section is there, and the master is one of them.
    bool sectionsIntact() const;
    void dropMissingSections();
    Tsrn::ErrorStatus cloneParts(bool wblock, TsDbIdMapping& idMap) const;

    DbRef<TsFwSpreadsheet> mSpreadsheet;
    std::int64_t mLastUpdate = 0;
    int mConcatenated = 0;
    int mVersionsAcrossTop = 1;
    std::string mActiveVersionName;
    DbRef<TsFwTableSection> mMaster;
    std::vector<TsDbObjectId> mSections;
    int mState = kNotLoaded;
    DbRef<TsFwTableConflict> mConflict;
};
