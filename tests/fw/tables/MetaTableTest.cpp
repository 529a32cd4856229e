// The table as a whole towards the rest of the system: what the application
// reactors hear, the alerts a failed link or creation shows, a missing workbook
// found through the file dialog, editing a section's sheet and removing the
// sections of a class.
#include "../params/ParamFixture.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwFeatureTable.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamTable.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwTableConflict.h"
#include "support/TempDir.h"

#include <mfc/MfcOle.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <win/WinReg.h>
#include <xlapp/XlApp.h>
#include <xlapp/XlBook.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<const char*, const char*>>;

// Replaces whatever is at path with a new workbook whose first sheet holds the given cells, so a
// test can call it again on a linked file to change what the next update reads. The ASSERT macros
// return from this helper alone: a failed write marks the test as failed, but the caller goes on.
void writeBook(const std::string& path, const Cells& cells)
{
    xl::Book book;
    xl::Sheet& sheet = *book.sheets()[0];
    for (const auto& [ref, text] : cells) {
        int row = 0, column = 0;
        // Rows and columns count from one and the row comes first: "A2" gives row 2, column 1.
        ASSERT_TRUE(xl::parseCellReference(ref, row, column)) << ref;
        sheet.setFormula(row, column, text);
    }
    ASSERT_TRUE(book.write(path, nullptr));
}

// Row 1 names the versions from column B on, column A names the parameters, and the cells hold
// their expressions. So "small" gives width 10 and height 10*2 = 20, and "large" gives width 20
// and height 20*3 = 60. The numbers expected in the tests below follow from this.
const Cells kTwoVersions = {{"B1", "small"}, {"C1", "large"},  {"A2", "width"},   {"B2", "10"},
                            {"C2", "20"},    {"A3", "height"}, {"B3", "width*2"}, {"C3", "width*3"}};

// Hears the table notifications, each with the name of the version it names.
struct TableListener : TsImAppReactor {
    // Notes in order of arrival: "+" for a version added, "-" for one erased, "*" for one
    // activated, and a bare word for what concerns the whole table.
    std::vector<std::string> heard;
    static std::string nameOf(const Id& version)
    {
        // An id that does not open as a version is noted as "-". The erase notes in the tests
        // carry real names, so an erased version can still be peeked at while its notification
        // runs.
        const auto* v = TsFwParamVersion::cast(tsmePeekObject(version));
        return v != nullptr ? v->name() : "-";
    }
    void onTableVersionAdded(const Id&, const Id& v, ImReactorContext) override { heard.push_back("+" + nameOf(v)); }
    void onTableVersionErased(const Id&, const Id& v, ImReactorContext) override { heard.push_back("-" + nameOf(v)); }
    void onTableVersionActivated(const Id&, const Id& v, ImReactorContext) override
    {
        heard.push_back("*" + nameOf(v));
    }
    void onTableConflictPosted(const Id&, ImReactorContext) override { heard.push_back("conflict"); }
    void onTableReset(const Id&, ImReactorContext) override { heard.push_back("reset"); }
    // Hands over the notes and leaves the list empty, so an expectation covers just what was heard
    // since the previous take().
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

// Gives a test its own registry directory, drawing and spreadsheet server. The members are built
// before SetUp runs and destroyed after TearDown, so the drawing outlives the installed server at
// both ends.
class MetaTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
        winRegistryReload();
        ASSERT_TRUE(xl::install());
        // The output and input objects are shared by the whole process, so alerts or answers left
        // by an earlier test would otherwise be taken for this one's.
        TsRnOutput::instance().clearAlerts();
        TsRnInput::instance().clear();
    }
    void TearDown() override
    {
        TsRnInput::instance().clear();
        TsRnInput::instance().clearMessageBoxAnswers();
        xl::uninstall();
        // A test that leaves the application running fails here, which is why those that show a
        // sheet have to quit it themselves.
        EXPECT_EQ(xl::runningCount(), 0);
    }
    TsDbObjectId tableId() const
    {
        // Looked up again at each call, so the answer follows a link, unlink or update made in
        // between. Without a manager it is a null id.
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(f.g.db).id()));
        return mgr != nullptr ? mgr->table().id() : TsDbObjectId();
    }
    const TsFwMetaTable* table() const { return TsFwMetaTable::cast(tsmePeekObject(tableId())); }
    std::vector<std::string> versions() const
    {
        std::vector<std::string> names;
        if (const TsFwMetaTable* t = table())
            t->getVersions(names);
        return names;
    }
    Fw::Status link(const std::string& file, const TblDrvSetupData& setup = TblDrvSetupData())
    {
        // The reference to the new table ends with this call. Tests reach the table afterwards
        // through table() for reading and onTable() for writing, and get the status alone from
        // here.
        DbRef<TsFwMetaTable> t;
        return KvVarsCommand::link(setup, DbRef<TsFwPart>(), file, t);
    }
    // Runs fn on the global table open for write.
    template <class Fn>
    auto onTable(Fn fn)
    {
        // The write access lasts until fn has returned, and the caller gets fn's own result. fn
        // receives a reference, so a table has to be linked before this is called.
        TsMeWriteAccess access(tableId());
        auto* t = TsFwMetaTable::cast(access.object());
        EXPECT_NE(t, nullptr);
        return fn(*t);
    }
    void quitUserApplication()
    {
        CLSID clsid;
        CLSIDFromProgID(xl::kProgId, &clsid);
        IUnknown* app = nullptr;
        // Finds the instance already running instead of starting one, so it fails the test if
        // edit() left nothing open for the user.
        ASSERT_EQ(GetActiveObject(clsid, nullptr, &app), S_OK);
        IDispatch* dispatch = nullptr;
        app->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        app->Release();
        // The driver takes over the reference obtained from QueryInterface and releases it when it
        // goes out of scope. The one from GetActiveObject was released just above.
        COleDispatchDriver user(dispatch);
        user.invoke(xl::kQuit, DISPATCH_METHOD);
    }

    fwtest::TempDir dir;
    ParamFixture f;
    KvVarsCommand cmd;
};

TEST_F(MetaTable, TheReactorsHearOfVersionsActivationsConflictsAndResets)
{
    TableListener listener;
    {
        // The block closes the write access to the application object before the link below starts
        // work on the same drawing.
        TsMeWriteAccess access(TsFwAppl::getAppl(f.g.db).id());
        ASSERT_EQ(TsFwAppl::cast(access.object())->attachAppReactor(&listener), 0);
    }
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    // Linking activates the first version of the sheet, after both have been added.
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"+small", "+large", "*small"}));
    const auto global = KvVarsCommand::globalScope();
    ASSERT_EQ(cmd.activateVersion(global, "large"), 0);
    EXPECT_EQ(listener.take(), std::vector<std::string>{"*large"});
    ASSERT_EQ(onTable([](TsFwMetaTable& t) { return t.activate("small", 1, 0); }), 0);
    EXPECT_TRUE(listener.take().empty()) << "asked not to notify";
    ASSERT_EQ(cmd.updateTable(global), 0);
    // An update erases the versions and adds them anew even though the workbook has not changed,
    // so ids of versions kept from before it do not survive.
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"-small", "-large", "+small", "+large", "*small"}));
    // A sheet that names a variable twice: the versions go, the conflict is told.
    writeBook(file, {{"B1", "v"}, {"A2", "width"}, {"B2", "1"}, {"A3", "WIDTH"}, {"B3", "2"}});
    // "width" and "WIDTH" clash because parameter names are compared without regard to case. The
    // version "v" of the faulty sheet is not announced.
    EXPECT_EQ(cmd.updateTable(global), 5000);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"-small", "-large", "conflict"}));
    // Read again, the dropped conflict is told first.
    writeBook(file, kTwoVersions);
    ASSERT_EQ(cmd.updateTable(global), 0);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"reset", "+small", "+large", "*small"}));
    ASSERT_EQ(cmd.unlinkTable(global, 0), 0);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"-small", "-large"}));
    // The listener is a local of this test, so it has to be detached before it goes out of scope,
    // or the application would go on calling a destroyed object.
    TsMeWriteAccess access(TsFwAppl::getAppl(f.g.db).id());
    TsFwAppl::cast(access.object())->removeAppReactor(&listener);
}

TEST_F(MetaTable, AFailedLinkOrCreationShowsTheRecordedErrorOrTheGeneralMessage)
{
    const auto global = KvVarsCommand::globalScope();
    // Returns the alerts shown since the last call and clears them, so the checks below do not see
    // each other's messages.
    auto alerts = [] {
        std::vector<std::string> shown = TsRnOutput::instance().alerts();
        TsRnOutput::instance().clearAlerts();
        return shown;
    };
    TblDrvSetupData features;
    features.content = 2;
    // The workbook does not exist yet, but the status is 5096 and not the 5092 of a missing file:
    // the refusal of this content comes first. Linking then shows general message 1253 and
    // creating shows 1254.
    EXPECT_EQ(cmd.linkTable(features, DbRef<TsFwPart>(), dir.file("t.xlsx")), 5096);
    EXPECT_EQ(cmd.createTable(features, DbRef<TsFwPart>(), dir.file("t.xlsx")), 5096);
    EXPECT_EQ(alerts(), (std::vector<std::string>{TsFwAppl::getMessage(1253), TsFwAppl::getMessage(1254)}));
    // Were the two texts equal, the check above could not tell which command had shown which.
    EXPECT_NE(TsFwAppl::getMessage(1253), TsFwAppl::getMessage(1254));
    // The sheet is not there: the table's error is shown.
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    TblDrvSetupData other;
    other.paramSheetName = "Nothing";
    EXPECT_EQ(cmd.linkTable(other, DbRef<TsFwPart>(), file), 5091);
    // A failed link still leaves a table behind, with the error recorded as its conflict. That is
    // why it has to be unlinked further down before the next attempt.
    ASSERT_NE(table(), nullptr);
    const auto* error = TsFwTableError::cast(tsmePeekObject(table()->getConflict().id()));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->getMsg().find("Nothing"), std::string::npos);
    EXPECT_EQ(alerts(), std::vector<std::string>{error->getMsg()});
    // An error is shown again when asked about, and is never resolved.
    EXPECT_EQ(error->resolveNow(), 0);
    EXPECT_EQ(alerts(), std::vector<std::string>{error->getMsg()});
    // Showing the error counts as success for the error itself, but the table reports 5024 because
    // the conflict remains.
    EXPECT_EQ(onTable([](TsFwMetaTable& t) { return t.resolveConflict(); }), 5024);
    ASSERT_EQ(cmd.unlinkTable(global, 0), 0);
    // A missing workbook posts a conflict that asks for itself: no alert.
    EXPECT_EQ(cmd.linkTable(TblDrvSetupData(), DbRef<TsFwPart>(), dir.file("missing.xlsx")), 5092);
    EXPECT_TRUE(alerts().empty());
    ASSERT_EQ(cmd.unlinkTable(global, 0), 0);
}

TEST_F(MetaTable, AMissingWorkbookIsFoundThroughTheFileDialog)
{
    const std::string missing = dir.file("gone.xlsx");
    EXPECT_EQ(link(missing), 5092);
    ASSERT_NE(TsFwMissingLink::cast(tsmePeekObject(table()->getConflict().id())), nullptr);
    // Cancelled: the conflict and its status stay.
    TsRnInput::instance().push("^C");
    // The queued "^C" stands for the user leaving the file dialog, and the table then returns the
    // status it had from the link.
    EXPECT_EQ(onTable([](TsFwMetaTable& t) { return t.resolveConflict(); }), 5092);
    EXPECT_NE(TsFwMissingLink::cast(tsmePeekObject(table()->getConflict().id())), nullptr);
    // The user names the moved file (the extension offered is added): it is read.
    const std::string moved = dir.file("moved.xls");
    // The file on disk is "moved.xls" while the answer queued below is "moved", so the read
    // succeeds only if the extension is supplied.
    writeBook(moved, kTwoVersions);
    TsRnInput::instance().push(dir.file("moved"));
    EXPECT_EQ(onTable([](TsFwMetaTable& t) { return t.resolveConflict(); }), 0);
    EXPECT_EQ(table()->hasConflict(), 0);
    EXPECT_EQ(versions(), (std::vector<std::string>{"small", "large"}));
    // The first version is active after the read: width 10, so height is 10*2.
    EXPECT_DOUBLE_EQ(f.value("height"), 20.0);
    std::string path;
    // The path is read from the spreadsheet object of the table, to show that the link itself now
    // names the moved file and later updates will go there.
    onTable([&](TsFwMetaTable& t) {
        TsMeWriteAccess link(t.spreadsheet().id());
        return TsFwSpreadsheet::cast(link.object())->fullPath(path);
    });
    EXPECT_EQ(path, moved);
}

TEST_F(MetaTable, EditShowsASectionsSheetAndOffersAMissingWorkbookFirst)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    // A section of no table is refused.
    DbRef<TsFwParamTable> stray;
    ASSERT_EQ(TsFwParamTable::create(TblDrvSetupData(), KvVarsCommand::globalScope(), DbRef<TsFwMetaTable>(), stray),
              0);
    // The refusal comes before the application is started, as the count of running instances
    // shows.
    EXPECT_EQ(onTable([&](TsFwMetaTable& t) { return t.edit(DbRef<TsFwTableSection>(stray.id()), 0, 0); }), 5095);
    EXPECT_EQ(xl::runningCount(), 0);
    const DbRef<TsFwTableSection> master = table()->masterSection();
    EXPECT_EQ(onTable([&](TsFwMetaTable& t) { return t.edit(master, 3, 2); }), 0);
    EXPECT_EQ(xl::runningCount(), 1) << "shown to the user, who has it now";
    // The instance now belongs to the user and does not end with edit(). It has to quit here so
    // that the counts below start from zero.
    quitUserApplication();
    // The workbook is gone: the user declines to look for it (in the box, and
    // on the command line when dialogs are off), nothing is shown.
    ASSERT_EQ(std::rename(file.c_str(), dir.file("elsewhere.xlsx").c_str()), 0);
    TsRnInput::instance().pushMessageBoxAnswer("NO");
    // Declining is not an error: edit() returns 0 with nothing shown, and the missing link stays
    // recorded as the conflict.
    EXPECT_EQ(onTable([&](TsFwMetaTable& t) { return t.edit(master, 0, 0); }), 0);
    resbuf rb{};
    // With CMDDIA at 0 the same question is asked on the command line, so the answer goes into the
    // input queue and not among the message box answers.
    rb.restype = TSRT_SHORT;
    rb.resval.rint = 0;
    ASSERT_EQ(tsedSetVar("CMDDIA", &rb), TSRT_NORM);
    TsRnInput::instance().push("No");
    EXPECT_EQ(onTable([&](TsFwMetaTable& t) { return t.edit(master, 0, 0); }), 0);
    // The variable is put back because the search further down answers through a message box
    // again.
    rb.resval.rint = 1;
    ASSERT_EQ(tsedSetVar("CMDDIA", &rb), TSRT_NORM);
    EXPECT_TRUE(TsRnInput::instance().empty());
    EXPECT_EQ(xl::runningCount(), 0);
    EXPECT_NE(TsFwMissingLink::cast(tsmePeekObject(table()->getConflict().id())), nullptr);
    // Asked again, the user finds it and the sheet is shown.
    TsRnInput::instance().pushMessageBoxAnswer("YES");
    // Two answers are needed here: the box asks whether to look for the file, then the dialog
    // takes its name. Finding it clears the conflict and the edit goes on.
    TsRnInput::instance().push(dir.file("elsewhere.xlsx"));
    EXPECT_EQ(onTable([&](TsFwMetaTable& t) { return t.edit(master, 0, 0); }), 0);
    EXPECT_EQ(xl::runningCount(), 1);
    EXPECT_EQ(table()->hasConflict(), 0);
    quitUserApplication();
    // The stray section belongs to no table, so removing or unlinking a table would not reach it.
    TsMeWriteAccess access(stray.id());
    access.object()->erase();
}

TEST_F(MetaTable, RemovingTheSectionsOfAClassErasesThem)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    // The id is kept beforehand, since the table no longer names the section once it is removed.
    const TsDbObjectId section = table()->masterSection().id();
    // Asking for a class that has no section here succeeds and leaves the list alone. The base
    // class below matches the parameter section as well.
    EXPECT_EQ(onTable([](TsFwMetaTable& t) { return t.removeSection(TsFwFeatureTable::desc(), 1); }), 0);
    EXPECT_EQ(table()->sections().size(), 1u) << "no feature section to remove";
    EXPECT_EQ(onTable([](TsFwMetaTable& t) { return t.removeSection(TsFwTableSection::desc(), 1); }), 0);
    EXPECT_TRUE(table()->sections().empty());
    EXPECT_TRUE(table()->masterSection().isNull());
    EXPECT_TRUE(section.isErased());
    EXPECT_TRUE(versions().empty());
}

// The kinds reach their table's active version name and file time through the
// section; a section of no table reaches nothing.
struct ExposedSection : TsFwParamTable {
    using TsFwTableSection::setLastTableUpdate;
    using TsFwTableSection::setTableActiveVersionName;
};

TEST_F(MetaTable, ASectionSetsItsTablesActiveVersionNameAndFileTime)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    ExposedSection loose;
    EXPECT_EQ(loose.setTableActiveVersionName("large"), 5095);
    EXPECT_EQ(loose.setLastTableUpdate(7), 5095);
    ExposedSection bound;
    // Setting the table gives the section a way to reach it but does not put it in the table's
    // list, so the removal below leaves it usable.
    bound.setTable(DbRef<TsFwMetaTable>(tableId()));
    EXPECT_EQ(bound.setLastTableUpdate(7), 0);
    EXPECT_EQ(table()->lastUpdateTime(), 7);
    // While the master section exists the name is refused with 5000. Once the sections are
    // removed, the same call stores "large".
    EXPECT_EQ(bound.setTableActiveVersionName("large"), 5000) << "the master section's versions name it";
    ASSERT_EQ(onTable([](TsFwMetaTable& t) { return t.removeSection(TsFwTableSection::desc(), 0); }), 0);
    EXPECT_EQ(bound.setTableActiveVersionName("large"), 0);
    std::string active;
    table()->getActiveVersion(active);
    EXPECT_EQ(active, "large");
}

// The table written back into its workbook: the application shows the sections
// as the model has them, and the file keeps what it had until the user saves.
TEST_F(MetaTable, PopulatingWritesTheSectionsIntoTheOpenWorkbookWithoutSaving)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    // The file now differs from the linked table, "depth" against "width" in A2, so the checks can
    // tell what came from the model and what from disk.
    writeBook(file, {{"B1", "other"}, {"A2", "depth"}, {"B2", "1"}});
    // The user runs the application; the table writes into it.
    CLSID clsid;
    CLSIDFromProgID(xl::kProgId, &clsid);
    COleDispatchDriver app;
    ASSERT_TRUE(app.CreateDispatch(clsid));
    ASSERT_EQ(onTable([](TsFwMetaTable& t) { return t.populateSpreadsheet(); }), 0);
    // Still one instance: the table wrote into the application the user had started and did not
    // open a second.
    ASSERT_EQ(xl::runningCount(), 1);
    auto child = [](COleDispatchDriver& of, DISPID member, std::vector<COleVariant> args) {
        const COleVariant v = of.getProperty(member, args);
        EXPECT_EQ(v.vt, VT_DISPATCH);
        // The variant releases its pointer when the lambda returns, so the driver needs a
        // reference of its own to release later.
        v.pdispVal->AddRef();
        return COleDispatchDriver(v.pdispVal);
    };
    COleDispatchDriver books = child(app, xl::kWorkbooks, {});
    COleDispatchDriver book = child(books, xl::kItem, {COleVariant(short(1))});
    COleDispatchDriver sheets = child(book, xl::kWorksheets, {});
    COleDispatchDriver sheet = child(sheets, xl::kItem, {COleVariant(short(1))});
    auto text = [&](short row, short column) {
        COleDispatchDriver cell = child(sheet, xl::kCells, {COleVariant(row), COleVariant(column)});
        const COleVariant v = cell.getProperty(xl::kText);
        return std::string(v.vt == VT_BSTR && v.bstrVal != nullptr ? v.bstrVal : "");
    };
    EXPECT_EQ(text(1, 2), "small");
    EXPECT_EQ(text(1, 3), "large");
    EXPECT_EQ(text(2, 1), "width");
    EXPECT_EQ(text(3, 3), "width*3");
    auto saved = xl::Book::read(file, nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->sheets()[0]->text(2, 1), "depth") << "not saved";
    app.invoke(xl::kQuit, DISPATCH_METHOD);
}

// The versions are applied in sheet order and the first is not restored afterwards, so the
// parameters end with the values of "large": width 20 and height 20*3 = 60.
TEST_F(MetaTable, ValidatingAppliesEveryVersionInTurn)
{
    const std::string file = dir.file("t.xlsx");
    writeBook(file, kTwoVersions);
    ASSERT_EQ(link(file), 0);
    ASSERT_DOUBLE_EQ(f.value("width"), 10.0);
    EXPECT_EQ(onTable([](TsFwMetaTable& t) { return t.validateVersions(); }), 0);
    EXPECT_DOUBLE_EQ(f.value("width"), 20.0) << "the last version was applied last";
    EXPECT_DOUBLE_EQ(f.value("height"), 60.0);
}

// A drawing whose table names a section that is not there opens with the table
// waiting for the user; the update the user asks for drops the missing section
// and changes no parameter.
TEST_F(MetaTable, ARecordNamingAMissingSectionOpensUpdatePending)
{
    const std::string file = dir.file("t.xlsx");
    const std::string drawing = dir.file("d.dwg");
    writeBook(file, kTwoVersions);
    {
        // This second drawing is built after the fixture's own, and the commands below work on it:
        // the value 20 read back after reopening comes from activating "large" here.
        ParamFixture g;
        DbRef<TsFwMetaTable> t;
        ASSERT_EQ(KvVarsCommand::link(TblDrvSetupData(), DbRef<TsFwPart>(), file, t), 0);
        ASSERT_EQ(cmd.activateVersion(KvVarsCommand::globalScope(), "large"), 0);
        const auto* table = TsFwMetaTable::cast(tsmePeekObject(t.id()));
        TsMeWriteAccess access(table->masterSection().id());
        // Erasing the section directly, and not through removeSection(), leaves the table still
        // naming it, and the drawing is saved in that state.
        ASSERT_EQ(access.object()->erase(), Tsrn::eOk);
        ASSERT_EQ(g.g.db->saveAs(drawing.c_str()), Tsrn::eOk);
    }
    ParamFixture g(drawing);
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(g.g.db).id()));
    const TsDbObjectId id = mgr->table().id();
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(id));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasConflict(), 1);
    EXPECT_NE(TsFwUpdatePending::cast(tsmePeekObject(t->getConflict().id())), nullptr);
    // The value comes from the saved drawing. Opening it has not applied the workbook's first
    // version, which would give 10.
    EXPECT_DOUBLE_EQ(g.value("width"), 20.0);
    TsMeWriteAccess access(id);
    EXPECT_EQ(TsFwMetaTable::cast(access.object())->update(0), 0);
    EXPECT_EQ(t->hasConflict(), 0);
    EXPECT_TRUE(t->sections().empty());
    EXPECT_TRUE(t->masterSection().isNull());
    // The workbook is still there with "small" first, but with its section dropped the table has
    // nothing through which to set width.
    EXPECT_DOUBLE_EQ(g.value("width"), 20.0);
}

// Every text a design table posts comes from the module's message file: the
// texts of module 228 (the copies' update-pending notes among them) are there.
TEST(MetaTableMessages, TheMessageFileHoldsEveryDesignTableText)
{
    const std::string path = std::string(FW_BINARY_DIR) + "/bin/fw.xmx";
    ASSERT_EQ(openMessageFile(path.c_str(), nullptr), 0) << path;
    for (int number = 1; number <= 7; ++number)
        EXPECT_STRNE(getMessageText(228, number), "") << "228/" << number;
    // One text is compared in full, so a file with entries under the right numbers but the wrong
    // wording is noticed too.
    EXPECT_STREQ(getMessageText(228, 4), "The design table was inserted: update it.");
    closeMessageFile();
}

} // namespace
