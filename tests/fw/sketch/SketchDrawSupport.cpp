/*
 * Draws host entities into model space and turns each into a curve node of the fixture's group.
 * The drawing methods share one path: make the entity, give it the database's defaults, add it to
 * model space, add a record that reads it by its id, and return the node built on that record. The
 * entity therefore has to be in the database before its record is made.
 */
#include "SketchDrawSupport.h"

#include "PartTestSupport.h"
#include "SketchGeomSupport.h"

#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>

TsDbObjectId SketchDrawing::constructionLinetype()
{
    // Added on first use and then kept, so several construction curves share one linetype record
    // instead of adding "CENTER" again for each.
    if (mCenter.isNull())
        mCenter = addSymbolRecord<TsDbLinetypeTableRecord>(*db, &TsDbDatabase::getLinetypeTable, "CENTER");
    return mCenter;
}

TsDbObjectId SketchDrawing::line(double x1, double y1, double x2, double y2, bool construction)
{
    auto* l = new TsDbLine(TsGePoint3d(x1, y1, 0), TsGePoint3d(x2, y2, 0));
    l->setDatabaseDefaults(db);
    // Set after the database defaults, so they cannot replace it.
    if (construction)
        l->setLinetype(constructionLinetype());
    const TsDbObjectId entity = addToModelSpace(db, l);
    return addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, entity, group));
}

TsDbObjectId SketchDrawing::circle(double cx, double cy, double r, bool construction)
{
    auto* c = new TsDbCircle(TsGePoint3d(cx, cy, 0), TsGeVector3d(0, 0, 1), r);
    c->setDatabaseDefaults(db);
    if (construction)
        c->setLinetype(constructionLinetype());
    const TsDbObjectId entity = addToModelSpace(db, c);
    return addCurveNode(db, group, addRecord<TsFwVirtualCircleTsrn>(db, entity, group));
}

TsDbObjectId SketchDrawing::arc(double cx, double cy, double r, double start, double end)
{
    auto* a = new TsDbArc(TsGePoint3d(cx, cy, 0), TsGeVector3d(0, 0, 1), r, start, end);
    a->setDatabaseDefaults(db);
    const TsDbObjectId entity = addToModelSpace(db, a);
    return addCurveNode(db, group, addRecord<TsFwVirtualArcTsrn>(db, entity, group));
}

TsDbObjectId SketchDrawing::ellipticalArc(double cx, double cy, double major, double ratio, double start, double end)
{
    auto* e = new TsDbEllipse(TsGePoint3d(cx, cy, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(major, 0, 0), ratio, start, end);
    e->setDatabaseDefaults(db);
    const TsDbObjectId entity = addToModelSpace(db, e);
    return addCurveNode(db, group, addRecord<TsFwVirtualBoundedEllipseTsrn>(db, entity, group));
}

std::vector<TsDbObjectId> SketchDrawing::rectangle(double x, double y, double w, double h)
{
    // Each line starts where the one before it ended: rectangle(0, 0, 10, 5) runs (0,0), (10,0),
    // (10,5), (0,5) and back. The braces evaluate left to right, so the nodes join the group in
    // that order.
    return {line(x, y, x + w, y), line(x + w, y, x + w, y + h), line(x + w, y + h, x, y + h), line(x, y + h, x, y)};
}

TsDbObjectId SketchDrawing::recordOf(const TsDbObjectId& node) const
{
    DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
    // A node that cannot be opened answers a null id.
    return n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId();
}
