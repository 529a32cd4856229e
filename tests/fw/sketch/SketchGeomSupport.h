#pragma once
// Sketches of host entities for the tests: host curves in model space, their
// records read into a group, and the end points merged as a new sketch's
// inference would merge them.
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/TsDbDatabase.h>

#include <vector>

// Appends the entity to model space; its id.
TsDbObjectId addToModelSpace(TsDbDatabase* db, TsDbEntity* entity);
TsFwTdsID tdsIdOf(const TsDbObjectId& entity);
// A new record of the entity (kind R), added to the drawing and read with the
// group's reading matrices.
template <class R>
TsDbObjectId addRecord(TsDbDatabase* db, const TsDbObjectId& entity, const TsDbObjectId& group);
// The reading pair of the group's matrices.
void readingMatrices(const TsDbObjectId& group, TsGeMatrix3d& a, TsGeMatrix3d& b);

// A node for the record (line, circle or ellipse node by the record's kind),
// added to the group; its id.
TsDbObjectId addCurveNode(TsDbDatabase* db, const TsDbObjectId& group, const TsDbObjectId& record);
// Start and end points of the curves merged by position into point nodes,
// each joined to its curves by point-on-curve constraints; the point nodes.
std::vector<TsDbObjectId> mergeEndPoints(TsDbDatabase* db, const TsDbObjectId& group,
                                         const std::vector<TsDbObjectId>& curveNodes);
// A fix constraint on the node.
void fixNode(TsDbDatabase* db, const TsDbObjectId& group, const TsDbObjectId& node);

template <class R>
TsDbObjectId addRecord(TsDbDatabase* db, const TsDbObjectId& entity, const TsDbObjectId& group)
{
    auto* r = new R(tdsIdOf(entity));
    TsDbObjectId id;
    db->addTsDbObject(id, r);
    TsGeMatrix3d a, b;
    readingMatrices(group, a, b);
    r->initCache(a, b);
    r->sketchCapture();
    r->close();
    return id;
}
