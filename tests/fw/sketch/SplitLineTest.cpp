// The sketch a cloned drawing section is cut along (its own copy or the
// shared sketch, never a copy that still follows the model), the block
// references through which a section reaches the part it cuts, and how a new
// split line is shown.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "feature/FwAddFeature.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/FwSectionLink.h"
#include "profile/TsFwAlignedSection.h"
#include "profile/TsFwBreakoutSection.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwOffsetSection.h"
#include "profile/TsFwSplitLine.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualPlineTsrn.h"
#include "sketch/commands/FwEdgeProjection.h"
#include "sketch/commands/FwSplitLineCommand.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <kd/TsKdSection.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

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

// A box part 40 x 20 x 10 (its body centred on its origin) with one sketch.
class SectionSketch : public PartFixture {
protected:
    DbRef__TsFwPart part;
    TsDbObjectId group, plane;

    void SetUp() override
    {
        PartFixture::SetUp();
        part = boxPart("0,0,0", "40,20,10");
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    void TearDown() override
    {
        tskdSetSectionCopy(db(), 1);
        PartFixture::TearDown();
    }
    EDGE* edge(const TsGePoint3d& a, const TsGePoint3d& b) const
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        ENTITY_LIST edges;
        api_get_edges(p->getBody(), edges);
        for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
            auto* ed = static_cast<EDGE*>(e);
            if ((near(ed->start_pos(), a) && near(ed->end_pos(), b)) ||
                (near(ed->start_pos(), b) && near(ed->end_pos(), a)))
                return ed;
        }
        return nullptr;
    }
    // A group on the plane at z with the lines, their ends merged (the point nodes kept).
    std::vector<TsDbObjectId> points;
    void sketchOf(double z, const std::vector<std::pair<const char*, const char*>>& lines)
    {
        auto* g = new TsFwConstraintGroup(at(z), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        std::vector<TsDbObjectId> nodes;
        for (const auto& l : lines) {
            ASSERT_TRUE(command({"LINE", l.first, l.second, ""}));
            nodes.push_back(
                addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lastEntity(), group)));
        }
        points = mergeEndPoints(db(), group, nodes);
    }
    // The sketch plane at z = 5 (made once).
    TsDbObjectId planeAt5()
    {
        if (!plane.isNull())
            return plane;
        auto* p = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        p->setTransform(at(5));
        plane = addToGraph(p);
        return plane;
    }
    TsDbObjectId addToGraph(TsFwFeature* feature)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        appl.open(TsDb::kForRead);
        const DbRef<TsFwDepMgr> mgr = appl->depMgr();
        appl.release();
        return ::addFeature(db(), mgr, feature);
    }
    // A closed profile of the group's loops (found with bound edges or alone).
    TsDbObjectId profileOf(TsFwProfileDescriptorTsMePtrList loops)
    {
        const TsDbObjectId on = planeAt5();
        return addToGraph(new TsFwClosedProfile2d(part, on, DbRef<TsFwConstraintGroup>(group), loops));
    }
    static int boundNodes(const TsDbObjectId& sketch)
    {
        DbRef<TsFwProfile2d> s(sketch, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        int n = 0;
        for (int i = 0; i < nodes.length(); ++i) {
            DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
            n += node.isOpen() && node->isReadOnly() ? 1 : 0;
        }
        return n;
    }
};

// A rectangle of four lines: "KVSECTIONCOPY" 1 gives a copy of its own on the
// same plane, 0 and another drawing the very sketch; a null or erased sketch 5000.
TEST_F(SectionSketch, CopyOrShareByTheSetting)
{
    sketchOf(5, {{"-10,-5,5", "10,-5,5"}, {"10,-5,5", "10,5,5"}, {"10,5,5", "-10,5,5"}, {"-10,5,5", "-10,-5,5"}});
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray found;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        ASSERT_EQ(g->findProfiles(&found, true), Fw::eOk);
    }
    ASSERT_EQ(found.size(), 1u);
    TsFwProfileDescriptorTsMePtrList loops{new TsFwProfileDescriptor(*found[0])};
    for (auto* l : found)
        delete l;
    const TsDbObjectId sketch = profileOf(loops);
    ASSERT_FALSE(sketch.isNull());

    TsDbObjectId out;
    tskdSetSectionCopy(db(), 0);
    EXPECT_EQ(FwProfile::copySketchForSection(sketch, db(), out), 0);
    EXPECT_EQ(out, sketch);
    EXPECT_EQ(FwProfile::copySketchForSection(sketch, nullptr, out), 0);
    EXPECT_EQ(out, sketch);

    tskdSetSectionCopy(db(), 1);
    ASSERT_EQ(FwProfile::copySketchForSection(sketch, db(), out), 0);
    ASSERT_FALSE(out.isNull());
    EXPECT_NE(out, sketch);
    DbRef<TsFwProfile2d> copy(out, TsDb::kForRead);
    ASSERT_TRUE(copy.isOpen());
    EXPECT_EQ(copy->sketchPlane(), DbRef<TsFwProfile2d>(sketch, TsDb::kForRead)->sketchPlane());
    EXPECT_NE(copy->refConstraintGroup().id(), group);
    EXPECT_EQ(copy->ptrlstProfiles().size(), 1u);
    copy.release();

    EXPECT_EQ(FwProfile::copySketchForSection(TsDbObjectId(), db(), out), 5000);
    EXPECT_TRUE(out.isNull());
}

// A U closed by the box's front edge: the loop runs along the model, so no
// copy can drop that edge; the clone shares the sketch instead of getting a
// copy that would still follow the source's edge.
TEST_F(SectionSketch, ALoopAlongTheModelIsShared)
{
    sketchOf(5, {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    FwModelEdgeRep pick;
    pick.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    TsFwProfileDescriptorTsMePtrList loops;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&pick}, used, made, &loops, 0), Fw::eOk);
    ASSERT_EQ(loops.size(), 1u);
    const TsDbObjectId sketch = profileOf(loops);
    ASSERT_EQ(boundNodes(sketch), 1);
    for (int setting : {1, 0}) {
        tskdSetSectionCopy(db(), setting);
        TsDbObjectId out;
        const int st = FwProfile::copySketchForSection(sketch, db(), out);
        if (st != 0) {
            // A replication refused: no copy at all, never a half one.
            EXPECT_TRUE(out.isNull());
            continue;
        }
        ASSERT_FALSE(out.isNull());
        EXPECT_TRUE(out == sketch || boundNodes(out) == 0) << "a copy that still follows the model";
        EXPECT_EQ(boundNodes(sketch), 1) << "the source keeps its edge";
    }
}

// A rectangle with the box's front top edge added beside it: the edge is bound
// to the model and lies outside the one loop. The copy keeps the loop and its
// own parameters but neither the edge (nor its bound corners) nor the datum
// point; the source keeps both.
TEST_F(SectionSketch, TheCopyDropsBoundGeometryOutsideItsLoops)
{
    sketchOf(5, {{"-10,-5,5", "10,-5,5"}, {"10,-5,5", "10,5,5"}, {"10,5,5", "-10,5,5"}, {"-10,5,5", "-10,-5,5"}});
    ASSERT_FALSE(points.empty());
    FwModelEdgeRep pick;
    pick.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&pick}, used, made, nullptr, 0), Fw::eOk);
    ASSERT_GE(made.length(), 1);
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray found;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->findProfiles(&found, true), Fw::eOk);
        g->setStoredDatumPoint(points.front());
    }
    ASSERT_EQ(found.size(), 1u);
    TsFwProfileDescriptorTsMePtrList loops{new TsFwProfileDescriptor(*found[0])};
    for (auto* l : found)
        delete l;
    const TsDbObjectId sketch = profileOf(loops);
    const int bound = boundNodes(sketch);
    ASSERT_GE(bound, 1);

    tskdSetSectionCopy(db(), 1);
    TsDbObjectId out;
    ASSERT_EQ(FwProfile::copySketchForSection(sketch, db(), out), 0);
    ASSERT_FALSE(out.isNull());
    ASSERT_NE(out, sketch) << "nothing of the loop follows the model: the clone gets a copy";
    EXPECT_EQ(boundNodes(out), 0);
    EXPECT_EQ(boundNodes(sketch), bound);
    DbRef<TsFwProfile2d> copy(out, TsDb::kForRead);
    ASSERT_TRUE(copy.isOpen());
    EXPECT_EQ(copy->ptrlstProfiles().size(), 1u);
    DbRef<TsFwConstraintGroup> g(copy->refConstraintGroup().id(), TsDb::kForRead);
    ASSERT_TRUE(g.isOpen());
    EXPECT_TRUE(g->refDatumPoint().isNull());
    // Free lines (the rectangle's), bound lines (the edge).
    const auto lines = [](const TsFwConstraintGroup& from) {
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        from.getGeometryNodes(nodes);
        std::pair<int, int> n{0, 0};
        for (int i = 0; i < nodes.length(); ++i)
            if (const auto* l = TsFwConstrainedLine::cast(tsmePeekObject(nodes[i].id())))
                ++(l->isReadOnly() ? n.second : n.first);
        return n;
    };
    DbRef<TsFwConstraintGroup> source(group, TsDb::kForRead);
    EXPECT_EQ(source->refDatumPoint().id(), points.front());
    const auto inSource = lines(*source.get());
    EXPECT_EQ(inSource.second, 1);
    EXPECT_EQ(lines(*g.get()), std::make_pair(inSource.first, 0));
}

// How a new split line is shown. Its group holds a container of a polyline
// (0,0) (4,0) (4,3) at z = 5 and the two segment records bound to it: a 2D
// polyline is given up and drawn afresh as a lightweight polyline through the
// same points (the container now names that one), a lightweight polyline stays
// as it is; either way the split line's reactor is planted.
struct SplitLineShown : SectionSketch {
    TsDbObjectId pline, container;

    void build(bool heavy)
    {
        const TsGePoint3d corners[] = {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}};
        if (heavy) {
            auto* h = new TsDb2dPolyline;
            h->setElevation(5);
            pline = addToModelSpace(db(), h);
            DbRef<TsDb2dPolyline> w(pline, TsDb::kForWrite);
            for (const TsGePoint3d& p : corners) {
                auto* v = new TsDb2dVertex(TsGePoint3d(p.x, p.y, 0), 0.0);
                TsDbObjectId vid;
                ASSERT_EQ(w->appendVertex(vid, v), Tsrn::eOk);
                v->close();
            }
        } else {
            auto* l = new TsDbPolyline;
            for (unsigned int i = 0; i < 3; ++i)
                l->addVertexAt(i, TsGePoint2d(corners[i].x, corners[i].y), 0.0);
            l->setElevation(5);
            pline = addToModelSpace(db(), l);
        }
        container = TsFwVirtualContainer::make(pline);
        ASSERT_FALSE(container.isNull());
        auto* g = new TsFwConstraintGroup(at(5), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        DbRef<TsFwConstraintGroup>(group, TsDb::kForWrite)->addContainer(DbRef<TsMeObject>(container));
        std::vector<TsDbObjectId> v;
        DbRef<TsFwVirtualContainer>(container, TsDb::kForRead)->virtualVertices(v);
        ASSERT_EQ(v.size(), 3u);
        TsGeMatrix3d a, b;
        readingMatrices(group, a, b);
        for (int i = 0; i < 2; ++i) {
            auto* r = new TsFwVirtualLinePlineTsrn(container, v[i], v[i + 1]);
            ASSERT_EQ(r->initCache(a, b), 1);
            TsDbObjectId rid, nid;
            ASSERT_EQ(db()->addTsDbObject(rid, r), Tsrn::eOk);
            r->close();
            auto* n = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(rid));
            ASSERT_EQ(db()->addTsDbObject(nid, n), Tsrn::eOk);
            n->close();
            ASSERT_EQ(DbRef<TsFwConstraintGroup>(group, TsDb::kForWrite)->addGeometryNode(
                          DbRef<TsFwConstrainedGeometry>(nid)),
                      Fw::eOk);
        }
    }
};

TEST_F(SplitLineShown, A2dPolylineIsDrawnAfreshAndALightweightOneIsKept)
{
    for (const bool heavy : {true, false}) {
        SCOPED_TRACE(heavy ? "2D polyline" : "lightweight polyline");
        build(heavy);
        const TsDbObjectId splitLine =
            addToGraph(new TsFwSplitLine(part, planeAt5(), DbRef<TsFwConstraintGroup>(group), {}));
        ASSERT_FALSE(splitLine.isNull());
        ASSERT_TRUE(DbRef<TsFwConstraintGroup>(group, TsDb::kForRead)->reactor().isNull());

        showSplitLine(splitLine);

        EXPECT_FALSE(DbRef<TsFwConstraintGroup>(group, TsDb::kForRead)->reactor().isNull());
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        ASSERT_TRUE(c.isOpen());
        EXPECT_TRUE(c->heavyHeader().isNull());
        EXPECT_EQ(pline.isErased(), heavy);
        const TsDbObjectId shown = c->lightPolyline();
        if (!heavy)
            EXPECT_EQ(shown, pline);
        DbRef<TsDbPolyline> l(shown, TsDb::kForRead);
        ASSERT_TRUE(l.isOpen());
        EXPECT_FALSE(l->isErased());
        EXPECT_EQ(l->visibility(), TsDb::kVisible);
        ASSERT_EQ(l->numVerts(), 3u);
        const TsGePoint3d corners[] = {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}};
        for (unsigned int i = 0; i < 3; ++i) {
            TsGePoint3d p;
            ASSERT_EQ(l->getPointAt(i, p), Tsrn::eOk);
            EXPECT_TRUE(p.isEqualTo(corners[i], TsGeTol(1e-9, 1e-9))) << i << ": " << p.x << "," << p.y << "," << p.z;
        }
    }
}

// The block references of the section's part instance, outermost first,
// without the part; every section class answers alike.
TEST_F(SectionSketch, PartBlockRefPath)
{
    // Three entities stand for block references: only their ids are read.
    std::vector<TsDbObjectId> refs;
    for (const char* to : {"1,0", "2,0", "3,0"}) {
        ASSERT_TRUE(command({"LINE", "0,0", to, ""}));
        refs.push_back(lastEntity());
    }
    const TsDbObjectId inner = refs[0], middle = refs[1], outer = refs[2];
    struct Row {
        std::vector<TsDbObjectId> path;
        std::vector<TsDbObjectId> answer;
    } rows[] = {
        {{part.id()}, {}},
        {{part.id(), inner, outer}, {outer, inner}},
        {{part.id(), inner, middle, outer}, {outer, middle, inner}},
    };
    for (const Row& r : rows) {
        const TsFwPartInstance instance(DbRef<TsFwPart>(part.id()), r.path);
        const std::unique_ptr<TsKdSection> sections[] = {
            std::make_unique<TsFwAlignedSection>(TsDbObjectId(), TsDbObjectId(), 0, instance),
            std::make_unique<TsFwOffsetSection>(TsDbObjectId(), TsDbObjectId(), 0, instance),
            std::make_unique<TsFwBreakoutSection>(TsDbObjectId(), TsDbObjectId(), 0, instance),
        };
        for (const auto& s : sections) {
            std::vector<TsDbObjectId> got{middle, middle, middle, middle, middle};
            s->getPartBlockRefPath(got);
            EXPECT_EQ(got, r.answer) << r.path.size() << " " << s->isA()->name();
        }
    }
    // An empty instance answers nothing.
    TsFwAlignedSection none(TsDbObjectId(), TsDbObjectId(), 0, TsFwPartInstance());
    std::vector<TsDbObjectId> got{inner};
    none.getPartBlockRefPath(got);
    EXPECT_TRUE(got.empty());
}

} // namespace
