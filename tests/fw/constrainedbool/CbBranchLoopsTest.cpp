// Branch loops of an end wire: which lie inside the stretch, their order with the
// kept around-tool loops, and which stay when an end loop is dropped.
#include "feature/sweeploft/constrainedbool/CbBranchLoops.h"

#include <gkr/api.h>
#include <gkr/tolerances.h>
#include <gkr/warp.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int> items(const CbList32& l)
{
    std::vector<int> out;
    for (int i = 0; i < l.count(); ++i)
        out.push_back(l.get(i));
    return out;
}

// A ladder in the plane z = 0 along the tool (x from -30 to 30, one straight
// lateral curve on y = 0): rungs at the given x from y = -1 to 1, and ring k the
// rectangle between rungs k and k + 1, run counter-clockwise, so neighbouring
// rings take their shared rung in opposite ways. A rung at x has the lateral
// value (x + 30) / 60.
struct Ladder : ::testing::Test {
    void build(const std::vector<double>& xs)
    {
        for (double x : xs)
            rungs.push_back(line(position(x, -1, 0), position(x, 1, 0)));
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            EDGE* bottom = line(position(xs[k], -1, 0), position(xs[k + 1], -1, 0));
            EDGE* top = line(position(xs[k], 1, 0), position(xs[k + 1], 1, 0));
            sides.push_back({bottom, top});
            wire.rings.push_back({{bottom, true}, {rungs[k + 1], true}, {top, false}, {rungs[k], false}});
        }
        EDGE* lateral = line(position(-30, 0, 0), position(30, 0, 0));
        curves.add(lateral, false);
    }
    EDGE* line(const position& a, const position& b)
    {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
        made.push_back(e);
        return e;
    }
    void TearDown() override
    {
        for (EDGE* e : made)
            api_del_entity(e->body() != nullptr ? static_cast<ENTITY*>(e->body()) : e);
    }
    static double at(double x) { return (x + 30) / 60; }
    Cb::LinkTest linked() const
    {
        return [this](const Cb::HalfEdge& h) { return !unlinked.count(h.edge); };
    }
    // Every edge of ring k without link.
    void unlink(int k)
    {
        for (const Cb::HalfEdge& h : wire.rings[k])
            unlinked.insert(h.edge);
    }

    std::vector<EDGE*> made, rungs;
    std::vector<std::pair<EDGE*, EDGE*>> sides;
    std::set<EDGE*> unlinked;
    Cb::EndWire wire;
    Cb::LateralCurves curves;
};

// Rungs at -25, -15, -5, 5, 15, 25: rings 0 to 4, values of the rungs
// 5/60, 15/60, 25/60, 35/60, 45/60, 55/60.
TEST_F(Ladder, BranchLoopsAreFiledInsideOrOutsideTheStretch)
{
    build({-25, -15, -5, 5, 15, 25});
    struct Case {
        Cb::BranchSpan span;
        std::vector<int> ordered;
        double v, w;
        int unlinkedRung;  // -1: every edge linked
        std::vector<int> kept, dropped;
        const char* what;
    };
    using S = Cb::BranchSpan;
    const Case cases[] = {
        // The end loop is ring 2 (between -5 and 5); ring 1 borders a branch loop
        // only along rung -15, ring 3 only along rung 15.
        {S::ToTermination, {2}, at(0), 0, -1, {0, 1}, {3, 4}, "to the termination: before it kept"},
        {S::FromStart, {2}, at(0), 0, -1, {3, 4}, {0, 1}, "from the start: after it kept"},
        // Ring 1 touches the end loop along rung -5 without link: in neither list.
        {S::ToTermination, {2}, at(0), 0, 2, {0}, {3, 4}, "a loop touching the end loop without link"},
        // End loops rings 0 and 4: ring 2 borders ring 1 at -5 (inside) and ring 3
        // at 5 (outside): both sides, neither list.
        {S::Between, {0, 4}, at(-20), at(0), -1, {1}, {3}, "between: a loop on both sides is neither"},
        // v within resabs of rung -15, the only rung of rings 0 and 1 that borders
        // a branch loop: it decides nothing, so both are in neither list.
        {S::FromStart, {2}, at(-15) + resabs / 2, 0, -1, {3, 4}, {}, "a value within resabs decides nothing"},
    };
    for (const Case& c : cases) {
        wire.ordered = c.ordered;
        unlinked.clear();
        if (c.unlinkedRung >= 0)
            unlinked.insert(rungs[c.unlinkedRung]);
        CbList32 kept, dropped;
        Cb::classifyBranchLoops(c.span, wire, c.ordered, c.v, c.w, Cb::midValueOn(curves), linked(), kept, dropped);
        EXPECT_EQ(c.kept, items(kept)) << c.what;
        EXPECT_EQ(c.dropped, items(dropped)) << c.what;
    }
}

TEST_F(Ladder, KeptLoopsAreSortedAlongTheToolWithTheirKinds)
{
    build({-25, -15, -5, 5, 15, 25});
    wire.ordered = {2};
    unlink(1);                        // kind 2 (ring 0 shares rung -15: mixed)
    unlinked.insert(sides[3].first);  // ring 3 mixed: kind 3
    EXPECT_EQ(3, Cb::branchLoopKind(wire.rings[0], linked()));
    EXPECT_EQ(2, Cb::branchLoopKind(wire.rings[1], linked()));
    EXPECT_EQ(3, Cb::branchLoopKind(wire.rings[3], linked()));
    EXPECT_EQ(1, Cb::branchLoopKind(wire.rings[4], linked()));
    CbList32 loops, branch;
    loops.append(0);
    for (int k : {4, 3, 1})
        branch.append(k);
    // Ring 1 sits at rung -15 (its rung -5 borders the end loop, not a branch
    // loop); rings 4 and 3 both at rung 15: a tie that keeps the given order.
    Cb::SortedKeptLoops s;
    Cb::sortKeptLoops(wire, {at(0)}, loops, branch, Cb::midValueOn(curves), linked(), 1, s);
    EXPECT_EQ((std::vector<int>{1, 0, 4, 3}), items(s.positions));
    EXPECT_EQ((std::vector<int>{2, 0, 1, 3}), items(s.kinds));
    ASSERT_EQ(4, s.values.count());
    EXPECT_NEAR(at(-15), s.values.get(0), 1e-9);
    EXPECT_NEAR(at(15), s.values.get(3), 1e-9);
    EXPECT_EQ(1, s.entryOfLoop(0));
    EXPECT_EQ(-1, s.entryOfLoop(1));
}

// The sorted lists of an end wire: kinds and positions (kind 0: loop numbers).
Cb::SortedKeptLoops sorted(const std::vector<std::pair<int, int>>& entries)
{
    Cb::SortedKeptLoops s;
    for (size_t i = 0; i < entries.size(); ++i) {
        s.kinds.append(entries[i].first);
        s.positions.append(entries[i].second);
        s.values.append((double)i);
    }
    return s;
}

CbList32 list(const std::vector<int>& v)
{
    CbList32 l;
    for (int x : v)
        l.append(x);
    return l;
}

TEST(BranchLoopsTest, ADroppedEndLoopRedistributesItsWiresBranchLoops)
{
    // One wire's kept loops along the tool: branch loops 10 (kind 1), 11 (2),
    // the around-tool loop 0, branch loops 12 (1), 13 (2), 14 (3), the loop 1.
    const Cb::SortedKeptLoops s = sorted({{1, 10}, {2, 11}, {0, 0}, {1, 12}, {2, 13}, {3, 14}, {0, 1}});
    struct Case {
        Cb::EndsKept e;
        std::vector<int> f, l;        // kept around-tool loops after the keep tests
        std::vector<int> gIn, mIn;    // kept branch loops before
        std::vector<int> g, h, m, o;  // after
        const char* what;
        const Cb::SortedKeptLoops* lists = nullptr;
    };
    auto ends = [](bool withStart, bool sameWire, bool startFirst, bool keepStart, bool keepTerm, int ns, int nt) {
        Cb::EndsKept e;
        e.withStart = withStart;
        e.sameWire = sameWire;
        e.startFirst = startFirst;
        e.keepStart = keepStart;
        e.keepTerm = keepTerm;
        e.startNumber = ns;
        e.termNumber = nt;
        return e;
    };
    const std::vector<int> all{10, 11, 12, 13, 14};
    const Cb::SortedKeptLoops one = sorted({{1, 10}, {0, 0}, {1, 12}, {2, 13}, {0, 1}, {1, 15}, {2, 16}, {0, 2}});
    const std::vector<int> mid{10, 12, 13, 15, 16};
    const Case cases[] = {
        // From loop 1 down: 14 (kind 3) neither, 13 kept, 12 dropped; past loop 0
        // kinds 1 and 2 kept.
        {ends(false, false, true, true, false, -1, 1), {}, {0}, {}, all, {}, {}, {13, 11, 10}, {12},
         "termination dropped, walking down"},
        {ends(false, false, true, true, false, -1, 1), {}, {}, {}, all, {}, {}, {11, 13}, {10, 12},
         "termination dropped, no kept loop on its wire"},
        {ends(false, false, true, true, true, -1, 1), {}, {0}, {}, all, {}, {}, all, {},
         "termination kept: nothing moves"},
        // The start on a wire of its own, first along the tool: from loop 0 up.
        {ends(true, false, true, false, true, 0, -1), {1}, {}, all, {}, {13}, {12}, {}, {},
         "start dropped, start first: walking up"},
        // The start last along the tool: from loop 1 down; past loop 0 kind 1 only.
        {ends(true, false, false, false, true, 1, -1), {0}, {}, all, {}, {13, 10}, {12}, {}, {},
         "start dropped, walking down: only kind 1 past an around-tool loop"},
        // Both ends on one wire (its own lists, below): start loop 0, loop 1
        // between, termination loop 2. Start kept: from loop 2 down to loop 0.
        {ends(true, true, true, true, false, 0, 2), {0, 1}, {0, 1}, mid, mid, {16, 13, 12}, {15}, {16, 13, 12}, {15},
         "one wire, termination dropped", &one},
        {ends(true, true, true, false, true, 0, 2), {1, 2}, {1, 2}, mid, mid, {13, 15, 16}, {12}, {13, 15, 16}, {12},
         "one wire, start dropped", &one},
        // Neither: from loop 0 up to loop 1, then from loop 2 back to loop 1.
        {ends(true, true, true, false, false, 0, 2), {1}, {1}, mid, mid, {13, 16}, {12, 15}, {13, 16}, {12, 15},
         "one wire, both dropped", &one},
        {ends(true, true, true, false, false, 0, 2), {}, {}, mid, mid, {13, 16}, {10, 12, 15}, {13, 16}, {10, 12, 15},
         "one wire, no kept loop left", &one},
        {ends(true, true, true, true, true, 0, 2), {0, 1, 2}, {0, 1, 2}, mid, mid, mid, {}, mid, {},
         "one wire, both kept: nothing moves", &one},
    };
    for (const Case& c : cases) {
        const CbList32 f = list(c.f), l = list(c.l);
        CbList32 g = list(c.gIn), h, m = list(c.mIn), o;
        const Cb::SortedKeptLoops& lists = c.lists != nullptr ? *c.lists : s;
        Cb::redistributeBranchLoops(c.e, f, g, h, lists, l, m, o, lists);
        EXPECT_EQ(c.g, items(g)) << c.what;
        EXPECT_EQ(c.h, items(h)) << c.what;
        EXPECT_EQ(c.m, items(m)) << c.what;
        EXPECT_EQ(c.o, items(o)) << c.what;
    }
}

} // namespace
