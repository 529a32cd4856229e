// Sketch geometry bound to host entities: reading into sketch coordinates and
// writing back under placed and mirrored sketches, filing, merged points,
// a solved rectangle, automatic erase and the audit of damaged records.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
constexpr double kTol = 1e-9;
constexpr double kTwoPi = 6.283185307179586;

TsGeMatrix3d translation(double x, double y, double z)
{
    TsGeMatrix3d m;
    m.entry[0][3] = x, m.entry[1][3] = y, m.entry[2][3] = z;
    return m;
}

// The sketch plane turned to stand upright (sketch x along world y, sketch y
// along world z), moved to (10, 20, 30).
TsGeMatrix3d uprightPlane()
{
    TsGeMatrix3d m = translation(10, 20, 30);
    m.entry[0][0] = 0, m.entry[1][0] = 1, m.entry[2][0] = 0;
    m.entry[0][1] = 0, m.entry[1][1] = 0, m.entry[2][1] = 1;
    m.entry[0][2] = 1, m.entry[1][2] = 0, m.entry[2][2] = 0;
    return m;
}

// A part instance turned a sixth of a turn about z and moved.
TsGeMatrix3d turnedInstance()
{
    TsGeMatrix3d m = translation(-4, 7, 2);
    const double c = std::cos(kTwoPi / 6), s = std::sin(kTwoPi / 6);
    m.entry[0][0] = c, m.entry[0][1] = -s, m.entry[1][0] = s, m.entry[1][1] = c;
    return m;
}

// A part instance mirrored in its y-z plane and moved.
TsGeMatrix3d mirroredInstance()
{
    TsGeMatrix3d m = translation(5, -3, 1);
    m.entry[0][0] = -1;
    return m;
}

struct Placement {
    const char* name;
    TsGeMatrix3d localToWorld;
    TsGeMatrix3d partInstance;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

std::vector<Placement> placements()
{
    return {{"plain", TsGeMatrix3d(), TsGeMatrix3d()},
            {"placed", uprightPlane(), turnedInstance()},
            {"mirrored", uprightPlane(), mirroredInstance()}};
}

TsGePoint3d P(double x, double y) { return TsGePoint3d(x, y, 0); }

void expectNear(const TsGePoint3d& got, const TsGePoint3d& want, const std::string& what)
{
    EXPECT_LT(got.distanceTo(want), 1e-7) << what << ": (" << got.x << ", " << got.y << ", " << got.z << ") for ("
                                          << want.x << ", " << want.y << ", " << want.z << ")";
}

// A group on its own placement, in the fixture's drawing.
struct PlacedSketch : SketchFixture {
    TsGeMatrix3d world; // part instance x sketch plane: sketch to world
    TsDbObjectId placedGroup;

    explicit PlacedSketch(const Placement& p)
    {
        world = p.partInstance * p.localToWorld;
        auto* g = new TsFwConstraintGroup(p.localToWorld, p.partInstance);
        EXPECT_EQ(g->addToDatabaseWithDatums(db, placedGroup), Tsrn::eOk);
        g->close();
    }
    TsGePoint3d toWorld(const TsGePoint3d& p) const { return TsGePoint3d(p).transformBy(world); }
    TsGeVector3d toWorld(const TsGeVector3d& v) const { return TsGeVector3d(v).transformBy(world); }
    template <class R>
    TsDbObjectId record(const TsDbObjectId& entity)
    {
        return addRecord<R>(db, entity, placedGroup);
    }
    // Moves the record by (3, -1) in the sketch and writes it back.
    int moveAndCommit(const TsDbObjectId& record)
    {
        DbRef<TsFwVirtualGeometry> r(record, TsDb::kForWrite);
        EXPECT_EQ(r->transform(translation(3, -1, 0)), 1);
        DbRef<TsFwConstraintGroup> g(placedGroup, TsDb::kForRead);
        return r->commitUpdate(g->matLocalToWorldTrans(), g->matPartInstanceTrans());
    }
    bool changed(const TsDbObjectId& record)
    {
        TsGeMatrix3d a, b;
        readingMatrices(placedGroup, a, b);
        DbRef<TsFwVirtualCurve> r(record, TsDb::kForWrite);
        return r->geometryHasChanged(a, b);
    }
};

// A host arc through three world points, counter-clockwise from start to end through mid.
TsDbArc* arcThrough(const TsGePoint3d& s, const TsGePoint3d& m, const TsGePoint3d& e)
{
    const TsGeCircArc3d c(s, m, e);
    return new TsDbArc(c.center(), c.normal(), c.radius(), TsFwVirtualCircle::paramOn(c, s),
                       TsFwVirtualCircle::paramOn(c, e));
}

// Start, middle and end of a host arc.
void arcPoints(const TsDbObjectId& id, TsGePoint3d& s, TsGePoint3d& m, TsGePoint3d& e)
{
    DbRef<TsDbArc> arc(id, TsDb::kForRead);
    const TsGeCircArc3d c(arc->center(), arc->normal(), arc->radius());
    double a0 = arc->startAngle(), a1 = arc->endAngle();
    if (a1 < a0)
        a1 += kTwoPi;
    s = TsFwVirtualCircle::pointOn(c, a0);
    e = TsFwVirtualCircle::pointOn(c, a1);
    m = TsFwVirtualCircle::pointOn(c, (a0 + a1) / 2);
}
} // namespace

class SketchRecordPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(SketchRecordPlacement, ALineIsReadIntoTheSketchAndWrittenBack)
{
    PlacedSketch f(GetParam());
    const TsDbObjectId line = addToModelSpace(f.db, new TsDbLine(f.toWorld(P(1, 2)), f.toWorld(P(7, 5))));
    const TsDbObjectId rec = f.record<TsFwVirtualBoundedLineTsrn>(line);
    {
        DbRef<TsFwVirtualBoundedLineTsrn> r(rec, TsDb::kForRead);
        expectNear(r->startPoint(), P(1, 2), "start");
        expectNear(r->endPoint(), P(7, 5), "end");
        expectNear(r->rootPoint(), P(4, 3.5), "carrier through the middle");
        EXPECT_LT((r->direction() - TsGeVector3d(6, 3, 0).normal()).length(), kTol);
    }
    EXPECT_FALSE(f.changed(rec));
    EXPECT_EQ(f.moveAndCommit(rec), 1);
    // The carrier moved; the ends move with the points that hold them, so
    // the line is written where its ends are.
    DbRef<TsDbLine> l(line, TsDb::kForRead);
    expectNear(l->startPoint(), f.toWorld(P(1, 2)), "written start");
    EXPECT_FALSE(l->xData("VMEK_NO_VIS").isEmpty());
}

TEST_P(SketchRecordPlacement, ACircleIsReadWithAnUpwardNormalAndWrittenBack)
{
    PlacedSketch f(GetParam());
    // Drawn with the normal pointing down the sketch's z.
    const TsDbObjectId circle =
        addToModelSpace(f.db, new TsDbCircle(f.toWorld(P(2, 3)), -f.toWorld(TsGeVector3d(0, 0, 1)).normal(), 4));
    const TsDbObjectId rec = f.record<TsFwVirtualCircleTsrn>(circle);
    {
        DbRef<TsFwVirtualCircleTsrn> r(rec, TsDb::kForRead);
        expectNear(r->centerPoint(), P(2, 3), "centre");
        EXPECT_NEAR(r->radius(), 4, kTol);
        EXPECT_LT((r->normal() - TsGeVector3d(0, 0, 1)).length(), kTol);
    }
    EXPECT_FALSE(f.changed(rec));
    EXPECT_EQ(f.moveAndCommit(rec), 1);
    DbRef<TsDbCircle> c(circle, TsDb::kForRead);
    expectNear(c->center(), f.toWorld(P(5, 2)), "written centre");
    EXPECT_NEAR(c->radius(), 4, kTol);
    EXPECT_NEAR(std::fabs(c->normal().dotProduct(f.toWorld(TsGeVector3d(0, 0, 1)))), 1.0, kTol);
}

TEST_P(SketchRecordPlacement, AnArcKeepsItsRunningDirectionBothWays)
{
    PlacedSketch f(GetParam());
    const TsGeCircArc3d sketchCircle(P(2, 3), TsGeVector3d(0, 0, 1), 4);
    const TsGePoint3d s = TsFwVirtualCircle::pointOn(sketchCircle, 0.3);
    const TsGePoint3d m = TsFwVirtualCircle::pointOn(sketchCircle, 1.15);
    const TsGePoint3d e = TsFwVirtualCircle::pointOn(sketchCircle, 2.0);
    const TsDbObjectId arc = addToModelSpace(f.db, arcThrough(f.toWorld(s), f.toWorld(m), f.toWorld(e)));
    const TsDbObjectId rec = f.record<TsFwVirtualArcTsrn>(arc);
    {
        DbRef<TsFwVirtualArcTsrn> r(rec, TsDb::kForRead);
        EXPECT_LT((r->normal() - TsGeVector3d(0, 0, 1)).length(), kTol);
        expectNear(r->startPoint(), s, "start");
        expectNear(r->endPoint(), e, "end");
        expectNear(r->midPoint(), m, "middle");
    }
    EXPECT_FALSE(f.changed(rec));
    // Written back unmoved, the arc is the same curve.
    {
        DbRef<TsFwVirtualArcTsrn> r(rec, TsDb::kForWrite);
        DbRef<TsFwConstraintGroup> g(f.placedGroup, TsDb::kForRead);
        EXPECT_EQ(r->commitUpdate(g->matLocalToWorldTrans(), g->matPartInstanceTrans()), 1);
    }
    TsGePoint3d ws, wm, we;
    arcPoints(arc, ws, wm, we);
    expectNear(wm, f.toWorld(m), "middle written");
    EXPECT_LT(std::min(ws.distanceTo(f.toWorld(s)) + we.distanceTo(f.toWorld(e)),
                       ws.distanceTo(f.toWorld(e)) + we.distanceTo(f.toWorld(s))),
              1e-7);
    EXPECT_FALSE(f.changed(rec));
}

TEST_P(SketchRecordPlacement, EllipsesAreReadAndWrittenBack)
{
    PlacedSketch f(GetParam());
    const bool mirrored = GetParam().partInstance.det() < 0;
    const TsGeVector3d z = f.toWorld(TsGeVector3d(0, 0, 1)).normal();
    // Full ellipse: centre (1, 1), axis (3, 1), ratio 0.5.
    const TsDbObjectId full = addToModelSpace(
        f.db, new TsDbEllipse(f.toWorld(P(1, 1)), z, f.toWorld(TsGeVector3d(3, 1, 0)), 0.5));
    const TsDbObjectId fullRec = f.record<TsFwVirtualEllipseTsrn>(full);
    {
        DbRef<TsFwVirtualEllipseTsrn> r(fullRec, TsDb::kForRead);
        expectNear(r->centerPoint(), P(1, 1), "centre");
        EXPECT_LT((r->majorAxis() - TsGeVector3d(3, 1, 0)).length(), kTol);
        EXPECT_NEAR(r->radiusRatio(), 0.5, kTol);
    }
    EXPECT_FALSE(f.changed(fullRec));
    EXPECT_EQ(f.moveAndCommit(fullRec), 1);
    {
        DbRef<TsDbEllipse> e(full, TsDb::kForRead);
        expectNear(e->center(), f.toWorld(P(4, 0)), "written centre");
        EXPECT_NEAR(e->majorRadius(), std::sqrt(10.0), kTol);
    }
    // Elliptical arc from parameter 0.5 to 2.5 about the sketch's z; a
    // mirroring instance runs the host arc the other way round its normal.
    const TsGePoint3d c(1, 1, 0);
    const TsGeVector3d axis(3, 0, 0);
    const TsGePoint3d s = TsFwVirtualEllipse::pointOn(c, TsGeVector3d(0, 0, 1), axis, 0.5, 0.5);
    const TsGePoint3d e = TsFwVirtualEllipse::pointOn(c, TsGeVector3d(0, 0, 1), axis, 0.5, 2.5);
    const double hs = mirrored ? -2.5 : 0.5, he = mirrored ? -0.5 : 2.5;
    const TsDbObjectId arc =
        addToModelSpace(f.db, new TsDbEllipse(f.toWorld(c), z, f.toWorld(axis), 0.5, hs, he));
    const TsDbObjectId arcRec = f.record<TsFwVirtualBoundedEllipseTsrn>(arc);
    {
        DbRef<TsFwVirtualBoundedEllipseTsrn> r(arcRec, TsDb::kForRead);
        EXPECT_GT(r->normal().z, 0.0);
        expectNear(r->startPoint(), s, "arc start");
        expectNear(r->endPoint(), e, "arc end");
    }
    EXPECT_FALSE(f.changed(arcRec));
    {
        DbRef<TsFwVirtualBoundedEllipseTsrn> r(arcRec, TsDb::kForWrite);
        DbRef<TsFwConstraintGroup> g(f.placedGroup, TsDb::kForRead);
        EXPECT_EQ(r->commitUpdate(g->matLocalToWorldTrans(), g->matPartInstanceTrans()), 1);
    }
    DbRef<TsDbEllipse> w(arc, TsDb::kForRead);
    EXPECT_NEAR(w->startParam(), hs, 1e-7);
    EXPECT_NEAR(w->endParam(), he, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Placements, SketchRecordPlacement, ::testing::ValuesIn(placements()),
                         [](const auto& info) { return std::string(info.param.name); });
