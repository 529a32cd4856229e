/*
 * Exercises the properties entities share, undo, the text listing, and the spline's two forms,
 * control points and fit points. Database tests add an entity, reopen it by id, and close it again
 * before the next open or undo. The listing tests swap in a printer that appends to one shared
 * string, so each clears that string first and puts the former printer back afterwards. The spline
 * tests work on objects outside any database and compare curves by distance.
 */
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbEntities.h>

#include "EntityTestSupport.h"

#include <memory>

using namespace EntityTest;

namespace {

// Shared by both listing tests. The printer is a plain function pointer and can carry no state of
// its own, so the text has to land in a global.
std::string gListed;
void capture(const char* text) { gListed += text; }

// Returns the id of the new layer, with record and table both closed so that neither stays open
// for write. The checks are EXPECT because a fatal ASSERT needs a function returning void.
TsDbObjectId addLayer(TsDbDatabase& db, const char* name)
{
    TsDbLayerTable* layers = nullptr;
    EXPECT_EQ(db.getLayerTable(layers, TsDb::kForWrite), Tsrn::eOk);
    auto* rec = new TsDbLayerTableRecord;
    rec->setName(name);
    TsDbObjectId id;
    EXPECT_EQ(layers->add(id, rec), Tsrn::eOk);
    rec->close();
    layers->close();
    return id;
}

TEST(EntityProperties, SettersValidateAndCopy)
{
    TsDbDatabase db;
    const TsDbObjectId walls = addLayer(db, "WALLS");
    auto* a = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    const TsDbObjectId aId = addToModelSpace(db, a);

    TsDbLine* l = nullptr;
    ASSERT_EQ(tsdbOpenObject(l, aId, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(l->setLayer("WALLS"), Tsrn::eOk);
    EXPECT_EQ(l->layerId(), walls);
    EXPECT_EQ(l->layer(), "WALLS");
    // A name that is not found must leave the earlier layer in place, which the next line
    // confirms.
    EXPECT_EQ(l->setLayer("NO SUCH LAYER"), Tsrn::eKeyNotFound);
    EXPECT_EQ(l->layerId(), walls);
    EXPECT_EQ(l->setLinetype("Continuous"), Tsrn::eOk);
    EXPECT_EQ(l->linetype(), "Continuous");
    // 257 and -1 lie just outside the range 0 to 256.
    EXPECT_EQ(l->setColorIndex(257), Tsrn::eInvalidInput);
    EXPECT_EQ(l->setColorIndex(-1), Tsrn::eInvalidInput);
    EXPECT_EQ(l->setColor(TsCmColor(7)), Tsrn::eOk);
    EXPECT_EQ(l->setLinetypeScale(0.0), Tsrn::eInvalidInput);
    EXPECT_EQ(l->setLinetypeScale(3.0), Tsrn::eOk);
    EXPECT_EQ(l->setLineWeight(TsDb::kLnWt100), Tsrn::eOk);
    l->close();

    // This circle never joins the database, yet it takes over the layer id of a line that does
    // live there. The values expected below are the last ones the line accepted, such as scale 3.0
    // after 0.0 was refused.
    TsDbCircle c(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 1.0);
    ASSERT_EQ(tsdbOpenObject(l, aId, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(c.setPropertiesFrom(l), Tsrn::eOk);
    l->close();
    EXPECT_EQ(c.layerId(), walls);
    EXPECT_EQ(c.colorIndex(), 7);
    EXPECT_EQ(c.linetypeScale(), 3.0);
    EXPECT_EQ(c.lineWeight(), TsDb::kLnWt100);
    EXPECT_EQ(c.setPropertiesFrom(nullptr), Tsrn::eNullObjectPointer);
}

TEST(EntityProperties, EditsAreUndoneExactly)
{
    TsDbDatabase db;
    auto* spline = new TsDbSpline(std::vector<TsGePoint3d>{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 4, 0.0);
    const TsDbObjectId id = addToModelSpace(db, spline);
    // The spline is added before the step begins, so undo reverts only the two edits and the id
    // can still be opened.
    db.beginUndoStep();
    TsDbSpline* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, id, TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(s->setFitPointAt(1, TsGePoint3d(1, 5, 0)), Tsrn::eOk);
    s->setColorIndex(6);
    s->close();
    db.endUndoStep();
    ASSERT_EQ(db.undo(), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(s, id, TsDb::kForRead), Tsrn::eOk);
    TsGePoint3d p;
    ASSERT_EQ(s->getFitPointAt(1, p), Tsrn::eOk);
    expectNear(p, {1, 1, 0});
    // No colour was set before the step, so undo must bring back the default, 256.
    EXPECT_EQ(s->colorIndex(), 256);
    // Looks at the curve as well as the stored fit point: it must pass through (1,1,0) again, not
    // through the edited (1,5,0).
    const auto c = s->geCurve();
    EXPECT_NEAR(c->distanceTo(TsGePoint3d(1, 1, 0)), 0.0, 1e-9);
    s->close();
}

TEST(EntityProperties, ListGoesToTheListPrinter)
{
    TsDbDatabase db;
    const TsDbObjectId id = addToModelSpace(db, new TsDbCircle(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 0, 1), 2.0));
    const TsDbListPrinter old = tsdbSetListPrinter(&capture);
    gListed.clear();
    TsDbEntity* e = nullptr;
    ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForRead), Tsrn::eOk);
    e->list();
    e->close();
    tsdbSetListPrinter(old);
    EXPECT_NE(gListed.find("CIRCLE"), std::string::npos);
    EXPECT_NE(gListed.find("Layer: \"0\""), std::string::npos);
    // The listing writes lengths with four decimals, so a radius of 2 has to appear as 2.0000.
    EXPECT_NE(gListed.find("radius 2.0000"), std::string::npos);
}

TEST(Splines, NurbsAndFitData)
{
    // Definitions whose sizes disagree are refused and leave the spline as it was.
    TsDbSpline s(2, false, false, false, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1}, {});
    // Knots must number control points plus degree plus one, here 3 + 2 + 1 = 6.
    EXPECT_EQ(s.numControlPoints(), 3);
    // Two control points of degree 2 need 5 knots, but 6 are given. The second call has matching
    // knots but only two weights for three points.
    EXPECT_EQ(s.setNurbsData(2, false, false, false, {{0, 0, 0}, {1, 1, 0}}, {0, 0, 0, 1, 1, 1}, {}),
              Tsrn::eInvalidInput);
    EXPECT_EQ(s.setNurbsData(2, true, false, false, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1}, {1, 2}),
              Tsrn::eInvalidInput);
    EXPECT_EQ(s.numControlPoints(), 3);
    EXPECT_FALSE(s.hasFitData());
    TsGePoint3d mid;
    ASSERT_EQ(s.getPointAtParam(0.5, mid), Tsrn::eOk);
    // At 0.5 the three control points weigh 1/4, 1/2 and 1/4: x = 0.5 + 0.5 = 1 and y = 0.5.
    expectNear(mid, {1, 0.5, 0});

    // Fit points: the curve passes through them and the tangents hold.
    const std::vector<TsGePoint3d> fit{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {6, 2, 0}};
    TsDbSpline f(fit, TsGeVector3d(0, 1, 0), TsGeVector3d(1, 0, 0));
    ASSERT_TRUE(f.hasFitData());
    const auto c = f.geCurve();
    for (const TsGePoint3d& p : fit)
        EXPECT_NEAR(c->distanceTo(p), 0.0, 1e-9);
    TsGeVector3d d;
    double start = 0.0;
    f.getStartParam(start);
    ASSERT_EQ(f.getFirstDeriv(start, d), Tsrn::eOk);
    // Only the direction is compared, because the length of the derivative depends on how the
    // curve is parametrised.
    EXPECT_TRUE(d.isCodirectionalTo(TsGeVector3d(0, 1, 0)));
    // Two fit points in the same place are refused, and the grip move below still works on the
    // earlier four points.
    EXPECT_EQ(f.setFitData({{0, 0, 0}, {0, 0, 0}}, 3, 0.0, TsGeVector3d(), TsGeVector3d()), Tsrn::eInvalidInput);

    // Moving a fit-point grip refits; setting a control point drops the fit data.
    ASSERT_EQ(f.moveGripPointsAt({1}, TsGeVector3d(0, 1, 0)), Tsrn::eOk);
    // Grip 1 is the fit point (2,1,0); moved by (0,1,0) it lands on (2,2,0).
    EXPECT_NEAR(f.geCurve()->distanceTo(TsGePoint3d(2, 2, 0)), 0.0, 1e-9);
    ASSERT_EQ(f.setControlPointAt(0, TsGePoint3d(-1, 0, 0)), Tsrn::eOk);
    EXPECT_FALSE(f.hasFitData());
    EXPECT_EQ(f.setControlPointAt(99, TsGePoint3d()), Tsrn::eInvalidIndex);

    // A split gives splines that together run along the whole curve.
    TsDbSpline whole(fit);
    double s0 = 0.0, s1 = 0.0;
    whole.getStartParam(s0);
    whole.getEndParam(s1);
    std::vector<TsDbEntity*> pieces;
    // Two cut parameters, at 30 and 60 percent of the range, give three pieces. The caller owns
    // them, hence the delete in the loop.
    ASSERT_EQ(whole.getSplitCurves({s0 + (s1 - s0) * 0.3, s0 + (s1 - s0) * 0.6}, pieces), Tsrn::eOk);
    ASSERT_EQ(pieces.size(), 3u);
    const auto wholeCurve = whole.geCurve();
    for (TsDbEntity* e : pieces) {
        const auto c = TsDbSpline::cast(e)->geCurve();
        ASSERT_TRUE(c);
        std::vector<TsGePoint3d> pts;
        c->getSamplePoints(7, pts);
        for (const TsGePoint3d& q : pts)
            EXPECT_NEAR(wholeCurve->distanceTo(q), 0.0, 1e-9);
        delete e;
    }

    // Reversal keeps the curve.
    TsDbSpline r(fit);
    // Taken ahead of the reversal to serve as the reference. Points are matched by distance
    // because equal parameters no longer mean equal places once the direction has turned.
    const auto before = r.geCurve();
    ASSERT_EQ(r.reverseCurve(), Tsrn::eOk);
    TsGePoint3d first;
    r.getStartPoint(first);
    expectNear(first, {6, 2, 0});
    const auto after = r.geCurve();
    for (int i = 0; i <= 10; ++i) {
        TsGeInterval iv;
        before->getInterval(iv);
        EXPECT_NEAR(after->distanceTo(before->evalPoint(iv.lowerBound() + iv.length() * i / 10)), 0.0, 1e-9);
    }
}

} // namespace

// LIST of a dimension shows its measurement, its text override and its extended data.
TEST(EntityProperties, ADimensionListsItsOverrideAndExtendedData)
{
    TsDbDatabase db;
    // The measured points are 3 apart in x and 4 in y, so the measurement is 5. The override text
    // is listed beside it and does not replace it.
    auto* d = new TsDbAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 2, 0), "d0=5");
    const TsDbObjectId id = addToModelSpace(db, d);
    TsDbEntity* e = nullptr;
    ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForWrite), Tsrn::eOk);
    // The application name is registered before data is attached under it: group 1001 names the
    // application and the 1000 string that follows belongs to it.
    db.registerApp("FW_SKETCHDIM");
    ResBufList data;
    data.append(TsResBufItem(1001, std::string("FW_SKETCHDIM")));
    data.append(TsResBufItem(1000, std::string("d0")));
    e->setXData(data);
    const TsDbListPrinter old = tsdbSetListPrinter(&capture);
    gListed.clear();
    e->list();
    e->close();
    tsdbSetListPrinter(old);
    EXPECT_NE(gListed.find("measurement: 5"), std::string::npos) << gListed;
    EXPECT_NE(gListed.find("text override: d0=5"), std::string::npos) << gListed;
    EXPECT_NE(gListed.find("extended data: 1001 FW_SKETCHDIM"), std::string::npos) << gListed;
    EXPECT_NE(gListed.find("extended data: 1000 d0"), std::string::npos) << gListed;
}
