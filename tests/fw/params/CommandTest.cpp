// The parameters command on the global scope and on a second scope standing
// for a part's: checks before changes, the hide question, deleting a used
// parameter, listing.
#include "ParamFixture.h"

#include "params/KvVarsCommand.h"
#include "params/ParamStatus.h"
#include "support/Matchers.h"

#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

// Names are compared without regard to case. A clash within the scope is an error, while a clash
// with a global name is only a question to the user.
TEST(KvVarsCommand, HideQuestionForALocalNameThatShadowsAGlobalOne)
{
    ParamFixture f;
    KvVarsCommand cmd;
    DbRef<TsFwParamScope> local = f.newLocalScope();
    ASSERT_EQ(f.make("w", "1"), 0);
    TsDbObjectId lw;
    ASSERT_EQ(f.make("v", "2", &lw, &local), 0);
    EXPECT_EQ(cmd.validateParameterName("d12", local), FwParamStatus::eInvalidName);
    EXPECT_EQ(cmd.validateParameterName("V", local), FwParamStatus::eAlreadyExists);
    // A null scope stands for the global one, where W meets the existing w.
    EXPECT_EQ(cmd.validateParameterName("W", DbRef<TsFwParamScope>()), FwParamStatus::eAlreadyExists);
    // An empty answer counts as Yes. No and a cancel both give 5055, so the caller cannot tell
    // them apart.
    const std::pair<const char*, int> answers[] = {{"Yes", 0}, {"No", 5055}, {"^C", 5055}, {"", 0}};
    for (const auto& [answer, status] : answers) {
        // An answer left in the queue would be taken for this round's question.
        TsRnInput::instance().clear();
        TsRnInput::instance().push(answer);
        TsRnOutput::instance().clear();
        EXPECT_EQ(cmd.validateParameterName("W", local), status) << answer;
        EXPECT_TRUE(fwtest::contains(TsRnOutput::instance().text(), "A global parameter W exists")) << answer;
    }
    TsRnInput::instance().clear();
}

TEST(KvVarsCommand, DeletingAUsedGlobalRewritesItsUsers)
{
    ParamFixture f;
    KvVarsCommand cmd;
    // The values are t = 3, w = 2*3+1 = 7 and x = 7*2 = 14, so x depends on t only through w.
    ASSERT_EQ(cmd.createNewGlobalVariable("t", "3", ""), 0);
    ASSERT_EQ(cmd.createNewGlobalVariable("w", "2*t+1", "w"), 0);
    ASSERT_EQ(cmd.createNewGlobalVariable("x", "w*2", ""), 0);
    EXPECT_EQ(cmd.createNewGlobalVariable("W", "1", ""), FwParamStatus::eAlreadyExists);
    EXPECT_EQ(f.param("w")->isUserDefined(), 1);
    EXPECT_EQ(cmd.deleteVariable("nosuch", f.global()), FwParamStatus::eNotFound);
    ASSERT_EQ(cmd.deleteVariable("W", f.global()), 0);
    EXPECT_TRUE(f.id("w").isNull());
    // The text of w goes into x in brackets. Without them 2*t+1*2 would give 8 instead of 14.
    EXPECT_EQ(f.text("x"), "(2*t+1)*2");
    EXPECT_TRUE(f.param("x")->hasPredecessor(f.id("t")));
    // x follows t now.
    double v = 0;
    ASSERT_EQ(cmd.editParamEquation(v, "t", "4", f.global()), 0);
    EXPECT_DOUBLE_EQ(v, 4.0);
    // With t = 4 the rewritten equation gives (2*4+1)*2 = 18, so the new dependency also takes
    // part in the update.
    EXPECT_DOUBLE_EQ(f.value("x"), 18.0);
}

// Each refused edit names its reason, and the text of a is then read to show that none of them
// left a trace.
TEST(KvVarsCommand, EditsAreCheckedBeforeAnythingChanges)
{
    ParamFixture f;
    KvVarsCommand cmd;
    ASSERT_EQ(cmd.createNewGlobalVariable("a", "1", ""), 0);
    ASSERT_EQ(cmd.createNewGlobalVariable("b", "a+1", ""), 0);
    double v = 0;
    EXPECT_EQ(cmd.editParamEquation(v, "zz", "1", f.global()), FwParamStatus::eNotFound);
    EXPECT_EQ(cmd.editParamEquation(v, "a", "1/0", f.global()), FwParamStatus::eParseFailed);
    // b is a+1, so making a depend on b would close a circle.
    EXPECT_EQ(cmd.editParamEquation(v, "a", "b*2", f.global()), FwParamStatus::eCycle);
    EXPECT_EQ(f.text("a"), "1");
    EXPECT_EQ(cmd.editParamName("a", "b", f.global()), FwParamStatus::eAlreadyExists);
    EXPECT_EQ(cmd.editParamName("a", "1x", f.global()), FwParamStatus::eInvalidName);
    // A change of case alone is allowed, although the new name equals the old one when case is
    // ignored. The user's equation takes over the new spelling.
    ASSERT_EQ(cmd.editParamName("a", "A", f.global()), 0);
    EXPECT_EQ(f.text("b"), "A+1");
    ASSERT_EQ(cmd.editParamComment("b", "one more", f.global()), 0);
    TsRnOutput::instance().clear();
    cmd.dumpVariables(f.global());
    const std::string out = TsRnOutput::instance().text();
    EXPECT_TRUE(fwtest::contains(out, "1. A\n   = 1\n   value 1\n   comment \n2. b\n   = A+1\n   value 2\n"
                                      "   comment one more"));
    TsRnOutput::instance().clearAlerts();
    // This status gives an empty text and raises no alert, which is why the two calls together
    // leave exactly one.
    EXPECT_EQ(cmd.processErrorStatus(static_cast<Fw::Status>(5004)), "");
    EXPECT_EQ(cmd.processErrorStatus(FwParamStatus::eAlreadyExists), "A parameter of that name exists already.");
    EXPECT_EQ(TsRnOutput::instance().alerts().size(), 1u);
}

TEST(KvVarsCommand, CopyAndMoveBetweenScopes)
{
    ParamFixture f;
    KvVarsCommand cmd;
    DbRef<TsFwParamScope> local = f.newLocalScope();
    ASSERT_EQ(cmd.createNewGlobalVariable("g", "5", "note"), 0);
    TsDbObjectId user;
    ASSERT_EQ(f.make("u", "g*2", &user, &local), 0);
    EXPECT_EQ(cmd.okToCopy("g", f.global(), local), 0);
    ASSERT_EQ(cmd.copyVariable("g", f.global(), local), 0);
    // okToCopy only checks. The same question gets a different answer now because the copy has
    // taken the name in the target.
    EXPECT_EQ(cmd.okToCopy("g", f.global(), local), FwParamStatus::eAlreadyExists);
    const TsDbObjectId localG = TsFwParamScope::cast(tsmePeekObject(local.id()))->lookup("g").id();
    ASSERT_FALSE(localG.isNull());
    // The local user switches to the local copy.
    const auto* u = TsFwParam::cast(tsmePeekObject(user));
    // The equation text g*2 can stay the same, since the name now resolves in the local scope
    // first; what changes is the parameter that u follows.
    EXPECT_TRUE(u->hasPredecessor(localG));
    EXPECT_FALSE(u->hasPredecessor(f.id("g")));
    EXPECT_EQ(TsFwParam::cast(tsmePeekObject(localG))->getComment(), "note");
}

TEST(KvVarsCommand, BulkCopiesAskOnceAndSkipTakenNames)
{
    ParamFixture f;
    KvVarsCommand cmd;
    DbRef<TsFwParamScope> local = f.newLocalScope();
    ASSERT_EQ(cmd.createNewGlobalVariable("a", "1", ""), 0);
    ASSERT_EQ(cmd.createNewGlobalVariable("b", "a*2", ""), 0);
    TsDbObjectId localB;
    // The local b takes the name before the copy, with a value unlike the global one, so that it
    // can be told whether it was replaced.
    ASSERT_EQ(f.make("b", "5", &localB, &local), 0);
    const auto* s = TsFwParamScope::cast(tsmePeekObject(local.id()));
    TsRnInput::instance().clear();
    TsRnInput::instance().push("No");
    // Declining is no error: the status is 0 and nothing has been copied.
    EXPECT_EQ(cmd.copyAllVariables(f.global(), local), 0);
    EXPECT_TRUE(s->lookup("a").isNull());
    TsRnInput::instance().push("Yes");
    EXPECT_EQ(cmd.copyAllVariables(f.global(), local), 0);
    EXPECT_FALSE(s->lookup("a").isNull());
    // The same id as before, so the local parameter was left in place and not replaced by a copy.
    EXPECT_EQ(s->lookup("b").id(), localB);
    TsRnInput::instance().clear();
}

TEST(KvVarsCommand, CopyUsedGlobalsGivesThePartItsOwnCopies)
{
    ParamFixture f;
    KvVarsCommand cmd;
    DbRef<TsFwParamScope> local = f.newLocalScope();
    ASSERT_EQ(cmd.createNewGlobalVariable("a", "4", ""), 0);
    ASSERT_EQ(cmd.createNewGlobalVariable("unused", "1", ""), 0);
    TsDbObjectId u, v;
    ASSERT_EQ(f.make("u", "a*3", &u, &local), 0);
    ASSERT_EQ(f.make("v", "a+u", &v, &local), 0);
    // No answer is queued, as this command is expected to run without one.
    TsRnInput::instance().clear();
    EXPECT_EQ(cmd.copyUsedGlobalVariables(local), 0);
    const auto* s = TsFwParamScope::cast(tsmePeekObject(local.id()));
    const TsDbObjectId localA = s->lookup("a").id();
    ASSERT_FALSE(localA.isNull());
    EXPECT_NE(localA, f.id("a"));
    // Only globals that the part's equations refer to are copied; a is used by both u and v and
    // both switch to the one copy.
    EXPECT_TRUE(s->lookup("unused").isNull());
    EXPECT_TRUE(TsFwParam::cast(tsmePeekObject(u))->hasPredecessor(localA));
    EXPECT_TRUE(TsFwParam::cast(tsmePeekObject(v))->hasPredecessor(localA));
    // Moving out of a part's scope needs the active part; a global one moves when its text
    // evaluates from the target.
    DbRef<TsFwParamScope> other = f.newLocalScope();
    EXPECT_EQ(cmd.okToMove("v", local, other), 5033);
    EXPECT_EQ(cmd.okToMove("a", f.global(), other), 0);
    // The copy made above already holds the name a in this scope, while the other scope is still
    // empty and accepts it.
    EXPECT_EQ(cmd.okToMove("a", f.global(), local), FwParamStatus::eAlreadyExists);
}

} // namespace
