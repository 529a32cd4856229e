// A sketch dimension as a drawing view shows it: the host dimension placed on
// the sketch and the references of the geometry it hangs on.
#include "sketch/TsFwExplicitConstr.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwSketchGeomRes.h"

#include <kd/TsKdClientDimDef.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>

// Turns a sketch dimension into the definition a drawing view displays: the id of a host dimension
// and references to the geometry it measures. The host is settled first, either the bound one or a
// new one bound just long enough to be placed, and the references are gathered after it; a failure
// in either stage gives null. The helpers resolve constraint nodes through the sketch and the
// instance path: twoPointReferences asks pointReference for each end, which goes through
// lineReference when the node is a line.
TsKdClientDimDef* TsFwExplicitConstr::buildDrawingDimDefn(TsDbDatabase* database,
                                                          const DbRef<TsFwConstrainedSketch>& sketch,
                                                          const std::vector<TsDbObjectId>& instancePath,
                                                          TsDbObjectId& dimension)
{
    dimension = TsDbObjectId();
    TdsName name = {0, 0};
    if (getTdsName(name) == 0 || mInfo == nullptr || database == nullptr)
        return nullptr;
    TsGeMatrix3d toWorld;
    {
        // The sketch and group are open for read only inside this block, so both are closed again
        // before commitUpdate runs. A sketch that does not open yields a null group id and ends in
        // the null return.
        DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
        DbRef<TsFwConstraintGroup> group(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
        if (!group.isOpen())
            return nullptr;
        toWorld = group->matLocalToWorldTrans();
    }
    if (tdsNameNull(name)) {
        // A host dimension for the view only: placed on the sketch, not kept.
        TsDbObjectId made;
        {
            // The inner scope closes the new dimension before it is looked up by name and written
            // to again.
            DbRef<TsDbDimension> d = mInfo->makeDimension(DbUtil::getMSpace(database));
            made = d.id();
        }
        TdsName madeName = {0, 0};
        if (made.isNull() || tsdbGetTdsName(madeName, made) != Tsrn::eOk)
            return nullptr;
        notifyPardimServiceOfDimension(made, objectId());
        dimension = made;
        assertWriteEnabled();
        // The new entity is bound only for this one commitUpdate call, which works on the
        // constraint's host. The name is cleared before the result is tested, so the constraint
        // ends up unbound whether or not the placing worked.
        setHostName(madeName);
        const int placed = commitUpdate(toWorld, TsGeMatrix3d());
        setHostName(TdsName{0, 0});
        if (placed == 0)
            return nullptr;
    } else if (tsdbGetObjectId(dimension, name) != Tsrn::eOk) {
        dimension = TsDbObjectId();
        return nullptr;
    }
    DrawingRefs refs;
    if (!drawingReferences(database, sketch, instancePath, refs))
        return nullptr;
    return new TsKdClientDimDef(dimension, refs.type, refs.angleType, std::move(refs.refs), refs.flag1, refs.flag2);
}

bool TsFwExplicitConstr::twoPointReferences(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                                            const std::vector<TsDbObjectId>& instancePath, int type,
                                            DrawingRefs& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getConnectedGeometry(nodes);
    if (nodes.length() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        // Only the first two connected geometries count. If the second fails, the first is dropped
        // too, so the caller never sees half a pair, and the type is set only on success.
        out.refs[i] = pointReference(database, sketch, instancePath, nodes[i].id(), 1);
        if (out.refs[i] == nullptr) {
            out.refs = {};
            return false;
        }
    }
    out.type = type;
    return true;
}

std::unique_ptr<TsRfGeom> TsFwExplicitConstr::pointReference(TsDbDatabase* database,
                                                             const DbRef<TsFwConstrainedSketch>& sketch,
                                                             const std::vector<TsDbObjectId>& instancePath,
                                                             const TsDbObjectId& node, int linePointType)
{
    // The node's kind is found by trying to open it as a line; whatever does not open as one is
    // handled as a point. For a line, linePointType selects the point on it.
    if (!DbRef<TsFwConstrainedLine>(node, TsDb::kForRead).isOpen()) {
        auto point = std::make_unique<TsRfPoint>();
        if (TsFwSketchPointRes::make(database, sketch, DbRef<TsFwConstrainedPoint>(node), instancePath,
                                     point.get()) != TsMe::eOk)
            return nullptr;
        return point;
    }
    const std::unique_ptr<TsRfLine> line = lineReference(database, sketch, instancePath, node);
    auto onLine = std::make_unique<TsRfPointLine>();
    if (line == nullptr || !onLine->setRefGeom(*line, linePointType))
        return nullptr;
    return onLine;
}

std::unique_ptr<TsRfLine> TsFwExplicitConstr::lineReference(TsDbDatabase* database,
                                                            const DbRef<TsFwConstrainedSketch>& sketch,
                                                            const std::vector<TsDbObjectId>& instancePath,
                                                            const TsDbObjectId& node)
{
    auto ref = std::make_unique<TsRfLine>();
    if (TsFwSketchLineRes::make(database, sketch, DbRef<TsFwConstrainedLine>(node), instancePath, ref.get()) !=
        TsMe::eOk)
        return nullptr;
    return ref;
}
