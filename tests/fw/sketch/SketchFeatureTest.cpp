// The sketch as a feature of a part: it computes in the part's update, is
// placed by its sketch plane, files, reopens and copies with its group.
#include "PartTestSupport.h"
#include "SketchFixture.h"

#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "app/msgfile/ResourceStringCache.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/FwDimDisplayCommand.h"
#include "sketch/TsFwDistanceConstr.h"
#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"

#include <tsme/TsMeWriteAccess.h>

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbRotatedDimension.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Constrained sketches are filed under their subclasses' names.
class TestFiledSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(TestFiledSketch);

public:
    TestFiledSketch() = default;
    TestFiledSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
    // As a feature built on the sketch marks it.
    void consume() { setFlagBitOn(kConsumed); }
    // As a replication that moves the sketch's graph rather than copying it.
    int replicateInPlace(DGrNodeResolveDb* resolver) { return replicateFrom(*this, resolver); }
};
TSRX_DXF_DEFINE_MEMBERS(TestFiledSketch, TsFwConstrainedSketch, 25, 0, 0, "FWTESTFILEDSKETCH", "FwSketchTests");

namespace {

using GeomRef = DbRef<TsFwConstrainedGeometry>;

// A rotation of the plane about z by a quarter turn, moved to (10, 20, 30).
TsGeMatrix3d placed()
{
    // Entries not set here keep the identity's values. The columns are the turned axes: x becomes
    // (0, 1, 0) and y becomes (-1, 0, 0), so the sketch point (1, 0, 0) lands at (10, 21, 30).
    TsGeMatrix3d m;
    m.entry[0][0] = 0, m.entry[0][1] = -1, m.entry[1][0] = 1, m.entry[1][1] = 0;
    m.entry[0][3] = 10, m.entry[1][3] = 20, m.entry[2][3] = 30;
    return m;
}

// A part with an oriented plane, a constraint group with its datum lines, and a sketch feature
// built on both. The helpers that add geometry and constraints read the group field at each call,
// so a test can point it at a second group for a while and then put the first one back.
struct SketchPartFixture : PartFixture {
    TsDbObjectId plane, group, sketch;

    SketchPartFixture(const TsGeMatrix3d& placement = placed())
    {
        // Runs once per process, on the first fixture: the class descriptors are made first and
        // the hierarchy is built over them, before an object of these classes is created. The
        // comma expression ends in true only to give the static a value.
        static const bool registered =
            (TestFiledSketch::desc(), TestSketchPoint::desc(), TestSketchLine::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        // Only a matrix that is not finite is expected to be refused by this call. A flattened or
        // scaled placement is accepted here and fails later, when the sketch computes.
        EXPECT_EQ(p->setTransform(placement), Tsrn::eOk);
        plane = addFeature(p, "SketchPlane1");
        // The group starts with identity matrices; the sketch's compute is what moves it onto the
        // plane. It is still open after being added, so it is closed before the sketch is
        // constructed on a reference to it.
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        sketch =
            addFeature(new TestFiledSketch(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group)), "Sketch1");
    }
    DbRef<TsFwConstraintGroup> groupRef() const { return DbRef<TsFwConstraintGroup>(group); }
    // Files a record, then a node built on the record's id, and joins the node to the current
    // group. The node maker is a plain function pointer, so the lambdas passed in must capture
    // nothing; they choose the node's class. The record goes in first because the node needs its
    // id.
    GeomRef add(TsFwVirtualGeometry* record, TsFwConstrainedGeometry* (*node)(const TsDbObjectId&))
    {
        TsDbObjectId rid, nid;
        db->addTsDbObject(rid, record);
        record->close();
        TsFwConstrainedGeometry* n = node(rid);
        db->addTsDbObject(nid, n);
        n->close();
        // Opened for write only now, with the record and the node already closed; the group stays
        // open just until this helper returns.
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(GeomRef(nid)), Fw::eOk);
        return GeomRef(nid);
    }
    GeomRef addLine(double x, double y, double dx, double dy)
    {
        auto* l = new TestSketchLine;
        l->mLine = TsGeLine3d(TsGePoint3d(x, y, 0), TsGeVector3d(dx, dy, 0));
        return add(l, [](const TsDbObjectId& r) -> TsFwConstrainedGeometry* {
            return new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(r));
        });
    }
    GeomRef addPoint(double x, double y)
    {
        auto* p = new TestSketchPoint;
        p->mPoint = TsGePoint3d(x, y, 0);
        return add(p, [](const TsDbObjectId& r) -> TsFwConstrainedGeometry* {
            return new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(r));
        });
    }
    // Adds a constraint of class C on one or two nodes; an empty second reference means the
    // constraint concerns the first alone. The group must accept the constraint even when it
    // repeats or contradicts another: several tests build such sketches on purpose, and the
    // conflict is to show at the solve and not here.
    template <class C>
    void constrain(const GeomRef& a, const GeomRef& b = GeomRef())
    {
        auto* c = new C;
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), a, b, nullptr, true), Fw::eOk);
    }
    TsGeVector3d directionOf(const GeomRef& node) const
    {
        // The coordinates live in the record behind the node, so the direction is read there.
        // Called before and after a solve, this shows whether the solver wrote the line back.
        DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
        DbRef<TsFwVirtualLine> l(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return l->theLine().direction();
    }
    TsGeMatrix3d groupPlacement() const
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        return g->matLocalToWorldTrans();
    }
    Fw::Status update()
    {
        // Starts as an error, so a callback that did not run could not pass for a good update.
        Fw::Status r = Fw::eGenericError;
        TsFwUpdateFailureInfo* info = nullptr;
        withMgr([&](TsFwDepMgr* m) { r = m->updateModel(1, 0, &info); });
        // The failure info belongs to the caller once updateModel has filled it in. It stays null
        // when nothing was reported, and deleting null does nothing.
        delete info;
        return r;
    }
    Fw::Status computeSketch()
    {
        // Calls the sketch's own compute without an update of the model, so the status is the
        // sketch's and not one gathered over the whole graph.
        return with<TsFwConstrainedSketch>(
            sketch, [](TsFwConstrainedSketch* s) { return s->compute(TsFwComputeAsNormalContext::defaultContext()); });
    }
};

// The sign of x does not matter, so a reversed line counts too; the bound on x keeps a zero vector
// from passing. The sloped line the tests start from, (1, 0.3), has a y far above 1e-9, so it
// fails until it is solved.
bool horizontal(const TsGeVector3d& d) { return std::fabs(d.y) < 1e-9 && std::fabs(d.x) > 0.5; }

TEST(SketchFeature, ComputesInTheUpdateOnItsPlaneAndSolves)
{
    SketchPartFixture f;
    const GeomRef line = f.addLine(0, 1, 1, 0.3);
    f.constrain<TsFwHorizontalConstr>(line);
    // Checked before the update too, so the same check afterwards proves that the update turned
    // the line.
    EXPECT_FALSE(horizontal(f.directionOf(line)));
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_TRUE(horizontal(f.directionOf(line)));
    EXPECT_TRUE(f.groupPlacement() == placed());
    EXPECT_FALSE(f.peek(f.sketch)->computeFailed());
    // Sketches are listed among the part's features by their mask bit.
    TsFwConstrainedGeometryTsMeDbRefArray onPart;
    // If the call appended to the array instead of clearing it, the count below would be 4 and not
    // 3.
    onPart.append(line.id()); // cleared first
    TsFwConstrainedSketch::getConstrainedGeometryOnPart(DbRef__TsFwPart(f.part), onPart);
    EXPECT_EQ(onPart.length(), 3); // the two datum lines and the line
    // The array still holds three nodes from the call above; a null part must empty it and not
    // leave them there.
    TsFwConstrainedSketch::getConstrainedGeometryOnPart(DbRef__TsFwPart(), onPart);
    EXPECT_TRUE(onPart.isEmpty());
}

// Runs one sketch per case, each in a fresh fixture, and checks three results together: the
// status, whether the line was turned, and where the group ended up. The status alone would not
// do, since several cases answer eOk without turning the line.
TEST(SketchFeature, ComputeAnswersBySolveVerdictAndPlane)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TsGeMatrix3d flat = placed(), scaled = placed(), notFinite = placed();
    // Clears the second column, which was (-1, 0), so the plane has no y direction left.
    flat.entry[0][1] = flat.entry[1][1] = 0; // the y axis has no length
    // The x axis keeps its turned direction but gets length 2, so the axes are still perpendicular
    // and only the unit length is broken.
    scaled.entry[0][0] = 0, scaled.entry[1][0] = 2;
    // The builder is a plain function pointer, so the builders below capture nothing and get the
    // fixture as an argument.
    struct Case {
        const char* name;
        TsGeMatrix3d plane;
        void (*build)(SketchPartFixture&);
        std::uint32_t flags;
        Fw::Status status;
        bool solved; // the line ends horizontal
    };
    const auto sloped = [](SketchPartFixture& f) { f.constrain<TsFwHorizontalConstr>(f.addLine(0, 1, 1, 0.3)); };
    // One line cannot be both horizontal and vertical, so no position satisfies both constraints.
    const auto inconsistent = [](SketchPartFixture& f) {
        const GeomRef l = f.addLine(0, 1, 1, 0.3);
        f.constrain<TsFwHorizontalConstr>(l);
        f.constrain<TsFwVerticalConstr>(l);
    };
    // The second coincidence repeats the first and is redundant without contradicting it. Compute
    // answers eOk for this sketch, yet the line stays sloped, which the case states with solved =
    // false.
    const auto over = [](SketchPartFixture& f) {
        f.constrain<TsFwHorizontalConstr>(f.addLine(0, 1, 1, 0.3));
        const GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
        f.constrain<TsFwFixedConstraint>(a);
        f.constrain<TsFwPointCoincidenceConstr>(a, b);
        f.constrain<TsFwPointCoincidenceConstr>(a, b);
    };
    const Case cases[] = {
        {"under-constrained computes", placed(), sloped, 0, Fw::eOk, true},
        {"a degenerate plane fails", flat, sloped, 0, Fw::eUpdateFailed, false},
        {"a scaled plane fails", scaled, sloped, 0, Fw::eUpdateFailed, false},
        {"inconsistent fails", placed(), inconsistent, 0, Fw::eInconsistent, false},
        {"inconsistent with re-read computes", placed(), inconsistent, TsFwConstrainedSketch::kRereadOnInconsistent,
         Fw::eOk, false},
        {"over-constrained computes", placed(), over, 0, Fw::eOk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plane is set by the constructor, so each case needs a fixture of its own; nothing
        // solved in one case can reach the next.
        SketchPartFixture f(c.plane);
        c.build(f);
        if (c.flags != 0)
            f.withNode(f.sketch, [&](TsFwDepNode* n) { n->setFlagBitOn(c.flags); });
        // A solve that fails is not the same as a plane that fails: the inconsistent case answers
        // an error, but its group is still expected at placed(). Only eUpdateFailed leaves the
        // group at the identity.
        EXPECT_EQ(f.computeSketch(), c.status);
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        TsFwConstrainedSketch::getConstrainedGeometryOnPart(DbRef__TsFwPart(f.part), geometry);
        // Guards the index below. The datum lines come first, so geometry[2] is the line, which
        // each builder adds before any other geometry.
        ASSERT_GE(geometry.length(), 3);
        EXPECT_EQ(horizontal(f.directionOf(GeomRef(geometry[2].id()))), c.solved);
        // A plane that cannot place the sketch leaves the group where it was.
        EXPECT_TRUE(f.groupPlacement() == (c.status == Fw::eUpdateFailed ? TsGeMatrix3d() : placed()));
    }
    // The plane refuses a matrix that is not finite.
    SketchPartFixture f;
    // Placed in the translation column, so the rotation stays valid and the refusal can only come
    // from the value that is not finite.
    notFinite.entry[0][3] = nan;
    f.with<TsFwDatumOrientedPlane>(f.plane, [&](TsFwDatumOrientedPlane* p) {
        EXPECT_EQ(p->setTransform(notFinite), Tsrn::eInvalidInput);
        // The refused matrix must not be stored in part: the plane still has the transform the
        // fixture gave it.
        EXPECT_TRUE(p->getTransform() == placed());
    });
}

// Files a sketch that was never solved, opens the drawing in a second fixture and solves it there.
// The line is sloped in the file, so it can end horizontal only if the constraint, its connection
// to the line and the plane all came back.
TEST(SketchFeature, SavedAndReopenedItSolvesAgain)
{
    const std::string file = tempDir() + "/sketch.dwg";
    // Object ids belong to the open database, while handles are stored in the drawing, so the
    // handles are what find the same objects again after reopening.
    TsDbHandle sketchHandle, lineHandle;
    {
        // This fixture ends with the block, so the rest of the test works on what was written to
        // the file.
        SketchPartFixture f;
        const GeomRef line = f.addLine(0, 1, 1, 0.3);
        f.constrain<TsFwHorizontalConstr>(line);
        sketchHandle = f.sketch.handle();
        lineHandle = line.id().handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId sketch, line;
    ASSERT_EQ(again.db->getTsDbObjectId(sketch, false, sketchHandle), Tsrn::eOk);
    ASSERT_EQ(again.db->getTsDbObjectId(line, false, lineHandle), Tsrn::eOk);
    TsFwConstrainedSketch* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, sketch, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_STREQ(s->name(), "Sketch1");
    EXPECT_EQ(s->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eOk);
    // The group's id is taken from the sketch while the sketch is still open; the group is then
    // read through its own reference, after the sketch is closed.
    DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
    s->close();
    ASSERT_TRUE(g.isOpen());
    EXPECT_TRUE(g->matLocalToWorldTrans() == placed());
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    g->getGeometryNodes(geometry);
    EXPECT_EQ(geometry.length(), 3);
    DbRef<TsFwConstrainedGeometry> n(line, TsDb::kForRead);
    DbRef<TsFwVirtualLine> l(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    EXPECT_TRUE(horizontal(l->theLine().direction()));
}

// Replicates the sketch through a resolver that maps its plane to a node of another part, then
// checks the copy from both sides: the new group is complete and closed in itself, and the first
// sketch's nodes and coordinates are as they were.
TEST(SketchFeature, ACopyInAnotherPartHasItsOwnGroup)
{
    SketchPartFixture f;
    const GeomRef line = f.addLine(0, 1, 1, 0.3);
    f.constrain<TsFwHorizontalConstr>(line);
    const GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
    f.constrain<TsFwFixedConstraint>(a);
    f.constrain<TsFwPointCoincidenceConstr>(a, b);
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId other = TsFwPart::make(&ctx, body, f.db->modelSpaceId()).id();
    // A plain node is enough as the plane's partner, since this test solves the copied group
    // directly and does not compute the copied sketch.
    const TsDbObjectId planeCopy = f.addNode();

    DepResolverDb into{DbRef<TsMeDGraph>(f.mgr)};
    into.SetPartRef(DbRef__TsFwPart(other));
    // Only the plane is paired. The group has no partner in the resolver, so the replication has
    // to make a new one, which the comparison with f.group checks.
    into.addPair(f.plane, planeCopy);
    DbRef<TsMeDGrNode> out;
    ASSERT_EQ(f.peek(f.sketch)->replicateNode(&into, f.db, out), TsMe::eOk);
    const auto* copy = f.peek<TsFwConstrainedSketch>(out.id());
    ASSERT_NE(copy, nullptr);
    const DbRef<TsFwConstraintGroup> copyGroup = copy->refConstraintGroup();
    ASSERT_FALSE(copyGroup.isNull());
    EXPECT_NE(copyGroup.id(), f.group);

    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstraintGroup> g(copyGroup.id(), TsDb::kForRead);
        g->getGeometryNodes(geometry);
        g->getConstraintNodes(constraints);
        EXPECT_TRUE(g->matPartInstanceTrans() == TsGeMatrix3d());
        EXPECT_FALSE(g->refHorizontalDatum().isNull());
        // The datums must be the copy's own. If the new group still referred to the first group's
        // datums, they would not be among its geometry.
        EXPECT_TRUE(geometry.contains(g->refHorizontalDatum().id()));
        EXPECT_TRUE(geometry.contains(g->refVerticalDatum().id()));
    }
    // Five nodes are the datum lines, the line and the points a and b; the three constraints are
    // horizontal, fixed and coincidence.
    EXPECT_EQ(geometry.length(), 5);
    EXPECT_EQ(constraints.length(), 3);
    // Every copied constraint connects copied geometry only, and no original
    // node gained a connection.
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray connected;
        c->getConnectedGeometry(connected);
        EXPECT_FALSE(connected.isEmpty());
        for (int k = 0; k < connected.length(); ++k)
            EXPECT_TRUE(geometry.contains(connected[k].id()));
    }
    // The numbers are the constraints each node had before the copy: the line has its horizontal
    // one, a is both fixed and coincident, and b is only coincident. A copied constraint hung on
    // an original node would raise one of them.
    const std::pair<GeomRef, int> originals[] = {{line, 1}, {a, 2}, {b, 1}};
    for (const auto& [g, connections] : originals) {
        DbRef<TsFwConstrainedGeometry> n(g.id(), TsDb::kForRead);
        EXPECT_EQ(n->numAdjacentNodes(), connections);
    }
    // Solving the copy moves the copy's line, not the original.
    EXPECT_EQ(solveConstraintGroup(copyGroup, false), Fw::eUnderConstrained);
    EXPECT_FALSE(horizontal(f.directionOf(line)));
    int horizontals = 0;
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(geometry[i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualLine> l(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        // The record is opened as a line for point nodes too, so the cast of the node has to come
        // first: for a point the condition stops there and the line reference is not used.
        if (TsFwConstrainedLine::cast(n.get()) && horizontal(l->theLine().direction()))
            ++horizontals;
    }
    EXPECT_EQ(horizontals, 2); // the horizontal datum and the solved line
}

// Replicated in place, a sketch keeps its group and nodes, and every record of
// every node moves its inputs through the resolver, a point node's merged
// points in order; the first failure is the answer.
TEST(SketchFeature, ReplicatedInPlaceItsRecordsMoveTheirInputs)
{
    SketchPartFixture f;
    const GeomRef line = f.addLine(0, 1, 1, 0.3);
    const GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
    f.constrain<TsFwPointCoincidenceConstr>(a, b);
    const auto recordOf = [&](const GeomRef& n) {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        return g->refTsFwVirtualGeometry().id();
    };
    // The record ids are taken once, before replicating, so the counts below are read from the
    // same records even if the nodes were given others.
    const TsDbObjectId lineRecord = recordOf(line), aRecord = recordOf(a), bRecord = recordOf(b);
    const auto transfers = [&]() {
        return std::vector<int>{DbRef<TestSketchLine>(lineRecord, TsDb::kForRead)->mTransferred,
                                DbRef<TestSketchPoint>(aRecord, TsDb::kForRead)->mTransferred,
                                DbRef<TestSketchPoint>(bRecord, TsDb::kForRead)->mTransferred};
    };
    // The resolver has no pairs, so nothing is mapped elsewhere; the test only counts how often
    // each record is asked.
    DepResolverDb into{DbRef<TsMeDGraph>(f.mgr)};
    const auto inPlace = [&]() {
        return f.with<TestFiledSketch>(f.sketch, [&](TestFiledSketch* s) { return s->replicateInPlace(&into); });
    };
    EXPECT_EQ(inPlace(), TsMe::eOk);
    EXPECT_EQ(transfers(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(f.peek<TsFwConstrainedSketch>(f.sketch)->refConstraintGroup().id(), f.group);

    // Makes a's record answer an error when it is asked to transfer its inputs. The replication
    // answers a plain int, so this code comes through unchanged beside the graph's own codes.
    DbRef<TestSketchPoint>(aRecord, TsDb::kForWrite)->mTransfer = Tsrn::eWasErased;
    EXPECT_EQ(inPlace(), Tsrn::eWasErased);
    const std::vector<int> after = transfers();
    // The failing record counts its call as well, so it goes from 1 to 2. The other two counts are
    // left unchecked.
    EXPECT_EQ(after[1], 2);
}

// The sketch is not computed in this test, so its group is still at the identity and not at
// placed(). That is why the accepted move leaves the group at exactly the shift. The stretch
// triples the x axis, which the sketch refuses before anything moves.
TEST(SketchFeature, MovingThePlaneAnswersTheGroup)
{
    SketchPartFixture f;
    TsGeMatrix3d shift;
    shift.entry[0][3] = 5;
    TsGeMatrix3d stretch;
    stretch.entry[0][0] = 3;
    EXPECT_EQ(
        f.with<TsFwConstrainedSketch>(f.sketch, [&](TsFwConstrainedSketch* s) { return s->transformBy(stretch); }),
        Fw::eBadInput);
    EXPECT_TRUE(f.groupPlacement() == TsGeMatrix3d());
    EXPECT_EQ(f.with<TsFwConstrainedSketch>(f.sketch, [&](TsFwConstrainedSketch* s) { return s->transformBy(shift); }),
              Fw::eOk);
    EXPECT_TRUE(f.groupPlacement() == shift);
}

// A part's move carries the sketch plane along (the profile is placed by it);
// a scaling moves its origin and keeps its axes of unit length; a matrix that
// is not finite changes nothing.
TEST(SketchFeature, ThePlaneFollowsItsPartsTransform)
{
    SketchPartFixture f;
    const auto transform = [&](const TsGeMatrix3d& m) {
        return f.with<TsFwDatumOrientedPlane>(f.plane, [&](TsFwDatumOrientedPlane* p) { return p->transformBy(m); });
    };
    const auto placement = [&] {
        DbRef<TsFwDatumOrientedPlane> p(f.plane, TsDb::kForRead);
        return p->getTransform();
    };
    TsGeMatrix3d shift;
    shift.entry[0][3] = 100, shift.entry[1][3] = 50;
    EXPECT_EQ(transform(shift), Fw::eOk);
    // The move acts in world space, so it multiplies from the left: the origin goes from (10, 20,
    // 30) to (110, 70, 30) and the axes keep their turn. Multiplied from the right, the shift
    // would be turned first.
    EXPECT_TRUE(placement() == shift * placed());
    TsGeMatrix3d twice;
    twice.setToScaling(2.0, TsGePoint3d());
    EXPECT_EQ(transform(twice), Fw::eOk);
    const TsGeMatrix3d scaled = placement();
    // The scaling is about the world origin, so each coordinate of the moved origin doubles: 110,
    // 70 and 30 become 220, 140 and 60.
    EXPECT_DOUBLE_EQ(scaled(0, 3), 220.0);
    EXPECT_DOUBLE_EQ(scaled(1, 3), 140.0);
    EXPECT_DOUBLE_EQ(scaled(2, 3), 60.0);
    EXPECT_DOUBLE_EQ(scaled(1, 0), 1.0); // the turned x axis, still of unit length
    EXPECT_DOUBLE_EQ(scaled(0, 1), -1.0);
    EXPECT_DOUBLE_EQ(scaled(2, 2), 1.0);
    // Compared with the placement after the scaling, so a matrix that is only partly applied would
    // show.
    TsGeMatrix3d bad;
    bad.entry[0][3] = std::nan("");
    EXPECT_EQ(transform(bad), Fw::eBadInput);
    EXPECT_TRUE(placement() == scaled);
}

// A null sketch gives way to the other one, and a sketch shares itself; two different ones have no
// common sketch. The second reference holds the plane's id, used here merely as an id that differs
// from the sketch's.
TEST(SketchFeature, TheCommonSketchOfTwo)
{
    SketchPartFixture f;
    const DbRef<TsFwConstrainedSketch> none, s1(f.sketch), s2(f.plane);
    EXPECT_EQ(TsFwConstrainedSketch::getCommonSketch(s1, none).id(), s1.id());
    EXPECT_EQ(TsFwConstrainedSketch::getCommonSketch(none, s2).id(), s2.id());
    EXPECT_EQ(TsFwConstrainedSketch::getCommonSketch(s1, s1).id(), s1.id());
    EXPECT_TRUE(TsFwConstrainedSketch::getCommonSketch(s1, s2).isNull());
}

} // namespace

namespace {

TEST(SketchFeature, ErasingTheSketchErasesItsGroupAndUndoBringsThemBack)
{
    SketchPartFixture f;
    const GeomRef line = f.addLine(0, 1, 1, 0.3);
    f.constrain<TsFwHorizontalConstr>(line);
    TsDbObjectId datum;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        // The datum's id is read beforehand, because the group cannot be opened for reading once
        // it is erased.
        datum = g->refHorizontalDatum().id();
    }
    // Drops the undo records of building the fixture and then makes the erase a step of its own,
    // so the single undo below takes back the erase and nothing else.
    f.db->clearUndo();
    f.db->beginUndoStep();
    f.with<TsFwConstrainedSketch>(f.sketch, [](TsFwConstrainedSketch* s) { EXPECT_EQ(s->erase(), Tsrn::eOk); });
    f.db->endUndoStep();
    // Only the sketch was erased by the call; the group, its line and its datum must follow from
    // that.
    EXPECT_TRUE(f.group.isErased());
    EXPECT_TRUE(line.id().isErased());
    EXPECT_TRUE(datum.isErased());

    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_FALSE(f.sketch.isErased());
    EXPECT_FALSE(f.group.isErased());
    EXPECT_FALSE(line.id().isErased());
    EXPECT_FALSE(datum.isErased());
    // Objects that are no longer erased could still have lost their connections. A compute that
    // turns the line shows that the constraint, the group and the plane work together again.
    EXPECT_EQ(f.computeSketch(), Fw::eOk);
    EXPECT_TRUE(horizontal(f.directionOf(line)));
}

} // namespace

namespace {

// Activating the part places its sketches by the part instance's transform.
TEST(SketchFeature, ActivatingThePartPlacesItsSketches)
{
    SketchPartFixture f;
    TsGeMatrix3d instance;
    instance.setToTranslation(TsGeVector3d(3, 4, 5));
    {
        // The part is open for write only inside this block, so it is closed before the group is
        // read.
        DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
        EXPECT_EQ(p->makeActive(instance, f.db->modelSpaceId(), 1, 0), Fw::eOk);
    }
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
    EXPECT_TRUE(g->matPartInstanceTrans() == instance);
}

} // namespace

namespace {

// Supplies two texts by number, a singular one and a plural one with a place for the count: three
// missing dimensions read "3 dimensions are missing." Any other number gets an empty text.
std::string testResource(unsigned id)
{
    return id == 4410 ? "\nOne dimension is missing." : id == 4411 ? "\n%d dimensions are missing." : "";
}

// The state told to the user after a solve, by the missing count.
TEST(SketchSolveReport, TheStateIsToldByWhatIsMissing)
{
    // Two answers are kept per case because the calls differ: "solved" is what the reporting solve
    // returns and "reported" what the status report returns. With one dimension missing, the solve
    // says eOk and the report eUnderConstrained, while both print the same text.
    struct Case {
        const char* name;
        void (*build)(SketchPartFixture&);
        Fw::Status reported, solved;
        const char* said;
    };
    const Case cases[] = {
        {"fixed", [](SketchPartFixture& f) { f.constrain<TsFwFixedConstraint>(f.addPoint(1, 1)); }, Fw::eOk, Fw::eOk,
         "Solved fully constrained sketch."},
        {"one missing", [](SketchPartFixture& f) { f.constrain<TsFwHorizontalConstr>(f.addLine(0, 1, 1, 0.3)); },
         Fw::eUnderConstrained, Fw::eOk, "One dimension is missing."},
        {"three missing",
         [](SketchPartFixture& f) {
             // The horizontal line alone lacks one dimension, as in the case above; the free point
             // adds its two coordinates, which makes three.
             f.constrain<TsFwHorizontalConstr>(f.addLine(0, 1, 1, 0.3));
             f.addPoint(4, 4);
         },
         Fw::eUnderConstrained, Fw::eOk, "3 dimensions are missing."},
        {"over",
         [](SketchPartFixture& f) {
             const GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
             f.constrain<TsFwFixedConstraint>(a);
             f.constrain<TsFwPointCoincidenceConstr>(a, b);
             f.constrain<TsFwPointCoincidenceConstr>(a, b);
         },
         Fw::eOverConstrained, Fw::eOverConstrained, "over constrained"},
        {"inconsistent",
         [](SketchPartFixture& f) {
             const GeomRef l = f.addLine(0, 1, 1, 0.3);
             f.constrain<TsFwHorizontalConstr>(l);
             f.constrain<TsFwVerticalConstr>(l);
         },
         Fw::eInconsistent, Fw::eInconsistent, "inconsistently constrained"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchPartFixture f; // the module is loaded: the test's texts come after its own
        // Emptied before the loader is set, so a text kept from earlier cannot be used in place of
        // the test's own.
        ResourceStringCache::clear();
        ResourceStringCache::setLoader(&testResource);
        c.build(f);
        TsRnOutput::instance().clear();
        // Reporting, a sketch that solved answers 0 whatever is missing.
        EXPECT_EQ(solveConstraintGroup(DbRef<TsFwConstrainedSketch>(f.sketch), 1, false), c.solved);
        EXPECT_NE(TsRnOutput::instance().text().find(c.said), std::string::npos) << TsRnOutput::instance().text();
        // Emptied between the two calls, so the second search cannot be satisfied by what the
        // solve printed.
        TsRnOutput::instance().clear();
        EXPECT_EQ(reportSolutionStatus(f.groupRef()), c.reported);
        EXPECT_NE(TsRnOutput::instance().text().find(c.said), std::string::npos);
    }
    // The loader and the cache are shared by the whole process, so both are put back here;
    // otherwise later tests would read this test's texts.
    ResourceStringCache::setLoader(nullptr);
    ResourceStringCache::clear();
}

// A sketch solves with the sketches that depend on it; a dependent feature
// leaves the model to be updated.
TEST(SketchSolveReport, ASketchSolvesWithItsDependants)
{
    SketchPartFixture f;
    const GeomRef line = f.addLine(0, 1, 1, 0.3);
    f.constrain<TsFwHorizontalConstr>(line);
    // A second sketch on the same plane that depends on the first.
    auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
    // Each sketch needs a group of its own with its own datums; the two sketches share only the
    // plane and the dependency made below.
    TsDbObjectId group2;
    ASSERT_EQ(g->addToDatabaseWithDatums(f.db, group2), Tsrn::eOk);
    g->close();
    const TsDbObjectId sketch2 =
        f.addFeature(new TestFiledSketch(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(group2)));
    ASSERT_EQ(f.connect(sketch2, f.sketch), Fw::eOk);
    // addLine and constrain work on f.group, so it points to the second group while that sketch is
    // filled and is then put back.
    const TsDbObjectId saved = f.group;
    f.group = group2;
    const GeomRef line2 = f.addLine(0, 2, 1, -0.4);
    f.constrain<TsFwHorizontalConstr>(line2);
    f.group = saved;
    f.settle();

    TsRnOutput::instance().clear();
    // The call names only the first sketch, so the second line can turn only if the solve walked
    // on to the dependant. Each sketch lacks one dimension, hence the answer.
    EXPECT_EQ(solveConstraintGroups(DbRef<TsFwConstrainedSketch>(f.sketch), 0), Fw::eUnderConstrained);
    EXPECT_TRUE(horizontal(f.directionOf(line)));
    EXPECT_TRUE(horizontal(f.directionOf(line2)));
    EXPECT_EQ(TsRnOutput::instance().text().find("KVUPDATE"), std::string::npos);

    // A feature made from the sketch must wait for the update.
    const TsDbObjectId extrusion = f.addNamed("Extrusion1");
    ASSERT_EQ(f.connect(extrusion, f.sketch), Fw::eOk);
    f.settle();
    EXPECT_EQ(solveConstraintGroups(DbRef<TsFwConstrainedSketch>(f.sketch), 0), Fw::eUnderConstrained);
    // The output was not cleared after the first solve, but the check above showed that it did not
    // hold this text then, so the text comes from the second solve.
    EXPECT_NE(TsRnOutput::instance().text().find("You will need to do KVUPDATE"), std::string::npos);
    // The sketch itself stays marked as changed, so the next update has a reason to compute the
    // extrusion.
    EXPECT_TRUE(f.peekMgr()->changedNodes().contains(f.sketch));
}

// Solving with reports highlights what is left under-defined, in the sketch
// and in the sketches depending on it, and the next solve first takes the
// highlight off; a silent solve highlights nothing.
TEST(SketchSolveReport, UnderDefinedGeometryIsHighlightedDownTheDependants)
{
    SketchPartFixture f;
    const GeomRef fixed = f.addPoint(1, 1), loose = f.addPoint(2, 2);
    f.constrain<TsFwFixedConstraint>(fixed);
    auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
    TsDbObjectId group2;
    ASSERT_EQ(g->addToDatabaseWithDatums(f.db, group2), Tsrn::eOk);
    g->close();
    const TsDbObjectId sketch2 =
        f.addFeature(new TestFiledSketch(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(group2)));
    ASSERT_EQ(f.connect(sketch2, f.sketch), Fw::eOk);
    const TsDbObjectId saved = f.group;
    f.group = group2;
    const GeomRef dependant = f.addPoint(3, 3);
    f.group = saved;
    f.settle();
    // The test point's record keeps a flag for being highlighted, so the check needs no drawing.
    const auto lit = [](const GeomRef& node) {
        DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
        DbRef<TestSketchPoint> p(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return p->mLit;
    };
    const DbRef<TsFwConstrainedSketch> sketch(f.sketch);
    // A silent solve finds the same missing dimensions and gives the same answer; the only
    // difference is that neither point lights up.
    EXPECT_EQ(solveConstraintGroups(sketch, 0), Fw::eUnderConstrained);
    EXPECT_FALSE(lit(loose) || lit(dependant));
    EXPECT_EQ(solveConstraintGroups(sketch, 1), Fw::eUnderConstrained);
    EXPECT_FALSE(lit(fixed));
    EXPECT_TRUE(lit(loose));
    EXPECT_TRUE(lit(dependant));
    // Fixed now, the loose point is no longer highlighted after the next solve.
    f.constrain<TsFwFixedConstraint>(loose);
    EXPECT_EQ(solveConstraintGroup(sketch, 1, false), Fw::eOk);
    EXPECT_FALSE(lit(loose));
    // The plain write-back highlights only when asked.
    EXPECT_TRUE(commitSketchAndDependants(sketch, 0));
    // Still lit from the reporting solve of both sketches: the single-sketch solve did not reach
    // the second one, and the write-back without reporting does not take highlights off.
    EXPECT_TRUE(lit(dependant));
    {
        // No highlight pass is open here, so the highlight goes at once, and the write-back below
        // has to light the point anew.
        const DbRef<TsFwConstraintGroup> second(group2);
        unhighlightConstraintGroup(second);
    }
    EXPECT_FALSE(lit(dependant));
    EXPECT_TRUE(commitSketchAndDependants(sketch, 1));
    EXPECT_TRUE(lit(dependant));
}

// A reporting solve takes off only the highlights it does not put back: what
// stays under-defined is never taken off and redrawn, what became defined is.
TEST(SketchSolveReport, HighlightsThatStayAreNotTakenOff)
{
    SketchPartFixture f;
    const GeomRef a = f.addPoint(1, 1), b = f.addPoint(2, 2);
    f.settle();
    // The flag alone cannot tell a highlight that stayed from one taken off and drawn again, since
    // both end up lit. The count of times it was taken off can, so the two are compared as a pair.
    const auto point = [](const GeomRef& node) {
        DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
        DbRef<TestSketchPoint> p(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return std::make_pair(p->mLit, p->mUnlit);
    };
    const DbRef<TsFwConstrainedSketch> sketch(f.sketch);
    EXPECT_EQ(solveConstraintGroups(sketch, 1), Fw::eUnderConstrained);
    EXPECT_EQ(point(a), std::make_pair(true, 0));
    EXPECT_EQ(point(b), std::make_pair(true, 0));
    // The first point fixed: it alone is taken off, once.
    f.constrain<TsFwFixedConstraint>(a);
    EXPECT_EQ(solveConstraintGroups(sketch, 1), Fw::eUnderConstrained);
    EXPECT_EQ(point(a), std::make_pair(false, 1));
    EXPECT_EQ(point(b), std::make_pair(true, 0));
    // The same through the single-sketch solve and the pass the write-back opens.
    EXPECT_EQ(solveConstraintGroup(sketch, 1, false), Fw::eOk);
    EXPECT_EQ(point(b), std::make_pair(true, 0));
    {
        // While a pass is open, taking highlights off is put on hold; the end of the pass's scope
        // carries it out. The pass must therefore be declared before the call and outlive it.
        HighlightPass pass;
        const DbRef<TsFwConstraintGroup> group = f.groupRef();
        unhighlightConstraintGroup(group);
        EXPECT_TRUE(point(b).first); // waits for the pass
    }
    // After the block, b has lost its highlight exactly once.
    EXPECT_EQ(point(b), std::make_pair(false, 1));
}

// The answer is the state of the last dependent sketch solved; sketches that
// depend on each other in a ring stop the walk with 5007.
TEST(SketchSolveReport, TheLastDependantsStateAnswersAndARingStops)
{
    struct Case {
        const char* name;
        bool firstFixed, secondFixed, ring;
        Fw::Status expected;
    };
    // In the first two cases the two sketches differ in state, so the answer shows which one it
    // came from: the second. The ring uses the fixed dependant, which would otherwise give eOk, so
    // the error can only come from the ring.
    const Case cases[] = {
        {"fixed sketch, free dependant", true, false, false, Fw::eUnderConstrained},
        {"free sketch, fixed dependant", false, true, false, Fw::eOk},
        {"a ring", false, true, true, Fw::eCyclicDependency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchPartFixture f;
        // Adds one point to whichever group f.group names, so the same lambda fills both sketches;
        // left free, the point makes its sketch under-constrained.
        const auto build = [&](bool fixed) {
            const GeomRef p = f.addPoint(1, 1);
            if (fixed)
                f.constrain<TsFwFixedConstraint>(p);
        };
        build(c.firstFixed);
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        TsDbObjectId group2;
        ASSERT_EQ(g->addToDatabaseWithDatums(f.db, group2), Tsrn::eOk);
        g->close();
        const TsDbObjectId sketch2 =
            f.addFeature(new TestFiledSketch(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(group2)));
        ASSERT_EQ(f.connect(sketch2, f.sketch), Fw::eOk);
        if (c.ring) {
            // The graph of a damaged drawing: the first sketch also hangs on the second.
            DbRef<TsMeDGrNode> first(f.sketch, TsDb::kForWrite);
            // Connected on the graph node itself, the reverse of the link just made, so that each
            // sketch depends on the other.
            ASSERT_EQ(first->connectNode(DbRef<TsMeDGrNode>(sketch2)), TsMe::eOk);
        }
        const TsDbObjectId saved = f.group;
        f.group = group2;
        build(c.secondFixed);
        f.group = saved;
        EXPECT_EQ(solveConstraintGroups(DbRef<TsFwConstrainedSketch>(f.sketch), 0), c.expected);
    }
}

} // namespace

namespace {

// The graph dump shows the sketch's state and geometry without moving anything.
TEST(SketchFeature, TheGraphDumpShowsTheStateAndGeometry)
{
    SketchPartFixture f;
    const GeomRef line = f.addLine(0, 1, 1, 0.5);
    f.constrain<TsFwHorizontalConstr>(line);
    f.addPoint(2, 3);
    std::string out;
    f.peek<TsFwConstrainedSketch>(f.sketch)->printNodeSpecificData(out);
    EXPECT_NE(out.find("Name\t: Sketch1"), std::string::npos) << out;
    // The four are the datum lines, the line and the point. The state has to be worked out by a
    // solve, yet the line must come out of it unmoved, as the last check shows.
    EXPECT_NE(out.find("Sketch\t: 4 geometry, 1 constraints, under-constrained"), std::string::npos) << out;
    EXPECT_NE(out.find("\tpoint (2, 3)"), std::string::npos) << out;
    // The direction is printed at unit length: (1, 0.5) has length 1.118034, which gives 0.894427
    // and 0.447214.
    EXPECT_NE(out.find("\tline (0, 1) along (0.894427, 0.447214)"), std::string::npos) << out;
    EXPECT_FALSE(horizontal(f.directionOf(line))); // a trial solve only
}

} // namespace

// The part a dimension's parameter drives: that of the features it reaches.
TEST(SketchFeature, TheDimensionParameterLeadsToItsPart)
{
    SketchPartFixture f;
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(f.db).id()));
    DbRef<TsFwParam> driving, idle;
    ASSERT_EQ(TsFwParam::make(driving, "d0", mgr->globalScope(), "5"), Fw::eOk);
    ASSERT_EQ(TsFwParam::make(idle, "d1", mgr->globalScope(), "6"), Fw::eOk);
    // The sketch is connected to the first parameter only. The path from that parameter to the
    // part runs through the sketch, while the second parameter reaches no feature.
    f.with<TsFwConstrainedSketch>(
        f.sketch, [&](TsFwConstrainedSketch* s) { return s->connectDepNode(DbRef__TsFwDepNode(driving.id())); });
    const auto dimension = [&](const DbRef<TsFwParam>& p) {
        // The constraint is found by its parameter alone here, so it gets an empty entity name and
        // no host dimension.
        auto* d = new TsFwLinearDistanceConstr(p, TdsName{0, 0});
        TsDbObjectId id;
        f.db->addTsDbObject(id, d);
        d->close();
        return id;
    };
    TsDbObjectId part, param;
    EXPECT_EQ(TsFwConstraintGroup::findPartDrivenByConstraintParameter(dimension(driving), part, param), 1);
    EXPECT_EQ(part, f.part);
    EXPECT_EQ(param, driving.id());
    EXPECT_EQ(TsFwConstraintGroup::findPartDrivenByConstraintParameter(dimension(idle), part, param), 0);
    // Both ids still held the results of the first call, so finding them null shows that a failed
    // search clears its outputs.
    EXPECT_TRUE(part.isNull() && param.isNull());
}

// The dimension display command rewrites the dimension texts of the sketches
// no feature has consumed; a consumed sketch keeps its texts.
TEST(SketchFeature, TheDimensionDisplayCommandRewritesUnconsumedSketches)
{
    SketchPartFixture f;
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(f.db).id()));
    DbRef<TsFwParam> p;
    ASSERT_EQ(TsFwParam::make(p, "d0", mgr->globalScope(), "5"), Fw::eOk);
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId host;
    auto* h = new TsDbRotatedDimension;
    // The dimension is closed before its block and before its name is taken, so the command can
    // later open it to write the text.
    ms->appendTsDbEntity(host, h);
    h->close();
    ms->close();
    TdsName name = {0, 0};
    // The constraint refers to its host dimension by this entity name, which is how the command
    // gets from the sketch to the text it rewrites.
    ASSERT_EQ(tsdbGetTdsName(name, host), Tsrn::eOk);
    auto* d = new TsFwHorizontalDistanceConstr(p, name);
    TsDbObjectId dim;
    f.db->addTsDbObject(dim, d);
    d->close();
    const GeomRef a = f.addPoint(0, 0), b = f.addPoint(5, 0);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(dim), a, b, nullptr, true), Fw::eOk);
    }
    const auto text = [&] { return DbRef<TsDbRotatedDimension>(host, TsDb::kForRead)->dimensionText(); };
    // The command reads its display mode from the input, so the answer has to be queued before it
    // is called. In this mode the text joins the parameter's name and its expression.
    TsRnInput::instance().push("Equations");
    onKVDIMDSP();
    EXPECT_EQ(text(), "d0=5");
    f.with<TestFiledSketch>(f.sketch, [](TestFiledSketch* s) {
        s->consume();
        return Fw::eOk;
    });
    // Another mode than the one that produced the present text, so an unchanged text points to the
    // sketch having been passed over.
    TsRnInput::instance().push("Parameters");
    onKVDIMDSP();
    EXPECT_EQ(text(), "d0=5"); // consumed: not rewritten
}
