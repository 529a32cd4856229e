/*
 * Gives sketch tests a drawing with one constraint group, and points and lines to put in it. The
 * constructor readies the classes and stores the group, whose id the other methods then use to
 * reach it. Adding a point or line stores two objects: the test geometry, then the node built on
 * it, which goes into the group. The read-back methods open the objects again by id, so they show
 * what a solve or an undo has left there.
 */
#include "SketchFixture.h"
#include "sketch/TsFwPartSketchPlaneAxisRes.h"
#include "sketch/TsFwSketchGeomRes.h"
#include "sketch/TsFwSketchResX.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

TSRX_DXF_DEFINE_MEMBERS(TestSketchPoint, TsFwVirtualPoint, 25, 0, 0, "FWTESTSKETCHPOINT", "FwSketchTests");
TSRX_DXF_DEFINE_MEMBERS(TestSketchLine, TsFwVirtualLine, 25, 0, 0, "FWTESTSKETCHLINE", "FwSketchTests");

// The test kinds file their coordinates, so undo and saving restore them.
Tsrn::ErrorStatus TestSketchPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgOutFields(filer);
    if (es == Tsrn::eOk)
        filer->writePoint3d(mPoint);
    // An error from the base class wins; otherwise the filer's status reports a write that failed.
    return es != Tsrn::eOk ? es : filer->filerStatus();
}

Tsrn::ErrorStatus TestSketchPoint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgInFields(filer);
    if (es == Tsrn::eOk)
        filer->readPoint3d(&mPoint);
    return es != Tsrn::eOk ? es : filer->filerStatus();
}

Tsrn::ErrorStatus TestSketchLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualLine::dwgOutFields(filer);
    if (es == Tsrn::eOk) {
        // dwgInFields must read in this same order, point first and then direction.
        filer->writePoint3d(mLine.pointOnLine());
        filer->writeVector3d(mLine.direction());
    }
    return es != Tsrn::eOk ? es : filer->filerStatus();
}

Tsrn::ErrorStatus TestSketchLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualLine::dwgInFields(filer);
    TsGePoint3d p;
    TsGeVector3d d;
    if (es == Tsrn::eOk) {
        filer->readPoint3d(&p);
        filer->readVector3d(&d);
        // Both values go through locals, so a failed read leaves the line as it was.
        if (filer->filerStatus() == Tsrn::eOk)
            mLine = TsGeLine3d(p, d);
    }
    return es != Tsrn::eOk ? es : filer->filerStatus();
}

void attachSketchResolverExtensions()
{
    // What the module's protocol-extension holder does at load (rows 1 to 5).
    static const bool attached = [] {
        TsFwSketchPointRes::desc()->addX(TsRfXPoint::desc(), new TsFwSketchPointResXPoint);
        TsFwSketchLineRes::desc()->addX(TsRfXLine::desc(), new TsFwSketchLineResXLine);
        TsFwSketchCircArcRes::desc()->addX(TsRfXCircArc::desc(), new TsFwSketchCircArcResXCircArc);
        TsFwSketchEllipseRes::desc()->addX(TsRfXEllipse::desc(), new TsFwSketchEllipseResXEllipse);
        // The plane axis answers as a line too, so TsRfXLine is attached to two resolver classes,
        // each with its own extension.
        TsFwPartSketchPlaneAxisRes::desc()->addX(TsRfXLine::desc(), new TsFwPartSketchPlaneAxisResXLine);
        return true;
    }();
    (void)attached;
}

SketchFixture::SketchFixture()
{
    TestSketchPoint::desc();
    TestSketchLine::desc();
    tsrxBuildClassHierarchy();
    attachSketchResolverExtensions();
    auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
    // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
    g->close();
}

namespace {
TsDbObjectId addGeometry(TsDbDatabase* db, const TsDbObjectId& group, TsFwConstrainedGeometry* node)
{
    TsDbObjectId id;
    db->addTsDbObject(id, node);
    // Closed before the group is given the node by id, so that it can be opened again.
    node->close();
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(id)), Fw::eOk);
    return id;
}
} // namespace

DbRef<TsFwConstrainedGeometry> SketchFixture::addPoint(double x, double y, bool readOnly)
{
    auto* p = new TestSketchPoint;
    p->mPoint = TsGePoint3d(x, y, 0);
    p->mReadOnly = readOnly;
    TsDbObjectId pid;
    db->addTsDbObject(pid, p);
    p->close();
    return DbRef<TsFwConstrainedGeometry>(
        addGeometry(db, group, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(pid))));
}

DbRef<TsFwConstrainedGeometry> SketchFixture::addLine(double x, double y, double dx, double dy)
{
    auto* l = new TestSketchLine;
    // dx and dy are a direction, not an end point: addLine(1, 2, 3, 0) runs through (1, 2) along
    // x.
    l->mLine = TsGeLine3d(TsGePoint3d(x, y, 0), TsGeVector3d(dx, dy, 0));
    TsDbObjectId lid;
    db->addTsDbObject(lid, l);
    l->close();
    return DbRef<TsFwConstrainedGeometry>(addGeometry(db, group, new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(lid))));
}

TsGePoint3d SketchFixture::pointOf(const DbRef<TsFwConstrainedGeometry>& node) const
{
    DbRef<TsFwConstrainedPoint> p(node.id(), TsDb::kForRead);
    // A node that does not open as a constrained point gives a far-off value, so the caller's
    // comparison fails instead of the test crashing.
    return p.isOpen() ? p->thePoint() : TsGePoint3d(-999, -999, -999);
}

TsGeLine3d SketchFixture::lineOf(const DbRef<TsFwConstrainedGeometry>& node) const
{
    // Reads the geometry under the node, not the node itself; the node must stand on a
    // TsFwVirtualLine.
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<TsFwVirtualLine> l(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return l->theLine();
}

int SketchFixture::graphSize() const
{
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    return g->getGraphNodes().length();
}
