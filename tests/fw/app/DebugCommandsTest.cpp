// The debug commands on a box part: what each prints, where the kernel dump
// goes, and how a command without what it needs ends.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "select/FwTopologyPick.h"

#include <gkr/topology.h>

#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Counts the transactions aborted while it lives.
struct AbortCounter : TsMeTransactionReactor {
    // The manager keeps this object's address, so registration is tied to its lifetime. Declaring
    // a counter just before a command limits the count to what follows in that scope.
    AbortCounter() { TsMeTransactionMgr::addReactor(this); }
    ~AbortCounter() override { TsMeTransactionMgr::removeReactor(this); }
    void transactionAborted(int, TsMeTransactionMgr*) override { ++aborted; }
    int aborted = 0;
};

// Runs commands through scripted input and reads back what they print. The output buffer and the
// environment belong to the whole process, so both are reset around their use.
class DebugCommandsTest : public PartFixture {
protected:
    // Temporary dump files are looked for in this test's own folder.
    void SetUp() override
    {
        // The base fixture goes first because the folder used below comes from it.
        PartFixture::SetUp();
        const char* old = std::getenv("TMPDIR");
        // Copies the old value, since the pointer from getenv may become invalid once setenv runs.
        // An unset variable is remembered as nullopt, which differs from one set to an empty
        // string.
        mOldTmpDir = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", mTmp.c_str(), 1);
    }
    void TearDown() override
    {
        // Puts the variable back as it was, unsetting it if it did not exist, before the base
        // fixture is torn down.
        if (mOldTmpDir)
            setenv("TMPDIR", mOldTmpDir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        PartFixture::TearDown();
    }
    // Clears the shared output first, so the returned text comes from this command alone. The
    // command is expected to succeed; if it does not, the failure is recorded and the text is
    // still returned.
    static std::string run(const std::vector<std::string>& input)
    {
        TsRnOutput::instance().clear();
        EXPECT_TRUE(command(input));
        return TsRnOutput::instance().text();
    }
    // Counts files whose name begins with "fwdebug-". Comparing rfind at position 0 with 0 is a
    // prefix test, so "body.txt" in the same folder does not count.
    int dumpFilesLeft() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(mTmp))
            n += e.path().filename().string().rfind("fwdebug-", 0) == 0 ? 1 : 0;
        return n;
    }
    // Commands take an object as typed input, so a pick is scripted by its handle.
    static std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }
    // A box part made the active part.
    DbRef__TsFwPart activeBoxPart()
    {
        DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        EXPECT_TRUE(appl.isOpen());
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
        return part;
    }
    std::optional<std::string> mOldTmpDir;
};

TEST_F(DebugCommandsTest, GraphPrintsListTheNodesAndTheActivePartsFeatures)
{
    const DbRef__TsFwPart part = activeBoxPart();
    const std::string graph = run({"KVDBGDEPMGR"});
    EXPECT_NE(graph.find("Name\t: Base1"), std::string::npos) << graph;
    EXPECT_NE(graph.find("TsFwBodyId"), std::string::npos) << graph;

    const std::string sorted = run({"KVTOPSORT"});
    // The heading splits the output in two; searches that start at its position see only the
    // feature list.
    const std::size_t list = sorted.find("********* Feature List *************");
    ASSERT_NE(list, std::string::npos) << sorted;
    // Every node in dependency order first, then the part's features only.
    EXPECT_LT(sorted.find("Name\t: Base1"), list);
    EXPECT_NE(sorted.find("Name\t: Base1", list), std::string::npos) << sorted;
    // The body id belongs to the graph, as the first command shows, but is not a feature and so
    // must not follow the heading.
    EXPECT_EQ(sorted.find("TsFwBodyId", list), std::string::npos) << sorted;
}

TEST_F(DebugCommandsTest, CheckAndVersionCommandsReport)
{
    activeBoxPart();
    EXPECT_NE(run({"KVDBCHECK"}).find("\nNo pre-FCS defects were detected in the Formwell database."),
              std::string::npos);
    const std::string ver = run({"KVDEBUGPARTVER"});
    EXPECT_NE(ver.find("\nCurrent version 7.0.42.2 built on Mar 11 2003"), std::string::npos) << ver;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
    ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
    const std::string created = appl->version().createdAt;
    // With an empty date the line searched for below would no longer prove that the stored date is
    // printed.
    ASSERT_FALSE(created.empty());
    EXPECT_NE(ver.find("\nDwg first written on " + created + " with version "), std::string::npos) << ver;
    EXPECT_NE(ver.find("\nDwg last written on "), std::string::npos) << ver;
}

TEST_F(DebugCommandsTest, BodyDumpGoesToTheNamedFileOrIsPrintedFromAPrivateFile)
{
    const DbRef__TsFwPart part = activeBoxPart();
    const std::string path = file("body.txt");
    const std::string kept = run({"KVDEBUGBODY", handle(part.id()), path});
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This also rules out an empty dump, which matters below: searching for an empty string
    // succeeds at once, so the check of the printed text would prove nothing.
    EXPECT_EQ(text.rfind("body ", 0), 0u) << text;
    // With a file named, the dump goes there and is not repeated on the command line.
    EXPECT_EQ(kept.find(text), std::string::npos) << kept;

    // An empty answer to the file prompt prints the dump instead. It must hold the same text as
    // the named file did, and the temporary file behind it must be gone afterwards.
    const std::string printed = run({"KVDEBUGBODY", handle(part.id()), ""});
    EXPECT_NE(printed.find(text), std::string::npos) << printed;
    EXPECT_EQ(dumpFilesLeft(), 0);

    // A plain host solid dumps its own body.
    ASSERT_TRUE(command({"BOX", "20,0,0", "21,1,1"}));
    EXPECT_NE(run({"KVDEBUGBODY", handle(lastEntity()), ""}).find("\nbody "), std::string::npos);
}

TEST_F(DebugCommandsTest, BodyDumpWithoutABodyOrAFileSaysSoAndAborts)
{
    const DbRef__TsFwPart part = activeBoxPart();
    ASSERT_TRUE(command({"LINE", "0,0", "1,1", ""}));
    const TsDbObjectId line = lastEntity();
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::string says;
    };
    // One input without a body and three paths that cannot be written. The last row checks only
    // the end of the message, the others also what precedes it.
    const Case cases[] = {
        {"a line", {"KVDEBUGBODY", handle(line), ""}, "\nUnable to get valid body from part"},
        {"a folder for a file",
         {"KVDEBUGBODY", handle(part.id()), mTmp.string()},
         "\nThe file " + mTmp.string() + " cannot be written."},
        {"a device for a file",
         {"KVDEBUGBODY", handle(part.id()), "/dev/null"},
         "\nThe file /dev/null cannot be written."},
        {"a file in no folder",
         {"KVDEBUGBODY", handle(part.id()), file("no-such-folder/body.txt")},
         "cannot be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new counter per case, so exactly one abort is expected each time instead of a growing
        // total.
        AbortCounter counter;
        const std::string out = run(c.input);
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(counter.aborted, 1);
    }
    // Commands that fail must not leave a temporary file behind either.
    EXPECT_EQ(dumpFilesLeft(), 0);
    // A cancelled pick ends quietly.
    AbortCounter counter;
    TsRnOutput::instance().clear();
    // Calls the runner directly because run() expects the command to succeed, and a cancelled one
    // need not. Cancelling gives neither the message about the body nor an abort.
    TsRnCommandRunner::runWith({"KVDEBUGBODY", "^C"}, nullptr);
    EXPECT_EQ(TsRnOutput::instance().text().find("Unable"), std::string::npos);
    EXPECT_EQ(counter.aborted, 0);
}

TEST_F(DebugCommandsTest, HistoryReportFollowsThePartsHistoryState)
{
    const DbRef__TsFwPart part = activeBoxPart();
    const std::string none = run({"KVDBGHIS", handle(part.id())});
    EXPECT_NE(none.find("\nHistory is enabled.\nHistory is not persistent.\nPart does not have ACIS history"),
              std::string::npos)
        << none;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        // Gives the part a history stream, so the next reports have memory usage and a listing to
        // print. The block limits the write access to this one step.
        p->initHistoryStream();
    }
    // Answering "No" leaves out the stream listing but keeps the memory line; the empty answer
    // below takes the default, which prints both.
    const std::string no = run({"KVDBGHIS", handle(part.id()), "No"});
    EXPECT_NE(no.find("\nMemory usage = 0 KB"), std::string::npos) << no;
    EXPECT_EQ(no.find("TsFwHistoryStream :"), std::string::npos) << no;
    const std::string yes = run({"KVDBGHIS", handle(part.id()), ""});
    EXPECT_NE(yes.find("TsFwHistoryStream :"), std::string::npos) << yes;
    EXPECT_NE(yes.find("\nMemory usage = "), std::string::npos) << yes;

    ASSERT_TRUE(command({"KVDISABLEHISTORY"}));
    const std::string off = run({"KVDBGHIS", handle(part.id())});
    EXPECT_NE(off.find("\nHistory is disabled."), std::string::npos) << off;
    // The two state lines exclude each other, so the enabled one must be gone as well.
    EXPECT_EQ(off.find("History is enabled"), std::string::npos) << off;

    // A pick that is no part aborts.
    ASSERT_TRUE(command({"LINE", "0,0", "1,1", ""}));
    // Created after the line is drawn, so only the report's own abort is counted.
    AbortCounter counter;
    run({"KVDBGHIS", handle(lastEntity())});
    EXPECT_EQ(counter.aborted, 1);
}

TEST_F(DebugCommandsTest, EveryDebugCommandSaysSoWhenNoDrawingIsOpen)
{
    TsApDocManager::instance().closeAll();
    for (const char* name : {"KVDBGDEPMGR", "KVTOPSORT", "KVDBCHECK", "KVDEBUGBODY", "KVDBGHIS", "KVDEBUGPARTVER"}) {
        SCOPED_TRACE(name);
        // Without this, the message printed by the previous command would satisfy the check for
        // the next.
        TsRnOutput::instance().clear();
        // No further input is supplied: the command has to notice the closed drawing before it
        // asks for a pick or a file.
        TsRnCommandRunner::runWith({name}, nullptr);
        EXPECT_NE(TsRnOutput::instance().text().find("\nNo drawing is open."), std::string::npos);
    }
}

} // namespace

namespace {

// A point over a box's side edge picks the edge nearest the view ray through it
// (of the two on the ray, the top one, nearer the viewer) and dumps it into the
// named file with its curve; a point beside the part picks no edge.
TEST_F(DebugCommandsTest, EdgeDumpPicksTheEdgeUnderThePointNearestTheViewer)
{
    const DbRef__TsFwPart part = activeBoxPart();
    EDGE* picked = nullptr;
    // Starts at a value no distance can have, so the check for 0 below shows that the call filled
    // it in.
    double distance = -1;
    ASSERT_EQ(getEdgeUnderCursor(picked, TsFwPartInstance(DbRef<TsFwPart>(part.id())), 255, TsGePoint3d(10, 5, 0),
                                 distance),
              Fw::eOk);
    ASSERT_NE(picked, nullptr);
    // The distance is measured to the view ray, not to the point: the point has z 0 and the picked
    // edge z 10, yet the result is 0.
    EXPECT_NEAR(distance, 0, 1e-9);
    position mid = picked->mid_pos();
    // The edge's midpoint is in the body's own coordinates; the body's transform, if there is one,
    // takes it to those of the drawing. For this box the result has x 10 and z 10.
    if (BODY* body = get_owning_body(picked); body != nullptr && body->transform() != nullptr)
        mid = mid * *body->transform();
    EXPECT_NEAR(mid.x(), 10, 1e-9);
    EXPECT_NEAR(mid.z(), 10, 1e-9) << "the top edge, not the bottom one";
    // This point is 40 units beyond the box in both x and y, so no edge is near the ray and the
    // call reports an error.
    EXPECT_EQ(getEdgeUnderCursor(picked, TsFwPartInstance(DbRef<TsFwPart>(part.id())), 255, TsGePoint3d(50, 50, 0),
                                 distance),
              Fw::eGenericError);

    const std::string path = file("edge.txt");
    // The same pick through the command: the edge and its faces are described on the command line,
    // while the dump with the straight curve goes into the named file.
    const std::string said = run({"KVDEBUGEDGE", "10,5", path});
    EXPECT_NE(said.find("EDGE: "), std::string::npos) << said;
    EXPECT_NE(said.find("Edge shared by FACE: "), std::string::npos) << said;
    std::ifstream in(path);
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump.rfind("edge ", 0), 0u) << dump;
    EXPECT_NE(dump.find("\nstraight "), std::string::npos) << dump;
    EXPECT_EQ(dumpFilesLeft(), 0);
}

} // namespace
