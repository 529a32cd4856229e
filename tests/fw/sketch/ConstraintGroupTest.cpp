#include "SketchFixture.h"

#include "app/FwRxKind.h"
#include "app/TsFwAppl.h"
#include "app/TsFwNamedAppl.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwDimensionHelperPoint.h"

#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using GeomRef = DbRef<TsFwConstrainedGeometry>;

// Small sketches built through the group: the verdict, the number of missing
// dimensions, and the node the verdict points at.
TEST(ConstraintGroup, SmallSketchesReportTheirStateAndMissingCount)
{
    struct Case {
        const char* name;
        // Builds the sketch; answers the node an over or inconsistent verdict names.
        std::function<GeomRef(SketchFixture&)> build;
        Fw::Status status;
        int missing; // checked for solved sketches
    };
    const Case cases[] = {
        {"a free point",
         [](SketchFixture& f) {
             f.addPoint(1, 2);
             return GeomRef();
         },
         Fw::eUnderConstrained, 2},
        {"a fixed point",
         [](SketchFixture& f) {
             GeomRef p = f.addPoint(1, 2);
             f.constrain<TsFwFixedConstraint>(p);
             return GeomRef();
         },
         Fw::eOk, 0},
        {"a point on a fixed point",
         [](SketchFixture& f) {
             GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
             f.constrain<TsFwFixedConstraint>(a);
             f.constrain<TsFwPointCoincidenceConstr>(a, b);
             return GeomRef();
         },
         Fw::eOk, 0},
        {"a horizontal line",
         [](SketchFixture& f) {
             f.constrain<TsFwHorizontalConstr>(f.addLine(0, 1, 1, 0.2));
             return GeomRef();
         },
         Fw::eUnderConstrained, 1},
        {"a horizontal line through a fixed point",
         [](SketchFixture& f) {
             GeomRef l = f.addLine(0, 1, 1, 0.2), p = f.addPoint(5, 5);
             f.constrain<TsFwHorizontalConstr>(l);
             f.constrain<TsFwFixedConstraint>(p);
             f.constrain<TsFwPointCurveConstr>(p, l);
             return GeomRef();
         },
         Fw::eOk, 0},
        {"a line both horizontal and vertical",
         [](SketchFixture& f) {
             GeomRef l = f.addLine(0, 1, 1, 0.2);
             f.constrain<TsFwHorizontalConstr>(l);
             f.constrain<TsFwVerticalConstr>(l);
             return l;
         },
         Fw::eInconsistent, 0},
        {"a coincidence given twice",
         [](SketchFixture& f) {
             GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
             f.constrain<TsFwFixedConstraint>(a);
             f.constrain<TsFwPointCoincidenceConstr>(a, b);
             f.constrain<TsFwPointCoincidenceConstr>(a, b);
             return b;
         },
         Fw::eOverConstrained, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchFixture f;
        const GeomRef problem = c.build(f);
        EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), c.status);
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        int first = 0, missing = -1, second = 0;
        TsFwConstrainedGeometryTsMeDbRefArray problems;
        EXPECT_EQ(g->balance(first, missing, second, &problems), c.status);
        if (c.status == Fw::eOk || c.status == Fw::eUnderConstrained) {
            EXPECT_EQ(missing, c.missing);
            EXPECT_TRUE(problems.isEmpty());
        } else {
            EXPECT_TRUE(problems.contains(problem.id()));
        }
    }
}

// The solved geometry is written back to the moved nodes only; a sketch that
// cannot be solved keeps its geometry.
TEST(ConstraintGroup, SolvedGeometryIsWrittenBackOnlyWhenTheSketchSolves)
{
    SketchFixture f;
    GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4), l = f.addLine(0, 1, 1, 0.2);
    f.constrain<TsFwFixedConstraint>(a);
    f.constrain<TsFwPointCoincidenceConstr>(a, b);
    f.constrain<TsFwHorizontalConstr>(l);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    EXPECT_NEAR(f.pointOf(b).distanceTo(TsGePoint3d(1, 2, 0)), 0.0, 1e-9);
    EXPECT_EQ(f.pointOf(a), TsGePoint3d(1, 2, 0));
    EXPECT_NEAR(f.lineOf(l).direction().y, 0.0, 1e-9);

    f.constrain<TsFwVerticalConstr>(l);
    const TsGeLine3d before = f.lineOf(l);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eInconsistent);
    EXPECT_EQ(f.lineOf(l).pointOnLine(), before.pointOnLine());
    EXPECT_EQ(f.lineOf(l).direction(), before.direction());
}

// A point that is not finite or lies far outside any model is refused before
// the solver sees it; nothing moves.
TEST(ConstraintGroup, GeometryOutOfRangeIsRefusedBeforeTheSolve)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 1e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        SketchFixture f;
        GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4);
        f.constrain<TsFwFixedConstraint>(a);
        f.constrain<TsFwPointCoincidenceConstr>(a, b);
        {
            DbRef<TsFwConstrainedGeometry> node(b.id(), TsDb::kForRead);
            DbRef<TestSketchPoint> p(node->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
            p->mPoint = TsGePoint3d(bad, 4, 0);
        }
        EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eBadInput);
        EXPECT_EQ(f.pointOf(a), TsGePoint3d(1, 2, 0));
    }
}

// Adding through the trial solve: a constraint that repeats one already there,
// ties a node to itself, or over-constrains the sketch is refused and erased,
// and the group is as it was.
TEST(ConstraintGroup, RefusedConstraintsLeaveTheGroupAsBefore)
{
    struct Case {
        const char* name;
        Fw::Status status;
    };
    SketchFixture f;
    GeomRef l = f.addLine(0, 1, 1, 0.2), p = f.addPoint(5, 5), q = f.addPoint(6, 6);
    const auto add = [&](TsDbObjectId c, const GeomRef& g1, const GeomRef& g2, int checkFirst = 1) {
        return checkAndAddConstraint(DbRef<TsFwGeomConstraint>(c), g1, g2, f.groupRef(), 1, 1, checkFirst);
    };
    ASSERT_EQ(add(f.newConstraint<TsFwHorizontalConstr>(), l, GeomRef()), Fw::eOk);
    ASSERT_EQ(add(f.newConstraint<TsFwPointCoincidenceConstr>(), p, q), Fw::eOk);
    const TsGeLine3d line = f.lineOf(l);
    const int size = f.graphSize();

    struct Refusal {
        const char* name;
        TsDbObjectId c;
        GeomRef g1, g2;
        Fw::Status status;
        int checkFirst = 1;
    };
    const Refusal refusals[] = {
        {"a second horizontal on the line", f.newConstraint<TsFwHorizontalConstr>(), l, GeomRef(),
         Fw::eDuplicateConstraint},
        {"the coincidence again", f.newConstraint<TsFwPointCoincidenceConstr>(), p, q, Fw::eDuplicateConstraint},
        {"a point on itself", f.newConstraint<TsFwPointCoincidenceConstr>(), p, p, Fw::eInconsistent},
        {"a vertical on the horizontal line", f.newConstraint<TsFwVerticalConstr>(), l, GeomRef(),
         Fw::eOverConstrained},
        // Unchecked, the trial solve refuses it.
        {"a vertical on the horizontal line, unchecked", f.newConstraint<TsFwVerticalConstr>(), l, GeomRef(),
         Fw::eInconsistent, 0},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(add(r.c, r.g1, r.g2, r.checkFirst), r.status);
        EXPECT_TRUE(r.c.isErased());
        EXPECT_EQ(f.graphSize(), size);
        EXPECT_EQ(trySolveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
        EXPECT_EQ(f.lineOf(l).direction(), line.direction());
    }
    // The sketch still takes a constraint that fits.
    EXPECT_EQ(add(f.newConstraint<TsFwPointCurveConstr>(), p, l), Fw::eOk);
    EXPECT_EQ(f.graphSize(), size + 1);
}

// A constraint taken in with its trial kept leaves the solve standing in the
// working copies: written back as it is, it is what the group's own solve
// writes. A refused one keeps nothing: the solver and the working copies are
// as before, so writing back moves nothing, though the trial moved the line.
TEST(ConstraintGroup, AKeptTrialStandsForTheSolveAndARefusedOneLeavesNothing)
{
    // The tilted line made horizontal through the group's own solve.
    SketchFixture ref;
    GeomRef refLine = ref.addLine(0, 1, 1, 0.2);
    ref.constrain<TsFwHorizontalConstr>(refLine);
    ASSERT_EQ(solveConstraintGroup(ref.groupRef(), true), Fw::eUnderConstrained);
    const TsGeLine3d solved = ref.lineOf(refLine);
    ASSERT_NEAR(solved.direction().y, 0.0, 1e-9);

    struct Case {
        const char* name;
        bool heldBefore; // a horizontal already there, not solved yet: the second repeats it
        Fw::Status status;
    };
    const Case cases[] = {
        {"a horizontal, taken", false, Fw::eOk},
        {"a second horizontal, unchecked, refused by the trial", true, Fw::eOverConstrained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchFixture f;
        GeomRef l = f.addLine(0, 1, 1, 0.2);
        if (c.heldBefore)
            f.constrain<TsFwHorizontalConstr>(l);
        const TsGeLine3d tilted = f.lineOf(l);
        KeptTrial kept;
        kept.group = f.group; // a hand-over from before never outlives the call
        EXPECT_EQ(checkAndAddConstraint(DbRef<TsFwGeomConstraint>(f.newConstraint<TsFwHorizontalConstr>()), l,
                                        GeomRef(), f.groupRef(), 0, 0, c.heldBefore ? 0 : 1, nullptr, &kept),
                  c.status);
        {
            DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
            ASSERT_TRUE(g.isOpen());
            g->commitUpdate();
        }
        const TsGeLine3d now = f.lineOf(l);
        if (c.status == Fw::eOk) {
            EXPECT_EQ(kept.group, f.group);
            EXPECT_EQ(now.pointOnLine(), solved.pointOnLine());
            EXPECT_EQ(now.direction(), solved.direction());
        } else {
            EXPECT_TRUE(kept.group.isNull());
            EXPECT_EQ(now.pointOnLine(), tilted.pointOnLine());
            EXPECT_EQ(now.direction(), tilted.direction());
        }
    }
}

// The group's record: datum lines, datum point, matrices and containers go
// through the file and undo filers; an undo record drops the solver object,
// which the next use rebuilds with fresh handles. A damaged matrix is refused.
TEST(ConstraintGroup, RecordRoundTripsAndRefusesADamagedMatrix)
{
    SketchFixture f;
    GeomRef a = f.addPoint(1, 2);
    f.constrain<TsFwFixedConstraint>(a);
    TsGeMatrix3d placed;
    placed.setToTranslation(TsGeVector3d(10, 20, 30));
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->setPartInstanceTrans(placed), Tsrn::eOk);
        TsGeMatrix3d scaled;
        scaled.setToScaling(2.0);
        EXPECT_EQ(g->setLocalToWorldTrans(scaled), Tsrn::eInvalidInput);
    }
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        TsDbDwgFiler out(kind);
        ASSERT_EQ(g->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind);
        in.setBuffer(out.buffer());
        ASSERT_EQ(g->dwgInFields(&in), Tsrn::eOk);
        EXPECT_EQ(in.tell(), in.size());
        EXPECT_EQ(g->matPartInstanceTrans(), placed);
        EXPECT_FALSE(g->refHorizontalDatum().isNull());
        EXPECT_EQ(g->hasDimensionSystem(), kind == TsDb::kFileFiler);
    }
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);

    // The part-instance matrix is the record's last 16 numbers.
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(g->dwgOutFields(&out), Tsrn::eOk);
    auto bytes = out.buffer();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(bytes.data() + bytes.size() - 8 * 16, &nan, sizeof nan);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(bytes);
    EXPECT_EQ(g->dwgInFields(&in), Tsrn::eInvalidInput);
    EXPECT_EQ(g->matPartInstanceTrans(), placed);
}

// Older drawings filed the group without containers (before 1.2.0.15) and
// without the part-instance matrix (up to 1.2.0.17); the record is read as
// each version wrote it.
TEST(ConstraintGroup, OlderRecordsAreReadAsTheirVersionWroteThem)
{
    SketchFixture f; // the module is loaded
    struct Case {
        TsFwVersion version;
        bool containers, partInstance;
    };
    const Case cases[] = {{{1, 2, 0, 14}, false, false},
                          {{1, 2, 0, 15}, true, false},
                          {{1, 2, 0, 17}, true, false},
                          {{1, 2, 0, 18}, true, true},
                          {TsFwAppl::getImageVersion(), true, true}};
    TsGeMatrix3d localToWorld, instance;
    localToWorld.setToTranslation(TsGeVector3d(1, 2, 3));
    instance.setToTranslation(TsGeVector3d(4, 5, 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        TsDbDatabase db;
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(db.getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
        auto* record = new TsFwNamedAppl;
        record->version = c.version;
        TsDbObjectId recordId, container;
        ASSERT_EQ(nod->setAt(TsFwNamedAppl::kKey, record, recordId), Tsrn::eOk);
        record->close();
        nod->close();
        auto* anything = new TsFwVirtualReferenceLine;
        ASSERT_EQ(db.addTsDbObject(container, anything), Tsrn::eOk);
        anything->close();

        TsFwConstraintGroup written;
        TsDbDwgFiler filer(TsDb::kFileFiler, &db);
        written.TsMeUGraph::dwgOutFields(&filer);
        for (int i = 0; i < 3; ++i)
            filer.writeSoftPointerId(TsDbObjectId());
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                filer.writeDouble(localToWorld.entry[r][k]);
        if (c.containers) {
            filer.writeUInt32(1);
            filer.writeSoftPointerId(container);
        }
        if (c.partInstance)
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    filer.writeDouble(instance.entry[r][k]);
        filer.seek(0);
        TsFwConstraintGroup read;
        ASSERT_EQ(read.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(filer.tell(), filer.size());
        EXPECT_EQ(read.matLocalToWorldTrans(), localToWorld);
        EXPECT_EQ(read.matPartInstanceTrans(), c.partInstance ? instance : TsGeMatrix3d());
        EXPECT_EQ(read.containers().length(), c.containers ? 1 : 0);
    }
}

// A node moves its records' inputs: a line its record's, a point each merged
// point's in order, stopping at the first that fails and answering its status.
TEST(ConstraintGroup, NodesHandTheirRecordsInputsOnAndStopAtTheFirstFailure)
{
    SketchFixture f;
    const auto line = f.addLine(0, 0, 1, 0);
    const auto point = f.addPoint(1, 1);
    std::vector<TsDbObjectId> records;
    {
        DbRef<TsFwConstrainedPoint> p(point.id(), TsDb::kForWrite);
        for (int i = 0; i < 2; ++i) {
            auto* extra = new TestSketchPoint;
            TsDbObjectId id;
            f.db->addTsDbObject(id, extra);
            extra->close();
            p->addPoint(DbRef<TsFwVirtualPoint>(id));
        }
        DbRefTsMeValArray<TsFwVirtualPoint> all;
        p->getPointList(all);
        for (int i = 0; i < all.length(); ++i)
            records.push_back(all[i].id());
    }
    ASSERT_EQ(records.size(), 3u);
    DbRef<TestSketchPoint>(records[1], TsDb::kForWrite)->mTransfer = Tsrn::eWasErased;
    const auto transferred = [](const TsDbObjectId& r) {
        return DbRef<TestSketchPoint>(r, TsDb::kForRead)->mTransferred;
    };
    EXPECT_EQ(DbRef<TsFwConstrainedPoint>(point.id(), TsDb::kForWrite)->transferInputDepNode(nullptr),
              Tsrn::eWasErased);
    EXPECT_EQ(transferred(records[0]), 1);
    EXPECT_EQ(transferred(records[1]), 1);
    EXPECT_EQ(transferred(records[2]), 0);

    DbRef<TsFwConstrainedGeometry> l(line.id(), TsDb::kForWrite);
    const TsDbObjectId lineRecord = l->refTsFwVirtualGeometry().id();
    EXPECT_EQ(l->transferInputDepNode(nullptr), Tsrn::eOk);
    l.release();
    EXPECT_EQ(DbRef<TestSketchLine>(lineRecord, TsDb::kForRead)->mTransferred, 1);
}

// Copying a node: the replica (of the node's class, added beside it) takes
// replicas of its source's records, mapped in the sketch resolver; a point
// node takes one replica per merged point in order. A record that cannot
// finish itself (an ordinate origin whose datum point lives and was not
// copied) answers 1022 and leaves the point node's set as it was.
TEST(ConstraintGroup, ACopiedNodeTakesReplicasOfItsRecords)
{
    SketchFixture f;
    const auto line = f.addLine(0, 0, 1, 0);
    const auto point = f.addPoint(1, 1);
    const auto replicaOf = [&](const GeomRef& source) {
        TsRxObject* made = tsmePeekObject(source.id())->isA()->create();
        TsDbObjectId id;
        EXPECT_EQ(f.db->addTsDbObject(id, TsDbObject::cast(made)), Tsrn::eOk);
        TsDbObject::cast(made)->close();
        return id;
    };
    const auto recordsOf = [](const TsDbObjectId& node) {
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        DbRef<TsFwConstrainedPoint> p(node, TsDb::kForRead);
        if (p.isOpen())
            p->getPointList(points);
        std::vector<TsDbObjectId> ids;
        for (int i = 0; i < points.length(); ++i)
            ids.push_back(points[i].id());
        return ids;
    };
    {
        auto* extra = new TestSketchPoint;
        extra->mPoint = TsGePoint3d(1, 1, 0);
        TsDbObjectId id;
        f.db->addTsDbObject(id, extra);
        extra->close();
        DbRef<TsFwConstrainedPoint>(point.id(), TsDb::kForWrite)->addPoint(DbRef<TsFwVirtualPoint>(id));
    }
    SketchResolverDb resolver;
    const auto replicate = [&](const GeomRef& source, const TsDbObjectId& copy) {
        DbRef<TsFwConstrainedGeometry> from(source.id(), TsDb::kForRead);
        DbRef<TsFwConstrainedGeometry> to(copy, TsDb::kForWrite);
        return to->replicateNode(&resolver, *from.get());
    };

    const TsDbObjectId lineCopy = replicaOf(line);
    ASSERT_EQ(replicate(line, lineCopy), 0);
    const TsDbObjectId lineRecord =
        DbRef<TsFwConstrainedGeometry>(line.id(), TsDb::kForRead)->refTsFwVirtualGeometry().id();
    const TsDbObjectId copiedRecord =
        DbRef<TsFwConstrainedGeometry>(lineCopy, TsDb::kForRead)->refTsFwVirtualGeometry().id();
    EXPECT_NE(copiedRecord, lineRecord);
    EXPECT_EQ(resolver.newNode(lineRecord), copiedRecord);
    EXPECT_TRUE(DbRef<TestSketchLine>(copiedRecord, TsDb::kForRead)->mLine.isOn(TsGePoint3d(5, 0, 0)));

    const TsDbObjectId pointCopy = replicaOf(point);
    ASSERT_EQ(replicate(point, pointCopy), 0);
    const std::vector<TsDbObjectId> sources = recordsOf(point.id()), copies = recordsOf(pointCopy);
    ASSERT_EQ(copies.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(resolver.newNode(sources[i]), copies[i]) << i;

    // An ordinate origin on a datum point that lives and was not copied.
    {
        auto* origin = new TsFwOrdinateOriginPoint(DbRef<TsFwConstrainedPoint>(point.id()));
        TsDbObjectId id;
        f.db->addTsDbObject(id, origin);
        origin->close();
        DbRef<TsFwConstrainedPoint>(point.id(), TsDb::kForWrite)->addPoint(DbRef<TsFwVirtualPoint>(id));
    }
    const TsDbObjectId failing = replicaOf(point);
    EXPECT_EQ(replicate(point, failing), 1022);
    EXPECT_TRUE(recordsOf(failing).empty());
}

// The member lists answer what a read open of each member would: the group's
// own datum lines and the geometry, or the constraints, never an erased
// member nor one held open for write.
TEST(ConstraintGroup, MemberListsLeaveOutErasedMembersAndOnesOpenForWrite)
{
    SketchFixture f;
    const auto a = f.addPoint(0, 0), b = f.addPoint(1, 0), c = f.addPoint(2, 0);
    const TsDbObjectId fix = f.constrain<TsFwFixedConstraint>(a);
    const auto lists = [&f] {
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        TsFwGeomConstraintTsMeDbRefArray constraints;
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        g->getGeometryNodes(geometry);
        g->getConstraintNodes(constraints);
        return std::make_pair(geometry, constraints);
    };
    auto [geometry, constraints] = lists();
    EXPECT_EQ(geometry.length(), 5); // the two datum lines and three points
    EXPECT_TRUE(geometry.contains(a.id()) && geometry.contains(b.id()) && geometry.contains(c.id()));
    EXPECT_FALSE(geometry.contains(fix));
    ASSERT_EQ(constraints.length(), 1);
    EXPECT_EQ(constraints[0].id(), fix);
    {
        DbRef<TsFwConstrainedGeometry> held(b.id(), TsDb::kForWrite);
        ASSERT_TRUE(held.isOpen());
        const auto [open, unused] = lists();
        EXPECT_EQ(open.length(), 4);
        EXPECT_FALSE(open.contains(b.id()));
    }
    {
        DbRef<TsFwConstrainedGeometry> gone(c.id(), TsDb::kForWrite);
        ASSERT_EQ(gone->erase(), Tsrn::eOk);
    }
    const auto [left, unused] = lists();
    EXPECT_EQ(left.length(), 4);
    EXPECT_FALSE(left.contains(c.id()));
    EXPECT_TRUE(left.contains(b.id()));
}

// A conversion by type tag answers what the class's own cast answers, for every
// member kind of a sketch and again once each type is known.
TEST(ConstraintGroup, TypeTagConversionAnswersAsTheClassCast)
{
    SketchFixture f;
    const GeomRef p = f.addPoint(1, 2), l = f.addLine(0, 1, 1, 0.2);
    f.constrain<TsFwFixedConstraint>(p);
    f.constrain<TsFwPointCurveConstr>(p, l);
    f.constrain<TsFwHorizontalConstr>(l);
    std::vector<const TsDbObject*> members;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        const auto& nodes = g->getGraphNodes();
        for (int i = 0; i < nodes.length(); ++i)
            members.push_back(tsmePeekObject(nodes[i].id()));
    }
    ASSERT_GE(members.size(), 7u); // two datum lines, a point, a line, three constraints
    FwRxKind<TsFwConstrainedGeometry> geometry;
    FwRxKind<TsFwConstrainedLine> line;
    FwRxKind<TsFwGeomConstraint> constraint;
    FwRxKind<TsFwHorizontalConstr> horizontal;
    int lines = 0, constraints = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const TsDbObject* m : members) {
            EXPECT_EQ(geometry.cast(m), TsFwConstrainedGeometry::cast(m));
            EXPECT_EQ(line.cast(m), TsFwConstrainedLine::cast(m));
            EXPECT_EQ(constraint.cast(m), TsFwGeomConstraint::cast(m));
            EXPECT_EQ(horizontal.cast(m), TsFwHorizontalConstr::cast(m));
            lines += line.cast(m) != nullptr;
            constraints += constraint.cast(m) != nullptr;
        }
    }
    EXPECT_EQ(lines, 2 * 3);
    EXPECT_EQ(constraints, 2 * 3);
    EXPECT_EQ(geometry.cast(nullptr), nullptr);
}
