#include "SketchFixture.h"

#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

TSRX_DXF_DEFINE_MEMBERS(TestSketchPoint, TsFwVirtualPoint, 25, 0, 0, "FWTESTSKETCHPOINT", "FwSketchTests");
TSRX_DXF_DEFINE_MEMBERS(TestSketchLine, TsFwVirtualLine, 25, 0, 0, "FWTESTSKETCHLINE", "FwSketchTests");

SketchFixture::SketchFixture()
{
    TestSketchPoint::desc();
    TestSketchLine::desc();
    tsrxBuildClassHierarchy();
    auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
    EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
    g->close();
}

namespace {
TsDbObjectId addGeometry(TsDbDatabase* db, const TsDbObjectId& group, TsFwConstrainedGeometry* node)
{
    TsDbObjectId id;
    db->addTsDbObject(id, node);
    node->close();
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(id)), Fw::eOk);
    return id;
}
} // namespace

DbRef<TsFwConstrainedGeometry> SketchFixture::addPoint(double x, double y)
{
    auto* p = new TestSketchPoint;
    p->mPoint = TsGePoint3d(x, y, 0);
    TsDbObjectId pid;
    db->addTsDbObject(pid, p);
    p->close();
    return DbRef<TsFwConstrainedGeometry>(
        addGeometry(db, group, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(pid))));
}

DbRef<TsFwConstrainedGeometry> SketchFixture::addLine(double x, double y, double dx, double dy)
{
    auto* l = new TestSketchLine;
    l->mLine = TsGeLine3d(TsGePoint3d(x, y, 0), TsGeVector3d(dx, dy, 0));
    TsDbObjectId lid;
    db->addTsDbObject(lid, l);
    l->close();
    return DbRef<TsFwConstrainedGeometry>(addGeometry(db, group, new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(lid))));
}

TsGePoint3d SketchFixture::pointOf(const DbRef<TsFwConstrainedGeometry>& node) const
{
    DbRef<TsFwConstrainedPoint> p(node.id(), TsDb::kForRead);
    return p.isOpen() ? p->thePoint() : TsGePoint3d(-999, -999, -999);
}

TsGeLine3d SketchFixture::lineOf(const DbRef<TsFwConstrainedGeometry>& node) const
{
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<TsFwVirtualLine> l(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return l->theLine();
}

int SketchFixture::graphSize() const
{
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    return g->getGraphNodes().length();
}
