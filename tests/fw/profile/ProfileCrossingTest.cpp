// A profile's wire is refused when two of its edges meet anywhere but at the
// joint they share, or when two of its loops meet, however far apart the edges
// are in the loop and however the sketch plane lies; loops that come near
// without meeting, and long ones, are accepted. The sheet follows the wire.
#include "ProfileTestSupport.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeVector3d.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pts = std::vector<TsGePoint3d>;

// A closed staircase of n corners: steps of 10 along x and y in turn, then back
// along the top to x = side and down to y = bottom; a side or bottom other than
// 0 adds the corner back to the origin.
Pts staircase(int n, double side = 0, double bottom = 0)
{
    Pts c;
    double x = 0, y = 0;
    for (int i = 0; i < n - 2; ++i) {
        c.push_back({x, y, 0});
        (i % 2 == 0 ? x : y) += 10;
    }
    c.push_back({x, y, 0});
    c.push_back({side, y, 0});
    if (side != 0 || bottom != 0) {
        c.push_back({side, bottom, 0});
        c.push_back({0, bottom, 0});
    }
    return c;
}

struct Case {
    const char* name;
    std::vector<Pts> loops;
    bool accepted;
};

std::vector<Case> cases()
{
    return {
        {"a square", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, true},
        {"a 1000-edge staircase", {staircase(1000)}, true},
        // The side comes down through the first steps: the last edges cross the first.
        {"a 1000-edge staircase crossed by its side", {staircase(1000, 15, -5)}, false},
        {"a staircase walked round outside its first steps", {staircase(200, -5, -5)}, true},
        // A corner on the first edge's inside.
        {"a corner touching an edge", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}, {0, 10, 0}}}, false},
        // The sixth edge runs back along the first, far from their joints.
        {"collinear edges overlapping",
         {{{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {6, 2, 0}, {6, 0.5, 0}, {8, 0, 0}, {2, 0, 0}, {2, -5, 0}, {0, -5, 0}}},
         false},
        // A slot a thousandth wide: the boxes of its sides meet, the sides do not.
        {"a narrow slot",
         {{{0, 0, 0},
           {10, 0, 0},
           {10, 10, 0},
           {5.001, 10, 0},
           {5.001, 1, 0},
           {4.999, 1, 0},
           {4.999, 10, 0},
           {0, 10, 0}}},
         true},
        {"a loop with an island",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}},
         true},
        {"an island touching its loop",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{2, 2, 0}, {10, 2, 0}, {10, 4, 0}, {2, 4, 0}}},
         false},
        {"an island crossing its loop",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{2, 2, 0}, {12, 2, 0}, {12, 4, 0}, {2, 4, 0}}},
         false},
    };
}

TEST(ProfileCrossing, TheWireIsRefusedExactlyWhenItsEdgesOrLoopsMeetBeyondTheirJoints)
{
    // The plane flat, and standing on its side (the sketch's x along model z).
    TsGeMatrix3d upright;
    upright.setToRotation(1.5707963267948966, TsGeVector3d(0, 1, 0), TsGePoint3d(5, -3, 2));
    for (const TsGeMatrix3d& placement : {TsGeMatrix3d(), upright}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + (placement == TsGeMatrix3d() ? "" : ", plane upright"));
            ProfileFixture f(placement);
            std::vector<TsMeUGrNodeTsMeDbRefArray> loops;
            for (const Pts& corners : c.loops)
                loops.push_back(f.polygon(corners));
            DbRef<TsFwClosedProfile2d> p(f.profile(loops), TsDb::kForWrite);
            ASSERT_TRUE(p.isOpen());
            BODY* wire = nullptr;
            const Fw::Status st = p->getWire(wire, 1, nullptr, -1);
            EXPECT_EQ(st == Fw::eOk, c.accepted) << st;
            EXPECT_EQ(wire != nullptr, c.accepted);
            if (wire != nullptr)
                api_del_entity(wire);
            // The sheet stands on the same verdict: the kernel's cover leaves crossings to it.
            BODY* sheet = nullptr;
            EXPECT_EQ(p->getLaminarBody(sheet, false) == Fw::eOk, c.accepted);
            if (sheet != nullptr)
                api_del_entity(sheet);
            // The display shows loops that meet, and says so.
            if (c.loops.size() > 1) {
                bool met = false;
                BODY* shown = nullptr;
                ASSERT_EQ(p->getWireForPointDisplay(shown, &met), Fw::eOk);
                EXPECT_EQ(met, !c.accepted);
                api_del_entity(shown);
            }
        }
    }
}

} // namespace
