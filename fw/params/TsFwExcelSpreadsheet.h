#pragma once
// The spreadsheet link through the spreadsheet application's automation: the
// file is kept in an external-file object ("KLV_EXCEL_TABLES", kind 9); the
// application is attached (a running one first) for an operation and released
// at its end, quitting only an application it started and closing only a
// workbook it opened.
#include "params/TsFwExcelWorkbook.h"
#include "params/TsFwExcelWorksheet.h"
#include "params/TsFwSpreadsheet.h"

#include <mfc/MfcOle.h>
#include <tsme/DbRef.h>

#include <memory>

class TsFwExcelRange;
class TsMeExternalFile;

class TsFwExcelSpreadsheet : public TsFwSpreadsheet {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwExcelSpreadsheet);

    TsFwExcelSpreadsheet();
    explicit TsFwExcelSpreadsheet(const DbRef<TsMeExternalFile>& file);
    // Copies share the automation objects (each holds its own reference).
    TsFwExcelSpreadsheet(const TsFwExcelSpreadsheet& other);
    TsFwExcelSpreadsheet& operator=(const TsFwExcelSpreadsheet& other);
    ~TsFwExcelSpreadsheet() override;

    // A new external file for the path, added to the current working database.
    static DbRef<TsMeExternalFile> makeExternalFile(const std::string& path);
    const DbRef<TsMeExternalFile>& externalFile() const { return mFile; }

    Fw::Status attach() override;
    Fw::Status release(int save, int close) override;
    Fw::Status open(bool forEdit) override;
    Fw::Status create() override;
    Fw::Status display() override;
    Fw::Status findCell(const std::string& reference, int& row, int& column) override;
    Fw::Status selectCell(int row, int column) override;
    int isEmpty(int row, int column) override;
    int isHidden(int row, int column) override;
    int isLocked(int row, int column) override;
    Fw::Status getValue(int row, int column, std::string& text) override;
    Fw::Status getValue(int row, int column, double& value) override;
    Fw::Status getFormula(int row, int column, std::string& formula) override;
    Fw::Status setFormula(int row, int column, const std::string& formula) override;
    Fw::Status fullPath(std::string& path) override;
    Fw::Status setFullPath(const std::string& path) override;
    Fw::Status activateSheet(const std::string& name) override;
    Fw::Status addSheet(const std::string& name) override;
    int activeSheetProtected() override;

    int startedApplication() const { return mStartedApp; }
    int openedWorkbook() const { return mOpenedWorkbook; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore() override;
    // Asks for the engine audit of the link.
    void preAudit() override { TsMeObject::doAudit(); }
    // In drawings older than tables as objects a link that no table-driven part's
    // table uses is erased (with a file object not yet in the database): 0;
    // otherwise 1.
    int audit(TsMeAuditContext& context) override;
    using TsMeObject::audit;
    // A copy of the link gets its own file object.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    Fw::Status findWorkbook(TsFwExcelWorkbook& workbook, const std::string& path);
    void activate(const TsFwExcelWorkbook& workbook);
    void activate(const TsFwExcelWorksheet& worksheet);
    Fw::Status newWorkbook(TsFwExcelWorkbook& workbook);
    Fw::Status findWorksheet(TsFwExcelWorksheet& worksheet, const std::string& name);
    Fw::Status findRange(TsFwExcelRange& range, int row, int column);
    // Runs a read of one range property; 5089 for an automation failure.
    template <class F>
    Fw::Status onRange(int row, int column, F&& fn);

    DbRef<TsMeExternalFile> mFile;
    // A file named by a drawing that kept only the path, added on restore.
    std::unique_ptr<TsMeExternalFile> mPendingFile;
    COleDispatchDriver mApp;
    COleDispatchDriver mWorkbooks;
    TsFwExcelWorkbook mWorkbook;
    COleDispatchDriver mWorksheets;
    TsFwExcelWorksheet mWorksheet;
    int mStartedApp = 0;
    int mOpenedWorkbook = 0;
};
