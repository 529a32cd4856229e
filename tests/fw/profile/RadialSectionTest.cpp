// Radial sections: the rotation that turns the cut into the view and the centre of a
// cut line across the part's box (tables), the cut of a real disc in a derived view
// (the cut face lands in the view plane) and in a base view (not turned), the 7000
// and -5001 rows of the plain section that has no line, the symbol's quadrant table,
// the filing of the variants, the part path, and the factory's refusals.
#include "ProfileTestSupport.h"

#include "drawing/sections/FwRadialSectionFactory.h"
#include "drawing/sections/FwRadialSymbol.h"
#include "drawing/sections/FwSectionFactories.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwRadialSection.h"
#include "profile/TsFwRadialSectionCutLine.h"
#include "profile/TsFwRadialSectionWorkplane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/primitives.h>
#include <gkrbridge/gkrbridge.h>
#include <kd/TsKdBaseViewOr.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSectionCut.h>
#include <kd/TsKdViews.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Fed into normals, centres and line ends to check that the code under test turns them down
// instead of computing with them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Adds a disc in the database and views of it to the sketch fixture. disc() has to run before
// front(), because front() projects from the top view that disc() creates. Tests that only file,
// clone or list paths skip disc() and leave top at its default id.
struct RadialFixture : ProfileFixture {
    TsDbObjectId solid, top;
    RadialFixture()
    {
        // The base constructor has already built the hierarchy once, so it is built again here
        // after the descriptors of the section classes have been requested.
        static const bool registered =
            (TsFwCutLine::desc(), TsFwDatumPlaneAbs::desc(), TsFwRadialSection::desc(), TsFwRadialSectionCutLine::desc(),
             TsFwRadialSectionWorkplane::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        gkrbridge_install_host_hooks();
    }
    // A disc of the radius about the z axis, z 0..10, in a top view looking down.
    void disc(double radius)
    {
        // The ASSERTs need a void function and leave only disc() when they fail; the calling test
        // carries on.
        BODY* b = nullptr;
        ASSERT_TRUE(make_cylinder(10, radius, radius, b).ok());
        // The cylinder is made centred on the origin, z -5..5, so moving it up by 5 gives z 0..10.
        ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(0, 0, 5))).ok());
        // Works the transform into the geometry, so that coordinates read from the body's edges
        // are already world coordinates.
        ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
        auto* s = new TsDb3dSolid;
        ASSERT_EQ(s->setBody(b), Tsrn::eOk);
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(ms->appendEntityObject(solid, s), Tsrn::eOk);
        // Both objects are closed before the view is made, which takes the solid by its id.
        ms->close();
        s->close();
        std::string why;
        // The sheet position (150, 200) is built into the end points the symbol test expects, so
        // the two must change together.
        ASSERT_EQ(tskdCreateBaseView(db, solid, {0, 0, -1}, 1, {150, 200, 0}, db->paperSpaceId(), {}, top, why),
                  TsMe::eOk)
            << why;
    }
    TsDbObjectId cutLine(const std::vector<TsGePoint3d>& points)
    {
        // Two points give an open chain of point, line, point. The coordinates are sketch
        // coordinates, which equal world coordinates here because the fixture's plane is not
        // placed.
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain(points))};
        return addFeature(new TsFwCutLine(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), "Cut1");
    }
    // A front view below the top view (looking along +y), not yet cut.
    TsDbObjectId front()
    {
        TsDbObjectId view;
        std::string why;
        // The sheet x of 150 matches the top view's, which keeps the two views aligned. EXPECT is
        // used because a function returning a value cannot hold an ASSERT.
        EXPECT_EQ(tskdCreateSectionView(top, {0, 1, 0}, {150, 80, 0}, view, why), TsMe::eOk) << why;
        return view;
    }
    TsDbObjectId add(TsKdSection* s)
    {
        TsDbObjectId id;
        // The section is still open after it is added; closing it lets the tests open it again by
        // id, for read or for write.
        EXPECT_EQ(db->addTsDbObject(id, s), Tsrn::eOk);
        s->close();
        return id;
    }
    // An instance of the part alone, with no block references leading to it.
    TsFwPartInstance instance() const { return TsFwPartInstance(DbRef<TsFwPart>(part)); }
};

TEST(RadialCut, TheRotationTurnsTheNormalOntoTheViewAboutTheCentre)
{
    // The front view looks along +y, so its z axis, which points at the viewer, is -y.
    const TsGeVector3d z(0, -1, 0);
    // The centre lies off the origin, so a rotation wrongly taken about the origin would fail the
    // check that p stays put.
    const TsGePoint3d p(3, 4, 5);
    const double r = 1 / std::sqrt(2.0);
    struct Case {
        const char* name;
        TsGeVector3d n;
        double angle;
    };
    // The angle is the one between n and z. For (r, -r, 0) the dot product with (0, -1, 0) is r =
    // 0.7071, which is cos(pi/4).
    const Case cases[] = {
        {"already facing the viewer", {0, -1, 0}, 0},
        {"45 degrees about z", {r, -r, 0}, kPi / 4},
        {"square to the view", {1, 0, 0}, kPi / 2},
        {"tilted out of the sheet", {0, -r, r}, kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsGeMatrix3d m;
        ASSERT_TRUE(FwProfile::radialRotation(c.n, z, p, m));
        EXPECT_TRUE((m * c.n).isEqualTo(z)) << "the normal is turned onto the view's z";
        EXPECT_TRUE((m * p).isEqualTo(p)) << "about the centre";
        // The turn is by the angle between them: a vector square to both keeps its length and place.
        const TsGeVector3d side = c.n.crossProduct(z);
        // With n already on z the cross product is zero and there is no axis to check.
        if (side.length() > 1e-9)
            EXPECT_TRUE((m * side).isEqualTo(side));
        // Since m turns n onto z, this product is z with n, the cosine of the angle: 0 for (1, 0,
        // 0), which is a quarter turn.
        EXPECT_NEAR((m * c.n).dotProduct(c.n), std::cos(c.angle), 1e-12);
    }
    TsGeMatrix3d m;
    // A normal that is no number or has no length, or a centre that is no number, gets no
    // rotation.
    EXPECT_FALSE(FwProfile::radialRotation({kNaN, 0, 0}, z, p, m));
    EXPECT_FALSE(FwProfile::radialRotation({0, 0, 0}, z, p, m));
    EXPECT_FALSE(FwProfile::radialRotation({1, 0, 0}, z, {kNaN, 0, 0}, m));
    // For opposite vectors the cross product is zero and names no axis, yet a rotation has to come
    // out.
    ASSERT_TRUE(FwProfile::radialRotation({0, 1, 0}, z, p, m)) << "opposite: a half turn";
    EXPECT_TRUE((m * TsGeVector3d(0, 1, 0)).isEqualTo(z));
}

TEST(RadialCut, TheCentreIsTheMiddleOfTheCutAcrossTheBox)
{
    const TsGePoint3d lo(-50, -50, 0), hi(50, 50, 10);
    // The cut plane holds both the segment and this direction, so the segment's own height does
    // not matter: drawn at z = 40, it still gives a centre at z = 5, half of 0..10.
    const TsGeVector3d down(0, 0, -1);
    struct Case {
        const char* name;
        TsGePoint3d a, b;
        // Status 0 comes with a centre, 7000 without one. The tell flag is expected to be set for
        // a segment that misses the box or is no proper segment, but not for one that crosses the
        // boundary once.
        int status;
        bool tell;
        TsGePoint3d centre;
    };
    // At y = 20 the line enters the box at x = -50 and leaves at x = 50, so the middle is x = 0;
    // with z from 0 to 10 the centre is (0, 20, 5).
    const Case cases[] = {
        // Through two corners: each corner touches three faces and counts once.
        {"diagonal through the corners", {-80, -80, 0}, {80, 80, 0}, 0, false, {0, 0, 5}},
        {"across at y = 20", {-80, 20, 0}, {80, 20, 0}, 0, false, {0, 20, 5}},
        {"drawn backwards and high", {80, 20, 40}, {-80, 20, 40}, 0, false, {0, 20, 5}},
        {"beside the box", {100, -80, 0}, {100, 80, 0}, 7000, true, {}},
        {"ending inside: one crossing", {-80, 0, 0}, {0, 0, 0}, 7000, false, {}},
        {"no length", {1, 1, 0}, {1, 1, 0}, 7000, true, {}},
        {"not a number", {kNaN, 0, 0}, {80, 0, 0}, 7000, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsGePoint3d centre;
        // Starts as the opposite of the expected value, so a function that never writes the flag
        // fails.
        bool tell = !c.tell;
        EXPECT_EQ(FwProfile::segmentCentreInBox(c.a, c.b, lo, hi, down, centre, tell), c.status);
        EXPECT_EQ(tell, c.tell);
        // The centre is compared on success only, as the 7000 rows define none.
        if (c.status == 0)
            EXPECT_TRUE(centre.isEqualTo(c.centre)) << centre.x << "," << centre.y << "," << centre.z;
    }
}

TEST(RadialCut, ADerivedViewShowsTheCutTurnedIntoItsPlane)
{
    RadialFixture f;
    f.disc(50);
    const TsDbObjectId view = f.front();
    // The line runs well past the disc's radius of 50 at both ends, so the cut takes the full
    // diameter. It crosses the box of -50..50 from corner to corner, with its middle at (0, 0, 5).
    const TsDbObjectId cut = f.cutLine({{-80, -80, 0}, {80, 80, 0}});
    const double r = 1 / std::sqrt(2.0);
    const TsDbObjectId section =
        f.add(new TsFwRadialSectionCutLine(view, cut, 0, {r, -r, 0}, false, {}, f.instance()));
    std::string why;
    // The rotation read further down is worked out during this call, so it has to come before the
    // checks on the section.
    ASSERT_EQ(tskdSectionView(view, section, why), TsMe::eOk) << why;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        EXPECT_EQ(v->sectionNote(), "");
        EXPECT_EQ(v->hatchRegions(), 1);
        EXPECT_NEAR(v->hatchArea(), 100 * 10, 1e-6) << "the whole diameter by the thickness";
    }
    DbRef<TsFwRadialSection> s(section, TsDb::kForRead);
    ASSERT_TRUE(s->sectionRotationValid());
    // The turn is about a vertical axis through (0, 0, 5), by 45 degrees from (r, -r, 0) to (0,
    // -1, 0).
    const TsGeMatrix3d m = s->getSectionRotation(TsGePoint3d());
    EXPECT_TRUE((m * TsGePoint3d(0, 0, 5)).isEqualTo({0, 0, 5})) << "about the middle of the cut";
    EXPECT_TRUE((m * s->sectionNormal()).isEqualTo({0, -1, 0}));

    // The cut faces of the turned copy lie in one plane square to the view, within 1e-9.
    BODY* copy = nullptr;
    {
        DbRef<TsDbEntity> e(f.solid, TsDb::kForRead);
        // The cut changes the bodies it is given, so it gets a copy and the solid in the database
        // stays whole. The inner braces close the solid as soon as the copy is made.
        ASSERT_TRUE(api_copy_body(const_cast<BODY*>(static_cast<const BODY*>(
                                      static_cast<TsDb3dSolid*>(e.get())->body())),
                                  copy)
                        .ok());
    }
    std::vector<BODY*> blanks{copy};
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    // 0 means the cut went through. The copy is cut and turned in place, so the faces are read
    // from the same pointer afterwards.
    ASSERT_EQ(s->applyToolBodiesToBlankBodies(*v.get(), blanks, why), 0) << why;
    int cutFaces = 0;
    for (ENTITY* e : copy->entities(GK_FACE)) {
        auto* face = static_cast<FACE*>(e);
        // The disc's own faces are left out; just those made by the cut have to face the viewer.
        if (!tskdIsCutFace(face))
            continue;
        ++cutFaces;
        unit_vector n;
        ASSERT_TRUE(planar_face_normal(face, n));
        // A face normal points out of the material, so -1 in y means that the cut face looks at
        // the viewer of the front view.
        EXPECT_NEAR(n.y(), -1, 1e-9);
        for (LOOP* l = face->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges())
                EXPECT_NEAR(c->edge()->start_pos().y(), 0, 1e-9);
    }
    EXPECT_EQ(cutFaces, 1);
    // The copy was never added to the database, so the test deletes it itself.
    api_del_entity(copy);
    // The part itself is not cut.
    DbRef<TsDbEntity> e(f.solid, TsDb::kForRead);
    mass_props mp;
    ASSERT_TRUE(api_body_mass_pr(const_cast<BODY*>(static_cast<const BODY*>(static_cast<TsDb3dSolid*>(e.get())->body())),
                                 mp)
                    .ok());
    EXPECT_NEAR(mp.volume, kPi * 2500 * 10, 1e-4);
}

TEST(RadialCut, AGivenCentreIsWhatTheCutTurnsAbout)
{
    RadialFixture f;
    f.disc(50);
    const TsDbObjectId view = f.front();
    const TsDbObjectId cut = f.cutLine({{-80, -80, 0}, {80, 80, 0}});
    const double r = 1 / std::sqrt(2.0);
    // (10, 10, 5) lies on the cut line but away from its middle, so a given centre and a computed
    // one lead to different rotations.
    const TsDbObjectId section =
        f.add(new TsFwRadialSectionCutLine(view, cut, 0, {r, -r, 0}, true, {10, 10, 5}, f.instance()));
    std::string why;
    ASSERT_EQ(tskdSectionView(view, section, why), TsMe::eOk) << why;
    DbRef<TsFwRadialSection> s(section, TsDb::kForRead);
    ASSERT_TRUE(s->sectionRotationValid());
    EXPECT_TRUE((s->getSectionRotation(TsGePoint3d()) * TsGePoint3d(10, 10, 5)).isEqualTo({10, 10, 5}));
    // Turning 45 degrees about the vertical axis through (10, 10) takes (0, 0, 5) to about (-4.14,
    // 10, 5). It also shows that the default point passed in is not taken as the centre.
    EXPECT_FALSE((s->getSectionRotation(TsGePoint3d()) * TsGePoint3d(0, 0, 5)).isEqualTo({0, 0, 5}));
}

TEST(RadialCut, TheWorkPlaneKindFollowsItsPlane)
{
    RadialFixture f;
    f.disc(50);
    // A work plane through the disc's axis, seen edge-on in the top view.
    const TsDbObjectId wp = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(0, 0, 0), unit_vector(0, 1, 0)), 4, 0, 0), "WP1");
    const TsDbObjectId view = f.front();
    // The normal handed over is +y, away from the viewer. The checks below expect currentNormal()
    // to come out as -y, from the plane and the view.
    const TsDbObjectId section =
        f.add(new TsFwRadialSectionWorkplane(view, wp, 0, {0, 1, 0}, false, {}, f.instance()));
    std::string why;
    ASSERT_EQ(tskdSectionView(view, section, why), TsMe::eOk) << why;
    // The view is open only while the lambda runs, so no read handle is left when the view is
    // updated later on.
    const auto seen = [&](double& area) {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        EXPECT_EQ(v->sectionNote(), "");
        area = v->hatchArea();
        return v->hatchRegions();
    };
    double area = 0;
    EXPECT_EQ(seen(area), 1);
    EXPECT_NEAR(area, 1000, 1e-6);
    {
        DbRef<TsFwRadialSection> s(section, TsDb::kForRead);
        EXPECT_TRUE(s->currentNormal().isEqualTo({0, -1, 0})) << "turned toward the viewer";
        EXPECT_TRUE(s->getSectionRotation(TsGePoint3d()).isEqualTo(TsGeMatrix3d::kIdentity)) << "facing already: no turn";
    }
    // The plane turned 60 degrees about the axis: the next update cuts along it.
    {
        // The braces close the work plane before the view update has to read it.
        DbRef<TsFwDatumPlane> p(wp, TsDb::kForWrite);
        // The new normal is (-0.866, 0.5, 0). Turned toward the viewer it becomes (0.866, -0.5,
        // 0), whose product with (0, -1, 0) is 0.5 = cos(pi/3).
        ASSERT_EQ(p->setPlane(plane(position(0, 0, 0), unit_vector(-std::sin(kPi / 3), std::cos(kPi / 3), 0))),
                  Fw::eOk);
    }
    ASSERT_EQ(tskdUpdateView(view, why), TsMe::eOk) << why;
    EXPECT_EQ(seen(area), 1);
    // The plane still holds the disc's axis, so the cut is again 100 by 10 whatever the angle.
    EXPECT_NEAR(area, 1000, 1e-6);
    // Opened for write this time, because updateSectionNormal() stores the normal in the section.
    DbRef<TsFwRadialSection> s(section, TsDb::kForWrite);
    const TsGeVector3d n = s->currentNormal();
    EXPECT_NEAR(n.dotProduct({0, -1, 0}), std::cos(kPi / 3), 1e-9);
    EXPECT_TRUE((s->getSectionRotation(TsGePoint3d()) * n).isEqualTo({0, -1, 0}));
    // currentNormal() follows the plane, while sectionNormal() returns the stored value; this call
    // brings the two together.
    s->updateSectionNormal();
    EXPECT_TRUE(s->sectionNormal().isEqualTo(n)) << "stored when open for write";
}

TEST(RadialCut, ABaseViewIsCutButNotTurned)
{
    RadialFixture f;
    f.disc(50);
    const TsDbObjectId cut = f.cutLine({{-80, 0, 0}, {80, 0, 0}});
    // The line runs along x and the normal is +y, so the material with y above 0 is cut away.
    const TsDbObjectId section = f.add(new TsFwRadialSectionCutLine(f.top, cut, 0, {0, 1, 0}, false, {}, f.instance()));
    BODY* blank = nullptr;
    // This blank is not lifted to z 0..10 like the disc, which makes no difference to a vertical
    // cut through its axis.
    ASSERT_TRUE(make_cylinder(10, 50, 50, blank).ok());
    std::vector<BODY*> blanks{blank};
    std::string why;
    DbRef<TsFwRadialSection> s(section, TsDb::kForRead);
    DbRef<TsKdDwgView> v(f.top, TsDb::kForRead);
    ASSERT_EQ(s->applyToolBodiesToBlankBodies(*v.get(), blanks, why), 0) << why;
    // The cut succeeds, yet no rotation is recorded, which is how a base view differs from a
    // derived one.
    EXPECT_FALSE(s->sectionRotationValid());
    mass_props mp;
    ASSERT_TRUE(api_body_mass_pr(blank, mp).ok());
    EXPECT_NEAR(mp.volume, kPi * 2500 * 10 / 2, 1e-4) << "the half on the normal's side is gone";
    // The volume alone would be the same for either half; the centroid tells which one was kept.
    EXPECT_LT(mp.centroid.y(), 0);
    api_del_entity(blank);
}

TEST(RadialFaults, WithoutALineNothingIsCutAndNoSymbolIsMade)
{
    RadialFixture f;
    f.disc(50);
    const TsDbObjectId view = f.front();
    // The plain section has no defining line; given a centre it still has no plane.
    for (bool given : {false, true}) {
        SCOPED_TRACE(given);
        // The base class is used directly. With given set, the centre is the default point, and
        // the result must be the same as without one.
        const TsDbObjectId section = f.add(new TsFwRadialSection(view, 0, {0, -1, 0}, given, {}, f.instance()));
        BODY* blank = nullptr;
        ASSERT_TRUE(make_cylinder(10, 50, 50, blank).ok());
        std::vector<BODY*> blanks{blank};
        std::string why;
        {
            DbRef<TsFwRadialSection> s(section, TsDb::kForRead);
            DbRef<TsKdDwgView> v(view, TsDb::kForRead);
            // The refusal must come back as 7000 and leave the blank alone, which the volume check
            // below confirms.
            EXPECT_EQ(s->applyToolBodiesToBlankBodies(*v.get(), blanks, why), 7000);
            std::vector<BODY*> none;
            EXPECT_EQ(s->applyToolBodiesToBlankBodies(*v.get(), none, why), 7000) << "no blank, nothing to cut";
        }
        mass_props mp;
        ASSERT_TRUE(api_body_mass_pr(blank, mp).ok());
        EXPECT_NEAR(mp.volume, kPi * 2500 * 10, 1e-4) << "the blank is as it was";
        api_del_entity(blank);
        // The block above has closed its read handle, so the section can be opened for write here.
        DbRef<TsFwRadialSection> s(section, TsDb::kForWrite);
        EXPECT_EQ(s->symbolStatus(true), -5001) << "no start point to draw through";
        EXPECT_TRUE(s->sectionSymbol().isNull());
    }
}

TEST(RadialSymbol, BaseViewsHaveNoSymbolAndOtherViewsMustBeProjected)
{
    RadialFixture f;
    f.disc(50);
    FwSections::installRadialFactory();
    const TsDbObjectId cut = f.cutLine({{-80, -80, 0}, {80, 80, 0}});
    const double r = 1 / std::sqrt(2.0);
    const TsDbObjectId inBase = f.add(new TsFwRadialSectionCutLine(f.top, cut, 0, {r, -r, 0}, false, {}, f.instance()));
    {
        DbRef<TsFwRadialSection> s(inBase, TsDb::kForWrite);
        // 5100 is also the code for success further down, so the null symbol is what shows that
        // nothing was drawn.
        EXPECT_EQ(s->symbolStatus(true), 5100) << "nothing to do";
        EXPECT_TRUE(s->sectionSymbol().isNull());
        s->setSectionSymbol(f.top); // any live object stands for a symbol
        // With a symbol already set and false passed, the same section in the same base view gives
        // the failure code instead.
        EXPECT_EQ(s->symbolStatus(false), -5001);
    }
    TsDbObjectId iso;
    std::string why;
    ASSERT_EQ(tskdCreateIsoView(f.top, 1, {300, 100, 0}, iso, why), TsMe::eOk) << why;
    // The cut line and normal are the same as in the good case below, so the view is the only
    // reason for the refusal.
    const TsDbObjectId inIso = f.add(new TsFwRadialSectionCutLine(iso, cut, 0, {r, -r, 0}, false, {}, f.instance()));
    DbRef<TsFwRadialSection> s(inIso, TsDb::kForWrite);
    EXPECT_EQ(s->symbolStatus(true), -5001) << "2304: not orthographic";
    EXPECT_TRUE(s->sectionSymbol().isNull());

    const TsDbObjectId view = f.front();
    const TsDbObjectId good = f.add(new TsFwRadialSectionCutLine(view, cut, 0, {r, -r, 0}, false, {}, f.instance()));
    DbRef<TsFwRadialSection> g(good, TsDb::kForWrite);
    EXPECT_EQ(g->symbolStatus(true), 5100);
    // The box of -50..50 grown by 5 is -55..55 about (150, 200), which puts the ends at (95, 145)
    // and (205, 255).
    const std::vector<TsGePoint3d> points = FwSections::sectionSymbolPoints(g->sectionSymbol());
    ASSERT_EQ(points.size(), 2u);
    // Along the cut line on the sheet (the top view at 150,200), out to its box grown by 5.
    EXPECT_TRUE(points[0].isEqualTo({95, 145, 0}) || points[0].isEqualTo({205, 255, 0}));
    // The ends are 110 apart in both x and y, so the length is 110 times the square root of 2,
    // about 155.56. The check above takes either end as the first.
    EXPECT_NEAR(points[0].distanceTo(points[1]), 110 * std::sqrt(2.0), 1e-6);
}

TEST(RadialSymbol, TheQuadrantTableRunsTheLineToTheBox)
{
    EXPECT_EQ(FwSections::radialQuadrant(0), 1);
    EXPECT_EQ(FwSections::radialQuadrant(kPi / 4), 1);
    EXPECT_EQ(FwSections::radialQuadrant(kPi / 2), 1) << "the quarter turns themselves are 1";
    EXPECT_EQ(FwSections::radialQuadrant(3 * kPi / 4), 2);
    EXPECT_EQ(FwSections::radialQuadrant(kPi), 1);
    EXPECT_EQ(FwSections::radialQuadrant(5 * kPi / 4), 3);
    EXPECT_EQ(FwSections::radialQuadrant(7 * kPi / 4), 4);
    // Angles outside a full turn are not wrapped: -1 and 7, which is more than 2 pi, both give 1.
    EXPECT_EQ(FwSections::radialQuadrant(-1), 1);
    EXPECT_EQ(FwSections::radialQuadrant(7), 1);
    // The point is off the middle of the box, so swapped sides or axes show up in the expected
    // ends.
    const TsGePoint3d lo(0, 0, 0), hi(100, 60, 0), p(40, 30, 0);
    struct Case {
        const char* name;
        double t;
        TsGePoint3d a, b;
    };
    // t is the angle of the direction square to the line. At pi/4 the line falls at 45 degrees
    // through (40, 30): 30 up reaches y = 60 at x = 10, and 30 down reaches y = 0 at x = 70.
    const Case cases[] = {
        {"0: vertical, top to bottom", 0, {40, 60, 0}, {40, 0, 0}},
        {"pi/2: horizontal, left to right", kPi / 2, {0, 30, 0}, {100, 30, 0}},
        {"pi/4: up-left to down-right", kPi / 4, {10, 60, 0}, {70, 0, 0}},
        {"3 pi/4", 3 * kPi / 4, {10, 0, 0}, {70, 60, 0}},
        // The half and three-quarter turns fall in quadrant 1: the same line, its ends
        // in the order of the turns before them.
        {"pi: top to bottom", kPi, {40, 60, 0}, {40, 0, 0}},
        {"5 pi/4", 5 * kPi / 4, {70, 0, 0}, {10, 60, 0}},
        {"3 pi/2", 3 * kPi / 2, {0, 30, 0}, {100, 30, 0}},
        {"7 pi/4", 7 * kPi / 4, {70, 60, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsGePoint3d a, b;
        FwSections::radialSymbolLine(p, c.t, lo, hi, a, b);
        // Sines and cosines of multiples of pi/4 are not exact in floating point, hence the
        // explicit tolerance.
        EXPECT_TRUE(a.isEqualTo(c.a, TsGeTol(1e-9, 1e-9))) << a.x << "," << a.y;
        EXPECT_TRUE(b.isEqualTo(c.b, TsGeTol(1e-9, 1e-9))) << b.x << "," << b.y;
    }
}

TEST(RadialFiling, TheVariantsFileTheirFieldsAndDamagedNumbersAreKeptOut)
{
    RadialFixture f;
    const TsDbObjectId cut = f.cutLine({{-80, 0, 0}, {80, 0, 0}});
    // File and undo filers are both run, so the fields must survive a round trip through either
    // kind.
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        // Flag, normal and centre all differ from each other, so fields read in the wrong order
        // would be noticed.
        TsFwRadialSectionCutLine a(f.top, cut, 3, {0, 1, 0}, true, {1, 2, 3}, f.instance());
        TsDbDwgFiler out(kind);
        ASSERT_EQ(a.dwgOutFields(&out), Tsrn::eOk);
        TsFwRadialSectionCutLine back;
        TsDbDwgFiler in(kind);
        // The reader gets the writer's bytes, and the fields must be read in the order in which
        // they were written.
        in.setBuffer(out.buffer());
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        EXPECT_EQ(back.getView(), f.top);
        EXPECT_EQ(back.flag(), 3);
        EXPECT_TRUE(back.sectionNormal().isEqualTo({0, 1, 0}));
        EXPECT_TRUE(back.pointGiven());
        EXPECT_TRUE(back.centrePoint().isEqualTo({1, 2, 3}));
        EXPECT_EQ(back.partInstance().part().id(), f.part);
        EXPECT_EQ(back.cutLine(), cut);
        EXPECT_EQ(back.sectionType(), 7);
        EXPECT_FALSE(back.sectionRotationValid()) << "the rotation is not filed";

        // The sketch plane's id stands in for a work plane; this test checks only that the id
        // comes back.
        TsFwRadialSectionWorkplane w(f.top, f.plane, 0, {1, 0, 0}, false, {}, f.instance());
        TsDbDwgFiler wout(kind);
        ASSERT_EQ(w.dwgOutFields(&wout), Tsrn::eOk);
        TsFwRadialSectionWorkplane wback;
        TsDbDwgFiler win(kind);
        win.setBuffer(wout.buffer());
        ASSERT_EQ(wback.dwgInFields(&win), Tsrn::eOk);
        EXPECT_EQ(wback.workPlane(), f.plane);
        EXPECT_FALSE(wback.pointGiven());
        EXPECT_EQ(wback.sectionType(), 8);
    }
    // A damaged record: a normal and a centre that are no numbers.
    TsFwRadialSection bad(f.top, 0, {kNaN, 0, 0}, true, {kNaN, 1, 1}, f.instance());
    TsDbDwgFiler out(TsDb::kFileFiler);
    // Writing accepts the bad numbers; they are dealt with on reading, where the normal becomes
    // zero and the centre counts as not given.
    ASSERT_EQ(bad.dwgOutFields(&out), Tsrn::eOk);
    TsFwRadialSection back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(back.sectionNormal().isEqualTo({0, 0, 0}));
    EXPECT_FALSE(back.pointGiven()) << "a centre that is no point is not given";
    // A record cut short fails to read.
    TsDbDwgFiler shortOut(TsDb::kFileFiler);
    // The qualified call skips the override and writes the base class's fields alone, so the
    // reader runs out of data when it gets to the radial ones.
    ASSERT_EQ(static_cast<TsKdSection&>(bad).TsKdSection::dwgOutFields(&shortOut), Tsrn::eOk);
    TsDbDwgFiler shortIn(TsDb::kFileFiler);
    shortIn.setBuffer(shortOut.buffer());
    TsFwRadialSection cutShort;
    EXPECT_NE(cutShort.dwgInFields(&shortIn), Tsrn::eOk);
}

TEST(RadialSection, TheCutLineKindHoldsAUseOfItsCutLine)
{
    RadialFixture f;
    const TsDbObjectId cut = f.cutLine({{-80, 0, 0}, {80, 0, 0}});
    // The temporary reference is released at the end of the statement, so the cut line is free to
    // be opened for write afterwards.
    const auto uses = [&](const TsDbObjectId& id) {
        return DbRef<TsFwCutLine>(id, TsDb::kForRead)->referenceCount();
    };
    const auto make = [&] {
        const TsDbObjectId id = f.add(new TsFwRadialSectionCutLine(f.top, cut, 0, {0, 1, 0}, false, {}, f.instance()));
        DbRef<TsFwCutLine>(cut, TsDb::kForWrite)->addReference(); // as the factory does
        return id;
    };
    // Two sections share one cut line, which therefore counts two uses.
    const TsDbObjectId a = make(), b = make();
    ASSERT_EQ(uses(cut), 2u);
    {
        TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
        DbRef<TsFwRadialSectionCutLine> source(a, TsDb::kForRead);
        TsDbObject* clone = nullptr;
        // Cloning the section must bring along a copy of its cut line with a use count of its own,
        // and leave the original's count at 2.
        ASSERT_EQ(source->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
        ASSERT_NE(clone, nullptr);
        const TsDbObjectId copy = static_cast<TsFwRadialSectionCutLine*>(clone)->cutLine();
        clone->close();
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(copy, cut) << "the clone cuts along its own copy";
        EXPECT_EQ(uses(copy), 1u);
        EXPECT_EQ(uses(cut), 2u);
    }
    // Each erase gives back one use, 2 to 1 to 0, and the cut line goes with the last one.
    for (const TsDbObjectId& id : {a, b}) {
        DbRef<TsDbObject> o(id, TsDb::kForWrite);
        ASSERT_EQ(o->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(cut.isErased()) << "the last section took its cut line with it";
}

TEST(RadialSection, ThePartPathIsTheInstancesReferencesOutermostFirst)
{
    RadialFixture f;
    const TsDbObjectId r1 = f.plane, r2 = f.group; // ids standing for block references
    // The chain begins with the part itself, which is not a reference and is left out of the path;
    // the other two come back in reverse order.
    TsFwRadialSectionWorkplane s(f.top, f.plane, 0, {1, 0, 0}, false, {},
                                 TsFwPartInstance(DbRef<TsFwPart>(f.part), {f.part, r1, r2}));
    // The vector starts with an entry in it, to show that the call replaces the contents and does
    // not append.
    std::vector<TsDbObjectId> path{f.top};
    s.getPartBlockRefPath(path);
    EXPECT_EQ(path, (std::vector<TsDbObjectId>{r2, r1}));
    TsFwRadialSection empty(f.top, 0, {1, 0, 0}, false, {}, TsFwPartInstance());
    empty.getPartBlockRefPath(path);
    EXPECT_TRUE(path.empty());
}

TEST(RadialFactory, ACutLineMakesTheCutLineKindFacingTheViewer)
{
    RadialFixture f;
    f.disc(50);
    FwSections::installFactories();
    // The cast gives null if the factory registered for type 6 is of another class, which the next
    // line catches.
    auto* factory = dynamic_cast<TsFwRadialSectionFactory*>(TsKdSectionFactory::factory(6));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->sectionType(), 6);
    const TsDbObjectId view = f.front();
    const TsGePoint3d nan(kNaN, 0, 0);
    // A centre that is no number is refused, while a null pointer is accepted.
    EXPECT_FALSE(factory->setCentre(&nan));
    EXPECT_TRUE(factory->setCentre(nullptr));
    EXPECT_TRUE(factory->makeSection(view, {}, 0, nullptr, false).isNull());
    // The constraint group is a real object in the drawing, so it is refused for its kind and not
    // for being absent.
    EXPECT_TRUE(factory->makeSection(view, {f.group}, 0, nullptr, false).isNull()) << "neither a cut line nor a plane";
    // Drawn from the lower right: its normal comes out turned toward the viewer (-y).
    const TsDbObjectId cut = f.cutLine({{80, 80, 0}, {-80, -80, 0}});
    // The test's drawing has no active part for the cut line to be of (the session
    // makes one of the active part).
    EXPECT_TRUE(factory->makeSection(view, {cut}, 0, nullptr, false).isNull());
    EXPECT_EQ(factory->lastRefusal(), "the cut line's part is not in the drawing");
    // The plane of the cut line's first segment seen along the top view's direction.
    TsGePoint3d at;
    TsGeVector3d n;
    // The point returned is the first vertex of the line. Its normal is square to both the segment
    // and the viewing direction.
    ASSERT_TRUE(FwSections::cutLinePlane(cut, f.instance(), {0, 0, -1}, at, n));
    EXPECT_TRUE(at.isEqualTo({80, 80, 0}));
    // The absolute value allows either sense of the normal: a unit vector along (1, -1, 0) has a
    // product of plus or minus the square root of 2 with it.
    EXPECT_NEAR(std::fabs(n.dotProduct({1, -1, 0})), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(n.z, 0, 1e-12);
    // A viewing direction parallel to the segment spans no plane with it, so there is no normal to
    // give.
    EXPECT_FALSE(FwSections::cutLinePlane(cut, f.instance(), {1, 1, 0}, at, n)) << "along the line: no plane";
    EXPECT_FALSE(FwSections::cutLinePlane(TsDbObjectId(), f.instance(), {0, 0, -1}, at, n));
}

// A base view square to a work plane: the plane's first axis turned a quarter at a
// time about its normal, and seen from behind the plane when the person flips the side
// (the matrix turned half round about its y axis). Without a pick or an active part
// nothing is made; a base view not turned to a work plane is not cut.
TEST(RadialFactory, ABaseViewSquareToAWorkPlaneTurnsAQuarterAtATime)
{
    const TsGeVector3d n(0, 0, 1), u(0, 1, 0);
    const TsGeVector3d xs[4] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    // Six turns go past the full circle, so turns 4 and 5 must repeat 0 and 1.
    for (int turns = 0; turns < 6; ++turns) {
        SCOPED_TRACE(turns);
        TsGePoint3d o;
        TsGeVector3d x, y, z;
        FwSections::planeOrientation(n, u, turns).getCoordSystem(o, x, y, z);
        // y has to be z cross x, which keeps the axes right-handed after each turn.
        EXPECT_TRUE(z.isEqualTo(n) && x.isEqualTo(xs[turns % 4]) && y.isEqualTo(z.crossProduct(x)));
        EXPECT_TRUE(o.isEqualTo(TsGePoint3d::kOrigin));
    }
    RadialFixture f;
    f.disc(50);
    TsDbObjectId id;
    {
        auto* o = new TsKdBaseViewOr(TsDbObjectId(), TsDbObjectId(), TsKdBaseViewOr::kAxisDir0);
        ASSERT_EQ(f.db->addTsDbObject(id, o), Tsrn::eOk);
        ASSERT_TRUE(o->setOrientation(FwSections::planeOrientation(n, u, 1)));
        // One turn gives x = (-1, 0, 0) and y = (0, -1, 0). The half turn about y keeps y and
        // negates the other two, so x becomes (1, 0, 0) and z becomes -n.
        o->reversePlaneNormal();
        TsGePoint3d origin;
        TsGeVector3d x, y, z;
        o->orientation().getCoordSystem(origin, x, y, z);
        EXPECT_TRUE(o->planeNormalReversed());
        EXPECT_TRUE(z.isEqualTo(-n) && x.isEqualTo({1, 0, 0}) && y.isEqualTo({0, -1, 0}));
        // Two half turns cancel out, so the second flip must give back the first orientation.
        o->reversePlaneNormal();
        EXPECT_TRUE(o->orientation().isEqualTo(FwSections::planeOrientation(n, u, 1)));
        o->close();
    }
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwRadialSectionFactory*>(TsKdSectionFactory::factory(6));
    ASSERT_NE(factory, nullptr);
    TsDbObjectId orientation;
    // The two failures have their own codes: -5002 when nothing is picked, and -5001 below, once
    // there is a pick but no active part.
    EXPECT_EQ(factory->makeBaseViewOrientation(TsDbObjectId(), orientation), -5002) << "nothing picked";
    const TsDbObjectId wp = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(0, 0, 0), unit_vector(0, 1, 0)), 4, 0, 0), "WP1");
    factory->setBaseViewPick(wp);
    EXPECT_EQ(factory->makeBaseViewOrientation(TsDbObjectId(), orientation), -5001) << "no active part to be of";
    EXPECT_TRUE(orientation.isNull());
    // The top view was made straight from a direction in disc(), with no work plane involved, so
    // there is no plane to cut along.
    EXPECT_TRUE(factory->makeSectionInteractively(f.top, 0, false).isNull()) << "not turned to a work plane";
    EXPECT_EQ(factory->lastRefusal(), "the base view is not turned to a work plane");
}

} // namespace
