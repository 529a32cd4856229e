// Drawings whose spaces or block lists are damaged open repaired, with each repair
// reported; nothing is lost and the repaired drawing saves and opens clean.
#include <functional>
#include <gtest/gtest.h>
#include <support/SqlEdit.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbStructureCheck.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include "TestClasses.h"

namespace {

using fwtest::sql;

// Model space holds a line, block "B" a circle.
struct Sample {
    // The database under test and the ids of its line, circle and block "B"; a fresh Sample is
    // built for each case, so damage does not add up.
    TsDbDatabase db;
    TsDbObjectId line, circle, block;
    std::string ms, ps; // handles of the spaces, as the file stores them

    // Everything opened here is closed again before the constructor ends, because the cases open
    // the same blocks for write and the database is then saved.
    Sample()
    {
        TsDbBlockTable* table = nullptr;
        EXPECT_EQ(db.getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
        auto* btr = new TsDbBlockTableRecord;
        btr->setName("B");
        table->add(block, btr);
        table->close();
        auto* c = new TsDbCircle(TsGePoint3d(), TsGeVector3d(0, 0, 1), 2.0);
        btr->appendTsDbEntity(circle, c);
        c->close();
        btr->close();
        auto* l = new TsDbLine(TsGePoint3d(), TsGePoint3d(1, 0, 0));
        TsDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(tsdbOpenObject(space, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        space->appendTsDbEntity(line, l);
        l->close();
        space->close();
        // Decimal text, so that a handle can be pasted into an SQL statement and compared with the
        // handle read from another database.
        ms = std::to_string(db.modelSpaceId().handle().value());
        ps = std::to_string(db.paperSpaceId().handle().value());
    }
    std::string handle(const TsDbObjectId& id) const { return std::to_string(id.handle().value()); }
    template <class F>
    void withBlock(const TsDbObjectId& id, F f)
    {
        // A failed open ends only this helper, and f is then not called.
        TsDbBlockTableRecord* btr = nullptr;
        ASSERT_EQ(tsdbOpenObject(btr, id, TsDb::kForWrite), Tsrn::eOk);
        f(btr);
        btr->close();
    }
};

// The classes of a block's entities, in list order.
std::vector<std::string> classesIn(TsDbDatabase& db, const TsDbObjectId& block)
{
    // A block or entity that does not open puts a marker text in the list instead of being
    // dropped, so the comparison with the expected classes fails and shows what went wrong.
    std::vector<std::string> out;
    TsDbBlockTableRecord* btr = nullptr;
    if (tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
        return {"(no block)"};
    for (const TsDbObjectId& id : btr->entityIds()) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk) {
            out.push_back("(unopenable)");
            continue;
        }
        out.push_back(obj->isA()->name());
        obj->close();
    }
    btr->close();
    return out;
}

// One kind of damage and the result expected after opening. Each case sets one of before and after
// and leaves the other null: before runs ahead of the save, after edits the saved file.
struct Case {
    const char* name;
    std::function<void(Sample&)> before;                    // damage made in memory
    std::function<void(Sample&, const std::string&)> after; // damage made in the file
    // Part of a message; it is searched for in all the reported messages joined together.
    const char* reported;
    std::vector<std::string> model, block;
    // True where the repair has to make a new paper space, so the old handle can no longer be
    // expected.
    bool newPaperSpace = false;
};

} // namespace

TEST(DrawingStructure, DamagedSpacesAndBlockListsAreReportedAndRepairedOnOpen)
{
    const std::vector<Case> cases = {
        {"two entities of two blocks swap handles",
         nullptr,
         [](Sample& s, const std::string& path) {
             // The swap goes through negative handles so that no two rows hold the same handle at
             // any moment. With a = 50 and b = 60, the first statement gives -50 and -60, and the
             // second turns -50 into 60 and -60 into 50. The blocks' lists are left as they were,
             // so each now refers to the other block's entity.
             const std::string a = s.handle(s.line), b = s.handle(s.circle);
             sql(path, "UPDATE objects SET handle = -handle WHERE handle IN (" + a + ", " + b +
                           ");"
                           "UPDATE objects SET handle = CASE handle WHEN -" +
                           a + " THEN " + b + " ELSE " + a + " END WHERE handle < 0;");
         },
         "belongs to",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"model space names the paper-space block",
         nullptr,
         [](Sample& s, const std::string& path) {
             // Both header entries now hold the paper space's handle, so the model space can no
             // longer be found from the header alone.
             sql(path, "UPDATE header SET value = " + s.ps + " WHERE key = 'modelSpace'");
         },
         "which is not the model space",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"both spaces name the model-space block",
         nullptr,
         [](Sample& s, const std::string& path) {
             sql(path, "UPDATE header SET value = " + s.ms + " WHERE key = 'paperSpace'");
         },
         "which is not the paper space",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"model space names a line",
         nullptr,
         [](Sample& s, const std::string& path) {
             // The handle belongs to an existing object of the wrong kind, unlike the next case,
             // where there is no entry at all.
             sql(path, "UPDATE header SET value = " + s.handle(s.line) + " WHERE key = 'modelSpace'");
         },
         "which is not a block",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"model space missing from the header",
         nullptr,
         [](Sample&, const std::string& path) { sql(path, "DELETE FROM header WHERE key = 'modelSpace'"); },
         "names no object",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"an entity missing from its block's list",
         [](Sample& s) {
             // Only the list entry goes; the line stays in the database and must be back in the
             // list after opening.
             s.withBlock(s.db.modelSpaceId(), [&](TsDbBlockTableRecord* b) { b->removeEntityId(s.line); });
         },
         nullptr,
         "is missing from the list of block",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"an entry owned by another block",
         [](Sample& s) {
             s.withBlock(s.block, [&](TsDbBlockTableRecord* b) {
                 TsDbObjectId id;
                 TsDbObject* l = nullptr;
                 ASSERT_EQ(tsdbOpenObject(l, s.line, TsDb::kForWrite), Tsrn::eOk);
                 // The append gives the line to block "B" without taking it from the model space's
                 // list, so two lists name it. The owner decides: the model space is expected
                 // empty and "B" holds the circle, then the line.
                 ASSERT_EQ(b->appendEntityObject(id, l), Tsrn::eOk); // the model space still lists it
                 l->close();
             });
         },
         nullptr,
         "belongs to block",
         {},
         {"TsDbCircle", "TsDbLine"}},
        {"an entity listed twice",
         nullptr,
         [](Sample& s, const std::string& path) {
             // The model space's list ends its data: a count, the line's reference, and no
             // block references. The reference is written twice and the count made 2.
             sql(path, "UPDATE objects SET data = substr(data, 1, length(data) - 17) || x'02000000'"
                       " || substr(data, length(data) - 12, 9) || substr(data, length(data) - 12, 9)"
                       " || x'00000000' WHERE handle = " +
                           s.ms);
         },
         "is listed twice",
         {"TsDbLine"},
         {"TsDbCircle"}},
        {"no block is the paper space",
         [](Sample& s) {
             // The header still names this block, but after the renaming no block has the paper
             // space's name.
             s.withBlock(s.db.paperSpaceId(),
                         [](TsDbBlockTableRecord* b) { ASSERT_EQ(b->setName("Sheet"), Tsrn::eOk); });
         },
         nullptr,
         "it now names a new empty block",
         {"TsDbLine"},
         {"TsDbCircle"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        if (c.before)
            c.before(s);
        // The distance from the first element is the case's index, which gives each case a file of
        // its own.
        const std::string path = tempPath(std::string("structure-") + std::to_string(&c - cases.data()) + ".dwg");
        ASSERT_EQ(s.db.saveAs(path.c_str()), Tsrn::eOk) << s.db.lastErrorMessage();
        if (c.after)
            c.after(s, path);
        TsDbDatabase db(false);
        // Damage must not make the read fail; it succeeds and lists what was repaired in
        // loadProblems.
        ASSERT_EQ(db.readDwgFile(path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
        std::string report;
        for (const TsDbLoadProblem& p : db.loadProblems())
            report += p.message + "\n";
        EXPECT_NE(report.find(c.reported), std::string::npos) << report;
        // The spaces are the blocks of their names, and every list holds what it should.
        EXPECT_EQ(std::to_string(db.modelSpaceId().handle().value()), s.ms);
        if (c.newPaperSpace) {
            EXPECT_EQ(db.paperSpaceId(), db.blockId(TSDB_PAPER_SPACE));
            EXPECT_FALSE(db.blockId("Sheet").isNull()); // the block it named is kept
        } else {
            EXPECT_EQ(std::to_string(db.paperSpaceId().handle().value()), s.ps);
        }
        EXPECT_EQ(classesIn(db, db.modelSpaceId()), c.model) << report;
        EXPECT_EQ(classesIn(db, db.blockId("B")), c.block) << report;
        // With the repairs made in memory, the structure check must find nothing left to report.
        EXPECT_TRUE(TsDbStructureCheck::run(&db, false).empty());
        // The repairs are final once saved.
        const std::string again = tempPath("structure-again.dwg");
        ASSERT_EQ(db.saveAs(again.c_str()), Tsrn::eOk);
        TsDbDatabase reopened(false);
        ASSERT_EQ(reopened.readDwgFile(again.c_str()), Tsrn::eOk);
        // The message part runs only when the check fails, so element 0 is not touched while the
        // list is empty.
        EXPECT_TRUE(reopened.loadProblems().empty()) << reopened.loadProblems()[0].message;
    }
}
