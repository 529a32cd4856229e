#pragma once
// New sketch records added to the drawing: a constraint record (the caller puts
// it into a group), or a point node over a new virtual point put into a group.
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObjectId.h>

namespace FwSketch {

// Adds the record (taken over) to the drawing and closes it; a null id, the
// record deleted, when the drawing refuses it.
template <class R>
TsDbObjectId addNewRecord(TsDbDatabase* db, R* record)
{
    TsDbObjectId id;
    if (db == nullptr || db->addTsDbObject(id, record) != Tsrn::eOk) {
        delete record;
        return TsDbObjectId();
    }
    record->close();
    return id;
}

template <class C>
TsDbObjectId newConstraint(TsDbDatabase* db)
{
    return addNewRecord(db, new C);
}

// The virtual point record (taken over) and a point node over it, added to the
// drawing and the node to the group; the node's id, null when the drawing or
// the group refuses them.
template <class P>
TsDbObjectId newPointNode(TsDbDatabase* db, P* record, const DbRef<TsFwConstraintGroup>& group)
{
    const TsDbObjectId recordId = addNewRecord(db, record);
    if (recordId.isNull())
        return TsDbObjectId();
    const TsDbObjectId nodeId = addNewRecord(db, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(recordId)));
    if (nodeId.isNull())
        return TsDbObjectId();
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
    if (!g.isOpen() || g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId)) != Fw::eOk)
        return TsDbObjectId();
    return nodeId;
}

} // namespace FwSketch
