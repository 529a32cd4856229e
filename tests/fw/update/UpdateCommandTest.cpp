#include "UpdateTestSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "part/TsFwPart.h"

#include <kd/TsKdSpace.h>
#include <tsme/CommandData.h>
#include <tsrn/CBrowserPage.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

namespace {

// Whether the text holds the message; a message's opening line breaks go before the
// prefix of the line it is printed on.
bool has(const std::string& text, const std::string& part)
{
    return text.find(part.substr(part.find_first_not_of('\n') == std::string::npos ? 0 : part.find_first_not_of('\n'))) !=
           std::string::npos;
}

// The application's message, or the command's own text when there is none.
std::string message(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? fallback : text;
}

// a <- b, stable; b fails when asked to.
struct CommandFixture : UpdateFixture {
    TsDbObjectId a, b;
    explicit CommandFixture(Behaviour second = Behaviour::Add)
    {
        a = addBlock("a");
        b = addBlock("b", second);
        EXPECT_EQ(connect(b, a), Fw::eOk);
        settle();
        order.clear();
        TsRnOutput::instance().clear();
        TsRnOutput::instance().clearAlerts();
    }
    void setExpert(int level)
    {
        resbuf rb{};
        rb.restype = TSRT_SHORT;
        rb.resval.rint = static_cast<short>(level);
        ASSERT_EQ(tsedSetVar("EXPERT", &rb), TSRT_NORM);
    }
};

} // namespace

TEST(UpdateCommands, TheUpdateCommandOnAStableModelComputesNothing)
{
    CommandFixture f;
    FwUpdateCommands::runUpdateCommand(0);
    EXPECT_TRUE(UpdateFixture::order.empty());
    EXPECT_TRUE(has(TsRnOutput::instance().text(), message(4207, "The model is up to date.")))
        << TsRnOutput::instance().text();

    // Dirtied, it computes the affected nodes and says so.
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.b)), Fw::eOk); });
    TsRnOutput::instance().clear();
    FwUpdateCommands::runUpdateCommand(0);
    EXPECT_EQ(joined(UpdateFixture::order), "b");
    EXPECT_EQ(f.state(), FwModelState::Stable);
    EXPECT_TRUE(has(TsRnOutput::instance().text(), message(4219, "The model is updated.")))
        << TsRnOutput::instance().text();
}

TEST(UpdateCommands, UpdateAllComputesEveryNodeAndReportsTheOutcome)
{
    {
        CommandFixture f;
        onUpdateAll();
        EXPECT_EQ(joined(UpdateFixture::order), "ab");
        EXPECT_EQ(f.state(), FwModelState::Stable);
        EXPECT_TRUE(has(TsRnOutput::instance().text(), message(4218, "The whole model is updated.")));
    }
    {
        // A node that fails is named and the model is left in the failure
        // state with a warning; the update itself went through.
        CommandFixture f(Behaviour::FailAfterAdd);
        onUpdateAll();
        EXPECT_EQ(joined(UpdateFixture::order), "ab");
        const std::string text = TsRnOutput::instance().text();
        EXPECT_TRUE(has(text, "Failed to compute b.")) << text;
        EXPECT_TRUE(has(text, "WARNING, One or more features failed to update.")) << text;
        EXPECT_EQ(f.state(), FwModelState::UpdateFailure);
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 2.0, 1e-6);
        // Not told that the model is updated as if nothing had failed.
        EXPECT_FALSE(has(text, message(4218, "The whole model is updated."))) << text;
        EXPECT_TRUE(has(text, "features failed to compute")) << text;
    }
    {
        // A break ends the update: no success message.
        CommandFixture f(Behaviour::BreakAfterAdd);
        onUpdateAll();
        EXPECT_FALSE(has(TsRnOutput::instance().text(), message(4218, "The whole model is updated.")));
    }
}

TEST(UpdateCommands, AnUpdateThatGoesOnPastAFailedFeatureDoesNotSayTheModelIsUpdated)
{
    // The whole model is asked for; the update command then computes every node,
    // and b fails on the way without stopping it.
    for (int silent : {0, 1}) {
        SCOPED_TRACE(silent ? "silent" : "reporting");
        CommandFixture f(Behaviour::FailAfterAdd);
        f.withMgr([&](TsFwDepMgr* m) {
            auto* state = new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(m->objectId()));
            if (m->changeState(state) != Fw::eOk)
                delete state;
        });
        FwUpdateCommands::runUpdateCommand(silent);
        const std::string text = TsRnOutput::instance().text();
        EXPECT_EQ(f.state(), FwModelState::UpdateFailure);
        EXPECT_FALSE(has(text, message(4219, "The model is updated."))) << text;
        EXPECT_TRUE(has(text, "features failed to compute")) << text;
    }
}

TEST(UpdateCommands, ACommandFailsWhenItsUpdateLeavesANodeFailedThatHadNotFailedBefore)
{
    // A command's update of the whole model goes on past a failed node and answers
    // success. A node failing that had not failed before the command is the
    // command's failure: told, and the command undone. A node that had already
    // failed fails again without failing the command.
    const struct {
        const char* what;
        bool bFailedBefore;
        Behaviour c;
        bool done;
    } cases[] = {{"b fails anew", false, Behaviour::Add, false},
                 {"b had failed before", true, Behaviour::Add, true},
                 {"b had failed before, c fails anew", true, Behaviour::FailAfterAdd, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CommandFixture f(Behaviour::FailAfterAdd);
        const TsDbObjectId c = f.addBlock("c", k.c);
        ASSERT_EQ(f.connect(c, f.a), Fw::eOk);
        f.settle();
        if (k.bFailedBefore)
            f.withNode(f.b, [](TsFwDepNode* n) {
                n->setComputeFailed();
                n->addComputeFailedInfo(Fw::eGenericError);
            });
        TsRnOutput::instance().clear();
        EXPECT_EQ(updateAllOrUndoCommand(), k.done);
        EXPECT_EQ(joined(UpdateFixture::order), "abc");
        const std::string text = TsRnOutput::instance().text();
        EXPECT_FALSE(has(text, message(4218, "The whole model is updated."))) << text;
        EXPECT_EQ(has(text, message(4209, "The model could not be updated.")), !k.done) << text;
        EXPECT_EQ(has(text, "features failed to compute"), k.done) << text;
    }
}

TEST(UpdateCommands, TheScriptUpdateAllReportsAFailureByTheExpertLevel)
{
    struct Case {
        int expert;
        bool onCommandLine;
    };
    for (const Case c : {Case{5, true}, Case{4, false}}) {
        SCOPED_TRACE(c.expert);
        CommandFixture f(Behaviour::BreakAfterAdd);
        f.setExpert(c.expert);
        TsRnOutput::instance().clear();
        EXPECT_EQ(onLispUpdateAll(), 0);
        const std::string text = TsRnOutput::instance().text();
        const auto& alerts = TsRnOutput::instance().alerts();
        if (c.onCommandLine)
            EXPECT_TRUE(has(text, "Database could not be upgraded.")) << text;
        EXPECT_EQ(!alerts.empty() && has(alerts.back(), "Database could not be upgraded."), !c.onCommandLine);
    }
}

namespace {

// The application's format with the names in place of its "%s" (the
// handler's own text when the application has none).
std::string named(unsigned id, const char* fallback, std::initializer_list<std::string> names)
{
    std::string text = message(id, fallback);
    for (const std::string& n : names)
        text.replace(text.find("%s"), 2, n);
    return text;
}

} // namespace

TEST(UpdateCommands, AnUpdateThatStopsIsUndoneAndItsFailureExplained)
{
    // Added nodes stop the update at their first failure, here the fifth of a
    // chain of ten; the command undoes what the four before it did and names
    // what the user sees behind the failed node.
    const struct {
        const char* what;
        int failing; // 0: a plain node, 1: a feature, 2: a topology id a feature uses
        const char* told;
    } cases[] = {{"plain node", 0, ""}, {"feature", 1, "g"}, {"topology id", 2, "i"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CommandFixture f;
        AbstractClasses classes;
        std::vector<TsDbObjectId> before, all{f.a, f.b};
        for (const char* name : {"c", "d", "e", "f"}) {
            before.push_back(f.addBlock(name));
            ASSERT_EQ(f.connect(before.back(), before.size() > 1 ? before[before.size() - 2] : f.b), Fw::eOk);
        }
        TsDbObjectId failed, last;
        if (k.failing == 0) {
            failed = last = f.addBlock("x", Behaviour::FailAfterAdd);
        } else if (k.failing == 1) {
            failed = last = f.addNode(new TestFeature, "g", Behaviour::FailAfterAdd);
        } else {
            failed = f.addNode(new TestDepId, "i", Behaviour::FailAfterAdd);
            last = f.addNode(new TestFeature, "g");
            ASSERT_EQ(f.connect(last, failed), Fw::eOk);
        }
        ASSERT_EQ(f.connect(failed, before.back()), Fw::eOk);
        for (const char* name : {"m", "n", "o", "p", "q"}) {
            const TsDbObjectId next = f.addBlock(name);
            ASSERT_EQ(f.connect(next, last), Fw::eOk);
            last = next;
            all.push_back(next);
        }
        all.insert(all.end(), before.begin(), before.end());
        all.push_back(failed);
        if (k.failing == 2)
            all.push_back(f.peekMgr()->changedNodes()[0].id());
        // The nodes change the body of a part, which the drawing's undo keeps.
        f.putInPart(all);
        ASSERT_EQ(f.state(), FwModelState::Behind);
        const double volume = volumeOf(UpdateFixture::body);
        const std::size_t faces = facesOf(UpdateFixture::body).size();
        TsRnOutput::instance().clear();
        FwUpdateCommands::runUpdateCommand(0);
        ASSERT_EQ(joined(UpdateFixture::order).substr(0, 5), std::string("cdef") + (k.failing == 0   ? "x"
                                                                                    : k.failing == 1 ? "g"
                                                                                                     : "i"));

        const std::string text = TsRnOutput::instance().text();
        EXPECT_TRUE(has(text, message(4209, "The model could not be updated."))) << text;
        EXPECT_FALSE(has(text, message(4219, "The model is updated."))) << text;
        const std::string featureFailed = named(4216, "\n%s failed to compute.", {"g"});
        const std::string idFailed = named(4210, "\n%s, used by %s, could not be found.", {"i", "g"});
        EXPECT_EQ(has(text, featureFailed), k.failing == 1) << text;
        EXPECT_EQ(has(text, idFailed), k.failing == 2) << text;
        // Every node computed before the failure is undone: the part has its
        // body back without their blocks, and each waits to compute again.
        BODY* body = DbRef<TsFwPart>(f.part, TsDb::kForRead)->getBody();
        EXPECT_NEAR(volumeOf(body), volume, 1e-9);
        EXPECT_EQ(facesOf(body).size(), faces);
        EXPECT_EQ(f.state(), FwModelState::Behind);
        for (const TsDbObjectId& n : before) {
            EXPECT_TRUE(f.peekMgr()->changedNodes().contains(n)) << f.peek(n)->name;
            EXPECT_FALSE(f.peek(n)->computeFailed()) << f.peek(n)->name;
        }
        EXPECT_FALSE(f.peek(failed)->computeFailed());
    }
}

TEST(UpdateCommands, TheUpdateComputesInModelSpaceAndGroupsItsUndoForTheBrowser)
{
    using Sent = std::vector<std::pair<std::string, std::string>>;
    const std::pair<std::string, std::string> undoEnd{"UNDO END", "_UNDO _END\n"};
    const std::pair<std::string, std::string> grouped{"KVUPDATE", "_KVUPDATE _ASSEMBLY\n"};
    const struct {
        const char* what;
        Behaviour second;
        bool inModel, grouping;
        std::vector<std::string> calls;
        Sent sent;
    } cases[] = {
        {"from a sheet", Behaviour::Add, false, false, {"ToModelSpace", "ToDrawingSpaceUpdateViews"}, {}},
        {"in model space, grouped", Behaviour::Add, true, true, {}, {grouped, undoEnd}},
        // A failed update stays in model space and closes the group alone.
        {"failing from a sheet, grouped", Behaviour::BreakAfterAdd, false, true, {"ToModelSpace"}, {undoEnd}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CommandFixture f(k.second);
        f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.a)), Fw::eOk); });
        tskdSetInModelSpace(k.inModel);
        tskdClearSpaceCalls();
        CBrowserPage::clearSent();
        CommandData::cmdData().add("KVUPDATE", {});
        CommandData::Item grouping;
        grouping.integer = k.grouping ? 1 : 0;
        CommandData::cmdData().add("KVUPDATE", grouping);
        FwUpdateCommands::runUpdateCommand(0);
        EXPECT_EQ(tskdSpaceCalls(), k.calls);
        EXPECT_EQ(CBrowserPage::sent(), k.sent);
        EXPECT_EQ(UpdateFixture::order.front(), "a");
    }
    // Up to date: a sheet's views are brought up to date, nothing computes.
    CommandFixture f;
    tskdSetInModelSpace(false);
    tskdClearSpaceCalls();
    FwUpdateCommands::runUpdateCommand(0);
    EXPECT_EQ(tskdSpaceCalls(), std::vector<std::string>{"UpdateViews 0"});
    EXPECT_TRUE(UpdateFixture::order.empty());
    tskdSetInModelSpace(true);
    CBrowserPage::clearSent();
}

TEST(UpdateCommands, FailedNodesWithDependentsElsewhereDoNotCountAsAFailureOfThisDrawing)
{
    CommandFixture f;
    f.withNode(f.b, [](TsFwDepNode* n) {
        n->setComputeFailed();
        n->setExternalDependents();
    });
    EXPECT_TRUE(f.peekMgr()->updateFailure());
    EXPECT_FALSE(f.peekMgr()->updateFailureExlcudeExternalNodes());
    f.withNode(f.a, [](TsFwDepNode* n) { n->setComputeFailed(); });
    EXPECT_TRUE(f.peekMgr()->updateFailureExlcudeExternalNodes());
    TsMeDGrNodeTsMeDbRefArray failed;
    f.peekMgr()->computeFailedNodes(failed);
    EXPECT_EQ(failed.length(), 2);
}

TEST(UpdateCommands, AParameterComputesAloneAndOtherObjectsAreRefused)
{
    CommandFixture f;
    EXPECT_EQ(FwUpdateCommands::computeParameter(TsDbObjectId()), 1008);
    EXPECT_EQ(FwUpdateCommands::computeParameter(f.a), 1008);
}
