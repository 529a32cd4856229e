// Host sessions on a modelled drawing whose records were damaged in the file:
// the plate 40 x 20 with a hole of diameter 10, sketched, dimensioned (d0 the
// width, d1 the height, d2 the hole) and extruded 10 (7214.6018). What could
// not be read is named on open; the sketch, its dimensions, the parameters and
// the feature stay, so that the width made 50 gives 9214.6018.
#include "HostSessionSupport.h"

#include <filesystem>
#include <map>
#include <vector>

namespace {

class DamagedModel : public HostSessionFixture {
protected:
    // The model saved once for every test.
    std::string made()
    {
        const std::string path = file("made.dwg");
        if (!std::filesystem::exists(path)) {
            const std::string out = host(std::string(kDimensionedPlateScript) + "MASSPROP 1E \"\"\nSAVEAS " + path + "\nQUIT\n");
            EXPECT_NE(out.find("7214.6018"), std::string::npos) << out;
        }
        return path;
    }
    // A parameter's name and text as the file holds them.
    static std::string withText(const char* name, const char* text) { return filed(name) + filed(text); }
    std::string damaged(const std::string& sql)
    {
        const std::string path = file("damaged.dwg");
        std::filesystem::copy_file(made(), path, std::filesystem::copy_options::overwrite_existing);
        damage(path, sql);
        return path;
    }
};

struct ManagerDamage {
    const char* name;
    const char* sql;
    const char* told; // what the open names
};

const ManagerDamage kManagerDamages[] = {
    {"system variables", "UPDATE objects SET data=substr(data,1,6) WHERE class='TsImSysVarManager'",
     "system variables of the drawing could not be read"},
    {"application object", "UPDATE objects SET data=substr(data,1,6) WHERE class='TsFwAppl'",
     "application object could not be attached"},
    {"dependency manager", "UPDATE objects SET data=substr(data,1,10) WHERE class='TsFwDepMgr'",
     "could not be attached"},
    {"parameter manager", "UPDATE objects SET data=substr(data,1,10) WHERE class='TsFwParamMgr'",
     "parameter manager could not be attached"},
};

TEST_F(DamagedModel, OneDamagedManagerKeepsSketchDimensionsParametersAndFeatures)
{
    for (const ManagerDamage& d : kManagerDamages) {
        SCOPED_TRACE(d.name);
        const std::string path = damaged(d.sql), saved = file("saved.dwg");
        const std::string first = host("OPEN " + path + "\nMASSPROP 1E \"\"\nKVMODDIM 57 50\n\"\"\nKVUPDATE\n" +
                                       "MASSPROP 1E \"\"\nSAVEAS " + saved + "\nQUIT\n");
        EXPECT_NE(first.find(d.told), std::string::npos) << first;
        EXPECT_NE(first.find("Volume:        7214.6018"), std::string::npos) << first;
        EXPECT_NE(first.find("Volume:        9214.6018"), std::string::npos) << first;
        const std::string second = host("OPEN " + saved + "\nKVUPDATE\nMASSPROP 1E \"\"\nQUIT\n");
        EXPECT_EQ(second.find("could not"), std::string::npos) << second;
        EXPECT_NE(second.find("Volume:        9214.6018"), std::string::npos) << second;
    }
}

// A record repaired on open: the first session's update and the saved drawing's
// first update agree. Either the repair holds (the plate whole in both) or the
// first update fails naming the feature and the save is refused.
struct RecordDamage {
    const char* name;
    std::string sql;
    const char* failed; // what the first update fails to compute; null when the repair holds
};

// The handle of the class's n-th row.
std::string nthRow(const char* cls, int n)
{
    return "(SELECT handle FROM objects WHERE class='" + std::string(cls) + "' ORDER BY handle LIMIT 1 OFFSET " +
           std::to_string(n) + ")";
}

TEST_F(DamagedModel, ARepairedRecordUpdatesTheSameBeforeAndAfterASave)
{
    const std::string truncate = "UPDATE objects SET data=substr(data,1,10) WHERE ";
    // The first two constrained lines are the sketch's datum lines along its axes.
    const RecordDamage damages[] = {
        {"datum line truncated", truncate + "handle=" + nthRow("TsFwConstrainedLine", 0), nullptr},
        {"datum line deleted", "DELETE FROM objects WHERE handle=" + nthRow("TsFwConstrainedLine", 1), nullptr},
        {"sketch line truncated", truncate + "handle=" + nthRow("TsFwConstrainedLine", 3),
         "Failed to compute Closed profile"},
        {"parameter truncated", truncate + "class='TsFwParam' AND instr(data, x'020000006432')",
         "Failed to compute Closed profile"},
        {"sketch plane truncated", truncate + "class='TsFwDatumOrientedPlane'", "Failed to compute Closed profile"},
        {"closed profile truncated", truncate + "class='TsFwClosedProfile2d'", "Failed to compute Extrusion Blind"},
    };
    for (const RecordDamage& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string path = damaged(d.sql), saved = file("saved.dwg");
        std::filesystem::remove(saved);
        const std::string first =
            host("OPEN " + path + "\nKVUPDATE\nMASSPROP 1E \"\"\nSAVEAS " + saved + "\nQUIT\n", false);
        EXPECT_NE(first.find("repaired on open"), std::string::npos) << first;
        if (d.failed != nullptr) {
            EXPECT_NE(first.find(d.failed), std::string::npos) << first;
            EXPECT_EQ(first.find("Model updated."), std::string::npos) << first;
            EXPECT_FALSE(std::filesystem::exists(saved));
            continue;
        }
        EXPECT_NE(first.find("made again"), std::string::npos) << first;
        EXPECT_NE(first.find("Model updated."), std::string::npos) << first;
        EXPECT_NE(first.find("Volume:        7214.6018"), std::string::npos) << first;
        const std::string second = host("OPEN " + saved + "\nKVUPDATE\nMASSPROP 1E \"\"\nQUIT\n");
        EXPECT_EQ(second.find("Failed to compute"), std::string::npos) << second;
        EXPECT_NE(second.find("Volume:        7214.6018"), std::string::npos) << second;
    }
}

TEST_F(DamagedModel, ACyclicExpressionIsRefusedOnOpenAndTheLastValuesKept)
{
    struct Cycle {
        const char* name;
        std::vector<std::pair<const char*, const char*>> edits; // parameter, text in place of its number
        const char* told;
    };
    const Cycle cycles[] = {
        {"one-way",
         {{"d1", "d1"}},
         "Parameter d1: its expression \"d1\" would make a cycle: d1 -> d1 (status 5007). "
         "It keeps its last value 20."},
        {"two-way", {{"d0", "d1"}, {"d1", "d0"}}, "would make a cycle: d0 -> d1 -> d0 (status 5007)"},
    };
    const std::map<std::string, std::string> numbers = {{"d0", "40"}, {"d1", "20"}};
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(c.name);
        const std::string path = damaged("SELECT 1");
        for (const auto& [name, text] : c.edits)
            ASSERT_EQ(patch(path, "TsFwParam", withText(name, numbers.at(name).c_str()), withText(name, text)), 1);
        // Every update leaves the plate as it was (a cycle would grow it at each).
        const std::string out =
            host("OPEN " + path + "\nKVUPDATE\nKVUPDATE\nMASSPROP 1E \"\"\nKVPARAM List Part\nQUIT\n");
        EXPECT_NE(out.find(c.told), std::string::npos) << out;
        EXPECT_NE(out.find("Volume:        7214.6018"), std::string::npos) << out;
    }
}

TEST_F(DamagedModel, ADamagedExpressionIsToldOnOpenAndTheLastValueKept)
{
    // The hole's "10" with its second byte damaged would read as 1 (7992.1460).
    const std::string path = damaged("SELECT 1");
    ASSERT_EQ(patch(path, "TsFwParam", withText("d2", "10"), withText("d2", "1\xF8")), 1);
    const std::string out = host("OPEN " + path + "\nKVUPDATE\nMASSPROP 1E \"\"\nQUIT\n");
    EXPECT_NE(out.find("Parameter d2: its expression in the drawing is not valid. It keeps its last value 10."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Volume:        7214.6018"), std::string::npos) << out;
}

TEST_F(DamagedModel, AMissingOrDamagedFeatureParameterFailsItsFeatureNamingIt)
{
    // The plate's depth (10, the parameter d4) gone would leave a depth of 1
    // (721.4602); the angle of a 4 x 1 rectangle cut a quarter turn from a box
    // about a line 1 off it (16000 - 9.4248; the part's only parameter) gone
    // would leave the box whole; the rib's thickness gone, a rib of thickness 0 refused
    // without naming what is missing.
    const std::string revolved = file("revolved.dwg");
    const std::string built =
        host("LINE 0,1,0 4,1,0 \"\"\nLINE 4,1,0 4,2,0 \"\"\nLINE 4,2,0 0,2,0 \"\"\n"
             "LINE 0,2,0 0,1,0 \"\"\nLINE -10,0,0 -5,0,0 \"\"\nBOX -20,-20,-5 20,20,5\nKVNEW L\n"
             "KVSKETCH ALL \"\"\nKVREVOLVE \"\" -7,0,0 Cut Angle 90 No\nMASSPROP 1E \"\"\nSAVEAS " +
             revolved + "\nQUIT\n");
    ASSERT_NE(built.find("Volume:        15990.5752"), std::string::npos) << built;
    // A rib 2 thick across a tube 40 x 40 x 10 with walls 5 thick (7000 + 900);
    // its thickness is the part's last parameter.
    const std::string ribbed = file("ribbed.dwg");
    const std::string ribBuilt =
        host("LINE 5,5,0 35,5,0 \"\"\nLINE 35,5,0 35,35,0 \"\"\nLINE 35,35,0 5,35,0 \"\"\nLINE 5,35,0 5,5,0 \"\"\n"
             "BOX 0,0,-6 40,40,4\nKVNEW L\nKVSKETCH ALL \"\"\nKVEXTRUDE \"\" Cut Midplane 20 0 No\n"
             "LINE 5,20,0 35,20,0 \"\"\nKVRIB L \"\" Midplane 2 No\nMASSPROP 1D \"\"\nSAVEAS " +
             ribbed + "\nQUIT\n");
    ASSERT_NE(ribBuilt.find("Volume:        7900.0000"), std::string::npos) << ribBuilt;
    struct Case {
        const char* name;
        std::string drawing;
        const char* param; // the parameter's row
        const char* told;
    };
    const Case cases[] = {
        {"extrusion depth", made(), "instr(data, x'020000006434')",
         "Extrusion Blind: its depth parameter is missing or could not be read.\nFailed to compute Extrusion Blind"},
        {"revolution angle", revolved, "1",
         "Revolution By angle: its angle parameter is missing or could not be read.\nFailed to compute Revolution"},
        {"rib thickness", ribbed, "handle=(SELECT max(handle) FROM objects WHERE class='TsFwParam')",
         "Rib: its thickness parameter is missing or could not be read.\nFailed to compute Rib"},
    };
    for (const Case& c : cases) {
        for (const char* how : {"DELETE FROM objects", "UPDATE objects SET data=substr(data,1,12)"}) {
            SCOPED_TRACE(std::string(c.name) + ": " + how);
            const std::string path = file("damaged.dwg");
            std::filesystem::copy_file(c.drawing, path, std::filesystem::copy_options::overwrite_existing);
            damage(path, std::string(how) + " WHERE class='TsFwParam' AND " + c.param);
            const std::string out = host("OPEN " + path + "\nKVUPDATE\nQUIT\n");
            EXPECT_NE(out.find(c.told), std::string::npos) << out;
            EXPECT_EQ(out.find("Model updated."), std::string::npos) << out;
        }
    }
}

TEST_F(DamagedModel, OneSketchReactorWhateverTheNumberOfSessions)
{
    const std::string path = damaged("SELECT 1");
    for (int i = 0; i < 4; ++i)
        host("OPEN " + path + "\nKVUPDATE\nQSAVE\nQUIT\n");
    EXPECT_EQ(count(path, "SELECT count(*) FROM objects WHERE class='TsFwSketchReactor'"), 1);
    const std::string out = host("OPEN " + path + "\nKVMODDIM 57 50\n\"\"\nKVUPDATE\nMASSPROP 1E \"\"\nQUIT\n");
    EXPECT_NE(out.find("Volume:        9214.6018"), std::string::npos) << out;
}

} // namespace
