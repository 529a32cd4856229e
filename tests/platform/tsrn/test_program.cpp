// The headless host program end to end: scripts that save, reopen and list; and the
// bad-input table (clear message, non-zero exit, nothing lost, no file damaged).
#include "HostTestUtil.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <sqlite3.h>

namespace {

const std::string kTsrn = std::string(FW_BINARY_DIR) + "/bin/tsrn";

struct ProgramRun {
    int exitCode = -1;
    std::string out;   // stdout and stderr together
};

ProgramRun runTsrn(const std::string& args, const std::string& stdinText = "")
{
    TempDir tmp;
    const std::string in = (tmp.path / "stdin").string();
    std::ofstream(in) << stdinText;
    const std::string cmd = kTsrn + " " + args + " < " + in + " 2>&1";
    ProgramRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string writeScript(const TempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = (dir.path / name).string();
    std::ofstream(path) << text;
    return path;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int count(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}

// The "--module" options of the modules the main job loads (the modeller with its
// assembly service and front end), or "" when one of them is not built.
std::string modellerModules()
{
    std::string modules;
    for (const char* lib : {"libasmservice.so", "libfw.so", "libfwui.so"}) {
        const std::string module = std::string(FW_BINARY_DIR) + "/bin/" + lib;
        if (!std::filesystem::exists(module))
            return "";
        modules += "--module " + module + " ";
    }
    return modules;
}

// The rows of a drawing file's objects that are not the host's own, as text, in handle
// order.
std::vector<std::string> modellerRows(const std::string& dwg)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(dwg.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(
            db, "SELECT handle, class, owner, hex(data) FROM objects WHERE class NOT LIKE 'TsDb%' ORDER BY handle", -1,
            &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < 4; ++c)
                row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + " ";
            rows.push_back(row);
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

} // namespace

TEST(Program, DemoScriptRunsToItsEnd)
{
    // The demonstration session runs with the modules the main job loads: it sketches,
    // dimensions and extrudes a plate into an empty part, changes it, saves and reopens.
    const std::string modules = modellerModules();
    if (modules.empty())
        GTEST_SKIP() << "the modeller's modules are not built";
    TempDir registry;
    ::setenv("FW_REGISTRY_DIR", registry.path.c_str(), 1);
    const ProgramRun r = runTsrn(modules + "--script " + std::string(FW_SOURCE_DIR) + "/examples/demo.scr");
    ::unsetenv("FW_REGISTRY_DIR");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("New part created."), std::string::npos) << r.out;
    // Listed after the drawing was reopened, still active.
    EXPECT_EQ(count(r.out, "Part is active."), 1) << r.out;
    EXPECT_NE(r.out.find("Model updated."), std::string::npos) << r.out;
    // Measured after the extrusion, after the change, and after the reopening.
    EXPECT_EQ(count(r.out, "Volume:        9214.6018"), 2) << r.out;
}

TEST(Program, ModulesLoadBeforeTheDrawingAndWithoutThemTheirObjectsAreKeptAsTheyAre)
{
    const std::string modules = modellerModules();
    if (modules.empty())
        GTEST_SKIP() << "the modeller's modules are not built";
    TempDir dir;
    ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
    const std::string dwg = (dir.path / "part.dwg").string();
    ProgramRun r = runTsrn(modules + "-", "BOX 0,0,0 10,20,30\nKVNEW L\nSAVEAS " + dwg + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;

    // Without the modules their objects are proxies, which is no damage, and a save
    // writes them back as they were.
    const std::vector<std::string> before = modellerRows(dwg);
    ASSERT_FALSE(before.empty());
    r = runTsrn("- " + dwg, "QSAVE\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("1 object of class TsFwPart kept as a proxy: its module is not loaded\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("damaged"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("repaired"), std::string::npos) << r.out;
    EXPECT_EQ(modellerRows(dwg), before);

    // Named with the modules on the command line, the drawing opens with its part whole.
    r = runTsrn(modules + "- " + dwg, "LIST ALL \"\"\n");
    ::unsetenv("FW_REGISTRY_DIR");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Features :\n\nBase"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Part is active."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("damaged"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("proxy"), std::string::npos) << r.out;
}

TEST(Program, APartsListingEndsItsLineBeforeTheNextEntity)
{
    const std::string modules = modellerModules();
    if (modules.empty())
        GTEST_SKIP() << "the modeller's modules are not built";
    TempDir dir;
    ::setenv("FW_REGISTRY_DIR", dir.path.c_str(), 1);
    const ProgramRun r = runTsrn(modules + "-", "BOX 0,0,0 1,2,3\nKVNEW L\nBOX 5,5,5 6,6,6\nLIST ALL \"\"\n");
    ::unsetenv("FW_REGISTRY_DIR");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Part is active.\n                  3DSOLID    Layer"), std::string::npos) << r.out;
}

TEST(Program, SaveReopenListAndUndoAcrossCommands)
{
    TempDir dir;
    const std::string dwg = (dir.path / "a.dwg").string();
    const std::string script = writeScript(dir, "s.scr",
                                           "LINE 0,0 10,0 \"\"\n"
                                           "CIRCLE 5,5 D 4\n"
                                           "MOVE L \"\" 0,0 1,1\n"
                                           "SAVEAS " + dwg + "\n"
                                           "UNDO 2\n"          // the move and the circle
                                           "LIST ALL \"\"\n"
                                           "REDO\n");
    ProgramRun r = runTsrn("--script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Undo: MOVE CIRCLE"), std::string::npos) << r.out;
    // After UNDO 2 only the line is left.
    const std::string afterUndo = r.out.substr(r.out.find("Command: LIST"));
    EXPECT_EQ(count(afterUndo, "LINE  "), 1) << afterUndo;
    EXPECT_EQ(count(afterUndo, "CIRCLE  "), 0);

    // The saved drawing has the moved circle; opened as the program's drawing.
    const std::string list = writeScript(dir, "l.scr", "LIST ALL \"\"\n");
    r = runTsrn("--script " + list + " " + dwg);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("center point, X=6.0000  Y=6.0000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("radius 2.0000"), std::string::npos);

    // Script from standard input; UNDO CONTROL NONE switches undo off, UNDO ALL on.
    r = runTsrn("-", "UNDO CONTROL NONE\nUNDOCTL\nUNDO ALL\nUNDOCTL\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("UNDOCTL = 0 (read only)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("UNDOCTL = 5 (read only)"), std::string::npos);
}

// "@fails" marks the next command as meant to fail: its failure is shown and the
// script goes on; a marked command that ends normally stops the script.
TEST(Program, AFailureTheScriptExpectsLetsItGoOn)
{
    ProgramRun r = runTsrn("-", "@fails\nFROBNICATE\nLINE 0,0 1,1 \"\"\nLIST ALL \"\"\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Failed as expected: Unknown command \"FROBNICATE\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("LINE  "), std::string::npos) << "the script went on";
    r = runTsrn("-", "@fails\nLINE 0,0 1,1 \"\"\nLIST ALL \"\"\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("was meant to fail"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Command: LIST"), std::string::npos) << "the script stopped";
}

TEST(Program, BadInputGivesAMessageANonZeroExitAndDamagesNothing)
{
    TempDir dir;
    const std::string dwg = (dir.path / "keep.dwg").string();
    ASSERT_EQ(runTsrn("-", "LINE 0,0 1,1 \"\"\nSAVEAS " + dwg + "\n").exitCode, 0);
    const std::string saved = readAll(dwg);
    ASSERT_FALSE(saved.empty());
    const std::string damaged = (dir.path / "damaged.dwg").string();
    std::ofstream(damaged) << "not a drawing at all";
    const std::string truncated = (dir.path / "truncated.dwg").string();
    std::ofstream(truncated, std::ios::binary) << saved.substr(0, saved.size() / 2);

    struct Case {
        std::string args, stdinText, message;
    };
    const Case cases[] = {
        {"- " + dwg, "FROBNICATE\n", "Unknown command \"FROBNICATE\""},
        {"- " + dwg, "LINE 0,0 1,x\n", "Invalid point"},
        {"- " + dwg, "CIRCLE 0,0 abc\n", "Requires a distance"},
        {"- " + dwg, "LINE 0,0\n", "had no answer"},
        {"- " + dwg, "ERASE ZZZZ \"\"\n", "not an object handle"},
        {"- " + dwg, "(nosuchfn 1)\n", "no function definition"},
        {"- " + dwg, "(unbalanced\n", "unbalanced parentheses"},
        {"- " + dwg, "OPEN " + (dir.path / "nope.dwg").string() + "\n", "no such file"},
        {"- " + dwg, "OPEN " + dir.path.string() + "\n", "is a folder"},
        {"- " + dwg, "OPEN /dev/null\n", "is not a regular file"},
        {"- " + dir.path.string(), "", "is a folder"},
        {"- " + dwg, std::string("LINE 0,0 1,1 \"\"\nCIRCLE 0,0 5") + '\0' + "0\n", "line 2: contains a NUL byte"},
        {"- " + dwg, "SAVEAS " + (dir.path / "no/such/dir/x.dwg").string() + "\n", "cannot save"},
        {"- " + dwg, "CMDDIA 7\n", "invalid value for CMDDIA"},
        {"- " + (dir.path / "missing.dwg").string(), "", "no such file"},
        {"- " + damaged, "", "cannot open drawing"},
        {"- " + truncated, "", "cannot open drawing"},
        {"--script " + (dir.path / "none.scr").string(), "", "cannot read script"},
        {"--module " + (dir.path / "nomodule.so").string() + " -", "", "cannot load module"},
        {"--module " + std::string(FW_BINARY_DIR) + "/bin/libtsrn_noentry.so -", "", "has no entry"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = runTsrn(c.args, c.stdinText);
        EXPECT_EQ(r.exitCode, 1) << c.args << " / " << c.stdinText << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.stdinText << "\n" << r.out;
    }
    EXPECT_EQ(readAll(dwg), saved);   // never touched by a failed run
    EXPECT_EQ(runTsrn("--bogus").exitCode, 2);
}

TEST(Program, ModuleLifeCycleThroughTheProgram)
{
    TempDir dir;
    const ProgramRun r = runTsrn("--module " + std::string(FW_BINARY_DIR) + "/bin/libtsrn_testmodule.so -",
                          "(tm_sum 2 3)\nTMGREET \"tsrn user\"\nNEW\nCLOSE\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\n5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hello, tsrn user\nCommand: NEW\n"), std::string::npos) << r.out;

    // Loaded and unloaded from the script itself.
    const std::string lib = std::string(FW_BINARY_DIR) + "/bin/libtsrn_testmodule.so";
    const ProgramRun s = runTsrn("-", "(tsrxload \"" + lib + "\")\n(tm_sum 4 5)\n(tsrxunload \"libtsrn_testmodule.so\")\n"
                                      "(tsrxunload \"libtsrn_testmodule.so\")\n");
    EXPECT_EQ(s.exitCode, 1) << s.out;   // the second unload fails
    EXPECT_NE(s.out.find("\n9\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("tsrxunload: no module libtsrn_testmodule.so"), std::string::npos);
}

TEST(Program, BlocksInsertWblockDxfoutPurgeAuditAndClosingWithChanges)
{
    TempDir dir;
    const std::string wb = (dir.path / "part.dwg").string(), dxf = (dir.path / "out.dxf").string();
    const std::string saved = (dir.path / "closed.dwg").string();
    ProgramRun r = runTsrn("-", "CIRCLE 0,0 1\n"
                                "BLOCK B1 0,0 ALL \"\"\n"
                                "INSERT B1 10,10 2 \"\" 90\n"
                                "WBLOCK " + wb + " B1\n"
                                "INSERT " + (dir.path / "part").string() + " 0,0 \"\" \"\" \"\"\n"
                                "BLOCK B2 0,0 L \"\"\n"
                                "PURGE B\n"
                                "DXFOUT " + dxf + "\n"
                                "AUDIT N\n"
                                "INSERT NOSUCHBLOCK\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;   // the last INSERT fails, after the rest ran
    EXPECT_NE(r.out.find("no block or drawing named NOSUCHBLOCK"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Deleting block \"B2\""), std::string::npos) << r.out;   // never inserted
    EXPECT_EQ(r.out.find("Deleting block \"part\""), std::string::npos);        // inserted inside B2
    EXPECT_NE(r.out.find("Total errors found 0"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(wb));
    EXPECT_NE(readAll(dxf).find("CIRCLE"), std::string::npos);

    // Closing a changed drawing: the answer YES saves it first (here under a name
    // asked for), CANCEL keeps it open.
    r = runTsrn("-", "CIRCLE 0,0 1\n@answer CANCEL\nCLOSE\n@answer YES\nCLOSE " + saved + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_NE(r.out.find("Save changes to Drawing1.dwg? [CANCEL]"), std::string::npos) << r.out;
}
