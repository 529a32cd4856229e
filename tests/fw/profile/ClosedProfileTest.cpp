// Closed profiles: the loops of a sketch as tagged wires and as sheets with
// holes and islands, refused when loops touch or cross.
#include "ProfileTestSupport.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "profile/FwProfileMidpoint.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

// Draws loops into a fixture's sketch, wraps them in a closed profile, and measures the kernel
// bodies, planes and points it answers against numbers worked out by hand. Each test builds its
// own fixture, keeps the object ids it gets back, and opens the objects for its checks through
// withProfile or a DbRef. The sheet test runs from a table that pairs a sketch with the status,
// count and area expected of the single-sheet and the many-sheet calls. Wires and sheets come back
// as raw kernel bodies, which the tests delete once measured. Several tests turn and shift the
// sketch plane, so that a skipped or reversed transform shows up in the numbers.
constexpr double kPi = 3.14159265358979323846;
using Loops = std::vector<TsMeUGrNodeTsMeDbRefArray>;

// The profile stays open for write while fn runs and is released on return, so a test reopens
// objects by id afterwards. A fatal ASSERT inside fn leaves only the lambda: the test body, or the
// next row of a table, still runs.
template <class F>
auto withProfile(ProfileFixture& f, const TsDbObjectId& id, F fn)
{
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    EXPECT_TRUE(p.isOpen());
    return fn(p.get());
}

// One row of the sheet test. The two calls have separate expectations because they differ on
// sketches with several regions: two apart rectangles give 5000 from getLaminarBody but 0 and two
// bodies from getLaminarBodies.
struct SketchCase {
    const char* name;
    // A function rather than ready loops, because the nodes have to be created in the fixture's
    // database and each row gets a fresh fixture.
    std::function<Loops(ProfileFixture&)> loops;
    int singleStatus;    // getLaminarBody
    double singleArea;   // when it answers 0
    int singleHoles;     // inner loops of the one sheet
    // This status tells apart what getLaminarBody lumps together: 5000 there covers both several
    // regions and touching loops, while here the first gives 0 and the second 5126.
    int bodiesStatus;    // getLaminarBodies
    int bodies;          // bodies it answers
    double bodiesArea;
};

// Areas follow nesting depth: a loop at even depth adds material and one at odd depth removes it.
// The row with two holes lists a hole before the rectangle, so the outer loop must be found by
// geometry and not by its place in the list.
const SketchCase kSketches[] = {
    {"rectangle", [](ProfileFixture& f) { return Loops{f.rectangle(0, 0, 4, 3)}; }, 0, 12, 0, 0, 1, 12},
    {"rectangle with a circular hole",
     [](ProfileFixture& f) { return Loops{f.rectangle(0, 0, 10, 10), f.circle(5, 5, 2)}; }, 0, 100 - 4 * kPi, 1, 0, 1,
     100 - 4 * kPi},
    {"rectangle with two holes",
     [](ProfileFixture& f) { return Loops{f.circle(3, 5, 1), f.rectangle(0, 0, 10, 10), f.circle(7, 5, 1)}; }, 0,
     100 - 2 * kPi, 2, 0, 1, 100 - 2 * kPi},
    {"two separate rectangles",
     [](ProfileFixture& f) { return Loops{f.rectangle(0, 0, 2, 2), f.rectangle(5, 0, 8, 2)}; }, 5000, 0, 0, 0, 2, 10},
    {"hole with an island in it",
     [](ProfileFixture& f) {
         // The squares have areas 100, 36 and 4. The ring of 64 and the island of 4 are separate
         // sheets, hence two bodies with a total of 68 and a refusal from the single-sheet call.
         return Loops{f.rectangle(0, 0, 10, 10), f.rectangle(2, 2, 8, 8), f.rectangle(4, 4, 6, 6)};
     },
     5000, 0, 0, 0, 2, 100 - 36 + 4},
    {"two nested islands",
     [](ProfileFixture& f) {
         // Five levels deep: rings of 400 - 256 = 144 and 144 - 64 = 80, then the disc of radius 2
         // with 4 pi, which makes three bodies.
         return Loops{f.rectangle(0, 0, 20, 20), f.rectangle(2, 2, 18, 18), f.rectangle(4, 4, 16, 16),
                      f.rectangle(6, 6, 14, 14), f.circle(10, 10, 2)};
     },
     5000, 0, 0, 0, 3, 400 - 256 + 144 - 64 + 4 * kPi},
    {"loops touching along an edge",
     [](ProfileFixture& f) { return Loops{f.rectangle(0, 0, 10, 10), f.rectangle(0, 2, 4, 4)}; }, 5000, 0, 0, 5126, 0, 0},
    {"overlapping circles", [](ProfileFixture& f) { return Loops{f.circle(0, 0, 2), f.circle(3, 0, 2)}; }, 5000, 0, 0,
     5126, 0, 0},
    {"open chain", [](ProfileFixture& f) { return Loops{f.chain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}})}; }, 5001, 0, 0, 5001,
     0, 0},
};

// Both sheet calls run on the same open profile, one after the other, so the second also shows
// that the first left the profile usable.
TEST(ClosedProfile, SheetsOfATableOfSketches)
{
    for (const SketchCase& c : kSketches) {
        SCOPED_TRACE(c.name);
        ProfileFixture f;
        const Loops loops = c.loops(f);
        const TsDbObjectId id = f.profile(loops);
        withProfile(f, id, [&](TsFwClosedProfile2d* p) {
            EXPECT_EQ(p->hasMultipleLoops(), loops.size() > 1);
            BODY* sheet = nullptr;
            EXPECT_EQ(p->getLaminarBody(sheet, false), c.singleStatus);
            // The pointer and the status must agree: a sheet comes back exactly when the status is
            // 0, and the null set beforehand survives a failure.
            EXPECT_EQ(sheet == nullptr, c.singleStatus != 0);
            if (sheet != nullptr) {
                ENTITY_LIST one;
                one.add(sheet);
                EXPECT_NEAR(areaOf(one), c.singleArea, 1e-6);
                // Fatal, because the loop count below takes the first face by index.
                ASSERT_EQ(sheet->entities(GK_FACE).size(), 1u);
                int loopsOfFace = 0;
                // Walks the face's loop list. The outer boundary counts as one, so a rectangle
                // with two holes must give 3.
                for (LOOP* l = static_cast<FACE*>(sheet->entities(GK_FACE)[0])->loop(); l != nullptr; l = l->next())
                    ++loopsOfFace;
                EXPECT_EQ(loopsOfFace, 1 + c.singleHoles);
                // Every edge of the sheet still carries its loop's tag.
                for (ENTITY* co : sheet->entities(GK_COEDGE)) {
                    std::uint16_t tag = 0;
                    EXPECT_TRUE(FwDepId::profileTag(co, tag));
                }
                deleteBodies(one);
            }
            ENTITY_LIST bodies;
            EXPECT_EQ(p->getLaminarBodies(bodies, false, nullptr), c.bodiesStatus);
            // For refused sketches the row holds 0 bodies and area 0, so a failing call must not
            // leave partial results in the list.
            EXPECT_EQ(bodies.count(), c.bodies);
            EXPECT_NEAR(areaOf(bodies), c.bodiesArea, 1e-6);
            deleteBodies(bodies);
        });
    }
}

// Loop indices follow the order in which the loops were given, starting at 0; a profile with a
// single loop has index 0 too.
TEST(ClosedProfile, ConstructionNumbersTheLoopsOfAMultiLoopProfile)
{
    ProfileFixture f;
    const TsDbObjectId many = f.profile({f.rectangle(0, 0, 9, 9), f.circle(2, 2, 1), f.circle(6, 6, 1)});
    const TsDbObjectId one = f.profile({f.rectangle(20, 0, 24, 4)}, "Profile2");
    withProfile(f, many, [](TsFwClosedProfile2d* p) {
        ASSERT_EQ(p->ptrlstProfiles().size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p->ptrlstProfiles()[i]->getLoopIndex(), i);
    });
    withProfile(f, one, [](TsFwClosedProfile2d* p) {
        EXPECT_FALSE(p->hasMultipleLoops());
        EXPECT_EQ(p->ptrlstProfiles()[0]->getLoopIndex(), 0);
    });
}

TEST(ClosedProfile, OverlappingLoopsFailTheWireButStillDisplay)
{
    ProfileFixture f;
    const TsDbObjectId id = f.profile({f.circle(0, 0, 2), f.circle(3, 0, 2)});
    // Centres 10 apart with radius 2 leave a gap of 6, the counterpart to the other pair, whose
    // centres are 3 apart and so closer than the two radii together.
    const TsDbObjectId apart = f.profile({f.circle(20, 0, 2), f.circle(30, 0, 2)}, "Profile2");
    withProfile(f, apart, [](TsFwClosedProfile2d* p) {
        BODY* shown = nullptr;
        // Starts at the opposite of the expected answer, so a call that never writes the flag
        // fails the check. The overlapping case below does the same with false.
        bool crossing = true;
        EXPECT_EQ(p->getWireForPointDisplay(shown, &crossing), 0);
        EXPECT_FALSE(crossing);
        api_del_entity(shown);
    });
    withProfile(f, id, [](TsFwClosedProfile2d* p) {
        BODY* wire = nullptr;
        // The last argument picks the loop: -1 takes all of them and has to unite them, which
        // fails for crossing circles, while an index builds that loop alone.
        EXPECT_EQ(p->getWire(wire, 1, nullptr, -1), 5000);
        EXPECT_EQ(wire, nullptr);
        // Loop 0 alone builds: no union is made.
        EXPECT_EQ(p->getWire(wire, 1, nullptr, 0), 0);
        ASSERT_NE(wire, nullptr);
        EXPECT_EQ(wire->entities(GK_WIRE).size(), 1u);
        api_del_entity(wire);
        // The display takes both loops, and the caller is told that they meet.
        BODY* shown = nullptr;
        bool crossing = false;
        EXPECT_EQ(p->getWireForPointDisplay(shown, &crossing), 0);
        EXPECT_TRUE(crossing);
        ASSERT_NE(shown, nullptr);
        // The circles stay two wires in one body; they are not merged or cut where they cross.
        EXPECT_EQ(shown->entities(GK_WIRE).size(), 2u);
        api_del_entity(shown);
    });
}

TEST(ClosedProfile, TheWireIsPlacedInModelSpaceByTheSketchPlane)
{
    TsGeMatrix3d placement;
    // Indices are row, then column. The first column sends sketch x to world y, the second sends
    // sketch y to world -x, and column 3 holds the shift: a quarter turn about z, then a move.
    placement.entry[0][0] = 0, placement.entry[0][1] = -1, placement.entry[1][0] = 1, placement.entry[1][1] = 0;
    placement.entry[0][3] = 10, placement.entry[1][3] = 20, placement.entry[2][3] = 30;
    ProfileFixture f(placement);
    const TsDbObjectId id = f.profile({f.rectangle(0, 0, 4, 2)});
    withProfile(f, id, [](TsFwClosedProfile2d* p) {
        BODY* wire = nullptr;
        ASSERT_EQ(p->getWire(wire, 1, nullptr, -1), 0);
        const box b = get_body_box(wire);
        // (x, y) goes to (10 - y, 20 + x, 30).
        EXPECT_NEAR(b.low().x(), 8, 1e-9);
        // The corner (4, 2) lands on (8, 24, 30), so the extent of 2 shows in x and that of 4 in
        // y. With the turn left out, x would run from 10 to 14 instead.
        EXPECT_NEAR(b.high().x(), 10, 1e-9);
        EXPECT_NEAR(b.low().y(), 20, 1e-9);
        EXPECT_NEAR(b.high().y(), 24, 1e-9);
        EXPECT_NEAR(b.low().z(), 30, 1e-9);
        api_del_entity(wire);
    });
}

// A full circle of a sheet stays the whole circle: its edge starts and ends at
// one vertex and its curve runs over a whole period (nothing limits it), for
// a hole and for an island alike.
TEST(ClosedProfile, FullCirclesOfTheSheetsAreWholeCurves)
{
    ProfileFixture f;
    // The rectangle with the radius 6 hole is one sheet and the radius 2 disc inside the hole is
    // another, so one circle is tested as an inner boundary and one as an outer.
    const TsDbObjectId id = f.profile({f.rectangle(0, 0, 20, 20), f.circle(10, 10, 6), f.circle(10, 10, 2)});
    withProfile(f, id, [](TsFwClosedProfile2d* p) {
        ENTITY_LIST bodies;
        ASSERT_EQ(p->getLaminarBodies(bodies, false, nullptr), 0);
        int circles = 0;
        for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
            for (ENTITY* e : static_cast<BODY*>(b)->entities(GK_EDGE)) {
                auto* edge = static_cast<EDGE*>(e);
                // The kernel has no separate circle type: a circle is an ellipse with equal axes.
                // The null test comes first because an edge may have no curve to ask.
                if (edge->geometry() == nullptr || edge->geometry()->equation().type() != ellipse_type)
                    continue;
                ++circles;
                const curve& c = edge->geometry()->equation();
                // Compares vertex pointers, not positions: two vertices at the same place would
                // mean the circle had been split or left open.
                EXPECT_EQ(edge->start(), edge->end());
                ASSERT_TRUE(c.periodic());
                EXPECT_NEAR(c.param_range().length(), c.param_period(), 1e-9);
            }
        // Without this count the checks in the loop would pass even if no circle were found.
        EXPECT_EQ(circles, 2) << "the hole's circle on the outer sheet, and the island's";
        deleteBodies(bodies);
    });
}

// The sketch plane as a kernel plane: the work plane under the sketch when
// there is one, else the sketch plane's own placement; none without a plane.
TEST(ClosedProfile, TheSketchPlaneIsAKernelPlaneInModelSpace)
{
    // Sketch x along world x, sketch y along world z: the normal is -y.
    TsGeMatrix3d placement;
    // The third column becomes (0, -1, 0), the image of sketch z, and that is the normal the first
    // case expects.
    placement.entry[1][1] = 0, placement.entry[1][2] = -1, placement.entry[2][1] = 1, placement.entry[2][2] = 0;
    placement.entry[0][3] = 10, placement.entry[1][3] = 20, placement.entry[2][3] = 30;
    ProfileFixture f(placement);
    const TsDbObjectId own = f.profile({f.rectangle(0, 0, 4, 2)});
    const TsDbObjectId work = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(1, 2, 5), unit_vector(1, 0, 0)), 4, 0, 0),
        "WorkPlane1");
    // This sketch plane refers to the work plane by id, so the expected root (1, 2, 5) and normal
    // along x can come only from following that reference.
    const TsDbObjectId onWork = f.addFeature(
        new TsFwDatumOrientedPlane(DbRef__TsFwPart(f.part), work, TsDbObjectId(), 1, 0, 0), "SketchPlane2");
    // The descriptor list is empty: getPlane depends on the plane reference and not on any loop.
    const TsDbObjectId second = f.addFeature(new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), onWork,
                                                                     DbRef<TsFwConstraintGroup>(f.group), {}),
                                             "Profile2");
    const TsDbObjectId none = f.addFeature(new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), TsDbObjectId(),
                                                                   DbRef<TsFwConstraintGroup>(f.group), {}),
                                           "Profile3");
    struct Case {
        TsDbObjectId profile;
        bool found;
        position root;
        vector normal;
    } const cases[] = {
        {own, true, position(10, 20, 30), vector(0, -1, 0)},
        {second, true, position(1, 2, 5), vector(1, 0, 0)},
        {none, false, position(), vector()},
    };
    for (const Case& c : cases) {
        DbRef<TsFwClosedProfile2d> p(c.profile, TsDb::kForRead);
        plane pl;
        // The answer is compared with found, so the profile without a plane must answer false; its
        // plane value is then not looked at.
        ASSERT_EQ(p->getPlane(pl), c.found);
        if (!c.found)
            continue;
        EXPECT_TRUE(same_point(pl.root_point, c.root, 1e-9));
        // The sign of the normal counts: a flipped one would differ by a vector of length 2.
        EXPECT_NEAR((pl.normal - c.normal).len(), 0, 1e-9);
    }
}

// What a profile refers to: the sketch's plane and group, every loop's
// geometry, and the axis line of a closed profile, which a field copy takes.
TEST(ClosedProfile, ItsReferencesAreThePlaneTheGroupTheLoopsAndTheAxis)
{
    ProfileFixture f;
    const TsMeUGrNodeTsMeDbRefArray outer = f.rectangle(0, 0, 10, 10);
    const TsMeUGrNodeTsMeDbRefArray hole = f.circle(5, 5, 2);
    const TsDbObjectId id = f.profile({outer, hole});
    // A line of its own, left of the rectangle, so its id is not already among the loop references
    // and its place in the list can be checked.
    const TsDbObjectId axis = f.lineNode(TsGePoint3d(-5, 0, 0), TsGePoint3d(-5, 10, 0));
    withProfile(f, id, [&](TsFwClosedProfile2d* p) {
        EXPECT_EQ(p->setRevolutionAxis(DbRef<TsFwConstrainedLine>(axis)), 0);
        std::vector<TsDbObjectId> refs;
        p->scanRefs(refs);
        // Compared as a whole vector, so order and repeats matter: plane, group, the nodes of each
        // loop in turn, and the axis last.
        std::vector<TsDbObjectId> expected{f.plane, f.group};
        for (const auto* loop : {&outer, &hole})
            for (int i = 0; i < loop->length(); ++i)
                expected.push_back((*loop)[i].id());
        expected.push_back(axis);
        EXPECT_EQ(refs, expected);
        // A field copy takes the axis along.
        DbRef<TsFwClosedProfile2d> other(f.profile({f.rectangle(20, 0, 24, 4)}, "Profile2"), TsDb::kForWrite);
        EXPECT_EQ(other->copyFields(*p), Tsrn::eOk);
        EXPECT_EQ(other->getRevolutionAxis().id(), axis);
    });
}

TEST(ClosedProfile, ErasingAProfileErasesItsAxisLine)
{
    ProfileFixture f;
    const TsMeUGrNodeTsMeDbRefArray loop = f.rectangle(0, 0, 4, 2);
    const TsDbObjectId id = f.profile({loop});
    // The axis is one of the loop's own lines, so the later check also shows that erasing the
    // profile reaches a line which belongs to its outline.
    const TsDbObjectId axis = loop[1].id(); // the bottom line
    withProfile(f, id, [&](TsFwClosedProfile2d* p) {
        EXPECT_EQ(p->setRevolutionAxis(DbRef<TsFwConstrainedLine>(axis)), 0);
        straight s;
        ASSERT_EQ(p->getAxisData(s), 0);
        // The line may run either way along x, so only the size of the component is checked.
        EXPECT_NEAR(std::fabs(s.direction.x()), 1, 1e-9);
        EXPECT_EQ(p->erase(), Tsrn::eOk);
    });
    // The third argument lets an erased object be opened; without it the line could not be asked
    // whether it is erased.
    DbRef<TsFwConstrainedLine> line(axis, TsDb::kForRead, true);
    ASSERT_TRUE(line.isOpen());
    EXPECT_TRUE(line->isErased());
}

// Point nodes by position: in sketch coordinates, or in world coordinates through the
// part instance; the matching point answers true even when there is none.
TEST(ProfilePoints, PointsAreFoundInSketchOrWorldCoordinates)
{
    ProfileFixture f;
    const TsDbObjectId id = f.profile({f.rectangle(0, 0, 4, 3)});
    {
        // The inner block releases the group before the profile is searched, so the write access
        // does not overlap with the lookups.
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->setPartInstanceTrans(TsGeMatrix3d::translation(TsGeVector3d(100, 0, 0))), Tsrn::eOk);
    }
    withProfile(f, id, [](TsFwClosedProfile2d* p) {
        DbRef<TsFwConstrainedPoint> local, world, none;
        EXPECT_TRUE(p->getConstrainedPoint(TsGePoint3d(4, 3, 0), local, false));
        // World x 104 less the instance's shift of 100 is sketch x 4, the same corner as the
        // sketch lookup, hence the same id.
        EXPECT_TRUE(p->getConstrainedPoint(TsGePoint3d(104, 3, 0), world, true));
        EXPECT_FALSE(local.isNull());
        EXPECT_EQ(world.id(), local.id());
        // Read as a world position, (4, 3) lies at (-96, 3) in the sketch, where there is no
        // point.
        EXPECT_FALSE(p->getConstrainedPoint(TsGePoint3d(4, 3, 0), none, true));
        EXPECT_TRUE(none.isNull());
        TsGePoint3d at;
        EXPECT_TRUE(p->getConstrainedPointCoords(local, at));
        // The coordinates come back in world space, with the shift of 100 added, although the
        // point was found by its sketch position.
        EXPECT_EQ(at, TsGePoint3d(104, 3, 0));
        // Starts as a valid point, so the null seen afterwards must have been set by the call.
        DbRef<TsFwConstrainedPoint> match = local;
        EXPECT_TRUE(p->getMatchingConstrainedPoint(DbRef<TsFwProfile2d>(), TsGePoint3d(7, 7, 0), match));
        EXPECT_TRUE(match.isNull());
        std::vector<TsDbObjectId> entities;
        EXPECT_EQ(p->getAllSketchEntity(entities), 4);   // the four host lines
        EXPECT_EQ(entities.size(), 4u);
    });
}

// A sketch of one circle and nothing else is held at the circle's centre.
TEST(ProfilePoints, ACircleAloneIsHeldAtItsCentre)
{
    ProfileFixture f;
    const TsDbObjectId id = f.profile({f.circle(5, 6, 2)});
    // Declared outside the callback so that the point can be reopened by id, for reading, once the
    // profile is released.
    DbRef<TsFwConstrainedPoint> centre;
    withProfile(f, id, [&](TsFwClosedProfile2d* p) { EXPECT_EQ(p->getSketchFixedPoint(&centre), Fw::eOk); });
    DbRef<TsFwConstrainedPoint> c(centre.id(), TsDb::kForRead);
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c->thePoint(), TsGePoint3d(5, 6, 0));
}

// The middle of a profile is the middle of its wire's box in the sketch plane, taken
// to model space; a profile whose loops cannot make a wire answers the origin.
TEST(ProfilePoints, TheMiddleOfAProfileIsItsBoxCentreInModelSpace)
{
    TsGeMatrix3d placement;
    placement.entry[0][0] = 0, placement.entry[0][1] = -1, placement.entry[1][0] = 1, placement.entry[1][1] = 0;
    placement.entry[0][3] = 10, placement.entry[1][3] = 20, placement.entry[2][3] = 30;
    ProfileFixture f(placement);
    const TsDbObjectId id = f.profile({f.rectangle(0, 0, 4, 2)});
    withProfile(f, id, [](TsFwClosedProfile2d* p) {
        // (2, 1) of the sketch goes to (10 - 1, 20 + 2, 30).
        EXPECT_TRUE(same_point(p->getProfileCenter(), position(9, 22, 30), 1e-9));
    });
    // The free function must agree with the member. It is called after withProfile has returned,
    // so the test no longer holds the profile open for write.
    EXPECT_TRUE(same_point(profileMidpoint(DbRef<TsFwClosedProfile2d>(id)), position(9, 22, 30), 1e-9));

    ProfileFixture g;
    // The squares overlap between 2 and 4. A box around both would be centred on (3, 3), so the
    // origin cannot be mistaken for a computed middle.
    const TsDbObjectId overlapping = g.profile({g.rectangle(0, 0, 4, 4), g.rectangle(2, 2, 6, 6)});
    EXPECT_TRUE(same_point(profileMidpoint(DbRef<TsFwClosedProfile2d>(overlapping)), position(0, 0, 0)));
}

} // namespace
