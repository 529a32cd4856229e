// Automatic centre lines of drawing views on real bodies: marks of circles seen
// end-on and axis lines of cylinders seen from the side, kept across updates,
// erased with their view; the collectors that merge candidates of one centre; the
// viewport clipper; the filing of the annotations; the refresh of an annotation.
#include "../depmgr/GraphTestSupport.h"

#include "drawing/annotations/CenterLineCollector.h"
#include "drawing/annotations/FwViewCenterLines.h"
#include "drawing/annotations/TsFwCtrline.h"

#include <gkr/api.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <kd/TsKdClDflts.h>
#include <kd/TsKdViews.h>
#include <kd/TsRfGeom.h>
#include <kd/VPClipper.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>

namespace {

// The demonstration plate: 40 x 20 x 10 from the origin, a hole of radius r at
// (x, 10) through it.
BODY* plate(double x = 20, double r = 5)
{
    BODY *b = nullptr, *hole = nullptr;
    EXPECT_TRUE(api_make_cuboid(40, 20, 10, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(20, 10, 5))).ok());
    EXPECT_TRUE(make_cylinder(20, r, r, hole).ok());
    EXPECT_TRUE(api_apply_transf(hole, translate_transf(vector(x, 10, 5))).ok());
    EXPECT_TRUE(api_change_body_trans(hole, nullptr).ok());
    EXPECT_TRUE(api_subtract(hole, b).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

struct CentreLines : ::testing::Test, GraphFixture {
    TsDbObjectId solid;
    CentreLines()
    {
        TsKdClDflts::reset();
        auto* s = new TsDb3dSolid;
        EXPECT_EQ(s->setBody(plate()), Tsrn::eOk);
        solid = add(s);
    }
    ~CentreLines() override { TsKdClDflts::reset(); }
    TsDbObjectId view(const TsGeVector3d& dir, int hiddenMode = 1)
    {
        TsKdViewOptions o;
        o.centerLines = true;
        o.hiddenLineMode = hiddenMode;
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, solid, dir, 1, {100, 200, 0}, db->paperSpaceId(), o, v, why), TsMe::eOk)
            << why;
        return v;
    }
    static std::vector<TsDbObjectId> of(const TsDbObjectId& v, TsRxClass* cls)
    {
        return tskdGetAllAnnotations(v, cls);
    }
    void update(const TsDbObjectId& v)
    {
        std::string why;
        EXPECT_EQ(tskdUpdateView(v, why), TsMe::eOk) << why;
    }
    void setBody(BODY* b)
    {
        DbRef<TsDb3dSolid> s(solid, TsDb::kForWrite);
        ASSERT_TRUE(s.isOpen());
        EXPECT_EQ(s->setBody(b), Tsrn::eOk);
    }
};

TEST_F(CentreLines, TheTopViewMarksTheHoleAndTheFrontViewDrawsItsAxis)
{
    const TsDbObjectId top = view({0, 0, -1});
    const auto marks = of(top, TsFwBullsEyeCl::desc());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(of(top, TsFwLineCl::desc()).empty());
    {
        DbRef<TsFwBullsEyeCl> m(marks[0], TsDb::kForRead);
        ASSERT_TRUE(m.isOpen());
        EXPECT_NEAR(m->circle().radius(), 5, 1e-9);
        EXPECT_NEAR(m->circle().center().x, 20, 1e-9);
        EXPECT_NEAR(m->circle().center().y, 10, 1e-9);
        EXPECT_FALSE(m->featureBased()); // a host solid's
        // The cross and four lines reaching 5 + 3 from the centre (100, 200) on the sheet.
        ASSERT_EQ(m->entities().size(), 6u);
        double reach = 0;
        for (const TsDbObjectId& e : m->entities()) {
            DbRef<TsDbLine> l(e, TsDb::kForRead);
            ASSERT_TRUE(l.isOpen());
            EXPECT_EQ(l->ownerId(), db->paperSpaceId());
            EXPECT_EQ(l->startPoint().z, 0);
            reach = std::max(reach, l->endPoint().distanceTo({100, 200, 0}));
        }
        EXPECT_NEAR(reach, 8, 1e-9);
    }
    const TsDbObjectId front = view({0, 1, 0});
    const auto lines = of(front, TsFwLineCl::desc());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(of(front, TsFwBullsEyeCl::desc()).empty());
    DbRef<TsFwLineCl> l(lines[0], TsDb::kForRead);
    ASSERT_EQ(l->entities().size(), 1u);
    DbRef<TsDbLine> host(l->entities()[0], TsDb::kForRead);
    EXPECT_NEAR(host->startPoint().distanceTo(host->endPoint()), 16, 1e-9); // 10 and 3 beyond each end
    EXPECT_FALSE(l->isHideSuppressed()); // the hole is hidden, and the view draws hidden curves
}

// A hidden edge gives a centre line shown with the view's hidden curves, or none
// when the view asks for no centre lines of hidden edges (mode 2); an axis seen
// at a slant gives none, and an isometric view carries none.
TEST_F(CentreLines, HiddenEdgesAndSlantedAxes)
{
    EXPECT_EQ(of(view({0, 1, 0}, 1), TsFwLineCl::desc()).size(), 1u);
    EXPECT_TRUE(of(view({0, 1, 0}, 2), TsFwLineCl::desc()).empty());
    EXPECT_TRUE(of(view({1, 1, -1}), nullptr).empty());
    TsDbObjectId iso;
    std::string why;
    ASSERT_EQ(tskdCreateIsoView(view({0, 0, -1}), 1, {300, 100, 0}, iso, why), TsMe::eOk) << why;
    EXPECT_TRUE(of(iso, nullptr).empty());
}

// An update keeps the mark and its lines; a hole that moved gets its mark where it
// is now, the old one going with its lines; erasing the view erases its centre
// lines and their lines on the layout.
TEST_F(CentreLines, UpdatesKeepOrMoveTheMarkAndItsLinesGoWithTheView)
{
    const TsDbObjectId top = view({0, 0, -1});
    const TsDbObjectId mark = of(top, TsFwBullsEyeCl::desc()).at(0);
    std::vector<TsDbObjectId> lines = DbRef<TsFwBullsEyeCl>(mark, TsDb::kForRead)->entities();
    update(top);
    ASSERT_EQ(of(top, TsFwBullsEyeCl::desc()), std::vector<TsDbObjectId>{mark});
    EXPECT_EQ(DbRef<TsFwBullsEyeCl>(mark, TsDb::kForRead)->entities(), lines);

    setBody(plate(30, 4));
    update(top);
    const auto now = of(top, TsFwBullsEyeCl::desc());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], mark);
    EXPECT_TRUE(mark.isErased());
    for (const TsDbObjectId& e : lines)
        EXPECT_TRUE(e.isErased());
    {
        DbRef<TsFwBullsEyeCl> m(now[0], TsDb::kForRead);
        EXPECT_NEAR(m->circle().center().x, 30, 1e-9);
        EXPECT_NEAR(m->circle().radius(), 4, 1e-9);
        lines = m->entities();
    }
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        ASSERT_EQ(v->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(now[0].isErased());
    ASSERT_FALSE(lines.empty());
    for (const TsDbObjectId& e : lines)
        EXPECT_TRUE(e.isErased());
}

// A mark made invisible (its feature was suppressed) is shown again once its face
// is back, clipped or not.
TEST_F(CentreLines, AMarkHiddenWhileItsFeatureWasAwayIsShownAgain)
{
    const TsDbObjectId top = view({0, 0, -1});
    const TsDbObjectId mark = of(top, TsFwBullsEyeCl::desc()).at(0);
    {
        DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForWrite);
        m->setVisibility(false);
    }
    update(top);
    DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForRead);
    ASSERT_TRUE(m.isOpen());
    EXPECT_TRUE(m->isVisible());
    DbRef<TsDbLine> line(m->entities().at(0), TsDb::kForRead);
    EXPECT_EQ(line->visibility(), TsDb::kVisible);
}

// Turned off, the view's centre lines are erased at its next update; a centre line
// of a feature that is gone is erased too.
TEST_F(CentreLines, OffOrOrphanedCentreLinesAreErased)
{
    const TsDbObjectId top = view({0, 0, -1});
    const TsDbObjectId mark = of(top, TsFwBullsEyeCl::desc()).at(0);
    // A mark said to be of a feature, naming none (a damaged record).
    TsDbObjectId orphan;
    {
        auto* cl = new TsFwBullsEyeCl(top, TsFwFeatureId(), solid, 0, TsGeCircArc3d({20, 10, 0}, {0, 0, 1}, 5), 0,
                                      0, KlvxKdObjPropData());
        ASSERT_EQ(tskdAddAnnotation(top, cl, orphan), Tsrn::eOk);
        cl->close();
    }
    update(top);
    EXPECT_TRUE(orphan.isErased());
    EXPECT_FALSE(mark.isErased());
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        v->setAutomaticCenterLines(false);
    }
    update(top);
    EXPECT_TRUE(mark.isErased());
    EXPECT_TRUE(of(top, nullptr).empty());
}

// ---- refresh of an annotation

struct RecordingCl : TsFwCtrline {
    int mode = -1, subView = -2;
    bool suppressedAtBuild = true;
    int buildGeometry(int m, int s, const KlvxKdObjPropData& props) override
    {
        mode = m, subView = s, suppressedAtBuild = isHideSuppressed();
        EXPECT_TRUE(props.layer.empty());
        return 7;
    }
};

TEST(CentreLineRefresh, ShowsASuppressedAnnotationBeforeUpdatingItsLines)
{
    RecordingCl cl;
    cl.hideSuppress(true);
    EXPECT_EQ(cl.refreshGeometry(3), 7); // the builder's status
    EXPECT_EQ(cl.mode, 0);
    EXPECT_EQ(cl.subView, 3);
    EXPECT_FALSE(cl.suppressedAtBuild);
    EXPECT_FALSE(cl.isHideSuppressed());
}

// ---- filing

TsDbDwgFiler written(const TsFwCtrline& cl, TsDb::FilerType type)
{
    TsDbDwgFiler f(type);
    EXPECT_EQ(cl.dwgOutFields(&f), Tsrn::eOk);
    f.seek(0);
    return f;
}

bool holds(const TsDbDwgFiler& f, const std::string& text)
{
    const auto& b = f.buffer();
    return std::search(b.begin(), b.end(), text.begin(), text.end()) != b.end();
}

TEST(CentreLineFiling, AMarkComesBackAsAFullCircleWithItsRadiusAsMade)
{
    TsFwBullsEyeCl mark;
    mark.setCircle(TsGeCircArc3d({1, 2, 3}, {0, 0, 1}, {1, 0, 0}, 4, 0.5, 1.5)); // only part of a circle
    for (TsDb::FilerType type : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        TsDbDwgFiler f = written(mark, type);
        TsFwBullsEyeCl back;
        ASSERT_EQ(back.dwgInFields(&f), Tsrn::eOk) << type;
        EXPECT_TRUE(back.circle().center().isEqualTo({1, 2, 3}));
        EXPECT_TRUE(back.circle().normal().isEqualTo({0, 0, 1}));
        EXPECT_EQ(back.circle().radius(), 4);
        EXPECT_NEAR(back.circle().endAng() - back.circle().startAng(), 2 * std::numbers::pi, 1e-12);
        EXPECT_TRUE(back.featureBased());
        EXPECT_EQ(back.geomRef(), nullptr);
    }
}

TEST(CentreLineFiling, AHostSolidsLineNamesItsReferenceClassForUndoOnly)
{
    TsFwLineCl line;
    line.setPoints({0, 0, 0}, {0, 0, 10});
    line.setFeatureBased(0);
    line.setGeomRef(std::make_unique<TsRfLine>());
    const TsDbDwgFiler file = written(line, TsDb::kFileFiler);
    TsDbDwgFiler undo = written(line, TsDb::kUndoFiler);
    EXPECT_FALSE(holds(file, "TsRfGeom"));
    EXPECT_TRUE(holds(undo, "TsRfGeom"));
    TsFwLineCl back;
    ASSERT_EQ(back.dwgInFields(&undo), Tsrn::eOk);
    EXPECT_FALSE(back.featureBased());
    ASSERT_NE(back.geomRef(), nullptr);
    EXPECT_EQ(back.geomRef()->kind(), TsRfGeom::kLine);
    EXPECT_TRUE(back.endPoint().isEqualTo({0, 0, 10}));
}

TEST(CentreLineFiling, ADamagedCircleOrACutRecordIsNoCrash)
{
    TsFwBullsEyeCl mark;
    mark.setCircle(TsGeCircArc3d({std::nan(""), 0, 0}, {0, 0, 1}, 5));
    TsDbDwgFiler f = written(mark, TsDb::kFileFiler);
    TsFwBullsEyeCl back;
    ASSERT_EQ(back.dwgInFields(&f), Tsrn::eOk);
    // Kept as the default circle: the next update remakes or erases the mark.
    EXPECT_TRUE(back.circle().center().isEqualTo(TsGeCircArc3d().center()));
    EXPECT_EQ(back.circle().radius(), TsGeCircArc3d().radius());
    // Every shorter record fails and reads nothing past its end.
    const std::vector<std::uint8_t> all = written(mark, TsDb::kFileFiler).buffer();
    for (std::size_t n = 0; n < all.size(); n += 7) {
        TsDbDwgFiler cut(TsDb::kFileFiler);
        cut.setBuffer(std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)));
        TsFwBullsEyeCl partial;
        EXPECT_NE(partial.dwgInFields(&cut), Tsrn::eOk) << n;
    }
}

// ---- collectors

struct Collectors : ::testing::Test, GraphFixture {
    TsKdBaseView view; // the identity mapping onto the sheet, scale 1
    std::vector<std::unique_ptr<CtrlineSource>> sources;
    std::vector<std::unique_ptr<CtrlineHelperBase>> helpers;
    Collectors() { TsKdClDflts::reset(); }

    // A circle candidate of a feature (or, reusable, an existing host-solid mark).
    BullsEyeClHelper* circle(double x, double r, bool reusable = false)
    {
        sources.push_back(reusable ? std::unique_ptr<CtrlineSource>(std::make_unique<CtrlineFaceSource>(nullptr))
                                   : std::make_unique<CtrlineFeatureSource>(TsFwFeatureId()));
        auto h = std::make_unique<BullsEyeClHelper>(sources.back().get(), TsDbObjectId(), !reusable, false, false,
                                                    TsGeCircArc3d({x, 0, 0}, {0, 0, 1}, r), false);
        if (reusable)
            h->centerLine = addNode(); // any live object stands for the annotation
        helpers.push_back(std::move(h));
        return static_cast<BullsEyeClHelper*>(helpers.back().get());
    }
    // An axis along x from a to b on the line y = 0.
    LineClHelper* axis(double a, double b)
    {
        sources.push_back(std::make_unique<CtrlineFeatureSource>(TsFwFeatureId()));
        helpers.push_back(std::make_unique<LineClHelper>(sources.back().get(), TsDbObjectId(), true, false, false,
                                                         TsGePoint3d(a, 0, 0), TsGeVector3d(1, 0, 0), 0.0, b - a));
        return static_cast<LineClHelper*>(helpers.back().get());
    }
};

TEST_F(Collectors, ConcentricMarksKeepTheLargestOrHandOverAnExistingOne)
{
    struct Row {
        const char* what;
        std::vector<std::pair<double, bool>> circles; // radius, reusable
        std::vector<bool> merged;
        int takesOver; // the candidate given the reusable one's annotation (-1: none)
        bool reusableErased;
    } rows[] = {
        {"5 and 8", {{5, false}, {8, false}}, {true, false}, -1, false},
        {"8 and 8: the first", {{8, false}, {8, false}}, {false, true}, -1, false},
        {"an existing mark taken over", {{0, true}, {5, false}}, {true, false}, 1, false},
        {"all existing: the last erased", {{0, true}, {0, true}}, {true, true}, -1, true},
        {"one alone", {{5, false}}, {false}, -1, false},
    };
    for (const Row& row : rows) {
        CenterLineCollector c(view);
        std::vector<BullsEyeClHelper*> hs;
        for (auto [r, reusable] : row.circles) {
            hs.push_back(circle(0, r, reusable));
            c.addArcCenter(hs.back());
        }
        const TsDbObjectId lastReusable = hs.back()->centerLine;
        c.run();
        for (std::size_t i = 0; i < hs.size(); ++i)
            EXPECT_EQ(hs[i]->merged, row.merged[i]) << row.what << " " << i;
        if (row.takesOver >= 0)
            EXPECT_EQ(hs[static_cast<std::size_t>(row.takesOver)]->centerLine, hs[0]->centerLine) << row.what;
        if (row.reusableErased)
            EXPECT_TRUE(lastReusable.isErased()) << row.what;
    }
}

TEST_F(Collectors, CoaxialAxesMergeWithinTheOvershoot)
{
    const double g = TsKdClDflts::forView(&view).getOvershootFixed();
    {
        CenterLineAxisCollector c(view);
        LineClHelper *a = axis(0, 10), *b = axis(10 + 0.5 * g, 20);
        c.addAxis(a), c.addAxis(b);
        c.run();
        EXPECT_FALSE(a->merged);
        EXPECT_TRUE(b->merged);
        EXPECT_NEAR(a->end, 20, 1e-9);
    }
    {
        CenterLineAxisCollector c(view);
        LineClHelper *a = axis(0, 10), *b = axis(10 + 2 * g, 20);
        c.addAxis(a), c.addAxis(b);
        c.run();
        EXPECT_FALSE(a->merged || b->merged);
    }
    {
        // F1, F3, F2 with F2 between and longer than the gap: three passes, one axis.
        CenterLineAxisCollector c(view);
        LineClHelper *f1 = axis(0, 10), *f3 = axis(10 + 2 * g + 2 * g, 30 + 4 * g), *f2 = axis(10, 10 + 4 * g);
        for (LineClHelper* h : {f1, f3, f2})
            c.addAxis(h);
        c.run();
        EXPECT_FALSE(f1->merged);
        EXPECT_TRUE(f2->merged && f3->merged);
        EXPECT_NEAR(f1->end, 30 + 4 * g, 1e-9);
        EXPECT_TRUE(f1->extended);
    }
}

// An existing host-solid axis hands its annotation to the first new axis on its line
// and takes no other: a later axis overlapping it joins the new one.
TEST_F(Collectors, AnExistingAxisHandsOverItsAnnotationAndStops)
{
    CenterLineAxisCollector c(view);
    sources.push_back(std::make_unique<CtrlineFaceSource>(nullptr));
    helpers.push_back(std::make_unique<LineClHelper>(sources.back().get(), TsDbObjectId(), false, false, false,
                                                     TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0), 0.0, 10.0));
    auto* stale = static_cast<LineClHelper*>(helpers.back().get());
    stale->centerLine = addNode();
    LineClHelper *q1 = axis(0, 10), *q2 = axis(5, 15);
    for (LineClHelper* h : {stale, q1, q2})
        c.addAxis(h);
    c.run();
    EXPECT_TRUE(stale->merged);
    EXPECT_EQ(q1->centerLine, stale->centerLine);
    EXPECT_FALSE(q1->merged);
    EXPECT_TRUE(q2->merged);
    EXPECT_NEAR(q1->end, 15, 1e-9); // q2 joined the axis that is drawn
}

// Ten thousand holes, each a pair of concentric circles on a grid, make ten
// thousand marks: the cells the search splits the sheet into never part a pair.
TEST_F(Collectors, TenThousandConcentricPairsAreFoundAtOnce)
{
    CenterLineCollector c(view);
    std::vector<BullsEyeClHelper*> hs;
    for (int i = 0; i < 10000; ++i)
        for (double r : {2.0, 3.0}) {
            sources.push_back(std::make_unique<CtrlineFeatureSource>(TsFwFeatureId()));
            helpers.push_back(std::make_unique<BullsEyeClHelper>(
                sources.back().get(), TsDbObjectId(), true, false, false,
                TsGeCircArc3d({(i % 100) * 10.0, (i / 100) * 10.0, 0}, {0, 0, 1}, r), false));
            hs.push_back(static_cast<BullsEyeClHelper*>(helpers.back().get()));
            c.addArcCenter(hs.back());
        }
    c.run();
    int kept = 0;
    for (const BullsEyeClHelper* h : hs)
        if (!h->merged) {
            ++kept;
            EXPECT_EQ(h->arc.radius(), 3.0);
        }
    EXPECT_EQ(kept, 10000);
}

TEST(QuadTree, QuadrantsBoundsAndCoincidentLines)
{
    struct Tree : quadtree<quadTree_node> {
        void processGroup(std::vector<quadTree_node*>) override {}
    } t;
    const TsGePoint3d c(1, 2, 3);
    EXPECT_TRUE(t.compute_quadrant_midpoint(0, c, 0.5).isEqualTo({1.5, 2.5, 3}));
    EXPECT_TRUE(t.compute_quadrant_midpoint(1, c, 0.5).isEqualTo({0.5, 2.5, 3}));
    EXPECT_TRUE(t.compute_quadrant_midpoint(2, c, 0.5).isEqualTo({0.5, 1.5, 3}));
    EXPECT_TRUE(t.compute_quadrant_midpoint(3, c, 0.5).isEqualTo({1.5, 1.5, 3}));
    EXPECT_TRUE(t.compute_quadrant_midpoint(4, c, 0.5).isEqualTo(c));
    EXPECT_TRUE(t.compute_quadrant_midpoint(-1, c, 0.5).isEqualTo(c));

    NodeBounds b = accumulateNodeBounds(startNodeBounds(), quadTree_node({1, 5, 0}, nullptr));
    b = accumulateNodeBounds(b, quadTree_node({std::nan(""), -2, 0}, nullptr));
    EXPECT_EQ(b.min.x, 1);
    EXPECT_EQ(b.max.x, 1);
    EXPECT_EQ(b.min.y, -2);
    EXPECT_EQ(b.max.y, 5);

    // Lines given either way round, across and along, are grouped by the line.
    struct Lines : dual_quadtree {
        std::vector<std::vector<int>> groups;
        void processGroup(std::vector<dual_quadTree_node*> g) override
        {
            std::vector<int> ids;
            for (auto* n : g)
                ids.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(n->data)));
            groups.push_back(ids);
        }
    } lines;
    const auto add = [&](int id, TsGePoint3d p, TsGeVector3d d) {
        EXPECT_TRUE(lines.append_node(p, d, reinterpret_cast<void*>(static_cast<std::intptr_t>(id))));
    };
    add(1, {0, 5, 0}, {1, 0, 0});
    add(2, {50, 5, 0}, {-1, 0, 0});
    add(3, {0, 6, 0}, {1, 0, 0});
    add(4, {7, 0, 0}, {0, 1, 0});
    add(5, {7, 90, 0}, {0, -2, 0});
    EXPECT_FALSE(lines.append_node({0, 0, 0}, {0, 0, 1}, nullptr)); // no direction on the sheet
    lines.search(1e-3);
    std::vector<std::vector<int>> together;
    for (const auto& g : lines.groups)
        if (g.size() > 1)
            together.push_back(g);
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, (std::vector<std::vector<int>>{{1, 2}, {4, 5}}));
}

TEST(Clipper, LinesAndCirclesAgainstARectangleAndACircle)
{
    VPClipper::Viewport rect;
    rect.x1 = 10, rect.y1 = 10;
    VPClipper::Viewport disc;
    disc.circle = true, disc.centre = TsGePoint3d(0, 0, 0), disc.radius = 5;
    VPClipper::setViewports({rect, disc});

    TsGePoint3d a(-5, 5, 0), b(15, 5, 0);
    ASSERT_TRUE(VPClipper::clipLine(a, b, 0));
    EXPECT_TRUE(a.isEqualTo({0, 5, 0}) && b.isEqualTo({10, 5, 0}));
    TsGePoint3d c(-5, 20, 0), d(15, 20, 0);
    EXPECT_FALSE(VPClipper::clipLine(c, d, 0));
    TsGePoint3d e(-10, 0, 0), f(10, 0, 0);
    ASSERT_TRUE(VPClipper::clipLine(e, f, 1));
    EXPECT_TRUE(e.isEqualTo({-5, 0, 0}) && f.isEqualTo({5, 0, 0}));

    std::vector<VPClipper::Arc> arcs;
    bool whole = false;
    ASSERT_TRUE(VPClipper::clipCircle({5, 5, 0}, 2, 0, arcs, whole));
    EXPECT_TRUE(whole);
    // A circle about the rectangle's corner: a quarter inside.
    ASSERT_TRUE(VPClipper::clipCircle({0, 0, 0}, 2, 0, arcs, whole));
    EXPECT_FALSE(whole);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].end - arcs[0].start, std::numbers::pi / 2, 1e-9);
    // Radius 10 about the detail circle's centre lies outside it; radius 3 inside.
    EXPECT_FALSE(VPClipper::clipCircle({0, 0, 0}, 10, 1, arcs, whole));
    ASSERT_TRUE(VPClipper::clipCircle({0, 0, 0}, 3, 1, arcs, whole));
    EXPECT_TRUE(whole);
    EXPECT_FALSE(VPClipper::clipCircle({0, 0, 0}, std::nan(""), 0, arcs, whole));
    VPClipper::terminate();
}

} // namespace

namespace {

// The 200 x 100 x 20 plate with n holes of radius 2 on a grid.
BODY* holedPlate(int n, double width)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(width, 100, 20, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(width / 2, 50, 10))).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    const int across = static_cast<int>(std::ceil(std::sqrt(n * 2.0)));
    for (int i = 0; i < n; ++i) {
        BODY* hole = nullptr;
        EXPECT_TRUE(make_cylinder(40, 2, 2, hole).ok());
        const double x = 10 + (i % across) * (180.0 / across), y = 10 + (i / across) * (80.0 / across * 2);
        EXPECT_TRUE(api_apply_transf(hole, translate_transf(vector(x, y, 10))).ok());
        EXPECT_TRUE(api_change_body_trans(hole, nullptr).ok());
        EXPECT_TRUE(api_subtract(hole, b).ok());
    }
    return b;
}

double seconds(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

// Not a timed test: the centre-line pass of a top view beside the view's projection
// (the best of three), the marks made and then updated after the plate's width
// changed (run with --gtest_also_run_disabled_tests).
TEST_F(CentreLines, DISABLED_BenchmarkPlateWithHoles)
{
    for (int n : {10, 50, 100}) {
        setBody(holedPlate(n, 200));
        TsKdViewOptions o;
        TsDbObjectId v, plain; // the view with centre lines, and one without
        std::string why;
        ASSERT_EQ(tskdCreateBaseView(db, solid, {0, 0, -1}, 1, {210, 150, 0}, db->paperSpaceId(), o, v, why),
                  TsMe::eOk);
        ASSERT_EQ(tskdCreateBaseView(db, solid, {0, 0, -1}, 1, {210, 150, 0}, db->paperSpaceId(), o, plain, why),
                  TsMe::eOk);
        const auto pass = [&] {
            DbRef<TsKdDwgView> view(v, TsDb::kForWrite);
            view->setAutomaticCenterLines(true);
            FwDrawing::createViewCenterLines(*view.get(), 7);
        };
        const double made = seconds(pass);
        const std::vector<TsDbObjectId> marks = of(v, TsFwBullsEyeCl::desc());
        setBody(holedPlate(n, 210));
        update(v); // the view's curves follow the body; its centre lines are updated
        double projection = 1e9, updated = 1e9;
        for (int k = 0; k < 3; ++k) {
            projection = std::min(projection, seconds([&] { update(plain); }));
            updated = std::min(updated, seconds(pass));
        }
        EXPECT_EQ(of(v, TsFwBullsEyeCl::desc()), marks); // reused, not made again
        EXPECT_EQ(of(v, TsFwBullsEyeCl::desc()).size(), static_cast<std::size_t>(n));
        std::printf("holes %4d: projection %.4f s, centre lines made %.4f s, updated %.4f s (%.2f of the projection)\n",
                    n, projection, made, updated, updated / projection);
    }
}
