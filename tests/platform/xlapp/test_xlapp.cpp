// The spreadsheet application as a client reaches it: program id, running
// instances, its main window, workbooks, sheets and cells; and the files it writes,
// checked as an ordinary spreadsheet program would read them (a zip of XML parts).
#include "support/TempDir.h"

#include <mfc/MfcOle.h>
#include <win/WinProcess.h>
#include <win/WinReg.h>
#include <xlapp/XlApp.h>
#include <xlapp/XlBook.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// Gives each test its own registry with the application installed in it, and helpers that turn
// returned variants into drivers.
class XlApp : public ::testing::Test {
protected:
    // The registry folder comes first so that the installation and the lookup of the program id
    // both work on this test's registry.
    void SetUp() override
    {
        ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
        winRegistryReload();
        ASSERT_TRUE(xl::install());
        ASSERT_EQ(CLSIDFromProgID(xl::kProgId, &clsid), S_OK);
    }
    void TearDown() override { xl::uninstall(); }

    // EXPECT is used because ASSERT cannot return from a function with a result. The returned
    // driver holds a reference that keeps the application running.
    COleDispatchDriver start()
    {
        COleDispatchDriver app;
        EXPECT_TRUE(app.CreateDispatch(clsid));
        return app;
    }
    static COleDispatchDriver dispatch(const COleVariant& v)
    {
        EXPECT_EQ(v.vt, VT_DISPATCH);
        // The variant and the driver each release the object when they end, so the driver needs a
        // reference of its own. Without this one the object would be released once too often.
        v.pdispVal->AddRef();
        return COleDispatchDriver(v.pdispVal);
    }
    // A variant of another type gives a marker text, so a comparison fails visibly instead of
    // reading a wrong member.
    static std::string text(const COleVariant& v) { return v.vt == VT_BSTR ? v.bstrVal : "<not a string>"; }
    COleDispatchDriver cell(COleDispatchDriver& sheet, short row, short column)
    {
        return dispatch(sheet.getProperty(xl::kCells, {COleVariant(row), COleVariant(column)}));
    }

    fwtest::TempDir dir;
    CLSID clsid;
};

// Every part of the file as the zip holds it.
std::map<std::string, std::string> zipParts(const std::string& path)
{
    std::map<std::string, std::string> parts;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    // On failure the caller gets an empty map, so its own check for a part fails without touching
    // a null archive.
    EXPECT_NE(z, nullptr) << path;
    if (z == nullptr)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer takes its length from the entry's unpacked size, so the part is read in one
        // call.
        std::string data(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        parts[st.name] = data;
    }
    zip_close(z);
    return parts;
}

TEST_F(XlApp, StartsAttachesAndQuitsWithItsWindow)
{
    EXPECT_EQ(FindWindowA(xl::kWindowClass, nullptr), nullptr);
    IUnknown* none = nullptr;
    EXPECT_EQ(GetActiveObject(clsid, nullptr, &none), MK_E_UNAVAILABLE);
    COleDispatchDriver app = start();
    const HWND window = FindWindowA(xl::kWindowClass, nullptr);
    ASSERT_NE(window, nullptr);
    IUnknown* running = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
    // The two pointers have different interface types, so they are compared as plain addresses to
    // show that they mean the same object.
    EXPECT_EQ(static_cast<void*>(running), static_cast<void*>(app.m_lpDispatch));
    // GetActiveObject hands out a counted reference. Keeping it would hold the application alive
    // beyond its driver.
    running->Release();
    // Quitting takes effect while app still holds its reference: the window and the entry for
    // running objects are gone at once.
    app.invoke(xl::kQuit, DISPATCH_METHOD);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetActiveObject(clsid, nullptr, &none), MK_E_UNAVAILABLE);
    // A quit application answers every call with its failure.
    EXPECT_THROW(
        {
            try {
                app.getProperty(xl::kWorkbooks);
            } catch (COleDispatchException* e) {
                // MFC exceptions are thrown as pointers and must be deleted by whoever catches
                // them. The int thrown next only tells EXPECT_THROW that this path was taken.
                e->Delete();
                throw 1;
            }
        },
        int);
    app.ReleaseDispatch();
    // The last reference ends an application that was not told to quit.
    COleDispatchDriver second = start();
    // The count is 1 and not 2, so the application that quit above is no longer counted.
    EXPECT_EQ(xl::runningCount(), 1);
    second.ReleaseDispatch();
    EXPECT_EQ(xl::runningCount(), 0);
    EXPECT_EQ(FindWindowA(xl::kWindowClass, nullptr), nullptr);
}

TEST_F(XlApp, WithoutInstallNoInstanceIsMade)
{
    // The class id was already looked up in SetUp, so only the creation can fail here. TearDown
    // uninstalls once more, which must do no harm.
    xl::uninstall();
    COleDispatchDriver app;
    COleException error(S_OK);
    EXPECT_FALSE(app.CreateDispatch(clsid, &error));
    EXPECT_EQ(error.m_sc, REGDB_E_CLASSNOTREG);
}

TEST_F(XlApp, CellsWrittenAsTextAreSavedAndReadBackByAnyReader)
{
    const std::string file = dir.file("table.xlsx");
    {
        COleDispatchDriver app = start();
        COleDispatchDriver books = dispatch(app.getProperty(xl::kWorkbooks));
        COleDispatchDriver book = dispatch(books.invoke(xl::kAdd, DISPATCH_METHOD));
        COleDispatchDriver sheets = dispatch(book.getProperty(xl::kWorksheets));
        // Items are counted from 1, so this is the first sheet.
        COleDispatchDriver sheet = dispatch(sheets.getProperty(xl::kItem, {COleVariant(short(1))}));
        sheet.setProperty(xl::kName, COleVariant("Params"));
        COleDispatchDriver a = cell(sheet, 2, 3);
        // The text format has to be set before the content. It keeps "1.50" as a string with its
        // trailing zero instead of a number.
        a.setProperty(xl::kNumberFormat, COleVariant("@"));
        a.setProperty(xl::kFormula, COleVariant("1.50"));
        EXPECT_EQ(text(a.getProperty(xl::kText)), "1.50");
        EXPECT_EQ(a.getProperty(xl::kValue).vt, VT_BSTR); // text, not a number
        COleDispatchDriver b = dispatch(sheet.getProperty(xl::kRange, {COleVariant("$D$2")}));
        EXPECT_EQ(b.getProperty(xl::kRow).lVal, 2);
        EXPECT_EQ(b.getProperty(xl::kColumn).lVal, 4);
        // C2 holds text, yet the formula takes it as a number: (1.50 + 1) * 2 = 5.
        b.setProperty(xl::kFormula, COleVariant("=(C2+1)*2"));
        EXPECT_EQ(text(b.getProperty(xl::kText)), "5");
        const COleVariant v = b.getProperty(xl::kValue);
        ASSERT_EQ(v.vt, VT_R8);
        EXPECT_DOUBLE_EQ(v.dblVal, 5.0);
        // An untouched cell reads as an empty formula and an empty variant, not as an error or 0.
        COleDispatchDriver empty = cell(sheet, 9, 9);
        EXPECT_EQ(text(empty.getProperty(xl::kFormula)), "");
        EXPECT_EQ(empty.getProperty(xl::kValue).vt, VT_EMPTY);
        book.invoke(xl::kSaveAs, DISPATCH_METHOD, {COleVariant(file.c_str())});
        EXPECT_EQ(text(book.getProperty(xl::kFullName)), file);
        app.invoke(xl::kQuit, DISPATCH_METHOD);
    }
    // An ordinary reader: a zip whose workbook names the sheet and whose sheet
    // holds the cells, the text one as a string.
    auto parts = zipParts(file);
    ASSERT_TRUE(parts.count("[Content_Types].xml"));
    pugi::xml_document wb, sheet;
    ASSERT_TRUE(wb.load_string(parts["xl/workbook.xml"].c_str()));
    EXPECT_STREQ(wb.child("workbook").child("sheets").child("sheet").attribute("name").value(), "Params");
    ASSERT_TRUE(sheet.load_string(parts["xl/worksheets/sheet1.xml"].c_str()));
    const pugi::xml_node c2 = sheet.select_node("//c[@r='C2']").node();
    ASSERT_TRUE(c2);
    // The type "s" marks a string kept in the workbook's shared string table, where a number would
    // have no such mark.
    EXPECT_STREQ(c2.attribute("t").value(), "s");
    // The file stores a formula without its leading equals sign.
    EXPECT_STREQ(sheet.select_node("//c[@r='D2']/f").node().text().get(), "(C2+1)*2");
    // And the application's own reading of it.
    std::string why;
    auto book = xl::Book::read(file, &why);
    ASSERT_NE(book, nullptr) << why;
    // The sheet was named "Params", so sheet names are matched regardless of case.
    xl::Sheet* s = book->sheet("PARAMS");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->text(2, 3), "1.50");
    EXPECT_EQ(s->cell(2, 3)->numberFormat, "@");
    EXPECT_EQ(s->text(2, 4), "5");
}

TEST_F(XlApp, AnOpenWorkbookIsReusedByItsNameInAnyCase)
{
    const std::string file = dir.file("Reuse.xlsx");
    xl::Book().write(file, nullptr);
    COleDispatchDriver app = start();
    COleDispatchDriver books = dispatch(app.getProperty(xl::kWorkbooks));
    books.invoke(xl::kOpen, DISPATCH_METHOD, {COleVariant(file.c_str())});
    std::string other = file;
    // The path ends in the 10 characters of "Reuse.xlsx"; the first 5 of them are replaced, so
    // only the case of the name changes.
    other.replace(other.size() - 10, 5, "REUSE"); // no such file: only the open one answers
    books.invoke(xl::kOpen, DISPATCH_METHOD, {COleVariant(other.c_str())});
    // The second open returned the workbook that was already there and added none.
    EXPECT_EQ(books.getProperty(xl::kCount).lVal, 1);
    COleDispatchDriver book = dispatch(books.getProperty(xl::kItem, {COleVariant(short(1))}));
    // The argument 0 means that changes are not saved.
    book.invoke(xl::kClose, DISPATCH_METHOD, {COleVariant(short(0))});
    EXPECT_EQ(books.getProperty(xl::kCount).lVal, 0);
}

TEST_F(XlApp, ProtectedSheetsRefuseWritesToLockedCellsAndReportHiddenFormulas)
{
    const std::string file = dir.file("protected.xlsx");
    {
        xl::Book book;
        xl::Sheet& s = *book.sheets()[0];
        // Row 1, column 1 stays locked though nothing here sets that, as the check of kLocked
        // below shows; a cell has to be unlocked explicitly.
        s.setFormula(1, 1, "width");
        s.cellForWrite(1, 1).formulaHidden = true;
        s.cellForWrite(2, 1).locked = false;
        // Locking takes effect only once the sheet is protected, so the contents and flags are set
        // before.
        s.protect(true);
        ASSERT_TRUE(book.write(file, nullptr));
    }
    COleDispatchDriver app = start();
    COleDispatchDriver books = dispatch(app.getProperty(xl::kWorkbooks));
    COleDispatchDriver book = dispatch(books.invoke(xl::kOpen, DISPATCH_METHOD, {COleVariant(file.c_str())}));
    COleDispatchDriver sheet =
        dispatch(dispatch(book.getProperty(xl::kWorksheets)).getProperty(xl::kItem, {COleVariant(short(1))}));
    EXPECT_EQ(sheet.getProperty(xl::kProtectContents).boolVal, VARIANT_TRUE);
    COleDispatchDriver hidden = cell(sheet, 1, 1);
    EXPECT_EQ(hidden.getProperty(xl::kFormulaHidden).boolVal, VARIANT_TRUE);
    EXPECT_EQ(hidden.getProperty(xl::kLocked).boolVal, VARIANT_TRUE);
    bool refused = false;
    try {
        hidden.setProperty(xl::kFormula, COleVariant("x"));
    } catch (COleDispatchException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    // The refused write left the cell as it was, and its text can be read although its formula is
    // marked as hidden.
    EXPECT_EQ(text(hidden.getProperty(xl::kText)), "width");
    COleDispatchDriver open = cell(sheet, 2, 1);
    // Row 2, column 1 was unlocked before saving, so it takes a value even on the protected sheet.
    open.setProperty(xl::kFormula, COleVariant("7"));
    EXPECT_EQ(text(open.getProperty(xl::kText)), "7");
}

TEST_F(XlApp, FilesThatAreNoWorkbooksAreRefusedWithTheirReason)
{
    std::ofstream(dir.file("text.xlsx")) << "width = 10\n";
    std::filesystem::create_directory(dir.file("folder.xlsx"));
    {
        // A zip without the workbook's parts.
        int err = 0;
        zip_t* z = zip_open(dir.file("empty.xlsx").c_str(), ZIP_CREATE, &err);
        // The last argument 0 tells libzip not to free the buffer. It reads the data only in
        // zip_close, so the buffer must live until then, as a literal does.
        zip_source_t* src = zip_source_buffer(z, "x", 1, 0);
        zip_file_add(z, "a.txt", src, 0);
        zip_close(z);
    }
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"missing.xlsx", ""}, Case{"text.xlsx", "is not a workbook"},
                          Case{"folder.xlsx", "folder"}, Case{"empty.xlsx", "is not a workbook"}}) {
        std::string why;
        EXPECT_EQ(xl::Book::read(dir.file(c.name), &why), nullptr) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    COleDispatchDriver app = start();
    COleDispatchDriver books = dispatch(app.getProperty(xl::kWorkbooks));
    bool refused = false;
    try {
        books.invoke(xl::kOpen, DISPATCH_METHOD, {COleVariant(dir.file("text.xlsx").c_str())});
    } catch (COleDispatchException* e) {
        // The reason found by the reader has to reach the client in the description of the
        // exception.
        refused = e->m_strDescription.find("is not a workbook") != std::string::npos;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

TEST(XlBook, FormulasReferencesAndTheirFailures)
{
    xl::Book book;
    xl::Sheet& s = *book.sheets()[0];
    s.setFormula(1, 1, "10");
    struct Case {
        const char* formula;
        const char* shown;
    };
    // Each formula replaces the last one in B1, so "=B1+1" refers to itself. Powers group from the
    // right: 2^3^2 is 2^9 = 512. 10^400 exceeds the range of a double, which ends near 1.8 *
    // 10^308, and shows the same error as a division by zero or an unfinished formula.
    for (const Case& c : {Case{"=A1*2", "20"}, Case{"=-A1^2", "100"} /* negation binds first */, Case{"=0.1+0.2", "0.30000000000000004"}, Case{"=2^3^2", "512"}, Case{"=1/0", "#VALUE!"},
                          Case{"=B1+1", "#VALUE!"} /* refers to itself */, Case{"=10^400", "#VALUE!"},
                          Case{"=A1+", "#VALUE!"}, Case{"plain", "plain"}}) {
        s.setFormula(1, 2, c.formula);
        EXPECT_EQ(s.text(1, 2), c.shown) << c.formula;
    }
    int row = 0, column = 0;
    // The letters count in base 26 with A as 1, so AB is 1 * 26 + 2 = 28. The dollar signs are
    // accepted but do not change the result.
    EXPECT_TRUE(xl::parseCellReference("$AB$12", row, column));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 28);
    EXPECT_EQ(xl::cellReference(12, 28), "AB12");
    // Both parts are needed and nothing may follow them. Rows run from 1 to 1048576 and columns
    // end at XFD, which is 16384, so XFE and A1048577 are each one too far.
    for (const char* bad : {"", "12", "A", "A0", "XFE1", "A1048577", "A1x"})
        EXPECT_FALSE(xl::parseCellReference(bad, row, column)) << bad;
}

} // namespace
