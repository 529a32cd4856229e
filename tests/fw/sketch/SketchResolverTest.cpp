// Resolvers of sketch geometry for drawing references: each answers the
// current solved geometry of its node in the part's coordinates, keeps it in
// its state, and knows what it depends on and when its target is gone; the
// sketch-plane axis resolver answers a line through the part's origin.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwVersion.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwPartSketchPlaneAxisRes.h"

#include <tsdb/TsDbIdMapping.h>
#include "sketch/TsFwSketchGeomRes.h"

#include <kd/TsRfFilterReactor.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using P = TsGePoint3d;

// A sketch placed 10 along x in its part (the group's placement): the test
// points and lines keep sketch coordinates, host curves lie in the model.
struct ResolverFixture : SketchFixture {
    // Id of the sketch the constructor adds to the database. The object itself is closed there, so
    // sketchRef() reaches it again through this id.
    TsDbObjectId sketch;
    // Sets the group's placement first, then adds a sketch around that group. The sketch gets a
    // null part reference and a null id, so it is built without an owning part.
    ResolverFixture()
    {
        {
            // The inner block ends this write access before groupRef() hands the group to the
            // sketch. With this placement a sketch point (1, 2) is answered as (11, 2), since 1 +
            // 10 = 11.
            DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
            EXPECT_EQ(g->setLocalToWorldTrans(TsGeMatrix3d::translation({10, 0, 0})), Tsrn::eOk);
        }
        // Once added, the object belongs to the database; after close() the pointer s is finished
        // and the id stands for the sketch.
        auto* s = new TsFwConstrainedSketch(DbRef__TsFwPart(), TsDbObjectId(), groupRef());
        EXPECT_EQ(db->addTsDbObject(sketch, s), Tsrn::eOk);
        s->close();
    }
    DbRef<TsFwConstrainedSketch> sketchRef() const { return DbRef<TsFwConstrainedSketch>(sketch); }
    // Puts a host entity into model space, wraps it in the record that fits its kind and makes a
    // curve node of the group from that record. The entity must be newly allocated and not yet in
    // a database, because it is added here.
    GeomRef curve(TsDbEntity* entity)
    {
        // The entity's kind is read before it is added (and closed).
        const auto* el = TsDbEllipse::cast(entity);
        const bool closedEllipse = el != nullptr && el->isClosed();
        const bool arc = TsDbArc::cast(entity) != nullptr, circle = TsDbCircle::cast(entity) != nullptr;
        const TsDbObjectId e = addToModelSpace(db, entity);
        TsDbObjectId record;
        // The entity is already closed, so el is compared with null and not dereferenced. Whatever
        // is neither ellipse, arc nor circle ends up as a bounded line, so a caller has to pass
        // one of these four kinds.
        if (el != nullptr)
            record = closedEllipse ? addRecord<TsFwVirtualEllipseTsrn>(db, e, group)
                                   : addRecord<TsFwVirtualBoundedEllipseTsrn>(db, e, group);
        else if (arc)
            record = addRecord<TsFwVirtualArcTsrn>(db, e, group);
        else if (circle)
            record = addRecord<TsFwVirtualCircleTsrn>(db, e, group);
        else
            record = addRecord<TsFwVirtualBoundedLineTsrn>(db, e, group);
        return GeomRef(addCurveNode(db, group, record));
    }
    // Opens a resolver for writing as the class the caller names. The caller must close it before
    // it is opened again or before its target is changed and read anew.
    template <class R>
    R* open(const TsDbObjectId& id)
    {
        R* r = nullptr;
        // EXPECT is used because the ASSERT macros need a function returning void; a failed open
        // is reported and the pointer is returned all the same.
        EXPECT_EQ(tsdbOpenObject(r, id, TsDb::kForWrite), Tsrn::eOk);
        return r;
    }
};

// One bounded host line and one unbounded sketch line go through the same resolver class. For the
// bounded one, lineSeg, endPoints, geomObject and displayRep have to agree on the same two ends.
TEST(SketchResolvers, LinesAnswerTheSameLineInPartCoordinatesThroughEveryAccessor)
{
    ResolverFixture f;
    // A host curve already lies in the model, so the group's shift of 10 is not added to the
    // answer: the ends stay (1, 1) and (4, 5).
    GeomRef bounded = f.curve(new TsDbLine(P(1, 1, 0), P(4, 5, 0)));
    // The arguments are a point (0, 2) and a direction (1, 0), in sketch coordinates.
    GeomRef construction = f.addLine(0, 2, 1, 0); // unbounded
    TsRfLine ref, unboundedRef;
    ASSERT_EQ(TsFwSketchLineRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedLine>(bounded.id()), {}, &ref),
              TsMe::eOk);
    EXPECT_EQ(ref.startPoint(), P(1, 1, 0)) << "where the host line lies in the model";
    EXPECT_EQ(ref.endPoint(), P(4, 5, 0));

    auto* r = f.open<TsFwSketchLineRes>(ref.getResolver());
    TsGeLineSeg3d seg;
    TsGePoint3d s, e;
    ASSERT_EQ(r->lineSeg(seg, nullptr), TsMe::eOk);
    ASSERT_EQ(r->endPoints(s, e, nullptr, nullptr), TsMe::eOk);
    // Parameters 0 and 1 of the segment are its two ends, so this ties lineSeg to endPoints, and
    // the next check ties both to the host line.
    EXPECT_EQ(seg.evalPoint(0), s);
    EXPECT_EQ(seg.evalPoint(1), P(4, 5, 0));
    TsGeEntity3d* object = nullptr;
    ASSERT_EQ(r->geomObject(object, nullptr), TsMe::eOk);
    // geomObject hands over a new object that the caller must delete. It is taken into the
    // unique_ptr before the next ASSERT, so leaving the test early does not leak it.
    std::unique_ptr<TsGeEntity3d> owned(object);
    ASSERT_NE(dynamic_cast<TsGeLineSeg3d*>(object), nullptr);
    EXPECT_EQ(static_cast<TsGeLineSeg3d*>(object)->evalPoint(1), e);
    // displayRep fills the vector with heap points that the caller deletes. A straight line needs
    // no points between, so exactly its two ends are expected.
    std::vector<TsGePoint3d*> shown;
    EXPECT_EQ(r->displayRep(0.5, shown), TsMe::eOk);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(*shown[1], e);
    for (TsGePoint3d* p : shown)
        delete p;
    r->close();

    // An unbounded construction line: its root point and one direction further.
    ASSERT_EQ(TsFwSketchLineRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedLine>(construction.id()), {},
                                      &unboundedRef),
              TsMe::eOk);
    // The placement shifts the root point from (0, 2) to (10, 2). A translation leaves the
    // direction (1, 0) as it is, so the second point is (10 + 1, 2).
    EXPECT_EQ(unboundedRef.startPoint(), P(10, 2, 0));
    EXPECT_EQ(unboundedRef.endPoint(), P(11, 2, 0));

    // A point node is no line: the resolver cannot be made, nothing is bound.
    GeomRef point = f.addPoint(0, 0);
    TsRfLine wrong;
    // The reference is typed as a line although the id belongs to a point node. The wrong kind
    // therefore has to be noticed by make itself, not by the compiler.
    EXPECT_EQ(TsFwSketchLineRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedLine>(point.id()), {}, &wrong),
              TsMe::eFail);
    EXPECT_TRUE(wrong.getResolver().isNull());
}

// Follows one change from the point record through updateState into the resolver's state and from
// there to the drawing reference.
TEST(SketchResolvers, AMovedPointIsAnsweredAndMarkedOnce)
{
    ResolverFixture f;
    GeomRef a = f.addPoint(1, 2);
    TsRfPoint ref;
    ASSERT_EQ(TsFwSketchPointRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedPoint>(a.id()), {}, &ref),
              TsMe::eOk);
    // Sketch point (1, 2) with the placement of 10 along x gives (11, 2).
    EXPECT_EQ(ref.point(), P(11, 2, 0));
    auto* r = f.open<TsFwSketchPointRes>(ref.getResolver());
    EXPECT_FALSE(r->state()->isChanged()) << "the first answer is computed quietly";
    r->close();
    {
        // The node is opened for reading merely to find its geometry record, and that record is
        // opened for writing. The block closes both before the resolver is opened and compares its
        // state.
        DbRef<TestSketchPoint> p(DbRef<TsFwConstrainedPoint>(a.id(), TsDb::kForRead)->refTsFwVirtualGeometry().id(),
                                 TsDb::kForWrite);
        ASSERT_EQ(p->setPoint(P(3, 3, 0)), Tsrn::eOk);
    }
    r = f.open<TsFwSketchPointRes>(ref.getResolver());
    int changed = 0;
    // The state still holds (11, 2) while the node now gives (13, 3), so a change is reported. The
    // call also stores the new point, which is why the same call right after it reports 0.
    ASSERT_EQ(r->updateState(changed, nullptr, 0, false, nullptr), TsMe::eOk);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(r->state()->isChanged());
    ASSERT_EQ(r->updateState(changed, nullptr, 0, false, nullptr), TsMe::eOk);
    EXPECT_EQ(changed, 0) << "no further change, no further mark";
    TsGePoint3d p;
    ASSERT_EQ(r->pointAr(p, nullptr), TsMe::eOk);
    EXPECT_EQ(p, P(13, 3, 0));
    r->close();
    // The resolver is closed first, because the reference now gets its point by way of the
    // resolver.
    ASSERT_TRUE(ref.evaluate());
    EXPECT_EQ(ref.point(), P(13, 3, 0)) << "the reference follows through its resolver";
}

// A full circle and a quarter arc share one resolver class; whether there are end points depends
// on the host curve.
TEST(SketchResolvers, CirclesAndArcs)
{
    ResolverFixture f;
    GeomRef circle = f.curve(new TsDbCircle(P(0, 0, 0), TsGeVector3d(0, 0, 1), 2));
    // Centre (0, 5), radius 1, from 0 to a quarter turn: the start is (0 + 1, 5) = (1, 5) and the
    // end is (0, 5 + 1) = (0, 6).
    GeomRef arc = f.curve(new TsDbArc(P(0, 5, 0), 1, 0, std::numbers::pi / 2));
    TsRfCircArc circleRef, arcRef;
    ASSERT_EQ(TsFwSketchCircArcRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedCircle>(circle.id()), {},
                                         &circleRef),
              TsMe::eOk);
    ASSERT_EQ(TsFwSketchCircArcRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedCircle>(arc.id()), {}, &arcRef),
              TsMe::eOk);

    auto* full = f.open<TsFwSketchCircArcRes>(circleRef.getResolver());
    TsGePoint3d s, e;
    EXPECT_EQ(full->endPoints(s, e, nullptr, nullptr), TsRf::eNoEndPoints) << "a full circle has no ends";
    TsGeCircArc3d answer;
    ASSERT_EQ(full->arc(answer, nullptr), TsMe::eOk);
    EXPECT_EQ(answer.center(), P(0, 0, 0));
    EXPECT_TRUE(answer.isFullCircle());
    std::vector<TsGePoint3d*> fit;
    full->displayRep(0.5, fit);
    // The number of points is left open; what counts is that there are more than eight and that
    // each lies on the circle of radius 2 itself. EXPECT keeps the loop running after a mismatch,
    // so every point is still deleted.
    EXPECT_GT(fit.size(), 8u);
    for (TsGePoint3d* p : fit) {
        EXPECT_NEAR(p->distanceTo(P(0, 0, 0)), 2.0, 1e-9);
        delete p;
    }
    full->close();

    auto* part = f.open<TsFwSketchCircArcRes>(arcRef.getResolver());
    ASSERT_EQ(part->endPoints(s, e, nullptr, nullptr), TsMe::eOk);
    // The ends are compared with a tolerance because the cosine of a rounded quarter turn is not
    // exactly 0.
    EXPECT_TRUE(s.isEqualTo(P(1, 5, 0)));
    EXPECT_TRUE(e.isEqualTo(P(0, 6, 0)));
    // The same variable held the full circle before, so the angles below also show that the arc's
    // own interval replaced the old one.
    ASSERT_EQ(part->arc(answer, nullptr), TsMe::eOk);
    EXPECT_DOUBLE_EQ(answer.startAng(), 0.0);
    EXPECT_NEAR(answer.endAng(), std::numbers::pi / 2, 1e-9);
    part->close();
}

// The closed ellipse has no ends, while the bounded one must keep its parameter interval on the
// way from the host entity to the answer.
TEST(SketchResolvers, EllipsesCarryTheirInterval)
{
    ResolverFixture f;
    // The major axis vector (4, 0, 0) gives the major radius 4, and the ratio 0.5 gives the minor
    // radius 4 * 0.5 = 2.
    GeomRef closed = f.curve(new TsDbEllipse(P(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 0, 0), 0.5));
    // Centre (0, 10) and a quarter of the same shape: the start is (0 + 4, 10) = (4, 10) and the
    // end is (0, 10 + 2) = (0, 12).
    GeomRef bounded = f.curve(
        new TsDbEllipse(P(0, 10, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 0, 0), 0.5, 0, std::numbers::pi / 2));
    TsRfEllipse closedRef, boundedRef;
    ASSERT_EQ(TsFwSketchEllipseRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedEllipse>(closed.id()), {},
                                         &closedRef),
              TsMe::eOk);
    ASSERT_EQ(TsFwSketchEllipseRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedEllipse>(bounded.id()), {},
                                         &boundedRef),
              TsMe::eOk);
    auto* c = f.open<TsFwSketchEllipseRes>(closedRef.getResolver());
    TsGePoint3d s, e;
    EXPECT_EQ(c->endPoints(s, e, nullptr, nullptr), TsRf::eNoEndPoints);
    TsGeEllipArc3d answer;
    ASSERT_EQ(c->ellipseArc(answer, nullptr), TsMe::eOk);
    EXPECT_EQ(answer.center(), P(0, 0, 0));
    EXPECT_NEAR(answer.majorRadius(), 4.0, 1e-9);
    EXPECT_NEAR(answer.minorRadius(), 2.0, 1e-9);
    c->close();

    auto* b = f.open<TsFwSketchEllipseRes>(boundedRef.getResolver());
    ASSERT_EQ(b->ellipseArc(answer, nullptr), TsMe::eOk);
    // The width of the interval is compared, not its two angles. At a quarter turn the ellipse
    // parameter and the true angle agree, so pi / 2 holds for either reading.
    EXPECT_NEAR(answer.endAng() - answer.startAng(), std::numbers::pi / 2, 1e-9);
    ASSERT_EQ(b->endPoints(s, e, nullptr, nullptr), TsMe::eOk);
    EXPECT_TRUE(s.isEqualTo(P(4, 10, 0)));
    EXPECT_TRUE(e.isEqualTo(P(0, 12, 0)));
    b->close();
}

// Covers when two resolvers count as the same target, what they list as dependencies through a
// chain, and what remains once the node is erased.
TEST(SketchResolvers, EquivalenceDeletionAndDependencies)
{
    ResolverFixture f;
    GeomRef a = f.addPoint(1, 2);
    GeomRef circle = f.curve(new TsDbCircle(P(0, 0, 0), TsGeVector3d(0, 0, 1), 2));
    TsRfPoint first, second;
    TsRfCircArc arc;
    const DbRef<TsFwConstrainedPoint> node(a.id());
    ASSERT_EQ(TsFwSketchPointRes::make(f.db, f.sketchRef(), node, {}, &first), TsMe::eOk);
    ASSERT_EQ(TsFwSketchPointRes::make(f.db, f.sketchRef(), node, {}, &second), TsMe::eOk);
    ASSERT_EQ(TsFwSketchCircArcRes::make(f.db, f.sketchRef(), DbRef<TsFwConstrainedCircle>(circle.id()), {}, &arc),
              TsMe::eOk);
    // make does not reuse a resolver: two calls for one node give two database objects.
    // Equivalence must therefore compare targets, not ids.
    ASSERT_NE(first.getResolver(), second.getResolver());
    auto* r1 = f.open<TsFwSketchPointRes>(first.getResolver());
    auto* r2 = f.open<TsFwSketchPointRes>(second.getResolver());
    auto* ra = f.open<TsFwSketchCircArcRes>(arc.getResolver());
    // Starting from -1, an output that was not written cannot pass for 0 or 1. The variable
    // deleted below starts the same way.
    int equivalent = -1;
    EXPECT_EQ(r1->isEquivalentEnt(r2, equivalent), TsMe::eOk);
    EXPECT_EQ(equivalent, 1) << "two resolvers of one node";
    EXPECT_EQ(r1->isEquivalentEnt(ra, equivalent), TsMe::eOk);
    EXPECT_EQ(equivalent, 0) << "a resolver of another class never is";
    int deleted = -1;
    EXPECT_EQ(r1->objectWasDeleted(deleted, nullptr), TsMe::eOk);
    EXPECT_EQ(deleted, 0);
    // The three are closed here; first is opened again further down, after its node has been
    // erased.
    r1->close();
    r2->close();
    ra->close();

    // Resolvers seen through a combine chain: asked for another part's id
    // the point still lists the chain, the arc nothing.
    const FwCombineChain chain{f.group};
    TsDbObjectId pointId, arcId;
    // These two are constructed and added directly, with no drawing reference to bind. Their chain
    // leads through a constraint group, so the point has no position to offer, as pointAr shows
    // below.
    ASSERT_EQ(TsDbGeomRes::addToDatabase(f.db, new TsFwSketchPointRes(f.sketchRef(), node, chain), pointId),
              TsMe::eOk);
    ASSERT_EQ(TsDbGeomRes::addToDatabase(
                  f.db, new TsFwSketchCircArcRes(f.sketchRef(), DbRef<TsFwConstrainedCircle>(circle.id()), chain),
                  arcId),
              TsMe::eOk);
    const TsDbObjectId otherPart = f.group; // any id that is not the sketch's part
    std::vector<TsDbObjectId> deps;
    auto* pc = f.open<TsFwSketchPointRes>(pointId);
    EXPECT_EQ(pc->getDependencies(otherPart, deps), TsMe::eOk);
    // The expected list is the chain itself, which here is the group's id and nothing else.
    EXPECT_EQ(deps, chain);
    TsGePoint3d p;
    EXPECT_EQ(pc->pointAr(p, nullptr), TsMe::eFail) << "a chain through what is no combine places nothing";
    pc->close();
    // Without clearing, the group's id listed by the point would still be in the vector and the
    // arc's empty answer could not be seen.
    deps.clear();
    auto* ac = f.open<TsFwSketchCircArcRes>(arcId);
    EXPECT_EQ(ac->getDependencies(otherPart, deps), TsMe::eOk);
    EXPECT_TRUE(deps.empty());
    ac->close();

    // Erasing the node: the target is gone and no answer is given.
    {
        // The node is erased directly, not through its group. The resolver has to notice the loss
        // from the erased target alone.
        DbRef<TsFwConstrainedGeometry> n(a.id(), TsDb::kForWrite);
        ASSERT_EQ(n->erase(), Tsrn::eOk);
    }
    r1 = f.open<TsFwSketchPointRes>(first.getResolver());
    EXPECT_EQ(r1->objectWasDeleted(deleted, nullptr), TsMe::eOk);
    EXPECT_EQ(deleted, 1);
    // A deleted target is no error for objectWasDeleted, which answers eOk with 1, but it is one
    // for the accessor that needs the point.
    EXPECT_EQ(r1->pointAr(p, nullptr), TsMe::eFail);
    r1->close();
}

// Writes a resolver to a filer, reads the same buffer into an empty one and compares sketch, node
// and chain. Neither object is added to the database.
TEST(SketchResolvers, ResolversFileTheirReferencesAndChain)
{
    ResolverFixture f;
    GeomRef a = f.addPoint(1, 2);
    const FwCombineChain chain{f.group, f.sketch};
    TsFwSketchPointRes source(f.sketchRef(), DbRef<TsFwConstrainedPoint>(a.id()), chain);
    TsDbDwgFiler out(TsDb::kFileFiler, f.db);
    ASSERT_EQ(source.dwgOutFields(&out), Tsrn::eOk);
    TsFwSketchPointRes back;
    TsDbDwgFiler in(TsDb::kFileFiler, f.db);
    // The second filer works on what the first one wrote, so both functions must handle the fields
    // in the same order.
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.sketch().id(), f.sketch);
    EXPECT_EQ(back.constrainedGeom().id(), a.id());
    EXPECT_EQ(back.chain(), chain);

    // A damaged record: a chain longer than any nesting is refused.
    TsDbDwgFiler bad(TsDb::kFileFiler, f.db);
    // The qualified call writes the base class fields alone. The class's own fields follow by hand
    // in the order the reader expects: sketch, node, chain length.
    ASSERT_EQ(static_cast<const TsDbGeomRes&>(source).TsDbGeomRes::dwgOutFields(&bad), Tsrn::eOk);
    bad.writeSoftPointerId(f.sketch);
    bad.writeSoftPointerId(a.id());
    // The length claims 1 << 20 = 1048576 entries and none follow. The expected eInvalidInput
    // means the count itself is refused.
    bad.writeInt32(1 << 20);
    TsDbDwgFiler badIn(TsDb::kFileFiler, f.db);
    badIn.setBuffer(bad.buffer());
    TsFwSketchPointRes damaged;
    EXPECT_EQ(damaged.dwgInFields(&badIn), Tsrn::eInvalidInput);
}

// Stamps the drawing with a version by rewriting its named application record, so that dwgInFields
// can be made to read the same bytes as old or as current. A failing ASSERT leaves this function
// but not the test that called it.
void setDrawingVersion(TsDbDatabase* db, const TsFwVersion& v)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    ASSERT_NE(info, nullptr);
    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
    record->version = v;
    record->close();
    info->clearAppl();
}

// Older drawings: before 2.0.0.29 a resolver has no combine chain in the
// file; before 3.0.0.4 its sketch reference named the constraint group,
// which becomes the sketch of the part that owns the group after reading
// (none here: the reference is cleared).
TEST(SketchResolvers, OlderDrawingsReadWithoutChainAndNameTheirSketchAfterReading)
{
    // One hand-written record without a chain is read twice, first in an old drawing and then in a
    // current one, where it must be refused.
    ResolverFixture f;
    GeomRef a = f.addPoint(1, 2);
    // The sketch reference deliberately holds the group's id, as in the old layout. The object
    // serves to write the base fields; its own fields are written by hand below.
    TsFwSketchPointRes source(DbRef<TsFwConstrainedSketch>(f.group), DbRef<TsFwConstrainedPoint>(a.id()), {});
    TsDbDwgFiler out(TsDb::kFileFiler, f.db);
    ASSERT_EQ(static_cast<const TsDbGeomRes&>(source).TsDbGeomRes::dwgOutFields(&out), Tsrn::eOk);
    out.writeSoftPointerId(f.group);
    out.writeSoftPointerId(a.id());

    setDrawingVersion(f.db, TsFwVersion(2, 0, 0, 28));
    TsDbDwgFiler in(TsDb::kFileFiler, f.db);
    in.setBuffer(out.buffer());
    // Allocated on the heap because it is added to the database below, which postRestore needs to
    // find the drawing and its version.
    auto* read = new TsFwSketchPointRes;
    ASSERT_EQ(read->dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(read->chain().empty());
    EXPECT_EQ(read->sketch().id(), f.group) << "as filed";
    TsDbObjectId id;
    ASSERT_EQ(TsDbGeomRes::addToDatabase(f.db, read, id), TsMe::eOk);
    {
        // No part's sketch owns this group: the group is not kept as a sketch.
        DbRef<TsFwSketchPointRes> r(id, TsDb::kForWrite);
        // Reading keeps the group's id as it was filed; the conversion happens in this separate
        // step, once the objects around the resolver can be looked up.
        r->postRestore();
        EXPECT_TRUE(r->sketch().isNull());
    }

    // The same record in a current drawing lacks its chain: a damaged record.
    setDrawingVersion(f.db, TsFwAppl::getImageVersion());
    // A new filer starts at the beginning of the same buffer. The version is the one difference
    // from the first reading, so the failure comes from the chain now being expected.
    TsDbDwgFiler current(TsDb::kFileFiler, f.db);
    current.setBuffer(out.buffer());
    TsFwSketchPointRes damaged;
    EXPECT_NE(damaged.dwgInFields(&current), Tsrn::eOk);
    // A current drawing converts nothing.
    TsDbObjectId currentId;
    ASSERT_EQ(TsDbGeomRes::addToDatabase(
                  f.db, new TsFwSketchPointRes(f.sketchRef(), DbRef<TsFwConstrainedPoint>(a.id()), {}), currentId),
              TsMe::eOk);
    DbRef<TsFwSketchPointRes> r(currentId, TsDb::kForWrite);
    // This resolver already names a real sketch, and with the current version postRestore must
    // leave that reference alone.
    r->postRestore();
    EXPECT_EQ(r->sketch().id(), f.sketch);
}

// Supplies one oriented plane, built without a part, whose origin and directions both differ from
// the part's. An answer that mixed up the two frames would therefore show.
struct AxisFixture : SketchFixture {
    TsDbObjectId plane;
    AxisFixture()
    {
        // A sketch plane standing at (5, 5, 5), its x along the part's y.
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(), TsDbObjectId(), TsDbObjectId(), 0, 0, 0);
        // The rotation acts first and the translation second, so the plane's origin stays at (5,
        // 5, 5). The quarter turn about z takes x (1, 0, 0) to (0, 1, 0) and y (0, 1, 0) to (-1,
        // 0, 0).
        TsGeMatrix3d m = TsGeMatrix3d::translation({5, 5, 5}) * TsGeMatrix3d::rotation(std::numbers::pi / 2, {0, 0, 1});
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        EXPECT_EQ(db->addTsDbObject(plane, p), Tsrn::eOk);
        p->close();
    }
    DbRef<TsFwDatumOrientedPlane> planeRef() const { return DbRef<TsFwDatumOrientedPlane>(plane); }
    // Takes a drawing reference and opens the resolver behind it for writing; the caller closes
    // it.
    TsFwPartSketchPlaneAxisRes* open(const TsRfGeom& ref)
    {
        TsFwPartSketchPlaneAxisRes* r = nullptr;
        EXPECT_EQ(tsdbOpenObject(r, ref.getResolver(), TsDb::kForWrite), Tsrn::eOk);
        return r;
    }
};

// Goes through one axis resolver's life: its answer, its equivalence and dependencies, the filter
// that watches the plane, and the refusal when the plane is excluded.
TEST(SketchPlaneAxisResolver, TheAxisRunsThroughThePartOriginAlongThePlanesDirection)
{
    AxisFixture f;
    TsRfLine x, y;
    ASSERT_EQ(TsFwPartSketchPlaneAxisRes::make(f.db, f.planeRef(), TsDbObjectId(), TsFwPartSketchPlaneAxisRes::kXAxis,
                                               {}, &x),
              TsMe::eOk);
    ASSERT_EQ(TsFwPartSketchPlaneAxisRes::make(f.db, f.planeRef(), TsDbObjectId(), TsFwPartSketchPlaneAxisRes::kYAxis,
                                               {}, &y),
              TsMe::eOk);
    EXPECT_EQ(x.startPoint(), P(0, 0, 0)) << "the part's origin, not the plane's";
    // The end point is the part's origin plus the unit direction of the axis, so the difference is
    // the turned x direction (0, 1, 0).
    EXPECT_TRUE((x.endPoint() - x.startPoint()).isEqualTo(TsGeVector3d(0, 1, 0)));
    EXPECT_TRUE((y.endPoint() - y.startPoint()).isEqualTo(TsGeVector3d(-1, 0, 0)));

    auto* rx = f.open(x);
    auto* ry = f.open(y);
    int equivalent = 0;
    // The plane alone decides here: x and y resolvers of one plane are equivalent although their
    // lines differ. Code that needs the axis has to ask for it separately.
    EXPECT_EQ(rx->isEquivalentEnt(ry, equivalent), TsMe::eOk);
    EXPECT_EQ(equivalent, 1) << "the axes of one plane are one target";
    TsGePoint3d s, e;
    // The axis is an unbounded line. The start and end point of the drawing reference above are
    // two points on it, not ends of the target.
    EXPECT_EQ(rx->endPoints(s, e, nullptr, nullptr), TsRf::eNoEndPoints);
    std::vector<TsDbObjectId> deps;
    rx->getDependencies(TsDbObjectId(), deps);
    EXPECT_EQ(deps, std::vector<TsDbObjectId>{f.plane});
    ry->close();

    // A reactor: a filter on the plane marks the state when the plane moves.
    auto* reactor = new TsRfReactor;
    TsDbObjectId reactorId;
    ASSERT_EQ(f.db->addTsDbObject(reactorId, reactor), Tsrn::eOk);
    // The reactor is in the database and closed before attachReactor gets its id; the resolver
    // then answers with a filter of its own.
    reactor->close();
    ASSERT_EQ(rx->attachReactor(reactorId, nullptr), TsMe::eOk);
    const TsDbObjectId filter = rx->filterReactor();
    ASSERT_FALSE(filter.isNull());
    // The flag is cleared before the plane is changed, so finding it set afterwards shows that the
    // change of the plane was noticed.
    rx->state()->setChanged(false);
    rx->close();
    {
        // The resolver stays closed while the plane changes, and the block closes the plane before
        // the resolver is opened and its mark is read.
        DbRef<TsFwDatumOrientedPlane> p(f.plane, TsDb::kForWrite);
        ASSERT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
    }
    rx = f.open(x);
    EXPECT_TRUE(rx->state()->isChanged());
    // Detaching clears the resolver's filter id and erases the filter object. The id kept in the
    // local variable can still be asked whether it is erased.
    EXPECT_EQ(rx->detachReactor(), TsMe::eOk);
    EXPECT_TRUE(rx->filterReactor().isNull());
    rx->close();
    EXPECT_TRUE(filter.isErased()) << "the filter goes with the reactor";

    // An excluded plane gives no axis.
    {
        DbRef<TsFwDatumOrientedPlane> p(f.plane, TsDb::kForWrite);
        p->setExclusionFlags(TsFwDepNode::kSuppressed, 1, 0);
    }
    rx = f.open(x);
    TsGeLine3d line;
    // The plane still exists, so the answer is eExcluded, not the eFail that a sketch resolver
    // gives for an erased node.
    EXPECT_EQ(rx->lineAr(line, nullptr), TsRf::eExcluded);
    rx->close();
}

// Cloning records the copy in the id map, and a second request through that map must find the
// recorded copy instead of making another.
TEST(SketchPlaneAxisResolver, ADeepCloneIsOneCopyOnTheSamePlaneAndAxis)
{
    AxisFixture f;
    TsRfLine y;
    ASSERT_EQ(TsFwPartSketchPlaneAxisRes::make(f.db, f.planeRef(), TsDbObjectId(), TsFwPartSketchPlaneAxisRes::kYAxis,
                                               {}, &y),
              TsMe::eOk);
    // Source and destination are the same database, so the copy can go on naming the same plane.
    TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
    auto* r = f.open(y);
    TsDbObject* clone = nullptr;
    // The clone comes back open, so the test must close it once it has read its id and fields.
    ASSERT_EQ(r->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
    ASSERT_NE(clone, nullptr);
    const TsDbObjectId cloneId = clone->objectId();
    EXPECT_NE(cloneId, y.getResolver());
    const auto* copy = TsFwPartSketchPlaneAxisRes::cast(clone);
    ASSERT_NE(copy, nullptr);
    // The plane was not cloned through this map, so the copy's reference stays on the original
    // plane.
    EXPECT_EQ(copy->sketchPlane().id(), f.plane);
    EXPECT_EQ(copy->axis(), TsFwPartSketchPlaneAxisRes::kYAxis);
    clone->close();
    EXPECT_EQ(map.lookup(y.getResolver()), cloneId);
    // Cloned again through the same map: the same copy.
    TsDbObject* again = nullptr;
    // The map now pairs the resolver with its copy, so that copy is opened and returned again. It
    // was closed above, and this second opening needs its own close().
    ASSERT_EQ(r->deepClone(nullptr, again, map, 1), Tsrn::eOk);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->objectId(), cloneId);
    again->close();
    r->close();
}

} // namespace
