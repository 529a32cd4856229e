// Model edges of real parts brought into sketches: the projected-edge test,
// the bound geometry the edge projection makes, the ties of the sketch's free
// ends and the reversed-arc bit of a loop closed by a circle.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"
#include "select/FwModelEdgeRep.h"
#include "depid/TsFwDepId.h"
#include "sketch/SketchModelBound.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/commands/FwEdgeProjection.h"
#include "sketch/commands/FwProjectedEdge.h"
#include "sketch/commands/FwSketchLookups.h"
#include "sketch/commands/FwSplitLinePlane.h"

#include <gkr/api.h>
#include <gkr/topology.h>

#include <tsdb/entities/TsDbLine.h>
#include <qit/CI_SelectionSet.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Node = DbRef<TsFwConstrainedGeometry>;

TsGeMatrix3d at(double z)
{
    TsGeMatrix3d m;
    m.entry[2][3] = z;
    return m;
}

bool near(const position& a, const TsGePoint3d& b)
{
    return std::fabs(a.x() - b.x) < 1e-6 && std::fabs(a.y() - b.y) < 1e-6 && std::fabs(a.z() - b.z) < 1e-6;
}

// The box part's body lies in its own coordinates, centred: [-20,20] x [-10,10] x [-5,5].
class SketchBound : public PartFixture {
protected:
    DbRef__TsFwPart part;
    TsDbObjectId group;

    void makePart(bool cylinder)
    {
        if (cylinder) {
            EXPECT_TRUE(command({"CYLINDER", "0,0,0", "5", "10"}));
            TsFwDepNodeDbContext ctx(db(), nullptr, 1);
            part = TsFwPart::make(&ctx, lastEntity(), db()->modelSpaceId());
        } else {
            part = boxPart("0,0,0", "40,20,10");
        }
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
        TsRnOutput::instance().clear();
    }
    // The edge of the part's body between the two points (either way), or the
    // closed edge through the first when the second is null.
    EDGE* edge(const TsGePoint3d& a, const TsGePoint3d* b) const
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        ENTITY_LIST edges;
        api_get_edges(p->getBody(), edges);
        for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
            auto* ed = static_cast<EDGE*>(e);
            if (b == nullptr) {
                if (ed->start() == ed->end() && near(ed->start_pos(), a))
                    return ed;
            } else if ((near(ed->start_pos(), a) && near(ed->end_pos(), *b)) ||
                       (near(ed->start_pos(), *b) && near(ed->end_pos(), a))) {
                return ed;
            }
        }
        return nullptr;
    }
    EDGE* edge(const TsGePoint3d& a, const TsGePoint3d& b) const { return edge(a, &b); }
    // A group on the plane with the lines (pairs of points in world coordinates),
    // their ends merged.
    void sketchOf(const TsGeMatrix3d& localToWorld, const std::vector<std::pair<const char*, const char*>>& lines)
    {
        auto* g = new TsFwConstraintGroup(localToWorld, TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        std::vector<TsDbObjectId> nodes;
        for (const auto& l : lines) {
            ASSERT_TRUE(command({"LINE", l.first, l.second, ""}));
            nodes.push_back(
                addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lastEntity(), group)));
        }
        if (!nodes.empty())
            mergeEndPoints(db(), group, nodes);
    }
    static int constraintsOf(const Node& n)
    {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray c;
        g->getConnectedConstraints(c);
        return c.length();
    }
    template <class R>
    static bool recordIs(const Node& n)
    {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        return r.isOpen() && R::cast(r.get()) != nullptr && r->isReadOnly() != 0;
    }
};

// Points against box edges and the cylinder's top circle, in sketch planes at
// several heights and one standing across the circle.
TEST_F(SketchBound, PointOnProjectedEdge)
{
    makePart(false);
    EDGE* front = edge({-20, -10, 5}, {20, -10, 5});
    EDGE* upright = edge({-20, -10, -5}, {-20, -10, 5});
    ASSERT_NE(front, nullptr);
    ASSERT_NE(upright, nullptr);
    struct Row {
        EDGE* e;
        double z, x, y;
        bool on;
    } rows[] = {
        {front, 5, -20, -10, true},    // end vertex
        {front, 5, 0, -10, true},      // inside
        {front, -5, 0, -10, true},     // the same, seen from a plane below
        {front, 5, 0, -9.5, false},    // beside it
        {front, 5, 25, -10, false},    // on the line beyond its end
        {upright, 5, -20, -10, true},  // along the normal: its end vertex only
        {upright, 0, -20, -10, false}, // along the normal: nothing between the ends
    };
    for (const Row& r : rows)
        EXPECT_EQ(isPointOnProjectedEdge(r.e, TsGePoint3d(r.x, r.y, 0), at(r.z), 1e-6), r.on)
            << r.z << " " << r.x << "," << r.y;
    EXPECT_FALSE(isPointOnProjectedEdge(nullptr, TsGePoint3d(), at(0), 1e-6));
}

TEST_F(SketchBound, PointOnProjectedCircle)
{
    makePart(true);
    EDGE* top = edge({5, 0, 10}, nullptr);
    ASSERT_NE(top, nullptr);
    // Closed: every point of the circle, nothing inside it.
    EXPECT_TRUE(isPointOnProjectedEdge(top, TsGePoint3d(3, 4, 0), at(10), 1e-6));
    EXPECT_TRUE(isPointOnProjectedEdge(top, TsGePoint3d(0, -5, 0), at(0), 1e-6));
    EXPECT_FALSE(isPointOnProjectedEdge(top, TsGePoint3d(4, 4, 0), at(10), 1e-6));
    // Seen edge-on from a plane whose normal runs along -y (sketch x = x, y = z):
    // the circle is its diameter at z = 10.
    TsGeMatrix3d across;
    across.setCoordSystem(TsGePoint3d(), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, -1, 0));
    EXPECT_TRUE(isPointOnProjectedEdge(top, TsGePoint3d(2, 10, 0), across, 1e-6));
    EXPECT_FALSE(isPointOnProjectedEdge(top, TsGePoint3d(2, 9, 0), across, 1e-6));
}

// The open U closed by the box's front edge: one bound line, both free ends tied
// to it by projection, one loop of the three lines and the edge.
TEST_F(SketchBound, OpenSketchClosedByEdge)
{
    makePart(false);
    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    TsFwConstrainedPointArray ends;
    ASSERT_EQ(collectFreeSketchEnds(DbRef<TsFwConstraintGroup>(group), ends), Fw::eOk);
    EXPECT_EQ(ends.size(), 2u);
    FwModelEdgeRep pick;
    pick.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    TsFwProfileDescriptorTsMePtrList loops;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&pick}, used, made, &loops, 0), Fw::eOk);
    ASSERT_EQ(made.length(), 1);
    EXPECT_TRUE(recordIs<TsFwVirtualLineDepId>(made[0]));
    EXPECT_NE(TsFwConstrainedLine::cast(tsmePeekObject(made[0].id())), nullptr);
    EXPECT_EQ(constraintsOf(made[0]), 2);
    EXPECT_EQ(used.iteration_count(), 1);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]->length(), 8);
    for (auto* d : loops)
        delete d;
}

// Edges that hold no free end, or do not close the sketch, are refused.
TEST_F(SketchBound, EdgesThatDoNotClose)
{
    makePart(false);
    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    FwModelEdgeRep side;
    side.set(edge({20, -10, 5}, {20, 10, 5}), transf(), position(20, 0, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    TsFwProfileDescriptorTsMePtrList loops;
    EXPECT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&side}, used, made, &loops, 0),
              Fw::eGenericError);
    EXPECT_NE(TsRnOutput::instance().text().find("Unable to project sketch ends to selected edges."),
              std::string::npos);
    EXPECT_TRUE(loops.empty());
    // An edge along the sketch normal projects to nothing: no geometry, 5000.
    FwModelEdgeRep upright;
    upright.set(edge({-20, -10, -5}, {-20, -10, 5}), transf(), position(-20, -10, 0));
    ENTITY_LIST none;
    TsFwConstrainedGeometryTsMeDbRefArray nothing;
    EXPECT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&upright}, none, nothing, nullptr, 0),
              Fw::eGenericError);
    EXPECT_EQ(nothing.length(), 0);
}

// Two edges meeting at a corner of the box: one bound corner point, tied to both;
// the same edge picked twice is projected twice and still closes the U.
TEST_F(SketchBound, CornersAndTwicePickedEdge)
{
    makePart(false);
    sketchOf(at(5), {});
    FwModelEdgeRep front, left;
    front.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    left.set(edge({-20, -10, 5}, {-20, 10, 5}), transf(), position(-20, 0, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&front, &left}, used, made, nullptr, 0),
              Fw::eOk);
    ASSERT_EQ(made.length(), 3);
    EXPECT_TRUE(recordIs<TsFwVirtualPointDepId>(made[2]));
    EXPECT_EQ(constraintsOf(made[2]), 2);
    EXPECT_EQ(constraintsOf(made[0]), 1);
    EXPECT_EQ(constraintsOf(made[1]), 1);

    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    ENTITY_LIST used2;
    TsFwConstrainedGeometryTsMeDbRefArray made2;
    TsFwProfileDescriptorTsMePtrList loops;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&front, &front}, used2, made2, &loops, 0),
              Fw::eOk);
    EXPECT_GE(made2.length(), 2);
    EXPECT_FALSE(loops.empty());
    for (auto* d : loops)
        delete d;
}

// A chord closed by the cylinder's top circle: the side of the pick decides
// which part of the circle the loop takes, so the two picks set opposite bits.
TEST_F(SketchBound, ReversedBitOfFullCircleByPickSide)
{
    makePart(true);
    int bits[2] = {-1, -1};
    const position picks[2] = {position(0, 5, 10), position(0, -5, 10)};
    for (int k = 0; k < 2; ++k) {
        sketchOf(at(10), {{"-3,-4,10", "3,-4,10"}});
        FwModelEdgeRep top;
        top.set(edge({5, 0, 10}, nullptr), transf(), picks[k]);
        ENTITY_LIST used;
        TsFwConstrainedGeometryTsMeDbRefArray made;
        TsFwProfileDescriptorTsMePtrList loops;
        ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&top}, used, made, &loops, 0), Fw::eOk);
        ASSERT_EQ(made.length(), 1);
        EXPECT_TRUE(recordIs<TsFwVirtualEllipseDepId>(made[0]));
        ASSERT_EQ(loops.size(), 1u);
        for (int i = 0; i < loops[0]->length(); ++i)
            if (loops[0]->geometry()[i].id() == made[0].id())
                bits[k] = loops[0]->indexValue(i) & TsFwProfileDescriptor::kReversedPeriodic;
        for (auto* d : loops)
            delete d;
    }
    EXPECT_NE(bits[0], -1);
    EXPECT_NE(bits[0], bits[1]);
}

// A sketch plane of the part facing `normal` (no work plane behind it).
class SplitLinePlane : public SketchBound {
protected:
    DbRef<TsFwDatumOrientedPlane> planeFacing(const TsGeVector3d& normal)
    {
        auto* p = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        TsGeMatrix3d m;
        const TsGeVector3d z = normal.normal();
        const TsGeVector3d x = z.perpVector().normal();
        m.setCoordSystem(TsGePoint3d(), x, z.crossProduct(x), z);
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(p->addToDatabase(&ctx), nullptr);
        const TsDbObjectId id = p->objectId();
        p->close();
        return DbRef<TsFwDatumOrientedPlane>(id);
    }
};

// The normal a single line gets: the sketch plane's when it lies parallel to
// it, else the UCS axis across it, else any vector across it.
TEST_F(SplitLinePlane, NormalOfALine)
{
    makePart(false);
    const TsGeVector3d tilted(1, 1, 1);
    const DbRef<TsFwDatumOrientedPlane> plane = planeFacing(tilted);
    struct Row {
        const char* to;
        TsGeVector3d normal;
    } rows[] = {
        {"10,0,0", TsGeVector3d(0, 0, 1)},      // along UCS x: UCS z
        {"0,10,0", TsGeVector3d(1, 0, 0)},      // along UCS y: UCS x
        {"0,0,10", TsGeVector3d(0, 1, 0)},      // along UCS z: UCS y
        {"10,-10,0", tilted.normal()},          // parallel to the sketch plane: its normal
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(command({"LINE", "0,0,0", r.to, ""}));
        CI_SelectionSet set("", "", 0, 1, CI_Bitfield(), 4, 0);
        auto* pick = new CI_Selection;
        pick->entity = lastEntity();
        ASSERT_TRUE(set.addSelection(pick, 0));
        TsGePoint3d start(9, 9, 9);
        TsGeVector3d normal;
        EXPECT_EQ(getSplitLineFromUcs(set, start, normal, plane), Fw::eOk);
        EXPECT_TRUE(start.isEqualTo(TsGePoint3d())) << r.to;
        EXPECT_TRUE(normal.isParallelTo(r.normal)) << r.to;
        // Accepted without a question when parallel (either way) to the plane's normal.
        if (normal.isParallelTo(tilted)) {
            DbRef<TsFwDatumOrientedPlane> kept = plane;
            EXPECT_EQ(getSplitLineFromWorkPlane(set, kept, start, -normal), Fw::eOk);
            EXPECT_EQ(kept.id(), plane.id());
        }
    }
    // A line in no such direction: a normal across it.
    ASSERT_TRUE(command({"LINE", "0,0,0", "1,2,3", ""}));
    CI_SelectionSet set("", "", 0, 1, CI_Bitfield(), 4, 0);
    auto* pick = new CI_Selection;
    pick->entity = lastEntity();
    ASSERT_TRUE(set.addSelection(pick, 0));
    TsGePoint3d start;
    TsGeVector3d normal;
    getSplitLineFromUcs(set, start, normal, plane);
    EXPECT_LT(std::fabs(normal.dotProduct(TsGeVector3d(1, 2, 3))), 1e-9);
    EXPECT_FALSE(normal.isZeroLength());
}

// A plane across the selection asks: No keeps the plane (5014), Yes makes one
// facing the selection's normal.
TEST_F(SplitLinePlane, QuestionForANewSketchPlane)
{
    makePart(false);
    const DbRef<TsFwDatumOrientedPlane> plane = planeFacing(TsGeVector3d(0, 0, 1));
    CI_SelectionSet set("", "", 0, 1, CI_Bitfield(), 4, 0);
    DbRef<TsFwDatumOrientedPlane> kept = plane;
    TsRnInput::instance().push("No");
    EXPECT_EQ(getSplitLineFromWorkPlane(set, kept, TsGePoint3d(), TsGeVector3d(1, 0, 0)), Fw::eCancelled);
    EXPECT_EQ(kept.id(), plane.id());
    TsRnInput::instance().push("*Cancel*");
    EXPECT_EQ(getSplitLineFromWorkPlane(set, kept, TsGePoint3d(), TsGeVector3d(1, 0, 0)), Fw::eCancelled);
    EXPECT_EQ(kept.id(), plane.id());
    // Enter: Yes.
    TsRnInput::instance().push("");
    EXPECT_EQ(getSplitLineFromWorkPlane(set, kept, TsGePoint3d(1, 2, 3), TsGeVector3d(1, 0, 0)), Fw::eOk);
    ASSERT_NE(kept.id(), plane.id());
    DbRef<TsFwDatumOrientedPlane> made(kept.id(), TsDb::kForRead);
    ASSERT_TRUE(made.isOpen());
    const TsGeMatrix3d m = made->getTransform();
    EXPECT_TRUE(TsGeVector3d(m.entry[0][2], m.entry[1][2], m.entry[2][2]).isParallelTo(TsGeVector3d(1, 0, 0)));
}

TEST_F(SketchBound, Lookups)
{
    makePart(false);
    EXPECT_DOUBLE_EQ(distance2d(TsGePoint3d(0, 0, 5), TsGePoint3d(3, 4, -7)), 5.0);
    EXPECT_EQ(getDimDisplayMode(), 0);
    // A line of a sketch of the active part is found; one of no sketch is not.
    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}});
    const TsDbObjectId line = lastEntity();
    ASSERT_TRUE(command({"LINE", "0,0,5", "1,1,5", ""}));
    const TsDbObjectId loose = lastEntity();
    auto* plane = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    TsFwDepNodeDbContext ctx(db(), nullptr, 1);
    ASSERT_NE(plane->addToDatabase(&ctx), nullptr);
    const TsDbObjectId planeId = plane->objectId();
    plane->close();
    auto* sketch = new TsFwProfile2d(part, planeId, DbRef<TsFwConstraintGroup>(group), {});
    ASSERT_NE(sketch->addToDatabase(&ctx), nullptr);
    sketch->setName("Sketch1");
    const TsDbObjectId sketchId = sketch->objectId();
    sketch->close();
    installAtEnd(part, sketchId);
    TdsName name;
    DbRef<TsFwVirtualGeometry> record;
    ASSERT_EQ(tsdbGetTdsName(name, line), Tsrn::eOk);
    EXPECT_TRUE(findGeometryOfEntity(name, record));
    EXPECT_FALSE(record.isNull());
    ASSERT_EQ(tsdbGetTdsName(name, loose), Tsrn::eOk);
    EXPECT_FALSE(findGeometryOfEntity(name, record));
    // Host lines only: nothing read-only; a projected edge makes it so.
    EXPECT_FALSE(sketchHasReadOnlyGeometry(DbRef<TsFwConstrainedSketch>(sketchId)));
    FwModelEdgeRep front;
    front.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&front}, used, made, nullptr, 0);
    EXPECT_TRUE(sketchHasReadOnlyGeometry(DbRef<TsFwConstrainedSketch>(sketchId)));
    // A line node has no centre point.
    DbRef<TsFwConstrainedPoint> centre;
    ASSERT_GE(made.length(), 1);
    EXPECT_FALSE(findCenterPointGeometry(made[0], centre));
}

} // namespace

namespace {
// The ids of the group's read-only geometry whose model reference finds nothing.
std::vector<TsDbObjectId> unresolvedOf(const TsDbObjectId& group)
{
    std::vector<TsDbObjectId> unresolved;
    EXPECT_EQ(updateReadOnlyGeometries(DbRef<TsFwConstraintGroup>(group), &unresolved), Fw::eOk);
    return unresolved;
}
} // namespace

// A sketch holding bound records whose model reference is damaged (the
// dependency id erased, so the edge it named is no longer reached; a reference
// to an object of another kind): each is listed as unresolved and stays
// read-only where it was, the sound record still follows its edge, and the
// drawing files and reads back with all of them.
TEST_F(SketchBound, DamagedModelReferencesAreListedAndStayReadOnly)
{
    makePart(false);
    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    const auto project = [&](const TsGePoint3d& a, const TsGePoint3d& b) {
        FwModelEdgeRep pick;
        pick.set(edge(a, b), transf(), position((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2));
        ENTITY_LIST used;
        TsFwConstrainedGeometryTsMeDbRefArray made;
        EXPECT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&pick}, used, made, nullptr, 0), Fw::eOk);
        return made.length() == 1 ? made[0].id() : TsDbObjectId();
    };
    const TsDbObjectId sound = project({-20, -10, 5}, {20, -10, 5});
    const TsDbObjectId erased = project({-20, 10, 5}, {20, 10, 5});
    ASSERT_FALSE(sound.isNull());
    ASSERT_FALSE(erased.isNull());
    const auto recordOf = [](const TsDbObjectId& node) {
        DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
        return n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId();
    };
    const auto lineOf = [&](const TsDbObjectId& node) {
        DbRef<TsFwVirtualLine> r(recordOf(node), TsDb::kForRead);
        return r.isOpen() ? r->theLine() : TsGeLine3d();
    };
    {
        DbRef<TsFwVirtualLineDepId> r(recordOf(erased), TsDb::kForRead);
        ASSERT_TRUE(r.isOpen());
        DbRef<TsFwDepId> id(r->depRefId().ref().id(), TsDb::kForWrite);
        ASSERT_TRUE(id.isOpen());
        id->erase();
    }
    // Bound to a host line: a reference of no dependency-id kind.
    ASSERT_TRUE(command({"LINE", "0,0,5", "1,1,5", ""}));
    auto* strange = new TsFwVirtualLineDepId(TsFwDepRefId(DbRef<TsFwDepId>(lastEntity())));
    strange->setLine(TsGeLine3d(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 1, 0)));
    TsDbObjectId strangeRecord;
    ASSERT_EQ(db()->addTsDbObject(strangeRecord, strange), Tsrn::eOk);
    strange->close();
    const TsDbObjectId other = addCurveNode(db(), group, strangeRecord);
    ASSERT_FALSE(other.isNull());
    const TsGeLine3d erasedLine = lineOf(erased), otherLine = lineOf(other);

    // (The sound id is not computed in this bare group: it may be listed too.)
    const auto listed = [](const std::vector<TsDbObjectId>& ids, const TsDbObjectId& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const std::vector<TsDbObjectId> unresolved = unresolvedOf(group);
    EXPECT_TRUE(listed(unresolved, erased));
    EXPECT_TRUE(listed(unresolved, other));
    for (const TsDbObjectId& node : {sound, erased, other})
        EXPECT_TRUE(recordIs<TsFwVirtualLineDepId>(Node(node)));
    EXPECT_TRUE(lineOf(erased).isColinearTo(erasedLine));
    EXPECT_TRUE(lineOf(other).isColinearTo(otherLine));

    const std::string path = file("damaged.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    const TsDbObjectId groupBack = readBack(back, path, group);
    ASSERT_FALSE(groupBack.isNull());
    DbRef<TsFwConstraintGroup> g(groupBack, TsDb::kForRead);
    ASSERT_TRUE(g.isOpen());
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    g->getGeometryNodes(nodes);
    int bound = 0;
    for (int i = 0; i < nodes.length(); ++i)
        bound += recordIs<TsFwVirtualLineDepId>(Node(nodes[i].id())) ? 1 : 0;
    EXPECT_EQ(bound, 3);
    const TsDbObjectId otherBack = [&] {
        TsDbObjectId id;
        back.getTsDbObjectId(id, false, other.handle());
        return id;
    }();
    g.release();
    EXPECT_TRUE(listed(unresolvedOf(groupBack), otherBack));
}
