// The spreadsheet link against the application stand-in: attaching to a running
// or a new application, reusing an open workbook, cells written as text,
// protected sheets, addresses beyond the 16-bit range and files that are no
// workbooks.
#include "../params/ParamFixture.h"

#include "params/ParamStatus.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "support/TempDir.h"

#include <mfc/MfcOle.h>
#include <tsme/TsMeExternalFile.h>
#include <win/WinProcess.h>
#include <win/WinReg.h>
#include <xlapp/XlApp.h>
#include <xlapp/XlBook.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

class SpreadsheetLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
        winRegistryReload();
        ASSERT_TRUE(xl::install());
    }
    void TearDown() override
    {
        xl::uninstall();
        EXPECT_EQ(xl::runningCount(), 0) << "an application was left running";
    }
    // A link to the file (not in any drawing: the external file is made by hand).
    TsFwExcelSpreadsheet link(const std::string& path)
    {
        // The database takes over the new object when it is added. It is closed before the
        // reference is built, so that it is not still open when the link comes to use it.
        auto* file = new TsMeExternalFile("KLV_EXCEL_TABLES", 9, path);
        TsDbObjectId id;
        EXPECT_EQ(f.g.db->addTsDbObject(id, file), Tsrn::eOk);
        file->close();
        return TsFwExcelSpreadsheet(DbRef<TsMeExternalFile>(id));
    }
    // An application the "user" runs, held for the test.
    COleDispatchDriver userApplication()
    {
        // Callers end this application with an explicit Quit, or the count in TearDown would not
        // be zero.
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(xl::kProgId, &clsid), S_OK);
        COleDispatchDriver app;
        EXPECT_TRUE(app.CreateDispatch(clsid));
        return app;
    }

    fwtest::TempDir dir;
    ParamFixture f;
};

TEST_F(SpreadsheetLink, AttachesToARunningApplicationAndLeavesItRunning)
{
    const std::string file = dir.file("t.xlsx");
    ASSERT_TRUE(xl::Book().write(file, nullptr));
    COleDispatchDriver user = userApplication();
    {
        TsFwExcelSpreadsheet s = link(file);
        ASSERT_EQ(s.attach(), 0);
        EXPECT_EQ(s.startedApplication(), 0);
        ASSERT_EQ(s.open(false), 0);
        EXPECT_EQ(s.openedWorkbook(), 1);
        EXPECT_EQ(s.release(0, 1), 0);
    }
    // Counted after the block, so neither release() nor the end of the link's life may have quit
    // the application the user started.
    EXPECT_EQ(xl::runningCount(), 1);
    user.invoke(xl::kQuit, DISPATCH_METHOD);
}

TEST_F(SpreadsheetLink, StartsAnApplicationWhenNoneRunsAndQuitsIt)
{
    const std::string file = dir.file("t.xlsx");
    ASSERT_TRUE(xl::Book().write(file, nullptr));
    TsFwExcelSpreadsheet s = link(file);
    ASSERT_EQ(s.attach(), 0);
    EXPECT_EQ(s.startedApplication(), 1);
    // The window is there before display() is called; its visibility is checked only afterwards.
    EXPECT_NE(FindWindowA(xl::kWindowClass, nullptr), nullptr);
    EXPECT_EQ(s.display(), 0);
    EXPECT_TRUE(IsWindowVisible(FindWindowA(xl::kWindowClass, nullptr)));
    ASSERT_EQ(s.open(false), 0);
    // Another client holds the application too: only Quit ends it now.
    CLSID clsid;
    CLSIDFromProgID(xl::kProgId, &clsid);
    IUnknown* other = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &other), S_OK);
    EXPECT_EQ(s.release(0, 1), 0);
    EXPECT_EQ(xl::runningCount(), 0);
    // With the application gone there is no window left to show, and display() must say so instead
    // of succeeding.
    EXPECT_EQ(s.display(), FwParamStatus::eNoSpreadsheetWindow);
    other->Release();
}

TEST_F(SpreadsheetLink, AWorkbookTheUserHasOpenIsReusedAndStaysOpen)
{
    const std::string file = dir.file("Shared.xlsx");
    ASSERT_TRUE(xl::Book().write(file, nullptr));
    COleDispatchDriver user = userApplication();
    COleVariant books = user.getProperty(xl::kWorkbooks);
    // FALSE turns off the driver's own release: the pointer belongs to the variant, which
    // therefore has to outlive the driver.
    COleDispatchDriver workbooks(books.pdispVal, FALSE);
    workbooks.invoke(xl::kOpen, DISPATCH_METHOD, {COleVariant(file.c_str())});
    std::string other = file;
    // "Shared.xlsx" has 11 characters, so size() - 11 is where the file name starts and 6 covers
    // "Shared"; the directory part keeps its letter case.
    other.replace(other.size() - 11, 6, "SHARED"); // the same book by another letter case
    TsFwExcelSpreadsheet s = link(other);
    ASSERT_EQ(s.attach(), 0);
    ASSERT_EQ(s.open(true), 0);
    EXPECT_EQ(s.openedWorkbook(), 0);
    EXPECT_EQ(s.release(0, 1), 0);
    // A count of 1 rules out both a second copy opened under the other spelling and a workbook
    // closed by release().
    EXPECT_EQ(workbooks.getProperty(xl::kCount).lVal, 1);
    user.invoke(xl::kQuit, DISPATCH_METHOD);
}

TEST_F(SpreadsheetLink, NewWorkbookSheetsAndCellsWrittenAsText)
{
    const std::string file = dir.file("new.xlsx");
    TsFwExcelSpreadsheet s = link(file);
    // The calls depend on each other in the order attach, create, sheet, cell. Each one made too
    // early is refused with a status of its own, and the same link goes on working afterwards.
    EXPECT_EQ(s.create(), FwParamStatus::eNotAttached);
    ASSERT_EQ(s.attach(), 0);
    EXPECT_EQ(s.activateSheet("Params"), FwParamStatus::eNoWorkbook);
    ASSERT_EQ(s.create(), 0);
    EXPECT_EQ(s.setFormula(1, 1, "x"), FwParamStatus::eNoWorksheet);
    ASSERT_EQ(s.addSheet("Params"), 0);
    // Sheet names are compared without regard to letter case, so "PARAMS" collides here and
    // "params" finds the sheet below.
    EXPECT_EQ(s.addSheet("PARAMS"), FwParamStatus::eSheetExists);
    EXPECT_EQ(s.activateSheet("nothing"), FwParamStatus::eNoSuchSheet);
    ASSERT_EQ(s.activateSheet("params"), 0);
    ASSERT_EQ(s.setFormula(2, 3, "1.50"), 0);
    std::string text;
    ASSERT_EQ(s.getValue(2, 3, text), 0);
    EXPECT_EQ(text, "1.50");
    double value = 0.0;
    // Had the entry been turned into a number, this call would succeed and the text above would
    // have lost its trailing zero.
    EXPECT_EQ(s.getValue(2, 3, value), Fw::eGenericError); // a text, not a number
    std::string formula = "unchanged";
    EXPECT_EQ(s.getFormula(4, 4, formula), FwParamStatus::eEmptyFormula);
    EXPECT_EQ(s.isEmpty(4, 4), 1);
    EXPECT_EQ(s.isEmpty(2, 3), 0);
    int row = 0, column = 0;
    // Column C is 3 and the row is 2: the results come back row first, in the order the cell calls
    // take them.
    ASSERT_EQ(s.findCell("$C$2", row, column), 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(s.findCell("not a cell", row, column), FwParamStatus::eNoCell);
    // Rows and columns travel as 16-bit numbers: larger ones are refused, never wrapped.
    EXPECT_EQ(s.setFormula(32768, 1, "x"), FwParamStatus::eNoCell);
    EXPECT_EQ(s.getValue(1, 40000, text), FwParamStatus::eNoCell);
    // This is the one release here with a first argument of 1, and the file read back below holds
    // the cells.
    EXPECT_EQ(s.release(1, 1), 0);
    EXPECT_EQ(xl::runningCount(), 0);
    std::string why;
    auto book = xl::Book::read(file, &why);
    ASSERT_NE(book, nullptr) << why;
    ASSERT_NE(book->sheet("Params"), nullptr);
    EXPECT_EQ(book->sheet("Params")->text(2, 3), "1.50");
    // "@" is the spreadsheet's text format; it keeps "1.50" from being read as a number.
    EXPECT_EQ(book->sheet("Params")->cell(2, 3)->numberFormat, "@");
    EXPECT_EQ(book->sheet("Params")->cell(1, 1), nullptr); // the refused row did not wrap to row 1
}

TEST_F(SpreadsheetLink, OnAProtectedSheetAHiddenCellIsEmptyOnlyWhenItShowsNothing)
{
    const std::string file = dir.file("p.xlsx");
    {
        xl::Book book;
        xl::Sheet& sheet = *book.sheets()[0];
        sheet.setFormula(1, 1, "width");
        sheet.cellForWrite(1, 1).formulaHidden = true;
        sheet.cellForWrite(2, 1).formulaHidden = true; // hidden and blank
        sheet.setFormula(3, 1, "free");
        sheet.cellForWrite(3, 1).formulaHidden = true;
        sheet.cellForWrite(3, 1).locked = false;
        // Protection goes on last, once the three cells are set up: row 1 hidden with text, row 2
        // hidden and blank, row 3 hidden but unlocked.
        sheet.protect(true);
        ASSERT_TRUE(book.write(file, nullptr));
    }
    TsFwExcelSpreadsheet s = link(file);
    ASSERT_EQ(s.attach(), 0);
    ASSERT_EQ(s.open(false), 0);
    ASSERT_EQ(s.activateSheet("Sheet1"), 0);
    EXPECT_EQ(s.activeSheetProtected(), 1);
    EXPECT_EQ(s.isHidden(1, 1), 1);
    EXPECT_EQ(s.isLocked(1, 1), 1);
    EXPECT_EQ(s.isHidden(3, 1), 1);
    EXPECT_EQ(s.isLocked(3, 1), 0);
    EXPECT_EQ(s.setFormula(3, 1, "written"), 0) << "an unlocked cell takes a new entry";
    EXPECT_EQ(s.isEmpty(1, 1), 0);
    EXPECT_EQ(s.isEmpty(2, 1), 1);
    // A locked cell of a protected sheet cannot be written.
    EXPECT_EQ(s.setFormula(1, 1, "other"), FwParamStatus::eNoCell);
    EXPECT_EQ(s.release(0, 1), 0);
}

TEST_F(SpreadsheetLink, WorkbooksThatCannotBeOpenedLeaveNothingRunning)
{
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the link tries the file.
    std::ofstream(dir.file("text.xlsx")) << "not a workbook\n";
    for (const char* name : {"missing.xlsx", "text.xlsx"}) {
        TsFwExcelSpreadsheet s = link(dir.file(name));
        // Attaching succeeds for both names; only open() fails. The application is running by
        // then, and release() still has to end it.
        ASSERT_EQ(s.attach(), 0);
        EXPECT_EQ(s.open(false), Fw::eGenericError) << name;
        EXPECT_EQ(s.release(0, 1), 0);
    }
    xl::uninstall();
    TsFwExcelSpreadsheet s = link(dir.file("any.xlsx"));
    EXPECT_EQ(s.attach(), FwParamStatus::eNoSpreadsheetApp);
    EXPECT_EQ(s.open(false), FwParamStatus::eNotAttached);
}

// A workbook redirected to a read-only copy is made writable when it is opened
// for editing, not when it is only read.
TEST_F(SpreadsheetLink, ARedirectedWorkbookIsMadeWritableOnlyForEditing)
{
    const std::string copy = dir.file("copy.xlsx");
    ASSERT_TRUE(xl::Book().write(copy, nullptr));
    ASSERT_EQ(::chmod(copy.c_str(), 0444), 0);
    // link() cannot be used here, because the object must be redirected before it is closed.
    auto* file = new TsMeExternalFile("KLV_EXCEL_TABLES", 9, dir.file("original.xlsx"));
    file->redirect(copy);
    TsDbObjectId id;
    ASSERT_EQ(f.g.db->addTsDbObject(id, file), Tsrn::eOk);
    file->close();
    TsFwExcelSpreadsheet s{DbRef<TsMeExternalFile>(id)};
    // Reads the owner's write bit instead of trying to write, since a privileged user could write
    // to the file whatever its mode. A failed stat counts as not writable.
    auto writable = [&] {
        struct stat st {};
        return ::stat(copy.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
    };
    ASSERT_EQ(s.attach(), 0);
    ASSERT_EQ(s.open(false), 0);
    EXPECT_FALSE(writable());
    ASSERT_EQ(s.release(0, 1), 0);
    // The same link is attached again after its release, so the only difference from the first
    // round is the argument to open().
    ASSERT_EQ(s.attach(), 0);
    ASSERT_EQ(s.open(true), 0);
    EXPECT_TRUE(writable());
    EXPECT_EQ(s.release(0, 1), 0);
}

} // namespace
