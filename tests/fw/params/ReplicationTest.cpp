// Copies of parameters made for a replication: within one scope, and into
// another scope where only global names stay symbolic.
#include "ParamFixture.h"

#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

namespace {

// A copy of `source` made as a replication into `part`'s scope.
const TsFwParam* replicate(ParamFixture& f, const TsDbObjectId& source, const TsDbObjectId& part, int dependent = 0)
{
    DepResolverDb resolver(DbRef<TsMeDGraph>(f.g.mgr));
    resolver.SetPartRef(DbRef__TsFwPart(part));
    resolver.setDependentParameterFlag(dependent);
    DbRef<TsMeDGrNode> out;
    const auto* p = TsFwParam::cast(tsmePeekObject(source));
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(p->replicateNode(&resolver, f.g.db, out), TsMe::eOk);
    return TsFwParam::cast(tsmePeekObject(out.id()));
}

struct TwoParts {
    TsDbObjectId a, b;
    DbRef<TsFwParamScope> scopeA, scopeB;
};

TwoParts twoParts(ParamFixture& f)
{
    TwoParts t;
    TsFwDepNodeDbContext ctx(f.g.db, nullptr, 1, DbRef__TsFwDepMgr(f.g.mgr), 1);
    for (auto [part, scope] : {std::pair{&t.a, &t.scopeA}, std::pair{&t.b, &t.scopeB}}) {
        *part = TsFwPart::make(&ctx, static_cast<BODY*>(nullptr), f.g.db->modelSpaceId()).id();
        DbRef<TsFwPart> p(*part, TsDb::kForRead);
        EXPECT_TRUE(p.isOpen());
        if (p.isOpen())
            *scope = p->paramScope();
    }
    return t;
}

TEST(Replication, WithinOneScopeKeepsTheTextOrFollowsTheSource)
{
    ParamFixture f;
    TwoParts t = twoParts(f);
    TsDbObjectId d0, d1;
    ASSERT_EQ(f.make("d0", "4", &d0, &t.scopeA), 0);
    ASSERT_EQ(f.make("d1", "d0*2", &d1, &t.scopeA), 0);
    {
        TsMeWriteAccess access(t.scopeA.id());
        TsFwParamScope::cast(access.object())->setDCounter(2);
    }
    const TsFwParam* copy = replicate(f, d1, t.a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "d2");
    EXPECT_EQ(copy->valueString(), "d0*2");
    const TsFwParam* follower = replicate(f, d1, t.a, 1);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->name(), "d3");
    EXPECT_EQ(follower->valueString(), "d1");
    EXPECT_TRUE(follower->hasPredecessor(d1));
}

TEST(Replication, IntoAnotherScopeKeepsOnlyGlobalNames)
{
    ParamFixture f;
    TwoParts t = twoParts(f);
    TsDbObjectId glen, d1, d12, d3, d4, d5, big;
    ASSERT_EQ(f.make("g_len", "7", &glen), 0);
    ASSERT_EQ(f.make("d1", "10.123456", &d1, &t.scopeA), 0);
    ASSERT_EQ(f.make("d12", "1000", &d12, &t.scopeA), 0);
    // d1 also stands inside d12: only the whole name is replaced.
    ASSERT_EQ(f.make("d3", "d1*2+d12", &d3, &t.scopeA), 0);
    ASSERT_EQ(f.make("big", "1234567", &big, &t.scopeA), 0);
    ASSERT_EQ(f.make("d4", "g_len", &d4, &t.scopeA), 0);
    ASSERT_EQ(f.make("d5", "g_len + 1", &d5, &t.scopeA), 0);
    TsDbObjectId d6;
    ASSERT_EQ(f.make("d6", "d5*2", &d6, &t.scopeA), 0);

    const TsFwParam* c3 = replicate(f, d3, t.b);
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c3->valueString(), "1020.246912");
    double v = 0;
    c3->getResult(v);
    EXPECT_DOUBLE_EQ(v, 10.123456 * 2 + 1000);
    EXPECT_TRUE(c3->predecessorConnections().empty());

    const TsFwParam* cbig = replicate(f, big, t.b);
    EXPECT_EQ(cbig->valueString(), "1234567");
    // A name the user gave stays where it is free; generated names and taken
    // ones are made afresh.
    EXPECT_EQ(cbig->name(), "big");
    EXPECT_NE(replicate(f, big, t.b)->name(), "big");
    EXPECT_NE(c3->name(), "d3");

    const TsFwParam* c4 = replicate(f, d4, t.b);
    EXPECT_EQ(c4->valueString(), "g_len");
    EXPECT_TRUE(c4->hasPredecessor(glen));

    const TsFwParam* c6 = replicate(f, d6, t.b);
    EXPECT_EQ(c6->valueString(), "(g_len + 1)*2");
    EXPECT_TRUE(c6->hasPredecessor(glen));
    c6->getResult(v);
    EXPECT_DOUBLE_EQ(v, 16.0);
    // Each copy is in the target scope under a fresh d-name.
    EXPECT_EQ(c6->paramScope().id(), t.scopeB.id());
    const auto* sb = TsFwParamScope::cast(tsmePeekObject(t.scopeB.id()));
    EXPECT_EQ(sb->lookup(c6->name()).id(), c6->objectId());
}

// Parameters copied together into another part (a part copied whole): a
// name of one copied along becomes its copy's name, and the copy follows it.
TEST(Replication, IntoAnotherScopeNamesTheCopiesMadeAlong)
{
    ParamFixture f;
    TwoParts t = twoParts(f);
    TsDbObjectId glen, d0, d1, d2, d7;
    ASSERT_EQ(f.make("g_len", "7", &glen), 0);
    ASSERT_EQ(f.make("d7", "3", &d7, &t.scopeA), 0); // not copied: replaced by its text
    ASSERT_EQ(f.make("d0", "5", &d0, &t.scopeA), 0);
    ASSERT_EQ(f.make("d1", "d0*2+g_len", &d1, &t.scopeA), 0);
    ASSERT_EQ(f.make("d2", "d1+d7", &d2, &t.scopeA), 0);
    DepResolverDb resolver(DbRef<TsMeDGraph>(f.g.mgr));
    resolver.SetPartRef(DbRef__TsFwPart(t.b));
    auto copyOf = [&](const TsDbObjectId& source) {
        DbRef<TsMeDGrNode> out;
        EXPECT_EQ(TsFwParam::cast(tsmePeekObject(source))->replicateNode(&resolver, f.g.db, out), TsMe::eOk);
        return TsFwParam::cast(tsmePeekObject(out.id()));
    };
    const TsFwParam* c0 = copyOf(d0);
    const TsFwParam* c1 = copyOf(d1);
    const TsFwParam* c2 = copyOf(d2);
    ASSERT_TRUE(c0 && c1 && c2);
    EXPECT_EQ(c1->valueString(), c0->name() + "*2+g_len");
    EXPECT_TRUE(c1->hasPredecessor(c0->objectId()));
    EXPECT_TRUE(c1->hasPredecessor(glen));
    EXPECT_FALSE(c1->hasPredecessor(d0));
    EXPECT_EQ(c2->valueString(), c1->name() + "+3");
    double v = 0;
    c2->getResult(v);
    EXPECT_DOUBLE_EQ(v, 20.0);
    // The copy follows its own input; the source is left as it was.
    DbRef<TsFwParam> w(c0->objectId(), TsDb::kForWrite);
    ASSERT_EQ(w->setNewValue("6", 0), Fw::eOk);
    w->recursiveCompute();
    w.release();
    c2->getResult(v);
    EXPECT_DOUBLE_EQ(v, 22.0);
    TsFwParam::cast(tsmePeekObject(d1))->getResult(v);
    EXPECT_DOUBLE_EQ(v, 17.0);
}

TEST(Replication, NumbersPrintBackToTheSameValue)
{
    for (double v : {1234567.0, 20.246912, 0.1, 2.54, 1e-300, 123456789012345678.0})
        EXPECT_EQ(std::strtod(TsFwParam::printNumber(v).c_str(), nullptr), v) << v;
    EXPECT_EQ(TsFwParam::printNumber(2.54), "2.54");
    // Round tens and hundreds read as a user writes them, not with an exponent.
    EXPECT_EQ(TsFwParam::printNumber(10), "10");
    EXPECT_EQ(TsFwParam::printNumber(-150), "-150");
    EXPECT_EQ(TsFwParam::printNumber(1e300), "1e+300");
}

} // namespace
