// Steps of the parametric dimension command: why a dimension was refused, the
// question about suppressed constraints, which model states let a sketch take a
// dimension, the sketch dimension behind a host dimension, reading host dimensions
// back, the ellipse's quadrant pick and the running snaps while picking.
#include "PartTestSupport.h"
#include "SketchFixture.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStateFeatureDeleted.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "depmgr/TsFwDepMgrStateSketchModified.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/commands/FwConstraintAddErrors.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwDimInfoReaders.h"
#include "sketch/commands/FwDimUcs.h"
#include "sketch/commands/FwDimValueText.h"

#include <kd/TsKdService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <cmath>

// Adds only constructors and its own runtime class to TsFwConstrainedSketch. DimStepsFixture calls
// desc() and rebuilds the class hierarchy before it creates the first one.
class DimStepsTestSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(DimStepsTestSketch);

public:
    DimStepsTestSketch() = default;
    DimStepsTestSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
};
TSRX_DXF_DEFINE_MEMBERS(DimStepsTestSketch, TsFwConstrainedSketch, 25, 0, 0, "FWDIMSTEPSTESTSKETCH", "FwSketchTests");

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;

// Searches all the text printed since the last clear(), so a check for a new message means
// something only if the output was cleared before the call under test.
bool said(const char* piece) { return TsRnOutput::instance().text().find(piece) != std::string::npos; }

// The value is narrowed to a short, the type these variables are set with. ASSERT_EQ leaves only
// this helper: after a failed set the calling test is marked failed but runs on.
void setShort(const char* name, int value)
{
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    rb.resval.rint = static_cast<short>(value);
    ASSERT_EQ(tsedSetVar(name, &rb), TSRT_NORM) << name;
}

int getShort(const char* name)
{
    resbuf rb{};
    EXPECT_EQ(tsedGetVar(name, &rb), TSRT_NORM);
    return rb.resval.rint;
}

// A part with a sketch of two points a and b, a horizontal distance between them
// driven by d0 and shown by a host dimension bound to it.
struct DimStepsFixture : PartFixture {
    // Ids rather than open pointers: the constructor closes the objects behind them, so a test can
    // open each one again in the mode it needs.
    TsDbObjectId group, sketch, constraint, hostDim;
    GeomRef a, b;
    DbRef<TsFwParam> param;

    // Builds from the bottom up, because each step needs the ids of earlier ones: plane and
    // constraint group, the sketch on them, the two points, the parameter, the host dimension and
    // last the constraint that ties parameter, dimension and points together.
    DimStepsFixture()
    {
        // The comma expression runs its calls from left to right and yields true. Being a static
        // initialiser it runs once per process, however many fixtures are made. The hierarchy is
        // built last, after both test classes have been touched.
        static const bool registered =
            (DimStepsTestSketch::desc(), TestSketchPoint::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        const TsDbObjectId plane = addFeature(p, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        sketch = addFeature(new DimStepsTestSketch(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group)),
                            "Sketch1");
        // The offsets 3 and 1 differ on purpose: the horizontal, vertical and straight distances
        // become 3, 1 and the root of 10, so a reader that takes the wrong one is caught.
        a = addPoint(0, 0);
        b = addPoint(3, 1);
        // The parameter says 5 while the points lie 3 apart in x.
        // HostDimensionsAreReadBackThroughAMatrix still expects 3, which shows that the readers
        // take the drawn dimension and not the parameter.
        EXPECT_EQ(makeLinearDimensionParam(param, DbRef<TsFwPart>(part), "5"), Fw::eOk);
        // Makes the parameter a predecessor of the sketch. suppressParameter() depends on this
        // link: it flags the parameter, and the sketch is then expected to ask its question.
        with<TsFwConstrainedSketch>(
            sketch, [&](TsFwConstrainedSketch* s) { return s->connectDepNode(DbRef__TsFwDepNode(param.id())); });
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        auto* d = new TsDbRotatedDimension;
        d->setXLine1Point(TsGePoint3d(0, 0, 0));
        d->setXLine2Point(TsGePoint3d(3, 1, 0));
        d->setDimLinePoint(TsGePoint3d(0, -2, 0));
        // hostDim gets its id here, and the dimension stays open after the block record is closed,
        // because addParameterData still needs the pointer.
        ms->appendTsDbEntity(hostDim, d);
        ms->close();
        EXPECT_EQ(addParameterData(part, param, d), Fw::eOk);
        d->close();
        // The constraint refers to its host dimension by entity name, not by id, so the name has
        // to be fetched after the dimension was appended.
        TdsName name = {0, 0};
        tsdbGetTdsName(name, hostDim);
        constraint = constrain(new TsFwHorizontalDistanceConstr(param, name), a, b);
        // Drops whatever the setup printed, so a test starts with an empty text.
        TsRnOutput::instance().clear();
    }
    // A sketch point is two database objects: the TestSketchPoint holding the coordinates and a
    // TsFwConstrainedPoint node referring to it. Only the node joins the group, and the returned
    // reference is to the node.
    GeomRef addPoint(double x, double y)
    {
        auto* p = new TestSketchPoint;
        p->mPoint = TsGePoint3d(x, y, 0);
        TsDbObjectId rid, nid;
        db->addTsDbObject(rid, p);
        p->close();
        auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db->addTsDbObject(nid, n);
        n->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(GeomRef(nid)), Fw::eOk);
        return GeomRef(nid);
    }
    // Hands the constraint to the database and closes it, so the caller must not use the pointer
    // afterwards. Leave g2 out for a constraint on a single geometry. The id comes back even when
    // the check fails; the failure shows only as a failed expectation.
    TsDbObjectId constrain(TsFwGeomConstraint* c, const GeomRef& g1, const GeomRef& g2 = GeomRef())
    {
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        EXPECT_EQ(
            checkAndAddConstraint(DbRef<TsFwGeomConstraint>(id), g1, g2, DbRef<TsFwConstraintGroup>(group), 1, 1, 1),
            Fw::eOk);
        return id;
    }
    // d0, a predecessor of the sketch, suppressed (or not).
    void suppressParameter(bool on)
    {
        // Sets the flag bit directly on the node, without updating the model. The
        // sketch-of-interest test uses the same bit, 0x800, to suppress whole sketches.
        DbRef<TsMeDGrNode> n(param.id(), TsDb::kForWrite);
        ASSERT_TRUE(n.isOpen());
        if (on)
            n->setFlagBitOn(0x800);
        else
            n->setFlagBitOff(0x800);
    }
    // Appends to model space and closes the entity. Anything that has to be set through the
    // pointer, such as an ordinate's origin, must be set before this call.
    TsDbObjectId addEntity(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        ms->close();
        e->close();
        return id;
    }
    // Reads the entity back from the database by name and returns its result buffers, the form the
    // extract...DimInfo readers take.
    static ResBufList dataOf(const TsDbObjectId& id)
    {
        TdsName name{0, 0};
        tsdbGetTdsName(name, id);
        return ResBufList(name);
    }
};
} // namespace

// The isDimension flag chooses between two wordings for 5036, 5038 and 5063, while 5007 reads the
// same for both. The statuses with a null text, 0 among them, must print nothing at all.
TEST(DimCommandSteps, ARefusedConstraintOrDimensionIsToldByItsStatus)
{
    DimStepsFixture f;
    struct Case {
        int status, isDimension;
        const char* text; // nullptr: nothing is printed
    } const cases[] = {
        {5036, 1, "Adding this dimension would overconstrain the sketch."},
        {5036, 0, "This constraint cannot be added. Existing dimensions"},
        {5038, 1, "Adding this dimension would result in an inconsistent sketch."},
        {5038, 0, "This constraint cannot be added. Existing dimensions"},
        {5063, 1, "This dimension already exists."},
        {5063, 0, "This constraint already exists."},
        {5007, 1, "Adding constraint would cause cyclic dependency."},
        {5007, 0, "Adding constraint would cause cyclic dependency."},
        {5037, 1, nullptr},
        {5000, 1, nullptr},
        {5014, 0, nullptr},
        {0, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, the message of an earlier case could satisfy said() or spoil the check for
        // an empty text.
        TsRnOutput::instance().clear();
        reportConstraintAddError(static_cast<Fw::Status>(c.status), c.isDimension);
        if (c.text == nullptr)
            EXPECT_EQ(TsRnOutput::instance().text(), "") << c.status;
        else
            EXPECT_TRUE(said(c.text)) << c.status << ": " << TsRnOutput::instance().text();
    }
}

// The question depends on three things: a suppressed predecessor of the sketch, CMDDIA for box or
// command line, and EXPERT to silence it. Answers are queued before each call because the call
// itself consumes them.
TEST(DimCommandSteps, ASketchWithSuppressedConstraintsAsksBeforeItIsChanged)
{
    DimStepsFixture f;
    const DbRef<TsFwConstrainedSketch> sketch(f.sketch);
    // Nothing suppressed: no question.
    EXPECT_EQ(suppressedSketchConstraintsBeDamned(sketch, 1), Fw::eOk);
    EXPECT_FALSE(said("suppressed constraints"));
    f.suppressParameter(true);
    // In a box (CMDDIA 1): Cancel declines, OK goes on.
    setShort("CMDDIA", 1);
    TsRnInput::instance().pushMessageBoxAnswer("CANCEL");
    EXPECT_EQ(suppressedSketchConstraintsBeDamned(sketch, 1), Fw::eCancelled);
    TsRnInput::instance().pushMessageBoxAnswer("OK");
    EXPECT_EQ(suppressedSketchConstraintsBeDamned(sketch, 0), Fw::eOk);
    EXPECT_TRUE(said("Deleting contraints could cause"));
    // On the command line (CMDDIA 0): no declines.
    setShort("CMDDIA", 0);
    TsRnInput::instance().push("N");
    EXPECT_EQ(suppressedSketchConstraintsBeDamned(sketch, 1), Fw::eCancelled);
    TsRnInput::instance().clear();
    // EXPERT 2 never asks.
    setShort("EXPERT", 2);
    // The parameter is still suppressed and no answer is queued, so eOk here can come only from
    // EXPERT.
    EXPECT_EQ(suppressedSketchConstraintsBeDamned(sketch, 1), Fw::eOk);
    // Puts both variables to 0 and 1 and empties the queue, so that nothing set here reaches a
    // later test.
    setShort("EXPERT", 0);
    setShort("CMDDIA", 1);
    TsRnInput::instance().clear();
}

// The sketch id passed is null throughout, so each answer comes from the kind of state alone and
// not from a particular sketch.
TEST(DimCommandSteps, OnlyStatesThatLetASketchBeEditedTakeADimension)
{
    struct Case {
        TsFwDepMgrState* state;
        int allowed;
    } cases[] = {
        {new TsFwDepMgrStateStable, 1},
        {new TsFwDepMgrStateEdited, 1},
        {new TsFwDepMgrStateShellEdited, 0},
        {new TsFwDepMgrStateFeatureDeleted, 0},
    };
    // The table owns its states. The check is an EXPECT, which does not leave the loop on failure,
    // so the delete is still reached.
    for (const Case& c : cases) {
        EXPECT_EQ(c.state->allowableSketch(TsDbObjectId()), c.allowed) << int(c.state->type());
        delete c.state;
    }
    // A decorator answers as the state it wraps, except the invalid part instance.
    TsFwDepMgrStateStable stable;
    TsFwDepMgrStateShellEdited shell;
    TsFwDepMgrStateSketchModified modified;
    // The same decorator is pointed at two states in turn: over the stable one it answers 1, over
    // the shell-edited one 0.
    ASSERT_EQ(modified.nextState(&stable), Fw::eOk);
    EXPECT_EQ(modified.allowableSketch(TsDbObjectId()), 1);
    ASSERT_EQ(modified.nextState(&shell), Fw::eOk);
    EXPECT_EQ(modified.allowableSketch(TsDbObjectId()), 0);
    TsFwDepMgrStatePartInstInvalid invalid;
    // The wrapped state would answer 1 by itself, so the 0 expected next comes from the decorator.
    ASSERT_EQ(invalid.nextState(&stable), Fw::eOk);
    EXPECT_EQ(invalid.allowableSketch(TsDbObjectId()), 0);
    // The wrapped states are locals. Detaching them leaves neither decorator holding a pointer to
    // a stack object when it is destroyed.
    ASSERT_EQ(modified.nextState(nullptr), Fw::eOk);
    ASSERT_EQ(invalid.nextState(nullptr), Fw::eOk);
}

// Follows one sketch through three model conditions: freshly added, settled, and with an unrelated
// node added after it. The last shows that the sketch can be refused although nothing in it
// changed.
TEST(DimCommandSteps, ASketchTakesADimensionOnlyWhenTheModelStateLetsItBeEdited)
{
    DimStepsFixture f;
    // The sketch was just added (Behind, waiting for its first update): it may be edited.
    EXPECT_EQ(checkSketchForDimension(f.sketch, 85), FwSketchCheck::Ok);
    f.settle();
    EXPECT_EQ(checkSketchForDimension(f.sketch, 85), FwSketchCheck::Ok);
    // Another node added since: the model is behind on it, and the sketch waits.
    f.addNode();
    EXPECT_EQ(checkSketchForDimension(f.sketch, 83), FwSketchCheck::Refused);
    EXPECT_TRUE(said("You can only edit sketches consumed by the feature you are editing."));
}

TEST(DimCommandSteps, AHostDimensionLeadsToItsConstraintAndTheGeometryItConnects)
{
    DimStepsFixture f;
    TsDbObjectId sketch, constraint;
    std::vector<TsDbObjectId> connected;
    // An ASSERT, since the checks below use what the call fills in. The connected nodes come in
    // the order they were given to constrain(), a before b.
    ASSERT_TRUE(findDimensionConstraint(DbRef<TsFwPart>(f.part), f.hostDim, sketch, constraint, connected));
    EXPECT_EQ(sketch, f.sketch);
    EXPECT_EQ(constraint, f.constraint);
    ASSERT_EQ(connected.size(), 2u);
    EXPECT_EQ(connected[0], f.a.id());
    EXPECT_EQ(connected[1], f.b.id());
    // A host dimension of no sketch.
    const TsDbObjectId loose =
        f.addEntity(new TsDbAlignedDimension(TsGePoint3d(), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0)));
    // The output variables still hold the first search's results, so only the return value is
    // checked.
    EXPECT_FALSE(findDimensionConstraint(DbRef<TsFwPart>(f.part), loose, sketch, constraint, connected));
}

// The matrix moves world points 10 to the left. Points come back shifted, as 0 to -10 in x, while
// lengths and angles do not change under a translation.
TEST(DimCommandSteps, HostDimensionsAreReadBackThroughAMatrix)
{
    DimStepsFixture f;
    TsGeMatrix3d toSketch; // the sketch's origin at (10, 0)
    toSketch.setToTranslation(TsGeVector3d(-10, 0, 0));
    TsGePoint3d p[6];
    double v = 0;
    const ResBufList rotated = f.dataOf(f.hostDim); // (0,0)-(3,1)
    // One stored rotated dimension feeds four readers, and the reader decides what is measured: 3
    // across, 1 up, the root of 3² + 1² straight, and the part along a given direction.
    ASSERT_EQ(extractHorizontalDimInfo(rotated, toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 3);
    EXPECT_DOUBLE_EQ(p[0].x, -10);
    EXPECT_DOUBLE_EQ(p[2].y, -2);
    ASSERT_EQ(extractVerticalDimInfo(rotated, toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 1);
    ASSERT_EQ(extractDistanceDimInfo(rotated, toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, std::sqrt(10.0));
    // The direction is 2 long but the result is 1, the y part of (3, 1): its length does not scale
    // the value. A zero vector gives no direction and is refused in the next check.
    ASSERT_EQ(extractParallelDimInfo(rotated, toSketch, TsGeVector3d(0, 2, 0), p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 1);
    EXPECT_EQ(extractParallelDimInfo(rotated, toSketch, TsGeVector3d(), p, v), Fw::eGenericError);
    // Readers of another type refuse the list.
    EXPECT_EQ(extractRadialDimInfo(rotated, toSketch, p, v), Fw::eGenericError);
    EXPECT_EQ(extractOrdinateDimInfo(rotated, toSketch, p, v), Fw::eGenericError);

    // From (20, 0) to (24, 3) is 4 across and 3 up, so the radius is 5.
    const ResBufList radial =
        f.dataOf(f.addEntity(new TsDbRadialDimension(TsGePoint3d(20, 0, 0), TsGePoint3d(24, 3, 0), 0.0)));
    ASSERT_EQ(extractRadialDimInfo(radial, toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 5);
    EXPECT_DOUBLE_EQ(p[0].x, 10); // the centre
    EXPECT_DOUBLE_EQ(p[1].x, 14); // the chord point
    const ResBufList diametric =
        f.dataOf(f.addEntity(new TsDbDiametricDimension(TsGePoint3d(20, 3, 0), TsGePoint3d(20, -3, 0), 0.0)));
    ASSERT_EQ(extractDiameterDimInfo(diametric, toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 6);
    EXPECT_DOUBLE_EQ(p[0].y, 3);
    const ResBufList angle = f.dataOf(
        f.addEntity(new TsDb2LineAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0), TsGePoint3d(0, 0, 0),
                                                  TsGePoint3d(0, 10, 0), TsGePoint3d(5, 5, 0))));
    FwDimAngleType type = kFwAngleExplement;
    ASSERT_EQ(extractAngleDimInfo(angle, toSketch, 0, p, type, v), Fw::eOk);
    EXPECT_NEAR(v, M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(p[1].x, 0); // (10,0) seen from the sketch
    // An x ordinate measures from its origin, not from the sketch's: 14 - 11 = 3. The y ordinate
    // further down gives 2 - 0 = 2.
    auto* ordinate = new TsDbOrdinateDimension(true, TsGePoint3d(14, 2, 0), TsGePoint3d(14, 9, 0));
    ordinate->setOrigin(TsGePoint3d(11, 0, 0));
    const ResBufList xOrdinate = f.dataOf(f.addEntity(ordinate));
    ASSERT_EQ(extractOrdinateDimInfo(xOrdinate, toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 3);
    EXPECT_DOUBLE_EQ(p[0].x, 1); // the origin
    EXPECT_DOUBLE_EQ(p[2].y, 9); // the leader end
    auto* yOrd = new TsDbOrdinateDimension(false, TsGePoint3d(14, 2, 0), TsGePoint3d(20, 2, 0));
    yOrd->setOrigin(TsGePoint3d(11, 0, 0));
    ASSERT_EQ(extractOrdinateDimInfo(f.dataOf(f.addEntity(yOrd)), toSketch, p, v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 2);
    // An empty list has no dimension type, which is reported as -1 rather than as an error status.
    EXPECT_EQ(dimensionTypeOf(ResBufList()), -1);
}

// Around the crossing the rays point to 0, 60, 180 and 240 degrees. An arc point at (10, 5) lies
// straight above it, at 90 degrees, hence between 60 and 180: the angle is 120, with the second
// line forwards first and the first line backwards after it.
TEST(DimCommandSteps, AnAngleIsReadAsTheQuadrantItsArcLiesIn)
{
    // Two lines crossing at (10, 0) seen from the sketch (the origin at (10, 0)
    // in the world): the first along x, the second at 60 degrees. Each
    // quadrant gives its own angle; its rays come back clockwise one first,
    // each as its line's two points in the order of the ray.
    const TsGePoint3d s1(0, 0, 0), e1(20, 0, 0), s2(5, -8.660254037844386, 0), e2(15, 8.660254037844386, 0);
    TsGeMatrix3d toSketch;
    toSketch.setToTranslation(TsGeVector3d(-10, 0, 0));
    struct Case {
        TsGePoint3d arc;
        double degrees;
        TsGePoint3d q[4];
    } const cases[] = {
        {{15, 2, 0}, 60, {s1, e1, s2, e2}},   // between both lines' own directions
        {{10, 5, 0}, 120, {s2, e2, e1, s1}},  // obtuse: the first line backwards
        {{5, -2, 0}, 60, {e1, s1, e2, s2}},   // both backwards
        {{10, -5, 0}, 120, {e2, s2, s1, e1}}, // obtuse: the second line backwards
        {{10, 0, 0}, 60, {s1, e1, s2, e2}},   // on the crossing: the sweep from the first
    };
    for (const Case& c : cases) {
        // The dimension lives on the stack and never enters a database; dimensionDataOf() makes
        // the list the reader needs straight from the object.
        const TsDb2LineAngularDimension dim(s1, e1, s2, e2, c.arc);
        TsGePoint3d q[6];
        // Starts with another type than the one expected, so a reader that leaves it untouched
        // fails the check below.
        FwDimAngleType type = kFwAngleExplement;
        double v = 0;
        ASSERT_EQ(extractAngleDimInfo(dimensionDataOf(dim), toSketch, 1, q, type, v), Fw::eOk) << c.arc.x;
        EXPECT_NEAR(v * 180 / M_PI, c.degrees, 1e-9) << c.arc.x << "," << c.arc.y;
        EXPECT_EQ(type, kFwAngleMeasured);
        for (int i = 0; i < 4; ++i) {
            TsGePoint3d expected = c.q[i];
            // The table holds world points; the reader returns them as seen from the sketch, so
            // the expectation goes through the same matrix.
            expected.transformBy(toSketch);
            EXPECT_TRUE(q[i].isEqualTo(expected)) << c.arc.x << "," << c.arc.y << " point " << i;
        }
        EXPECT_TRUE(q[4].isEqualTo(c.arc + TsGeVector3d(-10, 0, 0)));
    }
    // As stored (mode 0), parallel lines, a line without length, another mode.
    const TsDb2LineAngularDimension obtuse(s1, e1, s2, e2, TsGePoint3d(10, 5, 0));
    TsGePoint3d q[6];
    FwDimAngleType type = kFwAngleMeasured;
    double v = 0;
    // Mode 0 keeps the stored order: q[0] is s1, moved from 0 to -10. Mode 1 would put s2 first
    // for this same obtuse dimension.
    ASSERT_EQ(extractAngleDimInfo(dimensionDataOf(obtuse), toSketch, 0, q, type, v), Fw::eOk);
    EXPECT_TRUE(q[0].isEqualTo(TsGePoint3d(-10, 0, 0)));
    EXPECT_EQ(extractAngleDimInfo(dimensionDataOf(obtuse), toSketch, 2, q, type, v), Fw::eGenericError);
    // The second line runs the opposite way to the first. That still leaves no crossing to measure
    // quadrants from, so mode 1 refuses it.
    const TsDb2LineAngularDimension parallel(s1, e1, TsGePoint3d(0, 3, 0), TsGePoint3d(-20, 3, 0),
                                             TsGePoint3d(10, 1, 0));
    EXPECT_EQ(extractAngleDimInfo(dimensionDataOf(parallel), toSketch, 1, q, type, v), Fw::eGenericError);
    const TsDb2LineAngularDimension point(s1, s1, s2, e2, TsGePoint3d(10, 1, 0));
    EXPECT_EQ(extractAngleDimInfo(dimensionDataOf(point), toSketch, 1, q, type, v), Fw::eGenericError);
}

// The major axis reaches 15 either side of (20, 10), so its ends are (35, 10) and (5, 10). No
// minor radius is passed: the minor axis picks can be told only by where they lie relative to the
// centre and the major axis.
TEST(DimCommandSteps, AnEllipseRadiusNeedsAPickOnAnAxisEnd)
{
    const TsGePoint3d c(20, 10, 0);
    const TsGeVector3d major(15, 0, 0);
    struct Case {
        TsGePoint3d p1, p2;
        int expected;
    } const cases[] = {
        {{35, 10, 0}, {1, 1, 0}, 1},   // the major axis end first
        {{1, 1, 0}, {20, 17.5, 0}, 2}, // the minor axis end second
        {{5, 10, 0}, {20, 2.5, 0}, 1}, // the far ends count too
        {{30, 15, 0}, {25, 12, 0}, 0}, // neither
        {c, c, 0},                     // the centre is no quadrant
    };
    for (const Case& k : cases)
        EXPECT_EQ(ellipseQuadrantPick(c, major, k.p1, k.p2), k.expected) << k.p1.x << "," << k.p1.y;
    // The first pick is the one that counted in the first case; with a major axis of no length it
    // gives 0.
    EXPECT_EQ(ellipseQuadrantPick(c, TsGeVector3d(), TsGePoint3d(35, 10, 0), TsGePoint3d()), 0);
}

// Distances are taken in x and y only: the pick (1, 0, 50) is 1 away from the first end, not about
// 50. At (5, 4) both ends are equally far, and the second is returned.
TEST(DimCommandSteps, TheNearerEndpointIsSeenFromAboveTheSketch)
{
    const TsGePoint3d a(0, 0, 0), b(10, 0, 0);
    struct Case {
        TsGePoint3d pick;
        bool first;
        double distance;
    } const cases[] = {
        {{2, 1, 0}, true, std::hypot(2.0, 1.0)},
        {{9, -3, 0}, false, std::hypot(1.0, 3.0)},
        {{5, 4, 0}, false, std::hypot(5.0, 4.0)}, // a tie goes to the second
        {{1, 0, 50}, true, 1},                    // height above the sketch is not seen
        {{6, 0, -100}, false, 4},
    };
    for (const Case& k : cases) {
        // A value no distance can have, so a call that does not write the distance is noticed.
        double d = -1;
        const TsGePoint3d got = nearerEndpoint(a, k.pick, b, &d);
        EXPECT_EQ(got.isEqualTo(a), k.first) << k.pick.x << "," << k.pick.y << "," << k.pick.z;
        EXPECT_NEAR(d, k.distance, 1e-12);
    }
}

TEST(DimCommandSteps, RunningSnapsAreOffWhilePickingAndBackAfter)
{
    DimStepsFixture f;
    // 37 shows that a real setting survives; 0 shows that a user without running snaps does not
    // get any back.
    for (int user : {37, 0}) {
        setShort("OSMODE", user);
        {
            FwRunningOsnapOff off;
            EXPECT_EQ(getShort("OSMODE"), 0);
            {
                // Were the inner guard to save the 0 it finds over the user's value, the outer one
                // would bring back 0 instead of 37. Were it to restore on leaving, the next check
                // would see the snaps on too early.
                FwRunningOsnapOff inner; // a nested pair keeps the user's value
            }
            EXPECT_EQ(getShort("OSMODE"), 0);
        }
        EXPECT_EQ(getShort("OSMODE"), user);
    }
    // The first round's 37 must not come back through a call without a matching switch-off.
    restoreRunningOsnap(); // unpaired: changes nothing
    EXPECT_EQ(getShort("OSMODE"), 0);
}

TEST(DimCommandSteps, TheUcsFollowsTheSketchOnlyWhileAsked)
{
    DimStepsFixture f;
    TsGeMatrix3d user;
    // The user's UCS is moved and turned a quarter about z, so it cannot be mistaken for the world
    // or for the sketch.
    user.setCoordSystem(TsGePoint3d(1, 2, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(-1, 0, 0), TsGeVector3d(0, 0, 1));
    ASSERT_EQ(tsedSetCurrentUCS(user), Tsrn::eOk);
    TsGeMatrix3d onSketch;
    onSketch.setToTranslation(TsGeVector3d(0, 0, 7));
    {
        FwDimUcs ucs;
        ucs.alignTo(onSketch);
        EXPECT_TRUE(ucs.changed());
        const double at[3] = {2, 3, 0};
        // On the sketch the typed (2, 3, 0) is the world's (2, 3, 7). In the user's turned UCS it
        // would have been (-2, 4, 0), so x and z tell the two apart.
        const TsGePoint3d w = ucsPointToWorld(at);
        EXPECT_DOUBLE_EQ(w.z, 7);
        EXPECT_DOUBLE_EQ(w.x, 2);
        // Left early: the user's UCS is back all the same.
    }
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    fwUCSToMatrix3d().getCoordSystem(o, x, y, z);
    EXPECT_DOUBLE_EQ(o.x, 1);
    EXPECT_DOUBLE_EQ(x.y, 1);
    // Aligning to the UCS that is already current counts as no change.
    FwDimUcs same;
    same.alignTo(user);
    EXPECT_FALSE(same.changed());
    ASSERT_EQ(tsedSetCurrentUCS(TsGeMatrix3d()), Tsrn::eOk);
}

TEST(DimCommandSteps, ANewDimensionGoesOnTheLayerTheDrawingManagerPrescribes)
{
    DimStepsFixture f;
    // Opens the dimension anew on each call and lets go of it when the expression ends, so it is
    // not held open for reading while the properties are applied.
    auto layerOf = [&] { return DbRef<TsDbEntity>(f.hostDim, TsDb::kForRead)->layer(); };
    TsDbLayerTable* table = nullptr;
    ASSERT_EQ(f.db->getLayerTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* rec = new TsDbLayerTableRecord;
    rec->setName("SKDIMS");
    TsDbObjectId layerId;
    ASSERT_EQ(table->add(layerId, rec), Tsrn::eOk);
    rec->close();
    // The record and the table are closed before the layer is looked up by name below.
    table->close();
    // Nothing prescribed: the dimension stays where it is.
    TsKdService::service()->clearObjectProperties();
    applyDimensionObjectProperties(f.hostDim);
    EXPECT_EQ(layerOf(), "0");
    // A layer the drawing does not have changes nothing either.
    TsKdService::service()->setObjectProperties(16, KlvxKdObjPropData{"NOSUCH"});
    applyDimensionObjectProperties(f.hostDim);
    EXPECT_EQ(layerOf(), "0");
    TsKdService::service()->setObjectProperties(16, KlvxKdObjPropData{"SKDIMS"});
    applyDimensionObjectProperties(f.hostDim);
    EXPECT_EQ(layerOf(), "SKDIMS");
    // The service is shared, not part of the fixture, so the prescription is cleared here as well
    // as at the start; otherwise it would stay in force for later tests.
    TsKdService::service()->clearObjectProperties();
}

TEST(DimCommandSteps, AWorkPlaneIsDimensionedOnlyWhenItStandsSquareToTheSketch)
{
    DimStepsFixture f;
    auto workPlane = [&](const unit_vector& n) {
        return f.addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(5, 0, 0), n), 4, 0, 0));
    };
    // h is about 0.7071, which gives (h, h, 0) and (h, 0, h) length 1. The sketch's normal is z,
    // so the z part of each normal says how far the plane is from upright: 0 passes, 1e-7 already
    // fails.
    const double h = std::sqrt(0.5);
    struct Case {
        unit_vector normal;
        bool square;
    } cases[] = {
        {unit_vector(1, 0, 0), true},     // across the sketch's x
        {unit_vector(h, h, 0), true},     // slanted in plan, still upright
        {unit_vector(0, 0, 1), false},    // parallel to the sketch
        {unit_vector(h, 0, h), false},    // tilted
        {unit_vector(1, 0, 1e-7), false}, // off by more than the normal resolution
    };
    for (const Case& c : cases)
        EXPECT_EQ(workPlaneNormalToSketch(workPlane(c.normal), f.sketch), c.square)
            << c.normal.x() << "," << c.normal.y() << "," << c.normal.z();
    // Anything but a work plane is no concern of this rule.
    EXPECT_TRUE(workPlaneNormalToSketch(f.param.id(), f.sketch));
}

// The output vector is reused throughout and compared whole, so each call must replace its
// contents rather than add to them.
TEST(DimCommandSteps, TheSketchesOfInterestAreTheUnsuppressedOnesOthersDependOnFirst)
{
    DimStepsFixture f;
    std::vector<TsDbObjectId> out;
    getSketchesOfInterest(DbRef<TsFwPart>(f.part), out);
    EXPECT_EQ(out, std::vector<TsDbObjectId>{f.sketch});
    // A second sketch, newest first; once the first depends on it, only it.
    auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(f.part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    ASSERT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
    const TsDbObjectId plane2 = f.addFeature(p, "SketchPlane2");
    auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
    TsDbObjectId group2;
    ASSERT_EQ(g->addToDatabaseWithDatums(f.db, group2), Tsrn::eOk);
    g->close();
    const TsDbObjectId sketch2 = f.addFeature(
        new DimStepsTestSketch(DbRef__TsFwPart(f.part), plane2, DbRef<TsFwConstraintGroup>(group2)), "Sketch2");
    getSketchesOfInterest(DbRef<TsFwPart>(f.part), out);
    EXPECT_EQ(out, (std::vector<TsDbObjectId>{sketch2, f.sketch}));
    {
        // The older sketch is made to depend on the newer one. The write reference ends with the
        // block, before the sketches are read again.
        DbRef<TsFwConstrainedSketch> s(f.sketch, TsDb::kForWrite);
        ASSERT_EQ(s->connectDepNode(DbRef__TsFwDepNode(sketch2)), Fw::eOk);
    }
    getSketchesOfInterest(DbRef<TsFwPart>(f.part), out);
    EXPECT_EQ(out, std::vector<TsDbObjectId>{sketch2});
    // Suppressed, it is passed over, and with it the preference.
    {
        DbRef<TsMeDGrNode> n(sketch2, TsDb::kForWrite);
        n->setFlagBitOn(0x800);
    }
    getSketchesOfInterest(DbRef<TsFwPart>(f.part), out);
    EXPECT_EQ(out, std::vector<TsDbObjectId>{f.sketch});
    {
        // With both sketches suppressed nothing is left, and the list must come back empty instead
        // of keeping the previous result.
        DbRef<TsMeDGrNode> n(f.sketch, TsDb::kForWrite);
        n->setFlagBitOn(0x800);
    }
    getSketchesOfInterest(DbRef<TsFwPart>(f.part), out);
    EXPECT_TRUE(out.empty());
}
