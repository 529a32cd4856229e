// Detail views (a circle of a parent view, enlarged) and broken views (a long part
// with its middle taken out) on real bodies: their curves cut to the viewports and
// moved into place, their centre marks, their bad input, their filing; and the
// curve clipper against a detail's circle.
#include "../depmgr/GraphTestSupport.h"

#include "drawing/annotations/TsFwCtrline.h"

#include <gkr/api.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <kd/TsKdBrokenView.h>
#include <kd/TsKdClDflts.h>
#include <kd/TsKdDetailView.h>
#include <kd/TsKdViewClip.h>
#include <kd/TsKdViews.h>
#include <kd/VPClipper.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

bool near(const TsGePoint3d& a, const TsGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

// A w x h x 10 plate from the origin with through holes of radius r at (x, y).
BODY* plate(double w, double h, const std::vector<std::pair<double, double>>& holes, double r = 5)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(w, h, 10, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(w / 2, h / 2, 5))).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    for (const auto& [x, y] : holes) {
        BODY* hole = nullptr;
        EXPECT_TRUE(make_cylinder(20, r, r, hole).ok());
        EXPECT_TRUE(api_apply_transf(hole, translate_transf(vector(x, y, 5))).ok());
        EXPECT_TRUE(api_change_body_trans(hole, nullptr).ok());
        EXPECT_TRUE(api_subtract(hole, b).ok());
        EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    }
    return b;
}

struct DetailBroken : ::testing::Test, GraphFixture {
    TsDbObjectId solid;
    DetailBroken() { TsKdClDflts::reset(); }
    ~DetailBroken() override { TsKdClDflts::reset(); }
    void make(BODY* b)
    {
        auto* s = new TsDb3dSolid;
        EXPECT_EQ(s->setBody(b), Tsrn::eOk);
        solid = add(s);
    }
    // The top view at scale 1, the centre of the part's extents at `at`.
    TsDbObjectId top(const TsGePoint3d& at)
    {
        TsKdViewOptions o;
        o.centerLines = true;
        o.hiddenLineMode = 0;
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, solid, {0, 0, -1}, 1, at, db->paperSpaceId(), o, v, why), TsMe::eOk) << why;
        return v;
    }
    static TsKdCurveCounts counts(const TsDbObjectId& id)
    {
        DbRef<TsKdDwgView> v(id, TsDb::kForRead);
        return v.isOpen() ? tskdCountCurves(v.get(), false) : TsKdCurveCounts();
    }
    // The sheet centres of the view's centre marks (the middle of each cross).
    static std::vector<TsGePoint3d> markCentres(const TsDbObjectId& view)
    {
        std::vector<TsGePoint3d> out;
        for (const TsDbObjectId& id : tskdGetAllAnnotations(view, TsFwBullsEyeCl::desc())) {
            DbRef<TsFwBullsEyeCl> m(id, TsDb::kForRead);
            if (!m.isOpen() || m->entities().empty())
                continue;
            DbRef<TsDbLine> cross(m->entities()[0], TsDb::kForRead);
            if (cross.isOpen())
                out.push_back(cross->startPoint() + (cross->endPoint() - cross->startPoint()) * 0.5);
        }
        std::sort(out.begin(), out.end(), [](const TsGePoint3d& a, const TsGePoint3d& b) { return a.x < b.x; });
        return out;
    }
    std::size_t viewCount() const
    {
        const auto all = tskdViews(db);
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [](const TsDbObjectId& id) {
            return DbRef<TsKdDwgView>(id, TsDb::kForRead).isOpen();
        }));
    }
};

// The sheet lengths of a view's lines.
std::vector<double> lineLengths(const TsDbObjectId& id)
{
    std::vector<double> out;
    DbRef<TsKdDwgView> v(id, TsDb::kForRead);
    std::vector<TsKdViewEntity*> all;
    v->getDisplay()->getViewEntities(all);
    for (const TsKdViewEntity* e : all)
        if (const auto* l = dynamic_cast<const TsKdViewEdgeLine*>(e))
            out.push_back(v->modelToPaper(l->startPoint()).distanceTo(v->modelToPaper(l->endPoint())));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The demonstration plate's hole (radius 5 at 20,10; the outline 10 from it) in a
// detail of radius 6 at scale 2: one circle of radius 10 on the sheet and its mark
// at the detail's place, no outline. A radius of 12 reaches the long edges: each
// comes in as a chord 2 sqrt(12^2 - 10^2) long, twice that on the sheet.
TEST_F(DetailBroken, ADetailShowsTheHoleEnlargedWithItsMarkAndNoOutline)
{
    make(plate(40, 20, {{20, 10}}));
    const TsDbObjectId parent = top({100, 200, 0});
    TsDbObjectId detail;
    std::string why;
    ASSERT_EQ(tskdCreateDetailView(parent, {100, 200, 0}, 6, 2, {300, 200, 0}, detail, why), TsMe::eOk) << why;
    const TsKdCurveCounts c = counts(detail);
    EXPECT_EQ(c.circles, 1);
    EXPECT_EQ(c.total(), 1);
    {
        DbRef<TsKdDetailView> d(detail, TsDb::kForRead);
        ASSERT_TRUE(d.isOpen());
        EXPECT_EQ(d->label(), "A");
        EXPECT_EQ(d->parentView(), parent);
        std::vector<TsKdViewEntity*> all;
        d->getDisplay()->getViewEntities(all);
        ASSERT_EQ(all.size(), 1u);
        const auto* circle = dynamic_cast<const TsKdViewEdgeCircle*>(all[0]);
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->radius() * d->scale(), 10, 1e-9);
        EXPECT_TRUE(near(d->modelToPaper(circle->centerPoint()), {300, 200, 0}));
    }
    const auto marks = markCentres(detail);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(near(marks[0], {300, 200, 0}));

    TsDbObjectId wide;
    ASSERT_EQ(tskdCreateDetailView(parent, {100, 200, 0}, 12, 2, {300, 80, 0}, wide, why), TsMe::eOk) << why;
    EXPECT_EQ(counts(wide).circles, 1);
    const std::vector<double> chords = lineLengths(wide);
    ASSERT_EQ(chords.size(), 2u);
    for (double l : chords)
        EXPECT_NEAR(l, 4 * std::sqrt(44.0), 1e-9);
    DbRef<TsKdDetailView> w(wide, TsDb::kForRead);
    EXPECT_EQ(w->label(), "B");
}

// The 200 x 40 plate with holes at x = 20, 100, 180 broken between x = 60 and 140
// (sheet 170 to 250 on the parent, gap 10, placed at 210,100): the middle hole is
// gone, the outline's long edges come in two pieces each, the pieces close up about
// the middle (each moved 35 toward it) and the two marks move with their pieces.
// An update keeps every curve's key.
TEST_F(DetailBroken, ABrokenPlateLosesItsMiddleHoleAndClosesUp)
{
    make(plate(200, 40, {{20, 20}, {100, 20}, {180, 20}}));
    const TsDbObjectId parent = top({210, 150, 0});
    EXPECT_EQ(markCentres(parent).size(), 3u);
    TsDbObjectId broken;
    std::string why;
    ASSERT_EQ(tskdCreateBrokenView(parent, {{{170, 150, 0}, {250, 140, 0}}}, 10, {210, 100, 0}, broken, why),
              TsMe::eOk)
        << why;
    const TsKdCurveCounts c = counts(broken);
    EXPECT_EQ(c.circles, 2);
    EXPECT_EQ(c.lines, 6);
    EXPECT_EQ(c.total(), 8);
    const std::vector<double> lengths = lineLengths(broken);
    ASSERT_EQ(lengths.size(), 6u);
    EXPECT_NEAR(lengths[0], 40, 1e-9);
    EXPECT_NEAR(lengths[5], 60, 1e-9);
    const auto marks = markCentres(broken);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(near(marks[0], {165, 100, 0})) << marks[0].x;
    EXPECT_TRUE(near(marks[1], {255, 100, 0})) << marks[1].x;
    {
        DbRef<TsKdBrokenView> b(broken, TsDb::kForRead);
        ASSERT_TRUE(b.isOpen());
        EXPECT_EQ(b->numSubviews(), 2);
        EXPECT_EQ(b->axis(), TsKdBrokenView::kAlongX);
        EXPECT_EQ(b->getSubViewportsAlongLine({110, 100, 0}, {310, 100, 0}), (std::vector<int>{0, 1}));
        EXPECT_EQ(b->getSubViewportsAlongLine({260, 0, 0}, {300, 0, 0}), (std::vector<int>{1}));
        const auto symbols = b->breakSymbolPositions();
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_NEAR(symbols[0].first, 205, 1e-9);
        EXPECT_NEAR(symbols[0].second, 215, 1e-9);
    }
    std::vector<std::int32_t> keys;
    {
        DbRef<TsKdDwgView> v(broken, TsDb::kForRead);
        std::vector<TsKdViewEntity*> all;
        v->getDisplay()->getViewEntities(all);
        for (const TsKdViewEntity* e : all)
            keys.push_back(e->key());
    }
    ASSERT_EQ(tskdUpdateView(broken, why), TsMe::eOk) << why;
    DbRef<TsKdDwgView> v(broken, TsDb::kForRead);
    std::vector<TsKdViewEntity*> all;
    v->getDisplay()->getViewEntities(all);
    ASSERT_EQ(all.size(), keys.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->key(), keys[i]);
    v.release();
    EXPECT_EQ(markCentres(broken).size(), 2u);
}

// Seen from the front (hidden curves drawn) the same break keeps the axes of the
// outer holes, each moved with its piece: 10 long and 3 beyond each end, at sheet
// x = 165 and 255; the middle hole's axis is gone with its piece. A break across
// the axes draws each in both pieces.
TEST_F(DetailBroken, AxesOfABrokenFrontViewMoveWithTheirPieces)
{
    make(plate(200, 40, {{20, 20}, {100, 20}, {180, 20}}));
    TsKdViewOptions o;
    o.centerLines = true;
    TsDbObjectId front, broken;
    std::string why;
    ASSERT_EQ(tskdCreateBaseView(db, solid, {0, 1, 0}, 1, {210, 150, 0}, db->paperSpaceId(), o, front, why),
              TsMe::eOk)
        << why;
    ASSERT_EQ(tskdGetAllAnnotations(front, TsFwLineCl::desc()).size(), 3u);
    ASSERT_EQ(tskdCreateBrokenView(front, {{{170, 150, 0}, {250, 150, 0}}}, 10, {210, 80, 0}, broken, why),
              TsMe::eOk)
        << why;
    std::vector<double> xs;
    for (const TsDbObjectId& id : tskdGetAllAnnotations(broken, TsFwLineCl::desc())) {
        DbRef<TsFwLineCl> l(id, TsDb::kForRead);
        ASSERT_TRUE(l.isOpen());
        ASSERT_EQ(l->entities().size(), 1u);
        DbRef<TsDbLine> host(l->entities()[0], TsDb::kForRead);
        ASSERT_TRUE(host.isOpen());
        EXPECT_NEAR(host->startPoint().distanceTo(host->endPoint()), 16, 1e-9);
        EXPECT_NEAR(host->startPoint().x, host->endPoint().x, 1e-9);
        EXPECT_NEAR((host->startPoint().y + host->endPoint().y) / 2, 80, 1e-9);
        xs.push_back(host->startPoint().x);
    }
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 165, 1e-9);
    EXPECT_NEAR(xs[1], 255, 1e-9);

    // Broken across the axes (model z 3 to 6 taken out, gap 1, at 210,80): each axis,
    // sheet y 72 to 88 unbroken, is drawn in both pieces, 72-78 moved up 1 and 81-88
    // moved down 1.
    TsDbObjectId across;
    ASSERT_EQ(tskdCreateBrokenView(front, {{{210, 148, 0}, {210, 151, 0}}}, 1, {210, 80, 0}, across, why), TsMe::eOk)
        << why;
    const auto axes = tskdGetAllAnnotations(across, TsFwLineCl::desc());
    ASSERT_EQ(axes.size(), 3u);
    for (const TsDbObjectId& id : axes) {
        DbRef<TsFwLineCl> l(id, TsDb::kForRead);
        ASSERT_EQ(l->entities().size(), 2u);
        std::vector<std::pair<double, double>> ys;
        for (const TsDbObjectId& e : l->entities()) {
            DbRef<TsDbLine> host(e, TsDb::kForRead);
            ASSERT_TRUE(host.isOpen());
            ys.emplace_back(std::min(host->startPoint().y, host->endPoint().y),
                            std::max(host->startPoint().y, host->endPoint().y));
        }
        std::sort(ys.begin(), ys.end());
        EXPECT_NEAR(ys[0].first, 73, 1e-9);
        EXPECT_NEAR(ys[0].second, 79, 1e-9);
        EXPECT_NEAR(ys[1].first, 80, 1e-9);
        EXPECT_NEAR(ys[1].second, 87, 1e-9);
    }
    // An update keeps the two lines of each.
    ASSERT_EQ(tskdUpdateView(across, why), TsMe::eOk) << why;
    for (const TsDbObjectId& id : tskdGetAllAnnotations(across, TsFwLineCl::desc())) {
        DbRef<TsFwLineCl> l(id, TsDb::kForRead);
        EXPECT_EQ(l->entities().size(), 2u);
    }
}

// Bad answers make no view and leave the drawing's views as they were.
TEST_F(DetailBroken, BadDetailsAndBreaksMakeNothing)
{
    make(plate(200, 40, {{20, 20}, {100, 20}, {180, 20}}));
    const TsDbObjectId parent = top({210, 150, 0});
    struct Detail {
        TsGePoint3d centre;
        double radius, scale;
        TsGePoint3d at;
    };
    const Detail details[] = {
        {{130, 150, 0}, 0, 2, {300, 60, 0}},    {{130, 150, 0}, -6, 2, {300, 60, 0}},
        {{130, 150, 0}, kNan, 2, {300, 60, 0}}, {{130, 150, 0}, 1e300, 2, {300, 60, 0}},
        {{130, 150, 0}, 6, 0, {300, 60, 0}},    {{130, 150, 0}, 6, 1e9, {300, 60, 0}},
        {{130, 150, 0}, 6, kNan, {300, 60, 0}}, {{kNan, 150, 0}, 6, 2, {300, 60, 0}},
        {{10, 10, 0}, 6, 2, {300, 60, 0}},      {{130, 150, 0}, 6, 2, {900, 60, 0}},
    };
    const std::size_t before = viewCount();
    for (const Detail& d : details) {
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateDetailView(parent, d.centre, d.radius, d.scale, d.at, v, why), TsMe::eFail)
            << d.radius << " " << d.scale;
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(v.isNull());
    }
    using Parts = std::vector<std::pair<TsGePoint3d, TsGePoint3d>>;
    struct Broken {
        Parts parts;
        double gap;
    };
    const Broken breaks[] = {
        {{}, 10},
        {{{{170, 150, 0}, {350, 150, 0}}}, 10},                                  // outside the view
        {{{{170, 150, 0}, {kNan, 150, 0}}}, 10},                                 // no number
        {{{{170, 150, 0}, {170, 140, 0}}}, 10},                                  // no length along x... it is along y
        {{{{170, 150, 0}, {210, 150, 0}}, {{200, 150, 0}, {250, 150, 0}}}, 10}, // overlapping
        {{{{170, 150, 0}, {210, 150, 0}}, {{210, 150, 0}, {250, 150, 0}}}, 10}, // touching
        {{{{170, 150, 0}, {250, 150, 0}}}, 0},
        {{{{170, 150, 0}, {250, 150, 0}}}, -5},
        {{{{170, 150, 0}, {250, 150, 0}}}, kNan},
        {{{{170, 150, 0}, {250, 150, 0}}}, 1000},
    };
    for (const Broken& b : breaks) {
        TsDbObjectId v;
        std::string why;
        const int rc = tskdCreateBrokenView(parent, b.parts, b.gap, {210, 60, 0}, v, why);
        // A break along y across the 40 high plate is a sound one: model y 10 to 20
        // taken out, the short edges in two pieces each, the upper halves of the holes
        // left as arcs.
        if (b.parts.size() == 1 && b.parts[0].second.isEqualTo({170, 140, 0})) {
            EXPECT_EQ(rc, TsMe::eOk) << why;
            const TsKdCurveCounts c = counts(v);
            EXPECT_EQ(c.lines, 6);
            EXPECT_EQ(c.arcs, 3);
            EXPECT_EQ(c.circles, 0);
            DbRef<TsKdBrokenView> made(v, TsDb::kForWrite);
            ASSERT_TRUE(made.isOpen());
            EXPECT_EQ(made->axis(), TsKdBrokenView::kAlongY);
            made->erase();
            continue;
        }
        EXPECT_EQ(rc, TsMe::eFail) << b.gap;
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(v.isNull());
    }
    // Neither kind is made from a detail or a broken view.
    TsDbObjectId detail, broken, v;
    std::string why;
    ASSERT_EQ(tskdCreateDetailView(parent, {130, 150, 0}, 6, 2, {300, 60, 0}, detail, why), TsMe::eOk) << why;
    ASSERT_EQ(tskdCreateBrokenView(parent, {{{170, 150, 0}, {250, 150, 0}}}, 10, {210, 60, 0}, broken, why), TsMe::eOk);
    EXPECT_EQ(tskdCreateBrokenView(detail, {{{295, 60, 0}, {305, 60, 0}}}, 10, {210, 260, 0}, v, why), TsMe::eFail);
    EXPECT_EQ(tskdCreateDetailView(broken, {165, 60, 0}, 6, 2, {300, 260, 0}, v, why), TsMe::eFail);
    EXPECT_EQ(viewCount(), before + 2);
}

// Both kinds file their circle or breaks; a damaged record opens marked, and its
// update fails saying why and keeps the curves.
TEST_F(DetailBroken, TheyFileTheirCircleAndBreaksAndSurviveDamage)
{
    make(plate(200, 40, {{20, 20}, {100, 20}, {180, 20}}));
    const TsDbObjectId parent = top({210, 150, 0});
    TsDbObjectId detail, broken;
    std::string why;
    ASSERT_EQ(tskdCreateDetailView(parent, {130, 150, 0}, 6, 2, {300, 60, 0}, detail, why), TsMe::eOk) << why;
    ASSERT_EQ(tskdCreateBrokenView(parent, {{{170, 150, 0}, {250, 150, 0}}}, 10, {210, 260, 0}, broken, why),
              TsMe::eOk);
    for (TsDb::FilerType type : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(type);
        {
            DbRef<TsKdDetailView> d(detail, TsDb::kForRead);
            ASSERT_EQ(d->dwgOutFields(&out), Tsrn::eOk);
        }
        TsKdDetailView back;
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_FALSE(back.needsUpdate());
        EXPECT_NEAR(back.detailRadius(), 6, 1e-12);
        EXPECT_TRUE(near(back.detailCentre(), {20, 20, 5}));
        EXPECT_EQ(back.label(), "A");

        TsDbDwgFiler bout(type);
        {
            DbRef<TsKdBrokenView> b(broken, TsDb::kForRead);
            ASSERT_EQ(b->dwgOutFields(&bout), Tsrn::eOk);
        }
        TsKdBrokenView bback;
        bout.seek(0);
        ASSERT_EQ(bback.dwgInFields(&bout), Tsrn::eOk);
        EXPECT_FALSE(bback.needsUpdate());
        ASSERT_EQ(bback.breaks().size(), 1u);
        EXPECT_NEAR(bback.breaks()[0].from, -40, 1e-9);
        EXPECT_NEAR(bback.breaks()[0].to, 40, 1e-9);
        EXPECT_EQ(bback.gap(), 10);
    }
    // Breaks that overlap in the record: the view opens marked, with none.
    {
        DbRef<TsKdBrokenView> b(broken, TsDb::kForWrite);
        TsDbDwgFiler out(TsDb::kFileFiler);
        ASSERT_EQ(b->dwgOutFields(&out), Tsrn::eOk);
        std::vector<std::uint8_t> bytes = out.buffer();
        // The break's from (-40, followed by its to, 40) made larger than its to.
        const double from = -40, to = 40, swapped = 1e3;
        std::uint8_t pattern[2 * sizeof(double)];
        std::memcpy(pattern, &from, sizeof from);
        std::memcpy(pattern + sizeof from, &to, sizeof to);
        const auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
        ASSERT_NE(at, bytes.end());
        std::memcpy(&*at, &swapped, sizeof swapped);
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(bytes);
        ASSERT_EQ(b->dwgInFields(&in), Tsrn::eOk);
        EXPECT_TRUE(b->needsUpdate());
        EXPECT_TRUE(b->breaks().empty());
    }
    const TsKdCurveCounts kept = counts(broken);
    EXPECT_EQ(tskdUpdateView(broken, why), TsMe::eFail);
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_EQ(counts(broken).total(), kept.total());
}

// The clipper cuts an ellipse, an arc and a polyline to a detail's circle of radius
// 10 about the origin (identity mapping): the ellipse x^2/400 + y^2/25 = 1 is inside
// where |cos t| < sqrt(0.2); the arc of radius 12 about (10,0) meets the circle at
// angles +-(pi - acos(1/2.4... )); the polyline through it is cut where it crosses.
TEST(DetailClip, EllipsesArcsAndPolylinesAgainstTheCircle)
{
    TsKdDetailView v;
    ASSERT_TRUE(v.setPlacement({0, 0, -1}, {1, 0, 0}, 1, TsGePoint3d::kOrigin, TsGePoint3d::kOrigin));
    ASSERT_TRUE(v.setDetail(TsGePoint3d::kOrigin, 10, "A"));
    VPClipper::init(&v);
    std::vector<std::unique_ptr<TsKdViewEntity>> out;
    tskdClipViewEntity(v, TsKdViewEdgeSpline({0, 0, 0}, {20, 0, 0}, {0, 5, 0}, 0, 2 * std::numbers::pi), out);
    ASSERT_EQ(out.size(), 2u);
    const double t = std::acos(std::sqrt(0.2));
    const auto* e = dynamic_cast<const TsKdViewEdgeSpline*>(out[0].get());
    ASSERT_TRUE(e != nullptr && e->isEllipse());
    EXPECT_NEAR(e->startParam(), t, 1e-9);
    EXPECT_NEAR(e->endParam(), std::numbers::pi - t, 1e-9);

    // The arc about (10,0), radius 12, from 90 to 270 degrees: inside the circle
    // between its crossings at x = (100 - 144 + 100) / 20 = 2.8.
    out.clear();
    tskdClipViewEntity(v, TsKdViewEdgeArc({10, 0, 0}, 12, {0, 0, 1}, {1, 0, 0}, std::numbers::pi / 2,
                                          3 * std::numbers::pi / 2),
                       out);
    ASSERT_EQ(out.size(), 1u);
    const auto* a = dynamic_cast<const TsKdViewEdgeArc*>(out[0].get());
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->pointAt(a->startAngle()).x, 2.8, 1e-9);
    EXPECT_NEAR(a->pointAt(a->endAngle()).x, 2.8, 1e-9);
    EXPECT_NEAR(a->pointAt((a->startAngle() + a->endAngle()) / 2).x, -2, 1e-9);

    // In, out and in again: two runs, each ending on the circle.
    out.clear();
    tskdClipViewEntity(v, TsKdViewEdgeSpline(std::vector<TsGePoint3d>{{-5, 0, 0}, {20, 0, 0}, {20, 5, 0}, {0, 5, 0}}),
                       out);
    ASSERT_EQ(out.size(), 2u);
    const auto* p = dynamic_cast<const TsKdViewEdgeSpline*>(out[0].get());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->fitPoints().size(), 2u);
    EXPECT_NEAR(p->fitPoints()[1].x, 10, 1e-9);
    const auto* q = dynamic_cast<const TsKdViewEdgeSpline*>(out[1].get());
    ASSERT_EQ(q->fitPoints().size(), 2u);
    EXPECT_NEAR(q->fitPoints()[0].x, std::sqrt(75.0), 1e-9);
    EXPECT_NEAR(q->fitPoints()[1].x, 0, 1e-9);

    // Numbers that are none give nothing.
    out.clear();
    tskdClipViewEntity(v, TsKdViewEdgeLine({kNan, 0, 0}, {1, 0, 0}), out);
    tskdClipViewEntity(v, TsKdViewEdgeCircle({0, 0, 0}, kNan), out);
    EXPECT_TRUE(out.empty());
    VPClipper::terminate();
}
