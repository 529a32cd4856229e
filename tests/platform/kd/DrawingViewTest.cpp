// Drawing views of the drawing-manager stand-in: projected edges, the
// references made to them, sections and client dimension definitions.
#include <kd/TsKdClientDimDef.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdGeomRefs.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViewDatumPlane.h>
#include <kd/TsKdViewPick.h>
#include <kd/TsRfGeom.h>

#include <tsme/TsMeStatus.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A view at half scale, shifted by (100, 50) on the sheet, showing a line
// from (0,0) to (20,0) and a circle of radius 3 at (10,10).
struct ViewFixture : ::testing::Test {
    TsDbDatabase db;
    TsDbObjectId view;
    // Keys given out by the view's display. The tests keep these instead of pointers and look the
    // edges up again each time they open the view.
    std::int32_t line = 0, circle = 0;
    void SetUp() override
    {
        auto* v = new TsKdDwgView;
        // The right-hand factor acts first, so a point is halved and then shifted: (10,10) becomes
        // (5,5) and then (105,55). Swapping the factors would halve the shift too and give
        // (55,30).
        ASSERT_TRUE(v->setModelToPaper(TsGeMatrix3d::translation({100, 50, 0}) * TsGeMatrix3d::scaling(0.5)));
        ASSERT_EQ(db.addTsDbObject(view, v), Tsrn::eOk);
        line = v->getDisplay()->addViewEntity(
            std::make_unique<TsKdViewEdgeLine>(TsGePoint3d(0, 0, 0), TsGePoint3d(20, 0, 0)));
        circle = v->getDisplay()->addViewEntity(std::make_unique<TsKdViewEdgeCircle>(TsGePoint3d(10, 10, 0), 3.0));
        v->close();
    }
    // Finds an edge by its key in an open view. The result is null when the edge is of another
    // kind than T, and it stays the property of the view's display, so callers must not delete it.
    template <class T>
    T* entity(TsKdDwgView* v, std::int32_t key)
    {
        return dynamic_cast<T*>(v->getDisplay()->findViewEntity(key));
    }
};

TEST_F(ViewFixture, MapsBetweenModelAndPaperAndRejectsASingularMapping)
{
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForWrite), Tsrn::eOk);
    const TsGePoint3d p = v->modelToPaper(TsGePoint3d(10, 10, 0));
    EXPECT_DOUBLE_EQ(p.x, 105);
    EXPECT_DOUBLE_EQ(p.y, 55);
    const TsGePoint3d back = v->paperToModel(p);
    EXPECT_DOUBLE_EQ(back.x, 10);
    EXPECT_DOUBLE_EQ(back.y, 10);
    // A scale of zero sends the whole model to one point and has no inverse, so paperToModel could
    // not answer. The mapping is refused and the former one stays in force.
    EXPECT_FALSE(v->setModelToPaper(TsGeMatrix3d::scaling(0.0)));
    EXPECT_DOUBLE_EQ(v->modelToPaper(TsGePoint3d(10, 10, 0)).x, 105) << "a refused mapping changes nothing";
    v->close();
}

TEST_F(ViewFixture, ReferencesFollowTheirEdgeAndFailOnceTheViewIsGone)
{
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
    // The references are held by the test and outlive each opening of the view. They find their
    // edge again through the view when evaluated, not through a pointer to it.
    std::unique_ptr<TsRfGeom> arc, mid, start, none;
    ASSERT_TRUE(makeGeomRefToViewEnt(entity<TsKdViewEdgeCircle>(v, circle), arc));
    EXPECT_EQ(arc->kind(), TsRfGeom::kCircArc);
    // The line's midpoint (10,0) sits on the sheet at (105,50); its start at (100,50).
    ASSERT_TRUE(
        makeGeomRefToViewEdgeEndpoint(entity<TsKdViewEdgeLine>(v, line), v, TsGePoint3d(105.01, 50, 0), 0.1, mid));
    // The pick point is in sheet coordinates and 0.1 is the tolerance. The pick for mid was 0.01
    // from the midpoint and so within it; this one is exactly on the start.
    ASSERT_TRUE(
        makeGeomRefToViewEdgeEndpoint(entity<TsKdViewEdgeLine>(v, line), v, TsGePoint3d(100, 50, 0), 0.1, start));
    // On the sheet the line runs from (100,50) to (110,50) with its midpoint at (105,50). The
    // point (103,50) lies on the line but 3 from the start and 2 from the midpoint, far over the
    // tolerance, so no reference is made.
    EXPECT_FALSE(
        makeGeomRefToViewEdgeEndpoint(entity<TsKdViewEdgeLine>(v, line), v, TsGePoint3d(103, 50, 0), 0.1, none));
    v->close();

    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForWrite), Tsrn::eOk);
    // The edges are changed in place and keep their keys, which is what lets the references find
    // them again after the view is closed.
    entity<TsKdViewEdgeCircle>(v, circle)->setCenter(TsGePoint3d(14, 10, 0));
    entity<TsKdViewEdgeLine>(v, line)->set(TsGePoint3d(2, 0, 0), TsGePoint3d(30, 0, 0));
    v->close();
    ASSERT_TRUE(arc->evaluate());
    EXPECT_DOUBLE_EQ(static_cast<TsRfCircArc*>(arc.get())->center().x, 14);
    EXPECT_DOUBLE_EQ(static_cast<TsRfCircArc*>(arc.get())->radius(), 3);
    ASSERT_TRUE(mid->evaluate());
    // References answer in model coordinates, not sheet ones. The midpoint of the moved line is (2
    // + 30) / 2 = 16.
    EXPECT_DOUBLE_EQ(static_cast<TsRfPoint*>(mid.get())->point().x, 16);
    ASSERT_TRUE(start->evaluate());
    EXPECT_DOUBLE_EQ(static_cast<TsRfPoint*>(start.get())->point().x, 2);

    start->notifyErased();
    EXPECT_FALSE(start->evaluate()) << "a detached reference no longer follows";
    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForWrite), Tsrn::eOk);
    // With the view erased the reference can no longer be evaluated. A failed evaluation does not
    // clear the geometry, so callers have to look at the result and not at the values.
    v->erase();
    v->close();
    EXPECT_FALSE(arc->evaluate());
    EXPECT_DOUBLE_EQ(static_cast<TsRfCircArc*>(arc.get())->center().x, 14) << "the last geometry stays";
}

TEST_F(ViewFixture, AViewAndItsReferencesFileAndDamagedRecordsAreRefused)
{
    TsKdDwgView* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(v->dwgOutFields(&out), Tsrn::eOk);
    std::unique_ptr<TsRfGeom> arc;
    ASSERT_TRUE(makeGeomRefToViewEnt(entity<TsKdViewEdgeCircle>(v, circle), arc));
    v->close();
    // Read outside any database, so the edges, their keys and the mapping have to come out of the
    // record.
    TsKdDwgView back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    std::vector<TsKdViewEntity*> entities;
    back.getDisplay()->getViewEntities(entities);
    ASSERT_EQ(entities.size(), 2u);
    // The entities come back in the order they were added, the line first and the circle second,
    // and the circle still has the key that references to it were made with.
    EXPECT_EQ(entities[1]->key(), circle);
    EXPECT_DOUBLE_EQ(back.modelToPaper(TsGePoint3d(10, 10, 0)).x, 105);

    TsDbDwgFiler refOut(TsDb::kFileFiler);
    ASSERT_EQ(arc->write(&refOut), Tsrn::eOk);
    TsDbDwgFiler refIn(TsDb::kFileFiler);
    refIn.setBuffer(refOut.buffer());
    std::unique_ptr<TsRfGeom> read;
    ASSERT_EQ(TsRfGeom::read(&refIn, read), Tsrn::eOk);
    ASSERT_TRUE(read->evaluate()) << "a read reference resolves through its view";
    EXPECT_EQ(read->key(), arc->key());

    TsDbDwgFiler badKind(TsDb::kFileFiler);
    // The record has nothing but a kind number, and 99 is not a kind that can be read. The result
    // must be eInvalidInput and not a reference of some default kind.
    badKind.writeInt32(99);
    TsDbDwgFiler badIn(TsDb::kFileFiler);
    badIn.setBuffer(badKind.buffer());
    EXPECT_EQ(TsRfGeom::read(&badIn, read), Tsrn::eInvalidInput);
}

TEST_F(ViewFixture, ASectionKnowsItsViewAndSymbolAndCloningCanBeSwitchedOffPerDrawing)
{
    auto* s = new TsKdSection(view, 3);
    TsDbObjectId section;
    ASSERT_EQ(db.addTsDbObject(section, s), Tsrn::eOk);
    // The view's id also serves as the symbol's id here, since the test compares ids and does not
    // open the symbol.
    s->setSectionSymbol(view);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(s->dwgOutFields(&out), Tsrn::eOk);
    s->close();
    TsKdSection back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.getView(), view);
    EXPECT_EQ(back.flag(), 3);
    EXPECT_EQ(back.sectionSymbol(), view);

    EXPECT_TRUE(tskdDeepCloneIsValid(&db));
    // The switch is kept per database and is on until it is turned off. Asking with a null
    // database answers false.
    tskdSetDeepCloneValid(&db, false);
    EXPECT_FALSE(tskdDeepCloneIsValid(&db));
    tskdSetDeepCloneValid(&db, true);
    EXPECT_TRUE(tskdDeepCloneIsValid(&db));
    EXPECT_FALSE(tskdDeepCloneIsValid(nullptr));
}

TEST(ClientDimDef, APointOnALineTakesTheLinesStartOrEnd)
{
    TsRfLine line;
    TsRfGeom::Geometry g;
    g.start = TsGePoint3d(1, 2, 0);
    g.end = TsGePoint3d(5, 2, 0);
    line.setGeometry(g);
    auto end = std::make_unique<TsRfPointLine>();
    // The number selects the end of the line: 2 takes the end point, here x = 5 where the start
    // has x = 1, and 3 selects nothing and is refused.
    EXPECT_FALSE(end->setRefGeom(line, 3));
    ASSERT_TRUE(end->setRefGeom(line, 2));
    EXPECT_DOUBLE_EQ(end->point().x, 5);
    // The point was worked out from the line's geometry when it was set. Evaluating is another
    // matter: it needs a resolver, and this line was never given a source.
    EXPECT_FALSE(end->evaluate()) << "no resolver for a reference without a source";
    std::array<std::unique_ptr<TsRfGeom>, 4> refs;
    refs[0] = std::move(end);
    // The definition takes over the four reference slots, so end and refs own nothing afterwards.
    // Slots 1 to 3 are empty and give null, and so does index 4, one past the last slot.
    const TsKdClientDimDef def(TsDbObjectId(), 3, 0, std::move(refs), 0, 0);
    EXPECT_EQ(def.type(), 3);
    ASSERT_NE(def.reference(0), nullptr);
    EXPECT_EQ(def.reference(1), nullptr);
    EXPECT_EQ(def.reference(4), nullptr);
}

} // namespace

TEST_F(ViewFixture, APickNearACurvedViewEdgeGivesNoDirection)
{
    // The circle of radius 3 at (10,10) lies on the sheet at (105,55), radius 1.5.
    double angle = 0;
    std::string why;
    // The point is exactly on the circle, 105 + 1.5 = 106.5, while the line at y = 50 is 5 away.
    // The circle is therefore the edge found, and it is refused with a reason instead of being
    // passed over.
    EXPECT_EQ(tskdPickViewEdgeAngle(view, TsGePoint3d(106.5, 55, 0), 0.5, angle, why), TsMe::eFail);
    EXPECT_EQ(why, "the edge picked is not straight");
    // This point is 0.1 above the line on the sheet, within the tolerance of 0.5. The line runs
    // along x, so the angle is 0.
    ASSERT_EQ(tskdPickViewEdgeAngle(view, TsGePoint3d(104, 50.1, 0), 0.5, angle, why), TsMe::eOk) << why;
    EXPECT_NEAR(angle, 0, 1e-12);
}

// A work plane shown edge-on: its line on the sheet, following the plane through its
// resolver (not when it answers numbers that are not finite), and its record, with a
// reference of another kind read as damage.
TEST_F(ViewFixture, AWorkPlaneSeenEdgeOnFollowsItsPlaneAndFiles)
{
    // Static so that the resolver below, which captures nothing, can read it. Changing it makes
    // the resolver answer differently the next time the planes are followed.
    static TsRfGeom::Geometry answer;
    TsRfGeom::registerResolver("TestWorkPlane", [](const TsRfGeom&, TsRfGeom::Geometry& g) {
        g = answer;
        return true;
    });
    answer.start = {0, 4, 0};
    answer.normal = {0, 1, 0};
    auto plane = std::make_unique<TsRfPlane>();
    plane->setSource("TestWorkPlane", view, 0);
    // The plane starts with the same geometry the resolver would answer, so it can be drawn before
    // it has been followed once.
    plane->setGeometry(answer);
    TsDbObjectId id;
    auto* made = new TsKdViewDatumPlane(view, std::move(plane), "Datum");
    ASSERT_EQ(tskdAddAnnotation(view, made, id), Tsrn::eOk);
    made->close();

    // Opens the view and the datum plane for reading, asks for the line on the sheet and closes
    // both again, so neither is held open when the planes are followed next. Returns false when
    // the plane shows no line.
    const auto lineOf = [&](TsGePoint3d& p, TsGeVector3d& a) {
        TsKdDwgView* v = nullptr;
        TsKdViewDatumPlane* wp = nullptr;
        EXPECT_EQ(tsdbOpenObject(v, view, TsDb::kForRead), Tsrn::eOk);
        EXPECT_EQ(tsdbOpenObject(wp, id, TsDb::kForRead), Tsrn::eOk);
        const bool ok = wp->sheetLine(*v, p, a);
        wp->close();
        v->close();
        return ok;
    };
    TsGePoint3d p;
    TsGeVector3d a;
    ASSERT_TRUE(lineOf(p, a));
    // The plane passes through y = 4 and its normal lies in the sheet, so it is seen as a line
    // along x at 50 + 4 * 0.5 = 52.
    EXPECT_DOUBLE_EQ(p.y, 52);
    EXPECT_DOUBLE_EQ(a.x, 1);

    // The rows run in order on the same plane, each starting where the one before left it. That is
    // why an answer of y = 6 counts as a move the first time and not the second, and why the two
    // answers that are not finite have to leave the line at 50 + 6 * 0.5 = 53.
    struct Row {
        const char* what;
        TsGePoint3d start;
        TsGeVector3d normal;
        bool moved;
        double y; // of the line afterwards
    } rows[] = {
        {"moved up 2", {0, 6, 0}, {0, 1, 0}, true, 53},
        {"where it is", {0, 6, 0}, {0, 1, 0}, false, 53},
        {"a NaN root", {std::nan(""), 6, 0}, {0, 1, 0}, false, 53},
        {"an infinite normal", {0, 6, 0}, {0, std::numeric_limits<double>::infinity(), 0}, false, 53},
        {"back down", {0, 4, 0}, {0, -1, 0}, true, 52},
    };
    for (const Row& row : rows) {
        answer.start = row.start;
        answer.normal = row.normal;
        // The call returns how many planes changed. There is one in this drawing, so the count is
        // 1 or 0.
        EXPECT_EQ(tskdFollowViewDatumPlanes(&db), row.moved ? 1 : 0) << row.what;
        ASSERT_TRUE(lineOf(p, a)) << row.what;
        EXPECT_DOUBLE_EQ(p.y, row.y) << row.what;
        EXPECT_DOUBLE_EQ(a.x, 1) << row.what << ": either way the plane's normal points";
    }
    // Turned to face the viewer, it shows no line.
    answer.normal = {0, 0, 1};
    // The normal now points out of the sheet, so the plane is parallel to it and has no edge to
    // draw. Following still counts this as a change; it is sheetLine that answers false.
    EXPECT_EQ(tskdFollowViewDatumPlanes(&db), 1);
    EXPECT_FALSE(lineOf(p, a));

    TsKdViewDatumPlane* wp = nullptr;
    ASSERT_EQ(tsdbOpenObject(wp, id, TsDb::kForRead), Tsrn::eOk);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(wp->dwgOutFields(&out), Tsrn::eOk);
    wp->close();
    TsKdViewDatumPlane back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.name(), "Datum");
    ASSERT_NE(back.plane(), nullptr);
    EXPECT_EQ(back.plane()->resolverName(), "TestWorkPlane");
    // The turned plane was filed as it was last followed, with its normal along z, together with
    // the name of the resolver it follows.
    EXPECT_DOUBLE_EQ(back.plane()->normal().z, 1);

    // A record holding a point where the plane belongs keeps no plane and shows nothing.
    TsKdViewAnnotation base(view);
    // Built by hand in the order a datum plane reads: the fields of the base annotation, the name,
    // a flag and then the reference, here a point.
    TsDbDwgFiler damaged(TsDb::kFileFiler);
    ASSERT_EQ(base.dwgOutFields(&damaged), Tsrn::eOk);
    damaged.writeString("Datum");
    damaged.writeBool(true);
    ASSERT_EQ(TsRfPoint().write(&damaged), Tsrn::eOk);
    TsKdViewDatumPlane hurt;
    TsDbDwgFiler hurtIn(TsDb::kFileFiler);
    hurtIn.setBuffer(damaged.buffer());
    // The wrong kind of reference does not fail the whole record. The annotation is read and left
    // without a plane, so later code has to expect a null plane; follow() does and answers false.
    ASSERT_EQ(hurt.dwgInFields(&hurtIn), Tsrn::eOk);
    EXPECT_EQ(hurt.plane(), nullptr);
    EXPECT_FALSE(hurt.follow());
    // Resolvers are registered by name outside the fixture, so this one would otherwise still be
    // there for the tests that run afterwards.
    TsRfGeom::unregisterResolver("TestWorkPlane");
}
