/*
 * Brings the ordinate dimension entity of a constraint back in line with its two sketch points,
 * and gives the x and y kinds their measuring direction and their swapped counterpart. An update
 * reads the points, works out all moves from the entity's old position, and then writes the new
 * one.
 */
#include "sketch/TsFwOrdinateDistanceConstr.h"

#include "sketch/TsFwConstrainedPoint.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>

FW_DEFINE_DATABASE(TsFwOrdinateDistanceConstr, TsFwTsrnDistanceConstr, "FWORDDISTCNS")
FW_DEFINE_DATABASE(TsFwXOrdinateDistanceConstr, TsFwOrdinateDistanceConstr, "FWXORDDISTCNS")
FW_DEFINE_DATABASE(TsFwYOrdinateDistanceConstr, TsFwOrdinateDistanceConstr, "FWYORDDISTCNS")
FW_DEFINE_DATABASE(TsFwOrdinateBaseConstr, TsFwOrdinateDistanceConstr, "FWORDBASECNS")


int TsFwXOrdinateDistanceConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(1, 0, 0);
    return 1;
}

int TsFwYOrdinateDistanceConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(0, 1, 0);
    return 1;
}

Fw::Status TsFwXOrdinateDistanceConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return swappedKind<TsFwYOrdinateDistanceConstr>(replacement);
}

Fw::Status TsFwYOrdinateDistanceConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return swappedKind<TsFwXOrdinateDistanceConstr>(replacement);
}

int TsFwOrdinateDistanceConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    // Geometry 0 is the origin and geometry 1 the measured point. Until both points and the
    // ordinate dimension are at hand, 0 is returned and the entity is not changed.
    if (geometry.length() != 2)
        return 0;
    TsGePoint3d at[2];
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedPoint> point(geometry[i].id(), TsDb::kForRead);
        if (!point.isOpen())
            return 0;
        at[i] = point->thePoint();
        at[i].transformBy(second * first);
    }
    DbRef<TsDbDimension> entity;
    if (dimEntity(entity) != Fw::eOk)
        return 0;
    auto* dimension = TsDbOrdinateDimension::cast(entity.get());
    if (dimension == nullptr)
        return 0;
    // The leader end moves with the measured point along the measured axis, and
    // with the origin across it, so the leaders of a chain (one origin) stay
    // lined up and the whole follows when the sketch moves.
    TsGeVector3d axis = dimension->axis();
    // A zero axis is kept as it is, since it has no direction to normalize; the leader then simply
    // follows the origin.
    axis = axis.isZeroLength() ? axis : axis.normal();
    const TsGeVector3d moved = at[1] - dimension->definingPoint();
    const TsGeVector3d originMoved = at[0] - dimension->origin();
    // With axis (1, 0, 0), a point move of (3, 2, 0) and an origin move of (1, 4, 0), the leader
    // moves by (3, 4, 0).
    const TsGeVector3d leaderMove = axis * moved.dotProduct(axis) + originMoved - axis * originMoved.dotProduct(axis);
    // The moves are differences from the old origin and defining point, so they are computed
    // before the setters below. Each setter runs just when its point has moved, which spares
    // needless writes.
    carryPlacedText(dimension, leaderMove);
    const TsGePoint3d leaderEnd = dimension->leaderEndPoint();
    if (pointMoved(leaderEnd, leaderEnd + leaderMove))
        dimension->setLeaderEndPoint(leaderEnd + leaderMove);
    if (pointMoved(dimension->origin(), at[0]))
        dimension->setOrigin(at[0]);
    if (pointMoved(dimension->definingPoint(), at[1]))
        dimension->setDefiningPoint(at[1]);
    updateGeneral(dimension, nullptr, nullptr);
    return 1;
}
