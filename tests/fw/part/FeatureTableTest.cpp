// A part's feature table on a real body: versions suppress the features their
// cells name and give back the others, the part attaches one table and tells
// the reactors, and detaching leaves what the table had versioned suppressed.
#include "../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "params/TsFwFeatureTable.h"
#include "params/TsFwMetaTable.h"
#include "params/KvVarsCommand.h"
#include "part/TsFwPartInstance.h"
#include "params/TsFwParamTable.h"
#include "params/TsFwTableConflict.h"
#include "params/TsFwParamVersion.h"
#include "support/TempDir.h"

#include <gkr/api.h>
#include <tsme/TsMeWriteAccess.h>
#include <mfc/MfcOle.h>
#include <win/WinReg.h>
#include <xlapp/XlApp.h>
#include <xlapp/XlBook.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace {

// The bare plate is 16000, the volume that remains when block and hole are both out.
constexpr double kPlate = 40.0 * 40.0 * 10.0;

// Notices are kept in the order they arrive, so a test can compare the whole sequence and also see
// that a refused call sent none.
struct TableReactor : TsImAppReactor {
    std::vector<std::string> heard;
    void onPartTableAttached(const Id&, const Id&, ImReactorContext) override { heard.push_back("attached"); }
    void onPartTableDetached(const Id&, ImReactorContext) override { heard.push_back("detached"); }
};

// A plate part with a block on it and a hole placed on the block.
struct FeatureTableFixture : PartFixture {
    TsDbObjectId block, hole, section;
    TableReactor tables;

    // The order matters: history is switched on before the features are added, the hole is tied to
    // the block before the first update, and the table section is made for a part that is already
    // computed.
    FeatureTableFixture()
    {
        keepPersistentHistory();
        block = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 5, 5, 20), "Block1");
        hole = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), true, 5, 5, 8), "Hole1");
        // This dependency is what takes the hole out along with the block when only the block is
        // suppressed.
        EXPECT_EQ(connect(hole, block), Fw::eOk);
        FwHistory::currentHistoryMgr().distributeCurrentDelta(1, part);
        update();
        auto* s = new TsFwFeatureTable(DbRef<TsFwMetaTable>(), DbRef<TsFwPart>(part), "Sheet1", "A1");
        EXPECT_EQ(db->addTsDbObject(section, s), Tsrn::eOk);
        s->close();
        with<TsFwAppl>(TsFwAppl::getAppl(db).id(), [&](TsFwAppl* a) { a->attachAppReactor(&tables); });
    }
    // The reactor is a member of the fixture, so it has to be taken off the application before it
    // is destroyed.
    ~FeatureTableFixture()
    {
        with<TsFwAppl>(TsFwAppl::getAppl(db).id(), [&](TsFwAppl* a) { a->removeAppReactor(&tables); });
    }
    // An ASSERT that fails inside fn returns from fn only, so the object is still closed. An
    // object that does not open fails the test and fn is not called.
    template <class T, class Fn> void with(const TsDbObjectId& id, Fn fn)
    {
        T* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForWrite), Tsrn::eOk);
        fn(o);
        o->close();
    }
    void update()
    {
        // Starting from an error means that a callback that never ran counts as a failed update.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        EXPECT_EQ(st, Fw::eOk);
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        mass_props m;
        // A failed calculation gives -1, which no volume check in these tests accepts.
        return api_body_mass_pr(p->getBody(), m).ok() ? m.volume : -1;
    }
    // Activates a version with these cells for Block1 and Hole1, then updates.
    Fw::Status activate(std::vector<std::string> cells)
    {
        // Each call adds one more version to the section, so the earlier ones remain and
        // activation moves from one to the next.
        auto* v = new TsFwParamVersion("v", std::move(cells));
        TsDbObjectId id;
        EXPECT_EQ(db->addTsDbObject(id, v), Tsrn::eOk);
        v->close();
        Fw::Status st = Fw::eGenericError;
        with<TsFwFeatureTable>(section, [&](TsFwFeatureTable* s) {
            s->addVersion(id);
            // Activating sets the state of the features; the body follows only with the update
            // below. The status returned is that of the activation, as update() checks its own.
            st = s->activate(id, 1);
        });
        update();
        return st;
    }
    // Masking leaves just the exclusion bits, so tests can compare for equality whatever other
    // flags the node carries.
    std::uint32_t exclusion(const TsDbObjectId& id) const { return flags(id) & TsFwDepNode::kAllExclusion; }
};

TEST(FeatureTable, NamesAfterTheFirstVolumeFeatureAreItsVariables)
{
    FeatureTableFixture f;
    std::string baseName;
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        // The name is copied into the string while the temporary reference still holds the feature
        // open.
        baseName = DbRef__TsFwFeature(p->base().id(), TsDb::kForRead)->name();
    }
    f.with<TsFwFeatureTable>(f.section, [&](TsFwFeatureTable* s) {
        EXPECT_EQ(s->validateName("Block1"), Fw::eOk);
        EXPECT_EQ(s->validateName(baseName), 5032) << "the first volume feature";
        EXPECT_NE(s->validateName("NoSuchFeature"), Fw::eOk);
        ASSERT_EQ(s->populateVariables({"Block1", "Hole1"}), Fw::eOk);
        EXPECT_EQ(s->isTableDriven("Hole1"), 1);
        // A valid name in front does not help: one refused name makes the whole call fail, with
        // the same code as validateName().
        EXPECT_EQ(s->populateVariables({"Block1", baseName}), 5032);
    });
}

TEST(FeatureTable, VersionsSuppressWhatTheirCellsNameAndGiveBackTheRest)
{
    FeatureTableFixture f;
    const double full = f.volume();
    f.with<TsFwFeatureTable>(f.section, [](TsFwFeatureTable* s) { ASSERT_EQ(s->populateVariables({"Block1", "Hole1"}), Fw::eOk); });
    struct Case {
        const char* what;
        std::vector<std::string> cells;
        std::uint32_t block, hole;
        double volume;
    } cases[] = {
        {"S on the block: the hole placed on it goes with it", {"S", ""}, TsFwDepNode::kVersioned,
         TsFwDepNode::kVersioned | TsFwDepNode::kComputeExcluded, kPlate},
        {"blank cells give both back", {"", " "}, 0, 0, full},
        {"any text that is not blank suppresses", {"", "x"}, 0, TsFwDepNode::kVersioned, -2},
        {"a short version leaves the missing cells blank", {}, 0, 0, full},
    };
    // The cases run on one part in sequence, so each starts from what the last left behind. Blank
    // cells come right after the suppressed block to show that both features really return.
    for (const Case& c : cases) {
        EXPECT_EQ(f.activate(c.cells), Fw::eOk) << c.what;
        EXPECT_EQ(f.exclusion(f.block), c.block) << c.what;
        EXPECT_EQ(f.exclusion(f.hole), c.hole) << c.what;
        // A volume of -2 marks the case where only the hole is out. No exact figure is given; it
        // is enough that the body holds more than the full part, since the hole no longer removes
        // anything.
        if (c.volume > 0)
            EXPECT_NEAR(f.volume(), c.volume, 1e-3) << c.what;
        else
            EXPECT_GT(f.volume(), full + 1e-3) << c.what; // no hole through the block
    }
    std::vector<std::string> values;
    f.activate({"S", ""});
    f.peek<TsFwFeatureTable>(f.section)->getVariables(values);
    // The second cell was blank, yet "S" comes back for the hole too: the values follow the state
    // of the features, and the hole went out with its block.
    EXPECT_EQ(values, (std::vector<std::string>{"S", "S"}));
}

TEST(FeatureTable, ThePartHoldsOneTableAndDetachingKeepsItsShape)
{
    FeatureTableFixture f;
    TsDbObjectId table, second;
    for (TsDbObjectId* id : {&table, &second}) {
        auto* t = new TsFwMetaTable;
        ASSERT_EQ(f.db->addTsDbObject(*id, t), Tsrn::eOk);
        t->close();
    }
    f.with<TsFwPart>(f.part, [&](TsFwPart* p) {
        EXPECT_EQ(p->detachTable(), Fw::eOk); // nothing attached: not even a notice
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>()), 5032);
        // The id is that of a feature table section, not of a whole table, so it is refused like a
        // null reference.
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>(f.section)), 5032);
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>(table)), Fw::eOk);
        // A valid second table is refused while one is attached, and the first stays in place.
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>(second)), Fw::eGenericError);
        EXPECT_TRUE(p->isTableDriven());
        EXPECT_EQ(p->table().id(), table);
    });
    // One notice only: neither the detach without a table nor the three refused attachments were
    // heard.
    EXPECT_EQ(f.tables.heard, (std::vector<std::string>{"attached"}));
    f.with<TsFwFeatureTable>(f.section, [](TsFwFeatureTable* s) { ASSERT_EQ(s->populateVariables({"Block1", "Hole1"}), Fw::eOk); });
    f.activate({"S", ""});
    f.with<TsFwPart>(f.part, [&](TsFwPart* p) { EXPECT_EQ(p->detachTable(), Fw::eOk); });
    f.update();
    // Detaching turns the versioned state into ordinary suppression, so the shape survives without
    // the table. The hole is checked bit by bit, which leaves room for other exclusion bits on it.
    EXPECT_EQ(f.exclusion(f.block), TsFwDepNode::kSuppressed);
    EXPECT_TRUE(f.flags(f.hole) & TsFwDepNode::kSuppressed);
    EXPECT_FALSE(f.flags(f.hole) & TsFwDepNode::kVersioned);
    EXPECT_NEAR(f.volume(), kPlate, 1e-3);
    EXPECT_EQ(f.tables.heard, (std::vector<std::string>{"attached", "detached"}));
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    EXPECT_FALSE(p->isTableDriven());
    // The part's read access is given up before the tables are erased.
    p.release();
    for (const TsDbObjectId& id : {table, second})
        f.with<TsMeObject>(id, [](TsMeObject* o) { o->erase(); });
}


// The spreadsheet application stand-in, registered in a registry of the test's own.
struct SpreadsheetApp {
    // As a member the directory exists before the constructor body puts its path into the
    // environment, and it is removed only after the destructor has uninstalled the application.
    fwtest::TempDir dir;
    SpreadsheetApp()
    {
        ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
        // The reload has to follow the change of the variable and precede the install, so that the
        // application is registered in the new directory.
        winRegistryReload();
        EXPECT_TRUE(xl::install());
    }
    ~SpreadsheetApp() { xl::uninstall(); }
};

// The user quits the spreadsheet application the table left open for them.
void quitSpreadsheetApp()
{
    CLSID clsid;
    CLSIDFromProgID(xl::kProgId, &clsid);
    IUnknown* app = nullptr;
    // With no running instance registered there is nothing to quit, which is not an error.
    if (GetActiveObject(clsid, nullptr, &app) != S_OK)
        return;
    IDispatch* dispatch = nullptr;
    app->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // QueryInterface gave a reference of its own, so the first one can go. The driver takes over
    // the dispatch pointer and releases it when it goes out of scope.
    app->Release();
    COleDispatchDriver user(dispatch);
    user.invoke(xl::kQuit, DISPATCH_METHOD);
}

// Used for failure messages, so a missing table or conflict gives a fixed text instead of a null
// access.
std::string conflictText(const TsDbObjectId& table)
{
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(table));
    const auto* c = t != nullptr ? TsFwTableConflict::cast(tsmePeekObject(t->getConflict().id())) : nullptr;
    return c != nullptr ? c->getMsg() : std::string("no conflict");
}

// This reads the file on disk, so it sees only what has been saved. A file that cannot be read
// fails the test and gives an empty text.
std::string textAt(const std::string& file, int row, int column)
{
    std::string why;
    auto book = xl::Book::read(file, &why);
    EXPECT_NE(book, nullptr) << why;
    return book != nullptr ? book->sheets()[0]->text(row, column) : std::string();
}

// A part's parameter table gains a feature section on the same sheet: the
// features after the first volume feature are written under the parameters,
// and once the user fills a cell the version suppresses that feature.
TEST(FeatureTable, AppendingFeaturesToAPartsParameterTableWritesThemUnderTheParameters)
{
    FeatureTableFixture f;
    SpreadsheetApp app; // after the fixture, which sets up the module's registry
    const std::string file = app.dir.file("part.xlsx");
    {
        xl::Book book;
        // Row 1 names the versions, "plain" in column 2 and "holed" in column 3. Row 2 holds the
        // parameter w with the values 1 and 2.
        xl::Sheet& sheet = *book.sheets()[0];
        sheet.setFormula(1, 2, "plain");
        sheet.setFormula(1, 3, "holed");
        sheet.setFormula(2, 1, "w");
        sheet.setFormula(2, 2, "1");
        sheet.setFormula(2, 3, "2");
        ASSERT_TRUE(book.write(file, nullptr));
    }
    {
        // The table makes the part parameters it names in the active part.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(f.part)), 0);
    }
    TblDrvSetupData setup;
    setup.content = 1;
    DbRef<TsFwMetaTable> table;
    ASSERT_EQ(KvVarsCommand::link(setup, DbRef<TsFwPart>(f.part), file, table), Fw::eOk)
        << (table.isNull() ? std::string("no table") : conflictText(table.id()));
    setup.content = 3;
    setup.arrangement = 2;
    setup.featureSheetName = "Features";
    // The workbook has no sheet of that name, so the append fails and must take back the section
    // it began.
    EXPECT_EQ(KvVarsCommand::append(setup, DbRef<TsFwPart>(f.part)), 5091) << "no such sheet";
    EXPECT_EQ(TsFwMetaTable::cast(tsmePeekObject(table.id()))->sections().size(), 1u) << "the failed section is gone";
    // Its conflict holds further appends until the table is read again.
    EXPECT_EQ(TsFwMetaTable::cast(tsmePeekObject(table.id()))->hasConflict(), 1);
    {
        TsMeWriteAccess access(table.id());
        // Reading the table again clears the conflict; without this the appends below would be
        // held back.
        ASSERT_EQ(TsFwMetaTable::cast(access.object())->update(0), Fw::eOk);
    }
    setup.arrangement = 1;
    setup.content = 2;
    EXPECT_EQ(KvVarsCommand::append(setup, DbRef<TsFwPart>(f.part)), 5096);
    setup.content = 3;
    EXPECT_EQ(KvVarsCommand::append(setup, DbRef<TsFwPart>()), 5033);
    ASSERT_EQ(KvVarsCommand::append(setup, DbRef<TsFwPart>(f.part)), Fw::eOk);
    EXPECT_EQ(KvVarsCommand::append(setup, DbRef<TsFwPart>(f.part)), 5096) << "two sections already";
    {
        const auto* t = TsFwMetaTable::cast(tsmePeekObject(table.id()));
        ASSERT_EQ(t->sections().size(), 2u);
        // The parameter section stays the master after the append, and both sections share one
        // sheet.
        EXPECT_EQ(tsmePeekObject(t->masterSection().id())->isA(), TsFwParamTable::desc());
        EXPECT_EQ(t->concatenated(), 1);
    }
    // Under the parameter line: the section's corner line, then its features.
    EXPECT_EQ(textAt(file, 4, 1), "Block1");
    EXPECT_EQ(textAt(file, 5, 1), "Hole1");
    EXPECT_EQ(textAt(file, 5, 2), "");
    // The application is closed first, so that it does not have the workbook open while the test
    // rewrites the file.
    quitSpreadsheetApp();
    {
        std::string why;
        auto book = xl::Book::read(file, &why);
        ASSERT_NE(book, nullptr) << why;
        // Row 5 is Hole1 and column 3 is "holed", so only that version suppresses the hole.
        book->sheets()[0]->setFormula(5, 3, "S");
        ASSERT_TRUE(book->write(file, nullptr));
    }
    {
        TsMeWriteAccess access(table.id());
        // The edited file is read first; activating before that would still use the blank cell.
        ASSERT_EQ(TsFwMetaTable::cast(access.object())->update(0), Fw::eOk);
        ASSERT_EQ(TsFwMetaTable::cast(access.object())->activate("holed", 1, 1), Fw::eOk);
    }
    f.update();
    EXPECT_EQ(f.exclusion(f.hole), TsFwDepNode::kVersioned);
    // The block's cell under "holed" is blank, so it stays in although the hole placed on it is
    // out.
    EXPECT_EQ(f.exclusion(f.block), 0u);
    // The table is detached from the part before it is erased, so the part is not left holding an
    // erased table.
    f.with<TsFwPart>(f.part, [&](TsFwPart* p) { EXPECT_EQ(p->detachTable(), Fw::eOk); });
    f.with<TsMeObject>(table.id(), [](TsMeObject* o) { o->erase(); });
}

} // namespace
