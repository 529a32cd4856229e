// What the host says about damaged drawings and bad numbers: repairs made on open,
// AUDIT's findings, pictures and splines that would hold numbers that are not numbers.
#include "HostTestUtil.h"

#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>

#include <support/SqlEdit.h>

#include <sqlite3.h>

using Damage = HostTest;

namespace {

TsRnCommandRunner::Outcome run(const std::string& line)
{
    std::string err;
    TsRnInput::instance().loadScript(line, &err);
    TsRnInputItem item;
    TsRnInput::instance().next(item);
    return TsRnCommandRunner::run(item.text);
}

using fwtest::sql;

// The database is looked up anew at each call, because OPEN brings another drawing to the front; a
// pointer taken before an OPEN must not be used for what was opened.
TsDbDatabase* current() { return TsApDocManager::instance().curDocument()->database(); }

// Entity and record are both closed at the end, since the commands run later must be able to open
// them. A failed ASSERT leaves this helper but not the test that called it, which is also why the
// helper returns nothing.
void appendToModelSpace(TsDbEntity* e)
{
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, current()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(ms->appendTsDbEntity(e), Tsrn::eOk);
    e->close();
    ms->close();
}

// A new block "B" holding a circle; answers the block and the circle.
std::pair<TsDbObjectId, TsDbObjectId> addBlockWithCircle()
{
    // EXPECT is used here because ASSERT cannot stand in a function that returns a value. The
    // record joins the table before the circle joins the record, so the circle is added to a block
    // that already has its id, and both ids can be handed back after the pointers are closed.
    TsDbBlockTable* table = nullptr;
    EXPECT_EQ(current()->getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* btr = new TsDbBlockTableRecord;
    btr->setName("B");
    TsDbObjectId block, circle;
    table->add(block, btr);
    table->close();
    auto* c = new TsDbCircle(TsGePoint3d(5, 5, 0), TsGeVector3d(0, 0, 1), 1.0);
    btr->appendTsDbEntity(circle, c);
    c->close();
    btr->close();
    return {block, circle};
}

// How many entities LIST printed.
std::size_t listed(const std::string& text)
{
    // Each search starts one character past the last hit, so the same hit is not counted twice and
    // the loop ends. A text with two "Handle = " lines gives 2, a text without one gives 0.
    std::size_t n = 0;
    for (std::size_t at = text.find("Handle = "); at != std::string::npos; at = text.find("Handle = ", at + 1))
        ++n;
    return n;
}

} // namespace

// Two damages are put into a saved file, one in an object and one in the header. OPEN must repair
// both and say so, and AUDIT must still report them afterwards although the open drawing is
// already sound.
TEST_F(Damage, RepairsMadeOnOpenAreShownAndAuditReportsThem)
{
    TempDir dir;
    const std::string dwg = dir.file("d.dwg");
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 5,5 2"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SAVEAS " + dwg), TsRnCommandRunner::kEnded);
    // The saved drawing is an SQLite file, so it can be damaged behind the host's back. The class
    // test hits the single line drawn above, whose owner becomes a handle no object in this small
    // drawing has; the handle seed becomes negative, which no handle can follow.
    sql(dwg, "UPDATE objects SET owner = 999999 WHERE class = 'TsDbLine';"
             "UPDATE header SET value = -5 WHERE key = 'handseed'");
    // The output gathers up across commands; it is cleared so that the texts looked for below can
    // come from OPEN alone.
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("OPEN " + dwg), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("2 problem(s) repaired on open"), std::string::npos) << output();
    EXPECT_NE(output().find("missing owner"), std::string::npos) << output();
    EXPECT_NE(output().find("handle seed"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Repaired on open: object"), std::string::npos) << output();
    // The two repairs made on open count as errors found. Nothing counts as fixed, because the
    // answer N asks for a report without repairs.
    EXPECT_NE(output().find("Total errors found 2 fixed 0"), std::string::npos) << output();
}

// An unknown class and a real damage are put into the same file, to show that the two are told
// apart: the first is kept as a proxy with a notice, the second is counted as a repair.
TEST_F(Damage, AnObjectOfAModuleNotLoadedIsAProxyNotARepair)
{
    TempDir dir;
    const std::string dwg = dir.file("d.dwg");
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 5,5 2"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 9,9 1"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SAVEAS " + dwg), TsRnCommandRunner::kEnded);
    // The circles stand for objects of a module that is not loaded; the line is damaged.
    sql(dwg, "UPDATE objects SET class = 'TsXyWidget' WHERE class = 'TsDbCircle';"
             "UPDATE objects SET owner = 999999 WHERE class = 'TsDbLine'");
    // Three objects were changed by now: two circles got a class name the host does not know, and
    // the line got an owner that does not exist.
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("OPEN " + dwg), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("2 objects of class TsXyWidget kept as a proxy: its module is not loaded\n"),
              std::string::npos)
        << output();
    // The count of 1 is the line with the missing owner; the two proxies are not in it. The text
    // runs on into the next line, to show that the first problem listed is about an object.
    EXPECT_NE(output().find("was damaged; 1 problem(s) repaired on open:\n  object"), std::string::npos) << output();
    EXPECT_NE(output().find("missing owner"), std::string::npos) << output();
    // The unknown class must be told by the proxy notice and not a second time as an unregistered
    // class.
    EXPECT_EQ(output().find("is not registered"), std::string::npos) << output();
}

// AUDIT runs three times on the same drawing: N reports, Y repairs, and a last N shows that the
// repairs held and brought no new errors.
TEST_F(Damage, AuditFindsBlockReferencesToNothingToNoBlockOrToALayout)
{
    TsDbDatabase* db = current();
    // The three references differ in how they are wrong: a null id, the id of a layer, and the id
    // of the model space, which is a block record but a layout. The sound circle added after them
    // must not raise the count above 3.
    appendToModelSpace(new TsDbBlockReference(TsGePoint3d(), TsDbObjectId()));     // missing
    appendToModelSpace(new TsDbBlockReference(TsGePoint3d(), db->layerZero()));    // not a block
    appendToModelSpace(new TsDbBlockReference(TsGePoint3d(), db->modelSpaceId())); // a layout
    appendToModelSpace(new TsDbCircle(TsGePoint3d(), TsGeVector3d(0, 0, 1), 1.0));
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("its block is missing"), std::string::npos) << output();
    EXPECT_NE(output().find("is not a block"), std::string::npos) << output();
    EXPECT_NE(output().find("inserts the layout"), std::string::npos) << output();
    EXPECT_NE(output().find("Total errors found 3 fixed 0"), std::string::npos) << output();
    // Without this the totals of the first audit would still be in the text that the next check
    // searches.
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT Y"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Total errors found 3 fixed 3"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Total errors found 0 fixed 0"), std::string::npos) << output();
}

// The coordinates fit a double one by one, but their differences do not: 1e308 - (-1e308) is
// 2e308, above the largest double of about 1.8e308, so it becomes infinite. The commands must fail
// with a message and not pass such a number on.
TEST_F(Damage, NumbersThatOverflowGiveAnErrorNotNaN)
{
    TempDir dir;
    // A fit through points this far apart overflows.
    EXPECT_EQ(run("SPLINE 0,0 1e308,1 -1e308,2 1e308,3 \"\""), TsRnCommandRunner::kFailed);
    EXPECT_NE(output().find("cannot fit a spline"), std::string::npos) << output();
    // Circles so far apart that the picture's size is not a number.
    ASSERT_EQ(run("CIRCLE 1e308,0 1"), TsRnCommandRunner::kEnded);
    // With the circle before it this makes a picture 2e308 wide, though each circle by itself can
    // be stored.
    ASSERT_EQ(run("CIRCLE -1e308,0 1"), TsRnCommandRunner::kEnded);
    const std::string svg = dir.file("far.svg");
    EXPECT_EQ(run("SVGOUT " + svg), TsRnCommandRunner::kFailed);
    EXPECT_NE(output().find("too large to draw"), std::string::npos) << output();
    // The refusal must come before a file is left behind, so not even an empty picture may exist.
    EXPECT_FALSE(std::filesystem::exists(svg));
}

// Three kinds of damage are made in the open drawing through the database's own calls, without a
// file in between. N must report them and leave them, Y must repair them, and the lists must then
// agree with the owners.
TEST_F(Damage, AuditReportsDamagedSpacesAndBlockListsAndRepairsThemWithYes)
{
    TsDbDatabase* db = current();
    // The true id is kept before the header is changed below; after that modelSpaceId() answers
    // the paper space, and this copy is what the repair is measured against.
    const TsDbObjectId modelSpace = db->modelSpaceId();
    auto* kept = new TsDbLine(TsGePoint3d(0, 5, 0), TsGePoint3d(10, 5, 0));
    appendToModelSpace(kept);
    auto* dropped = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0));
    appendToModelSpace(dropped);
    auto* moved = new TsDbCircle(TsGePoint3d(), TsGeVector3d(0, 0, 1), 1.0);
    appendToModelSpace(moved);
    const auto [block, circle] = addBlockWithCircle();
    // The model space forgets a line, block B takes a circle the model space still lists,
    // and the header's model space names the paper space.
    TsDbBlockTableRecord* btr = nullptr;
    ASSERT_EQ(tsdbOpenObject(btr, modelSpace, TsDb::kForWrite), Tsrn::eOk);
    // The line leaves the list but stays in the database, still owned by the model space: an
    // entity its block does not name.
    ASSERT_EQ(btr->removeEntityId(dropped->objectId()), Tsrn::eOk);
    btr->close();
    ASSERT_EQ(tsdbOpenObject(btr, block, TsDb::kForWrite), Tsrn::eOk);
    // The circle is opened through its id, because the helper closed it after adding it. Block B
    // then takes it while the model space's list keeps its entry, so two blocks claim one entity.
    TsDbObject* entity = nullptr;
    ASSERT_EQ(tsdbOpenObject(entity, moved->objectId(), TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId id;
    ASSERT_EQ(btr->appendEntityObject(id, entity), Tsrn::eOk);
    entity->close();
    btr->close();
    // The member is set directly, which leaves a header that names an existing layout, but the
    // wrong one.
    db->impl()->m_modelSpace = db->paperSpaceId();

    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("which is not the model space\n"), std::string::npos) << output();
    EXPECT_NE(output().find("is missing from the list of block"), std::string::npos) << output();
    EXPECT_NE(output().find("belongs to block"), std::string::npos) << output();
    // One error for each damage: the header, the line that is not listed, and the circle listed by
    // a block that does not own it.
    EXPECT_NE(output().find("Total errors found 3 fixed 0"), std::string::npos) << output();
    EXPECT_EQ(db->modelSpaceId(), db->paperSpaceId()); // "No" changes nothing

    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT Y"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Total errors found 3 fixed 3"), std::string::npos) << output();
    EXPECT_EQ(db->modelSpaceId(), modelSpace);
    std::vector<TsDbObjectId> space;
    ASSERT_TRUE(tsrnSpaceEntities(db, space));
    // The order matters. The kept line never left the list, and the forgotten one is put back
    // behind it; the circle is gone from here because it now belongs to block B.
    EXPECT_EQ(space, (std::vector<TsDbObjectId>{kept->objectId(), dropped->objectId()}));
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Total errors found 0 fixed 0"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("LIST ALL \"\""), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("2 found"), std::string::npos) << output();
    // The count LIST announces and the entities it really prints are checked apart, as the first
    // could be right while an entity is skipped.
    EXPECT_EQ(listed(output()), 2u) << output();
}

// Two entities in different blocks trade handles in the file, so each block's list names an entity
// that the other block owns. The second half checks that LIST accounts for an entity it cannot
// open.
TEST_F(Damage, SwappedHandlesAreRepairedOnOpenAndListSaysWhatItCannotList)
{
    TempDir dir;
    const std::string dwg = dir.file("swapped.dwg");
    auto* line = new TsDbLine(TsGePoint3d(), TsGePoint3d(10, 0, 0));
    appendToModelSpace(line);
    // The first handle is the line in the model space, the second the circle inside block B. They
    // are kept as text to be put into the SQL below.
    const std::string a = std::to_string(line->objectId().handle().value());
    const std::string b = std::to_string(addBlockWithCircle().second.handle().value());
    ASSERT_EQ(run("SAVEAS " + dwg), TsRnCommandRunner::kEnded);
    // The swap goes through negative values so that no two rows share a handle at any moment. With
    // 40 and 45: first they become -40 and -45, then -40 turns into 45 and -45 falls to the ELSE
    // and turns into 40. The last condition touches just the rows made negative.
    sql(dwg, "UPDATE objects SET handle = -handle WHERE handle IN (" + a + ", " + b +
                 ");"
                 "UPDATE objects SET handle = CASE handle WHEN -" +
                 a + " THEN " + b + " ELSE " + a + " END WHERE handle < 0;");
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("OPEN " + dwg), TsRnCommandRunner::kEnded);
    // Two list entries name an entity of the other block, and two entities are missing from the
    // list of their own block, which makes four.
    EXPECT_NE(output().find("4 problem(s) repaired on open"), std::string::npos) << output();
    EXPECT_NE(output().find("belongs to block"), std::string::npos) << output();
    EXPECT_NE(output().find("put back at the end of the list"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("LIST ALL \"\""), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("1 found"), std::string::npos) << output();
    EXPECT_NE(output().find("LINE"), std::string::npos) << output();
    // The circle must not show up here: it belongs to block B, and LIST ALL goes through the model
    // space.
    EXPECT_EQ(listed(output()), 1u) << output();

    // An entity another caller holds open for write is named, not skipped.
    std::vector<TsDbObjectId> space;
    ASSERT_TRUE(tsrnSpaceEntities(current(), space));
    // The size is asserted because space[0] is used next.
    ASSERT_EQ(space.size(), 1u);
    TsDbObject* held = nullptr;
    ASSERT_EQ(tsdbOpenObject(held, space[0], TsDb::kForWrite), Tsrn::eOk);
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("LIST ALL \"\""), TsRnCommandRunner::kEnded);
    // The entity is closed before the checks, so that it does not stay open for write whatever
    // they find.
    held->close();
    // The entity still counts as found; what fails is opening it, and the line with its handle
    // says so.
    EXPECT_NE(output().find("1 found"), std::string::npos) << output();
    EXPECT_NE(output().find("Object " + space[0].handle().toString() + " cannot be listed"), std::string::npos)
        << output();
}
