// Design tables of the global parameters read from small fixture workbooks: the
// versions they hold, activating them, the conflicts bad sheets post, a new table
// written from the parameters, and the table across save and reopen.
#include "../params/ParamFixture.h"

#include "params/KvVarsCommand.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamTable.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwTableConflict.h"
#include "support/TempDir.h"

#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "app/TsFwService.h"

#include <mfc/MfcOle.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/TsMeXParamMgr.h>
#include <win/WinReg.h>
#include <xlapp/XlApp.h>
#include <xlapp/XlBook.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

// Cells of Sheet1 by reference ("B2" = "10").
using Cells = std::vector<std::pair<const char*, const char*>>;

// Cells go into the first sheet of a new book, then `more` runs before the file is written, so it
// can still change cells or protect the sheet. The assertions are fatal only to this helper: on a
// failure it returns and the calling test goes on. Writing to a path that exists is how tests
// change a workbook already linked.
void writeBook(const std::string& path, const Cells& cells, const std::function<void(xl::Sheet&)>& more = nullptr)
{
    xl::Book book;
    xl::Sheet& sheet = *book.sheets()[0];
    for (const auto& [ref, text] : cells) {
        int row = 0, column = 0;
        ASSERT_TRUE(xl::parseCellReference(ref, row, column)) << ref;
        sheet.setFormula(row, column, text);
    }
    if (more)
        more(sheet);
    ASSERT_TRUE(book.write(path, nullptr));
}

// Row 1 names the versions from column B on, column A names the parameters, and each further cell
// is one parameter's value in one version. "small" gives width 10 and height 10*2 = 20; "large"
// gives width 20 and height 20*3 = 60.
const Cells kTwoVersions = {{"B1", "small"}, {"C1", "large"}, {"A2", "width"},    {"B2", "10"},
                            {"C2", "20"},    {"A3", "height"}, {"B3", "width*2"}, {"C3", "width*3"}};

class DesignTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
        // The reload has to come after the variable is set, so that the registry is taken from
        // this test's directory.
        winRegistryReload();
        ASSERT_TRUE(xl::install());
    }
    void TearDown() override
    {
        xl::uninstall();
        // An application that a test leaves running fails here, so a test that has one shown must
        // quit it before it ends.
        EXPECT_EQ(xl::runningCount(), 0);
    }
    // Goes from the database's parameter manager to its table object. Null means that nothing is
    // linked; a table in conflict is still returned. The pointer is only a peek: the caller does
    // not own it and must not use it after an unlink.
    const TsFwMetaTable* table() const
    {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(f.g.db).id()));
        return mgr != nullptr ? TsFwMetaTable::cast(tsmePeekObject(mgr->table().id())) : nullptr;
    }
    // The list is empty both without a table and with a table that holds no versions, so tests
    // that care which it is check table() as well.
    std::vector<std::string> versions() const
    {
        std::vector<std::string> names;
        if (const TsFwMetaTable* t = table())
            t->getVersions(names);
        return names;
    }
    // Links with the default setup and a null part, which stands for the global parameters. The
    // status may be an error while the table stays in place with its conflict, so a failed link
    // still needs an unlink before the next one.
    Fw::Status link(const std::string& file)
    {
        DbRef<TsFwMetaTable> t;
        return KvVarsCommand::link(TblDrvSetupData(), DbRef<TsFwPart>(), file, t);
    }

    // Declared first and so destroyed last: the directory outlives the database and the commands
    // that use files in it.
    fwtest::TempDir dir;
    ParamFixture f;
    KvVarsCommand cmd;
};

TEST_F(DesignTable, ALinkedWorkbookDrivesTheParametersVersionByVersion)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    // Width exists before the link and height does not, so the link has to overwrite one parameter
    // and create the other.
    ASSERT_EQ(cmd.createNewGlobalVariable("width", "5", ""), 0);
    ASSERT_EQ(link(file), 0);
    EXPECT_EQ(versions(), (std::vector<std::string>{"small", "large"}));
    // The first version is active; the sheet's height was made for the table.
    EXPECT_DOUBLE_EQ(f.value("width"), 10.0);
    // Version "small": width*2 = 10*2.
    EXPECT_DOUBLE_EQ(f.value("height"), 20.0);
    const auto global = KvVarsCommand::globalScope();
    ASSERT_EQ(cmd.activateVersion(global, "large"), 0);
    // Version "large": the height formula changes along with the width, 20*3 = 60.
    EXPECT_DOUBLE_EQ(f.value("height"), 60.0);
    std::string active;
    table()->getActiveVersion(active);
    EXPECT_EQ(active, "large");
    // Activating the version that is already active succeeds. An unknown name answers 5097 and
    // leaves the values of "large" in place.
    EXPECT_EQ(cmd.activateVersion(global, "large"), 0);
    EXPECT_EQ(cmd.activateVersion(global, "none"), 5097);
    EXPECT_DOUBLE_EQ(f.value("width"), 20.0);
    // What the table drives cannot be renamed, deleted or written elsewhere.
    EXPECT_EQ(cmd.deleteVariable("width", global), 5094);
    EXPECT_EQ(cmd.editParamName("height", "h", global), 5094);
    EXPECT_EQ(cmd.exportParameterFile(dir.file("p.txt")), 5081);
    // The same deletion is tried through the scope's protocol extension, which does not pass
    // through `cmd`; it is refused too, but with 1000 instead of 5094.
    const auto* xs = TsMeXParamScope::cast(TsFwParamScope::desc()->queryX(TsMeXParamScope::desc()));
    ASSERT_NE(xs, nullptr);
    EXPECT_EQ(xs->deleteParam(global.id(), f.id("width")), 1000);
    EXPECT_EQ(cmd.linkGlobalParameterFile(dir.file("p.txt")), 5081);
    // One table per target: a second answers 5081 and the first stays.
    const TsFwMetaTable* first = table();
    EXPECT_EQ(link(file), 5081);
    EXPECT_EQ(table(), first);
    TblDrvSetupData features;
    // Content 2 together with a null part is refused with 5096. A table is linked at this point,
    // so the setup is rejected before the 5081 of a second table is reached.
    features.content = 2;
    DbRef<TsFwMetaTable> t;
    EXPECT_EQ(KvVarsCommand::link(features, DbRef<TsFwPart>(), file, t), 5096);
    // Unlinked, the parameters keep their values and are free again.
    const TsDbObjectId tableId = first->objectId();
    EXPECT_EQ(cmd.unlinkTable(global, 0), 0);
    // The id was taken before the unlink because the object behind `first` is erased by it; the id
    // can still be asked.
    EXPECT_TRUE(tableId.isErased());
    EXPECT_EQ(table(), nullptr);
    EXPECT_DOUBLE_EQ(f.value("width"), 20.0);
    EXPECT_EQ(cmd.deleteVariable("width", global), 0);
    // With no table left to unlink the answer is 5083.
    EXPECT_EQ(cmd.unlinkTable(global, 0), 5083);
}

TEST_F(DesignTable, TheInternalInterfaceListsTheVersionsAndReadsTheWorkbookAgain)
{
    TsImInternalApi* raw = nullptr;
    ASSERT_EQ(TsFwService::service()->internalApi(raw), 0);
    auto* api = dynamic_cast<TsFwInternalApi*>(raw);
    ASSERT_NE(api, nullptr);
    // These locals hide the fixture's table() and versions(), hence the `this->` further down.
    TsDbObjectId table, active;
    TsDbObjectIdArray versions;
    EXPECT_EQ(api->globalTableVersions(table, versions, active, f.g.db), 1008);
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    ASSERT_EQ(cmd.activateVersion(KvVarsCommand::globalScope(), "large"), 0);
    ASSERT_EQ(api->globalTableVersions(table, versions, active, f.g.db), 0);
    EXPECT_EQ(table, this->table()->objectId());
    ASSERT_EQ(versions.size(), 2u);
    std::string name;
    ASSERT_EQ(api->versionName(active, name), 0);
    EXPECT_EQ(name, "large");
    // A table's id is not a version's id, and in the next check a global parameter's id leads to
    // no part table; both answer 1008.
    EXPECT_EQ(api->versionName(table, name), 1008);
    EXPECT_EQ(api->partTableVersions(f.id("width"), table, versions, active), 1008);
    // A workbook written again is read by updateTables.
    Cells three = kTwoVersions;
    // Column D adds a third version after "large"; the first two stay as they were, so the list
    // must grow at its end.
    three.push_back({"D1", "huge"});
    three.push_back({"D2", "30"});
    three.push_back({"D3", "width*4"});
    writeBook(file, three);
    EXPECT_EQ(api->updateTables(), 0);
    EXPECT_EQ(this->versions(), (std::vector<std::string>{"small", "large", "huge"}));
}

// In version "bad" width alone would evaluate to 30 and only height, k*2, fails. Width staying at
// 10 shows that a version is applied as a whole or not at all.
TEST_F(DesignTable, AVersionThatFailsChangesNoParameter)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, {{"B1", "ok"}, {"C1", "bad"}, {"A2", "width"}, {"B2", "10"}, {"C2", "30"}, {"A3", "height"},
                     {"B3", "2"}, {"C3", "k*2"}});
    ASSERT_EQ(cmd.createNewGlobalVariable("k", "1", ""), 0);
    ASSERT_EQ(link(file), 0);
    ASSERT_DOUBLE_EQ(f.value("width"), 10.0);
    // k goes after the table was read: version "bad" no longer evaluates.
    const auto global = KvVarsCommand::globalScope();
    // The deletion is allowed because the table has no line for k, so it does not drive it, and
    // the active version "ok" sets height to a plain 2.
    ASSERT_EQ(cmd.deleteVariable("k", global), 0);
    EXPECT_NE(cmd.activateVersion(global, "bad"), 0);
    EXPECT_DOUBLE_EQ(f.value("width"), 10.0);
    EXPECT_DOUBLE_EQ(f.value("height"), 2.0);
    ASSERT_NE(table(), nullptr);
    // The failed activation leaves its reason on the table as a conflict, while the values of "ok"
    // stay.
    EXPECT_EQ(table()->hasConflict(), 1);
    EXPECT_NE(TsFwInvalidEquation::cast(tsmePeekObject(table()->getConflict().id())), nullptr);
}

TEST_F(DesignTable, BadSheetsPostTheirConflictAndActivateNothing)
{
    // `row` and `column` count from 1, as in the sheet: B2 is row 2, column 2. They are compared
    // only when the conflict is a TsFwInvalidCell.
    struct Case {
        const char* what;
        Cells cells;
        int status;
        const TsRxClass* conflict;
        int row;
        int column;
    };
    // Each conflict points at the cell at fault. Names are compared without regard to case, so
    // WIDTH in A3 repeats width and is reported at 3, 1, the second of the two. A repeated version
    // is likewise reported at its second place, C1. The empty value is C2, since version "w" has
    // no width. 10^400 parses as a formula but exceeds the largest double, about 1.8e308, and so
    // gets the same 5005 as "10+".
    const std::vector<Case> cases = {
        {"a name twice", {{"B1", "v"}, {"A2", "width"}, {"B2", "1"}, {"A3", "WIDTH"}, {"B3", "2"}}, 5000,
         TsFwInvalidName::desc(), 3, 1},
        {"a generated name", {{"B1", "v"}, {"A2", "d12"}, {"B2", "1"}}, 5055, TsFwInvalidName::desc(), 2, 1},
        {"a version twice", {{"B1", "v"}, {"C1", "v"}, {"A2", "width"}, {"B2", "1"}, {"C2", "1"}}, 5000,
         TsFwInvalidName::desc(), 1, 3},
        {"an empty value", {{"B1", "v"}, {"C1", "w"}, {"A2", "width"}, {"B2", "1"}}, 5090, TsFwEmptyCell::desc(), 2,
         3},
        {"a value that does not parse", {{"B1", "v"}, {"A2", "width"}, {"B2", "10+"}}, 5005,
         TsFwInvalidEquation::desc(), 2, 2},
        {"a value beyond the doubles", {{"B1", "v"}, {"A2", "width"}, {"B2", "10^400"}}, 5005,
         TsFwInvalidEquation::desc(), 2, 2},
    };
    const auto global = KvVarsCommand::globalScope();
    // The 5 differs from the values in the sheets, so a bad sheet that was partly applied would
    // show.
    ASSERT_EQ(cmd.createNewGlobalVariable("width", "5", ""), 0);
    for (const Case& c : cases) {
        const std::string file = dir.file("bad.xlsx");
        writeBook(file, c.cells);
        EXPECT_EQ(static_cast<int>(link(file)), c.status) << c.what;
        ASSERT_NE(table(), nullptr) << c.what;
        EXPECT_EQ(table()->hasConflict(), 1) << c.what;
        const TsDbObject* conflict = tsmePeekObject(table()->getConflict().id());
        ASSERT_NE(conflict, nullptr) << c.what;
        EXPECT_TRUE(conflict->isKindOf(c.conflict)) << c.what;
        if (const auto* cell = TsFwInvalidCell::cast(conflict)) {
            EXPECT_EQ(cell->row(), c.row) << c.what;
            EXPECT_EQ(cell->column(), c.column) << c.what;
        }
        EXPECT_DOUBLE_EQ(f.value("width"), 5.0) << c.what;
        EXPECT_TRUE(versions().empty()) << c.what;
        // A failed link still occupies the target; without the unlink the next case would get 5081
        // instead of its own status.
        ASSERT_EQ(cmd.unlinkTable(global, 0), 0);
    }
}

TEST_F(DesignTable, FilesAndSheetsThatAreNotThere)
{
    const auto global = KvVarsCommand::globalScope();
    // The table is made even though its file is missing, and holds the conflict that says so.
    EXPECT_EQ(link(dir.file("missing.xlsx")), 5092);
    ASSERT_NE(table(), nullptr);
    EXPECT_NE(TsFwMissingLink::cast(tsmePeekObject(table()->getConflict().id())), nullptr);
    ASSERT_EQ(cmd.unlinkTable(global, 0), 0);
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    TblDrvSetupData setup;
    // The file is there but has no sheet of this name: 5091 and a TsFwTableError, unlike the 5092
    // of a missing file.
    setup.paramSheetName = "Nothing";
    DbRef<TsFwMetaTable> t;
    EXPECT_EQ(KvVarsCommand::link(setup, DbRef<TsFwPart>(), file, t), 5091);
    EXPECT_NE(TsFwTableError::cast(tsmePeekObject(table()->getConflict().id())), nullptr);
    ASSERT_EQ(cmd.unlinkTable(global, 0), 0);
    // An empty first version name: no versions, nothing driven, no failure.
    writeBook(file, {{"C1", "later"}, {"A2", "width"}, {"C2", "3"}});
    EXPECT_EQ(link(file), 0);
    // B1 is empty, so "later" in C1 is not taken as a version, and width is not even created from
    // A2.
    EXPECT_TRUE(versions().empty());
    EXPECT_EQ(f.param("width"), nullptr);
}

// A hidden name drops its whole line: A2 takes out the width row and B1 the "small" column. What
// is left is "large" with height alone.
TEST_F(DesignTable, HiddenLinesOfAProtectedSheetAreSkipped)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions, [](xl::Sheet& s) {
        s.cellForWrite(2, 1).formulaHidden = true; // the width line
        s.cellForWrite(1, 2).formulaHidden = true; // the version "small"
        s.protect(true);
    });
    ASSERT_EQ(cmd.createNewGlobalVariable("width", "7", ""), 0);
    ASSERT_EQ(link(file), 0);
    EXPECT_EQ(versions(), std::vector<std::string>{"large"});
    EXPECT_DOUBLE_EQ(f.value("width"), 7.0);
    // Height is width*3 with the user's own width of 7, not the sheet's 20.
    EXPECT_DOUBLE_EQ(f.value("height"), 21.0);
    EXPECT_FALSE(KvVarsCommand::drivenByTable(KvVarsCommand::globalScope(), "width"));
}

TEST_F(DesignTable, ANewTableIsWrittenFromTheParametersAsText)
{
    const std::string file = dir.file("new.xlsx");
    // The trailing zero matters: the cell must hold the expression as typed, "2.50", not the
    // number 2.5.
    ASSERT_EQ(cmd.createNewGlobalVariable("width", "2.50", ""), 0);
    ASSERT_EQ(cmd.createNewGlobalVariable("height", "width*2", ""), 0);
    ASSERT_EQ(f.make("d3", "4"), 0); // generated: not exported
    EXPECT_EQ(cmd.createTable(TblDrvSetupData(), DbRef<TsFwPart>(), file), 0);
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->isTableLoaded(), 1);
    EXPECT_EQ(versions().size(), 1u);
    std::string why;
    auto book = xl::Book::read(file, &why);
    ASSERT_NE(book, nullptr) << why;
    const xl::Sheet& s = *book->sheets()[0];
    EXPECT_EQ(s.text(2, 1), "width");
    EXPECT_EQ(s.text(3, 1), "height");
    EXPECT_EQ(s.text(1, 2), versions().front());
    EXPECT_EQ(s.text(2, 2), "2.50");
    EXPECT_EQ(s.text(3, 2), "width*2");
    // "@" is the spreadsheet's text format, which keeps "2.50" and "width*2" from being turned
    // into numbers or formulas.
    EXPECT_EQ(s.cell(2, 2)->numberFormat, "@");
    // Row 4 would be the third parameter; its absence shows that d3 was left out.
    EXPECT_EQ(s.cell(4, 1), nullptr);
    // The spreadsheet application is shown and stays open for the user.
    EXPECT_EQ(xl::runningCount(), 1);
    CLSID clsid;
    CLSIDFromProgID(xl::kProgId, &clsid);
    IUnknown* app = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &app), S_OK);
    IDispatch* dispatch = nullptr;
    // The query gives a reference of its own, so `app` can be released right after it.
    app->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    app->Release();
    // The driver takes over the reference to `dispatch` and releases it when it goes out of scope.
    // Quitting as the user would brings the running count back to 0, which TearDown checks.
    COleDispatchDriver user(dispatch);
    user.invoke(xl::kQuit, DISPATCH_METHOD);
}

TEST_F(DesignTable, SavedAndReopenedTheTableReadsItsFileAgainUnlessItChanged)
{
    const std::string file = dir.file("t.xlsx");
    const std::string drawing = dir.file("d.dwg");
    writeBook(file, kTwoVersions);
    {
        // A fixture of its own inside the block, so the database that made the drawing is gone
        // before the drawing is opened again.
        ParamFixture g;
        KvVarsCommand c;
        DbRef<TsFwMetaTable> t;
        ASSERT_EQ(KvVarsCommand::link(TblDrvSetupData(), DbRef<TsFwPart>(), file, t), 0);
        ASSERT_EQ(c.activateVersion(KvVarsCommand::globalScope(), "large"), 0);
        ASSERT_EQ(g.g.db->saveAs(drawing.c_str()), Tsrn::eOk);
    }
    {
        ParamFixture g(drawing);
        // The table is looked up through g's database, because the fixture's table() would look in
        // f's.
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(g.g.db).id()));
        const auto* t = TsFwMetaTable::cast(tsmePeekObject(mgr->table().id()));
        ASSERT_NE(t, nullptr);
        std::vector<std::string> names;
        t->getVersions(names);
        EXPECT_EQ(names, (std::vector<std::string>{"small", "large"}));
        std::string active;
        t->getActiveVersion(active);
        EXPECT_EQ(active, "large");
        EXPECT_DOUBLE_EQ(g.value("height"), 60.0);
    }
    // The workbook changes: the reopened table waits for the user.
    writeBook(file, {{"B1", "small"}, {"A2", "width"}, {"B2", "99"}});
    // The modification time is put five seconds ahead, so it differs from the saved one even when
    // both writes fall within the same second. This must follow writeBook, which would set the
    // time again. The access time is simply set to now.
    struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    times[1].tv_sec = time(nullptr) + 5;
    times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, file.c_str(), times, 0);
    ParamFixture g(drawing);
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(g.g.db).id()));
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(mgr->table().id()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasConflict(), 1);
    EXPECT_NE(TsFwUpdatePending::cast(tsmePeekObject(t->getConflict().id())), nullptr);
    std::vector<std::string> names;
    t->getVersions(names);
    // The table offers no versions while it waits, and width keeps the 20 of "large" from the
    // drawing instead of the sheet's new 99.
    EXPECT_TRUE(names.empty());
    EXPECT_DOUBLE_EQ(g.value("width"), 20.0);
}


// A copied table has sections, versions and a link of its own; an inserted or
// bound copy, or the copy of a table in conflict, waits for an update.
TEST_F(DesignTable, CopiesTakeTheirPartsAlongAndWaitForAnUpdateWhereTheyCameFrom)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    const TsDbObjectId source = table()->objectId();
    // `wblock` chooses the cloning call, `type` is what the table sees in the id map, and
    // `pending` says whether the copy must start out waiting for an update.
    struct Case {
        const char* what;
        bool wblock;
        TsDb::DeepCloneType type;
        bool sourceInConflict;
        bool pending;
    } cases[] = {
        {"a copy in the drawing", false, TsDb::kDcCopy, false, false},
        {"an insert", false, TsDb::kDcInsert, false, true},
        {"an insert copy", false, TsDb::kDcInsertCopy, false, true},
        {"a write-out", true, TsDb::kDcWblock, false, false},
        {"an external reference bound", true, TsDb::kDcXrefBind, false, true},
        {"an external reference inserted", true, TsDb::kDcXrefInsert, false, true},
        {"a copy of a table in conflict", false, TsDb::kDcCopy, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The conflict is put on the source itself and never taken off, so this case has to stay
        // last. The inner scope ends the write access before the source is cloned.
        if (c.sourceInConflict) {
            TsMeWriteAccess access(source);
            TsFwMetaTable::cast(access.object())->setUpdatePending("changed");
        }
        TsDbIdMapping map(f.g.db, f.g.db, c.type);
        const TsDbObjectId owner = f.g.db->namedObjectsDictionaryId();
        ASSERT_EQ(c.wblock ? f.g.db->wblockCloneObjects({source}, owner, map, TsDb::kDrcIgnore)
                           : f.g.db->deepCloneObjects({source}, owner, map),
                  Tsrn::eOk);
        // The id map gives the copy that belongs to the source.
        const TsDbObjectId copyId = map.lookup(source);
        const auto* copy = TsFwMetaTable::cast(tsmePeekObject(copyId));
        const auto* original = TsFwMetaTable::cast(tsmePeekObject(source));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->hasConflict() == 1, c.pending);
        if (c.pending)
            EXPECT_NE(TsFwUpdatePending::cast(tsmePeekObject(copy->getConflict().id())), nullptr);
        ASSERT_EQ(copy->sections().size(), 1u);
        EXPECT_NE(copy->sections()[0], original->sections()[0]);
        // References inside the copy must lead to the copied objects: the master section is its
        // own section, and below, that section points back to the copy and not to the source.
        EXPECT_EQ(copy->masterSection().id(), copy->sections()[0]);
        const auto* section = TsFwTableSection::cast(tsmePeekObject(copy->sections()[0]));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->table().id(), copyId);
        std::vector<std::string> names;
        copy->getVersions(names);
        // A copy that waits still lists its versions, unlike a reopened table whose file has
        // changed.
        EXPECT_EQ(names, (std::vector<std::string>{"small", "large"}));
        EXPECT_NE(section->versions()[0],
                  TsFwTableSection::cast(tsmePeekObject(original->sections()[0]))->versions()[0]);
        EXPECT_NE(copy->spreadsheet().id(), original->spreadsheet().id());
        const auto* link = TsFwExcelSpreadsheet::cast(tsmePeekObject(copy->spreadsheet().id()));
        ASSERT_NE(link, nullptr);
        // The copy goes down to the external file object, so the two tables share no part of the
        // link.
        EXPECT_NE(link->externalFile().id(),
                  TsFwExcelSpreadsheet::cast(tsmePeekObject(original->spreadsheet().id()))->externalFile().id());
        // The copy is erased so that the next case again starts with the source alone.
        TsMeWriteAccess access(copyId);
        access.object()->erase();
    }
}

} // namespace
