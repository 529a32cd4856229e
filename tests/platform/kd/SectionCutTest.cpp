// Section views cut on real kernel bodies: the library's offset tool (full, half and
// stepped cuts of the demonstration plate), the hatch of the faces each cut made
// (regions and area worked out by hand), the original body untouched, and the
// cuts that fail or miss (the view shows the body uncut and says so).
#include <kd/TsKdBaseViewOr.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdSectionCut.h>
#include <kd/TsKdSectionFollow.h>
#include <kd/TsKdViews.h>

#include <gkr/api.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

BODY* plate(double width)
{
    BODY *b = nullptr, *hole = nullptr;
    EXPECT_TRUE(api_make_cuboid(width, 20, 10, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(width / 2, 10, 5))).ok());
    EXPECT_TRUE(make_cylinder(20, 5, 5, hole).ok());
    EXPECT_TRUE(api_apply_transf(hole, translate_transf(vector(20, 10, 5))).ok());
    EXPECT_TRUE(api_change_body_trans(hole, nullptr).ok());
    EXPECT_TRUE(api_subtract(hole, b).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

// A section cutting along a polyline given in model space.
class LineSection : public TsKdSection {
public:
    LineSection(const TsDbObjectId& view, std::vector<TsGePoint3d> points) : TsKdSection(view, 0), mPoints(std::move(points)) {}
    int sectionType() const override { return kOffset; }
    BODY* getCutLineWireBody() const override
    {
        if (mPoints.empty())
            return nullptr;
        std::vector<position> p;
        for (const TsGePoint3d& q : mPoints)
            p.emplace_back(q.x, q.y, q.z);
        BODY* w = nullptr;
        return api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), w).ok() ? w : nullptr;
    }

    void setPoints(std::vector<TsGePoint3d> points)
    {
        assertWriteEnabled();
        mPoints = std::move(points);
    }
    // The block references through which the cut part is reached, outermost first.
    void getPartBlockRefPath(std::vector<TsDbObjectId>& path) const override { path = mRefs; }
    std::vector<TsDbObjectId> mRefs;

private:
    std::vector<TsGePoint3d> mPoints;
};

struct Sections : ::testing::Test {
    TsDbDatabase db;
    TsDbObjectId solid, top;
    void SetUp() override
    {
        gkrbridge_install_host_hooks();
        auto* s = new TsDb3dSolid;
        EXPECT_EQ(s->setBody(plate(40)), Tsrn::eOk);
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(ms->appendEntityObject(solid, s), Tsrn::eOk);
        ms->close();
        s->close();
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(&db, solid, {0, 0, -1}, 1, {100, 200, 0}, db.paperSpaceId(), {}, top, why),
                  TsMe::eOk)
            << why;
    }
    double solidVolume()
    {
        TsDb3dSolid* s = nullptr;
        EXPECT_EQ(tsdbOpenObject(s, solid, TsDb::kForRead), Tsrn::eOk);
        const double v = volume(static_cast<BODY*>(s->body()));
        s->close();
        return v;
    }
    // A section view below the top view (looking along +y) cut along the points.
    TsDbObjectId section(std::vector<TsGePoint3d> points, bool half = false, TsGeVector3d dir = {0, 1, 0},
                         std::vector<TsDbObjectId> refs = {})
    {
        TsDbObjectId view, sec;
        std::string why;
        EXPECT_EQ(tskdCreateSectionView(top, dir, {100, 100, 0}, view, why), TsMe::eOk) << why;
        auto* s = new LineSection(view, std::move(points));
        s->mRefs = std::move(refs);
        s->setHalfCut(half);
        EXPECT_EQ(db.addTsDbObject(sec, s), Tsrn::eOk);
        s->close();
        EXPECT_EQ(tskdSectionView(view, sec, why), TsMe::eOk) << why;
        return view;
    }
    struct Seen {
        int regions;
        double area;
        std::string note;
        int visible, hidden;
    };
    Seen seen(const TsDbObjectId& id)
    {
        TsKdDwgView* v = nullptr;
        EXPECT_EQ(tsdbOpenObject(v, id, TsDb::kForRead), Tsrn::eOk);
        Seen s{v->hatchRegions(), v->hatchArea(), v->sectionNote(), tskdCountCurves(v, false).total(),
               tskdCountCurves(v, true).total()};
        v->close();
        return s;
    }
};

TEST_F(Sections, FullHalfAndSteppedCutsHatchWhatTheyCut)
{
    const double before = solidVolume();
    EXPECT_NEAR(before, 8000 - 250 * kPi, 1e-6);
    struct Case {
        const char* what;
        std::vector<TsGePoint3d> line;
        bool half;
        int regions;
        double area;
    };
    const Case cases[] = {
        // 40 x 10 less the hole's 10 x 10, two pieces beside it.
        {"full at y = 10", {{-5, 10, 0}, {45, 10, 0}}, false, 2, 300},
        // Cut to the middle (x = 20): 20 x 10 less the hole's half, one piece.
        {"half at y = 10", {{-5, 10, 0}, {45, 10, 0}}, true, 1, 150},
        // Off the hole: the whole 40 x 10.
        {"full at y = 2", {{-5, 2, 10}, {45, 2, 10}}, false, 1, 400},
        // Stepped: y = 2 for x < 10, y = 10 beyond: 10 x 10 in front, then 30 x 10
        // less the hole at y = 10 (two pieces); the step's wall at x = 10 is seen
        // edge-on, and the piece at y = 2 meets the one at y = 10 only across it.
        {"stepped", {{-5, 2, 0}, {10, 2, 0}, {10, 10, 0}, {45, 10, 0}}, false, 3, 100 + 300 - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen s = seen(section(c.line, c.half));
        EXPECT_EQ(s.regions, c.regions);
        EXPECT_NEAR(s.area, c.area, 1e-6);
        EXPECT_EQ(s.note, "");
        EXPECT_GT(s.visible, 0);
        EXPECT_EQ(s.hidden, 0) << "section views show no hidden curves";
        EXPECT_NEAR(solidVolume(), before, 1e-9) << "the original body stays whole";
    }
}

TEST_F(Sections, TheHatchCoversTheCutFacesAndRefusesPatternsItCannotDraw)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double bad : {0.0, -1.0, nan, inf, 1e4})
        EXPECT_FALSE(tskdSetHatchPattern(bad, 0.5)) << bad;
    EXPECT_FALSE(tskdSetHatchPattern(1, nan));
    EXPECT_DOUBLE_EQ(tskdHatchSpacing(), 3.0) << "the last pattern is kept";
    // Dense lines: their length times the spacing is the hatched area (300) within
    // what the lines' ends lose at the boundary.
    ASSERT_TRUE(tskdSetHatchPattern(0.25, 0.78539816339744831));
    const TsDbObjectId view = section({{-5, 10, 0}, {45, 10, 0}});
    {
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        double length = 0;
        for (const auto& [a, b] : v->hatchLines()) {
            length += a.distanceTo(b);
            for (const TsGePoint3d& p : {a, b}) {
                EXPECT_NEAR(p.y, 10, 1e-9) << "on the cut face";
                EXPECT_TRUE(p.x > -1e-9 && p.x < 40 + 1e-9 && p.z > -1e-9 && p.z < 10 + 1e-9);
                EXPECT_FALSE(p.x > 15 + 1e-9 && p.x < 25 - 1e-9) << "nothing over the hole";
            }
        }
        v->close();
        EXPECT_NEAR(length * 0.25, 300, 300 * 0.02);
    }
    // So fine that a face would take more than 10^5 lines: it is left unhatched, and said.
    ASSERT_TRUE(tskdSetHatchPattern(1e-4, 0.5));
    const Seen s = seen(section({{-5, 10, 0}, {45, 10, 0}}));
    EXPECT_EQ(s.note, "a face would take more than 100000 hatch lines at this spacing: it is left unhatched");
    EXPECT_EQ(s.regions, 2) << "the regions are counted all the same";
    ASSERT_TRUE(tskdSetHatchPattern(3.0, 0.78539816339744831));
}

// The part a section cuts may be reached through block references: its cut line lies
// in model space, where the references place the part. The inner reference turns the
// plate half a turn about z and moves it by (100, 50, 0), the outer one turns that
// half a turn and moves it by (0, 300, 0): together (x - 100, y + 250), and the
// other way round (x + 100, y - 250). The plate's line y = 10 lies on y = 260 in
// model space: cut there, the view shows the same two pieces (300) as the full cut at
// y = 10; the same line with no references misses the part.
TEST_F(Sections, ThePartsBlockReferencesPlaceItForTheCut)
{
    const TsGeMatrix3d half = TsGeMatrix3d::rotation(kPi, {0, 0, 1});
    TsDbObjectId outer, inner;
    for (auto [id, m] : {std::pair{&inner, TsGeMatrix3d::translation({100, 50, 0}) * half},
                         std::pair{&outer, TsGeMatrix3d::translation({0, 300, 0}) * half}}) {
        auto* r = new TsDbBlockReference;
        ASSERT_EQ(r->setBlockTransform(m), Tsrn::eOk);
        ASSERT_EQ(db.addTsDbObject(*id, r), Tsrn::eOk);
        r->close();
    }
    const std::vector<TsGePoint3d> line{{-105, 260, 0}, {-55, 260, 0}};
    Seen s = seen(section(line, false, {0, 1, 0}, {outer, inner}));
    EXPECT_EQ(s.note, "");
    EXPECT_EQ(s.regions, 2);
    EXPECT_NEAR(s.area, 300, 1e-6);
    EXPECT_NEAR(solidVolume(), 8000 - 250 * kPi, 1e-9) << "the original body stays where it was";
    s = seen(section(line, false, {0, 1, 0}));
    EXPECT_EQ(s.regions, 0);
    EXPECT_EQ(s.note, "the cut misses the part: nothing is cut");
}

TEST_F(Sections, ACutThatMissesOrFailsShowsThePartUncutAndSaysSo)
{
    // Beyond the plate: nothing cut, nothing hatched.
    Seen s = seen(section({{-5, 30, 0}, {45, 30, 0}}));
    EXPECT_EQ(s.regions, 0);
    EXPECT_EQ(s.area, 0);
    EXPECT_EQ(s.note, "the cut misses the part: nothing is cut");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<TsGePoint3d> line;
        bool half;
        const char* note;
    };
    const Case cases[] = {
        {"no wire", {}, false, "the section cannot cut (the section has no cut line)"},
        {"end segment along the view", {{-5, 2, 0}, {45, 2, 0}, {45, 30, 0}}, false,
         "the section cannot cut (the cut line's end segments are not square to the section view's direction)"},
        {"half of two segments", {{-5, 2, 0}, {10, 2, 0}, {10, 10, 0}, {45, 10, 0}}, true,
         "the section cannot cut (a half section needs a cut line of one segment)"},
        {"not a number", {{-5, nan, 0}, {45, 10, 0}}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s = seen(section(c.line, c.half));
        EXPECT_EQ(s.regions, 0);
        if (c.note != nullptr)
            EXPECT_EQ(s.note, std::string(c.note) + "; the view shows the part uncut");
        else
            EXPECT_NE(s.note.find("the view shows the part uncut"), std::string::npos) << s.note;
        // Uncut, the front shows its 4 outline lines.
        EXPECT_EQ(s.visible, 4);
    }
}

TEST_F(Sections, AViewWhoseSectionRecordIsNoSectionOpensUncut)
{
    TsDbObjectId view;
    std::string why;
    ASSERT_EQ(tskdCreateSectionView(top, {0, 1, 0}, {100, 100, 0}, view, why), TsMe::eOk) << why;
    // The solid stands where the section should.
    ASSERT_EQ(tskdSectionView(view, solid, why), TsMe::eOk) << why;
    const Seen s = seen(view);
    EXPECT_EQ(s.note, "the view's section is missing or is no section; the view shows the part uncut");
    EXPECT_EQ(s.visible, 4);
}

TEST_F(Sections, ASectionViewMustLookAcrossItsParent)
{
    TsDbObjectId view;
    std::string why;
    EXPECT_EQ(tskdCreateSectionView(top, {0, 0, 1}, {100, 100, 0}, view, why), TsMe::eFail);
    EXPECT_EQ(why, "the section's direction does not lie in the parent view's plane");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(tskdCreateSectionView(top, {nan, 1, 0}, {100, 100, 0}, view, why), TsMe::eFail);
    EXPECT_TRUE(view.isNull());
}

// A cut line edited alone changes no part: the view follows its section's cut once
// the cut differs from what it was last cut along (a view that does not know what
// it was cut along, as one read back, only notes it).
TEST_F(Sections, AViewFollowsItsCutLineWhenOnlyTheCutLineChanges)
{
    const TsDbObjectId view = section({{-5, 10, 0}, {45, 10, 0}});
    std::vector<std::string> failed;
    EXPECT_EQ(tskdUpdateChangedSections(&db, failed), 0) << "nothing changed yet";
    TsDbObjectId sec;
    {
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        sec = v->getSection();
        v->close();
    }
    const auto moveCut = [&](double y) {
        TsKdSection* s = nullptr;
        ASSERT_EQ(tsdbOpenObject(s, sec, TsDb::kForWrite), Tsrn::eOk);
        static_cast<LineSection*>(s)->setPoints({{-5, y, 0}, {45, y, 0}});
        s->close();
    };
    moveCut(3); // misses the hole: one face of 40 x 10
    EXPECT_EQ(tskdUpdateChangedSections(&db, failed), 1);
    Seen s = seen(view);
    EXPECT_EQ(s.regions, 1);
    EXPECT_NEAR(s.area, 400, 1e-6);
    EXPECT_EQ(tskdUpdateChangedSections(&db, failed), 0) << "cut once per change";
    {
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        v->noteCutSignature({});
        v->close();
    }
    moveCut(10);
    EXPECT_EQ(tskdUpdateChangedSections(&db, failed), 0) << "not known: noted only";
    EXPECT_NEAR(seen(view).area, 400, 1e-6);
    moveCut(12); // the hole's chord at y = 12 is 2 sqrt(21) wide
    EXPECT_EQ(tskdUpdateChangedSections(&db, failed), 1);
    s = seen(view);
    EXPECT_EQ(s.regions, 2);
    EXPECT_NEAR(s.area, 400 - 20 * std::sqrt(21.0), 1e-6);
    EXPECT_TRUE(failed.empty());
}

// Erasing a section view takes its section and the section's symbol with it;
// bringing the view back brings both back. The parent view stays.
TEST_F(Sections, ErasingASectionViewErasesItsSectionAndSymbol)
{
    const TsDbObjectId view = section({{-5, 10, 0}, {45, 10, 0}});
    TsDbObjectId sec, symbol;
    {
        auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0));
        TsDbBlockTableRecord* ps = nullptr;
        ASSERT_EQ(tsdbOpenObject(ps, db.paperSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(ps->appendEntityObject(symbol, line), Tsrn::eOk);
        ps->close();
        line->close();
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        sec = v->getSection();
        v->close();
        TsKdSection* s = nullptr;
        ASSERT_EQ(tsdbOpenObject(s, sec, TsDb::kForWrite), Tsrn::eOk);
        s->setSectionSymbol(symbol);
        s->close();
    }
    const auto setErased = [&](bool erasing) {
        TsDbObject* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForWrite, true), Tsrn::eOk);
        ASSERT_EQ(v->erase(erasing), Tsrn::eOk);
        v->close();
    };
    setErased(true);
    EXPECT_TRUE(sec.isErased());
    EXPECT_TRUE(symbol.isErased());
    EXPECT_FALSE(top.isErased());
    setErased(false);
    EXPECT_FALSE(sec.isErased());
    EXPECT_FALSE(symbol.isErased());
}

// A cut line of 10^4 segments drawn in pieces along y = 10 cuts as one segment
// (full and half).
TEST_F(Sections, ACutLineOfTenThousandSegments)
{
    std::vector<TsGePoint3d> pieces;
    for (int i = 0; i <= 10000; ++i)
        pieces.emplace_back(-5 + 50.0 * i / 10000, 10, 0);
    Seen s = seen(section(pieces));
    EXPECT_EQ(s.regions, 2);
    EXPECT_NEAR(s.area, 300, 1e-6);
    s = seen(section(pieces, true));
    EXPECT_EQ(s.regions, 1) << s.note;
    EXPECT_NEAR(s.area, 150, 1e-6);
}

// An orientation that turns to the next matrix it is given at its update.
class TurningOrientation : public TsKdViewOrientation {
public:
    TsGeMatrix3d next;
    bool update(const TsDbObjectId&) override { return setOrientation(next); }
};

// A section of a base view cut along its own line: the line's sketch lies flat
// (its frame's z up), so the cut is swept up and down through the plate.
class BaseLineSection : public LineSection {
public:
    using LineSection::LineSection;
    TsGeMatrix3d getParentViewTrans() const override { return TsGeMatrix3d(); }
};

TsGeMatrix3d frame(const TsGeVector3d& x, const TsGeVector3d& y)
{
    TsGeMatrix3d m;
    m.setCoordSystem(TsGePoint3d::kOrigin, x, y, x.crossProduct(y));
    return m;
}

TEST_F(Sections, ABaseViewTurnsWithItsOrientationAndCutsAlongItsOwnLine)
{
    const double before = solidVolume();
    TsDbObjectId orientation, view, sec;
    auto* o = new TurningOrientation;
    // Seen from the front: x along +x, up along +z, the viewer at -y.
    ASSERT_TRUE(o->setOrientation(frame({1, 0, 0}, {0, 0, 1})));
    o->next = o->orientation();
    ASSERT_EQ(db.addTsDbObject(orientation, o), Tsrn::eOk);
    o->close();
    std::string why;
    ASSERT_EQ(tskdCreateOrientedBaseView(&db, solid, orientation, 1, {300, 200, 0}, db.paperSpaceId(), {}, view, why),
              TsMe::eOk)
        << why;
    {
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        EXPECT_TRUE(v->viewDirection().isEqualTo({0, 1, 0}));
        EXPECT_EQ(v->viewOrientation(), orientation);
        v->close();
    }
    auto* s = new BaseLineSection(view, {{-5, 10, 0}, {45, 10, 0}});
    ASSERT_EQ(db.addTsDbObject(sec, s), Tsrn::eOk);
    s->close();
    ASSERT_EQ(tskdSectionView(view, sec, why), TsMe::eOk) << why;
    Seen seenNow = seen(view);
    EXPECT_EQ(seenNow.regions, 2) << seenNow.note;
    EXPECT_NEAR(seenNow.area, 300, 1e-6) << "40 x 10 less the hole's 10 x 10";

    // The orientation turns half round: the view looks from behind and cuts the other half off.
    {
        TsKdViewOrientation* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, orientation, TsDb::kForWrite), Tsrn::eOk);
        auto* t = static_cast<TurningOrientation*>(o);
        t->next = frame({-1, 0, 0}, {0, 0, 1});
        t->close();
    }
    ASSERT_EQ(tskdUpdateView(view, why), TsMe::eOk) << why;
    {
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        EXPECT_TRUE(v->viewDirection().isEqualTo({0, -1, 0}));
        TsGeVector3d x, z;
        v->getXZDirections(x, z);
        EXPECT_TRUE(x.isEqualTo({-1, 0, 0}));
        v->close();
    }
    seenNow = seen(view);
    EXPECT_EQ(seenNow.regions, 2) << seenNow.note;
    EXPECT_NEAR(seenNow.area, 300, 1e-6);
    EXPECT_NEAR(solidVolume(), before, 1e-9) << "the part itself is never cut";

    // An orientation that is no turn fails the update; the view keeps its direction.
    {
        TsKdViewOrientation* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, orientation, TsDb::kForWrite), Tsrn::eOk);
        auto* t = static_cast<TurningOrientation*>(o);
        TsGeMatrix3d skew = frame({1, 0, 0}, {0, 0, 1});
        skew(0, 1) = 0.5;
        t->next = skew;
        t->close();
    }
    EXPECT_NE(tskdUpdateView(view, why), TsMe::eOk);
    {
        TsKdDwgView* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        EXPECT_TRUE(v->viewDirection().isEqualTo({0, -1, 0}));
        // The record keeps the orientation it follows.
        TsDbDwgFiler out(TsDb::kFileFiler, &db);
        ASSERT_EQ(v->dwgOutFields(&out), Tsrn::eOk);
        TsKdBaseView back;
        TsDbDwgFiler in(TsDb::kFileFiler, &db);
        in.setBuffer(out.buffer());
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        EXPECT_EQ(back.viewOrientation(), orientation);
        v->close();
    }
    // The view owns it: erased with the view.
    {
        TsDbObject* v = nullptr;
        ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(v->erase(), Tsrn::eOk);
        v->close();
    }
    EXPECT_TRUE(orientation.isErased());
}

TEST_F(Sections, AnOrientationThatIsNoTurnMakesNoView)
{
    TsDbObjectId orientation, view;
    auto* o = new TsKdViewOrientation;
    TsGeMatrix3d m = frame({1, 0, 0}, {0, 0, 1});
    m(1, 0) = 2; // x of no unit length
    ASSERT_TRUE(o->setOrientation(m));
    ASSERT_EQ(db.addTsDbObject(orientation, o), Tsrn::eOk);
    o->close();
    std::string why;
    EXPECT_EQ(tskdCreateOrientedBaseView(&db, solid, orientation, 1, {300, 200, 0}, db.paperSpaceId(), {}, view, why),
              TsMe::eFail);
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(orientation.isErased()) << "the caller's to erase";
    EXPECT_EQ(tskdCreateOrientedBaseView(&db, solid, TsDbObjectId(), 1, {300, 200, 0}, db.paperSpaceId(), {}, view,
                                         why),
              TsMe::eFail);
}

} // namespace
