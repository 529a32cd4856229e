// The part maintenance commands run through the host: kernel check of every body
// or of a picked one, face id comparison, history switch of the active part, purge.
#include "PartFixture.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateXrefPartsOutOfDate.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/FwPartCommands.h"

#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/TsMeRegistry.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <iterator>

namespace {

// Feeds the part maintenance commands lists of typed input through the host's command runner, then
// judges them by the captured output text, the state of the database objects and the files left on
// disk. Two tests go round the typed commands: one calls checkAllBodies directly, another hands
// onUpdateAll to the runner. damagedSolid supplies the body that the kernel check must complain
// about. The output buffer is shared, so a test clears it right before a run whose text it
// examines. Between SetUp and TearDown, TMPDIR points to the test's own folder, and the count of
// leftover report files relies on that.
class PartCommandsTest : public PartFixture {
protected:
    // A host solid whose body is two blocks sharing a unit cube: lumps that overlap.
    TsDbObjectId damagedSolid()
    {
        // BOX only provides a host entity to carry the body; its own shape is replaced below. The
        // id has to be fetched before another command adds an entity.
        EXPECT_TRUE(command({"BOX", "20,0,0", "22,2,2"}));
        const TsDbObjectId id = lastEntity();
        BODY* a = nullptr;
        BODY* b = nullptr;
        EXPECT_TRUE(api_make_cuboid(2, 2, 2, a).ok());
        EXPECT_TRUE(api_make_cuboid(2, 2, 2, b).ok());
        // Both cuboids are made alike with sides of 2, so a shift of 1 along each axis leaves them
        // a common cube with sides of 1.
        api_apply_transf(b, translate_transf(vector(1, 1, 1)));
        // Combining moves the lumps of b into a without uniting them. The overlap therefore
        // survives as lump 1 against lump 2, which is what the expected reports name.
        EXPECT_TRUE(api_combine_body(b, a).ok());
        DbRef<TsDb3dSolid> solid(id, TsDb::kForWrite);
        EXPECT_TRUE(solid.isOpen());
        solid->setBody(a);
        return id;
    }
    static std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }
    static std::size_t count(const std::string& text, const std::string& piece)
    {
        std::size_t n = 0;
        // The search resumes one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    // Report files are counted in this test's own temporary folder, so reports of
    // other tests running at the same time do not change the count.
    void SetUp() override
    {
        PartFixture::SetUp();
        const char* old = std::getenv("TMPDIR");
        // The value is copied because the pointer from getenv may not outlive the setenv below. An
        // empty optional records that the variable was not set at all, which differs from being
        // set to an empty string.
        mOldTmpDir = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", mTmp.c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that did not exist before is removed again, not left empty, so later tests in
        // this process meet the environment they would have had.
        if (mOldTmpDir)
            setenv("TMPDIR", mOldTmpDir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        PartFixture::TearDown();
    }
    std::optional<std::string> mOldTmpDir;
    static int debugFilesLeft()
    {
        int n = 0;
        // temp_directory_path consults TMPDIR on each call and so lists the folder chosen in
        // SetUp. rfind with position 0 can match only at the start of the name, which makes it a
        // prefix test.
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            n += e.path().filename().string().rfind("fwdebug-", 0) == 0 ? 1 : 0;
        return n;
    }
    TsDbObjectId mgrId() const { return TsFwAppl::getDepMgr(db()).id(); }
};

TEST_F(PartCommandsTest, SanityCheckOfEverythingReportsEachBodyAndHighlightsUntilContinued)
{
    const DbRef__TsFwPart good = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId bad = damagedSolid();
    // Taken before the command, so the later comparison concerns only files the command itself
    // leaves behind.
    const int filesBefore = debugFilesLeft();
    // A user's file that happens to carry the old fixed name in the current folder.
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The current folder belongs to the whole process. The file has a relative name, so it is
    // written, exposed to the command and read back before the old folder is restored.
    std::filesystem::current_path(mTmp);
    { std::ofstream("tempFile.tmp") << "keep me"; }
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"KVSANITYCHECK", "All", "", ""}));
    std::ifstream kept("tempFile.tmp");
    const std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    std::filesystem::current_path(cwd);
    EXPECT_EQ(keptText, "keep me");
    const std::string out = TsRnOutput::instance().text();
    // The good part is seen in model space and again as a part instance.
    EXPECT_EQ(count(out, "Checking body: no problems found"), 2u) << out;
    // The expected string spans the header and the detail line, so a match also proves that they
    // stand directly below each other.
    EXPECT_EQ(count(out, "Checking body: 2 entities with problems\n  lump 1: overlaps lump 2\n"), 1u) << out;
    // The details must precede the pause prompt, otherwise the user would be asked to continue
    // before having seen what is wrong.
    EXPECT_LT(out.find("lump 1: overlaps"), out.find("Enter Return to Continue"));
    // The report went through a private file that is gone.
    EXPECT_EQ(debugFilesLeft(), filesBefore);
    // The faulty solid was the implied selection and is unhighlighted again.
    std::vector<TsDbObjectId> picked;
    ASSERT_EQ(tsedGetCurrentSelectionSet(picked), Tsrn::eOk);
    // Equality with a one-element list also proves that the good part was not selected.
    EXPECT_EQ(picked, std::vector<TsDbObjectId>{bad});
    DbRef<TsDb3dSolid> solid(bad, TsDb::kForRead);
    EXPECT_FALSE(solid->isHighlighted());
}

// Calling checkAllBodies directly involves no pause, and nothing takes the highlight away
// afterwards. That is why the faulty part is still highlighted here, while the solid in the
// command test is not.
TEST_F(PartCommandsTest, CheckAllBodiesHighlightsFaultySolidsAndPartsAndUsesTheD3Setting)
{
    const DbRef__TsFwPart good = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart badPart = boxPart("5,0,0", "6,1,1");
    {
        BODY* a = nullptr;
        BODY* b = nullptr;
        ASSERT_TRUE(api_make_cuboid(2, 2, 2, a).ok() && api_make_cuboid(2, 2, 2, b).ok());
        // This shift runs along x only, so the two blocks share a region of 1 by 2 by 2.
        api_apply_transf(b, translate_transf(vector(1, 0, 0)));
        ASSERT_TRUE(api_combine_body(b, a).ok());
        DbRef__TsFwPart p(badPart.id(), TsDb::kForWrite);
        p->setBody(a);
    }
    TsMeRegistry::kelvora().set("KVFEATCHECK", 0x40);
    // The report text is not examined here; a tmpfile disappears by itself when it is closed.
    FILE* f = std::tmpfile();
    std::vector<TsDbObjectId> highlighted;
    std::vector<TsFwPartInstance> badInstances;
    checkAllBodies(f, highlighted, badInstances);
    std::fclose(f);
    // The faulty part turns up in both results, once as an entity and once as a part instance. The
    // good part must be in neither.
    EXPECT_EQ(highlighted, std::vector<TsDbObjectId>{badPart.id()});
    ASSERT_EQ(badInstances.size(), 1u);
    EXPECT_EQ(badInstances[0].part().id(), badPart.id());
    DbRef__TsFwPart p(badPart.id(), TsDb::kForRead);
    EXPECT_TRUE(p->isHighlighted());
    p.release();
    // The option is back where it was.
    EXPECT_EQ(find_option("d3_checks")->depth(), 0);
}

TEST_F(PartCommandsTest, SanityCheckOfAPickedBodyWritesTheNamedFileOrEndsOnCancel)
{
    const TsDbObjectId bad = damagedSolid();
    const std::string report = file("report.txt");
    TsRnOutput::instance().clear();
    // The empty answer to the first prompt leads to picking a body, so the next input is the
    // handle of the solid and the last one the report file.
    ASSERT_TRUE(command({"KVSANITYCHECK", "", handle(bad), report}));
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A find result of 0 means the report starts with this header and nothing is written before
    // it.
    EXPECT_EQ(text.rfind("Checking body: 2 entities with problems", 0), 0u) << text;
    // A kept file is not printed.
    EXPECT_EQ(TsRnOutput::instance().text().find("overlaps"), std::string::npos);
    // A cancelled pick ends the command without a message.
    TsRnOutput::instance().clear();
    // The runner's result is left aside because only the text matters: "Unable to get part"
    // belongs to a wrong pick, not to a cancelled one.
    TsRnCommandRunner::runWith({"KVSANITYCHECK", "Select", "^C"}, nullptr);
    EXPECT_EQ(TsRnOutput::instance().text().find("Unable"), std::string::npos);
}

// Counts the transactions aborted while it lives.
struct AbortCounter : TsMeTransactionReactor {
    // Registration lasts exactly as long as the object, so the transaction manager is not left
    // with a pointer to a counter that has gone out of scope.
    AbortCounter() { TsMeTransactionMgr::addReactor(this); }
    ~AbortCounter() override { TsMeTransactionMgr::removeReactor(this); }
    void transactionAborted(int, TsMeTransactionMgr*) override { ++aborted; }
    int aborted = 0;
};

TEST_F(PartCommandsTest, SanityCheckWithoutABodyOrAReportFileSaysSoAndAbortsTheCommand)
{
    const TsDbObjectId bad = damagedSolid();
    // The last, empty input ends the prompt for further points. The line is drawn after the solid,
    // so lastEntity returns the line.
    ASSERT_TRUE(command({"LINE", "0,0", "1,1", ""}));
    const TsDbObjectId line = lastEntity();
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::string says;
    };
    // The cases stop at different steps: a line yields no body at all, while the second pick is a
    // proper solid whose report path lies in a folder that does not exist.
    const Case cases[] = {
        {"a pick that is no body", {"KVSANITYCHECK", "Select", handle(line)}, "\nUnable to get part"},
        {"a report file that cannot be written",
         {"KVSANITYCHECK", "Select", handle(bad), file("no-such-folder/report.txt")},
         "\nThe file " + file("no-such-folder/report.txt") + " cannot be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new counter for each case starts at 0, so the expected count of 1 belongs to this run
        // alone.
        AbortCounter counter;
        TsRnOutput::instance().clear();
        // The command still counts as run; the failure shows only in the message and in the
        // aborted transaction.
        EXPECT_TRUE(command(c.input));
        EXPECT_NE(TsRnOutput::instance().text().find(c.says), std::string::npos) << TsRnOutput::instance().text();
        EXPECT_EQ(counter.aborted, 1);
    }
}

TEST_F(PartCommandsTest, EveryPartCommandSaysSoWhenNoDrawingIsOpen)
{
    TsApDocManager::instance().closeAll();
    ASSERT_EQ(tsrnCurrentDatabase(), nullptr);
    for (const char* name : {"KVSANITYCHECK", "KVCOMPPART", "KVENABLEHISTORY", "KVDISABLEHISTORY", "KVPURGE"}) {
        SCOPED_TRACE(name);
        TsRnOutput::instance().clear();
        // Only the command name is supplied, so the message has to come without any answer to a
        // prompt.
        EXPECT_TRUE(command({name}));
        EXPECT_NE(TsRnOutput::instance().text().find("\nNo drawing is open."), std::string::npos) << TsRnOutput::instance().text();
    }
    TsRnOutput::instance().clear();
    // This handler is passed to the runner directly, which also lets the test check that it
    // finishes as kEnded.
    EXPECT_EQ(TsRnCommandRunner::invoke("KVUPDATE", &onUpdateAll), TsRnCommandRunner::kEnded);
    EXPECT_NE(TsRnOutput::instance().text().find("\nNo drawing is open."), std::string::npos) << TsRnOutput::instance().text();
}

TEST_F(PartCommandsTest, CompareListsEveryFaceOfTheFirstPart)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,2,3");
    BODY* copy = nullptr;
    {
        // The second part needs a body of its own, hence the copy. The inner block ends this read
        // access before the command runs.
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        ASSERT_TRUE(api_copy_body(p->getBody(), copy).ok());
    }
    TsFwPart* other = newPart();
    ASSERT_NE(other, nullptr);
    other->setBody(copy);
    const TsDbObjectId otherId = other->objectId();
    other->close();
    TsRnOutput::instance().clear();
    // Six lines are expected because a box has six planar faces; listing the second part's faces
    // as well would give 12.
    ASSERT_TRUE(command({"KVCOMPPART", handle(part.id()), handle(otherId)}));
    const std::string out = TsRnOutput::instance().text();
    // A part made from a solid carries no feature ids yet: each face is listed, none paired.
    EXPECT_EQ(count(out, " planar surf "), 6u) << out;
    EXPECT_EQ(count(out, "cannot be matched"), 0u);
    // Cancelling the second pick ends quietly.
    TsRnOutput::instance().clear();
    TsRnCommandRunner::runWith({"KVCOMPPART", handle(part.id()), "^C"}, nullptr);
    EXPECT_EQ(TsRnOutput::instance().text().find("Matched"), std::string::npos);
}

TEST_F(PartCommandsTest, HistoryCommandsSwitchTheActivePartOnly)
{
    const DbRef__TsFwPart active = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart other = boxPart("3,0,0", "4,1,1");
    // The part is opened afresh on each call, so the flag read is the one the command left in the
    // database.
    auto disabled = [](const DbRef__TsFwPart& p) {
        DbRef__TsFwPart open(p.id(), TsDb::kForRead);
        return open->isHistoryDisabled();
    };
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"KVDISABLEHISTORY"})); // no active part: nothing happens
    EXPECT_NE(TsRnOutput::instance().text().find("\nActive part required"), std::string::npos);
    EXPECT_FALSE(disabled(active));
    {
        // The commands take no pick; they find their part through this setting. The block closes
        // the application object before the next command needs it.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(active);
    }
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"KVDISABLEHISTORY"}));
    EXPECT_TRUE(disabled(active));
    EXPECT_FALSE(disabled(other));
    EXPECT_NE(TsRnOutput::instance().text().find("\nHistory is disabled."), std::string::npos);
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"KVENABLEHISTORY"}));
    EXPECT_FALSE(disabled(active));
    EXPECT_NE(TsRnOutput::instance().text().find("\nHistory is enabled."), std::string::npos);
}

TEST_F(PartCommandsTest, PurgeErasesWhatNothingNeeds)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    auto node = [&] { return graphNode(part); };
    const TsDbObjectId a = node(), b = node();
    {
        // The link joins the two nodes, so the purge has to remove a connected pair and not merely
        // isolated nodes.
        TsMeWriteAccess access(b);
        ASSERT_EQ(TsMeDGrNode::cast(access.object())->connectNode(DbRef<TsMeDGrNode>(a)), TsMe::eOk);
    }
    {
        TsMeWriteAccess access(mgrId());
        auto* m = TsFwDepMgr::cast(access.object());
        m->clearChangedNodes();
        auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(m->objectId()));
        // The manager takes the new state over only on eOk; otherwise it still belongs to this
        // code and must be freed here.
        if (m->changeState(stable) != Fw::eOk)
            delete stable;
    }
    // The node array can still list erased ids, so they are filtered out and its length alone is
    // not used.
    auto liveNodes = [&] {
        DbRef__TsFwDepMgr m(mgrId(), TsDb::kForRead);
        int n = 0;
        for (int i = 0; i < m->getGraphNodes().length(); ++i)
            n += m->getGraphNodes()[i].id().isErased() ? 0 : 1;
        return n;
    };
    // A model state that forbids the purge: nothing goes, and the command says why.
    {
        TsMeWriteAccess access(mgrId());
        auto* m = TsFwDepMgr::cast(access.object());
        auto* refusing = new TsFwDepMgrStateXrefPartsOutOfDate(DbRef__TsFwDepMgr(m->objectId()));
        // The refusing state is put in front of the current one and keeps a link to it, so the
        // original can be restored afterwards.
        refusing->nextState(m->currentState());
        m->setCurrentState(refusing);
    }
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"KVPURGE"}));
    EXPECT_FALSE(a.isErased());
    EXPECT_NE(TsRnOutput::instance().text().find("\nThe model cannot be purged in its current state."),
              std::string::npos);
    {
        TsMeWriteAccess access(mgrId());
        auto* m = TsFwDepMgr::cast(access.object());
        TsFwDepMgrState* refusing = m->currentState();
        // The state behind becomes current first. The link is then cut before the delete, so the
        // deleted state no longer refers to the live one.
        m->setCurrentState(refusing->nextState());
        refusing->nextState(nullptr);
        delete refusing;
    }
    // The expected number is a difference, as the box part may have unused nodes too: 5 live nodes
    // before and 3 after would require "Unused nodes purged: 2."
    const int before = liveNodes();
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"KVPURGE"}));
    EXPECT_TRUE(b.isErased());
    EXPECT_TRUE(a.isErased());
    // The command says how many it erased.
    const std::string said = "\nUnused nodes purged: " + std::to_string(before - liveNodes()) + ".";
    EXPECT_NE(TsRnOutput::instance().text().find(said), std::string::npos) << TsRnOutput::instance().text();
}

} // namespace
