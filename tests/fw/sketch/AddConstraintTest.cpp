// The add-constraint command's completion: the geometry lock that holds the
// second item while the first moves, refusals that leave no constraint behind,
// the mirror line's colour and the kinds other modules may ask for.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "select/FwMouseHook.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwCommonSketch.h"
#include "sketch/commands/FwSketchCommand.h"
#include "sketch/commands/FwValidItemTypes.h"
#include "sketch/commands/GeometryHighlight.h"
#include "sketch/commands/GeometryLock.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct AddConFixture : PartFixture {
    std::vector<TsDbObjectId> curves;
    DbRef<TsFwClosedProfile2d> sketch;

    AddConFixture()
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        // Only shared ends become constraints: those the tests add stay independent.
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
        EXPECT_EQ(vars->writeIntSysVar("KVRULEMODE", 0), 0);
        vars.release();
        appl.release();
        TsRnOutput::instance().clear();
    }
    ~AddConFixture() { TsRnInput::instance().clear(); }
    TsDbObjectId addCurve(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        curves.push_back(id);
        return id;
    }
    // A slanted quadrilateral (bottom 0, right 1, top 2, left 3) holding circles of
    // radius 5 (4) and 4 (5), as one sketch with no inferred constraints.
    void make()
    {
        const TsGePoint3d c[] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 22, 0}};
        for (int k = 0; k < 4; ++k)
            addCurve(new TsDbLine(c[k], c[(k + 1) % 4]));
        addCurve(new TsDbCircle(TsGePoint3d(10, 10, 0), TsGeVector3d::kZAxis, 5));
        addCurve(new TsDbCircle(TsGePoint3d(30, 10, 0), TsGeVector3d::kZAxis, 4));
        ASSERT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk) << TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
    }
    DbRef<TsFwConstraintGroup> group() const
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        return s.isOpen() ? DbRef<TsFwConstraintGroup>(s->refConstraintGroup().id()) : DbRef<TsFwConstraintGroup>();
    }
    DbRef<TsFwConstrainedGeometry> node(int curve) const
    {
        DbRef<TsFwConstraintGroup> g(group().id(), TsDb::kForRead);
        return g->refFindHostEntity(curves[curve]);
    }
    dimension_system* solver() const
    {
        DbRef<TsFwConstraintGroup> g(group().id(), TsDb::kForRead);
        return g->getDimensionSystem();
    }
    g_node_status status(int curve) const
    {
        DbRef<TsFwConstraintGroup> g(group().id(), TsDb::kForRead);
        return g->geometryNodeStatus(node(curve));
    }
    int constraintCount() const
    {
        DbRef<TsFwConstraintGroup> g(group().id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray all;
        g->getConstraintNodes(all);
        return all.length();
    }
    std::string handle(int curve) const { return curves[curve].handle().toString(); }
    bool said(const char* piece) const { return TsRnOutput::instance().text().find(piece) != std::string::npos; }
    void run(const std::vector<std::string>& answers)
    {
        for (const std::string& s : answers)
            TsRnInput::instance().push(s == "$0"   ? handle(0)
                                       : s == "$1" ? handle(1)
                                       : s == "$2" ? handle(2)
                                       : s == "$3" ? handle(3)
                                       : s == "$4" ? handle(4)
                                       : s == "$5" ? handle(5)
                                                   : s);
        onAddConstraint();
        TsRnInput::instance().clear();
    }
    double radius(int curve) const
    {
        DbRef<TsDbCircle> c(curves[curve], TsDb::kForRead);
        return c->radius();
    }
    TsGePoint3d start(int curve) const
    {
        DbRef<TsDbLine> l(curves[curve], TsDb::kForRead);
        return l->startPoint();
    }
    TsGePoint3d end(int curve) const
    {
        DbRef<TsDbLine> l(curves[curve], TsDb::kForRead);
        return l->endPoint();
    }
    // Every curve as numbers, to tell which moved.
    std::vector<double> shape(int curve) const
    {
        if (curve >= 4) {
            DbRef<TsDbCircle> c(curves[curve], TsDb::kForRead);
            return {c->center().x, c->center().y, c->radius()};
        }
        // A line as the solver holds it: its direction and its distance from the
        // origin (its ends may slide along it).
        const TsGePoint3d a = start(curve), b = end(curve);
        TsGeVector3d d = b - a;
        d.normalize();
        if (d.x < -1e-12 || (std::fabs(d.x) <= 1e-12 && d.y < 0))
            d = -d;
        return {d.x, d.y, a.x * d.y - a.y * d.x};
    }
    static bool same(const std::vector<double>& a, const std::vector<double>& b)
    {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-6)
                return false;
        return true;
    }
};

// --- the geometry lock ------------------------------------------------------------------

TEST(GeometryLock, HoldsOnlyWhatHelpsAndFreesWhatItFixedOnce)
{
    AddConFixture f;
    f.make();
    // The right line is held by a fix constraint; the left one made horizontal
    // and vertical is impossible, so make the bottom line horizontal instead: a
    // fix of it would repeat that.
    f.run({"Fix", "40,10", "", ""});
    f.run({"Hor", "$0", "", ""});
    ASSERT_EQ(f.status(1), G_FIXED) << TsRnOutput::instance().text();
    dimension_system* s = f.solver();
    ASSERT_NE(s, nullptr);

    {
        SCOPED_TRACE("pre-fixed: recorded, never freed");
        GeometryLock lock(s, f.node(1));
        EXPECT_EQ(lock.size(), 1u);
        lock.purgeLocks();
        EXPECT_EQ(f.status(1), G_FIXED);
    }
    {
        SCOPED_TRACE("add then remove restores");
        const g_node_status before = f.status(4);
        ASSERT_NE(before, G_FIXED);
        GeometryLock lock(s);
        lock.addLock(f.node(4));
        EXPECT_EQ(f.status(4), G_FIXED);
        lock.removeLock(f.node(4));
        EXPECT_EQ(lock.size(), 0u);
        EXPECT_EQ(f.status(4), before);
        lock.removeLock(f.node(4)); // no record: nothing
        EXPECT_EQ(f.status(4), before);
    }
    {
        SCOPED_TRACE("the same node twice is freed once");
        GeometryLock lock(s);
        lock.addLock(f.node(5));
        lock.addLock(f.node(5));
        EXPECT_EQ(lock.size(), 2u);
        lock.purgeLocks();
        EXPECT_NE(f.status(5), G_FIXED);
    }
    {
        SCOPED_TRACE("the destructor frees in order");
        {
            GeometryLock lock(s);
            lock.addLock(f.node(4));
            lock.addLock(f.node(5));
            EXPECT_EQ(f.status(4), G_FIXED);
            EXPECT_EQ(f.status(5), G_FIXED);
        }
        EXPECT_NE(f.status(4), G_FIXED);
        EXPECT_NE(f.status(5), G_FIXED);
    }
}

TEST(GeometryLock, WellDefinedGeometryGetsNoRecordAndAnOverDefiningFixIsTakenBack)
{
    AddConFixture f;
    f.make();
    // Both ends of the top line fixed: the line itself is determined.
    f.run({"Fix", "40,20", "0,22", "", ""});
    ASSERT_EQ(f.status(2), G_WELL_DEFINED) << TsRnOutput::instance().text();
    dimension_system* s = f.solver();
    {
        GeometryLock lock(s, f.node(2));
        EXPECT_EQ(lock.size(), 0u);
    }
    EXPECT_EQ(f.status(2), G_WELL_DEFINED);
    // The right line: its top end is fixed and it is vertical; a fix of the line
    // repeats what both hold only when it is over-defined by them. Whatever the
    // solver says, a lock leaves no over-defined sketch behind.
    f.run({"Ver", "$1", "", ""});
    {
        GeometryLock lock(s, f.node(1));
        EXPECT_NE(f.status(1), G_OVER_DEFINED);
        EXPECT_NE(f.status(1), G_NOT_CONSISTENT);
    }
    EXPECT_NE(f.status(1), G_FIXED);
}

// --- options: which item moves -------------------------------------------------------

struct MoveCase {
    const char* name;
    std::vector<std::string> answers;
    int moved, held; // curves
};

TEST(AddConstraint, TheFirstItemMovesAndTheSecondIsHeld)
{
    const MoveCase cases[] = {
        {"radius", {"Radius", "$4", "$5", "", ""}, 4, 5},
        {"radius the other way", {"Radius", "$5", "$4", "", ""}, 5, 4},
        {"parallel", {"PAr", "$2", "$0", "", ""}, 2, 0},
        {"perpendicular", {"PErp", "$2", "$1", "", ""}, 2, 1},
        {"tangent", {"Tan", "$4", "$5", "", ""}, 4, 5},
        {"x value", {"XValue", "$4", "$5", "", ""}, 4, 5},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddConFixture f;
        f.make();
        const std::vector<double> moved = f.shape(c.moved), held = f.shape(c.held);
        const int before = f.constraintCount();
        f.run(c.answers);
        EXPECT_EQ(f.constraintCount(), before + 1) << TsRnOutput::instance().text();
        EXPECT_TRUE(AddConFixture::same(f.shape(c.held), held)) << TsRnOutput::instance().text();
        EXPECT_FALSE(AddConFixture::same(f.shape(c.moved), moved));
        if (std::string(c.name).rfind("radius", 0) == 0)
            EXPECT_NEAR(f.radius(c.moved), f.radius(c.held), 1e-9);
    }
}

TEST(AddConstraint, EqualLengthHoldsNeitherLine)
{
    struct Case {
        const char* name;
        int first, second; // curves
    } const cases[] = {
        {"Length on opposite sides", 3, 1},               // left 22, right 20
        {"Length on two sides sharing an end", 0, 3},     // bottom 40, left 22 at (0, 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddConFixture f;
        f.make();
        const auto length = [&f](int curve) { return f.start(curve).distanceTo(f.end(curve)); };
        const double a0 = length(c.first), b0 = length(c.second);
        const int before = f.constraintCount();
        f.run({"Length", "$" + std::to_string(c.first), "$" + std::to_string(c.second), "", ""});
        EXPECT_EQ(f.constraintCount(), before + 1) << TsRnOutput::instance().text();
        EXPECT_FALSE(f.said("cannot be added")) << TsRnOutput::instance().text();
        // With nothing held both change.
        const double a = length(c.first), b = length(c.second);
        EXPECT_NEAR(a, b, 1e-6) << TsRnOutput::instance().text();
        EXPECT_GT(std::fabs(a - a0), 1e-3);
        EXPECT_GT(std::fabs(b - b0), 1e-3);
    }
}

// --- refusals leave nothing ------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::vector<std::string> setup, answers;
    const char* told;
};

TEST(AddConstraint, ARefusedPassLeavesNoConstraintInTheDrawing)
{
    const RefusalCase cases[] = {
        {"fix on fixed geometry", {"Fix", "10,15", "", ""}, {"Fix", "10,15", "", ""}, "Existing dimensions, constraints"},
        {"a fixed first item", {"Fix", "10,15", "", ""}, {"Radius", "$4", "$5", "", ""}, "Existing dimensions"},
        {"a repeat", {"Hor", "$0", "", ""}, {"Hor", "$0", "", ""}, "already exists"},
        {"a contradiction", {"Hor", "$2", "", ""}, {"Ver", "$2", "", ""}, "Existing dimensions"},
        {"the same line twice", {}, {"PAr", "$0", "$0", "", ""}, "selected twice"},
        {"tangent between two lines", {}, {"Tan", "$0", "$1", "^C"}, "Valid type(s): Circle or Ellipse."},
        {"a pick of nothing", {}, {"Hor", "5,30", "^C"}, "No object selected. Please try again."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddConFixture f;
        f.make();
        if (!c.setup.empty())
            f.run(c.setup);
        ASSERT_FALSE(f.said("cannot")) << TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
        const int before = f.constraintCount();
        const std::size_t objects = f.db->numObjects();
        std::vector<std::vector<double>> shapes;
        for (int k = 0; k < 6; ++k)
            shapes.push_back(f.shape(k));
        f.run(c.answers);
        EXPECT_TRUE(f.said(c.told)) << TsRnOutput::instance().text();
        EXPECT_EQ(f.constraintCount(), before);
        EXPECT_EQ(f.db->numObjects(), objects);
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(AddConFixture::same(f.shape(k), shapes[k])) << k;
    }
}

// --- the mirror line's colour ------------------------------------------------------------

TEST(GeometryHighlight, TheCurveGetsItsColourBackOnEveryWayOut)
{
    AddConFixture f;
    f.make();
    auto colour = [&] {
        DbRef<TsDbEntity> e(f.curves[3], TsDb::kForRead);
        return e->colorIndex();
    };
    const short own = colour();
    ASSERT_NE(own, GeometryHighlight::gripColor());
    {
        GeometryHighlight h;
        h.setEnabled(true);
        h.set(f.node(3));
        EXPECT_EQ(colour(), GeometryHighlight::gripColor());
        h.unhighlight();
        EXPECT_EQ(colour(), own);
        h.highlight();
        EXPECT_EQ(colour(), GeometryHighlight::gripColor());
    } // destroyed while highlighted
    EXPECT_EQ(colour(), own);
    {
        GeometryHighlight h; // not enabled: never coloured
        h.set(f.node(3));
        EXPECT_EQ(colour(), own);
    }
    // The command cancelled at the mirrored-item prompt with a line remembered.
    f.run({"Mir", "$3", "^C"});
    EXPECT_EQ(colour(), own);
}

// --- mirror ----------------------------------------------------------------------------

TEST(AddConstraint, TwoCirclesMirrorAboutALineAndTheSecondCurveIsOfTheFirstsKind)
{
    {
        // The circle of radius 5 at 10,10 mirrored onto the one of radius 4 at
        // 30,10 about the right side (x 40): it moves to 50,10 and takes radius 4.
        AddConFixture f;
        f.make();
        const std::vector<double> line = f.shape(1), held = f.shape(5);
        const int before = f.constraintCount();
        f.run({"Mir", "$1", "$4", "$5", ""});
        EXPECT_TRUE(f.said("Select second circle: ")) << TsRnOutput::instance().text();
        EXPECT_EQ(f.constraintCount(), before + 1) << TsRnOutput::instance().text();
        EXPECT_TRUE(AddConFixture::same(f.shape(1), line));
        EXPECT_TRUE(AddConFixture::same(f.shape(5), held));
        EXPECT_TRUE(AddConFixture::same(f.shape(4), {50, 10, 4})) << f.shape(4)[0] << "," << f.shape(4)[1];
    }
    {
        // A line first: the second pick takes lines only; the mirror line itself is
        // no mirrored item.
        AddConFixture f;
        f.make();
        const int before = f.constraintCount();
        f.run({"Mir", "$1", "$0", "$4", "^C"});
        EXPECT_TRUE(f.said("Select second line: ")) << TsRnOutput::instance().text();
        EXPECT_TRUE(f.said("Valid type(s): Line.")) << TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
        f.run({"Mir", "$1", "$1", "$3", "", ""});
        EXPECT_TRUE(f.said("selected twice")) << TsRnOutput::instance().text();
        EXPECT_EQ(f.constraintCount(), before);
    }
}

// --- the sketch both items lie in --------------------------------------------------------

TEST(CommonSketch, TwoItemsShareOneSketchOrNothingIsMade)
{
    AddConFixture f;
    f.make();
    // A triangle beside the plate: a second sketch.
    std::vector<TsDbObjectId> triangle;
    const TsGePoint3d t[] = {{60, 0, 0}, {80, 0, 0}, {70, 15, 0}};
    for (int k = 0; k < 3; ++k)
        triangle.push_back(f.addCurve(new TsDbLine(t[k], t[(k + 1) % 3])));
    DbRef<TsFwClosedProfile2d> other;
    ASSERT_EQ(makeSketchFromCurves(triangle, other), Fw::eOk) << TsRnOutput::instance().text();
    const DbRef<TsFwProfile2d> a(f.sketch.id()), b(other.id()), none;
    auto groupOf = [](const DbRef<TsFwProfile2d>& p) {
        DbRef<TsFwProfile2d> s(p.id(), TsDb::kForRead);
        return s->refConstraintGroup().id();
    };
    const struct {
        const char* name;
        DbRef<TsFwProfile2d> p1, p2;
        TsDbObjectId sketch; // the common sketch, null for none
    } cases[] = {
        {"one sketch", a, a, a.id()},
        {"the second of a model item", a, none, a.id()},
        {"the first of a model item", none, b, b.id()},
        {"two sketches", a, b, TsDbObjectId()},
        {"no sketch", none, none, TsDbObjectId()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TsRnOutput::instance().clear();
        DbRef<TsFwConstraintGroup> group;
        EXPECT_EQ(findCommonConstraintGroup(c.p1, c.p2, group), c.sketch.isNull() ? 0 : 1);
        EXPECT_EQ(group.id(), c.sketch.isNull() ? TsDbObjectId() : groupOf(DbRef<TsFwProfile2d>(c.sketch)));
        EXPECT_EQ(f.said("not in one sketch"), c.sketch.isNull());
        EXPECT_EQ(getCommonSketchOfProfiles(c.p1, c.p2).id(), c.sketch);
        // Beside no sketched work point the point options' variant agrees, but
        // tells two sketches apart as "different sketches".
        TsRnOutput::instance().clear();
        EXPECT_EQ(findCommonConstraintGroupWithWorkPoint(c.p1, c.p2, DbRef<TsFwWorkPointSketch>(), group),
                  c.sketch.isNull() ? 0 : 1);
        EXPECT_EQ(group.id(), c.sketch.isNull() ? TsDbObjectId() : groupOf(DbRef<TsFwProfile2d>(c.sketch)));
        if (!c.p1.isNull() && !c.p2.isNull() && c.sketch.isNull())
            EXPECT_TRUE(f.said("different sketches"));
        EXPECT_EQ(getCommonProfile(c.p1, c.p2, DbRef<TsFwWorkPointSketch>()).id(), c.sketch);
    }
    // The command: lines of the two sketches make nothing and the option is asked again.
    TsRnOutput::instance().clear();
    const int before = f.constraintCount();
    const std::size_t objects = f.db->numObjects();
    f.run({"PAr", f.handle(0), triangle[0].handle().toString(), "", ""});
    EXPECT_TRUE(f.said("not in one sketch")) << TsRnOutput::instance().text();
    EXPECT_EQ(f.constraintCount(), before);
    EXPECT_EQ(f.db->numObjects(), objects);
}

// --- kinds other modules may ask for ---------------------------------------------------

TEST(AddConstraint, CreateConstraintOfNoKindMakesNothing)
{
    AddConFixture f;
    f.make();
    DbRefTsMeValArray<TsMeObject> objects;
    for (int kind : {0, 14, 17, -1}) {
        SCOPED_TRACE(kind);
        TsRnInput::instance().push(f.handle(0));
        const int before = f.constraintCount();
        EXPECT_EQ(createConstraint(kind, objects), Fw::eOk);
        EXPECT_EQ(f.constraintCount(), before);
        // Nothing was asked: the answer waits unread.
        EXPECT_TRUE(TsRnOutput::instance().text().empty()) << TsRnOutput::instance().text();
        TsRnInput::instance().clear();
    }
    // Outside the command no pass is taken back: the completion itself erases
    // the node of a refused fix.
    int fix = kConstraintFix;
    TsRnInput::instance().push("10,15");
    ASSERT_EQ(createConstraint(fix, objects), Fw::eOk) << TsRnOutput::instance().text();
    const std::size_t objectsAfterFix = f.db->numObjects();
    const int fixed = f.constraintCount();
    TsRnOutput::instance().clear();
    TsRnInput::instance().push("10,15");
    EXPECT_EQ(createConstraint(fix, objects), Fw::eInconsistent);
    EXPECT_TRUE(f.said("Existing dimensions")) << TsRnOutput::instance().text();
    EXPECT_EQ(f.constraintCount(), fixed);
    EXPECT_EQ(f.db->numObjects(), objectsAfterFix);
    TsRnInput::instance().clear();
    int hor = kConstraintHorizontal;
    const int before = f.constraintCount();
    TsRnInput::instance().push(f.handle(0));
    EXPECT_EQ(createConstraint(hor, objects), Fw::eOk);
    EXPECT_EQ(f.constraintCount(), before + 1) << TsRnOutput::instance().text();
}

} // namespace

namespace {

TEST(ValidItemTypes, TheAllowedKindsAreNamedAsAList)
{
    const struct {
        int mask;
        const char* text;
    } cases[] = {
        {1, "Line."},
        {7, "Line, Circle or Ellipse."},
        {3, "Line or Circle."},
        {16, "Point."},
        {112, "Point, DatumPoint or WorkPoint."},
        {263, "Line, Circle or Ellipse."}, // 256 names nothing
        {128 | 8, "Spline."},
        {127, "Line, Circle, Ellipse, Spline, Point, DatumPoint or WorkPoint."},
        {0, "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(validItemTypesText(c.mask), c.text);
    }
}

} // namespace

#include "sketch/commands/FwConstraintItemPick.h"
#include "sketch/commands/FwParametricDimension.h"

#include <tsdb/entities/TsDbDimension.h>

namespace {

// --- the item pick of every constraining command ---------------------------------------

struct ItemPick {
    Fw::Status status = Fw::eOk;
    DbRef<TsFwConstrainedGeometry> geometry;
    DbRef<TsFwProfile2d> profile;
    int kind = -1;
    int index = -1;
};

ItemPick pickItem(AddConFixture& f, int mask, const std::vector<std::string>& answers, int allowEmpty = 0,
                  int dimensions = 0)
{
    for (const std::string& a : answers)
        TsRnInput::instance().push(a.size() == 2 && a[0] == '$' ? f.handle(a[1] - '0') : a);
    ItemPick out;
    TsFwPickList picks;
    DbRef<TsFwWorkPointSketch> workPoint;
    FwModelEdgeRep edge;
    out.status = fwGetItemForAddConstraint("Select item: ", mask, picks, DbRef<TsFwPart>(f.part), out.profile,
                                           workPoint, 1, &out.geometry, &edge, nullptr, &out.kind, &out.index,
                                           allowEmpty, dimensions, 0, nullptr, nullptr, nullptr);
    TsRnInput::instance().clear();
    return out;
}

TEST(ConstraintItemPick, OnlyAllowedKindsAreTakenAndEveryRefusalIsTold)
{
    const struct {
        const char* name;
        int mask;
        std::vector<std::string> answers;
        int allowEmpty;
        Fw::Status status;
        int curve; // the node found: a curve, -1 none, -2 the centre point of curve 4
        int kind;
        const char* told;
    } rows[] = {
        {"a line", 1, {"$0"}, 0, Fw::eOk, 0, 1, nullptr},
        {"a circle", 7, {"$4"}, 0, Fw::eOk, 4, 2, nullptr},
        {"a circle where lines only", 1, {"$4", "^C"}, 0, Fw::eCancelled, -1, -1, "Valid type(s): Line."},
        {"a line where curves", 6, {"$0", "$5"}, 0, Fw::eOk, 5, 2, "Valid type(s): Circle or Ellipse."},
        {"nothing picked", 1, {"100,100", "^C"}, 0, Fw::eCancelled, -1, -1, "No object selected."},
        {"nothing, empty allowed", 1, {"100,100"}, 1, Fw::eOk, -1, -1, nullptr},
        {"Enter", 1, {""}, 0, Fw::eNoInput, -1, -1, nullptr},
        {"a curve's centre as a point", 16, {"10,10"}, 0, Fw::eOk, -2, 16, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        AddConFixture f;
        f.make();
        const ItemPick got = pickItem(f, r.mask, r.answers, r.allowEmpty);
        EXPECT_EQ(got.status, r.status) << TsRnOutput::instance().text();
        EXPECT_EQ(got.kind, r.kind);
        if (r.curve >= 0) {
            EXPECT_EQ(got.geometry.id(), f.node(r.curve).id());
            EXPECT_EQ(got.profile.id(), f.sketch.id());
        } else if (r.curve == -2) {
            DbRef<TsFwConstrainedPoint> p(got.geometry.id(), TsDb::kForRead);
            ASSERT_TRUE(p.isOpen());
            EXPECT_NEAR(TsGePoint3d(p->thePoint()).distanceTo(TsGePoint3d(10, 10, 0)), 0, 1e-9);
            EXPECT_EQ(got.profile.id(), f.sketch.id());
        } else {
            EXPECT_TRUE(got.geometry.isNull());
        }
        if (r.told != nullptr)
            EXPECT_TRUE(f.said(r.told)) << TsRnOutput::instance().text();
    }
}

// A pick function fills the list; its nonzero answer ends the pick untouched.
TEST(ConstraintItemPick, APickFunctionAnsweringNonzeroEndsThePick)
{
    AddConFixture f;
    f.make();
    struct Data {
        int calls = 0;
        int answer = 0;
        TsDbObjectId entity;
    } data;
    const auto fill = [](TsFwPickList& picks, void* d) {
        auto* data = static_cast<Data*>(d);
        ++data->calls;
        TsFwPickInfo record;
        record.entity = data->entity;
        record.path = {data->entity};
        picks.records.push_back(record);
        return data->answer;
    };
    for (int answer : {0, 3}) {
        SCOPED_TRACE(answer);
        data = Data();
        data.answer = answer;
        data.entity = f.curves[2];
        TsFwPickList picks;
        DbRef<TsFwProfile2d> profile(f.sketch.id());
        DbRef<TsFwWorkPointSketch> workPoint;
        DbRef<TsFwConstrainedGeometry> geometry;
        int kind = -1, result = -1;
        EXPECT_EQ(fwGetItemForAddConstraint(nullptr, 1, picks, DbRef<TsFwPart>(f.part), profile, workPoint, 0, &geometry,
                                            nullptr, nullptr, &kind, nullptr, 0, 0, 0, fill, &result, &data),
                  Fw::eOk);
        EXPECT_EQ(data.calls, 1);
        EXPECT_EQ(result, answer);
        EXPECT_EQ(geometry.id(), answer == 0 ? f.node(2).id() : TsDbObjectId());
        EXPECT_EQ(kind, answer == 0 ? 1 : -1);
        EXPECT_EQ(profile.id(), answer == 0 ? f.sketch.id() : TsDbObjectId());
    }
}

// A sketch dimension counts as the pick's last entry: its constraint node.
TEST(ConstraintItemPick, ADimensionOfTheSketchIsItsConstraintNode)
{
    AddConFixture f;
    f.make();
    // The plate's width between its left and right sides, 40.
    for (const std::string& a : {f.handle(3), f.handle(1), std::string("20,-5"), std::string("40"), std::string("")})
        TsRnInput::instance().push(a);
    ASSERT_EQ(addParametricDimensions(), Fw::eOk) << TsRnOutput::instance().text();
    TsRnInput::instance().clear();
    TsDbObjectId dimension;
    {
        DbRef<TsDbBlockTableRecord> ms(f.db->modelSpaceId(), TsDb::kForRead);
        for (const TsDbObjectId& id : ms->entityIds())
            if (TsDbDimension::cast(tsmePeekObject(id)) != nullptr)
                dimension = id;
    }
    ASSERT_FALSE(dimension.isNull());
    DbRef<TsFwGeomConstraint> node;
    {
        DbRef<TsFwConstraintGroup> g(f.group().id(), TsDb::kForRead);
        node = g->refFindConstraint(dimension);
    }
    ASSERT_FALSE(node.isNull());
    const std::string handle = dimension.handle().toString();
    TsRnOutput::instance().clear();
    ItemPick got = pickItem(f, 128 | 1, {handle}, 0, 1);
    EXPECT_EQ(got.status, Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_EQ(got.kind, 128);
    EXPECT_EQ(got.geometry.id(), node.id());
    EXPECT_EQ(got.profile.id(), f.sketch.id());
    // Not allowed: a kind not taken, told with the kinds that are.
    TsRnOutput::instance().clear();
    got = pickItem(f, 1, {handle, "^C"}, 0, 1);
    EXPECT_EQ(got.status, Fw::eCancelled);
    EXPECT_TRUE(f.said("Valid type(s): Line.")) << TsRnOutput::instance().text();
    // Without dimensions the pick finds no sketch at all.
    TsRnOutput::instance().clear();
    got = pickItem(f, 128, {handle, "^C"});
    EXPECT_EQ(got.status, Fw::eCancelled);
    EXPECT_TRUE(f.said("cannot be added with this selection")) << TsRnOutput::instance().text();
}

} // namespace

namespace {

// --- the pass's write-back ---------------------------------------------------------------

// A staircase of n lines (n even), each 0.2 off horizontal or vertical, whose
// last two lines close the loop, as one sketch whose shared ends are joined.
struct ChainFixture : AddConFixture {
    explicit ChainFixture(int n)
    {
        TsGePoint3d at(0, 0, 0);
        for (int k = 0; k < n; ++k) {
            TsGePoint3d next = k % 2 == 0 ? at + TsGeVector3d(10, 0.2, 0) : at + TsGeVector3d(0.2, 10, 0);
            if (k == n - 2)
                next = TsGePoint3d(0.2, at.y + 0.2, 0);
            if (k == n - 1)
                next = TsGePoint3d(0, 0, 0);
            addCurve(new TsDbLine(at, next));
            at = next;
        }
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk) << TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
    }
    // Horizontal on even lines, vertical on odd ones; the members the write-back visited.
    int pass(int k)
    {
        int kind = k % 2 == 0 ? kConstraintHorizontal : kConstraintVertical;
        DbRefTsMeValArray<TsMeObject> objects;
        TsRnInput::instance().push(handle(k));
        EXPECT_EQ(createConstraint(kind, objects), Fw::eOk);
        TsRnInput::instance().clear();
        TsRnOutput::instance().clear();
        return DbRef<TsFwConstraintGroup>(group().id(), TsDb::kForRead)->lastWriteBackVisits();
    }
    std::vector<TsGePoint3d> ends() const
    {
        std::vector<TsGePoint3d> out;
        for (int k = 0; k < static_cast<int>(curves.size()); ++k) {
            out.push_back(start(k));
            out.push_back(end(k));
        }
        return out;
    }
    // Each constrained line is level or plumb in the drawing and every shared
    // end is one point there: what the solve moved was written, ends included.
    void expectDrawingSolved(int constrained) const
    {
        for (int k = 0; k < constrained; ++k) {
            const TsGeVector3d d = end(k) - start(k);
            EXPECT_NEAR(k % 2 == 0 ? d.y : d.x, 0.0, 1e-9) << "line " << k;
        }
        for (int k = 0; k + 1 < static_cast<int>(curves.size()); ++k)
            EXPECT_LT(end(k).distanceTo(start(k + 1)), 1e-9) << "joint " << k;
    }
};

// After the first pass a pass visits what its solve moved and what that
// carries, however long the chain: no more for 80 lines than for 8.
TEST(AddConstraint, APassWritesBackWhatItMovedNotTheWholeSketch)
{
    for (int n : {8, 80}) {
        SCOPED_TRACE(n);
        ChainFixture f(n);
        const int members = DbRef<TsFwConstraintGroup>(f.group().id(), TsDb::kForRead)->getGraphNodes().length();
        EXPECT_GT(members, 3 * n); // every line, end and joint
        for (int k = 0; k < 6; ++k) {
            EXPECT_LE(f.pass(k), 40) << "pass " << k;
            f.expectDrawingSolved(k + 1);
        }
    }
}

// Undo and redo across passes that wrote back only what moved give back the
// drawing of each step exactly; a pass after them writes what it moves.
TEST(AddConstraint, UndoAndRedoAcrossPassesThatWroteOnlyWhatMoved)
{
    ChainFixture f(12);
    f.pass(0);
    f.db->clearUndo();
    f.db->beginUndoStep();
    f.pass(1);
    f.db->endUndoStep();
    const std::vector<TsGePoint3d> afterOne = f.ends();
    f.db->beginUndoStep();
    f.pass(2);
    f.db->endUndoStep();
    const std::vector<TsGePoint3d> afterTwo = f.ends();
    ASSERT_NE(afterOne, afterTwo);

    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(f.ends(), afterOne);
    ASSERT_EQ(f.db->redo(), Tsrn::eOk);
    EXPECT_EQ(f.ends(), afterTwo);
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(f.ends(), afterOne);
    // The group read back from the undo record: the next pass writes all it must.
    f.db->beginUndoStep();
    f.pass(3);
    f.db->endUndoStep();
    f.expectDrawingSolved(2);
    const TsGeVector3d third = f.end(3) - f.start(3);
    EXPECT_NEAR(third.x, 0.0, 1e-9);
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(f.ends(), afterOne);
}


// A host line edited after passes that wrote only what moved: the sketch's
// reaction carries the joint to the next line, and the pass after it writes
// what it moves.
TEST(AddConstraint, AHostEditAfterThePassesIsFollowedAndTheNextPassWrites)
{
    ChainFixture f(12);
    for (int k = 0; k < 3; ++k)
        f.pass(k);
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(f.db);
    ASSERT_NE(mgr, nullptr);
    const TsGePoint3d moved = f.end(5) + TsGeVector3d(0.5, 0.3, 0);
    mgr->openTransaction();
    {
        DbRef<TsDbLine> l(f.curves[5], TsDb::kForWrite);
        l->setEndPoint(moved);
    }
    mgr->closeTransaction();
    EXPECT_LT(f.start(6).distanceTo(f.end(5)), 1e-9);
    f.pass(3);
    f.expectDrawingSolved(4);
}

} // namespace
