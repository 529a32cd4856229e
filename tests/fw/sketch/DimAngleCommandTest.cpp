// KVPARDIM between two sketch lines: the angle offered is the one of the
// quadrant the dimension is placed in, the solve that takes it in leaves both
// lines where they are, and a new value turns the free line within that
// quadrant. The host dimension shows the constrained angle after each solve.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwModifyDimension.h"
#include "sketch/commands/FwParametricDimension.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdPaperDims.h>
#include <kd/TsKdSpace.h>
#include <kd/TsKdViews.h>
#include <tsdb/ResBufList.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsme/TsMeStatus.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

double degreesOf(const TsGeVector3d& v) { return std::atan2(v.y, v.x) * 180 / M_PI; }

class DimAngle : public PartFixture {
protected:
    DbRef__TsFwPart part;
    TsDbObjectId sketch, group;
    std::vector<TsDbObjectId> lines;

    TsDbObjectId install(TsFwFeature* f, const char* name)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        f->setName(name);
        const TsDbObjectId id = f->objectId();
        f->close();
        installAtEnd(part, id);
        return id;
    }
    // Two lines from the origin, the first along x (fixed), the second at 60
    // degrees, 10 long, in the world's xy plane; the sketch's own axes are
    // turned over it (its normal down) when `upsideDown`.
    void drawSketch(bool upsideDown = false)
    {
        part = boxPart("0,0,-10", "10,5,-1");
        auto* plane = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(plane->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        const TsDbObjectId planeId = install(plane, "SketchPlane1");
        TsGeMatrix3d localToWorld;
        if (upsideDown)
            localToWorld.setToRotation(M_PI, TsGeVector3d(1, 0, 0));
        auto* g = new TsFwConstraintGroup(localToWorld, TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        sketch = install(new TsFwProfile2d(part, planeId, DbRef<TsFwConstraintGroup>(group), {}), "Sketch1");
        const char* ends[2][2] = {{"0,0", "10,0"}, {"0,0", "5,8.660254037844386"}};
        std::vector<TsDbObjectId> nodes;
        for (const auto& e : ends) {
            EXPECT_TRUE(command({"LINE", e[0], e[1], ""}));
            lines.push_back(lastEntity());
            nodes.push_back(
                addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lines.back(), group)));
        }
        EXPECT_EQ(mergeEndPoints(db(), group, nodes).size(), 3u);
        fixNode(db(), group, nodes[0]);
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    static void run(const char* name, void (*fn)(), std::initializer_list<std::string> answers)
    {
        for (const std::string& s : answers)
            TsRnInput::instance().push(s);
        TsRnOutput::instance().clear();
        TsRnCommandRunner::invoke(name, fn);
        TsRnInput::instance().clear();
    }
    TsGeVector3d direction(int line) const
    {
        DbRef<TsDbLine> l(lines[line], TsDb::kForRead);
        return l->endPoint() - l->startPoint();
    }
    bool said(const char* piece) const { return TsRnOutput::instance().text().find(piece) != std::string::npos; }
    // The constraint the host dimension shows; its connected lines in `connected`.
    DbRef<TsFwTsrnAngleConstr> constraintOf(const TsDbObjectId& dimension, std::vector<TsDbObjectId>& connected)
    {
        TsDbObjectId s, c;
        EXPECT_TRUE(findDimensionConstraint(DbRef<TsFwPart>(part.id()), dimension, s, c, connected));
        return DbRef<TsFwTsrnAngleConstr>(c, TsDb::kForRead);
    }
    double shown(const TsDbObjectId& dimension) const
    {
        DbRef<TsDb2LineAngularDimension> d(dimension, TsDb::kForRead);
        return d.isOpen() ? d->measurement() * 180 / M_PI : -1;
    }
};
} // namespace

TEST_F(DimAngle, EachQuadrantOffersItsAngleAndTheSolveKeepsTheLines)
{
    using A = TsFwTsrnAngleConstr;
    struct Case {
        double x, y; // where the dimension is placed
        const char* offered;
        // The line the constraint takes first (0 the fixed line) and the bytes.
        int firstLine;
        A::AdjacentLineType first, second;
    } const cases[] = {
        {6, 2, "<60>", 0, A::kForward, A::kForward},                   // between both lines
        {-2, 5, "<120>", 1, A::kForward, A::kBoundedReversed},         // past the fixed line's start
        {-5, -2, "<60>", 0, A::kBoundedReversed, A::kBoundedReversed}, // past both starts
        {2, -5, "<120>", 1, A::kBoundedReversed, A::kForward},         // past the free line's start
    };
    for (const Case& c : cases)
        for (const int order : {0, 1, 2}) {
            // The fixed line picked first, the free one first, and the sketch
            // seen from below (its rays then turn the other way: the bytes of
            // the two lines exchange places).
            const bool fixedFirst = order != 1, upsideDown = order == 2;
            // Typed in the sketch's coordinates (the UCS follows the sketch).
            const std::string place = std::to_string(c.x) + "," + std::to_string(upsideDown ? -c.y : c.y);
            SCOPED_TRACE(place + " order " + std::to_string(order));
            lines.clear();
            drawSketch(upsideDown);
            const std::string a = handle(lines[fixedFirst ? 0 : 1]), b = handle(lines[fixedFirst ? 1 : 0]);
            run("KVPARDIM", [] { onParDimTDS(); }, {a, b, place, "", ""});
            EXPECT_TRUE(said(c.offered)) << TsRnOutput::instance().text();
            EXPECT_FALSE(said("nothing was added")) << TsRnOutput::instance().text();
            const TsDbObjectId dimension = lastEntity();
            EXPECT_NEAR(degreesOf(direction(1)), 60, 1e-6);
            EXPECT_NEAR(direction(1).length(), 10, 1e-6);
            EXPECT_NEAR(degreesOf(direction(0)), 0, 1e-9);
            std::vector<TsDbObjectId> connected;
            const DbRef<A> angle = constraintOf(dimension, connected);
            ASSERT_TRUE(angle.isOpen());
            ASSERT_EQ(connected.size(), 2u);
            EXPECT_EQ(angle->adjacentLineType(upsideDown ? 1 : 0), c.first);
            EXPECT_EQ(angle->adjacentLineType(upsideDown ? 0 : 1), c.second);
            EXPECT_EQ(angle->angleType(), kFwAngleMeasured);
            // The host shows the angle in the quadrant it was placed in.
            EXPECT_NEAR(shown(dimension), std::atof(c.offered + 1), 1e-6);
            {
                DbRef<TsDb2LineAngularDimension> d(dimension, TsDb::kForRead);
                ASSERT_TRUE(d.isOpen());
                EXPECT_TRUE(d->arcPoint().isEqualTo(TsGePoint3d(c.x, c.y, 0)))
                    << d->arcPoint().x << "," << d->arcPoint().y;
            }
            // The line the constraint takes first is the one along the clockwise ray.
            DbRef<TsFwConstrainedGeometry> n(connected[0], TsDb::kForRead);
            DbRef<TsFwVirtualGeometry> g(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            const auto* l = TsFwVirtualLine::cast(g.get());
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(std::fabs(l->direction().y) < 1e-9, (c.firstLine == 0) != upsideDown);
        }
}

TEST_F(DimAngle, AnObtuseAngleChangedTurnsTheFreeLineWithinItsQuadrant)
{
    drawSketch();
    // Placed above the fixed line's extension past the origin: 120 between the
    // free line and the fixed line's backward ray.
    run("KVPARDIM", [] { onParDimTDS(); }, {handle(lines[0]), handle(lines[1]), "-2,5", "", ""});
    ASSERT_TRUE(said("<120>")) << TsRnOutput::instance().text();
    const TsDbObjectId dimension = lastEntity();
    run("KVMODDIM", [] { onModDimTDS(); }, {handle(dimension), "100", ""});
    // 100 from the backward ray (180 degrees): the free line now at 80.
    EXPECT_NEAR(degreesOf(direction(1)), 80, 1e-6) << TsRnOutput::instance().text();
    EXPECT_NEAR(degreesOf(direction(0)), 0, 1e-9);
    EXPECT_NEAR(shown(dimension), 100, 1e-6);
    run("KVMODDIM", [] { onModDimTDS(); }, {handle(dimension), "150", ""});
    EXPECT_NEAR(degreesOf(direction(1)), 30, 1e-6) << TsRnOutput::instance().text();
    EXPECT_NEAR(shown(dimension), 150, 1e-6);
}

// A sketch dimension shown in a drawing view, changed on the sheet: in drawing
// mode the paper copy the view placed stands for its parameter, the sketch
// follows, the copy's text says the new value (its own text kept once) and the
// view waits for its update. In the model the same copy is no sketch dimension.
TEST_F(DimAngle, ADimensionOfADrawingViewIsChangedInDrawingMode)
{
    drawSketch();
    run("KVPARDIM", [] { onParDimTDS(); }, {handle(lines[0]), handle(lines[1]), "6,2", "", ""});
    ASSERT_TRUE(said("<60>")) << TsRnOutput::instance().text();
    const TsDbObjectId dimension = lastEntity();
    TsDbObjectId view;
    std::string why;
    ASSERT_EQ(tskdCreateBaseView(db(), part.id(), {0, 0, -1}, 1, {200, 150, 0}, db()->paperSpaceId(), {}, view, why),
              TsMe::eOk)
        << why;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForWrite);
        ASSERT_TRUE(v.isOpen());
        v->setClientDimensions({dimension});
        v->setNeedsUpdate(false);
    }
    ASSERT_EQ(tskdPlaceViewDimensions(view, why), TsMe::eOk) << why;
    TsDbObjectId paper;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        ASSERT_EQ(v->paperDimensions().size(), 1u);
        paper = v->paperDimensions()[0];
    }
    // In the model the sheet's copy is in no sketch: refused, nothing changes.
    run("KVMODDIM", [] { onModDimTDS(); }, {handle(paper), "", ""});
    EXPECT_TRUE(said("not a sketch or feature dimension")) << TsRnOutput::instance().text();

    struct DrawingMode {
        DrawingMode() { tskdSetInModelSpace(false); }
        ~DrawingMode() { tskdSetInModelSpace(true); }
    } drawingMode;
    // The drawing-mode loop itself (the command's start asks the assembly
    // modeller, which this fixture does not load).
    run("KVMODDIM", [] { modifyDimensions(true); }, {handle(paper), "80", ""});
    EXPECT_FALSE(said("not available")) << TsRnOutput::instance().text();
    EXPECT_NEAR(degreesOf(direction(1)), 80, 1e-6) << TsRnOutput::instance().text();
    EXPECT_NEAR(shown(dimension), 80, 1e-6);
    {
        DbRef<TsDbDimension> d(paper, TsDb::kForRead);
        ASSERT_TRUE(d.isOpen());
        EXPECT_NE(d->dimensionText().find("80"), std::string::npos) << d->dimensionText();
        const ResBufList kept = d->xData("TSKD_DIMTEXT");
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept.items()[1].asString(), "<>");
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        EXPECT_TRUE(v->needsUpdate());
    }
    // A second change keeps the first text kept.
    run("KVMODDIM", [] { modifyDimensions(true); }, {handle(paper), "70", ""});
    EXPECT_NEAR(degreesOf(direction(1)), 70, 1e-6) << TsRnOutput::instance().text();
    DbRef<TsDbDimension> d(paper, TsDb::kForRead);
    EXPECT_NE(d->dimensionText().find("70"), std::string::npos) << d->dimensionText();
    EXPECT_EQ(d->xData("TSKD_DIMTEXT").items()[1].asString(), "<>");
}
