// Views of bodies on a sheet: the hidden-line projection counted as the sheet shows
// it, the sources of the curves, kinds of views placed from a parent, updates that
// keep the keys of surviving curves, filing, and what a view refuses.
#include <kd/TsKdViewDictionary.h>
#include <kd/TsKdViews.h>

#include <gkr/api.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// The demonstration plate: width x 20 x 10 from the origin, a hole of radius 5 at
// (20, 10) through it.
BODY* plate(double width)
{
    // A cuboid is made centred on the origin, so moving it by half its size puts a corner there:
    // for width 40 the move is (20, 10, 5). The hole stays at x = 20 whatever the width, which
    // makes plate(40) and plate(50) differ in size but not in their faces and edges.
    BODY *b = nullptr, *hole = nullptr;
    EXPECT_TRUE(api_make_cuboid(width, 20, 10, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(width / 2, 10, 5))).ok());
    // The cylinder is 20 tall against a plate 10 thick, so it reaches past the plate's faces and
    // does not end flush with them.
    EXPECT_TRUE(make_cylinder(20, 5, 5, hole).ok());
    EXPECT_TRUE(api_apply_transf(hole, translate_transf(vector(20, 10, 5))).ok());
    // Works the transform into the geometry before the subtraction, so that both bodies are
    // described in the same coordinates.
    EXPECT_TRUE(api_change_body_trans(hole, nullptr).ok());
    // The first argument is the tool and the second the body cut. The result is in b, the only
    // body handed back.
    EXPECT_TRUE(api_subtract(hole, b).ok());
    // Leaves the plate without a transform of its own, so its edges' start_pos and end_pos are
    // model coordinates. The test that projects edge ends relies on this.
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

// Holds one drawing with the plate of width 40 as solid, which base always projects. A test
// wanting another body replaces solid first.
struct Views : ::testing::Test {
    TsDbDatabase db;
    TsDbObjectId solid;
    void SetUp() override
    {
        gkrbridge_install_host_hooks();
        solid = add(plate(40));
    }
    // The body may be null, which gives a solid without a body; the test of bad input uses that.
    TsDbObjectId add(ENTITY* body)
    {
        auto* s = new TsDb3dSolid;
        EXPECT_EQ(s->setBody(body), Tsrn::eOk);
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId id;
        EXPECT_EQ(ms->appendEntityObject(id, s), Tsrn::eOk);
        ms->close();
        s->close();
        return id;
    }
    // A failure is recorded with its reason but does not stop the test. The default centre is
    // (100, 200), and the positions of the projected views are chosen relative to it.
    TsDbObjectId base(const TsGeVector3d& dir, const TsGePoint3d& at = {100, 200, 0}, double scale = 1)
    {
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(&db, solid, dir, scale, at, db.paperSpaceId(), {}, v, why), TsMe::eOk) << why;
        return v;
    }
    // "visible lines circles arcs ellipses splines / hidden ..."
    std::string counts(const TsDbObjectId& id)
    {
        TsKdDwgView* v = nullptr;
        // The text returned here matches no expected count, so a view that cannot be opened shows
        // up as a plain mismatch in the calling test.
        if (tsdbOpenObject(v, id, TsDb::kForRead) != Tsrn::eOk)
            return "no view";
        const auto text = [](const TsKdCurveCounts& c) {
            return std::to_string(c.lines) + " " + std::to_string(c.circles) + " " + std::to_string(c.arcs) + " " +
                   std::to_string(c.ellipses) + " " + std::to_string(c.splines);
        };
        const std::string s = text(tskdCountCurves(v, false)) + " / " + text(tskdCountCurves(v, true));
        v->close();
        return s;
    }
};

TEST_F(Views, TopFrontAndRightOfTheDemonstrationPlate)
{
    const TsDbObjectId top = base({0, 0, -1});
    TsDbObjectId front, right, iso;
    std::string why;
    // The call takes a point and no side, so the side comes from where the point lies. (100, 120)
    // is 80 straight under the top view's centre at (100, 200), which gives kBelow.
    ASSERT_EQ(tskdCreateProjectedView(top, {100, 120, 0}, front, why), TsMe::eOk) << why;
    ASSERT_EQ(tskdCreateProjectedView(front, {200, 125, 0}, right, why), TsMe::eOk) << why;
    // Four outline lines and the hole's circle. The lower rim and the lower outline fall exactly
    // under the upper ones and are not counted as hidden curves.
    EXPECT_EQ(counts(top), "4 1 0 0 0 / 0 0 0 0 0");
    // The hole's outlines at x = 15 and 25 are hidden; its rims lie on the top and
    // bottom lines.
    EXPECT_EQ(counts(front), "4 0 0 0 0 / 2 0 0 0 0");
    // From the right the plate is 20 wide and 10 high, and the hole's sides at y = 5 and y = 15
    // are the two hidden lines.
    EXPECT_EQ(counts(right), "4 0 0 0 0 / 2 0 0 0 0");

    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, front, TsDb::kForRead), Tsrn::eOk);
    auto* ortho = TsKdOrthoView::cast(v);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->side(), TsKdOrthoView::kBelow);
    EXPECT_EQ(v->parentView(), top);
    EXPECT_EQ(v->baseView(), top);
    // Looking along +y with x across: aligned under the top view, so the plate's
    // left end (x = 0) lies 20 left of the view's centre in both.
    EXPECT_NEAR(v->viewDirection().y, 1, 1e-12);
    EXPECT_NEAR(v->modelToPaper(TsGePoint3d(0, 0, 0)).x, 80, 1e-9);
    // Model z runs up the sheet in this view, so the plate's thickness of 10 is a difference of 10
    // in y at scale 1.
    EXPECT_NEAR(v->modelToPaper(TsGePoint3d(0, 0, 10)).y - v->modelToPaper(TsGePoint3d(0, 0, 0)).y, 10, 1e-9);
    // Hidden curves are bit 0 of the flags and every curve gives its kernel source.
    std::vector<TsKdViewEntity*> entities;
    v->getDisplay()->getViewEntities(entities);
    int hidden = 0;
    for (const TsKdViewEntity* e : entities) {
        // The flag adds 0 or 1, and the total checked after the loop must agree with the two
        // hidden lines counted for this view above.
        hidden += e->isHidden();
        ENTITY* src = e->sourceEntity();
        ASSERT_NE(src, nullptr);
        EXPECT_EQ(e->sourceSubentPath().objectIds(), std::vector<TsDbObjectId>{solid});
        // The sides of the hole are outlines of its round wall, where the body has no edge, so
        // such a curve names a face as its source. The other curves name an edge.
        if (e->sourceSubentPath().subentId().type() == TsDb::kFaceSubentType)
            EXPECT_NE(dynamic_cast<FACE*>(src), nullptr);
        else
            EXPECT_NE(dynamic_cast<EDGE*>(src), nullptr);
        // A straight edge's ends, projected, are the line's ends (either way round).
        auto* line = dynamic_cast<const TsKdViewEdgeLine*>(e);
        auto* edge = dynamic_cast<EDGE*>(src);
        if (line && edge && edge->geometry() && edge->geometry()->equation().type() == 1) {
            const auto paper = [&](const position& p) { return v->modelToPaper(TsGePoint3d(p.x(), p.y(), p.z())); };
            const TsGePoint3d a = paper(edge->start_pos()), b = paper(edge->end_pos());
            // The curve's points are stored in model space, so they go through modelToPaper just
            // like the edge's ends.
            const TsGePoint3d s = v->modelToPaper(line->startPoint()), t = v->modelToPaper(line->endPoint());
            // The curve may run against its edge, so both pairings of the ends are measured and
            // the smaller sum counts. Only x and y are compared, since depth means nothing on the
            // sheet.
            const double d1 = std::hypot(a.x - s.x, a.y - s.y) + std::hypot(b.x - t.x, b.y - t.y);
            const double d2 = std::hypot(a.x - t.x, a.y - t.y) + std::hypot(b.x - s.x, b.y - s.y);
            EXPECT_LT(std::min(d1, d2), 1e-6);
        }
    }
    EXPECT_EQ(hidden, 2);
    v->close();

    // An isometric view from the parent's front-right-top corner.
    ASSERT_EQ(tskdCreateIsoView(top, 1, {300, 220, 0}, iso, why), TsMe::eOk) << why;
    ASSERT_EQ(tsdbOpenObject(v, iso, TsDb::kForRead), Tsrn::eOk);
    EXPECT_NE(TsKdIsoView::cast(v), nullptr);
    EXPECT_STREQ(v->kindName(), "iso");
    v->close();
}

TEST_F(Views, AnIsometricViewOfABoxShowsNineVisibleAndThreeHiddenLines)
{
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(30, 20, 10, b).ok());
    // base projects whatever solid names, so replacing it is enough. The plate stays in model
    // space but is not part of this view.
    solid = add(b);
    // The direction is equally steep to all three axes. Of the box's twelve edges, the three that
    // meet at the far corner are hidden and nine are visible.
    EXPECT_EQ(counts(base({-1, 1, -1}, {200, 150, 0})), "9 0 0 0 0 / 3 0 0 0 0");
}

TEST_F(Views, AnUpdateFollowsTheBodyAndKeepsTheKeysOfSurvivingCurves)
{
    const TsDbObjectId top = base({0, 0, -1});
    // Maps the type and index of a curve's source on the body to the curve's key. This pair is
    // what lets a curve be recognised after the body has been replaced.
    std::map<std::pair<int, std::intptr_t>, std::int32_t> before;
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, top, TsDb::kForRead), Tsrn::eOk);
    std::vector<TsKdViewEntity*> entities;
    v->getDisplay()->getViewEntities(entities);
    for (const TsKdViewEntity* e : entities)
        before[{e->sourceSubentPath().subentId().type(), e->sourceSubentPath().subentId().index()}] = e->key();
    const int schema = v->getLastUpdateSchema();
    v->close();

    TsDb3dSolid* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, solid, TsDb::kForWrite), Tsrn::eOk);
    // The wider plate is built by the same steps, so each old curve has a counterpart with the
    // same source type and index.
    ASSERT_EQ(s->setBody(plate(50)), Tsrn::eOk);
    s->close();
    std::vector<std::string> failed;
    // The return value is the number of views updated, here the top view alone; views that could
    // not be updated would be listed in failed.
    EXPECT_EQ(tskdUpdateViewsOf(&db, {solid}, failed), 1);
    EXPECT_TRUE(failed.empty());

    ASSERT_EQ(tsdbOpenObject(v, top, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(v->getLastUpdateSchema(), schema + 1);
    // The pointers collected before the update are replaced here. The size check below would fail
    // if the call appended to the vector.
    v->getDisplay()->getViewEntities(entities);
    ASSERT_EQ(entities.size(), before.size());
    double longest = 0;
    for (const TsKdViewEntity* e : entities) {
        // An unknown source makes the map insert key 0, which is then compared with the curve's
        // key. The extra parentheses keep the macro from splitting its argument at the comma
        // inside the braces.
        EXPECT_EQ(e->key(), (before[{e->sourceSubentPath().subentId().type(), e->sourceSubentPath().subentId().index()}]));
        if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(e))
            longest = std::max(longest, v->modelToPaper(l->startPoint()).distanceTo(v->modelToPaper(l->endPoint())));
    }
    // The longest line is the plate's width, 50 times the scale of 1. The hole's circle is no edge
    // line and is passed over.
    EXPECT_NEAR(longest, 50, 1e-9) << "the outline is 50 long on the sheet at scale 1";
    v->close();
}

TEST_F(Views, APolygonalViewDrawsTheEdgesAsPolylines)
{
    // The mesh-based method: the outline's straight edges as lines, the hole's
    // circle as a polyline, as many curves as the exact method draws.
    const TsDbObjectId top = base({0, 0, -1});
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, top, TsDb::kForWrite), Tsrn::eOk);
    // Choosing the method does not redraw the view. The curves change with the update, which runs
    // after the view has been closed.
    v->setHlrMethod(TsKdDwgView::kHlrPolygonal);
    v->close();
    std::string why;
    ASSERT_EQ(tskdUpdateView(top, why), TsMe::eOk) << why;
    // The circle's polyline is counted as a spline, the fifth number, so 4 + 1 makes the same five
    // curves that the exact method gives.
    EXPECT_EQ(counts(top), "4 0 0 0 1 / 0 0 0 0 0");
}

TEST_F(Views, AFailedProjectionKeepsTheLastCurvesAndSaysWhy)
{
    const TsDbObjectId top = base({0, 0, -1});
    std::string why;
    // The body gone: the view keeps its curves, is marked and says why.
    TsDbObject* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, solid, TsDb::kForWrite), Tsrn::eOk);
    s->erase();
    s->close();
    EXPECT_EQ(tskdUpdateView(top, why), TsMe::eFail);
    EXPECT_FALSE(why.empty());
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, top, TsDb::kForRead), Tsrn::eOk);
    // The flag and the message are stored in the view itself, so the failure can still be seen by
    // someone who did not make the update call.
    EXPECT_TRUE(v->needsUpdate());
    EXPECT_FALSE(v->lastUpdateError().empty());
    v->close();
    // The same counts as for a fresh top view: the failed update has neither emptied nor shortened
    // the display.
    EXPECT_EQ(counts(top), "4 1 0 0 0 / 0 0 0 0 0");
}

TEST_F(Views, ViewsFileTheirCurvesSourcesAndKindAndADamagedRecordIsMarked)
{
    const TsDbObjectId top = base({0, 0, -1});
    TsDbObjectId front;
    std::string why;
    ASSERT_EQ(tskdCreateProjectedView(top, {100, 120, 0}, front, why), TsMe::eOk);
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, front, TsDb::kForRead), Tsrn::eOk);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(v->dwgOutFields(&out), Tsrn::eOk);
    std::vector<TsKdViewEntity*> was;
    v->getDisplay()->getViewEntities(was);
    // The reader is of the class that the front view has, so the side kept by an ortho view is
    // read back along with the common fields.
    TsKdOrthoView back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_FALSE(back.needsUpdate());
    EXPECT_EQ(back.side(), TsKdOrthoView::kBelow);
    std::vector<TsKdViewEntity*> now;
    back.getDisplay()->getViewEntities(now);
    ASSERT_EQ(now.size(), was.size());
    for (size_t i = 0; i < now.size(); ++i) {
        // The pointers in was belong to the open view's display, so the view is closed only after
        // this comparison. Key, source and flags are compared curve by curve, in order.
        EXPECT_EQ(now[i]->key(), was[i]->key());
        EXPECT_EQ(now[i]->sourceSubentPath(), was[i]->sourceSubentPath());
        EXPECT_EQ(now[i]->flags(), was[i]->flags());
    }
    v->close();
    EXPECT_EQ(back.scale(), 1);
    EXPECT_TRUE(back.showsHiddenLines());

    // A curve that is no number damages the record: the view opens with the curves
    // before it, marked for update and saying so.
    ASSERT_EQ(tsdbOpenObject(v, front, TsDb::kForWrite), Tsrn::eOk);
    // The spline goes straight into the display, behind the good curves, and writing does not
    // refuse it. The damage is therefore found on reading, after all the good curves have been
    // read.
    v->getDisplay()->addViewEntity(std::make_unique<TsKdViewEdgeSpline>(
        std::vector<TsGePoint3d>{{0, 0, 0}, {std::nan(""), 0, 0}}));
    TsDbDwgFiler bad(TsDb::kFileFiler);
    ASSERT_EQ(v->dwgOutFields(&bad), Tsrn::eOk);
    v->close();
    TsKdOrthoView damaged;
    TsDbDwgFiler badIn(TsDb::kFileFiler);
    badIn.setBuffer(bad.buffer());
    // Reading still returns eOk for the damaged record. A caller learns of the damage from
    // needsUpdate and lastUpdateError, not from the status.
    ASSERT_EQ(damaged.dwgInFields(&badIn), Tsrn::eOk);
    EXPECT_TRUE(damaged.needsUpdate());
    EXPECT_EQ(damaged.lastUpdateError(), "the view's record is damaged");
    damaged.getDisplay()->getViewEntities(now);
    // Only the size of was is used here, since the view its pointers came from has been closed.
    // The bad spline is not among the curves.
    EXPECT_EQ(now.size(), was.size());
}

TEST_F(Views, BadInputMakesNoView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TsGeVector3d dir;
        double scale;
        TsGePoint3d at;
    };
    // Each case spoils one of the three inputs. The direction is zero, not a number, or so long
    // that squaring 1e300 overflows a double. The scale is 0, negative, not a number, or 1e9. The
    // position is at x = 500, at 1e300, or not a number.
    const Case cases[] = {
        {{0, 0, 0}, 1, {100, 100, 0}},     {{nan, 0, -1}, 1, {100, 100, 0}},  {{0, 0, 1e300}, 1, {100, 100, 0}},
        {{0, 0, -1}, 0, {100, 100, 0}},    {{0, 0, -1}, -1, {100, 100, 0}},   {{0, 0, -1}, nan, {100, 100, 0}},
        {{0, 0, -1}, 1e9, {100, 100, 0}},  {{0, 0, -1}, 1, {500, 100, 0}},    {{0, 0, -1}, 1, {1e300, 0, 0}},
        {{0, 0, -1}, 1, {nan, 100, 0}},
    };
    for (const Case& c : cases) {
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(&db, solid, c.dir, c.scale, c.at, db.paperSpaceId(), {}, v, why), TsMe::eFail);
        EXPECT_TRUE(v.isNull());
        EXPECT_FALSE(why.empty());
    }
    EXPECT_TRUE(tskdViews(&db).empty());
    // Not a view as parent; a body-less or erased object.
    TsDbObjectId v;
    std::string why;
    EXPECT_EQ(tskdCreateProjectedView(solid, {100, 100, 0}, v, why), TsMe::eFail);
    EXPECT_EQ(why, "the parent is not a view");
    // A solid without a body can be added to the drawing but gives nothing to project, so the view
    // is refused.
    const TsDbObjectId empty = add(nullptr);
    EXPECT_EQ(tskdCreateBaseView(&db, empty, {0, 0, -1}, 1, {100, 100, 0}, db.paperSpaceId(), {}, v, why), TsMe::eFail);
    TsDbObject* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, solid, TsDb::kForWrite), Tsrn::eOk);
    s->erase();
    s->close();
    EXPECT_EQ(tskdCreateBaseView(&db, solid, {0, 0, -1}, 1, {100, 100, 0}, db.paperSpaceId(), {}, v, why), TsMe::eFail);
    EXPECT_TRUE(tskdViews(&db).empty());
    std::vector<std::string> failed;
    // No view was ever made for this solid, so the count of updated views is 0.
    EXPECT_EQ(tskdUpdateViewsOf(&db, {solid}, failed), 0);
    // This also covers the refused creations above: none of them left a views dictionary behind.
    EXPECT_TRUE(tskdFindViewsDictionary(&db).isNull()) << "asking for views makes no dictionary of them";
}

} // namespace
