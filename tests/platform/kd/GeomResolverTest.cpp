// The resolver side of the referencing library: state objects, a reference
// bound to a resolver object, the insert adjuster, the filter reactor and the
// point on an unbounded line.
#include <kd/TsDbGeomRes.h>
#include <kd/TsRfFilterReactor.h>
#include <kd/TsRfGeom.h>
#include <kd/TsRfXGeom.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A resolver of a fixed point, moved by its adjuster.
class TestPointRes : public TsDbGeomRes {
    TSRX_DECLARE_MEMBERS(TestPointRes);
    TestPointRes() = default;
    explicit TestPointRes(const TsGePoint3d& p) : mPoint(p) {}
    // Works out the adjusted point, compares it with the stored state and stores it if it differs.
    // The result tells whether the update worked and changed whether the point moved, so an
    // unmoved point gives eOk with changed at 0.
    int updateState(int& changed, const TsDbObject*, int, bool quiet, TsRfContext*) override
    {
        changed = 0;
        TsGeMatrix3d m;
        const int es = adjusterTransform(m);
        // Returning here, before the state is touched, is what keeps the last good point when the
        // adjuster is refused.
        if (es != TsMe::eOk)
            return es;
        // The adjuster is applied to the original point each time, never to an earlier result, so
        // repeated updates do not add up.
        TsRfPointState fresh(m * mPoint);
        if (state() != nullptr && state()->isEqual(fresh))
            return TsMe::eOk;
        // The first update has no state to write into and stores a clone, since fresh ends with
        // this call. Later updates overwrite the state in place.
        if (state() == nullptr)
            setState(fresh.clone());
        else
            state()->set(fresh);
        // A quiet update stores the new point too, but reports no change and does not mark the
        // state.
        if (!quiet) {
            changed = 1;
            setChangedState();
        }
        return TsMe::eOk;
    }
    int geomObject(TsGeEntity3d*& out, TsRfContext*) override
    {
        out = nullptr;
        return TsMe::eNotSupported;
    }
    int copyResolver(TsDbObjectId&, TsDbDatabase*, TsRfContext*) override { return TsMe::eNotSupported; }
    // The point before the adjuster; the adjusted one is kept in the state.
    TsGePoint3d mPoint;
};
TSRX_DXF_DEFINE_MEMBERS(TestPointRes, TsDbGeomRes, 25, 0, 0, "TESTPOINTRES", "KDTEST");

// Answers the point of a TestPointRes for references bound to it. It is found through the
// resolver's class, so binding depends on the registration in SetUpTestSuite.
class TestPointResX : public TsRfXPoint {
public:
    int point(const TsDbObject* object, TsGePoint3d& out, TsRfContext* context) const override
    {
        // The object arrives const, but bringing its state up to date writes to it.
        auto* r = const_cast<TestPointRes*>(TestPointRes::cast(object));
        int changed = 0;
        const int es = r->updateState(changed, nullptr, 0, false, context);
        // After eOk the resolver has a point state, which makes the cast valid. On an error out is
        // left alone, and the reference keeps its last answer.
        if (es == TsMe::eOk)
            out = static_cast<const TsRfPointState*>(r->state())->point();
        return es;
    }
};

struct ResolverFixture : ::testing::Test {
    TsDbDatabase db;
    static void SetUpTestSuite()
    {
        // Static because the class keeps the address for as long as the suite runs, longer than
        // any single fixture lives.
        static TestPointResX extension;
        TestPointRes::desc()->addX(TsRfXPoint::desc(), &extension);
    }
    static void TearDownTestSuite() { TestPointRes::desc()->delX(TsRfXPoint::desc()); }

    TsDbObjectId resolver(const TsGePoint3d& p)
    {
        auto* r = new TestPointRes(p);
        TsDbObjectId id;
        EXPECT_EQ(TsDbGeomRes::addToDatabase(&db, r, id), TsMe::eOk);
        return id;
    }
    TsDbObjectId adjuster(const TsGeMatrix3d& m)
    {
        TsDbObjectId id;
        auto* a = new TsRfInsAdjuster(m);
        EXPECT_EQ(db.addTsDbObject(id, a), Tsrn::eOk);
        a->close();
        return id;
    }
    // Sets the adjuster that updateState applies. A failed ASSERT leaves this helper but not the
    // test that called it.
    void setAdjuster(const TsDbObjectId& res, const TsDbObjectId& adj)
    {
        TestPointRes* r = nullptr;
        ASSERT_EQ(tsdbOpenObject(r, res, TsDb::kForWrite), Tsrn::eOk);
        r->setAdjusterId(adj);
        r->close();
    }
};

TEST(GeomStates, CompareSetAndFileByKind)
{
    // b differs from a by 1e-12 in one coordinate and c by a whole unit, one on each side of the
    // tolerance.
    TsRfLineState a({0, 0, 0}, {1, 0, 0}), b({0, 0, 0}, {1, 1e-12, 0}), c({0, 0, 0}, {2, 0, 0});
    EXPECT_TRUE(a.isEqual(b)) << "within the global tolerance";
    EXPECT_FALSE(a.isEqual(c));
    EXPECT_FALSE(a.isEqual(TsRfPointState({0, 0, 0}))) << "another kind is never equal";
    // Setting from another kind is refused and returns an error; setting from c, the same kind,
    // takes over its points.
    EXPECT_EQ(a.set(TsRfPointState({0, 0, 0})), TsMe::eWrongObject);
    EXPECT_EQ(a.set(c), TsMe::eOk);
    EXPECT_EQ(a.point2(), TsGePoint3d(2, 0, 0));

    // The radii 4 and 2 differ and the angles run from 0.5 to 2.0, so a value lost or swapped in
    // the record would make the states unequal.
    const TsGeEllipArc3d ellipse({1, 2, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, 0.5, 2.0);
    TsRfEllipseState e(ellipse);
    e.setChanged(true);
    TsDbDwgFiler out;
    ASSERT_EQ(e.write(&out), Tsrn::eOk);
    TsDbDwgFiler in;
    in.setBuffer(out.buffer());
    std::unique_ptr<TsRfGeomState> back;
    ASSERT_EQ(TsRfGeomState::read(&in, back), Tsrn::eOk);
    ASSERT_EQ(back->kind(), TsRfGeomState::kEllipse);
    EXPECT_TRUE(back->isEqual(e));
    EXPECT_TRUE(back->isChanged());

    // A damaged record: a circle of zero radius is refused.
    TsDbDwgFiler bad;
    // The values are written in the order the state is read: kind, changed flag, a point, two
    // vectors and three doubles.
    bad.writeInt32(TsRfGeomState::kCircArc);
    bad.writeBool(false);
    bad.writePoint3d({0, 0, 0});
    bad.writeVector3d({0, 0, 1});
    bad.writeVector3d({1, 0, 0});
    bad.writeDouble(0.0);
    bad.writeDouble(0.0);
    bad.writeDouble(1.0);
    TsDbDwgFiler badIn;
    badIn.setBuffer(bad.buffer());
    EXPECT_EQ(TsRfGeomState::read(&badIn, back), Tsrn::eInvalidInput);
}

TEST_F(ResolverFixture, AReferenceBoundToAResolverFollowsItAndItsAdjuster)
{
    const TsDbObjectId res = resolver({1, 2, 3});
    TsRfPoint ref;
    ASSERT_EQ(ref.setResolver(res), TsMe::eOk);
    EXPECT_EQ(ref.getResolver(), res);
    // Binding already fetched the point, without a call to evaluate(). No adjuster is set yet, so
    // it is the resolver's own point.
    EXPECT_EQ(ref.point(), TsGePoint3d(1, 2, 3));

    // The scale acts first and the shift second: (1,2,3) becomes (2,4,6) and then (12,4,6).
    setAdjuster(res, adjuster(TsGeMatrix3d::translation({10, 0, 0}) * TsGeMatrix3d::scaling(2.0)));
    ASSERT_TRUE(ref.evaluate());
    EXPECT_EQ(ref.point(), TsGePoint3d(12, 4, 6)) << "a uniformly scaled adjuster moves the answer";

    // A non-uniform scale is not an insert placement: refused, the last answer kept.
    TsGeMatrix3d skew;
    // Starting from the identity, this stretches x alone and leaves y and z at 1.
    skew(0, 0) = 2.0;
    setAdjuster(res, adjuster(skew));
    // The refusal travels up: adjusterTransform returns eNotSupported, updateState returns it
    // before storing anything, and the point extension hands it on without writing a point.
    EXPECT_FALSE(ref.evaluate());
    EXPECT_EQ(ref.point(), TsGePoint3d(12, 4, 6));
    TestPointRes* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, res, TsDb::kForRead), Tsrn::eOk);
    TsGeMatrix3d m;
    EXPECT_EQ(r->adjusterTransform(m), TsMe::eNotSupported);
    r->close();

    // A reference of another kind, or an object that is no resolver, cannot be bound.
    TsRfLine line;
    // The resolver's class was given an extension for points and none for lines, so a line has
    // nothing to ask.
    EXPECT_EQ(line.setResolver(res), TsMe::eFail);
    TsRfPoint other;
    EXPECT_EQ(other.setResolver(adjuster(TsGeMatrix3d())), TsMe::eFail);
    // A refused binding leaves the reference unbound.
    EXPECT_TRUE(other.getResolver().isNull());

    // The binding is filed with the reference.
    TsDbDwgFiler out;
    ASSERT_EQ(ref.write(&out), Tsrn::eOk);
    TsDbDwgFiler in;
    in.setBuffer(out.buffer());
    std::unique_ptr<TsRfGeom> back;
    ASSERT_EQ(TsRfGeom::read(&in, back), Tsrn::eOk);
    EXPECT_EQ(back->getResolver(), res);
}

TEST_F(ResolverFixture, AnAdjusterIsCopiedIntoTheOtherResolversDrawing)
{
    const TsDbObjectId from = resolver({0, 0, 0}), to = resolver({0, 0, 0});
    setAdjuster(from, adjuster(TsGeMatrix3d::translation({0, 5, 0})));
    TestPointRes *a = nullptr, *b = nullptr;
    ASSERT_EQ(tsdbOpenObject(a, from, TsDb::kForRead), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(b, to, TsDb::kForWrite), Tsrn::eOk);
    // The source needs to be open for reading only, as the copy becomes a new object with its own
    // id. Changing one adjuster later does not move the other resolver.
    EXPECT_EQ(b->copyAdjuster(*a), TsMe::eOk);
    EXPECT_FALSE(b->adjusterId().isNull());
    EXPECT_NE(b->adjusterId(), a->adjusterId()) << "a copy, not the same adjuster";
    TsGeMatrix3d m;
    EXPECT_EQ(b->adjusterTransform(m), TsMe::eOk);
    EXPECT_DOUBLE_EQ(m.translation().y, 5.0);
    a->close();
    b->close();
}

TEST_F(ResolverFixture, TheFilterReactorMarksItsResolverWhenTheWatchedObjectChanges)
{
    const TsDbObjectId res = resolver({0, 0, 0});
    const TsDbObjectId watched = adjuster(TsGeMatrix3d());
    auto* filter = new TsRfFilterReactor;
    filter->setOwningResolver(res);
    TsDbObjectId filterId;
    ASSERT_EQ(db.addTsDbObject(filterId, filter), Tsrn::eOk);
    filter->close();
    {
        TsRfFilterReactor* f = nullptr;
        ASSERT_EQ(tsdbOpenObject(f, filterId, TsDb::kForRead), Tsrn::eOk);
        // The filter is attached once it is in the database and has its own id. From then on a
        // change of the watched adjuster goes through the filter to the resolver set as its owner.
        ASSERT_EQ(f->attach(watched), Tsrn::eOk);
        f->close();
    }
    // Reads the resolver's mark. A resolver without a state counts as unmarked, and it is closed
    // again so that it is not held open when touch() runs.
    auto changed = [&] {
        TestPointRes* r = nullptr;
        EXPECT_EQ(tsdbOpenObject(r, res, TsDb::kForRead), Tsrn::eOk);
        const bool c = r->state() != nullptr && r->state()->isChanged();
        r->close();
        return c;
    };
    {
        TestPointRes* r = nullptr;
        ASSERT_EQ(tsdbOpenObject(r, res, TsDb::kForWrite), Tsrn::eOk);
        int c = 0;
        // Gives the resolver a state without marking it. Without this step there would be no state
        // to carry the mark, and a loud update would have marked it before anything changed.
        ASSERT_EQ(r->updateState(c, nullptr, 0, true, nullptr), TsMe::eOk);
        EXPECT_EQ(c, 0) << "a quiet update marks nothing";
        r->close();
    }
    EXPECT_FALSE(changed());
    // Both calls set the same transform, so the second one changes no value. The mark expected
    // after it shows that opening for write and setting is enough to notify.
    auto touch = [&] {
        TsRfInsAdjuster* a = nullptr;
        ASSERT_EQ(tsdbOpenObject(a, watched, TsDb::kForWrite), Tsrn::eOk);
        a->setTransform(TsGeMatrix3d::translation({1, 0, 0}));
        a->close();
    };
    {
        TsRfFilterReactor* f = nullptr;
        ASSERT_EQ(tsdbOpenObject(f, filterId, TsDb::kForWrite), Tsrn::eOk);
        f->setActiveNotification(false);
        f->close();
    }
    touch();
    // The change made while the filter was inactive is not kept for later; the mark appears after
    // the second touch.
    EXPECT_FALSE(changed()) << "an inactive filter passes nothing on";
    {
        TsRfFilterReactor* f = nullptr;
        ASSERT_EQ(tsdbOpenObject(f, filterId, TsDb::kForWrite), Tsrn::eOk);
        f->setActiveNotification(true);
        f->close();
    }
    touch();
    EXPECT_TRUE(changed());
}

TEST(PointOnUnboundedLine, LiesAsFarFromTheCrossingAsTheOtherLinesEnd)
{
    // Other line from (3,4) to (6,8) (a bounded line: its two points);
    // unbounded line the x axis through the origin.
    TsRfLine other, unbounded;
    TsRfGeom::Geometry g;
    g.start = {3, 4, 0};
    g.end = {6, 8, 0};
    other.setGeometry(g);
    g.start = {-1, 0, 0};
    g.end = {1, 0, 0};
    unbounded.setGeometry(g);
    // The other line meets the x axis at the origin; its start lies 5 away.
    struct Case {
        bool otherReversed, unboundedReversed;
        int type;
        double x;
    } cases[] = {{false, false, 1, 5}, {false, false, 2, 10}, {true, false, 1, 10}, {false, true, 1, -5}};
    for (const Case& c : cases) {
        TsRfPointLnUBLn p;
        ASSERT_TRUE(p.setRefGeom(other, c.otherReversed, unbounded, c.unboundedReversed, c.type));
        // The unbounded line was given by points at -1 and 1, yet 5 and 10 are valid answers: the
        // two points fix its direction and do not limit it.
        EXPECT_NEAR(p.point().x, c.x, 1e-9) << c.type << c.otherReversed << c.unboundedReversed;
        EXPECT_NEAR(p.point().y, 0, 1e-9);
    }
    TsRfPointLnUBLn p;
    // Types other than 1 and 2 name no end of the line. With the same line given twice there is no
    // single crossing to measure from.
    EXPECT_FALSE(p.setRefGeom(other, false, unbounded, false, 3));
    EXPECT_FALSE(p.setRefGeom(unbounded, false, unbounded, false, 1)) << "parallel lines do not meet";

    // The refusals do not spoil the object: it can be set again. Type 2 gives x = 10, which has to
    // come back from the record.
    ASSERT_TRUE(p.setRefGeom(other, false, unbounded, false, 2));
    TsDbDwgFiler out;
    ASSERT_EQ(p.write(&out), Tsrn::eOk);
    TsDbDwgFiler in;
    in.setBuffer(out.buffer());
    std::unique_ptr<TsRfGeom> back;
    ASSERT_EQ(TsRfGeom::read(&in, back), Tsrn::eOk);
    ASSERT_EQ(back->kind(), TsRfGeom::kPointLnUBLn);
    EXPECT_NEAR(static_cast<TsRfPointLnUBLn*>(back.get())->point().x, 10, 1e-9);
}

} // namespace
