// Parameters as graph nodes: making, names, scopes, edits with cycle refusal,
// propagation to dependants, and filing.
#include "ParamFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwComputeContext.h"
#include "params/ParamStatus.h"
#include "params/TsFwParamMgr.h"
#include "support/TempDir.h"

#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnInput.h>

#include <gtest/gtest.h>

namespace {

// c or d followed by digits is the form of the generated names (d0, c0), so "d12", "D3" and "c1"
// are refused while "d", "Cx" and "diameter" pass. "PI" and "e" are refused in either case as
// constants of the expression language.
TEST(ParamName, ValidAndInvalidNames)
{
    ParamFixture f;
    const std::pair<const char*, int> cases[] = {
        {"width", 0},  {"w_1", 0},   {"diameter", 0},     {"Cx", 0},    {"d", 0},     {"\\U+00E9t", 0}, {"", 5055},
        {"d12", 5055}, {"D3", 5055}, {"c1", 5055},        {"_w", 5055}, {"1a", 5055}, {"w-1", 5055},    {"a b", 5055},
        {"PI", 5055},  {"e", 5055},  {"a\\u+00e9", 5055},
    };
    for (const auto& [name, status] : cases)
        EXPECT_EQ(TsFwParam::validateName(name), status) << name;
}

TEST(Param, MakeComputesAndConnectsInputs)
{
    ParamFixture f;
    TsDbObjectId a, b;
    ASSERT_EQ(f.make("a", "5", &a), 0);
    // "A*2" finds the parameter "a", since names resolve in any letter case, and the match becomes
    // a graph edge.
    ASSERT_EQ(f.make("b", "A*2", &b), 0);
    EXPECT_DOUBLE_EQ(f.value("b"), 10.0);
    EXPECT_TRUE(f.param("b")->hasPredecessor(a));
    EXPECT_EQ(f.param("a")->isReferenced(), 1);
    // A parameter of the global scope belongs to no part.
    EXPECT_EQ(f.param("b")->part().id(), TsDbObjectId());
}

TEST(Param, FailedMakeLeavesNothing)
{
    ParamFixture f;
    ASSERT_EQ(f.make("width", "10"), 0);
    // Counted before the failing calls, so that a node left behind by any of them shows up as a
    // difference.
    const int nodes = f.g.peekMgr()->nbrGraphNodes();
    TsDbObjectId out;
    // Names that differ only in case collide within one scope, and the id handed out stays null.
    EXPECT_EQ(f.make("WIDTH", "3", &out), FwParamStatus::eAlreadyExists);
    EXPECT_TRUE(out.isNull());
    EXPECT_EQ(f.make("h", "missing*2"), FwParamStatus::eNotFound);
    EXPECT_EQ(f.make("h", "1/0"), FwParamStatus::eEvaluationFailed);
    EXPECT_EQ(f.make("h", "(1"), FwParamStatus::eParseFailed);
    EXPECT_EQ(f.g.peekMgr()->nbrGraphNodes(), nodes);
    EXPECT_TRUE(f.id("h").isNull());
    EXPECT_DOUBLE_EQ(f.value("width"), 10.0);
}

TEST(Param, EditsThatCloseACycleChangeNothing)
{
    ParamFixture f;
    ASSERT_EQ(f.make("a", "1"), 0);
    ASSERT_EQ(f.make("b", "a*2"), 0);
    ASSERT_EQ(f.make("c", "b+1"), 0);
    // The loop would be a, c, b, a: c uses b, and b uses a.
    EXPECT_EQ(f.setText("a", "c+1"), FwParamStatus::eCycle);
    // The shortest cycle, a parameter using itself, is found in spite of the other letter case.
    EXPECT_EQ(f.setText("a", "A*2"), FwParamStatus::eCycle);
    EXPECT_EQ(f.text("a"), "1");
    // A refused edit must leave no edges behind, as a's text is still the constant 1.
    EXPECT_TRUE(f.param("a")->predecessorConnections().empty());
    // A rename cannot make one either: the users' texts follow the new name.
    ASSERT_EQ(f.rename("b", "bb"), 0);
    EXPECT_EQ(f.text("c"), "bb+1");
    // The cycle check still sees b under its new name, because the rename kept the edge from bb to
    // a.
    EXPECT_EQ(f.setText("a", "bb"), FwParamStatus::eCycle);
}

TEST(Param, SetNewValueRules)
{
    ParamFixture f;
    ASSERT_EQ(f.make("a", "1"), 0);
    ASSERT_EQ(f.make("b", "a*2"), 0);
    {
        TsMeWriteAccess access(f.id("b"));
        auto* b = TsFwParam::cast(access.object());
        int changed = 7;
        // Setting the text it already has succeeds without touching the changed flag, so the 7
        // stands.
        EXPECT_EQ(b->setNewValue("a*2", 1, &changed), 0);
        EXPECT_EQ(changed, 7);
        EXPECT_EQ(b->setNewValue("", 1, &changed), FwParamStatus::eEvaluationFailed);
        // A name that resolves to nothing is not an edit error; the compute fails.
        EXPECT_EQ(b->setNewValue("zz+1", 1, &changed), 0);
        EXPECT_EQ(changed, 1);
        // The edge to a goes together with the old text; otherwise b would still depend on a
        // parameter it no longer names.
        EXPECT_TRUE(b->predecessorConnections().empty());
        EXPECT_EQ(b->compute(TsFwComputeContext()), FwParamStatus::eEvaluationFailed);
        // A text that does not parse stays, and the old value with it.
        EXPECT_EQ(b->setNewValue("a+", 1), FwParamStatus::eParseFailed);
        EXPECT_EQ(b->valueString(), "a+");
        EXPECT_EQ(b->compute(TsFwComputeContext()), FwParamStatus::eEvaluationFailed);
        double v = 0;
        b->getResult(v);
        // 2 is the value of a*2 with a = 1, computed when b was made. Neither failed compute has
        // overwritten it.
        EXPECT_DOUBLE_EQ(v, 2.0);
        // An assignment form keeps the lower-cased text from the "=" on.
        EXPECT_EQ(b->setNewValue("len = A*3", 1), 0);
        EXPECT_EQ(b->valueString(), "= a*3");
        EXPECT_EQ(b->compute(TsFwComputeContext()), 0);
    }
    // Read after the block has ended the write access: a*3 with a = 1.
    EXPECT_DOUBLE_EQ(f.value("b"), 3.0);
}

TEST(Param, OverflowNeverEntersAValue)
{
    ParamFixture f;
    ASSERT_EQ(f.make("a", "100"), 0);
    // 10^100 still fits a double. With a = 400 the result would pass the largest double, about
    // 1.8e308, so the compute of b must fail.
    ASSERT_EQ(f.make("b", "10^a"), 0);
    ASSERT_EQ(f.setText("a", "400"), 0);
    f.recompute("a");
    EXPECT_DOUBLE_EQ(f.value("a"), 400.0);
    double v = 0;
    // getResult reports the failure and still fills in the last good value, so callers must check
    // the status before they trust the number.
    EXPECT_EQ(f.param("b")->getResult(v), FwParamStatus::eEvaluationFailed);
    EXPECT_DOUBLE_EQ(v, 1e100);
}

TEST(Param, DependantsFollowAnEdit)
{
    ParamFixture f;
    ASSERT_EQ(f.make("width", "10"), 0);
    ASSERT_EQ(f.make("height", "width*2"), 0);
    ASSERT_EQ(f.make("area", "width*height"), 0);
    ASSERT_EQ(f.setText("width", "15"), 0);
    f.recompute("width");
    EXPECT_DOUBLE_EQ(f.value("height"), 30.0);
    // area uses width both directly and through height. 15*30 = 450 needs height computed first;
    // with the old height it would be 15*20 = 300.
    EXPECT_DOUBLE_EQ(f.value("area"), 450.0);
    std::vector<TsDbObjectId> deps;
    f.param("width")->getDependentParams(deps, f.global());
    // height and area, each listed once although area can be reached by two paths.
    EXPECT_EQ(deps.size(), 2u);
}

TEST(ParamScope, LookupTakesThePartScopeFirst)
{
    ParamFixture f;
    DbRef<TsFwParamScope> local = f.newLocalScope();
    DbRef<TsFwParamScope> other = f.newLocalScope();
    ASSERT_EQ(f.make("len", "1"), 0);
    ASSERT_EQ(f.make("only", "2"), 0);
    TsDbObjectId localLen, elsewhere;
    // "LEN" does not collide with the global "len": names must be unique only within one scope.
    ASSERT_EQ(f.make("LEN", "10", &localLen, &local), 0);
    ASSERT_EQ(f.make("far", "5", &elsewhere, &other), 0);
    double v = 0;
    EXPECT_EQ(TsFwParam::evaluate(v, "len+only", local), 0);
    // len comes from the local scope (10) and only from the global one (2), which is searched when
    // the local scope has no match.
    EXPECT_DOUBLE_EQ(v, 12.0);
    EXPECT_EQ(TsFwParam::evaluate(v, "len+only", f.global()), 0);
    // From the global scope the local len is not seen: 1 + 2.
    EXPECT_DOUBLE_EQ(v, 3.0);
    // The search does not reach into a scope beside the given one.
    EXPECT_EQ(TsFwParam::evaluate(v, "far", local), FwParamStatus::eNotFound);
    // A local parameter using a name resolves to the local one, and keeps it.
    TsDbObjectId user;
    ASSERT_EQ(f.make("user", "Len*2", &user, &local), 0);
    // The edge must lead to the local len, so that later edits of the global one do not move this
    // parameter.
    EXPECT_TRUE(TsFwParam::cast(tsmePeekObject(user))->hasPredecessor(localLen));
}

TEST(ParamScope, GeneratedNamesAndOrderedListing)
{
    ParamFixture f;
    TsMeWriteAccess access(f.global().id());
    auto* s = TsFwParamScope::cast(access.object());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getNextName(), "d0");
    EXPECT_EQ(s->getNextName(), "d1");
    // Array names have their own counter, so the two names taken before do not advance it.
    EXPECT_EQ(s->getNextArrayName(), "c0");
    // The g-name rule skips names in use (each try advances the counter).
    s->setDCounter(12);
    DbRef<TsFwParam> g12;
    ASSERT_EQ(TsFwParam::make(g12, "g12", f.global(), "1"), 0);
    // The counter stands at 12 and g12 is taken, so that try is skipped, g13 is returned and the
    // counter ends at 14.
    EXPECT_EQ(s->getNextGlobalName(), "g13");
    EXPECT_EQ(s->getDCounter(), 14);
    ASSERT_EQ(f.make("a", "5"), 0);
    ASSERT_EQ(f.make("b", "a*2"), 0);
    ASSERT_EQ(f.setText("a", "x0"), 0); // x0 does not exist yet: no edge
    ASSERT_EQ(f.make("x0", "3"), 0);
    // Setting the text again, now that x0 exists, resolves the name and makes the edge that the
    // ordering below rests on.
    ASSERT_EQ(f.setText("a", "x0+1"), 0);
    std::vector<TsDbObjectId> list;
    s->listParams(list, 1, 0);
    auto pos = [&](const char* n) { return std::find(list.begin(), list.end(), f.id(n)) - list.begin(); };
    // x0 was made after a and b, so listing in order of creation would fail here; inputs must come
    // before their users.
    EXPECT_LT(pos("x0"), pos("a"));
    EXPECT_LT(pos("a"), pos("b"));
    std::vector<TsDbObjectId> user;
    {
        TsMeWriteAccess pa(f.id("a"));
        TsFwParam::cast(pa.object())->setUserDefined(1);
    }
    // With these flags only parameters marked user-defined are listed, and a is the only one
    // marked.
    s->listParams(user, 0, 1);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0], f.id("a"));
}

TEST(Param, SaveAndReopenKeepsParametersAndCounters)
{
    fwtest::TempDir dir;
    const std::string file = dir.file("params.dwg");
    {
        ParamFixture f;
        ASSERT_EQ(f.make("Width", "10"), 0);
        ASSERT_EQ(f.make("height", "width*2"), 0);
        {
            TsMeWriteAccess access(f.id("height"));
            auto* h = TsFwParam::cast(access.object());
            h->setComment("twice the width");
            h->setUserDefined(1);
        }
        {
            TsMeWriteAccess access(f.global().id());
            auto* s = TsFwParamScope::cast(access.object());
            // Taking names advances the counters without making parameters, so the reopened
            // drawing can only get 2 and 1 from the stored counters.
            s->getNextName();
            s->getNextName();
            s->getNextArrayName();
        }
        ASSERT_EQ(f.g.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    ParamFixture f(file);
    ASSERT_NE(f.g.db, nullptr);
    const TsFwParam* h = f.param("HEIGHT");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->name(), "height");
    EXPECT_EQ(h->valueString(), "width*2");
    EXPECT_EQ(h->getComment(), "twice the width");
    EXPECT_EQ(h->isUserDefined(), 1);
    EXPECT_DOUBLE_EQ(f.value("height"), 20.0);
    // Checked before any edit, so the edge must come from reopening the drawing and not from
    // setting a text.
    EXPECT_TRUE(h->hasPredecessor(f.id("width")));
    const auto* s = TsFwParamScope::cast(tsmePeekObject(f.global().id()));
    EXPECT_EQ(s->getDCounter(), 2);
    EXPECT_EQ(s->getCCounter(), 1);
    // The reopened parameters compute and follow edits.
    ASSERT_EQ(f.setText("width", "15"), 0);
    f.recompute("width");
    EXPECT_DOUBLE_EQ(f.value("height"), 30.0);
}

TEST(Param, ScalingChangesOnlyParametersThatTakePart)
{
    ParamFixture f;
    ASSERT_EQ(f.make("a", "2.5"), 0);
    ASSERT_EQ(f.make("b", "a*2"), 0);
    ASSERT_EQ(f.make("c", "7"), 0);
    {
        TsMeWriteAccess access(f.id("a"));
        // Only a takes part in scaling; c keeps the default and serves as the comparison.
        TsFwParam::cast(access.object())->setScaleFlag(1);
    }
    TsMeWriteAccess access(f.global().id());
    TsFwParamScope::cast(access.object())->scale(2.0);
    // Scaling rewrites the text with six decimals, 2.5*2 giving "5.000000", while the untouched
    // "7" keeps its form.
    EXPECT_EQ(f.text("a"), "5.000000");
    EXPECT_DOUBLE_EQ(f.value("a"), 5.0);
    EXPECT_EQ(f.text("c"), "7");
}

TEST(Param, EquivalentNodeIsAskedOfTheUser)
{
    ParamFixture f;
    ASSERT_EQ(f.make("len", "1"), 0);
    ASSERT_EQ(f.make("other", "2"), 0);
    TsMeWriteAccess access(f.id("other"));
    auto* p = TsFwParam::cast(access.object());
    // A known name gives that parameter, in any letter case. An unknown name and a cancelled
    // prompt both give back the node passed in, with status 0.
    const std::pair<const char*, TsDbObjectId> cases[] = {
        {"LEN", f.id("len")}, {"nosuch", f.id("other")}, {"^C", f.id("other")}};
    for (const auto& [answer, expected] : cases) {
        // The input queue is shared, so an answer left over from one case would be taken by the
        // next.
        TsRnInput::instance().clear();
        TsRnInput::instance().push(answer);
        DbRef__TsFwDepNode out;
        EXPECT_EQ(p->getEquivalentNode(nullptr, DbRef__TsFwDepNode(f.id("other")), &out), 0);
        EXPECT_EQ(out.id(), expected) << answer;
    }
    TsRnInput::instance().clear();
}

TEST(Param, EraseTakesItOutOfItsScope)
{
    ParamFixture f;
    ASSERT_EQ(f.make("a", "1"), 0);
    // The id is kept because the name no longer leads to the object once it is erased.
    const TsDbObjectId a = f.id("a");
    {
        TsMeWriteAccess access(a);
        ASSERT_EQ(access.object()->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(f.id("a").isNull());
    // The name is free again; a leftover scope entry would make this fail as already existing.
    EXPECT_EQ(f.make("a", "2"), 0);
}

TEST(Param, AuditReportsAndMendsADamagedText)
{
    ParamFixture f;
    ASSERT_EQ(f.make("a", "4"), 0);
    ASSERT_EQ(f.make("b", "a*2"), 0);
    ASSERT_EQ(f.make("c", "b+1"), 0);
    // A text that names a parameter no longer there, as from a damaged drawing.
    ASSERT_EQ(f.setText("b", "gone*2"), 0);
    TsMeWriteAccess access(f.id("b"));
    auto* b = TsFwParam::cast(access.object());
    TsMeAuditReport report;
    // b was last computed as 4*2 = 8. The audit finds one problem, the name that does not resolve,
    // and mends it by writing that last value as the new text.
    EXPECT_EQ(b->doAudit(report, true), 1);
    EXPECT_EQ(report.fixed, 1);
    EXPECT_EQ(b->valueString(), "8");
    // A plain number needs no inputs, so the mended parameter computes again.
    EXPECT_EQ(b->compute(TsFwComputeContext()), 0);
}

} // namespace
