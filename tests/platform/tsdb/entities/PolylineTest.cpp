/*
 * Tests the lightweight polyline, which stores its vertices itself, and the heavy 2D and 3D ones,
 * including conversion between the two 2D kinds. Most checks share one parameter rule: whole
 * numbers are vertices and fractions run along the segment that follows. Geometry is compared by
 * sampling one curve and measuring the distance to another, so a curve taken before an edit serves
 * as the reference after it. Database tests depend on which objects are still open, so the order
 * of open and close calls matters.
 */
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsGiRecordingDraw.h>

#include "EntityTestSupport.h"

#include <cmath>
#include <memory>
#include <numbers>

using namespace EntityTest;

namespace {

constexpr double kPi = std::numbers::pi;

// Square 0..2 with the top edge a half circle bulging upwards (drawn right to left: clockwise? no,
// from (2,2) to (0,2) a positive bulge turns counter-clockwise, i.e. bulges up).
TsDbPolyline* makeShape()
{
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means a half circle (tan 45°
    // = 1). It is kept on the vertex where the segment starts: vertex 2 shapes the edge from (2,2)
    // to (0,2). The caller owns the result.
    auto* pl = new TsDbPolyline;
    pl->addVertexAt(0, TsGePoint2d(0, 0));
    pl->addVertexAt(1, TsGePoint2d(2, 0));
    pl->addVertexAt(2, TsGePoint2d(2, 2), 1.0);
    pl->addVertexAt(3, TsGePoint2d(0, 2));
    pl->setClosed(true);
    return pl;
}

TEST(Polylines, LightweightSegmentsParametersAndArea)
{
    std::unique_ptr<TsDbPolyline> pl(makeShape());
    EXPECT_EQ(pl->numVerts(), 4u);
    EXPECT_EQ(pl->segType(0), TsDbPolyline::kLine);
    EXPECT_EQ(pl->segType(2), TsDbPolyline::kArc);
    // An index past the last segment is answered with kEmpty rather than an error.
    EXPECT_EQ(pl->segType(9), TsDbPolyline::kEmpty);
    TsGeCircArc3d arc;
    ASSERT_EQ(pl->getArcSegAt(2, arc), Tsrn::eOk);
    expectNear(arc.center(), {1, 2, 0});
    EXPECT_NEAR(arc.radius(), 1.0, 1e-12);
    EXPECT_NEAR(arc.distanceTo(TsGePoint3d(1, 3, 0)), 0.0, 1e-9); // bulges up, away from the square
    TsGeLineSeg3d seg;
    // Segment 2 is the arc, so asking for it as a line is refused. Segment 3 exists only because
    // the shape is closed.
    EXPECT_EQ(pl->getLineSegAt(2, seg), Tsrn::eNotApplicable);
    ASSERT_EQ(pl->getLineSegAt(3, seg), Tsrn::eOk); // closing segment
    expectNear(seg.endPoint(), {0, 0, 0});

    // Parameter i is vertex i; the arc's middle is at 2.5.
    TsGePoint3d p;
    ASSERT_EQ(pl->getPointAtParam(2.5, p), Tsrn::eOk);
    expectNear(p, {1, 3, 0});
    double param = 0.0;
    ASSERT_EQ(pl->getParamAtPoint(TsGePoint3d(2, 1, 0), param), Tsrn::eOk);
    // (2,1) is halfway up segment 1, which runs from (2,0) to (2,2), hence 1 + 0.5.
    EXPECT_NEAR(param, 1.5, 1e-9);
    EXPECT_TRUE(pl->onSegAt(2, TsGePoint2d(1, 3), param));
    EXPECT_FALSE(pl->onSegAt(0, TsGePoint2d(1, 3), param));
    double dist = 0.0;
    ASSERT_EQ(pl->getDistAtParam(4.0, dist), Tsrn::eOk);
    // Parameter 4 is the end of the closing segment, so the distance is the whole outline: three
    // edges of 2 plus a half circle of radius 1, which is pi long.
    EXPECT_NEAR(dist, 6.0 + kPi, 1e-7);
    double area = 0.0;
    ASSERT_EQ(pl->getArea(area), Tsrn::eOk);
    // The square gives 4 and the half disc of radius 1 adds pi / 2.
    EXPECT_NEAR(area, 4.0 + kPi / 2, 1e-5);

    // Index errors are reported, not crashed on.
    EXPECT_EQ(pl->addVertexAt(9, TsGePoint2d(0, 0)), Tsrn::eInvalidIndex);
    // Four vertices have indexes 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(pl->setBulgeAt(4, 1.0), Tsrn::eInvalidIndex);
    TsGePoint2d q;
    EXPECT_EQ(pl->getPointAt(4, q), Tsrn::eInvalidIndex);
}

TEST(Polylines, PlaneFollowsNormalAndElevation)
{
    TsDbPolyline pl;
    pl.addVertexAt(0, TsGePoint2d(1, 0));
    pl.addVertexAt(1, TsGePoint2d(0, 1));
    pl.setNormal(TsGeVector3d(1, 0, 0)); // plane x axis = perpVector = (0,1,0), y axis = (0,0,1)
    // The elevation is measured along the normal. Vertex (1,0) becomes 3 * (1,0,0) + 1 * (0,1,0) =
    // (3,1,0), and (0,1) becomes (3,0,1).
    pl.setElevation(3.0);
    TsGePoint3d p;
    ASSERT_EQ(pl.getPointAt(0, p), Tsrn::eOk);
    expectNear(p, {3, 1, 0});
    ASSERT_EQ(pl.getPointAt(1, p), Tsrn::eOk);
    expectNear(p, {3, 0, 1});
    TsGePlane plane;
    TsDb::Planarity planarity;
    ASSERT_EQ(pl.getPlane(plane, planarity), Tsrn::eOk);
    EXPECT_EQ(planarity, TsDb::kPlanar);
    EXPECT_TRUE(plane.normal().isParallelTo(TsGeVector3d(1, 0, 0)));
    // (3,9,9) is far from both vertices but still has x = 3, so it must lie in the plane.
    EXPECT_NEAR(plane.distanceTo(TsGePoint3d(3, 9, 9)), 0.0, 1e-12);
}

TEST(Polylines, TransformMirrorExplodeAndReverse)
{
    std::unique_ptr<TsDbPolyline> pl(makeShape());
    // The clone stays untransformed; it is the reference for the mirror check and the source for
    // explode and reversal below.
    std::unique_ptr<TsDbPolyline> before(static_cast<TsDbPolyline*>(pl->clone()));
    const TsGeMatrix3d mirror = TsGeMatrix3d::mirroring(TsGePlane(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0)));
    ASSERT_EQ(pl->transformBy(mirror), Tsrn::eOk);
    // Each mirrored sample lies on the transformed curve.
    const auto a = before->geCurve();
    const auto b = pl->geCurve();
    // Steps of 0.1 from 0 to 4 sample all four segments, the closing one included.
    for (int i = 0; i <= 40; ++i)
        EXPECT_NEAR(b->distanceTo(mirror * a->evalPoint(i * 0.1)), 0.0, 1e-9);
    // Unequal scaling would turn the arc into part of an ellipse, which a bulge cannot describe.
    EXPECT_EQ(pl->transformBy(TsGeMatrix3d::scaling(TsGeScale3d(1, 2, 1))), Tsrn::eNotApplicable);

    std::vector<TsDbEntity*> parts;
    ASSERT_EQ(before->explode(parts), Tsrn::eOk);
    ASSERT_EQ(parts.size(), 4u);
    // The exploded entities belong to the caller; wrapping them at once frees them even if a later
    // ASSERT leaves the test.
    std::vector<std::unique_ptr<TsDbEntity>> owned(parts.begin(), parts.end());
    EXPECT_NE(TsDbLine::cast(parts[0]), nullptr);
    auto* arc = TsDbArc::cast(parts[2]);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius(), 1.0, 1e-12);
    TsGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    // The arc runs in the polyline's direction, from vertex 2 to vertex 3.
    expectNear(s, {2, 2, 0});
    expectNear(e, {0, 2, 0});

    // Reversing keeps the point set; the arc now bulges the same way seen from the other end.
    std::unique_ptr<TsDbPolyline> rev(static_cast<TsDbPolyline*>(before->clone()));
    ASSERT_EQ(rev->reverseCurve(), Tsrn::eOk);
    const auto r = rev->geCurve();
    for (int i = 0; i <= 40; ++i)
        EXPECT_NEAR(r->distanceTo(a->evalPoint(i * 0.1)), 0.0, 1e-9);
    TsGePoint3d p;
    // Reversal maps parameter t to 4 - t here, so the arc's middle moves from 2.5 to 1.5.
    rev->getPointAtParam(1.5, p);
    expectNear(p, {1, 3, 0});
}

TEST(Polylines, HeavyPolylineVerticesLiveInTheDatabase)
{
    TsDbDatabase db;
    // Bulge i belongs to vertex i, so the second value curves the segment from (2,0) to (2,2).
    std::vector<double> bulges{0.0, 1.0};
    auto* p2 = new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 0.0, false, 0.0, 0.0, &bulges);
    p2->setColorIndex(4);
    const TsDbObjectId id = addToModelSpace(db, p2);

    TsDb2dPolyline* p = nullptr;
    ASSERT_EQ(tsdbOpenObject(p, id, TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId vid;
    // appendVertex leaves the new vertex open for write, which is why even opening it for read is
    // refused below.
    ASSERT_EQ(p->appendVertex(vid, new TsDb2dVertex(TsGePoint3d(0, 2, 0))), Tsrn::eOk);
    ASSERT_FALSE(vid.isNull());
    TsDbEntity* v = nullptr;
    ASSERT_EQ(tsdbOpenObject(v, vid, TsDb::kForRead), Tsrn::eWasOpenForWrite); // still open from append
    TsDbObjectIterator* it = p->vertexIterator();
    int n = 0;
    for (; !it->done(); it->step())
        ++n;
    // The caller owns the iterator and has to delete it.
    delete it;
    EXPECT_EQ(n, 4);
    p->close();
    // The appended vertex is open for write until its owner's caller closes it.
    TsDbObject* appended = nullptr;
    ASSERT_EQ(tsdbOpenObject(appended, vid, TsDb::kForWrite), Tsrn::eWasOpenForWrite);

    // Erasing the polyline erases its vertices; unerasing brings them back.
    ASSERT_EQ(tsdbOpenObject(p, id, TsDb::kForWrite), Tsrn::eOk);
    it = p->vertexIterator();
    // The id is kept because it can report the erased state without opening the vertex.
    const TsDbObjectId firstVertex = it->objectId();
    delete it;
    EXPECT_EQ(p->erase(), Tsrn::eOk);
    EXPECT_TRUE(firstVertex.isErased());
    // The polyline is still open for write, so the same pointer can undo the erase.
    EXPECT_EQ(p->erase(false), Tsrn::eOk);
    EXPECT_FALSE(firstVertex.isErased());
    p->close();
}

TEST(Polylines, ConvertBetweenHeavyAndLightweight)
{
    TsDbDatabase db;
    std::vector<double> bulges{0.0, 0.5, 0.0};
    auto* p2 = new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 1.0, true, 0.0, 0.0, &bulges);
    p2->setLayer(db.layerZero());
    p2->setColorIndex(2);
    const TsDbObjectId id = addToModelSpace(db, p2);
    const TsDbHandle handle = id.handle();

    TsDbEntity* ent = nullptr;
    ASSERT_EQ(tsdbOpenObject(ent, id, TsDb::kForWrite), Tsrn::eOk);
    std::unique_ptr<TsGeCurve3d> before;
    {
        // The curve is taken before the conversion, which replaces this object under its id. The
        // braces keep the heavy pointer from being used afterwards.
        auto* heavy = TsDb2dPolyline::cast(ent);
        before = heavy->geCurve();
    }
    auto* lw = new TsDbPolyline;
    // With true, the new polyline takes the old one's place in the database and ent is redirected
    // to it, so ent and lw name one object from here on and a single close is enough.
    ASSERT_EQ(lw->convertFrom(ent, true), Tsrn::eOk);
    EXPECT_EQ(ent, lw);
    EXPECT_EQ(lw->objectId(), id); // took over the id and handle
    EXPECT_EQ(lw->getDbHandle(), handle);
    EXPECT_EQ(lw->numVerts(), 3u);
    EXPECT_EQ(lw->colorIndex(), 2);
    EXPECT_DOUBLE_EQ(lw->elevation(), 1.0);
    double b = 0.0;
    lw->getBulgeAt(1, b);
    EXPECT_DOUBLE_EQ(b, 0.5);
    const auto after = lw->geCurve();
    // Three vertices and a closing segment give parameters 0 to 3, covered by 31 samples.
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(after->distanceTo(before->evalPoint(i * 0.1)), 0.0, 1e-9);
    lw->close();

    // Model space still lists the id once, now for the lightweight polyline.
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    // Comparing the whole list shows both that the id was kept and that no second entry was added.
    EXPECT_EQ(ms->entityIds(), std::vector<TsDbObjectId>{id});
    ms->close();

    // And back, without transferring the id.
    TsDbPolyline* l = nullptr;
    ASSERT_EQ(tsdbOpenObject(l, id, TsDb::kForRead), Tsrn::eOk);
    TsDb2dPolyline* heavy = nullptr;
    // With false, the result stays outside the database and belongs to the caller, so the source
    // needs to be open only for read.
    ASSERT_EQ(l->convertTo(heavy, false), Tsrn::eOk);
    l->close();
    std::unique_ptr<TsDb2dPolyline> owned(heavy);
    const auto again = heavy->geCurve();
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(again->distanceTo(before->evalPoint(i * 0.1)), 0.0, 1e-9);

    // Only simple 2D polylines convert.
    TsDb2dPolyline fit(TsDb::k2dCubicSplinePoly, {{0, 0, 0}, {1, 0, 0}});
    TsDbEntity* fitEnt = &fit;
    TsDbPolyline target;
    // The two refusals differ: a spline-fit polyline is the right class but the wrong type, while
    // a line is the wrong class altogether.
    EXPECT_EQ(target.convertFrom(fitEnt, false), Tsrn::eNotApplicable);
    TsDbLine line;
    TsDbEntity* lineEnt = &line;
    EXPECT_EQ(target.convertFrom(lineEnt, false), Tsrn::eNotThatKindOfClass);
}

TEST(Polylines, ThreeDPolylineDrawsOneChain)
{
    TsDb3dPolyline p(TsDb::k3dSimplePoly, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, true);
    TsGiRecordingDraw rec;
    rec.drawEntity(&p);
    ASSERT_EQ(rec.primitives().size(), 1u);
    // Three vertices plus the repeated first one make 4 points in a single chain; explode gives
    // one line per segment, 3 in all.
    EXPECT_EQ(rec.primitives()[0].points.size(), 4u); // closed: back to the start
    std::vector<TsDbEntity*> lines;
    ASSERT_EQ(p.explode(lines), Tsrn::eOk);
    EXPECT_EQ(lines.size(), 3u);
    for (TsDbEntity* e : lines)
        delete e;
    ASSERT_EQ(p.transformBy(TsGeMatrix3d::translation({0, 0, 5})), Tsrn::eOk);
    TsGePoint3d s;
    p.getStartPoint(s);
    expectNear(s, {0, 0, 5});
}

// A vertex record whose type number was damaged reads back as a plain vertex. The type's
// byte is found as the one byte that differs between the records of two types.
template <class Vertex, class Type>
void expectDamagedTypeFallsBack(Type other, Type fallback)
{
    // Both vertices share one position, so their records can differ only through the type.
    Vertex plain(TsGePoint3d(1, 2, 3));
    Vertex typed(TsGePoint3d(1, 2, 3));
    ASSERT_EQ(typed.setVertexType(other), Tsrn::eOk);
    TsDbDwgFiler a, b;
    ASSERT_EQ(plain.dwgOutFields(&a), Tsrn::eOk);
    ASSERT_EQ(typed.dwgOutFields(&b), Tsrn::eOk);
    std::vector<std::uint8_t> bytes = b.buffer();
    ASSERT_EQ(bytes.size(), a.buffer().size());
    std::size_t diffs = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != a.buffer()[i]) {
            // Overwrites each byte that differs. The count checked after the loop proves that just
            // the type byte was hit and the position is intact.
            bytes[i] = 0x7f;
            ++diffs;
        }
    ASSERT_EQ(diffs, 1u);
    TsDbDwgFiler in;
    in.setBuffer(bytes);
    // Reads into the vertex that already holds the other type, so the fallback shows only if
    // reading really replaces it. The damaged type does not fail the read.
    ASSERT_EQ(typed.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(typed.vertexType(), fallback);
    expectNear(typed.position(), {1, 2, 3});
}

TEST(Polylines, DamagedVertexTypeReadsAsPlainVertex)
{
    // Run for both vertex classes, since each has its own type enumeration and its own plain type
    // to fall back to.
    expectDamagedTypeFallsBack<TsDb2dVertex>(TsDb::k2dCurveFitVertex, TsDb::k2dVertex);
    expectDamagedTypeFallsBack<TsDb3dPolylineVertex>(TsDb::k3dFitVertex, TsDb::k3dSimpleVertex);
}

} // namespace
