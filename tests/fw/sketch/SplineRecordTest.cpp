// Sketch spline records bound to host splines: reading a fit-point or NURBS
// host on a placed sketch, the control polygon's segments, writing back,
// edits made outside the sketch, filing, copying into a sketch spline entity
// and the solver node over the record.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "sketch/SketchSplineCopy.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbSpline.h>

#include <gtest/gtest.h>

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
    TsDbObjectId record(const TsDbObjectId& entity) { return addRecord<TsFwVirtualBoundedSplineTsrn>(db, entity, placed); }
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

    TsDbSpline nurbs(3, false, false, false, {P(0, 0, 0), P(1, 2, 0), P(3, 2, 0), P(4, 0, 0)}, {0, 0, 0, 0, 1, 1, 1, 1}, {});
    EXPECT_EQ(copySplineDefinition(&nurbs, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(TsFwSpline::cast(out)->hasFitData());
    EXPECT_EQ(TsFwSpline::cast(out)->numControlPoints(), 4);
    delete out;
    EXPECT_EQ(copySplineDefinition(nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
}

// The solver sees the spline as a line from its start towards its end; its
// moves never reach the spline, and committing the node rewrites the host.
TEST(SketchSplineNode, TheSolverSeesALineThatNeverMovesTheSpline)
{
    SplineSketch f;
    const TsDbObjectId host = f.fitSpline(kFit);
    const TsDbObjectId rec = f.record(host);
    auto* node = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(rec));
    TsDbObjectId nid;
    ASSERT_EQ(f.db->addTsDbObject(nid, node), Tsrn::eOk);
    EXPECT_EQ(node->DCM_type(), DCM_LINE);
    double pt[2], dir[2];
    node->DCM_point(pt);
    node->DCM_direction(dir);
    EXPECT_DOUBLE_EQ(pt[0], 0.0);
    EXPECT_NEAR(dir[0], 12.0 / std::hypot(12.0, 4.0), 1e-12);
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
