// A sketch's group made from selected host curves: a node per usable curve on its
// record, refusals counted and told, and the two tolerances from the settings.
#include "GraphTestSupport.h"

#include "app/TsFwAppl.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchEntityConversion.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyFaceMesh.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/SelectionSet.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// The entity's geometry as its group codes 10..51 and 210 (type and handle left out).
std::string dxfOf(const TsDbObjectId& id)
{
    std::string out;
    TdsName name = {0, 0};
    tsdbGetTdsName(name, id);
    const ResBufList list(name);  // the items live as long as the list
    for (const TsResBufItem& item : list.items())
        if ((item.code >= 10 && item.code <= 51) || item.code == 210)
        {
            char text[96];
            const TsGePoint3d p = item.asPoint();
            if (item.isPoint())
                std::snprintf(text, sizeof text, "%d=%.12g,%.12g,%.12g;", item.code, p.x, p.y, p.z);
            else
                std::snprintf(text, sizeof text, "%d=%.12g;", item.code, item.asReal());
            out += text;
        }
    return out;
}
struct SelectionFixture : GraphFixture {
    TsDbObjectId line(double x0, double y0, double x1, double y1)
    {
        return add(new TsDbLine(TsGePoint3d(x0, y0, 0), TsGePoint3d(x1, y1, 0)));
    }
    // Nodes of the group by kind: lines, circles, ellipses (the datum lines left out).
    std::array<int, 3> kinds(const DbRef<TsFwConstraintGroup>& group) const
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        std::array<int, 3> n{0, 0, 0};
        for (int i = 0; i < nodes.length(); ++i) {
            DbRef<TsDbObject> o(nodes[i].id(), TsDb::kForRead);
            const bool datum = nodes[i].id() == g->refHorizontalDatum().id() || nodes[i].id() == g->refVerticalDatum().id();
            n[0] += TsFwConstrainedLine::cast(o.get()) != nullptr && !datum;
            n[1] += TsFwConstrainedCircle::cast(o.get()) != nullptr;
            n[2] += TsFwConstrainedEllipse::cast(o.get()) != nullptr;
        }
        return n;
    }
    void setModuleVar(const char* name, int i, double r = 0, bool real = false)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
        ASSERT_EQ(real ? vars->writeRealSysVar(name, r) : vars->writeIntSysVar(name, i), 0);
    }
};
} // namespace

TEST(SketchFromSelection, EachUsableCurveGetsItsNode)
{
    SelectionFixture f;
    const std::vector<TsDbObjectId> curves = {
        f.line(0, 0, 4, 0), f.line(4, 0, 4, 2), f.line(4, 2, 0, 2), f.line(0, 2, 0, 0),
        f.add(new TsDbCircle(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), 0.5)),
        f.add(new TsDbEllipse(TsGePoint3d(8, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 0.5)),
    };
    DbRef<TsFwConstraintGroup> group;
    ASSERT_EQ(makeConstraintGroupForSketch(curves, TsGeMatrix3d(), group), Fw::eOk);
    ASSERT_FALSE(group.isNull());
    EXPECT_EQ(f.kinds(group), (std::array<int, 3>{4, 1, 1}));
    // an empty selection makes a group without geometry
    DbRef<TsFwConstraintGroup> empty;
    ASSERT_EQ(makeConstraintGroupForSketch(std::vector<TsDbObjectId>{}, TsGeMatrix3d(), empty), Fw::eOk);
    EXPECT_EQ(f.kinds(empty), (std::array<int, 3>{0, 0, 0}));
}

// Each selected host curve becomes the sketch entity of its kind in its own place:
// same handle, geometry, colour and extended data, the plain entity erased; a
// sketch entity selected again stays as it is.
TEST(SketchFromSelection, SelectedHostCurvesBecomeSketchEntitiesInPlace)
{
    SelectionFixture f;
    ASSERT_TRUE(f.db->registerApp("SKTEST"));
    auto* plainArc = new TsDbArc(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 0, -1), 2, 0.5, 2.0);
    const std::vector<TsDbObjectId> curves = {
        f.line(0, 0, 4, 0), f.add(plainArc),
        f.add(new TsDbCircle(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), 0.5)),
        f.add(new TsDbEllipse(TsGePoint3d(8, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 0.5, 0.2, 3.0)),
    };
    std::vector<std::string> handles, before;
    for (const TsDbObjectId& id : curves) {
        TsDbEntity* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForWrite), Tsrn::eOk);
        e->setColorIndex(3);
        ResBufList xd;
        xd.append(1001, std::string("SKTEST"));
        xd.append(1000, std::string("kept"));
        e->setXData(xd);
        e->close();
        handles.push_back(id.handle().toString());
        before.push_back(dxfOf(id));
        EXPECT_NE(before.back(), "");
    }
    auto modelSpaceCount = [&] {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForRead);
        const std::size_t n = ms->entityIds().size();
        ms->close();
        return n;
    };
    const std::size_t count = modelSpaceCount();
    DbRef<TsFwConstraintGroup> group;
    ASSERT_EQ(makeConstraintGroupForSketch(curves, TsGeMatrix3d(), group), Fw::eOk);
    EXPECT_EQ(f.kinds(group), (std::array<int, 3>{1, 2, 1}));
    EXPECT_EQ(modelSpaceCount(), count);  // the plain entities are erased
    const char* kinds[] = {"TsFwLine", "TsFwArc", "TsFwCircle", "TsFwEllipse"};
    for (std::size_t i = 0; i < curves.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        DbRef<TsDbEntity> e(curves[i], TsDb::kForRead);
        ASSERT_TRUE(e.isOpen());
        EXPECT_STREQ(e->isA()->name(), kinds[i]);
        EXPECT_EQ(curves[i].handle().toString(), handles[i]);
        EXPECT_EQ(e->colorIndex(), 3);
        EXPECT_FALSE(e->xData("SKTEST").isEmpty());
        e.release();
        EXPECT_EQ(dxfOf(curves[i]), before[i]);  // the same geometry
    }
    // Selected again: nothing more is made, the sketch entities get new records.
    DbRef<TsFwConstraintGroup> again;
    ASSERT_EQ(makeConstraintGroupForSketch(curves, TsGeMatrix3d(), again), Fw::eOk);
    EXPECT_EQ(f.kinds(again), (std::array<int, 3>{1, 2, 1}));
    EXPECT_EQ(modelSpaceCount(), count);
}

// Of three selected, an ellipse off the sketch plane is refused and counted; all
// refused makes no group.
TEST(SketchFromSelection, RefusedEntitiesAreCountedAndAllRefusedMakesNone)
{
    SelectionFixture f;
    const TsDbObjectId tilted =
        f.add(new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0), 0.5));
    const TsDbObjectId raised =
        f.add(new TsDbEllipse(TsGePoint3d(0, 0, 3), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 0.5));
    tds_name ss = {0, 0};
    ASSERT_EQ(tsrnMakeSelection({f.line(0, 0, 1, 0), tilted, f.line(1, 0, 1, 1)}, ss), TSRT_NORM);
    TsRnOutput::instance().clear();
    DbRef<TsFwConstraintGroup> group;
    DbRef<TsFwDatumOrientedPlane> plane;
    ASSERT_EQ(makeConstraintGroupForSketch(SelectionSet(ss), TsGeMatrix3d(), group, plane), Fw::eOk);
    EXPECT_EQ(f.kinds(group), (std::array<int, 3>{2, 0, 0}));
    EXPECT_NE(TsRnOutput::instance().text().find("does not lie in the sketch plane"), std::string::npos);
    EXPECT_NE(TsRnOutput::instance().text().find("3 items selected, 1 filtered"), std::string::npos);

    tds_name bad = {0, 0};
    ASSERT_EQ(tsrnMakeSelection({tilted, raised}, bad), TSRT_NORM);
    DbRef<TsFwConstraintGroup> none;
    EXPECT_EQ(makeConstraintGroupForSketch(SelectionSet(bad), TsGeMatrix3d(), none, plane), kInvalidSketchItem);
    EXPECT_TRUE(none.isNull());
    // The list takes an ellipse where it lies; a mesh it refuses.
    EXPECT_EQ(makeConstraintGroupForSketch(std::vector<TsDbObjectId>{f.line(5, 5, 6, 6), f.add(new TsDbPolyFaceMesh)},
                                           TsGeMatrix3d(), none),
              kInvalidSketchItem);
}

// A drawn rectangle gets its shared corners, and with the rules on, more.
TEST(SketchFromSelection, WhatTheCurvesShowIsInferred)
{
    SelectionFixture f;
    auto constraints = [&](int rules) {
        f.setModuleVar("KVRULEMODE", rules);
        const std::vector<TsDbObjectId> rect = {f.line(0, 0, 4, 0), f.line(4, 0, 4, 2), f.line(4, 2, 0, 2),
                                                f.line(0, 2, 0, 0)};
        DbRef<TsFwConstraintGroup> group;
        EXPECT_EQ(makeConstraintGroupForSketch(rect, TsGeMatrix3d(), group), Fw::eOk);
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray cs;
        g->getConstraintNodes(cs);
        return cs.length();
    };
    const int topological = constraints(0);
    EXPECT_GT(topological, 0);
    EXPECT_GT(constraints(1), topological);
}

TEST(SketchFromSelection, TolerancesFollowTheSettings)
{
    SelectionFixture f;
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    rb.resval.rint = 3;
    ASSERT_EQ(tsedSetVar("PICKBOX", &rb), TSRT_NORM);
    EXPECT_NEAR(getSketchAngleTolerance(), 0.06981317007977318, 1e-15);
    // the pick box of 3 pixels in a view 600 pixels and 10 units high, both ways
    EXPECT_NEAR(getSketchDistanceTolerance(), 3.0 / 600 * 10 * 2, 1e-12);
    f.setModuleVar("KVSKANGTOL", 0, 8.0, true);
    EXPECT_NEAR(getSketchAngleTolerance(), 2 * 0.06981317007977318, 1e-15);
    f.setModuleVar("KVSKMODE", 0);
    EXPECT_EQ(getSketchAngleTolerance(), 1e-6);
    EXPECT_EQ(getSketchDistanceTolerance(), 1e-6);
}

// A polyline whose normal points away from the sketch is turned over in its
// own plane: its normal now points along the sketch's, its arcs bulge the
// other way, and every segment keeps its place.
TEST(SketchPolylineOrientation, APolylineSeenFromBelowKeepsItsSegments)
{
    // Each segment's ends and middle.
    const auto ends = [](const TsDbPolyline& p) {
        std::vector<TsDbEntity*> pieces;
        EXPECT_EQ(p.explode(pieces), Tsrn::eOk);
        std::vector<TsGePoint3d> out;
        for (TsDbEntity* e : pieces) {
            const auto* c = TsDbCurve::cast(e);
            TsGePoint3d s, t;
            c->getStartPoint(s);
            c->getEndPoint(t);
            // A segment run the other way is the same segment.
            if (t.x < s.x || (t.x == s.x && t.y < s.y))
                std::swap(s, t);
            out.push_back(s);
            out.push_back(t);
            // and the middle tells an arc from its mirror image
            double b = 0.0, length = 0.0;
            c->getEndParam(b);
            c->getDistAtParam(b, length);
            TsGePoint3d mid;
            c->getPointAtDist(length / 2, mid);
            out.push_back(mid);
            delete e;
        }
        return out;
    };
    struct Case {
        const char* name;
        TsGeVector3d normal;
        bool turned;
    };
    const Case cases[] = {{"from below", TsGeVector3d(0, 0, -1), true}, {"from above", TsGeVector3d(0, 0, 1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbPolyline p;
        p.addVertexAt(0, TsGePoint2d(0, 0), 0.5);
        p.addVertexAt(1, TsGePoint2d(4, 0));
        p.addVertexAt(2, TsGePoint2d(4, 3));
        p.setClosed(true);
        p.setNormal(c.normal);
        p.setElevation(2.0);
        const std::vector<TsGePoint3d> before = ends(p);
        alignLwPolylineNormal(&p, TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(p.normal().z, 1.0);
        double bulge = 0.0;
        p.getBulgeAt(0, bulge);
        EXPECT_EQ(bulge, c.turned ? -0.5 : 0.5);
        const std::vector<TsGePoint3d> after = ends(p);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_LT(after[i].distanceTo(before[i]), 1e-9) << i;
    }
}
