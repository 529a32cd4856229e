// Host polylines in sketches: a container with its vertex records and one
// segment record per polyline segment, read into sketch coordinates and
// written back into the one polyline; hidden and made again.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/TsFwVirtualPlineTsrn.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDbPolyline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

// Sketch placed in the world by a turn about z and a shift.
const TsGeMatrix3d kSketchToWorld =
    TsGeMatrix3d::translation(V(10, 5, 2)) * TsGeMatrix3d::rotation(std::numbers::pi / 6, V(0, 0, 1));

struct PolylineSketch : SketchFixture, ::testing::Test {
    TsDbObjectId pline;
    TsDbObjectId container;
    std::vector<TsDbObjectId> vertices;

    // A lightweight polyline at elevation 2 (the sketch plane) through the points.
    void makePolyline(const std::vector<TsGePoint2d>& pts, const std::vector<double>& bulges, bool closed,
                      double elevation = 2.0)
    {
        auto* pl = new TsDbPolyline;
        for (std::size_t i = 0; i < pts.size(); ++i)
            pl->addVertexAt(static_cast<unsigned int>(i), pts[i], bulges[i]);
        pl->setClosed(closed);
        pl->setElevation(elevation);
        pline = addToModelSpace(db, pl);
        container = TsFwVirtualContainer::make(pline);
        ASSERT_FALSE(container.isNull());
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        vertices.clear();
        c->virtualVertices(vertices);
    }
    template <class S>
    TsDbObjectId segment(int from, int to, const TsGeMatrix3d& worldToSketch = kSketchToWorld.inverse())
    {
        auto* s = new S(container, vertices[static_cast<std::size_t>(from)], vertices[static_cast<std::size_t>(to)]);
        TsDbObjectId id;
        db->addTsDbObject(id, s);
        EXPECT_EQ(s->initCache(worldToSketch, TsGeMatrix3d()), 1);
        s->close();
        return id;
    }
    void commit(const TsDbObjectId& seg)
    {
        DbRef<TsFwVirtualGeometry> s(seg, TsDb::kForWrite);
        EXPECT_EQ(s->commitUpdate(kSketchToWorld, TsGeMatrix3d()), 1);
    }
    P vertexAt(unsigned int i) const
    {
        DbRef<TsDbPolyline> pl(pline, TsDb::kForRead);
        P p;
        pl->getPointAt(i, p);
        return p;
    }
    double bulgeAt(unsigned int i) const
    {
        DbRef<TsDbPolyline> pl(pline, TsDb::kForRead);
        double b = 0;
        pl->getBulgeAt(i, b);
        return b;
    }
};

P inSketch(const P& world) { return kSketchToWorld.inverse() * world; }

} // namespace

// A closed polyline of a straight, an arc and a closing segment: each read as
// a line or arc in the sketch; a moved line end and a moved arc written back
// move the polyline's shared vertices and keep its bulge.
TEST_F(PolylineSketch, ReadIntoTheSketchAndWrittenBack)
{
    makePolyline({{0, 0}, {4, 0}, {4, 4}}, {0.0, 1.0, 0.0}, true);
    {
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        EXPECT_EQ(c->openClosed(), 1);
        ASSERT_EQ(vertices.size(), 3u);
        for (unsigned int i = 0; i < 3; ++i)
            EXPECT_EQ(c->virtualVertexFromVertexNum(i), vertices[i]);
    }
    const TsDbObjectId line = segment<TsFwVirtualLinePlineTsrn>(0, 1);
    const TsDbObjectId arc = segment<TsFwVirtualArcPlineTsrn>(1, 2);
    {
        DbRef<TsFwVirtualLinePlineTsrn> l(line, TsDb::kForRead);
        EXPECT_EQ(l->startPoint(), inSketch(P(0, 0, 2)));
        EXPECT_EQ(l->endPoint(), inSketch(P(4, 0, 2)));
        DbRef<TsFwVirtualArcPlineTsrn> a(arc, TsDb::kForRead);
        EXPECT_EQ(a->centerPoint(), inSketch(P(4, 2, 2)));
        EXPECT_NEAR(a->radius(), 2.0, 1e-9);
        EXPECT_EQ(a->flags() & 2u, 2u);
        EXPECT_EQ(a->startPoint(), inSketch(P(4, 0, 2)));
        EXPECT_EQ(a->getGeometryID().isEqual(tdsIdOf(pline)), 1);
    }
    // The arc shifted by (1, 0) in the world: its ends move the vertices it shares.
    {
        DbRef<TsFwVirtualArcPlineTsrn> a(arc, TsDb::kForWrite);
        const V shift = kSketchToWorld.inverse() * V(1, 0, 0);
        const P s = a->startPoint(), e = a->endPoint();
        a->setCenterPoint(a->centerPoint() + shift);
        a->setStartPoint(s + shift);
        a->setEndPoint(e + shift);
    }
    commit(arc);
    EXPECT_EQ(vertexAt(1), P(5, 0, 2));
    EXPECT_EQ(vertexAt(2), P(5, 4, 2));
    EXPECT_NEAR(bulgeAt(1), 1.0, 1e-9);
    EXPECT_EQ(vertexAt(0), P(0, 0, 2));
}

// Table of bulges: each arc segment read and written back unchanged keeps its
// bulge; a clockwise (negative) one is stored with its ends exchanged.
TEST_F(PolylineSketch, ArcSegmentsKeepTheirBulgeBothWays)
{
    for (double bulge : {1.0, 0.5, 0.2, -0.3, -1.0, 2.0}) {
        SCOPED_TRACE(bulge);
        makePolyline({{1, 1}, {5, 2}}, {bulge, 0.0}, false);
        const TsDbObjectId arc = segment<TsFwVirtualArcPlineTsrn>(0, 1);
        {
            DbRef<TsFwVirtualArcPlineTsrn> a(arc, TsDb::kForRead);
            EXPECT_EQ((a->flags() & 2u) != 0, bulge > 0);
            const P start = inSketch(P(1, 1, 2)), end = inSketch(P(5, 2, 2));
            EXPECT_EQ(a->startPoint(), bulge > 0 ? start : end);
            EXPECT_EQ(a->endPoint(), bulge > 0 ? end : start);
            EXPECT_NEAR(a->centerPoint().distanceTo(start), a->radius(), 1e-9);
            EXPECT_NEAR(a->centerPoint().distanceTo(end), a->radius(), 1e-9);
        }
        commit(arc);
        EXPECT_NEAR(bulgeAt(0), bulge, 1e-9);
        EXPECT_EQ(vertexAt(0), P(1, 1, 2));
        EXPECT_EQ(vertexAt(1), P(5, 2, 2));
    }
}

// Degenerate segments: coincident straight ends run along x; an arc on a chord
// shorter than 1e-6 is a unit circle one unit along the sketch's x from its start.
TEST_F(PolylineSketch, DegenerateSegments)
{
    makePolyline({{3, 3}, {3, 3}, {3, 3}}, {0.0, 0.5, 0.0}, false);
    const TsDbObjectId line = segment<TsFwVirtualLinePlineTsrn>(0, 1);
    const TsDbObjectId arc = segment<TsFwVirtualArcPlineTsrn>(1, 2);
    DbRef<TsFwVirtualLinePlineTsrn> l(line, TsDb::kForRead);
    EXPECT_EQ(l->direction(), V(1, 0, 0));
    DbRef<TsFwVirtualArcPlineTsrn> a(arc, TsDb::kForRead);
    EXPECT_NEAR(a->radius(), 1.0, 1e-9);
    EXPECT_EQ(a->centerPoint(), a->startPoint() + V(1, 0, 0));
}

// Hidden, the polyline is erased through the container and the vertices keep
// their places; shown again, one new polyline is made from them.
TEST_F(PolylineSketch, HiddenAndMadeAgain)
{
    makePolyline({{0, 0}, {4, 0}, {4, 4}}, {0.0, -0.5, 0.0}, false);
    const TsDbObjectId first = segment<TsFwVirtualLinePlineTsrn>(0, 1);
    const TsDbObjectId second = segment<TsFwVirtualArcPlineTsrn>(1, 2);
    {
        DbRef<TsFwVirtualGeometry> s(first, TsDb::kForWrite);
        s->blank();
        DbRef<TsFwVirtualGeometry> t(second, TsDb::kForWrite);
        t->blank();
        DbRef<TsDbEntity> none;
        EXPECT_EQ(t->sketchEntity(none), 5034);
    }
    EXPECT_TRUE(DbRef<TsDbPolyline>(pline, TsDb::kForRead).isOpen() == false ||
                DbRef<TsDbPolyline>(pline, TsDb::kForRead)->isErased());
    {
        DbRef<TsFwVirtualGeometry> s(first, TsDb::kForWrite);
        EXPECT_EQ(s->sketchCreate(db->modelSpaceId()), Fw::eOk);
        DbRef<TsFwVirtualGeometry> t(second, TsDb::kForWrite);
        EXPECT_EQ(t->sketchCreate(db->modelSpaceId()), Fw::eOk);
    }
    TsDbObjectId made;
    {
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        made = c->lightPolyline();
    }
    ASSERT_FALSE(made.isNull());
    EXPECT_NE(made, pline);
    pline = made;
    commit(second);
    EXPECT_EQ(vertexAt(2), P(4, 4, 2));
    EXPECT_NEAR(bulgeAt(1), -0.5, 1e-9);
}

// Heavy polylines are read, never written: their vertices take z from the
// polyline's elevation.
TEST_F(PolylineSketch, HeavyPolylinesAreReadOnly)
{
    auto* pl = new TsDb2dPolyline;
    pl->setElevation(2.0);
    pline = addToModelSpace(db, pl);
    {
        DbRef<TsDb2dPolyline> h(pline, TsDb::kForWrite);
        for (const P& p : {P(0, 0, 7), P(4, 0, -3)}) {
            auto* v = new TsDb2dVertex(p, 0.0);
            TsDbObjectId id;
            ASSERT_EQ(h->appendVertex(id, v), Tsrn::eOk);
            v->close();
        }
    }
    container = TsFwVirtualContainer::make(pline);
    ASSERT_FALSE(container.isNull());
    {
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        c->virtualVertices(vertices);
    }
    ASSERT_EQ(vertices.size(), 2u);
    {
        DbRef<TsFwVirtualVertex> v(vertices[0], TsDb::kForWrite);
        EXPECT_EQ(v->initCache(TsGeMatrix3d(), TsGeMatrix3d()), 1);
        EXPECT_EQ(v->position(), P(0, 0, 2));
    }
    const TsDbObjectId line = segment<TsFwVirtualLinePlineTsrn>(0, 1);
    {
        DbRef<TsFwVirtualLinePlineTsrn> l(line, TsDb::kForWrite);
        EXPECT_EQ(l->startPoint(), inSketch(P(0, 0, 2)));
        l->setEndPoint(P(9, 9, 0));
    }
    commit(line);
    DbRef<TsDb2dPolyline> h(pline, TsDb::kForRead);
    std::unique_ptr<TsDbObjectIterator> it(h->vertexIterator());
    it->start();
    it->step();
    DbRef<TsDb2dVertex> v(it->objectId(), TsDb::kForRead);
    EXPECT_EQ(v->position(), P(4, 0, -3));
}

// Containers file their own fields for drawing and undo, never the highlight bit;
// vertices their references, position and bulge.
TEST_F(PolylineSketch, ContainerAndVerticesFile)
{
    makePolyline({{0, 0}, {4, 0}}, {0.25, 0.0}, false);
    {
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForWrite);
        c->highlight(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(c->flags(), TsFwVirtualContainer::kHighlighted);
    }
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        TsDbDwgFiler filer(kind, db);
        ASSERT_EQ(c->dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        TsFwVirtualContainer back;
        ASSERT_EQ(back.TsFwVirtualGeometry::dwgInFields(&filer), Tsrn::eOk);
        std::uint32_t filedFlags = 1;
        filer.readUInt32(&filedFlags);
        EXPECT_EQ(filedFlags, 0u);
        filer.seek(0);
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(back.lightPolyline(), pline);
        std::vector<TsDbObjectId> vs;
        back.virtualVertices(vs);
        EXPECT_EQ(vs, vertices);

        DbRef<TsFwVirtualVertex> v(vertices[0], TsDb::kForRead);
        TsDbDwgFiler vf(kind, db);
        ASSERT_EQ(v->dwgOutFields(&vf), Tsrn::eOk);
        vf.seek(0);
        TsFwVirtualVertex vb;
        ASSERT_EQ(vb.dwgInFields(&vf), Tsrn::eOk);
        EXPECT_EQ(vb.position(), P(0, 0, 2));
        EXPECT_DOUBLE_EQ(vb.bulge(), 0.25);
        EXPECT_EQ(vb.lightPolyline(), pline);
    }
    // A damaged vertex count is refused.
    TsDbDwgFiler bad(TsDb::kUndoFiler, db);
    {
        DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead);
        c->TsFwVirtualGeometry::dwgOutFields(&bad);
    }
    bad.writeUInt32(0);
    bad.writeSoftPointerId(TsDbObjectId());
    bad.writeUInt32(0xFFFFFFFFu);
    bad.seek(0);
    TsFwVirtualContainer back;
    EXPECT_NE(back.dwgInFields(&bad), Tsrn::eOk);
}

// Segments of a copied sketch refer to the copied container and its vertices.
TEST_F(PolylineSketch, CopiedSegmentsFindTheCopiedVertices)
{
    makePolyline({{0, 0}, {4, 0}, {4, 4}}, {0.0, 0.0, 0.0}, false);
    const TsDbObjectId seg = segment<TsFwVirtualLinePlineTsrn>(1, 2);
    SketchResolverDb resolver;
    auto* copy = new TsFwVirtualContainer;
    TsDbObjectId copyId;
    db->addTsDbObject(copyId, copy);
    {
        DbRef<TsFwVirtualContainer> src(container, TsDb::kForRead);
        EXPECT_EQ(copy->replicateVirtualGeometry(&resolver, *src.get()), 1);
    }
    copy->close();
    resolver.addPair(DbRef<TsMeObject>(copyId), DbRef<TsMeObject>(container));
    std::vector<TsDbObjectId> copied;
    DbRef<TsFwVirtualContainer>(copyId, TsDb::kForRead)->virtualVertices(copied);
    ASSERT_EQ(copied.size(), 3u);

    TsFwVirtualLinePlineTsrn segCopy;
    {
        DbRef<TsFwVirtualLinePlineTsrn> s(seg, TsDb::kForRead);
        EXPECT_EQ(segCopy.replicateVirtualGeometry(&resolver, *s.get()), 1);
    }
    EXPECT_EQ(segCopy.container(), copyId);
    EXPECT_EQ(segCopy.matchingVirtualVertex(copied[2], copied[1]), 1);
    EXPECT_EQ(segCopy.matchingVirtualVertex(copied[0], copied[1]), 0);
    EXPECT_FALSE(segCopy.auditNode());
    TsFwVirtualLinePlineTsrn unbound;
    EXPECT_TRUE(unbound.auditNode());
}

// A closed rectangle polyline solved as a sketch: bottom and left held, the top
// edited up by 2 (its end points following, as a refresh of an edited curve does)
// and held there; the solve keeps the right side on its ends and the write-back
// moves the polyline's shared vertices once each.
TEST_F(PolylineSketch, SolvedRectangleIsWrittenBackIntoThePolyline)
{
    makePolyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {0.0, 0.0, 0.0, 0.0}, true, 0.0);
    std::vector<TsDbObjectId> nodes, records;
    for (int i = 0; i < 4; ++i) {
        records.push_back(segment<TsFwVirtualLinePlineTsrn>(i, (i + 1) % 4, TsGeMatrix3d()));
        nodes.push_back(addCurveNode(db, group, records.back()));
    }
    ASSERT_EQ(mergeEndPoints(db, group, nodes).size(), 4u);
    fixNode(db, group, nodes[0]);
    fixNode(db, group, nodes[3]);
    auto edit = [&](int i, const P& s, const P& e) {
        DbRef<TsFwVirtualLine> line(records[static_cast<std::size_t>(i)], TsDb::kForWrite);
        line->setStartPoint(s);
        line->setEndPoint(e);
        line->setLine(s, e - s);
    };
    edit(2, P(10, 7, 0), P(0, 7, 0));
    edit(1, P(10, 0, 0), P(10, 7, 0));
    edit(3, P(0, 7, 0), P(0, 0, 0));
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        g->regenDimensionSystem();
    }
    fixNode(db, group, nodes[2]);
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    ASSERT_EQ(g->solve(), 1);
    ASSERT_EQ(g->commitUpdate(), 1);
    g.release();
    const P corners[4] = {P(0, 0, 0), P(10, 0, 0), P(10, 7, 0), P(0, 7, 0)};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_NEAR(vertexAt(i).distanceTo(corners[i]), 0.0, 1e-6) << i;
    DbRef<TsDbPolyline> pl(pline, TsDb::kForRead);
    EXPECT_TRUE(pl->isClosed());
    EXPECT_EQ(pl->numVerts(), 4u);
}
