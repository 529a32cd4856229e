// What the host says about damaged drawings and bad numbers: repairs made on open,
// AUDIT's findings, pictures and splines that would hold numbers that are not numbers.
#include "HostTestUtil.h"

#include <tsrn/TsRnCommandRunner.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbCircle.h>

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

TsDbDatabase* current() { return TsApDocManager::instance().curDocument()->database(); }

void appendToModelSpace(TsDbEntity* e)
{
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, current()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(ms->appendTsDbEntity(e), Tsrn::eOk);
    e->close();
    ms->close();
}

} // namespace

TEST_F(Damage, RepairsMadeOnOpenAreShownAndAuditReportsThem)
{
    TempDir dir;
    const std::string dwg = dir.file("d.dwg");
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 5,5 2"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SAVEAS " + dwg), TsRnCommandRunner::kEnded);
    sql(dwg, "UPDATE objects SET owner = 999999 WHERE class = 'TsDbLine';"
             "UPDATE header SET value = -5 WHERE key = 'handseed'");
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("OPEN " + dwg), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("2 problem(s) repaired on open"), std::string::npos) << output();
    EXPECT_NE(output().find("missing owner"), std::string::npos) << output();
    EXPECT_NE(output().find("handle seed"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Repaired on open: object"), std::string::npos) << output();
    EXPECT_NE(output().find("Total errors found 2 fixed 0"), std::string::npos) << output();
}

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
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("OPEN " + dwg), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("2 objects of class TsXyWidget kept as a proxy: its module is not loaded\n"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("was damaged; 1 problem(s) repaired on open:\n  object"), std::string::npos) << output();
    EXPECT_NE(output().find("missing owner"), std::string::npos) << output();
    EXPECT_EQ(output().find("is not registered"), std::string::npos) << output();
}

TEST_F(Damage, AuditFindsBlockReferencesToNothingToNoBlockOrToALayout)
{
    TsDbDatabase* db = current();
    appendToModelSpace(new TsDbBlockReference(TsGePoint3d(), TsDbObjectId()));     // missing
    appendToModelSpace(new TsDbBlockReference(TsGePoint3d(), db->layerZero()));    // not a block
    appendToModelSpace(new TsDbBlockReference(TsGePoint3d(), db->modelSpaceId())); // a layout
    appendToModelSpace(new TsDbCircle(TsGePoint3d(), TsGeVector3d(0, 0, 1), 1.0));
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("its block is missing"), std::string::npos) << output();
    EXPECT_NE(output().find("is not a block"), std::string::npos) << output();
    EXPECT_NE(output().find("inserts the layout"), std::string::npos) << output();
    EXPECT_NE(output().find("Total errors found 3 fixed 0"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT Y"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Total errors found 3 fixed 3"), std::string::npos) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("AUDIT N"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Total errors found 0 fixed 0"), std::string::npos) << output();
}

TEST_F(Damage, NumbersThatOverflowGiveAnErrorNotNaN)
{
    TempDir dir;
    // A fit through points this far apart overflows.
    EXPECT_EQ(run("SPLINE 0,0 1e308,1 -1e308,2 1e308,3 \"\""), TsRnCommandRunner::kFailed);
    EXPECT_NE(output().find("cannot fit a spline"), std::string::npos) << output();
    // Circles so far apart that the picture's size is not a number.
    ASSERT_EQ(run("CIRCLE 1e308,0 1"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE -1e308,0 1"), TsRnCommandRunner::kEnded);
    const std::string svg = dir.file("far.svg");
    EXPECT_EQ(run("SVGOUT " + svg), TsRnCommandRunner::kFailed);
    EXPECT_NE(output().find("too large to draw"), std::string::npos) << output();
    EXPECT_FALSE(std::filesystem::exists(svg));
}
