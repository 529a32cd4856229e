// Sketch spline records bound to host splines: reading a fit-point or NURBS
// host on a placed sketch, the control polygon's segments, writing back,
// edits made outside the sketch, filing, copying into a sketch spline entity
// and the solver node over the record.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "sketch/SketchSplineCopy.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/TsFwConstrainedSplineSegment.h"
#include "sketch/TsFwVirtualSplineSegment.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"

#include <dcm/DcmCallbacks.h>
#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
using P = TsGePoint3d;
using V = TsGeVector3d;

// A sketch plane moved to (5, -3, 2): sketch and world differ by a shift.
struct SplineSketch : SketchFixture {
    TsGeMatrix3d world;
    TsDbObjectId placed;

    SplineSketch()
    {
        world.entry[0][3] = 5, world.entry[1][3] = -3, world.entry[2][3] = 2;
        auto* g = new TsFwConstraintGroup(world, TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db, placed), Tsrn::eOk);
        g->close();
    }
    P toWorld(const P& p) const { return P(p).transformBy(world); }
    TsDbObjectId fitSpline(const std::vector<P>& sketchPoints)
    {
        std::vector<P> w;
        for (const P& p : sketchPoints)
            w.push_back(toWorld(p));
        auto* s = new TsDbSpline;
        EXPECT_EQ(s->setFitData(w, 3, 0.0, V(), V()), Tsrn::eOk);
        return addToModelSpace(db, s);
    }
    TsDbObjectId record(const TsDbObjectId& entity)
    {
        return addRecord<TsFwVirtualBoundedSplineTsrn>(db, entity, placed);
    }
    void writingMatrices(TsGeMatrix3d& a, TsGeMatrix3d& b) const
    {
        DbRef<TsFwConstraintGroup> g(placed, TsDb::kForRead);
        a = g->matLocalToWorldTrans();
        b = g->matPartInstanceTrans();
    }
    bool changed(const TsDbObjectId& rec)
    {
        TsGeMatrix3d a, b;
        readingMatrices(placed, a, b);
        DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForWrite);
        return r->geometryHasChanged(a, b);
    }
};

const std::vector<P> kFit = {P(0, 0, 0), P(4, 3, 0), P(8, 1, 0), P(12, 4, 0)};
// The area of the spline session's outline (see the last test).
constexpr double kSessionOutlineArea = 960.0;
} // namespace

// A fit-data host gives a fit-point representation in sketch coordinates: the
// polygon is start handle, fit points, end handle, so one segment more than
// fit points; neighbouring segments share their corner, and the curve runs
// from the first fit point to the last.
TEST(SketchSplineRecord, AFitPointHostIsReadIntoAControlPolygon)
{
    SplineSketch f;
    const TsDbObjectId rec = f.record(f.fitSpline(kFit));
    DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForWrite);
    ASSERT_NE(r->representation(), nullptr);
    EXPECT_FALSE(r->representation()->isControlPoint());
    EXPECT_EQ(r->getSegmentCount(), static_cast<int>(kFit.size()) + 1);
    EXPECT_TRUE(r->startPoint().isEqualTo(kFit.front()));
    EXPECT_TRUE(r->endPoint().isEqualTo(kFit.back()));
    EXPECT_TRUE(r->getSegmentEnd(2).isEqualTo(kFit[1]));
    r->setSegmentEnd(2, P(4, 5, 0));
    EXPECT_TRUE(r->getSegmentStart(3).isEqualTo(P(4, 5, 0)));
    // Out of the polygon, or not finite: nothing changes.
    r->setSegmentEnd(0, P(1, 1, 0));
    r->setSegmentStart(99, P(1, 1, 0));
    r->setSegmentEnd(3, P(std::nan(""), 0, 0));
    EXPECT_TRUE(r->getSegmentEnd(3).isEqualTo(kFit[2]));
    // The curve follows the moved fit point (the cached curve is rebuilt).
    const double t = r->paramAtPoint(P(4, 5, 0));
    EXPECT_LT(r->pointAtParam(t).distanceTo(P(4, 5, 0)), 1e-6);
    EXPECT_LT(r->pointAtParam(r->startParam()).distanceTo(kFit.front()), 1e-6);
    EXPECT_GT(r->arcLength(nullptr, nullptr), 12.0);
    // Projection lands on the spline, not on the polygon.
    const P foot = r->project(P(6, 10, 0));
    EXPECT_LT(r->pointAtParam(r->paramAtPoint(foot)).distanceTo(foot), 1e-6);
    std::unique_ptr<curve> own(r->pMakeAcisCurve());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->type(), intcurve_type);
}

// Writing back refits the host through the record's points (the host loses its
// fit data); a host left as written is no change, one edited outside the
// sketch is; a NURBS host is read as it stands on the next reading.
TEST(SketchSplineRecord, WritingBackRefitsTheHostAndEditsOutsideAreSeen)
{
    SplineSketch f;
    const TsDbObjectId host = f.fitSpline(kFit);
    const TsDbObjectId rec = f.record(host);
    EXPECT_FALSE(f.changed(rec));
    TsGeMatrix3d a, b;
    f.writingMatrices(a, b);
    {
        DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForWrite);
        TsGeMatrix3d shift;
        shift.entry[0][3] = 2;
        EXPECT_EQ(r->transform(shift), 1);
        EXPECT_EQ(r->commitUpdate(a, b), 1);
    }
    {
        DbRef<TsDbSpline> s(host, TsDb::kForRead);
        EXPECT_FALSE(s->hasFitData());
        TsGePoint3d first;
        s->getControlPointAt(0, first);
        EXPECT_LT(first.distanceTo(f.toWorld(P(2, 0, 0))), 1e-9);
    }
    EXPECT_FALSE(f.changed(rec));
    {
        DbRef<TsDbSpline> s(host, TsDb::kForWrite);
        TsGePoint3d p;
        s->getControlPointAt(2, p);
        s->setControlPointAt(2, p + V(0, 3, 0));
    }
    EXPECT_TRUE(f.changed(rec));

    // A record made now sees a host without fit data: the NURBS definition.
    const TsDbObjectId again = f.record(host);
    DbRef<TsFwVirtualBoundedSplineTsrn> r2(again, TsDb::kForRead);
    ASSERT_NE(r2->representation(), nullptr);
    EXPECT_TRUE(r2->representation()->isControlPoint());
    DbRef<TsDbSpline> s(host, TsDb::kForRead);
    EXPECT_EQ(r2->getSegmentCount(), s->numControlPoints() - 1);
}

// A record whose entity is no spline has no shape: it reads nothing, writes
// nothing (as a record without an entity), sees no change, leaves its entity
// alone and is broken for the audit.
TEST(SketchSplineRecord, ARecordWithoutASplineHostIsInert)
{
    SplineSketch f;
    const TsDbObjectId line = addToModelSpace(f.db, new TsDbLine(P(0, 0, 0), P(1, 1, 0)));
    const TsDbObjectId rec = f.record(line);
    TsGeMatrix3d a, b;
    f.writingMatrices(a, b);
    DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForWrite);
    EXPECT_EQ(r->representation(), nullptr);
    EXPECT_EQ(r->initCache(a, b), 0);
    EXPECT_EQ(r->commitUpdate(a, b), 1);
    EXPECT_FALSE(r->geometryHasChanged(a, b));
    EXPECT_EQ(r->getSegmentCount(), 0);
    EXPECT_EQ(r->pMakeAcisCurve(), nullptr);
    EXPECT_EQ(r->sketchCreate(f.db->modelSpaceId()), Fw::eOk);
    EXPECT_TRUE(r->auditNode());
    DbRef<TsDbLine> l(line, TsDb::kForRead);
    EXPECT_TRUE(l->endPoint().isEqualTo(P(1, 1, 0)));
}

// The file and undo filers carry the kind, the points and the binding; the
// copy filer carries the base fields only; a damaged kind record is refused.
TEST(SketchSplineRecord, FilesItsShapeForDrawingAndUndoOnly)
{
    SplineSketch f;
    const TsDbObjectId rec = f.record(f.fitSpline(kFit));
    DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForRead);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TsDbDwgFiler filer(kind, f.db);
        ASSERT_EQ(r->dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        TsFwVirtualBoundedSplineTsrn back;
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        if (kind == TsDb::kCopyFiler) {
            EXPECT_EQ(back.representation(), nullptr);
            continue;
        }
        ASSERT_NE(back.representation(), nullptr);
        EXPECT_TRUE(back.representation()->isEqual(*r->representation()));
        EXPECT_TRUE(tdsNameEqual(back.tdsID().tdsName(), r->tdsID().tdsName()));
    }
    // A record cut short after its kind: refused, nothing read.
    TsDbDwgFiler full(TsDb::kFileFiler, f.db);
    r->dwgOutFields(&full);
    TsDbDwgFiler cut(TsDb::kFileFiler, f.db);
    TsFwVirtualGeometry* base = TsFwVirtualGeometry::cast(TsFwVirtualBoundedSplineTsrn::desc()->create());
    // the base fields, then the kind alone
    static_cast<TsFwVirtualGeometry*>(base)->TsFwVirtualGeometry::dwgOutFields(&cut);
    cut.writeInt32(0);
    cut.seek(0);
    EXPECT_NE(base->dwgInFields(&cut), Tsrn::eOk);
    EXPECT_EQ(static_cast<TsFwVirtualBoundedSplineTsrn*>(base)->representation(), nullptr);
    delete base;
}

// A host spline copied into a sketch spline entity: fit data go over with order
// 4 and no fit tolerance, a NURBS definition as it stands, with the properties.
TEST(SketchSplineRecord, CopyingAHostSplineMakesASketchSplineEntity)
{
    TsDbSpline fit(kFit, V(1, 0, 0), V(0, 1, 0), 3, 0.5);
    fit.setColorIndex(3);
    TsDbEntity* out = nullptr;
    EXPECT_EQ(copySplineDefinition(&fit, &out), 0);
    ASSERT_NE(TsFwSpline::cast(out), nullptr);
    auto* copy = TsFwSpline::cast(out);
    EXPECT_TRUE(copy->hasFitData());
    EXPECT_EQ(copy->degree(), 3);
    EXPECT_EQ(copy->fitTolerance(), 0.0);
    EXPECT_EQ(copy->numFitPoints(), 4);
    EXPECT_EQ(copy->colorIndex(), 3);
    delete out;

    TsDbSpline nurbs(3, false, false, false, {P(0, 0, 0), P(1, 2, 0), P(3, 2, 0), P(4, 0, 0)}, {0, 0, 0, 0, 1, 1, 1, 1},
                     {});
    EXPECT_EQ(copySplineDefinition(&nurbs, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(TsFwSpline::cast(out)->hasFitData());
    EXPECT_EQ(TsFwSpline::cast(out)->numControlPoints(), 4);
    delete out;
    EXPECT_EQ(copySplineDefinition(nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
}

// The solver sees the spline's own curve (point and derivatives from the
// record, a parameter past the end folded back by the period); its moves
// never reach the spline, and committing the node rewrites the host.
TEST(SketchSplineNode, TheSolverSeesTheCurveThatNeverMovesTheSpline)
{
    SplineSketch f;
    const TsDbObjectId host = f.fitSpline(kFit);
    const TsDbObjectId rec = f.record(host);
    auto* node = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(rec));
    TsDbObjectId nid;
    ASSERT_EQ(f.db->addTsDbObject(nid, node), Tsrn::eOk);
    EXPECT_EQ(node->DCM_type(), DCM_PARAMETRIC);
    EXPECT_EQ(node->holdInSolver(), 1);
    double t0 = 0, t1 = 0;
    EXPECT_EQ(node->DCM_parametricLimits(t0, t1), 0); // open
    ASSERT_LT(t0, t1);
    double pt[2], d1[2], d2[2];
    node->DCM_evaluate(t0, pt, d1, nullptr);
    EXPECT_NEAR(pt[0], 0.0, 1e-9);
    EXPECT_NEAR(pt[1], 0.0, 1e-9);
    node->DCM_evaluate(t1, pt, nullptr, nullptr);
    EXPECT_NEAR(pt[0], 12.0, 1e-9);
    EXPECT_NEAR(pt[1], 4.0, 1e-9);
    // Through the solver's callback: a quarter period past the end is a
    // quarter into the range.
    const double quarter = t0 + 0.25 * (t1 - t0);
    double folded[2], fd1[2], fd2[2];
    DCM_parametric_evaluator(folded, fd1, fd2, node, t1 + 0.25 * (t1 - t0));
    node->DCM_evaluate(quarter, pt, d1, d2);
    EXPECT_NEAR(folded[0], pt[0], 1e-12);
    EXPECT_NEAR(folded[1], pt[1], 1e-12);
    EXPECT_NEAR(fd1[1], d1[1], 1e-12);
    EXPECT_NEAR(fd2[1], d2[1], 1e-12);
    EXPECT_DOUBLE_EQ(DCM_parametric_period(node), t1 - t0);
    EXPECT_EQ(node->getSegmentCount(), 5);
    std::unique_ptr<curve> c(node->pMakeAcisCurve());
    ASSERT_NE(c, nullptr);
    const double move[3][3] = {{1, 0, 7}, {0, 1, 7}, {0, 0, 1}};
    node->DCM_transform(move);
    TsGeMatrix3d a, b;
    f.writingMatrices(a, b);
    EXPECT_EQ(node->commitUpdate(a, b), 1);
    node->close();
    DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForRead);
    EXPECT_TRUE(r->startPoint().isEqualTo(kFit.front()));
    DbRef<TsDbSpline> s(host, TsDb::kForRead);
    TsGePoint3d first;
    s->getControlPointAt(0, first);
    EXPECT_LT(first.distanceTo(f.toWorld(kFit.front())), 1e-9);
}

// A sketch point projected onto a sketch spline lies on the curve after the
// solve (not on the chord between its ends), the spline as it was.
TEST(SketchSplineNode, APointProjectedOntoTheSplineLandsOnTheCurve)
{
    SplineSketch f;
    const TsDbObjectId host = addToModelSpace(f.db, [&] {
        auto* s = new TsDbSpline;
        std::vector<P> w;
        for (const P& p : kFit)
            w.push_back(f.toWorld(p));
        EXPECT_EQ(s->setFitData(w, 3, 0.0, V(), V()), Tsrn::eOk);
        return s;
    }());
    const TsDbObjectId rec = f.record(host);
    auto* splineNode = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(rec));
    const TsDbObjectId spline = splineNode->addToDatabase(f.db, DbRef<TsFwConstraintGroup>(f.placed));
    ASSERT_FALSE(spline.isNull());
    auto* p = new TestSketchPoint;
    p->mPoint = P(6, 7, 0);
    TsDbObjectId pid, point;
    f.db->addTsDbObject(pid, p);
    p->close();
    auto* pointNode = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(pid));
    f.db->addTsDbObject(point, pointNode);
    pointNode->close();
    {
        DbRef<TsFwConstraintGroup> g(f.placed, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(spline)), Fw::eOk);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(point)), Fw::eOk);
    }
    const TsDbObjectId c = f.newConstraint<TsFwProjectionConstr>();
    ASSERT_EQ(checkAndAddConstraint(DbRef<TsFwGeomConstraint>(c), DbRef<TsFwConstrainedGeometry>(point),
                                    DbRef<TsFwConstrainedGeometry>(spline), DbRef<TsFwConstraintGroup>(f.placed), 1, 1,
                                    1),
              Fw::eOk);
    const Fw::Status solved = solveConstraintGroup(DbRef<TsFwConstraintGroup>(f.placed), true);
    EXPECT_TRUE(solved == Fw::eOk || solved == Fw::eUnderConstrained) << solved;
    const P at = f.pointOf(DbRef<TsFwConstrainedGeometry>(point));
    DbRef<TsFwVirtualBoundedSplineTsrn> r(rec, TsDb::kForRead);
    EXPECT_LT(r->project(at).distanceTo(at), 1e-7);
    // Off the chord from (0, 0) to (12, 4), and moved from where it was.
    EXPECT_GT(std::fabs(at.y - at.x / 3.0), 0.1);
    EXPECT_GT(at.distanceTo(P(6, 7, 0)), 1.0);
    EXPECT_TRUE(r->startPoint().isEqualTo(kFit.front()));
    EXPECT_TRUE(r->endPoint().isEqualTo(kFit.back()));
}

// The outline of the spline session (tests/fw/sessions/sketch_spline_extrude):
// a 40 x 20 rectangle whose top side is the spline through (40, 20), (20, 26),
// (0, 20) as the host's SPLINE command makes it. Its area, from the kernel's
// own face of the outline built here straight from the record's curve, is what
// the session's extrusion must add per unit of height.
TEST(SketchSplineOutline, TheKernelGivesTheAreaTheSessionExpects)
{
    TsDbSpline host;
    ASSERT_EQ(host.setFitData({P(40, 20, 0), P(20, 26, 0), P(0, 20, 0)}, 3, 0.0, V(), V()), Tsrn::eOk);
    TsFwFitPointRepresentation rep;
    ASSERT_EQ(rep.init(&host, TsGeMatrix3d()), 1);
    std::unique_ptr<curve> top(rep.makeCurve());
    ASSERT_NE(top, nullptr);
    straight bottom(position(0, 0, 0), unit_vector(1, 0, 0));
    straight right(position(40, 0, 0), unit_vector(0, 1, 0));
    straight left(position(0, 20, 0), unit_vector(0, -1, 0));
    const position pts[4] = {position(0, 0, 0), position(40, 0, 0), position(40, 20, 0), position(0, 20, 0)};
    curve* const curves[4] = {&bottom, &right, top.get(), &left};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, 1, 4, pts, curves, wire).ok());
    ASSERT_TRUE(api_cover_wires(wire).ok());
    ENTITY_LIST faces;
    api_get_faces(wire, faces);
    ASSERT_EQ(faces.count(), 1);
    double area = 0, est = 0;
    ASSERT_TRUE(api_ent_area(faces[0], 1e-9, area, est).ok());
    api_del_entity(wire);
    EXPECT_NEAR(area, kSessionOutlineArea, 5e-5);
}

// A closed spline alone is a loop of one point and one curve, from its start back
// to it: the kernel builds it once round, and its face has the area the curve
// bounds, x dy integrated along the curve (Simpson).
TEST(SketchSplineOutline, AClosedSplineAloneCoversToTheAreaItBounds)
{
    TsDbSpline host;
    ASSERT_EQ(host.setFitData({P(0, 0, 0), P(20, -5, 0), P(40, 0, 0), P(45, 20, 0), P(20, 25, 0), P(-5, 20, 0),
                               P(0, 0, 0)},
                              3, 0.0, V(), V()),
              Tsrn::eOk);
    TsFwFitPointRepresentation rep;
    ASSERT_EQ(rep.init(&host, TsGeMatrix3d()), 1);
    std::unique_ptr<curve> loop(rep.makeCurve());
    ASSERT_NE(loop, nullptr);
    const interval range = loop->param_range();
    const double t0 = range.start_pt(), t1 = range.end_pt();
    constexpr int kSteps = 20000;
    const double h = (t1 - t0) / kSteps;
    double bounded = 0;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = t0 + i * h;
        const double w = i == 0 || i == kSteps ? 1 : i % 2 == 1 ? 4 : 2;
        position at;
        vector d;
        loop->eval(t, at, &d);
        bounded += w * at.x() * d.y();
    }
    bounded = std::fabs(bounded * h / 3);

    const position start(0, 0, 0);
    curve* const curves[1] = {loop.get()};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, 1, 1, &start, curves, wire).ok());
    EXPECT_EQ(wire->entities(GK_EDGE).size(), 1u);
    ASSERT_TRUE(api_cover_wires(wire).ok());
    ENTITY_LIST faces;
    api_get_faces(wire, faces);
    ASSERT_EQ(faces.count(), 1);
    double area = 0, est = 0;
    ASSERT_TRUE(api_ent_area(faces[0], 1e-9, area, est).ok());
    // The sketch keeps the host's curve: the area worked apart from the program.
    EXPECT_NEAR(bounded, 1335.0200808, 1e-6);
    EXPECT_NEAR(area, bounded, 1e-4);
    // Extruded, its lateral face is swept from the spline: the volume is the area
    // times the height at each accuracy asked, as MASSPROP asks it and coarser.
    BODY* solid = nullptr;
    ASSERT_TRUE(api_extrude_profile(wire, vector(0, 0, 10), 0, solid).ok());
    for (const double accuracy : {1e-9, 1e-6, 1e-2}) {
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(solid, m, accuracy).ok());
        EXPECT_NEAR(m.volume, 10 * bounded, 1e-3) << accuracy;
    }
    api_del_entity(solid);
    api_del_entity(wire);
}

// --- control segments ---------------------------------------------------------------

namespace {
struct SegmentedSpline {
    TsDbObjectId host, record, node;
    TsFwConstrainedGeometryTsMeDbRefArray segments;
};

// A host spline in the sketch taken in as a segmented spline with its control polygon.
SegmentedSpline segmented(SplineSketch& f, TsDbSpline* host)
{
    SegmentedSpline s;
    s.host = addToModelSpace(f.db, host);
    s.record = f.record(s.host);
    auto* node = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(s.record));
    s.node = node->addToDatabase(f.db, DbRef<TsFwConstraintGroup>(f.placed));
    EXPECT_FALSE(s.node.isNull());
    DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForRead);
    n->findControlConstrainedGeometry(s.segments);
    return s;
}

TsDbSpline* fitHost(SplineSketch& f, const std::vector<P>& sketchPoints)
{
    std::vector<P> w;
    for (const P& p : sketchPoints)
        w.push_back(f.toWorld(p));
    auto* s = new TsDbSpline;
    EXPECT_EQ(s->setFitData(w, 3, 0.0, V(), V()), Tsrn::eOk);
    return s;
}

std::vector<P> definingPoints(const TsDbObjectId& record)
{
    DbRef<TsFwVirtualBoundedSplineTsrn> r(record, TsDb::kForRead);
    return r->representation()->points();
}

TsDbObjectId segmentRecord(const TsDbObjectId& segment)
{
    DbRef<TsFwConstrainedSplineSegment> s(segment, TsDb::kForRead);
    return s->refTsFwVirtualGeometry().id();
}

TsDbObjectId constructionLine(const TsDbObjectId& segment)
{
    DbRef<TsFwVirtualSplineSegment> r(segmentRecord(segment), TsDb::kForRead);
    return FwHostBinding::entityId(r->tdsID());
}
} // namespace

// One control segment per side of the polygon: a fit-point spline with three
// fit points has four (handle, two chords, handle), a NURBS spline with six
// control points five. Segment k is numbered k, belongs to the spline node,
// runs from defining point k-1 to k, is construction control geometry of the
// group, and has a new hidden construction line that waits for the first commit.
TEST(SketchSplineSegments, ThePolygonGetsOneSegmentPerSide)
{
    struct Case {
        const char* name;
        bool fit;
        int segments;
    };
    for (const Case c : {Case{"three fit points", true, 4}, Case{"six control points", false, 5}}) {
        SCOPED_TRACE(c.name);
        SplineSketch f;
        const std::vector<P> cps = {P(0, 0, 0), P(1, 2, 0), P(3, 2, 0), P(4, 0, 0), P(6, 1, 0), P(7, 3, 0)};
        std::vector<P> world;
        for (const P& p : cps)
            world.push_back(f.toWorld(p));
        TsDbSpline* host = c.fit ? fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)})
                                 : new TsDbSpline(3, false, false, false, world, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {});
        const SegmentedSpline s = segmented(f, host);
        ASSERT_EQ(s.segments.length(), c.segments);
        const std::vector<P> pts = definingPoints(s.record);
        for (int k = 1; k <= c.segments; ++k) {
            const TsDbObjectId seg = s.segments[k - 1].id();
            {
                DbRef<TsFwConstrainedSplineSegment> n(seg, TsDb::kForRead);
                EXPECT_EQ(n->number(), k);
                EXPECT_EQ(n->getParent().id(), s.node);
                EXPECT_EQ(n->getUnderlyingSpline().id(), s.record);
            }
            DbRef<TsFwVirtualSplineSegment> r(segmentRecord(seg), TsDb::kForRead);
            EXPECT_EQ(r->container(), seg);
            EXPECT_TRUE(r->startPoint().isEqualTo(pts[k - 1]));
            EXPECT_TRUE(r->endPoint().isEqualTo(pts[k]));
            EXPECT_EQ(r->isConstruction(), 1);
            EXPECT_EQ(r->isControlGeometry(), 1);
            DbRef<TsDbLine> line(constructionLine(seg), TsDb::kForRead);
            ASSERT_TRUE(line.isOpen());
            EXPECT_EQ(line->visibility(), TsDb::kInvisible);
            EXPECT_TRUE(line->startPoint().isEqualTo(P(0, 0, 0)));
            EXPECT_TRUE(line->endPoint().isEqualTo(P(0, 0, 1)));
        }
        DbRef<TsFwConstraintGroup> g(f.placed, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        for (int k = 0; k < s.segments.length(); ++k)
            EXPECT_GE(nodes.find(s.segments[k].id()), 0);
    }
}

// A solver move of a segment end reaches the spline: the end of segment k is
// defining point k, which the next segment starts from; nothing else moves,
// and the segment's own rigid move is dropped. Committing puts the
// construction lines on their sides and refits the host spline.
TEST(SketchSplineSegments, MovingASegmentEndMovesOneDefiningPoint)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    const std::vector<P> before = definingPoints(s.record);
    {
        DbRef<TsFwVirtualSplineSegment> r(segmentRecord(s.segments[1].id()), TsDb::kForWrite);
        r->setEndPoint(P(4, 6, 0)); // segment 2 ends at the middle fit point
    }
    std::vector<P> after = definingPoints(s.record);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].isEqualTo(before[i]), i != 2) << i;
    EXPECT_TRUE(after[2].isEqualTo(P(4, 6, 0)));
    {
        DbRef<TsFwVirtualSplineSegment> next(segmentRecord(s.segments[2].id()), TsDb::kForRead);
        EXPECT_TRUE(next->startPoint().isEqualTo(P(4, 6, 0)));
    }
    TsGeMatrix3d a, b;
    f.writingMatrices(a, b);
    {
        DbRef<TsFwConstrainedSplineSegment> seg(s.segments[1].id(), TsDb::kForWrite);
        const double move[3][3] = {{1, 0, 5}, {0, 1, 5}, {0, 0, 1}};
        seg->DCM_transform(move);
        EXPECT_EQ(seg->commitUpdate(a, b), 1);
    }
    after = definingPoints(s.record);
    EXPECT_TRUE(after[1].isEqualTo(before[1]));
    {
        DbRef<TsDbLine> line(constructionLine(s.segments[1].id()), TsDb::kForRead);
        EXPECT_LT(line->startPoint().distanceTo(f.toWorld(before[1])), 1e-9);
        EXPECT_LT(line->endPoint().distanceTo(f.toWorld(P(4, 6, 0))), 1e-9);
    }
    {
        DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForWrite);
        EXPECT_EQ(n->commitUpdate(a, b), 1);
    }
    // The rewritten host passes through the moved fit point.
    DbRef<TsDbSpline> host(s.host, TsDb::kForRead);
    TsFwControlPointRepresentation written;
    ASSERT_EQ(written.init(host.get(), f.world.inverse()), 1);
    std::unique_ptr<curve> c(written.makeCurve());
    ASSERT_NE(c, nullptr);
    const P moved(4, 6, 0);
    position foot;
    c->point_perp(position(moved.x, moved.y, moved.z), foot);
    EXPECT_LT(P(foot.x(), foot.y(), foot.z()).distanceTo(moved), 1e-6);
}

// A segment's direction with coincident ends is the x axis; its projection
// lands on the spline, not on the straight side.
TEST(SketchSplineSegments, ASegmentAnswersForTheSplineWhereItsLineCannot)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    const TsDbObjectId chord = segmentRecord(s.segments[1].id());
    DbRef<TsFwVirtualSplineSegment> r(chord, TsDb::kForWrite);
    const P onChord = r->midPoint();
    const P projected = r->project(onChord);
    DbRef<TsFwVirtualBoundedSplineTsrn> spline(s.record, TsDb::kForRead);
    EXPECT_LT(spline->project(projected).distanceTo(projected), 1e-7);
    EXPECT_GT(projected.distanceTo(onChord), 1e-3); // the chord lies off the curve
    spline.release();
    r->setEndPoint(r->startPoint());
    EXPECT_TRUE(r->direction().isEqualTo(V(1, 0, 0)));
}

// show() makes the construction line visible in the grip colour of the
// moment; hide() hides it again, and so does showing the sketch (unblank).
TEST(SketchSplineSegments, ShowingUsesTheCurrentGripColour)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    const TsDbObjectId line = constructionLine(s.segments[0].id());
    const auto state = [&]() {
        DbRef<TsDbLine> l(line, TsDb::kForRead);
        return std::make_pair(l->visibility() == TsDb::kVisible, l->colorIndex());
    };
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    rb.resval.rint = 3;
    ASSERT_EQ(tsedSetVar("GRIPCOLOR", &rb), TSRT_NORM);
    {
        DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForRead);
        n->showControlGeometry();
    }
    EXPECT_EQ(state(), std::make_pair(true, short(3)));
    rb.resval.rint = 5;
    ASSERT_EQ(tsedSetVar("GRIPCOLOR", &rb), TSRT_NORM);
    {
        DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForRead);
        n->showControlGeometry();
    }
    EXPECT_EQ(state(), std::make_pair(true, short(5)));
    {
        DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForWrite);
        n->unblank();
    }
    EXPECT_FALSE(state().first);
    // Asked as any geometry node for its support geometry.
    {
        DbRef<TsFwConstrainedGeometry> n(s.node, TsDb::kForRead);
        n->showSupportGeometry(true);
        EXPECT_TRUE(state().first);
        n->showSupportGeometry(false);
    }
    EXPECT_FALSE(state().first);
}

// A copied group's spline node lists the copies of the segments in the old
// order, and each copy belongs to the new node and reads the new record.
TEST(SketchSplineSegments, ACopiedGroupRebindsTheControlPolygon)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    {
        DbRef<TsFwConstraintGroup> g(f.placed, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(s.node)), Fw::eOk);
    }
    SketchResolverDb resolver;
    DbRef<TsFwConstraintGroup> copy;
    {
        DbRef<TsFwConstraintGroup> g(f.placed, TsDb::kForRead);
        ASSERT_EQ(g->replicateConstraintGroup(&resolver, &copy), Fw::eOk);
    }
    const TsDbObjectId newNode = resolver.lookup(DbRef<TsMeObject>(s.node)).id();
    ASSERT_FALSE(newNode.isNull());
    TsFwConstrainedGeometryTsMeDbRefArray newSegments;
    TsDbObjectId newRecord;
    {
        DbRef<TsFwConstrainedSegmentedSpline> n(newNode, TsDb::kForRead);
        n->findControlConstrainedGeometry(newSegments);
        newRecord = n->refTsFwVirtualGeometry().id();
    }
    ASSERT_EQ(newSegments.length(), s.segments.length());
    for (int k = 0; k < newSegments.length(); ++k) {
        EXPECT_EQ(newSegments[k].id(), resolver.lookup(DbRef<TsMeObject>(s.segments[k].id())).id());
        DbRef<TsFwConstrainedSplineSegment> seg(newSegments[k].id(), TsDb::kForRead);
        EXPECT_EQ(seg->number(), k + 1);
        EXPECT_EQ(seg->getParent().id(), newNode);
        EXPECT_EQ(seg->getUnderlyingSpline().id(), newRecord);
        DbRef<TsFwVirtualSplineSegment> r(seg->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        EXPECT_EQ(r->container(), newSegments[k].id());
    }
}

// Erasing the spline node from its group takes its control segments and their
// construction lines along.
TEST(SketchSplineSegments, ErasingTheSplineTakesItsPolygonAlong)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    {
        DbRef<TsFwConstraintGroup> g(f.placed, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(s.node)), Fw::eOk);
    }
    const TsDbObjectId line = constructionLine(s.segments[0].id());
    {
        DbRef<TsFwConstraintGroup> g(f.placed, TsDb::kForWrite);
        ASSERT_EQ(g->eraseGeometryNode(DbRef<TsFwConstrainedGeometry>(s.node)), Fw::eOk);
    }
    for (int k = 0; k < s.segments.length(); ++k)
        EXPECT_TRUE(s.segments[k].id().isErased()) << k;
    EXPECT_TRUE(line.isErased());
}

// The spline's glyphs start at its mid point and its tag lies one glyph size
// along the display direction, which agrees with the sketch's x axis as shown.
TEST(SketchSplineSegments, GlyphsStartAtTheSplinesMidPoint)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    TsGePoint3d mid;
    {
        DbRef<TsFwVirtualBoundedSplineTsrn> r(s.record, TsDb::kForRead);
        mid = r->midPoint();
    }
    DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForRead);
    for (const double turn : {0.0, 3.141592653589793}) {
        SCOPED_TRACE(turn);
        const TsGeMatrix3d m = TsGeMatrix3d::rotation(turn, V(0, 0, 1));
        TsGePoint3d glyph, tag;
        V dir;
        ASSERT_EQ(n->getConstraintDisplayLocation(m, 0.5, glyph, tag, dir), 0);
        EXPECT_TRUE(glyph.isEqualTo(mid));
        EXPECT_TRUE(dir.isEqualTo(turn == 0.0 ? V(1, 0, 0) : V(-1, 0, 0)));
        EXPECT_TRUE(tag.isEqualTo(mid + dir * 0.5));
    }
}

// A spline node lists itself among the controller's geometry items only with
// the geometry option and only when the controller allows it.
TEST(SketchSplineSegments, TheGeometryOptionListsTheSplineNode)
{
    SplineSketch f;
    const SegmentedSpline s = segmented(f, fitHost(f, {P(0, 0, 0), P(4, 3, 0), P(8, 0, 0)}));
    DbRef<TsFwConstrainedSegmentedSpline> n(s.node, TsDb::kForRead);
    struct Case {
        const char* name;
        int options;
        bool allowed, listed;
    };
    for (const Case& c : {Case{"no option", 0, true, false},
                          Case{"geometry option", TsFwSketchDisplayController::kCollectGeometry, true, true},
                          Case{"not allowed", TsFwSketchDisplayController::kCollectGeometry, false, false}}) {
        SCOPED_TRACE(c.name);
        TsFwSketchDisplayController controller{TsFwSketchDisplayController::QueueOnly{}};
        controller.setDisplayMode(0);
        controller.setOptions(c.options);
        if (!c.allowed)
            controller.setAllowedGeometry({s.record});
        n->queueDisplayItems(0.5, nullptr, 1, nullptr, controller);
        ASSERT_EQ(controller.geometryItems().size(), c.listed ? 1u : 0u);
        if (c.listed)
            EXPECT_EQ(controller.geometryItems()[0], s.node);
    }
}
