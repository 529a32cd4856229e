// KVPARDIM between a sketch line and a work plane picked by its display: a
// plane standing square to the sketch takes a distance that drives the line;
// one lying parallel to the sketch is refused and the cycle leaves nothing.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"
#include "feature/work/TsFwDatumDisplay.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPlaneDisplay.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/commands/FwParametricDimension.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace {
std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

class DimWorkPlane : public PartFixture {
protected:
    DbRef__TsFwPart part;
    TsDbObjectId sketch, group;
    std::vector<TsDbObjectId> lines;

    void SetUp() override { PartFixture::SetUp(); }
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
    // A 10 x 5 rectangle on the part's xy plane, its left line fixed.
    void drawSketch()
    {
        part = boxPart("0,0,-10", "10,5,-1");
        auto* plane = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(plane->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        const TsDbObjectId planeId = install(plane, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        sketch = install(new TsFwProfile2d(part, planeId, DbRef<TsFwConstraintGroup>(group), {}), "Sketch1");
        const char* ends[4][2] = {{"0,0", "10,0"}, {"10,0", "10,5"}, {"0,5", "0,0"}, {"10,5", "0,5"}};
        std::vector<TsDbObjectId> nodes;
        for (const auto& e : ends) {
            EXPECT_TRUE(command({"LINE", e[0], e[1], ""}));
            lines.push_back(lastEntity());
            nodes.push_back(
                addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lines.back(), group)));
        }
        EXPECT_EQ(mergeEndPoints(db(), group, nodes).size(), 4u);
        fixNode(db(), group, nodes[2]);
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    // A work plane of the part with a display entity to pick it by; the display's id.
    TsDbObjectId workPlane(const position& root, const unit_vector& normal)
    {
        const TsDbObjectId id = install(new TsFwDatumPlaneAbs(part, plane(root, normal), 4, 0, 0), "WorkPlane");
        auto* d = new TsFwDatumPlaneDisplay(DbRef__TsFwFeature(id), 1);
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId displayId;
        EXPECT_EQ(ms->appendTsDbEntity(displayId, d), Tsrn::eOk);
        ms->close();
        d->close();
        DbRef<TsFwDatumPlaneAbs> f(id, TsDb::kForWrite);
        f->setDatumDisplay(DbRef<TsFwFeatureDisplay>(displayId));
        return displayId;
    }
    void parDim(std::initializer_list<std::string> answers)
    {
        for (const std::string& s : answers)
            TsRnInput::instance().push(s);
        TsRnOutput::instance().clear();
        TsRnCommandRunner::invoke("KVPARDIM", [] { onParDimTDS(); });
        TsRnInput::instance().clear();
    }
    TsGePoint3d startOf(int line) const { return DbRef<TsDbLine>(lines[line], TsDb::kForRead)->startPoint(); }
    bool said(const char* piece) const { return TsRnOutput::instance().text().find(piece) != std::string::npos; }
};
} // namespace

TEST_F(DimWorkPlane, APlaneSquareToTheSketchDrivesTheLineAndAParallelOneIsRefused)
{
    drawSketch();
    // Upright at x 20: the right line's lower end (10,0) stands 10 from it,
    // set to 6: the end moves to x 14.
    const TsDbObjectId upright = workPlane(position(20, 0, 0), unit_vector(1, 0, 0));
    parDim({"10,1", handle(upright), "15,2.5", "6", ""});
    EXPECT_TRUE(said("<10>: 6")) << TsRnOutput::instance().text();
    EXPECT_FALSE(said("over constrained")) << TsRnOutput::instance().text();
    EXPECT_NEAR(startOf(1).x, 14, 1e-6);
    // Level with the sketch (the line picked where it now runs): no distance
    // in it reaches the plane, and the cycle leaves nothing behind.
    const TsDbObjectId level = workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
    const TsDbObjectId before = lastEntity();
    const TsGePoint3d s = startOf(1), e = DbRef<TsDbLine>(lines[1], TsDb::kForRead)->endPoint();
    const std::string mid = std::to_string((s.x + e.x) / 2) + "," + std::to_string((s.y + e.y) / 2);
    parDim({mid, handle(level), "15,2.5", "6", ""});
    EXPECT_TRUE(said("Cannot create dimensions to a work plane which is not normal to the current sketch plane."))
        << TsRnOutput::instance().text();
    EXPECT_FALSE(said("Enter dimension value"));
    EXPECT_EQ(lastEntity(), before);
    EXPECT_NEAR(startOf(1).x, 14, 1e-6);
}

// A work plane built on the sketch (here made to depend on it) cannot be one of
// the sketch's references: a dimension to it, and an ordinate of a chain, are
// refused as a cyclic dependency with nothing left behind; the chain goes on.
TEST_F(DimWorkPlane, APlaneBuiltOnTheSketchIsRefusedAsACycle)
{
    drawSketch();
    const TsDbObjectId display = workPlane(position(20, 0, 0), unit_vector(1, 0, 0));
    TsDbObjectId plane;
    {
        DbRef<TsFwFeatureDisplay> d(display, TsDb::kForRead);
        plane = d->feature().id();
    }
    {
        DbRef<TsFwFeature> f(plane, TsDb::kForWrite);
        ASSERT_EQ(f->connectDepNode(DbRef__TsFwDepNode(sketch)), Fw::eOk);
    }
    const auto planeIsInput = [&] {
        DbRef<TsFwProfile2d> s(sketch, TsDb::kForRead);
        return s->hasPredecessor(plane);
    };
    const TsDbObjectId before = lastEntity();
    parDim({"10,1", handle(display), "15,2.5", "6", ""});
    EXPECT_TRUE(said("Adding constraint would cause cyclic dependency.")) << TsRnOutput::instance().text();
    EXPECT_FALSE(said("Dimension not created."));
    EXPECT_EQ(lastEntity(), before);
    EXPECT_NEAR(startOf(1).x, 10, 1e-9);
    EXPECT_FALSE(planeIsInput());

    // The chain: a base at the corner 0,0 along x, the plane refused, then the
    // right line's lower end measured and set to 7.
    parDim({"2,0", "", "-1,-8", "Ord", "", handle(display), "10,1", "7", "", ""});
    const std::string text = TsRnOutput::instance().text();
    const std::size_t refused = text.find("Adding constraint would cause cyclic dependency.");
    ASSERT_NE(refused, std::string::npos) << text;
    EXPECT_EQ(text.find("Failed to construct"), std::string::npos) << text;
    EXPECT_NE(text.find("<10>: 7", refused), std::string::npos) << text;
    EXPECT_NEAR(startOf(1).x, 7, 1e-6);
    EXPECT_FALSE(planeIsInput());
}

// A point picks a work plane where its square is drawn, as it picks a line;
// a point near neither picks nothing. Where the square runs along a line of
// the sketch the line is picked, though the plane was drawn after it.
TEST_F(DimWorkPlane, APointOnThePlanesSquarePicksItsDisplay)
{
    drawSketch();
    const TsDbObjectId display = workPlane(position(20, 0, 0), unit_vector(1, 0, 0));
    const TsDbObjectId alongLine = workPlane(position(10, 0, 0), unit_vector(1, 0, 0));
    struct Row {
        const char* name;
        double x, y;
        TsDbObjectId want;
    };
    const Row rows[] = {{"on the square's edge seen from above", 20, 3, display},
                        {"at its corner", 20, -10, display},
                        {"where the other plane's edge runs along the right line", 10, 1, lines[1]},
                        {"on that edge beyond the line's end", 10, 8, alongLine},
                        {"between them", 15, 1, TsDbObjectId()}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double at[3] = {r.x, r.y, 0};
        TsDbObjectId picked;
        EXPECT_EQ(tsrnPickAt(at, picked), !r.want.isNull());
        EXPECT_EQ(picked, r.want);
    }
    // Picked by that point, the plane is the second object of a horizontal
    // distance (placed above both).
    parDim({"10,1", "20,3", "15,8", "6", ""});
    EXPECT_TRUE(said("<10>: 6")) << TsRnOutput::instance().text();
    EXPECT_NEAR(startOf(1).x, 14, 1e-6);
}

// A distance from a sketch point to a work plane measures to the plane (its
// trace in the sketch), the same whether the plane is picked by its handle or
// by a point anywhere on its square, and whether the trace runs along an axis
// or at a slant. The top right corner (10,5) stands 10 from each plane; set to
// 6 it ends 6 from the plane, measured square to it.
namespace {
struct PlaneRow {
    const char* name;
    double root[2], normal[2];
    const char* pickAt; // null: the display's handle
    const char* place;
};
class DimToWorkPlane : public DimWorkPlane, public ::testing::WithParamInterface<PlaneRow> {};
const double kSlant = std::sqrt(0.5);
const PlaneRow kPlaneRows[] = {
    {"upright, by handle, placed below", {20, 0}, {1, 0}, nullptr, "15,2.5"},
    {"upright, by handle, placed level", {20, 0}, {1, 0}, nullptr, "15,5"},
    {"upright, by a point on its square above the root", {20, 0}, {1, 0}, "20,3", "15,5"},
    {"upright, by a point on its square below the root", {20, 0}, {1, 0}, "20,-7", "15,2.5"},
    {"upright, by its square's corner", {20, 0}, {1, 0}, "20,-10", "15,5"},
    // Root (10,5) + 10 n; picked 3 along the trace from it, (1,-1) / sqrt 2.
    {"at a slant, by handle", {10 + 10 * kSlant, 5 + 10 * kSlant}, {kSlant, kSlant}, nullptr, "15,2.5"},
    {"at a slant, by a point on its square",
     {10 + 10 * kSlant, 5 + 10 * kSlant},
     {kSlant, kSlant},
     "19.192388155425,9.949747468306",
     "15,2.5"},
};
} // namespace

TEST_P(DimToWorkPlane, MeasuresToThePlaneHoweverItIsPicked)
{
    const PlaneRow& r = GetParam();
    drawSketch();
    const TsDbObjectId display =
        workPlane(position(r.root[0], r.root[1], 0), unit_vector(r.normal[0], r.normal[1], 0));
    std::string pick = handle(display);
    if (r.pickAt != nullptr) {
        double at[3] = {0, 0, 0};
        ASSERT_TRUE(tsrnParsePoint(r.pickAt, at));
        TsDbObjectId picked;
        ASSERT_TRUE(tsrnPickAt(at, picked));
        ASSERT_EQ(picked, display);
        pick = r.pickAt;
    }
    parDim({"10,4", pick, r.place, "6", ""});
    EXPECT_TRUE(said("<10>: 6")) << TsRnOutput::instance().text();
    EXPECT_FALSE(said("not created")) << TsRnOutput::instance().text();
    const TsGePoint3d corner = startOf(3);
    const double across = (r.root[0] - corner.x) * r.normal[0] + (r.root[1] - corner.y) * r.normal[1];
    EXPECT_NEAR(across, 6, 1e-6) << corner.x << "," << corner.y;
}
INSTANTIATE_TEST_SUITE_P(Picks, DimToWorkPlane, ::testing::ValuesIn(kPlaneRows),
                         [](const ::testing::TestParamInfo<PlaneRow>& info) {
                             std::string s;
                             for (const char* c = info.param.name; *c != 0; ++c)
                                 s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return s;
                         });
