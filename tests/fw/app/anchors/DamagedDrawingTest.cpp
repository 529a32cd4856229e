// Host sessions on drawings with parts. Drawings whose modeller anchor was
// damaged in the file: the host opens them, says what it repaired, and every
// part survives a save and a second open, with a model that updates. A drawing
// opened and saved again and again does not grow.
#include "HostSessionSupport.h"

#include <filesystem>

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

using DamagedDrawing = HostSessionFixture;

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
