/*
 * Exercises lines, circles, arcs and ellipses as curves, as drawable entities and as filed
 * records. Some tests put entities in a database and reopen them by id, others use loose objects
 * on the stack. Transforms are checked by sampling the curve before and after, drawing by reading
 * back recorded primitives, and filing by passing fields through DXF and DWG filers, including
 * cut-off and altered bytes. The expected numbers come from simple geometry, so a failing check
 * can be worked out by hand.
 */
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPoint.h>
#include <tsdb/entities/TsGiRecordingDraw.h>

#include "EntityTestSupport.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

using namespace EntityTest;

namespace {

constexpr double kPi = std::numbers::pi;

TEST(CurveEntities, LineParametersAndDxfGroupCodes)
{
    TsDbDatabase db;
    auto* line = new TsDbLine(TsGePoint3d(1, 2, 0), TsGePoint3d(4, 6, 0));
    const TsDbObjectId id = addToModelSpace(db, line);

    TsDbLine* l = nullptr;
    ASSERT_EQ(tsdbOpenObject(l, id, TsDb::kForRead), Tsrn::eOk);
    // The ends differ by (3, 4), which gives the length 5. Parameter 2.5 is therefore the midpoint
    // (2.5, 4), and 6.0 lies past the end and is refused.
    double end = 0.0, param = 0.0;
    EXPECT_EQ(l->getEndParam(end), Tsrn::eOk);
    EXPECT_NEAR(end, 5.0, 1e-12); // the parameter is the distance
    TsGePoint3d p;
    EXPECT_EQ(l->getPointAtParam(2.5, p), Tsrn::eOk);
    expectNear(p, {2.5, 4, 0});
    EXPECT_EQ(l->getPointAtParam(6.0, p), Tsrn::eInvalidInput);
    EXPECT_EQ(l->getParamAtPoint(TsGePoint3d(4, 6, 0), param), Tsrn::eOk);
    EXPECT_NEAR(param, 5.0, 1e-9);
    // The origin is off the line, so it has no parameter; the call reports that instead of using
    // the nearest point.
    EXPECT_EQ(l->getParamAtPoint(TsGePoint3d(0, 0, 0), param), Tsrn::eInvalidInput);
    // (-2, -2) is the start point minus (3, 4), so it lies on the line's extension, 5 units before
    // the start. Without extension the answer is clamped to the start point; with it the point
    // itself comes back.
    ASSERT_EQ(l->getClosestPointTo(TsGePoint3d(-2, -2, 0), p), Tsrn::eOk);
    expectNear(p, {1, 2, 0});
    ASSERT_EQ(l->getClosestPointTo(TsGePoint3d(-2, -2, 0), p, true), Tsrn::eOk); // on the extended line
    expectNear(p, {-2, -2, 0});
    EXPECT_EQ(l->layer(), "0"); // database defaults on first close

    TsDbDxfFiler dxf(TsDb::kBagFiler, &db);
    ASSERT_EQ(l->dxfOutFields(&dxf), Tsrn::eOk);
    l->close();
    // Returns the first item with the given group code, or null, which is why each lookup is
    // asserted before its result is dereferenced.
    auto findItem = [&](short code) -> const TsResBufItem* {
        for (const TsResBufItem& it : dxf.items())
            if (it.code == code)
                return &it;
        return nullptr;
    };
    ASSERT_NE(findItem(10), nullptr);
    ASSERT_NE(findItem(11), nullptr);
    expectNear(findItem(10)->asPoint(), {1, 2, 0});
    expectNear(findItem(11)->asPoint(), {4, 6, 0});
    ASSERT_NE(findItem(8), nullptr);
    EXPECT_EQ(findItem(8)->asString(), "0");
    // No color was set on the line, so this is the default index.
    ASSERT_NE(findItem(62), nullptr);
    EXPECT_EQ(findItem(62)->asInt(), 256);
    ASSERT_NE(findItem(210), nullptr);

    // The same list written back changes the entity.
    std::vector<TsResBufItem> items = dxf.items();
    // Only the end point is replaced; the other groups go back as they were written.
    for (TsResBufItem& it : items)
        if (it.code == 11)
            it.value = TsGePoint3d(9, 9, 9);
    TsDbDxfFiler in(TsDb::kBagFiler, &db);
    in.setItems(items);
    ASSERT_EQ(tsdbOpenObject(l, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(l->dxfInFields(&in), Tsrn::eOk);
    expectNear(l->endPoint(), {9, 9, 9});
    l->close();
}

TEST(CurveEntities, ArcAnglesFollowTheArbitraryAxis)
{
    // Normal -Z: the reference direction is the perpVector (-1, 0, 0), angles turn clockwise seen from +Z.
    TsDbArc arc(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, -1), 2.0, 0.0, kPi / 2);
    TsGePoint3d s, e;
    ASSERT_EQ(arc.getStartPoint(s), Tsrn::eOk);
    ASSERT_EQ(arc.getEndPoint(e), Tsrn::eOk);
    expectNear(s, {-2, 0, 0});
    expectNear(e, {0, 2, 0});
    double len = 0.0;
    double endParam = 0.0;
    // The length is the radius times the sweep: 2 * pi/2 = pi.
    arc.getEndParam(endParam);
    EXPECT_EQ(arc.getDistAtParam(endParam, len), Tsrn::eOk);
    EXPECT_NEAR(len, kPi, 1e-9);
}

// The name goes into the failure trace, so a failed check tells which matrix was in use.
struct TransformCase {
    const char* name;
    TsGeMatrix3d m;
};

std::vector<TransformCase> transforms()
{
    // These matrices move, turn, mirror or scale evenly, so a circle remains a circle and every
    // curve kind below must accept them. A non-uniform scale does not belong in this list; it is
    // tested separately.
    return {
        {"move", TsGeMatrix3d::translation({3, -2, 1})},
        {"rotate", TsGeMatrix3d::rotation(0.7, {0, 0, 1}, TsGePoint3d(1, 1, 0))},
        {"tilt", TsGeMatrix3d::rotation(0.9, {1, 1, 0})},
        {"scale", TsGeMatrix3d::scaling(2.5, TsGePoint3d(-1, 0, 0))},
        {"mirror", TsGeMatrix3d::mirroring(TsGePlane(TsGePoint3d(1, 0, 0), TsGeVector3d(1, 0, 0)))},
    };
}

// Every sample of the transformed curve is the image of a point of the original curve.
void expectCurveMapped(const TsDbCurve& before, const TsDbCurve& after, const TsGeMatrix3d& m)
{
    const auto a = before.geCurve();
    const auto b = after.geCurve();
    ASSERT_TRUE(a && b);
    // The original's geometry is copied before it is transformed, so the curve held by a keeps its
    // place. The copy is owned here.
    std::unique_ptr<TsGeCurve3d> mapped(static_cast<TsGeCurve3d*>(a->copy()));
    mapped->transformBy(m);
    std::vector<TsGePoint3d> pts;
    b->getSamplePoints(9, pts);
    for (const TsGePoint3d& p : pts)
        EXPECT_NEAR(mapped->distanceTo(p), 0.0, 1e-7);
    // Sampling in the other direction too catches a result that covers just part of the mapped
    // curve, whose own samples would all pass the first loop.
    mapped->getSamplePoints(9, pts);
    for (const TsGePoint3d& p : pts)
        EXPECT_NEAR(b->distanceTo(p), 0.0, 1e-7);
    // End points correspond (open curves).
    TsGePoint3d s0, s1;
    // A closed curve is skipped, since its start is no real end. For an open one either end may
    // match the image of the old start, because a mirrored curve may run the other way.
    if (!before.isClosed() && before.getStartPoint(s0) == Tsrn::eOk && after.getStartPoint(s1) == Tsrn::eOk) {
        TsGePoint3d e1;
        after.getEndPoint(e1);
        const TsGePoint3d img = m * s0;
        EXPECT_TRUE(img.isEqualTo(s1, TsGeTol(1e-7, 1e-7)) || img.isEqualTo(e1, TsGeTol(1e-7, 1e-7)));
    }
}

TEST(CurveEntities, TransformByMapsEveryCurveKind)
{
    for (const TransformCase& t : transforms()) {
        SCOPED_TRACE(t.name);
        std::vector<std::unique_ptr<TsDbCurve>> curves;
        curves.emplace_back(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(3, 1, 2)));
        curves.emplace_back(new TsDbCircle(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 1, 1), 2.0));
        curves.emplace_back(new TsDbArc(TsGePoint3d(1, 0, 0), TsGeVector3d(0, 0, 1), 2.0, 0.3, 2.0));
        curves.emplace_back(new TsDbEllipse(TsGePoint3d(0, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(3, 0, 0), 0.5, 0.4, 4.0));
        for (auto& c : curves) {
            SCOPED_TRACE(c->isA()->name());
            // transformBy() changes the curve in place, so the state to compare with has to be
            // cloned first.
            std::unique_ptr<TsDbCurve> before(static_cast<TsDbCurve*>(c->clone()));
            ASSERT_TRUE(before);
            ASSERT_EQ(c->transformBy(t.m), Tsrn::eOk);
            expectCurveMapped(*before, *c, t.m);
        }
    }
    // Circles and arcs refuse a non-uniform scale; ellipses take it.
    const TsGeMatrix3d stretch = TsGeMatrix3d::scaling(TsGeScale3d(2, 1, 1));
    TsDbCircle circle(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 1.0);
    EXPECT_EQ(circle.transformBy(stretch), Tsrn::eNotApplicable);
    // Zero tolerance: a refused transform must leave the radius exactly as it was.
    EXPECT_NEAR(circle.radius(), 1.0, 0.0);
    TsDbEllipse ellipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, 1, 0), 1.0);
    ASSERT_EQ(ellipse.transformBy(stretch), Tsrn::eOk);
    EXPECT_NEAR(ellipse.majorRadius(), 2.0, 1e-12);
    EXPECT_NEAR(ellipse.radiusRatio(), 0.5, 1e-12);
}

TEST(CurveEntities, WorldDrawRecordsPrimitivesWithProperties)
{
    TsDbDatabase db;
    auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    line->setColorIndex(3);
    const TsDbObjectId lineId = addToModelSpace(db, line);
    const TsDbObjectId arcId = addToModelSpace(db, new TsDbArc(TsGePoint3d(0, 0, 0), 1.0, 0.0, kPi / 2));
    const TsDbObjectId ellId = addToModelSpace(db, new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(2, 0, 0), 0.5));

    TsGiRecordingDraw rec;
    // Bounds how far a drawn polyline may stray from the true curve. At this setting the ellipse
    // needs more than 20 points, while the arc is recorded as an arc and not broken into segments.
    rec.setDeviation(0.001);
    // Primitives are recorded in drawing order, so the indices used below follow this list.
    for (const TsDbObjectId& id : {lineId, arcId, ellId}) {
        TsDbEntity* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForRead), Tsrn::eOk);
        EXPECT_TRUE(rec.drawEntity(e));
        e->close();
    }
    const auto& prims = rec.primitives();
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[0].kind, TsGiPrimitive::kPolyline);
    ASSERT_EQ(prims[0].points.size(), 2u);
    expectNear(prims[0].points[1], {1, 0, 0});
    EXPECT_EQ(prims[0].color, 3);
    EXPECT_EQ(prims[0].entity, lineId);
    EXPECT_EQ(prims[0].layer, db.layerZero());
    EXPECT_EQ(prims[1].kind, TsGiPrimitive::kCircularArc);
    EXPECT_NEAR(prims[1].sweepAngle, kPi / 2, 1e-12);
    expectNear(prims[1].startVector, {1, 0, 0});
    EXPECT_EQ(prims[2].kind, TsGiPrimitive::kPolyline);
    ASSERT_GT(prims[2].points.size(), 20u);
    // With semi-axes 2 and 1, a point on the ellipse satisfies x*x/4 + y*y = 1; the vertices must
    // lie on the curve, not just near it.
    for (const TsGePoint3d& p : prims[2].points)
        EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-9);

    // Invisible entities draw nothing; an aborted regeneration stops.
    TsDbLine hidden(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 0));
    hidden.setVisibility(TsDb::kInvisible);
    // Drops the three primitives recorded above, which would otherwise hide whether the invisible
    // line drew something.
    rec.clear();
    rec.drawEntity(&hidden);
    EXPECT_TRUE(rec.primitives().empty());
    rec.setAbort(true);
    TsDbCircle c(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 1.0);
    EXPECT_FALSE(rec.drawEntity(&c));
    EXPECT_TRUE(rec.primitives().empty());
}

TEST(CurveEntities, GripsSnapsAndSplits)
{
    TsDbLine line(TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0));
    std::vector<TsGePoint3d> grips;
    ASSERT_EQ(line.getGripPoints(grips), Tsrn::eOk);
    ASSERT_EQ(grips.size(), 3u);
    expectNear(grips[1], {2, 0, 0});
    // Grip 1 is the midpoint and grip 2 the end, so shifting grip 2 by one along Y turns (4, 0)
    // into (4, 1). Index 7 is out of range for three grips and is refused.
    ASSERT_EQ(line.moveGripPointsAt({2}, TsGeVector3d(0, 1, 0)), Tsrn::eOk);
    expectNear(line.endPoint(), {4, 1, 0});
    EXPECT_EQ(line.moveGripPointsAt({7}, TsGeVector3d(0, 1, 0)), Tsrn::eInvalidIndex);

    TsDbCircle circle(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 0, 1), 2.0);
    std::vector<TsGePoint3d> snaps;
    std::vector<int> ids;
    circle.getOsnapPoints(TsDb::kOsModeQuad, 0, TsGePoint3d(), TsGePoint3d(), TsGeMatrix3d(), snaps, ids);
    ASSERT_EQ(snaps.size(), 4u);
    // The first quadrant point is the center (1, 1) plus the radius 2 along X.
    expectNear(snaps[0], {3, 1, 0});
    // Pulling this grip outward by 1 along X resizes the circle from radius 2 to 3.
    ASSERT_EQ(circle.moveGripPointsAt({1}, TsGeVector3d(1, 0, 0)), Tsrn::eOk);
    EXPECT_NEAR(circle.radius(), 3.0, 1e-12);

    // A circle split at two angles gives two arcs covering it.
    std::vector<TsDbEntity*> pieces;
    // Parameter 0 bounds a piece as well, so two cuts yield three pieces: 0 to pi/2, pi/2 to pi,
    // and pi to a full turn. The piece at index 1 is the one between the cuts.
    ASSERT_EQ(circle.getSplitCurves({kPi / 2, kPi}, pieces), Tsrn::eOk);
    ASSERT_EQ(pieces.size(), 3u);
    // The pieces are not in a database, so the test owns them and frees them through these
    // pointers.
    std::unique_ptr<TsDbEntity> p0(pieces[0]), p1(pieces[1]), p2(pieces[2]);
    auto* a1 = TsDbArc::cast(pieces[1]);
    ASSERT_NE(a1, nullptr);
    EXPECT_NEAR(a1->startAngle(), kPi / 2, 1e-12);
    EXPECT_NEAR(a1->endAngle(), kPi, 1e-12);

    // The ends stay at (1, 0) and (-1, 0) while the middle goes from (0, 1) to (0, 2). A circle
    // through these three points has its center at (0, k) with 1 + k*k = (2 - k)*(2 - k), so k =
    // 0.75 and the radius is 2 - 0.75 = 1.25.
    TsDbArc arc(TsGePoint3d(0, 0, 0), 1.0, 0.0, kPi);
    ASSERT_EQ(arc.moveGripPointsAt({1}, TsGeVector3d(0, 1, 0)), Tsrn::eOk); // middle grip up: bigger arc
    TsGePoint3d s, e;
    arc.getStartPoint(s);
    arc.getEndPoint(e);
    expectNear(s, {1, 0, 0});
    expectNear(e, {-1, 0, 0});
    EXPECT_NEAR(arc.radius(), 1.25, 1e-12);
}

TEST(CurveEntities, FiledFieldsRoundTrip)
{
    TsDbEllipse ell(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 0, 1), TsGeVector3d(0, 4, 0), 0.25, 1.0, 2.0);
    ell.setColorIndex(5);
    ell.setLinetypeScale(2.0);
    ell.setLineWeight(TsDb::kLnWt050);
    ell.setVisibility(TsDb::kInvisible);
    std::unique_ptr<TsDbEllipse> copy(roundTrip(&ell));
    expectNear(copy->center(), {1, 2, 3});
    expectNear(copy->majorAxis(), {0, 4, 0});
    EXPECT_DOUBLE_EQ(copy->radiusRatio(), 0.25);
    EXPECT_DOUBLE_EQ(copy->startParam(), 1.0);
    EXPECT_DOUBLE_EQ(copy->endParam(), 2.0);
    EXPECT_EQ(copy->colorIndex(), 5);
    EXPECT_EQ(copy->linetypeScale(), 2.0);
    EXPECT_EQ(copy->lineWeight(), TsDb::kLnWt050);
    EXPECT_EQ(copy->visibility(), TsDb::kInvisible);

    // A truncated record fails with the filer's status and does not crash.
    TsDbDwgFiler out(TsDb::kCopyFiler);
    ell.dwgOutFields(&out);
    std::vector<std::uint8_t> bytes = out.buffer();
    // Half the record is gone, so reading must run out of data before the last field.
    bytes.resize(bytes.size() / 2);
    TsDbDwgFiler in(TsDb::kCopyFiler);
    in.setBuffer(bytes);
    TsDbEllipse broken;
    EXPECT_NE(broken.dwgInFields(&in), Tsrn::eOk);

    // Records whose values break the geometry's rules are reported as corrupt.
    TsDbCircle zeroRadius(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 1234.5);
    TsDbDwgFiler bad(TsDb::kCopyFiler);
    zeroRadius.dwgOutFields(&bad);
    std::vector<std::uint8_t> b = bad.buffer();
    // Patch the radius to -1 where it was written.
    const double one = 1234.5, minusOne = -1.0;
    // Tries every byte offset, since the double need not be aligned, and the bound keeps the
    // comparison inside the buffer. If the value were not found, nothing would be patched and the
    // corrupt status expected below would not come.
    for (std::size_t i = 0; i + sizeof(double) <= b.size(); ++i)
        if (std::memcmp(b.data() + i, &one, sizeof one) == 0) {
            std::memcpy(b.data() + i, &minusOne, sizeof minusOne);
            break;
        }
    TsDbDwgFiler badIn(TsDb::kCopyFiler);
    badIn.setBuffer(b);
    TsDbCircle target;
    EXPECT_EQ(target.dwgInFields(&badIn), Tsrn::eDwgObjectCorrupt);
}

} // namespace

TEST(CurveEntities, EllipseParametersSetOneAtATimeStayWithinOneTurn)
{
    // A negative wantSweep means that no exact sweep is expected, just one of at most a full turn.
    struct Case {
        double start, end; // set in this order after a full ellipse
        double wantSweep;
    };
    // An end below the start is raised by a turn: 1.0 to 0.5 sweeps 2*pi - 0.5. An end more than a
    // turn ahead is brought back: 3*pi from 0 becomes pi. Near 1e20 neighboring doubles are 16384
    // apart, so adding 2*pi changes nothing; stepping turn by turn would never finish, and an
    // exact sweep cannot be asked for.
    const Case cases[] = {
        {1.0, 2.0, 1.0},
        {1.0, 0.5, 2 * kPi - 0.5},
        {0.0, 3 * kPi, kPi},
        {0.0, -1e20, -1.0},   // far-off parameters land in a turn, and promptly
        {1e20, 1e20, -1.0},
    };
    for (const Case& c : cases) {
        // A fresh ellipse per case, so each one starts from the full turn and not from the
        // previous parameters.
        TsDbEllipse e(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(2, 0, 0), 0.5);
        EXPECT_EQ(e.setStartParam(c.start), Tsrn::eOk);
        EXPECT_EQ(e.setEndParam(c.end), Tsrn::eOk);
        const double sweep = e.endParam() - e.startParam();
        // The start keeps the exact value it was given; fitting the pair into one turn is done by
        // moving the end.
        EXPECT_EQ(e.startParam(), c.start);
        if (c.wantSweep >= 0.0)
            EXPECT_NEAR(sweep, c.wantSweep, 1e-9) << c.start << " " << c.end;
        else
            EXPECT_LE(sweep, 2 * kPi + 1e-9) << c.start << " " << c.end;
    }
}
