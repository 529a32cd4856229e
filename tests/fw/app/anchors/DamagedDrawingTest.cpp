// Host sessions on drawings with parts. Drawings whose modeller anchor was
// damaged in the file: the host opens them, says what it repaired, and every
// part survives a save and a second open, with a model that updates. A drawing
// opened and saved again and again does not grow.
#include "AnchorsTestSupport.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Damage {
    const char* name;
    const char* sql;      // run on the saved drawing
    const char* reported; // what the first open says
};

const Damage kDamages[] = {
    {"record deleted", "DELETE FROM objects WHERE class='TsFwNamedAppl'", "leads to the drawing's application object"},
    {"record truncated", "UPDATE objects SET data=substr(data,1,6) WHERE class='TsFwNamedAppl'",
     "leads to the drawing's application object"},
    {"record leads to a missing object", "UPDATE objects SET handle=900000 WHERE class='TsFwAppl'",
     "leads to the drawing's application object"},
    {"application object deleted", "DELETE FROM objects WHERE class='TsFwAppl'", "could not be attached"},
    {"dependency manager truncated", "UPDATE objects SET data=substr(data,1,10) WHERE class='TsFwDepMgr'",
     "could not be attached"},
    {"dependency manager emptied", "UPDATE objects SET data=x'' WHERE class='TsFwDepMgr'", "could not be attached"},
    {"dependency manager owner missing", "UPDATE objects SET owner=987654 WHERE class='TsFwDepMgr'",
     "could not be attached"},
    {"parameter manager truncated", "UPDATE objects SET data=substr(data,1,10) WHERE class='TsFwParamMgr'",
     "could not be attached"},
};

class DamagedDrawing : public AnchorsFixture {
protected:
    // Runs the host with the modeller, its assembly service and front end on
    // the script's lines; the command line it printed.
    std::string host(const std::string& lines)
    {
        const std::string script = file("session.scr"), out = file("session.txt");
        std::ofstream(script) << lines;
        const std::string cmd = std::string("\"") + TSRN_PROGRAM + "\" --module \"" + ASM_MODULE + "\" --module \"" +
                                FW_MODULE + "\" --module \"" + FWUI_MODULE + "\" --script \"" + script + "\" > \"" +
                                out + "\" 2>&1";
        const int rc = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        EXPECT_EQ(rc, 0) << text.str();
        return text.str();
    }
    static int count(const std::string& path, const char* sql)
    {
        sqlite3* db = nullptr;
        int n = -1;
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n;
    }
    static void damage(const std::string& path, const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
};

TEST_F(DamagedDrawing, EveryPartSurvivesADamagedAnchorASaveAndASecondOpen)
{
    const std::string made = file("made.dwg");
    host("BOX 0,0,0 10,10,10\nKVNEW L\nBOX 20,0,0 30,10,10\nKVNEW L\nBOX 40,0,0 50,10,10\nKVNEW L\nSAVEAS " + made +
         "\nQUIT\n");
    const char* parts = "SELECT count(*) FROM objects WHERE class='TsFwPart'";
    ASSERT_EQ(count(made, parts), 3);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        const std::string one = file("one.dwg"), two = file("two.dwg");
        std::filesystem::copy_file(made, one, std::filesystem::copy_options::overwrite_existing);
        damage(one, d.sql);
        const std::string first = host("OPEN " + one + "\nKVUPDATE\nSAVEAS " + two + "\nQUIT\n");
        EXPECT_NE(first.find(d.reported), std::string::npos) << first;
        EXPECT_EQ(first.find("erased itself"), std::string::npos) << first;
        EXPECT_NE(first.find("Model updated."), std::string::npos) << first;
        EXPECT_EQ(count(two, parts), 3);
        // The saved drawing holds whole managers: it opens without a repair.
        EXPECT_EQ(count(two, "SELECT count(*) FROM objects WHERE class='TsFwNamedAppl'"), 1);
        const std::string second = host("OPEN " + two + "\nLIST ALL \"\"\nKVUPDATE\nQUIT\n");
        EXPECT_EQ(second.find("damaged"), std::string::npos) << second;
        EXPECT_EQ(second.find("could not be attached"), std::string::npos) << second;
        EXPECT_NE(second.find("3 found"), std::string::npos) << second;
    }
}

TEST_F(DamagedDrawing, OpeningAndSavingAgainAddsNoMenuState)
{
    const std::string path = file("again.dwg");
    host("BOX 0,0,0 10,10,10\nKVNEW L\nSAVEAS " + path + "\nQUIT\n");
    for (int i = 0; i < 3; ++i)
        host("OPEN " + path + "\nQSAVE\nQUIT\n");
    EXPECT_EQ(count(path, "SELECT count(*) FROM objects WHERE class='KlvxFwMenuState'"), 1);
    EXPECT_EQ(count(path, "SELECT count(*) FROM objects WHERE class='TsFwPart'"), 1);
}

} // namespace
