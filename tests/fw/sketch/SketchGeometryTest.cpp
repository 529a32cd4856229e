// Sketch geometry bound to host entities: reading into sketch coordinates and
// writing back under placed and mirrored sketches, filing, merged points,
// a solved rectangle, automatic erase and the audit of damaged records.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeDGrNode.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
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
    // Columns 0, 1 and 2 are the images of sketch x, y and z. Sketch point (1, 2) lands at (10,
    // 21, 32), and sketch z points along world x; the frame stays right-handed.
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
    // x becomes 5 - x, which makes the determinant -1. A counter-clockwise run in the sketch then
    // turns clockwise about the image of its z, which is the case the arc and ellipse tests need
    // from this placement.
    m.entry[0][0] = -1;
    return m;
}

// One way of standing a sketch in the world: the sketch plane is applied first, then the part
// instance. The name is used as a test suffix, so it must be unique and hold only letters, digits
// or underscores, as GoogleTest asks of parameter names.
struct Placement {
    const char* name;
    TsGeMatrix3d localToWorld;
    TsGeMatrix3d partInstance;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

std::vector<Placement> placements()
{
    // Tests also pick entries by index: 0 is the identity placement and 1 the turned one without a
    // mirror, so new placements belong at the end.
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

    // Uses the fixture's drawing but adds another group to it. Tests that want the placement work
    // with placedGroup and not with the fixture's own group.
    explicit PlacedSketch(const Placement& p)
    {
        // The right-hand factor acts first. For the "placed" entry the sketch origin goes to (10,
        // 20, 30) and then, turned and moved by the instance, to about (-16.32, 25.66, 32).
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
        // The move is made in sketch coordinates, so the same numbers serve for every placement.
        // Writing takes the group's matrices as they are, where reading takes their inverses;
        // mixing the two up would go unnoticed under the identity placement.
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
    // The normal follows from the order of the points: the circle turns counter-clockwise about it
    // from s through m to e. Under a mirrored placement it therefore points against the image of
    // the sketch's z. Both angles are taken on this one circle, so they count from the same zero
    // direction.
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
    // An arc across the zero angle has its end below its start. From 5.5 to 1.0 the end becomes
    // 7.283 and the middle 6.39; without the added turn the middle would come out at 3.25, on the
    // opposite side of the circle.
    if (a1 < a0)
        a1 += kTwoPi;
    s = TsFwVirtualCircle::pointOn(c, a0);
    e = TsFwVirtualCircle::pointOn(c, a1);
    m = TsFwVirtualCircle::pointOn(c, (a0 + a1) / 2);
}
} // namespace

// Runs its tests once for each placement. They draw a host entity at the world image of known
// sketch coordinates, read a record of it, expect the sketch coordinates back, then write the
// record and compare the entity with the world image.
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
        // The carrier's root is expected halfway between the ends: ((1 + 7) / 2, (2 + 5) / 2) =
        // (4, 3.5).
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
        // The host normal points down, the record holds it turned up. A circle is the same curve
        // either way, so centre and radius are not touched by the turn.
        EXPECT_LT((r->normal() - TsGeVector3d(0, 0, 1)).length(), kTol);
    }
    EXPECT_FALSE(f.changed(rec));
    EXPECT_EQ(f.moveAndCommit(rec), 1);
    DbRef<TsDbCircle> c(circle, TsDb::kForRead);
    // (2, 3) moved by (3, -1) gives (5, 2). Unlike the line, whose ends stay behind, the circle is
    // written at its moved place.
    expectNear(c->center(), f.toWorld(P(5, 2)), "written centre");
    EXPECT_NEAR(c->radius(), 4, kTol);
    EXPECT_NEAR(std::fabs(c->normal().dotProduct(f.toWorld(TsGeVector3d(0, 0, 1)))), 1.0, kTol);
}

TEST_P(SketchRecordPlacement, AnArcKeepsItsRunningDirectionBothWays)
{
    PlacedSketch f(GetParam());
    const TsGeCircArc3d sketchCircle(P(2, 3), TsGeVector3d(0, 0, 1), 4);
    const TsGePoint3d s = TsFwVirtualCircle::pointOn(sketchCircle, 0.3);
    // 1.15 is the middle of 0.3 and 2.0, so this point serves both to draw the arc and to check
    // midPoint().
    const TsGePoint3d m = TsFwVirtualCircle::pointOn(sketchCircle, 1.15);
    const TsGePoint3d e = TsFwVirtualCircle::pointOn(sketchCircle, 2.0);
    // With the mirrored instance the host arc's normal points against the sketch's z, and the
    // record still has to come out with its normal up, starting at s rather than at e.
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
    // The host arc may be stored running from either end, so the ends are matched in both pairings
    // and the better one counts. The ends alone would also fit the other part of the circle; the
    // middle above rules that out.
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
    // The minor direction is normal x major axis, and a mirror reverses that product against the
    // images of the two vectors. Sketch parameter t then lies at host parameter -t, so the run 0.5
    // to 2.5 becomes -2.5 to -0.5, with the ends exchanged to keep the parameter growing.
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
    // The write has to give back the host's own parameters, negative ones included: -2.5 may not
    // return as 3.783, although that is the same point.
    EXPECT_NEAR(w->startParam(), hs, 1e-7);
    EXPECT_NEAR(w->endParam(), he, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Placements, SketchRecordPlacement, ::testing::ValuesIn(placements()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// The filed state of a record, for comparing a record with its read-back copy.
std::string describe(const TsFwVirtualGeometry* g)
{
    char buf[512];
    std::string out;
    const auto add = [&](const char* label, const TsGePoint3d& p) {
        std::snprintf(buf, sizeof buf, "%s(%.9g %.9g %.9g) ", label, p.x, p.y, p.z);
        out += buf;
    };
    // A cast gives null for another kind, and the blocks add up: an arc writes its ends, centre
    // and normal here and its radius further down.
    if (const auto* c = TsFwVirtualCurve::cast(g)) {
        add("s", c->startPoint());
        add("e", c->endPoint());
        add("c", c->centerPoint());
        const TsGeVector3d n = c->normal();
        add("n", TsGePoint3d(n.x, n.y, n.z));
    }
    if (const auto* l = TsFwVirtualLine::cast(g))
        add("root", l->rootPoint());
    if (const auto* c = TsFwVirtualCircle::cast(g))
        out += "r" + std::to_string(c->radius()) + " ";
    if (const auto* e = TsFwVirtualEllipse::cast(g)) {
        const TsGeVector3d a = e->majorAxis();
        add("axis", TsGePoint3d(a.x, a.y, a.z));
        out += "ratio" + std::to_string(e->radiusRatio()) + " ";
    }
    if (const auto* p = TsFwVirtualImplicitPoint::cast(g))
        out += "kind" + std::to_string(p->type()) + (p->refTsFwVirtualCurve().isNull() ? " nocurve " : " curve ");
    out += "construction" + std::to_string(g->isConstruction());
    const auto* id = TsFwTdsID::cast(&g->getGeometryID());
    out += id != nullptr && !tdsNameNull(id->tdsName()) ? " bound" : " unbound";
    return out;
}

// Files the record with a filer of that kind and reads it into a new record of its class.
TsFwVirtualGeometry* reread(const TsDbObjectId& record, TsDb::FilerType kind, TsDbDatabase* db)
{
    DbRef<TsFwVirtualGeometry> r(record, TsDb::kForRead);
    TsDbDwgFiler filer(kind, db);
    EXPECT_EQ(r->dwgOutFields(&filer), Tsrn::eOk);
    // The copy is made by the record's runtime class, since the static type here is the common
    // base. The filer is rewound before reading, because writing left it at the end. The copy does
    // not enter the drawing, so the caller deletes it.
    auto* back = TsFwVirtualGeometry::cast(r->isA()->create());
    filer.seek(0);
    EXPECT_EQ(back->dwgInFields(&filer), Tsrn::eOk);
    return back;
}
} // namespace

// Every record kind files its geometry, binding and construction bit for the
// drawing and for undo; other filers carry the base fields only, and the
// highlight bit never reaches a file.
TEST(SketchRecordFiling, RecordsFileForDrawingAndUndoOnly)
{
    PlacedSketch f(placements()[1]);
    const TsGeVector3d z = f.toWorld(TsGeVector3d(0, 0, 1)).normal();
    const TsDbObjectId line = addToModelSpace(f.db, new TsDbLine(f.toWorld(P(1, 2)), f.toWorld(P(7, 5))));
    const TsDbObjectId circle = addToModelSpace(f.db, new TsDbCircle(f.toWorld(P(2, 3)), z, 4));
    const TsDbObjectId arc = addToModelSpace(f.db, arcThrough(f.toWorld(P(4, 0)), f.toWorld(P(0, 4)), f.toWorld(P(-4, 0))));
    const TsDbObjectId ellipse =
        addToModelSpace(f.db, new TsDbEllipse(f.toWorld(P(1, 1)), z, f.toWorld(TsGeVector3d(3, 1, 0)), 0.5));
    const TsDbObjectId ellArc =
        addToModelSpace(f.db, new TsDbEllipse(f.toWorld(P(1, 1)), z, f.toWorld(TsGeVector3d(3, 0, 0)), 0.5, 0.5, 2.5));
    std::vector<TsDbObjectId> records = {f.record<TsFwVirtualBoundedLineTsrn>(line),
                                         f.record<TsFwVirtualCircleTsrn>(circle), f.record<TsFwVirtualArcTsrn>(arc),
                                         f.record<TsFwVirtualEllipseTsrn>(ellipse),
                                         f.record<TsFwVirtualBoundedEllipseTsrn>(ellArc)};
    {
        auto* ip = new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(records[0]), kEndPoint);
        TsDbObjectId id;
        f.db->addTsDbObject(id, ip);
        ip->close();
        records.push_back(id);
    }
    {
        DbRef<TsFwVirtualBoundedLineTsrn> l(records[0], TsDb::kForWrite);
        // Both bits are set before filing: the construction bit has to come back and the highlight
        // bit has to be gone, which the flags() check on the line's copy tells apart.
        l->setConstruction();
        l->highlight(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(l->flags(), FwHostBinding::kConstruction | FwHostBinding::kHighlighted);
    }
    for (const TsDbObjectId& id : records) {
        std::string original;
        {
            DbRef<TsFwVirtualGeometry> r(id, TsDb::kForRead);
            original = describe(r.get());
            SCOPED_TRACE(r->isA()->name());
        }
        for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
            TsFwVirtualGeometry* back = reread(id, kind, f.db);
            EXPECT_EQ(describe(back), original);
            if (auto* l = dynamic_cast<TsFwVirtualBoundedLineTsrn*>(back))
                EXPECT_EQ(l->flags(), FwHostBinding::kConstruction);
            delete back;
        }
        // With a copy filer the geometry is left out, so the copy must look like a newly made
        // record of its class and not like the original.
        TsFwVirtualGeometry* copied = reread(id, TsDb::kCopyFiler, f.db);
        TsFwVirtualGeometry* fresh = TsFwVirtualGeometry::cast(copied->isA()->create());
        EXPECT_EQ(describe(copied), describe(fresh));
        delete copied;
        delete fresh;
    }
}

// Four host lines of a rectangle: their ends merge into four points of two
// records each. Fixed bottom and left lines hold the rectangle; moving the
// top line up moves the points at its ends, and the solve writes the side
// lines out to meet it.
TEST(SketchRectangle, MovingTheTopLineStretchesTheSidesToMeetIt)
{
    for (const Placement& placement : placements()) {
        SCOPED_TRACE(placement.name);
        PlacedSketch f(placement);
        const TsGePoint3d corners[4] = {P(0, 0), P(10, 0), P(10, 5), P(0, 5)};
        std::vector<TsDbObjectId> lines, nodes;
        for (int i = 0; i < 4; ++i) {
            lines.push_back(addToModelSpace(
                f.db, new TsDbLine(f.toWorld(corners[i]), f.toWorld(corners[(i + 1) % 4]))));
            nodes.push_back(addCurveNode(f.db, f.placedGroup, f.record<TsFwVirtualBoundedLineTsrn>(lines.back())));
        }
        const std::vector<TsDbObjectId> points = mergeEndPoints(f.db, f.placedGroup, nodes);
        ASSERT_EQ(points.size(), 4u);
        for (const TsDbObjectId& p : points) {
            DbRef<TsFwConstrainedPoint> node(p, TsDb::kForRead);
            DbRefTsMeValArray<TsFwVirtualPoint> merged;
            node->getPointList(merged);
            EXPECT_EQ(merged.length(), 2);
        }
        // Bottom and left side keep their carriers. The right side is left free, yet it has to do
        // no more than grow: its carrier x = 10 already runs through the new corner (10, 7).
        fixNode(f.db, f.placedGroup, nodes[0]);
        fixNode(f.db, f.placedGroup, nodes[3]);
        {
            // The user moves the top line (from (10, 5) to (0, 5)) up by 2.
            DbRef<TsDbLine> top(lines[2], TsDb::kForWrite);
            // The step is turned into the world, so the edit is 2 along the sketch's y under any
            // placement. The line is closed at the end of this block, before the group looks at
            // the entities.
            const TsGeVector3d up = f.toWorld(TsGeVector3d(0, 2, 0));
            top->setStartPoint(top->startPoint() + up);
            top->setEndPoint(top->endPoint() + up);
        }
        DbRef<TsFwConstraintGroup> g(f.placedGroup, TsDb::kForWrite);
        // The order matters: refreshFromHostEntities takes the moved top line into the records,
        // solve brings the other geometry to it, and commitUpdate writes the result to the
        // entities. A commit without the refresh would start from the old top line and lose the
        // user's edit. Afterwards records and entities agree, so no change is reported.
        EXPECT_TRUE(g->hostEntitiesChanged());
        EXPECT_EQ(g->refreshFromHostEntities(), 1);
        EXPECT_EQ(g->solve(), 1);
        EXPECT_EQ(g->commitUpdate(), 1);
        EXPECT_FALSE(g->hostEntitiesChanged());
        g.release();
        // The top corners rise from y = 5 to y = 7 and the bottom ones stay, so the sides go from
        // length 5 to 7.
        const TsGePoint3d closed[4] = {P(0, 0), P(10, 0), P(10, 7), P(0, 7)};
        for (int i = 0; i < 4; ++i) {
            DbRef<TsDbLine> l(lines[i], TsDb::kForRead);
            expectNear(l->startPoint(), f.toWorld(closed[i]), "start of line " + std::to_string(i));
            expectNear(l->endPoint(), f.toWorld(closed[(i + 1) % 4]), "end of line " + std::to_string(i));
        }
    }
}

// Removing geometry gives its host entity up; while the document blocks it
// the entity stays in the drawing.
TEST(SketchAutoErase, RemovedGeometryErasesItsEntityUnlessBlocked)
{
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "allowed");
        PlacedSketch f(placements()[0]);
        const TsDbObjectId line = addToModelSpace(f.db, new TsDbLine(P(0, 0), P(4, 0)));
        const TsDbObjectId node = addCurveNode(f.db, f.placedGroup, f.record<TsFwVirtualBoundedLineTsrn>(line));
        if (blocked)
            blockSketchGeomAutoErase();
        {
            DbRef<TsFwConstraintGroup> g(f.placedGroup, TsDb::kForWrite);
            EXPECT_EQ(g->deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(node), 1), Fw::eOk);
        }
        // Switched back on in both runs, so that the block ends with the deletion it is meant for
        // and does not reach the next sketch.
        enableSketchGeomAutoErase();
        EXPECT_EQ(line.isErased(), !blocked);
    }
}

// Records a damaged drawing may hold are refused by their audit; the group's
// audit removes their nodes, reports them and leaves the sketch solvable.
TEST(SketchRecordAudit, DamagedRecordsAreRefusedAndTheirNodesRemoved)
{
    // NaN makes every ordered comparison false, so a test of the form "length below tolerance"
    // does not catch it. The NaN cases make sure the audit refuses it in its own right.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<TsFwVirtualGeometry*()> make;
        bool broken;
    };
    const auto line = [](TsGePoint3d s, TsGePoint3d e) {
        auto* l = new TsFwVirtualBoundedLineTsrn;
        l->setStartPoint(s);
        l->setEndPoint(e);
        return l;
    };
    const auto circle = [](TsGePoint3d c, double r) {
        auto* g = new TsFwVirtualCircleTsrn;
        g->setCenterPoint(c);
        g->setRadius(r);
        return g;
    };
    const auto arc = [](TsGePoint3d s, TsGePoint3d e) {
        // The centre is not set and stays at the origin, so with radius 2 the sound case's points
        // (2, 0) and (0, 2) lie on the circle.
        auto* a = new TsFwVirtualArcTsrn;
        a->setRadius(2);
        a->setStartPoint(s);
        a->setEndPoint(e);
        return a;
    };
    const auto ellipse = [](double ratio) {
        auto* e = new TsFwVirtualEllipseTsrn;
        e->setMajorAxis(TsGeVector3d(3, 0, 0));
        e->setRadiusRatio(ratio);
        return e;
    };
    // Bad cases stand next to sound ones of the same kind, so an audit that refused too much would
    // fail as well. Ratio 2 makes the minor radius 6 against a major of 3 and still counts as
    // sound, while ratio 0 flattens the ellipse to a segment.
    const Case cases[] = {
        {"sound line", [&] { return line(P(0, 0), P(1, 0)); }, false},
        {"zero-length line", [&] { return line(P(1, 1), P(1, 1)); }, true},
        {"line with NaN", [&] { return line(P(nan, 0), P(1, 0)); }, true},
        {"line beyond any model", [&] { return line(P(1e300, 0), P(1, 0)); }, true},
        {"sound circle", [&] { return circle(P(0, 0), 2); }, false},
        {"zero radius", [&] { return circle(P(0, 0), 0); }, true},
        {"circle with NaN", [&] { return circle(P(0, nan), 2); }, true},
        {"sound arc", [&] { return arc(P(2, 0), P(0, 2)); }, false},
        {"arc of zero sweep", [&] { return arc(P(2, 0), P(2, 0)); }, true},
        {"sound ellipse", [&] { return ellipse(0.5); }, false},
        {"solved ellipse with ratio 2", [&] { return ellipse(2); }, false},
        {"ellipse of ratio 0", [&] { return ellipse(0); }, true},
        {"ellipse with NaN ratio", [&] { return ellipse(nan); }, true},
        {"implicit point without a curve", [] { return new TsFwVirtualImplicitPoint; }, true},
    };
    SketchFixture f;
    // One drawing and one group serve all the cases, so a case has to take its node out again: the
    // audit removes a broken one, and the loop deletes a sound one itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwVirtualGeometry* g = c.make();
        TsDbObjectId id;
        f.db->addTsDbObject(id, g);
        EXPECT_EQ(g->auditNode(), c.broken);
        g->close();
        // The node's class has to fit the record. The record is already closed, so its kind is
        // read by peeking at the object. What is neither line, circle nor ellipse is the implicit
        // point, which gets a point node.
        TsFwConstrainedGeometry* node = nullptr;
        if (TsFwVirtualLine::cast(tsmePeekObject(id)))
            node = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(id));
        else if (TsFwVirtualCircle::cast(tsmePeekObject(id)))
            node = new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(id));
        else if (TsFwVirtualEllipse::cast(tsmePeekObject(id)))
            node = new TsFwConstrainedEllipse(DbRef<TsFwVirtualEllipse>(id));
        else
            node = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(id));
        TsDbObjectId nodeId;
        f.db->addTsDbObject(nodeId, node);
        node->close();
        {
            DbRef<TsFwConstraintGroup> g2(f.group, TsDb::kForWrite);
            g2->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId));
            TsMeAuditContext context;
            DbRef<TsFwFeature> none;
            g2->audit(context, none);
            EXPECT_EQ(context.numErrors() > 0, c.broken);
            EXPECT_EQ(g2->getGraphNodes().contains(nodeId), !c.broken);
            if (!c.broken)
                g2->deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId), 1);
        }
        DbRef<TsFwConstraintGroup> g3(f.group, TsDb::kForRead);
        // Solving after each case shows that a removed node left nothing behind that stops the
        // solver.
        EXPECT_EQ(g3->solve(), 1);
    }
}

// An arc answers its own length between two points; a full circle answers its
// circumference whatever the points.
TEST(SketchCurveLength, AnArcMeasuresAlongItselfACircleAllRound)
{
    SketchFixture f;
    auto* a = new TsFwVirtualArcTsrn;
    TsDbObjectId id;
    f.db->addTsDbObject(id, a);
    a->setRadius(2);
    a->setStartPoint(P(2, 0));
    a->setEndPoint(P(0, 2));
    const TsGePoint3d from = P(2, 0), to = P(-2, 0);
    // Null points mean the arc's own ends: a quarter turn at radius 2 is pi long.
    EXPECT_NEAR(a->arcLength(nullptr, nullptr), kTwoPi / 2, kTol);
    // (-2, 0) lies past the arc's end, yet the length is taken on to it: half a turn at radius 2
    // is 2 pi.
    EXPECT_NEAR(a->arcLength(&from, &to), kTwoPi, kTol);
    // The qualified call goes past the arc's override to the circle's version on the same object:
    // a whole turn at radius 2 is 4 pi, and the two points do not count.
    EXPECT_NEAR(a->TsFwVirtualCircle::arcLength(&from, &to), 2 * kTwoPi, kTol);
    a->close();
}

// A host entity that is gone or of another kind cannot be written: the
// record answers 0 and the group's write-back says a node failed.
TEST(SketchWriteBack, AnEntityThatCannotBeWrittenFailsTheWriteBack)
{
    PlacedSketch f(placements()[0]);
    const TsDbObjectId circle = addToModelSpace(f.db, new TsDbCircle(P(0, 0), TsGeVector3d(0, 0, 1), 2));
    // A line record bound to a circle entity.
    auto* r = new TsFwVirtualBoundedLineTsrn(tdsIdOf(circle));
    TsDbObjectId rec;
    f.db->addTsDbObject(rec, r);
    // The geometry is set by hand, because the bound entity is a circle and has no line to read.
    // The record itself is sound, with its carrier through the middle (0.5, 0), so the failed
    // write comes from the entity's kind.
    r->setStartPoint(P(0, 0));
    r->setEndPoint(P(1, 0));
    r->setLine(P(0.5, 0), TsGeVector3d(1, 0, 0));
    r->close();
    addCurveNode(f.db, f.placedGroup, rec);
    DbRef<TsFwConstraintGroup> g(f.placedGroup, TsDb::kForRead);
    EXPECT_EQ(g->commitUpdate(), 0);
}

// Sketch entities answer the host class during the host's editing commands
// that must see plain entities, but only when not open for write.
TEST(SketchEntityClasses, OwnClassOutsideEditingCommands)
{
    SketchFixture f;
    const TsDbObjectId id = addToModelSpace(f.db, new TsFwLine(P(0, 0), P(1, 0)));
    DbRef<TsDbLine> l(id, TsDb::kForRead);
    // The first check asks the entity itself, with no editing command running. The second calls
    // the deciding function directly with the sketch class and the host class to choose from, so
    // the host's answer is tested without running a command.
    EXPECT_EQ(l->isA(), TsFwLine::desc());
    EXPECT_EQ(sketchEntityClass(l.get(), TsFwLine::desc(), TsDbLine::desc(), {" "}), TsDbLine::desc());
}

// Construction geometry is told by the entity's effective linetype against
// the sketch style "KVSKSTYLE" ("CONT*" unless set), ignoring case.
TEST(SketchConstruction, TheEffectiveLinetypeAgainstTheSketchStyle)
{
    SketchFixture f;
    // The two names are chosen against "CONT*": CENTER does not match, and continuous2 matches
    // just when case is ignored.
    const TsDbObjectId center = addSymbolRecord<TsDbLinetypeTableRecord>(*f.db, &TsDbDatabase::getLinetypeTable, "CENTER");
    const TsDbObjectId contLower =
        addSymbolRecord<TsDbLinetypeTableRecord>(*f.db, &TsDbDatabase::getLinetypeTable, "continuous2");
    const TsDbObjectId layer = addSymbolRecord<TsDbLayerTableRecord>(*f.db, &TsDbDatabase::getLayerTable, "AXES");
    {
        DbRef<TsDbLayerTableRecord> l(layer, TsDb::kForWrite);
        // An entity drawn by layer takes its linetype from here, so on this layer its effective
        // linetype is CENTER.
        l->setLinetypeObjectId(center);
    }
    const auto lineWith = [&](const TsDbObjectId& linetype, const TsDbObjectId& onLayer) {
        auto* l = new TsDbLine(P(0, 0), P(1, 0));
        // Defaults come first, so that the layer and linetype set after them are the ones that
        // stay. A null layer id leaves the default layer.
        l->setDatabaseDefaults(f.db);
        if (!onLayer.isNull())
            l->setLayer(onLayer);
        l->setLinetype(linetype);
        return addToModelSpace(f.db, l);
    };
    struct Case {
        const char* name;
        TsDbObjectId entity;
        const char* style;
        unsigned int construction;
    };
    // The expected value is 1 when the effective linetype does not match the style. The first two
    // cases differ in the style alone: CENTER fails "CONT*" and is construction, while "*" matches
    // any name and gives 0.
    const Case cases[] = {
        {"by layer, layer CENTER", lineWith(f.db->byLayerLinetype(), layer), nullptr, 1},
        {"by layer, layer CENTER, any style", lineWith(f.db->byLayerLinetype(), layer), "*", 0},
        {"by block is continuous", lineWith(f.db->byBlockLinetype(), TsDbObjectId()), nullptr, 0},
        {"lower case matches", lineWith(contLower, TsDbObjectId()), nullptr, 0},
        {"CENTER itself", lineWith(center, TsDbObjectId()), nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
            DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
            // Written for each case, the default included, because the drawing is shared and the
            // "*" of the second case would otherwise hold for those after it.
            ASSERT_EQ(vars->writeStrSysVar("KVSKSTYLE", c.style != nullptr ? c.style : "CONT*"), 0);
        }
        DbRef<TsDbEntity> e(c.entity, TsDb::kForRead);
        EXPECT_EQ(testConstructionLinetype(e.get()), c.construction);
        e.release();
        // The record takes the answer into its construction bit when it reads.
        const TsDbObjectId rec = addRecord<TsFwVirtualBoundedLineTsrn>(f.db, c.entity, f.group);
        DbRef<TsFwVirtualGeometry> r(rec, TsDb::kForRead);
        EXPECT_EQ(r->isConstruction(), static_cast<int>(c.construction));
    }
    EXPECT_EQ(testConstructionLinetype(nullptr), 0u);
}

// The solver's ellipse radii: the major radius keeps the minor one, so the
// order of the two setters does not matter.
TEST(SketchEllipseNode, RadiiReachTheRecordInEitherOrder)
{
    for (bool majorFirst : {true, false}) {
        SketchFixture f;
        auto* e = new TsFwVirtualEllipseTsrn;
        TsDbObjectId rec;
        f.db->addTsDbObject(rec, e);
        // Starts with radii 10 and 5. Setting 20 first keeps the minor 5 (ratio 0.25), then 4
        // makes the ratio 4 / 20 = 0.2. Setting 4 first gives 0.4, and 20 must then keep the 4 to
        // reach 0.2 again; a setter that kept the ratio would leave 0.4 and a minor radius of 8.
        e->setMajorAxis(TsGeVector3d(10, 0, 0));
        e->setRadiusRatio(0.5);
        e->close();
        const TsDbObjectId node = addCurveNode(f.db, f.group, rec);
        {
            DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForWrite);
            EXPECT_EQ(n->DCM_type(), DCM_ELLIPSE);
            EXPECT_NEAR(n->DCM_radius(), 10, kTol);
            EXPECT_NEAR(n->DCM_minor_radius(), 5, kTol);
            if (majorFirst) {
                n->DCM_setRadius(20);
                n->DCM_setMinorRadius(4);
            } else {
                n->DCM_setMinorRadius(4);
                n->DCM_setRadius(20);
            }
            EXPECT_TRUE(n->applySolvedMove());
        }
        DbRef<TsFwVirtualEllipse> r(rec, TsDb::kForRead);
        EXPECT_NEAR(r->majorAxis().length(), 20, kTol);
        EXPECT_NEAR(r->radiusRatio(), 0.2, kTol);
    }
}

// Implicit points follow their curve; a centre moves the curve only when
// moved regardless of its kind, a mid point never.
TEST(SketchImplicitPoint, EachKindFollowsAndMovesItsCurve)
{
    SketchFixture f;
    auto* a = new TsFwVirtualArcTsrn;
    TsDbObjectId arc;
    f.db->addTsDbObject(arc, a);
    a->setRadius(2);
    a->setStartPoint(P(2, 0));
    a->setEndPoint(P(0, 2));
    a->close();
    // Makes an implicit point of the given kind on the arc. Such a point takes its position from
    // its curve, which is why positions are read anew through at() after a change.
    const auto point = [&](TsFwImplicitPointType kind) {
        auto* p = new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(arc), kind);
        TsDbObjectId id;
        f.db->addTsDbObject(id, p);
        p->close();
        return id;
    };
    const TsDbObjectId start = point(kStartPoint), centre = point(kCenterPoint), mid = point(kMidPoint);
    const auto at = [](const TsDbObjectId& id) {
        DbRef<TsFwVirtualPoint> p(id, TsDb::kForRead);
        return p->thePoint();
    };
    // The arc covers the quarter from 0 to pi / 2, so its middle lies at 45 degrees, at 2 cos 45 =
    // sqrt(2) in both x and y.
    expectNear(at(mid), P(std::sqrt(2.0), std::sqrt(2.0)), "mid point");
    {
        DbRef<TsFwVirtualPoint> p(start, TsDb::kForWrite);
        // (0, -2) lies on the circle of radius 2, so the start can go there without moving the
        // centre. The infinite point is refused with eInvalidInput, and the check after the block
        // shows the earlier position still standing.
        EXPECT_EQ(p->setPoint(P(0, -2)), Tsrn::eOk);
        EXPECT_EQ(p->setPoint(P(std::numeric_limits<double>::infinity(), 0)), Tsrn::eInvalidInput);
    }
    expectNear(at(start), P(0, -2), "start moved");
    {
        DbRef<TsFwVirtualPoint> c(centre, TsDb::kForWrite);
        // Neither call may shift the arc: setPoint does not move a curve by its centre, and a mid
        // point does not move it even regardless of type. Both are checked through the centre,
        // which stays at the origin.
        c->setPoint(P(5, 5));
        DbRef<TsFwVirtualPoint> m(mid, TsDb::kForWrite);
        m->setPointRegardlessOfType(P(9, 9));
    }
    expectNear(at(centre), P(0, 0), "centre not moved by setPoint");
    {
        DbRef<TsFwVirtualPoint> c(centre, TsDb::kForWrite);
        c->setPointRegardlessOfType(P(5, 5));
    }
    expectNear(at(centre), P(5, 5), "centre moved regardless of its kind");
    // Erasing a point of a curve erases the curve; the other points are then broken.
    {
        // Erasure goes from the point to its curve. The mid point outlives the arc: it can still
        // be opened, its audit reports it as broken, and its position falls back to the origin.
        DbRef<TsFwVirtualPoint> s(start, TsDb::kForWrite);
        s->erase(true);
    }
    EXPECT_TRUE(arc.isErased());
    DbRef<TsFwVirtualPoint> m(mid, TsDb::kForWrite);
    EXPECT_TRUE(m->auditNode());
    expectNear(m->thePoint(), P(0, 0), "a point of an erased curve");
}

// A copy of a sketch outside a deep clone: every record is copied into the
// new group without a host entity, and the merged end points of the copy
// stand on the copied curves.
TEST(SketchCopy, ACopiedGroupStandsOnItsOwnRecords)
{
    PlacedSketch f(placements()[1]);
    // The sides are 6, about 6.71 and 3 long, so the lower bound of 2.9 further down holds for the
    // three of them and tells a copied line from one with empty geometry.
    const TsGePoint3d corners[3] = {P(0, 0), P(6, 0), P(0, 3)};
    std::vector<TsDbObjectId> nodes, records;
    for (int i = 0; i < 3; ++i) {
        const TsDbObjectId line =
            addToModelSpace(f.db, new TsDbLine(f.toWorld(corners[i]), f.toWorld(corners[(i + 1) % 3])));
        records.push_back(f.record<TsFwVirtualBoundedLineTsrn>(line));
        nodes.push_back(addCurveNode(f.db, f.placedGroup, records.back()));
    }
    ASSERT_EQ(mergeEndPoints(f.db, f.placedGroup, nodes).size(), 3u);
    SketchResolverDb resolver;
    DbRef<TsFwConstraintGroup> copy;
    {
        DbRef<TsFwConstraintGroup> g(f.placedGroup, TsDb::kForRead);
        ASSERT_EQ(g->replicateConstraintGroup(&resolver, &copy), Fw::eOk);
    }
    DbRef<TsFwConstraintGroup> c(copy.id(), TsDb::kForRead);
    TsFwConstrainedGeometryTsMeDbRefArray copied;
    c->getGeometryNodes(copied);
    int points = 0, lines = 0;
    for (int i = 0; i < copied.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(copied[i].id(), TsDb::kForRead);
        // A copied point node must hold two implicit points, as the original did. Their curve must
        // be a record outside the source list and known to the copied group; a reference left on a
        // source record would tie the copy to the old sketch.
        if (const auto* p = TsFwConstrainedPoint::cast(n.get())) {
            ++points;
            DbRefTsMeValArray<TsFwVirtualPoint> merged;
            p->getPointList(merged);
            ASSERT_EQ(merged.length(), 2);
            for (int k = 0; k < merged.length(); ++k) {
                DbRef<TsFwVirtualImplicitPoint> ip(merged[k].id(), TsDb::kForRead);
                ASSERT_TRUE(ip.isOpen());
                const TsDbObjectId curve = ip->refTsFwVirtualCurve().id();
                EXPECT_TRUE(std::find(records.begin(), records.end(), curve) == records.end());
                EXPECT_FALSE(c->refFindGeometry(DbRef<TsFwVirtualGeometry>(curve)).isNull());
            }
            continue;
        }
        // Opening as a bounded line record sorts the remaining nodes: where the record is of
        // another class the reference stays closed and the node is passed over, so lines counts
        // just the copied sides.
        DbRef<TsFwVirtualBoundedLineTsrn> r(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (!r.isOpen())
            continue; // the datum lines
        ++lines;
        EXPECT_TRUE(std::find(records.begin(), records.end(), r.id()) == records.end());
        EXPECT_FALSE(r->hasEntity());
        EXPECT_GT(r->arcLength(nullptr, nullptr), 2.9);
    }
    EXPECT_EQ(points, 3);
    EXPECT_EQ(lines, 3);
}

// An elliptical arc drawn with its normal down the sketch's z is read with
// the normal turned up and its ends swapped: the same points, the other way
// round; written back it is still the same arc.
TEST(SketchEllipticalArc, ADownwardArcIsTurnedUpKeepingItsPoints)
{
    PlacedSketch f(placements()[0]);
    const TsGePoint3d c(0, 0, 0);
    // With the normal down, the minor direction is along -y and host parameter t lies at (3 cos t,
    // -1.5 sin t): start about (2.63, -0.72), end about (-2.40, -0.90). About the upward normal
    // the same points have parameter -t, so the run goes from -2.5 to -0.5 and start and end trade
    // places.
    const TsGeVector3d down(0, 0, -1), axis(3, 0, 0);
    const TsDbObjectId arc = addToModelSpace(f.db, new TsDbEllipse(c, down, axis, 0.5, 0.5, 2.5));
    const TsDbObjectId rec = f.record<TsFwVirtualBoundedEllipseTsrn>(arc);
    {
        DbRef<TsFwVirtualBoundedEllipseTsrn> r(rec, TsDb::kForRead);
        EXPECT_GT(r->normal().z, 0.0);
        expectNear(r->startPoint(), TsFwVirtualEllipse::pointOn(c, down, axis, 0.5, 2.5), "start is the host's end");
        expectNear(r->endPoint(), TsFwVirtualEllipse::pointOn(c, down, axis, 0.5, 0.5), "end is the host's start");
        expectNear(r->midPoint(), TsFwVirtualEllipse::pointOn(c, down, axis, 0.5, 1.5), "middle");
    }
    EXPECT_FALSE(f.changed(rec));
    {
        DbRef<TsFwVirtualBoundedEllipseTsrn> r(rec, TsDb::kForWrite);
        // The plain placement has identity matrices, so they are passed directly and no group is
        // opened.
        EXPECT_EQ(r->commitUpdate(TsGeMatrix3d(), TsGeMatrix3d()), 1);
    }
    DbRef<TsDbEllipse> e(arc, TsDb::kForRead);
    double s = e->startParam(), t = e->endParam();
    if (t < s)
        t += kTwoPi;
    // Taken with the entity's own normal and axis, the middle must be the old one, about (0.21,
    // -1.50), whichever way round the entity is now stored.
    const TsGePoint3d mid = TsFwVirtualEllipse::pointOn(e->center(), e->normal(), e->majorAxis(), e->radiusRatio(),
                                                         (s + t) / 2);
    expectNear(mid, TsFwVirtualEllipse::pointOn(c, down, axis, 0.5, 1.5), "middle written");
}
