// What the section views ask of the module: the pickers' checks of a cut line or
// break line (each message of the pickers' table), the centroid the breakout's arrow
// stands at, the factories' refusals, and the breakout tool on kernel bodies (one
// tool of two loops, side faces tagged by their edge, a loop that cannot be covered).
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "drawing/sections/FwAlignedSectionFactory.h"
#include "drawing/sections/FwOffsetSymbol.h"
#include "drawing/sections/FwPSCutlineSection.h"
#include "drawing/sections/FwSectionFactories.h"
#include "drawing/sections/FwSectionPicks.h"
#include "drawing/sections/TsFwBaseViewOr.h"
#include "drawing/sections/TsFwSectionSymEdit.h"
#include "profile/FwSectionUses.h"
#include "profile/TsFwAlignedSection.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwBreakoutSection.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwOffsetSection.h"
#include "profile/TsFwPSCutline.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <kd/TsKdSpace.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <kd/TsKdViewDictionary.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGeMatrix3d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct SectionViewFixture : ProfileFixture {
    SectionViewFixture()
    {
        static const bool registered =
            (TsFwCutLine::desc(), TsFwBreakline::desc(), TsFwOffsetSection::desc(), TsFwBreakoutSection::desc(),
             tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId cutLine(const std::vector<TsGePoint3d>& points, const char* name = "Cut1")
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain(points))};
        return addFeature(new TsFwCutLine(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), name);
    }
    TsDbObjectId breakLine()
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(rectangle(0, 0, 5, 5))};
        return addFeature(new TsFwBreakline(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d),
                          "Break1");
    }
    // A view of the drawing's views (found as the drawing views find them).
    template <class V>
    TsDbObjectId listedView()
    {
        TsDbDictionary* views = tskdOpenViewsDictionary(db);
        TsDbObjectId id;
        auto* v = new V;
        EXPECT_EQ(views->setAt(("VIEW" + std::to_string(views->numEntries() + 1)).c_str(), v, id), Tsrn::eOk);
        views->close();
        v->close();
        return id;
    }
    template <class V>
    TsDbObjectId view()
    {
        TsDbObjectId id;
        auto* v = new V;
        EXPECT_EQ(db->addTsDbObject(id, v), Tsrn::eOk);
        v->close();
        return id;
    }
    void markUsed(const TsDbObjectId& id)
    {
        DbRef<TsFwProfile2d> p(id, TsDb::kForWrite);
        p->setFlagBitOn(FwProfile::kUsedBySection);
    }
};

TEST(SectionPicks, EachRefusalOfACutLineHasItsMessage)
{
    // The sketch lies in the XY plane (normal z); a section view of it looks along y
    // from a top view looking down z.
    const TsGeVector3d y(0, 1, 0), down(0, 0, -1);
    struct Case {
        const char* name;
        std::vector<TsGePoint3d> points;
        TsGeVector3d view, parent;
        bool used;
        unsigned message;
    };
    const Case cases[] = {
        {"straight across", {{0, 0, 0}, {10, 0, 0}}, y, down, false, 0},
        {"a staircase", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}}, y, down, false, 0},
        {"no tests asked", {{0, 0, 0}, {10, 0, 0}}, {}, {}, false, 0},
        {"used by a section", {{0, 0, 0}, {10, 0, 0}}, y, down, true, 2320},
        {"ends running apart", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, y, down, false, 2323},
        {"sketch not facing the parent", {{0, 0, 0}, {10, 0, 0}}, y, {0, 1, 0}, false, 2325},
        {"first segment along the view", {{0, 0, 0}, {10, 0, 0}}, {1, 0, 0}, down, false, 2326},
        {"not valid: a 30 degree middle", {{0, 0, 0}, {10, 0, 0}, {14.33, 2.5, 0}, {20, 2.5, 0}}, y, down, false,
         2319},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionViewFixture f;
        const TsDbObjectId cut = f.cutLine(c.points);
        if (c.used)
            f.markUsed(cut);
        EXPECT_EQ(FwSections::checkCutLine(cut, TsFwPartInstance(DbRef<TsFwPart>(f.part)), c.view, c.parent),
                  c.message);
    }
    SectionViewFixture f;
    const TsDbObjectId brk = f.breakLine();
    EXPECT_EQ(FwSections::checkCutLine(brk, {}, y, down), 2321u) << "a break line is no cut line";
    EXPECT_EQ(FwSections::checkCutLine(TsDbObjectId(), {}, y, down), 2321u);
}

TEST(SectionPicks, EachRefusalOfABreakLineHasItsMessage)
{
    SectionViewFixture f;
    const TsDbObjectId brk = f.breakLine(), cut = f.cutLine({{0, 0, 0}, {10, 0, 0}});
    const TsFwPartInstance at{DbRef<TsFwPart>(f.part)};
    EXPECT_EQ(FwSections::checkBreakLine(brk, at, {0, 0, -1}), 0u);
    EXPECT_EQ(FwSections::checkBreakLine(brk, at, {}), 0u) << "no direction: any plane";
    EXPECT_EQ(FwSections::checkBreakLine(brk, at, {0, 1, 0}), 2350u);
    EXPECT_EQ(FwSections::checkBreakLine(cut, at, {0, 0, -1}), 2340u);
    EXPECT_EQ(FwSections::checkBreakLine(TsDbObjectId(), at, {0, 0, -1}), 2341u);
    f.markUsed(brk);
    EXPECT_EQ(FwSections::checkBreakLine(brk, at, {0, 0, -1}), 2351u);
}

BODY* wire(std::vector<position> p)
{
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), w).ok());
    return w;
}

TEST(SectionPicks, TheCentroidOfAWire)
{
    const auto at = [](BODY* w) {
        const TsGePoint3d c = FwSections::wireCentroid(w->wire());
        api_del_entity(w);
        return c;
    };
    // One open segment: its midpoint (the averaging rule would divide by 0).
    EXPECT_TRUE(at(wire({{0, 0, 0}, {10, 4, 0}})).isEqualTo({5, 2, 0}));
    // Two open segments: the start of the first (the last start is never counted).
    EXPECT_TRUE(at(wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}})).isEqualTo({0, 0, 0}));
    // A closed square: the starts of its first three sides.
    EXPECT_TRUE(at(wire({{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0}, {0, 0, 0}})).isEqualTo({6, 3, 0}));
    EXPECT_TRUE(FwSections::wireCentroid(nullptr).isEqualTo({0, 0, 0}));
}

TEST(OffsetSymbol, EndsRunOutToTheParentsBoxAcrossTheSectionsDirection)
{
    using FwSections::sideCode;
    EXPECT_EQ(sideCode({1, 0.5, 0}), 0);
    EXPECT_EQ(sideCode({-1, 0.5, 0}), 1);
    EXPECT_EQ(sideCode({0.5, 1, 0}), 2);
    EXPECT_EQ(sideCode({0.5, -1, 0}), 3);
    EXPECT_EQ(sideCode({1, 1, 0}), 2) << "a tie goes to y";

    const TsGePoint3d lo(0, 0, 0), hi(100, 50, 0);
    // A staircase drawn left to right and upward: (20,10) (40,10) (40,30) (60,30).
    const std::vector<TsGePoint3d> stairs{{20, 10, 0}, {40, 10, 0}, {40, 30, 0}, {60, 30, 0}};
    struct Case {
        int code;
        std::vector<TsGePoint3d> points;
    };
    const Case cases[] = {
        // Views above or below: the ends run out left and right.
        {2, {{0, 10, 0}, {40, 10, 0}, {40, 30, 0}, {100, 30, 0}}},
        {3, {{0, 10, 0}, {40, 10, 0}, {40, 30, 0}, {100, 30, 0}}},
        // Views beside: the lower end to the bottom, the upper to the top.
        {0, {{20, 0, 0}, {40, 10, 0}, {40, 30, 0}, {60, 50, 0}}},
        {1, {{20, 0, 0}, {40, 10, 0}, {40, 30, 0}, {60, 50, 0}}},
        {7, stairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<TsGePoint3d> got = FwSections::offsetSymbolPoints(stairs, c.code, lo, hi);
        ASSERT_EQ(got.size(), c.points.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].isEqualTo(c.points[i])) << i;
    }
    // Drawn right to left, the end on the right still goes right.
    const std::vector<TsGePoint3d> back{{60, 30, 0}, {20, 30, 0}};
    const std::vector<TsGePoint3d> got = FwSections::offsetSymbolPoints(back, 3, lo, hi);
    EXPECT_TRUE(got.front().isEqualTo({100, 30, 0}));
    EXPECT_TRUE(got.back().isEqualTo({0, 30, 0}));
    EXPECT_TRUE(FwSections::offsetSymbolPoints({{1, 1, 0}}, 0, lo, hi).empty());

    struct Clamp {
        int code;
        TsGePoint3d q, want;
    };
    const TsGePoint3d s(10, 20, 0), e(30, 40, 0);
    const Clamp clamps[] = {
        {0, {0, 5, 0}, {0, 20, 0}},   {1, {0, 50, 0}, {0, 40, 0}},  {0, {0, 25, 0}, {0, 25, 0}},
        {2, {5, 0, 0}, {10, 0, 0}},   {3, {35, 0, 0}, {30, 0, 0}},  {3, {15, 99, 0}, {15, 99, 0}},
        {5, {99, 99, 0}, {99, 99, 0}},
    };
    for (const Clamp& c : clamps) {
        TsGePoint3d q = c.q;
        FwSections::clampToEnds(c.code, s, e, q);
        EXPECT_TRUE(q.isEqualTo(c.want)) << c.code << " " << c.q.x << "," << c.q.y;
    }
}

TEST(SectionFactories, RequestsThatCannotMakeASectionMakeNothing)
{
    SectionViewFixture f;
    const TsDbObjectId cut = f.cutLine({{0, 0, 0}, {10, 0, 0}}), brk = f.breakLine();
    const TsDbObjectId base = f.view<TsKdBaseView>(), plain = f.view<TsKdDwgView>();
    TsFwOffsetSectionFactory offset;
    EXPECT_EQ(offset.sectionType(), 3);
    EXPECT_TRUE(offset.makeSection(base, {}, 0, nullptr, false).isNull());
    EXPECT_TRUE(offset.makeSection(base, {cut, cut}, 0, nullptr, false).isNull());
    EXPECT_TRUE(offset.makeSection(base, {brk}, 0, nullptr, false).isNull()) << "a break line is no cut line";
    // A path that leads to no occurrence of the part.
    const std::vector<TsDbObjectId> path{plain};
    EXPECT_TRUE(offset.makeSection(base, {cut}, 0, &path, false).isNull());
    // A view that is no base, auxiliary or projected view has no way to a cut line.
    EXPECT_TRUE(offset.makeSectionInteractively(plain, 0, false).isNull());

    TsFwBreakoutSectionFactory breakout;
    EXPECT_EQ(breakout.sectionType(), 5);
    EXPECT_TRUE(breakout.makeSection(base, {brk}, 0, nullptr, false).isNull()) << "no depth plane yet";
    {
        DbRef<TsKdDwgView> v(base, TsDb::kForWrite);
        ASSERT_TRUE(v->setPlacement({0, 0, -1}, {1, 0, 0}, 1, {}, {100, 100, 0}));
    }
    breakout.setDepthPlane({0, 0, 5}, {0, 1, 1});
    EXPECT_TRUE(breakout.makeSection(base, {brk}, 0, nullptr, false).isNull()) << "a plane tilted against the view";
    breakout.setDepthPlane({0, 0, std::nan("")}, {0, 0, 1});
    EXPECT_TRUE(breakout.makeSection(base, {brk}, 0, nullptr, false).isNull()) << "a plane that is not a number";
    EXPECT_TRUE(breakout.makeSectionInteractively(f.view<TsKdAuxView>(), 0, false).isNull());
    EXPECT_FALSE(DbRef<TsFwProfile2d>(cut, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection))
        << "nothing took the cut line";
}

// A base view turned by a cut line: the offset factory makes the orientation of
// what the front end picked (once), and cuts a base view so turned along its cut line.
TEST(SectionFactories, ABaseViewTurnedByACutLineIsCutAlongIt)
{
    SectionViewFixture f;
    static const bool registered =
        (TsFwBaseViewOr::desc(), TsFwBaseViewOrientOffset::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId cut = f.cutLine({{0, 0, 0}, {10, 0, 0}}), brk = f.breakLine();
    TsFwOffsetSectionFactory offset;
    TsDbObjectId orientation;
    EXPECT_EQ(offset.makeBaseViewOrientation(TsDbObjectId(), orientation), -5002) << "nothing picked";
    struct Bad {
        TsDbObjectId profile;
        TsGeVector3d direction;
    } bad[] = {{brk, {0, -1, 0}}, {cut, {0, 0, 0}}, {cut, {std::nan(""), 0, 0}}};
    for (const Bad& b : bad) {
        offset.setBaseViewPick(b.profile, b.direction);
        EXPECT_EQ(offset.makeBaseViewOrientation(TsDbObjectId(), orientation), -5001);
        EXPECT_TRUE(orientation.isNull());
    }
    offset.setBaseViewPick(cut, {0, -1, 0});
    ASSERT_EQ(offset.makeBaseViewOrientation(TsDbObjectId(), orientation), 5100);
    EXPECT_EQ(offset.makeBaseViewOrientation(TsDbObjectId(), orientation), -5002) << "a pick is used once";
    const TsDbObjectId base = f.view<TsKdBaseView>();
    EXPECT_TRUE(offset.makeSectionInteractively(base, 0, false).isNull()) << "a base view not turned by a cut line";
    offset.setBaseViewPick(cut, {0, -1, 0});
    ASSERT_EQ(offset.makeBaseViewOrientation(TsDbObjectId(), orientation), 5100);
    {
        DbRef<TsFwBaseViewOrientOffset> o(orientation, TsDb::kForRead);
        ASSERT_TRUE(o.isOpen());
        EXPECT_EQ(o->getProfileRef(), cut);
        EXPECT_EQ(o->axisDirection(), TsKdBaseViewOr::kAxisDir1);
        DbRef<TsKdDwgView> v(base, TsDb::kForWrite);
        v->setViewOrientation(orientation);
    }
    const TsDbObjectId section = offset.makeSectionInteractively(base, 0, false);
    ASSERT_FALSE(section.isNull());
    DbRef<TsFwOffsetSection> s(section, TsDb::kForRead);
    EXPECT_EQ(s->link().profile, cut);
    EXPECT_EQ(s->link().instance.part().id(), f.part);
    EXPECT_TRUE(DbRef<TsFwProfile2d>(cut, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection));
    // Without a parent view the cut is swept along the cut line's sketch normal.
    TsGePoint3d origin;
    TsGeVector3d x, y, z;
    s->getParentViewTrans().getCoordSystem(origin, x, y, z);
    EXPECT_TRUE(z.isParallelTo({0, 0, 1}));
}

// A base view turned by a break line: the breakout factory asks the direction at the
// break line's centroid laid on the depth plane, looks square at the break line from
// the side the answer leaves, and breaks a base view so turned out along it down to
// its plane. A cancel, no break line or no depth plane make no orientation.
TEST(SectionFactories, ABaseViewTurnedByABreakLineIsBrokenOutAlongIt)
{
    SectionViewFixture f;
    static const bool registered =
        (TsFwBaseViewOr::desc(), TsFwBaseViewOrientOffset::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId brk = f.breakLine(), cut = f.cutLine({{0, 0, 0}, {10, 0, 0}});
    TsFwBreakoutSectionFactory breakout;
    TsDbObjectId orientation;
    EXPECT_EQ(breakout.makeBaseViewOrientation(TsDbObjectId(), orientation), -5002) << "nothing picked";
    breakout.setBaseViewPick(brk);
    EXPECT_EQ(breakout.makeBaseViewOrientation(TsDbObjectId(), orientation), -5001) << "no depth plane";
    breakout.setDepthPlane({1, 1, -2}, {0, 0, 1});
    breakout.setBaseViewPick(cut);
    EXPECT_EQ(breakout.makeBaseViewOrientation(TsDbObjectId(), orientation), -5001) << "a cut line";
    TsRnInput::instance().clear(); // the direction question cancelled
    breakout.setBaseViewPick(brk);
    EXPECT_EQ(breakout.makeBaseViewOrientation(TsDbObjectId(), orientation), -5002);
    EXPECT_TRUE(orientation.isNull());
    EXPECT_FALSE(DbRef<TsFwProfile2d>(brk, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection));

    // Flipped once: the breakout opens toward -z, the view looks at the sketch from below.
    TsRnInput::instance().push("Flip");
    TsRnInput::instance().push("");
    breakout.setBaseViewPick(brk);
    ASSERT_EQ(breakout.makeBaseViewOrientation(TsDbObjectId(), orientation), 5100);
    EXPECT_TRUE(breakout.direction().isEqualTo({0, 0, -1}));
    {
        DbRef<TsFwBaseViewOr> o(orientation, TsDb::kForRead);
        ASSERT_TRUE(o.isOpen());
        EXPECT_EQ(o->getProfileRef(), brk);
        TsGePoint3d origin;
        TsGeVector3d x, y, z;
        o->orientation().getCoordSystem(origin, x, y, z);
        EXPECT_TRUE(z.isEqualTo({0, 0, -1}) && x.isEqualTo({1, 0, 0}) && y.isEqualTo({0, -1, 0}));
    }
    const TsDbObjectId base = f.view<TsKdBaseView>();
    EXPECT_TRUE(breakout.makeSectionInteractively(base, 0, false).isNull()) << "a base view not turned by a break line";
    {
        DbRef<TsKdDwgView> v(base, TsDb::kForWrite);
        v->setViewOrientation(orientation);
    }
    // A plane that does not face the breakout's direction breaks nothing out.
    breakout.setDepthPlane({1, 1, -2}, {1, 0, 0});
    EXPECT_TRUE(breakout.makeSectionInteractively(base, 0, false).isNull());
    breakout.setDepthPlane({1, 1, -2}, {0, 0, 1});
    const TsDbObjectId section = breakout.makeSectionInteractively(base, 0, false);
    ASSERT_FALSE(section.isNull());
    DbRef<TsFwBreakoutSection> s(section, TsDb::kForRead);
    EXPECT_EQ(s->link().profile, brk);
    EXPECT_EQ(s->link().instance.part().id(), f.part);
    EXPECT_TRUE(s->depthPoint().isEqualTo({1, 1, -2}));
    EXPECT_TRUE(s->depthDirection().isEqualTo({0, 0, -1}));
    EXPECT_TRUE(DbRef<TsFwProfile2d>(brk, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection));
    TsRnInput::instance().clear();
}

// A base view turned by a cut line of two legs: the aligned factory orients it as the
// offset factory does and cuts it as an aligned section; with no parent view the
// section's cut normal stands on the cut line's sketch normal.
TEST(SectionFactories, ABaseViewTurnedByACutLineOfTwoLegsIsCutAsAnAlignedSection)
{
    SectionViewFixture f;
    static const bool registered = (TsFwBaseViewOr::desc(), TsFwBaseViewOrientOffset::desc(),
                                    TsFwAlignedSection::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId legs = f.cutLine({{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}});
    TsFwAlignedSectionFactory aligned;
    TsDbObjectId orientation;
    EXPECT_EQ(aligned.makeBaseViewOrientation(TsDbObjectId(), orientation), -5002) << "nothing picked";
    aligned.setBaseViewPick(legs, {std::nan(""), 0, 0});
    EXPECT_EQ(aligned.makeBaseViewOrientation(TsDbObjectId(), orientation), -5001);
    aligned.setBaseViewPick(legs, {0, -1, 0});
    ASSERT_EQ(aligned.makeBaseViewOrientation(TsDbObjectId(), orientation), 5100);
    {
        DbRef<TsFwBaseViewOrientOffset> o(orientation, TsDb::kForRead);
        ASSERT_TRUE(o.isOpen());
        EXPECT_EQ(o->getProfileRef(), legs);
    }
    const TsDbObjectId base = f.view<TsKdBaseView>();
    {
        DbRef<TsKdDwgView> v(base, TsDb::kForWrite);
        v->setViewOrientation(orientation);
    }
    const TsDbObjectId section = aligned.makeSectionInteractively(base, 0, false);
    ASSERT_FALSE(section.isNull());
    {
        DbRef<TsFwAlignedSection> s(section, TsDb::kForRead);
        ASSERT_TRUE(s.isOpen());
        EXPECT_EQ(s->link().profile, legs);
        EXPECT_TRUE(s->getSectionNormal({-5, 0, 0}).isParallelTo({0, 1, 0})) << "sketch normal z across the first leg";
        EXPECT_TRUE(s->getSectionNormal({0, 5, 0}).isParallelTo({1, 0, 0}));
    }
    EXPECT_TRUE(DbRef<TsFwProfile2d>(legs, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection));
    // A cut line of one segment is no aligned cut line: nothing made, nothing taken.
    const TsDbObjectId one = f.cutLine({{0, 0, 0}, {10, 0, 0}}, "OneSegment");
    aligned.setBaseViewPick(one, {0, -1, 0});
    ASSERT_EQ(aligned.makeBaseViewOrientation(TsDbObjectId(), orientation), 5100);
    const TsDbObjectId other = f.view<TsKdBaseView>();
    {
        DbRef<TsKdDwgView> v(other, TsDb::kForWrite);
        v->setViewOrientation(orientation);
    }
    EXPECT_TRUE(aligned.makeSectionInteractively(other, 0, false).isNull());
    EXPECT_FALSE(DbRef<TsFwProfile2d>(one, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection));
}

// The direction question: each Flip turns the arrow round, Enter accepts; a cancel
// answers 5014; the space the question found is current again afterwards.
TEST(SectionPicks, TheDirectionIsFlippedUntilAcceptedInModelSpace)
{
    struct Row {
        std::vector<std::string> answers;
        int result;
        bool flipped;
    } rows[] = {{{""}, 0, false}, {{"Flip", ""}, 0, true}, {{"Flip", "F", "Flip", ""}, 0, true},
                {{"Flip", "Sideways", ""}, 0, true}, {{"Flip"}, 5014, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answers.size());
        TsRnInput::instance().clear();
        for (const std::string& a : r.answers)
            TsRnInput::instance().push(a);
        tskdSetInModelSpace(false);
        tskdClearSpaceCalls();
        TsGeVector3d d(0, 1, 0);
        bool flipped = !r.flipped;
        EXPECT_EQ(FwSections::promptFlipDirection({1, 2, 3}, d, flipped), r.result);
        EXPECT_EQ(flipped, r.flipped);
        EXPECT_TRUE(d.isEqualTo(r.flipped ? TsGeVector3d(0, -1, 0) : TsGeVector3d(0, 1, 0)));
        EXPECT_FALSE(tskdInModelSpace()) << "the drawing is current again";
        ASSERT_FALSE(tskdSpaceCalls().empty());
        EXPECT_EQ(tskdSpaceCalls().front(), "ToModelSpace");
    }
    TsRnInput::instance().clear();
    tskdSetInModelSpace(true);
}

// A cut line's question shows an arrow at each end, drawn again together at each flip
// and all gone afterwards; no point to show one at is refused before anything is asked.
TEST(SectionPicks, TheDirectionQuestionOfACutLineShowsAnArrowAtEachEnd)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    display.reset();
    TsRnInput::instance().clear();
    for (const char* a : {"Flip", ""})
        TsRnInput::instance().push(a);
    const std::vector<TsGePoint3d> ends{{0, 0, 0}, {10, 0, 0}};
    TsGeVector3d d(0, 1, 0);
    bool flipped = false;
    EXPECT_EQ(FwSections::promptFlipDirection(ends, d, flipped), 0);
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(d.isEqualTo(TsGeVector3d(0, -1, 0)));
    int shown = 0;
    for (const std::string& e : display.events())
        shown += e == "graphics arrows 2 colour -1";
    EXPECT_EQ(shown, 2) << "both arrows, before and after the flip";
    EXPECT_TRUE(display.transients().empty()) << "no arrow is left on the screen";

    display.reset();
    TsRnInput::instance().push("Flip");
    EXPECT_EQ(FwSections::promptFlipDirection(std::span<const TsGePoint3d>(), d, flipped), -5001);
    EXPECT_FALSE(flipped);
    EXPECT_TRUE(d.isEqualTo(TsGeVector3d(0, -1, 0)));
    EXPECT_TRUE(display.events().empty()) << "nothing drawn or asked";
    TsRnInput::instance().clear();
    display.reset();
}

// The work-plane pick through the toolkit's temporary command: Enter before a pick
// is "nothing chosen" (5000) and a cancel is a cancel (-5002); either way nothing is
// chosen and the drawing space that was current is current again.
TEST(SectionPicks, AWorkPlaneNotChosenLeavesNothingAndTheSpaceAsItWas)
{
    const struct {
        const char* answer;
        int result;
    } cases[] = {{"", 5000}, {"^C", -5002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TsRnInput::instance().clear();
        TsRnInput::instance().push(c.answer);
        tskdSetInModelSpace(false);
        tskdClearSpaceCalls();
        TsDbObjectId plane;
        TsGePoint3d at(1, 2, 3);
        TsGeVector3d n(0, 0, 1);
        EXPECT_EQ(FwSections::chooseWorkPlaneInView("\nSelect a work plane: ", TsDbObjectId(), {0, 1, 0}, nullptr,
                                                    plane, at, n),
                  c.result);
        EXPECT_TRUE(plane.isNull());
        EXPECT_TRUE(at.isEqualTo({1, 2, 3}) && n.isEqualTo({0, 0, 1})) << "the outputs untouched";
        EXPECT_FALSE(tskdInModelSpace());
        ASSERT_FALSE(tskdSpaceCalls().empty());
        EXPECT_EQ(tskdSpaceCalls().front(), "ToModelSpace");
    }
    TsRnInput::instance().clear();
    tskdSetInModelSpace(true);
}

// The cut-line polyline through the toolkit's temporary command: a point picks the
// polyline passing under it or beside it within the pick box, looking past a line
// that lies nearer; a point beside nothing is refused and asked again; Enter is
// "nothing chosen", a cancel a cancel; a polyline the check refuses is asked again.
// An old-style polyline is checked as a lightweight one under its handle and put
// back when refused.
TEST(SectionPicks, APolylineIsFoundUnderAPointThroughTheToolkit)
{
    SectionViewFixture f;
    // The pick box in drawing units: PICKBOX pixels of the screen's height in the view.
    const TsRnSysVars& vars = TsRnSysVars::instance();
    const TsRnSysVars::Var* screen = vars.find("SCREENSIZE");
    ASSERT_NE(screen, nullptr);
    const double box = vars.getInt("PICKBOX", 3) * vars.getReal("VIEWSIZE", 10.0) / screen->value.point[1];
    ASSERT_TRUE(box > 0 && std::isfinite(box));
    auto* drawn = new TsDbPolyline(0);
    drawn->addVertexAt(0, {90, 60});
    drawn->addVertexAt(1, {120, 60});
    const TsDbObjectId pline = addToModelSpace(f.db, drawn);
    // A line across the polyline at x = 105: nearer a point just beside the crossing.
    addToModelSpace(f.db, new TsDbLine({105, 55, 0}, {105, 65, 0}));
    const auto at = [](double x, double y) { return std::to_string(x) + "," + std::to_string(y); };

    const struct {
        const char* label;
        std::vector<std::string> answers;
        int refusals; // of the check, before the last answer
        int result;
        bool toldNothingThere;
    } cases[] = {
        {"on it", {at(100, 60)}, 0, 5100, false},
        {"beside it within the box", {at(100, 60 + 0.6 * box)}, 0, 5100, false},
        {"past a nearer line", {at(105 + 0.2 * box, 60 + 0.6 * box)}, 0, 5100, false},
        {"off it, then Enter", {at(100, 60 + 3 * box), ""}, 0, 5000, true},
        {"off it, then cancel", {at(100, 60 + 3 * box), "^C"}, 0, -5002, true},
        {"refused by the check, then on it", {at(100, 60), at(110, 60)}, 1, 5100, false},
        {"a point not finite, then Enter", {"nan,60", "1e300,60", ""}, 0, 5000, false},
        {"Enter", {""}, 0, 5000, false},
        {"cancel", {"^C"}, 0, -5002, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TsRnInput::instance().clear();
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        TsRnOutput::instance().clear();
        int checked = 0;
        TsDbObjectId polyline = f.part; // cleared by every call
        const int result = FwSections::selectCutLineInView(
            [&](const TsDbObjectId& p) {
                EXPECT_EQ(p, pline);
                return ++checked <= c.refusals ? Fw::eBadInput : Fw::eOk;
            },
            polyline);
        EXPECT_EQ(result, c.result) << TsRnOutput::instance().text();
        EXPECT_EQ(polyline, c.result == 5100 ? pline : TsDbObjectId());
        EXPECT_EQ(checked, c.refusals + (c.result == 5100 ? 1 : 0));
        EXPECT_EQ(TsRnOutput::instance().text().find("No polyline lies at that point") !=
                      std::string::npos,
                  c.toldNothingThere);
    }

    // An old-style polyline keeps its handle as a lightweight one; refused, it is
    // old-style again.
    std::vector<TsGePoint3d> corners{{90, 80, 0}, {120, 80, 0}};
    const TsDbObjectId old = addToModelSpace(f.db, new TsDb2dPolyline(TsDb::k2dSimplePoly, corners));
    const TsDbHandle handle = old.handle();
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        TsRnInput::instance().clear();
        TsRnInput::instance().push(at(100, 80));
        TsRnInput::instance().push("^C");
        TsDbObjectId polyline;
        const int result = FwSections::selectCutLineInView(
            [&](const TsDbObjectId& p) {
                EXPECT_TRUE(DbRef<TsDbPolyline>(p, TsDb::kForRead).isOpen()) << "checked as a lightweight one";
                return accept ? Fw::eOk : Fw::eBadInput;
            },
            polyline);
        EXPECT_EQ(result, accept ? 5100 : -5002);
        TsDbObjectId now;
        ASSERT_EQ(f.db->getTsDbObjectId(now, false, handle), Tsrn::eOk);
        EXPECT_EQ(DbRef<TsDbPolyline>(now, TsDb::kForRead).isOpen(), accept);
        EXPECT_EQ(DbRef<TsDb2dPolyline>(now, TsDb::kForRead).isOpen(), !accept);
        if (accept)
            EXPECT_EQ(polyline, now);
    }
    TsRnInput::instance().clear();
}

TEST(BreakoutTool, TwoLoopsMakeOneToolWhoseSideFacesKnowTheirEdge)
{
    // Two squares in the plane z = 0, laid on the depth plane z = 2 and swept up 10.
    BODY* a = wire({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    BODY* b = wire({{10, 0, 0}, {14, 0, 0}, {14, 4, 0}, {10, 4, 0}, {10, 0, 0}});
    ASSERT_TRUE(api_unite_wires(b, a).ok());
    std::string why;
    BODY* tool = FwProfile::breakoutTool(a, {0, 0, 2}, {0, 0, 1}, {0, 0, 10}, why);
    ASSERT_NE(tool, nullptr) << why;
    mass_props m;
    ASSERT_TRUE(api_body_mass_pr(tool, m).ok());
    EXPECT_NEAR(m.volume, 2 * 4 * 4 * 10, 1e-6);
    std::map<int, int> tags;
    for (ENTITY* e : tool->entities(GK_FACE)) {
        const int index = FwProfile::breakoutFaceIndex(static_cast<FACE*>(e));
        ++tags[index];
        unit_vector n;
        ASSERT_TRUE(planar_face_normal(static_cast<FACE*>(e), n));
        if (index == 8)
            EXPECT_NEAR(std::fabs(n.z()), 1, 1e-9) << "the caps carry N";
        else
            EXPECT_NEAR(n.z(), 0, 1e-9) << "side face " << index;
    }
    EXPECT_EQ(tags.size(), 9u);
    EXPECT_EQ(tags[8], 4) << "two caps a loop";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tags[i], 1) << "edge " << i;
    // The caps start on the depth plane.
    EXPECT_NEAR(tool->bound().low().z(), 2, 1e-9);
    api_del_entity(tool);
    api_del_entity(a);

    // A loop that crosses itself cannot be covered: no tool, and why.
    BODY* bow = wire({{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 0}});
    EXPECT_EQ(FwProfile::breakoutTool(bow, {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, why), nullptr);
    EXPECT_EQ(why, "a loop of the break line cannot be covered");
    api_del_entity(bow);
    BODY* square = wire({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    EXPECT_EQ(FwProfile::breakoutTool(square, {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, why), nullptr);
    EXPECT_EQ(why, "the depth plane is parallel to the view direction");
    api_del_entity(square);
}

TEST(BreakoutTool, ASectionWithoutABreakLineCutsNothing)
{
    SectionViewFixture f;
    TsFwBreakoutSection section;
    section.setDepth({0, 0, 0}, {0, 0, 1}, {0, 0, 1});
    BODY* block = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, block).ok());
    std::vector<BODY*> blanks{block};
    std::string why;
    TsKdDwgView view;
    EXPECT_EQ(section.applyToolBodiesToBlankBodies(view, blanks, why), TsKdSection::kCutFailed);
    EXPECT_EQ(why, "the break line gives no wire");
    mass_props m;
    ASSERT_TRUE(api_body_mass_pr(block, m).ok());
    EXPECT_NEAR(m.volume, 1000, 1e-9) << "the blank is as it was";
    api_del_entity(block);
}

// A base view looking along a direction at a cut line's sketch: the direction's
// code in the sketch axes, the orientation each code gives, and its following the
// sketch once the sketch turns (the code stays).
TEST(BaseViewOrientation, TheDirectionsCodeAndTheOrientationFollowTheSketch)
{
    SectionViewFixture f;
    static const bool registered =
        (TsFwBaseViewOr::desc(), TsFwBaseViewOrientOffset::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId cut = f.cutLine({{0, 0, 0}, {10, 0, 0}});
    // The sketch stands away from the origin: the view still turns about it.
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->setLocalToWorldTrans(TsGeMatrix3d::translation({5, 6, 7})), Tsrn::eOk);
    }
    struct Row {
        TsGeVector3d direction;
        int code;
        TsGeVector3d x, y;
    } rows[] = {
        {{1, 0, 0}, 0, {0, 0, -1}, {0, 1, 0}},  {{-2, 0, 0}, 2, {0, 0, 1}, {0, 1, 0}},
        {{0, 0.5, 0}, 3, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, 1, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, 1, {1, 0, 0}, {0, 0, 1}},    {{1, 1, 0}, 1, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Row& r : rows) {
        TsFwBaseViewOrientOffset o(cut, r.direction);
        EXPECT_EQ(o.axisDirection(), r.code) << r.direction.x << "," << r.direction.y << "," << r.direction.z;
        TsGePoint3d origin;
        TsGeVector3d x, y, z;
        o.orientation().getCoordSystem(origin, x, y, z);
        EXPECT_TRUE(x.isEqualTo(r.x) && y.isEqualTo(r.y)) << "code " << r.code;
        EXPECT_TRUE(origin.isEqualTo(TsGePoint3d::kOrigin));
        TsGeVector3d n;
        o.getPlane(origin, n);
        EXPECT_TRUE(origin.isEqualTo(TsGePoint3d::kOrigin) && n.isEqualTo(x.crossProduct(y)));
        EXPECT_EQ(o.getProfileRef(), cut);
    }
    // Filed and read back: the code and the cut line; the matrix is the sketch's again after update.
    TsDbObjectId id;
    {
        auto* o = new TsFwBaseViewOrientOffset(cut, {1, 0, 0});
        ASSERT_EQ(f.db->addTsDbObject(id, o), Tsrn::eOk);
        o->close();
    }
    // The drawing views may not turn it.
    {
        DbRef<TsFwBaseViewOrientOffset> o(id, TsDb::kForWrite);
        o->setAxisDirection(TsKdBaseViewOr::kAxisDir3);
        o->reversePlaneNormal();
        EXPECT_EQ(o->axisDirection(), 0);
        EXPECT_FALSE(o->planeNormalReversed());
    }
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->setLocalToWorldTrans(TsGeMatrix3d::rotation(M_PI / 2, {0, 0, 1})), Tsrn::eOk);
    }
    DbRef<TsFwBaseViewOrientOffset> o(id, TsDb::kForWrite);
    EXPECT_TRUE(o->update(TsDbObjectId()));
    TsGePoint3d origin;
    TsGeVector3d x, y, z;
    o->orientation().getCoordSystem(origin, x, y, z);
    EXPECT_EQ(o->axisDirection(), 0);
    EXPECT_TRUE(x.isEqualTo({0, 0, -1}) && y.isEqualTo({-1, 0, 0})) << "the sketch's Y turned to -x";
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(o->dwgOutFields(&out), Tsrn::eOk);
    TsFwBaseViewOrientOffset back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.axisDirection(), 0);
    EXPECT_EQ(back.getProfileRef(), cut);
    EXPECT_TRUE(back.orientation().isEqualTo(o->orientation()));
    o.release();
    // A cut line gone leaves the orientation as it was; update still answers true.
    {
        DbRef<TsDbObject> c(cut, TsDb::kForWrite);
        ASSERT_EQ(c->erase(), Tsrn::eOk);
    }
    DbRef<TsFwBaseViewOrientOffset> after(id, TsDb::kForWrite);
    const TsGeMatrix3d before = after->orientation();
    EXPECT_TRUE(after->update(TsDbObjectId()));
    EXPECT_TRUE(after->orientation().isEqualTo(before));
}

// A section along a polyline drawn over its parent view (at half scale, shifted by
// 100,50 on the sheet): the polyline becomes the section's paper-space cut line
// (hidden), the section its owner; editing the section's symbol gives the polyline
// back; erasing the section view takes the section, its cut line and its symbol.
// A section that cannot be made leaves nothing and shows the polyline again.
TEST(PSCutlineSection, MadeAlongAPolylineEditedThroughItsSymbolAndErasedWithItsView)
{
    SectionViewFixture f;
    static const bool registered = (TsFwPSCutline::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId parent = f.listedView<TsKdBaseView>(), view = f.listedView<TsKdOrthoView>();
    {
        DbRef<TsKdDwgView> p(parent, TsDb::kForWrite);
        p->setModelToPaper(TsGeMatrix3d::translation({100, 50, 0}) * TsGeMatrix3d::scaling(0.5));
        DbRef<TsKdDwgView> v(view, TsDb::kForWrite);
        v->setParentView(parent);
        v->setViewDirection({0, 1, 0});
    }
    const auto polyline = [&](const std::vector<TsGePoint2d>& points) {
        auto* p = new TsDbPolyline(0);
        for (unsigned i = 0; i < points.size(); ++i)
            EXPECT_EQ(p->addVertexAt(i, points[i]), Tsrn::eOk);
        return addToModelSpace(f.db, p);
    };
    const auto visible = [](const TsDbObjectId& id) {
        return DbRef<TsDbEntity>(id, TsDb::kForRead)->visibility() == TsDb::kVisible;
    };
    const TsFwPartInstance instance(DbRef<TsFwPart>(f.part));
    const auto offset = [&](const TsDbObjectId& ps) {
        return static_cast<TsKdSection*>(new TsFwOffsetSection(view, ps, 0, instance));
    };

    // Drawn left to right the section looks up the sheet.
    const TsDbObjectId refused = polyline({{90, 60}, {120, 60}});
    EXPECT_TRUE(FwSections::polylineSectionDirection(refused).isEqualTo({0, 1, 0}));
    EXPECT_TRUE(FwSections::makePSCutlineSection(view, new TsFwPSCutline(refused), [](const TsDbObjectId&) {
                    return static_cast<TsKdSection*>(nullptr);
                }).isNull());
    EXPECT_TRUE(visible(refused)) << "the polyline shows again";

    const TsDbObjectId pline = polyline({{90, 60}, {120, 60}});
    const TsDbObjectId id = FwSections::makePSCutlineSection(view, new TsFwPSCutline(pline), offset);
    ASSERT_FALSE(id.isNull());
    EXPECT_FALSE(visible(pline)) << "the cut line stands for the polyline";
    TsDbObjectId ps;
    {
        DbRef<TsFwOffsetSection> s(id, TsDb::kForRead);
        ps = s->link().psCutline;
        EXPECT_EQ(DbRef<TsFwPSCutline>(ps, TsDb::kForRead)->owningSection(), id);
        EXPECT_TRUE(s->hasValidCutline());
        BODY* wire = s->getCutLineWireBody();
        ASSERT_NE(wire, nullptr);
        const std::vector<TsGePoint3d> points = tskdWirePoints(wire);
        api_del_entity(wire);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_TRUE(points[0].isEqualTo({-20, 20, 0}) && points[1].isEqualTo({40, 20, 0})) << "back in model space";
    }
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForWrite);
        v->setSection(id);
        v->setNeedsUpdate(false);
    }

    // The symbol's edit goes to the section; a symbol of no section view is edited the standard way.
    const TsDbObjectId symbol = addToModelSpace(f.db, new TsDbCircle(TsGePoint3d(0, 0, 0), {0, 0, 1}, 1));
    const TsDbObjectId loose = addToModelSpace(f.db, new TsDbCircle(TsGePoint3d(5, 0, 0), {0, 0, 1}, 1));
    {
        DbRef<TsKdSection> s(id, TsDb::kForWrite);
        s->setSectionSymbol(symbol);
    }
    int standard = 0;
    const TsFwSectionSymEdit edit([&](const TsDbObjectId&) { return ++standard, false; });
    EXPECT_EQ(TsFwSectionSymEdit::sectionViewId(symbol), view);
    EXPECT_TRUE(edit.editSymbol(symbol));
    EXPECT_EQ(standard, 0) << "the section took the edit over";
    EXPECT_TRUE(visible(pline));
    EXPECT_FALSE(visible(symbol));
    EXPECT_TRUE(DbRef<TsKdDwgView>(view, TsDb::kForRead)->needsUpdate());
    EXPECT_FALSE(edit.editSymbol(loose));
    EXPECT_EQ(standard, 1);

    // The section view goes, and all that was its section's with it.
    {
        DbRef<TsDbObject> v(view, TsDb::kForWrite);
        ASSERT_EQ(v->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(id.isErased());
    EXPECT_TRUE(ps.isErased());
    EXPECT_TRUE(symbol.isErased());
    EXPECT_FALSE(parent.isErased());
}

// A section along a cut line of the part: its symbol's edit changes nothing and
// still stops the standard edit; erasing its view lets the cut line go.
TEST(PSCutlineSection, ASectionAlongACutLineKeepsItsSymbolAndLetsTheCutLineGoWithItsView)
{
    SectionViewFixture f;
    const TsDbObjectId cut = f.cutLine({{0, 0, 0}, {10, 0, 0}});
    const TsDbObjectId base = f.listedView<TsKdBaseView>();
    TsDbObjectId id;
    {
        auto* s = new TsFwOffsetSection(base, TsDbObjectId(), 0, TsFwPartInstance(DbRef<TsFwPart>(f.part)));
        ASSERT_EQ(f.db->addTsDbObject(id, s), Tsrn::eOk);
        s->setProfile(cut);
        s->close();
        DbRef<TsFwCutLine> c(cut, TsDb::kForWrite);
        c->addReference();
        c->setFlagBitOn(FwProfile::kUsedBySection);
    }
    {
        DbRef<TsKdDwgView> v(base, TsDb::kForWrite);
        v->setSection(id);
    }
    const TsDbObjectId symbol = addToModelSpace(f.db, new TsDbCircle(TsGePoint3d(0, 0, 0), {0, 0, 1}, 1));
    {
        DbRef<TsKdSection> s(id, TsDb::kForWrite);
        s->setSectionSymbol(symbol);
    }
    int standard = 0;
    EXPECT_TRUE(TsFwSectionSymEdit([&](const TsDbObjectId&) { return ++standard, true; }).editSymbol(symbol));
    EXPECT_EQ(standard, 0);
    EXPECT_EQ(DbRef<TsDbEntity>(symbol, TsDb::kForRead)->visibility(), TsDb::kVisible);
    EXPECT_TRUE(DbRef<TsFwProfile2d>(cut, TsDb::kForRead)->isFlagBitOn(FwProfile::kUsedBySection));
    EXPECT_EQ(DbRef<TsFwCutLine>(cut, TsDb::kForRead)->referenceCount(), 1u);
    {
        DbRef<TsDbObject> v(base, TsDb::kForWrite);
        ASSERT_EQ(v->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(id.isErased());
    EXPECT_TRUE(symbol.isErased());
    EXPECT_TRUE(cut.isErased() || DbRef<TsFwCutLine>(cut, TsDb::kForRead)->referenceCount() == 0u)
        << "the cut line lost its section's use";
}

} // namespace
