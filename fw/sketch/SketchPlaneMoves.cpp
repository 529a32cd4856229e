/*
 * Turns the records of a sketch by a matrix and then deals with the constraints that the turn
 * would make false. One walk, with the group open for write, erases the horizontal and vertical
 * constraints and only notes the axis distances by id. Once the group is closed, each noted
 * distance goes to migrateDimension, which builds an aligned one from it and adds that through
 * checkAndAddConstraint.
 */
#include "sketch/SketchPlaneMoves.h"

#include "params/TsFwParam.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwDistanceConstr.h"

#include <tsme/TsMeDGrNode.h>

#include <cstdio>

Fw::Status rotateInSketchPlane(const DbRef<TsFwConstraintGroup>& groupRef, const TsGeMatrix3d& m)
{
    // The distances wait here because migrateDimension opens the group for write itself, which has
    // to happen after the block below has closed it.
    std::vector<TsDbObjectId> distances;
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
        if (!group.isOpen())
            return Fw::eGenericError;
        group->transformRecords(m, false);
        TsFwGeomConstraintTsMeDbRefArray constraints;
        // The walk runs over this separate array, so erasing nodes from the group does not shift
        // the entries still to come.
        group->getConstraintNodes(constraints);
        for (int i = 0; i < constraints.length(); ++i) {
            const auto* c = tsmePeekObject(constraints[i].id());
            if (TsFwHorizontalConstr::cast(c) != nullptr || TsFwVerticalConstr::cast(c) != nullptr)
                group->eraseConstraintNode(DbRef<TsFwGeomConstraint>(constraints[i].id()), 1);
            else if (TsFwHorizontalDistanceConstr::cast(c) != nullptr ||
                     TsFwVerticalDistanceConstr::cast(c) != nullptr)
                distances.push_back(constraints[i].id());
        }
    }
    // The status is not looked at: a distance that cannot be migrated does not stop the others.
    for (const TsDbObjectId& d : distances)
        migrateDimension(groupRef, DbRef<TsFwGeomConstraint>(d));
    return Fw::eOk;
}

// Everything needed is read from the old dimension first, and errors up to there leave the sketch
// unchanged. The old dimension is taken out before the new one is added, so the two never
// constrain the geometry together.
Fw::Status migrateDimension(const DbRef<TsFwConstraintGroup>& group, const DbRef<TsFwGeomConstraint>& c)
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    TsGePoint3d x1, x2, dimLine;
    double oblique = 0.0;
    std::unique_ptr<TsFwDimInfo> look;
    DbRef<TsFwPart> part;
    DbRef<TsFwParam> param;
    TsDbDatabase* db = nullptr;
    {
        DbRef<TsFwGeomConstraint> old(c.id(), TsDb::kForRead);
        const TsDbObject* o = old.isOpen() ? old.get() : nullptr;
        if (TsFwHorizontalDistanceConstr::cast(o) == nullptr && TsFwVerticalDistanceConstr::cast(o) == nullptr)
            return Fw::eGenericError;
        old->getConnectedGeometry(geometry);
        TsFwDimInfo* info = nullptr;
        if (old->dimInfo(info) == 0 || info == nullptr)
            return Fw::eGenericError;
        const auto* rotated = dynamic_cast<const TsFwRotatedDimInfo*>(info);
        if (rotated == nullptr)
            return Fw::eGenericError;
        rotated->getDefiningPoints(x1, x2, dimLine, oblique);
        // A clone, because the info belongs to the old constraint, which is closed at the end of
        // this block.
        look = info->clone();
        part = DbRef<TsFwPart>(info->part().id());
        param = DbRef<TsFwParam>(info->parameter().id());
        db = old->database();
    }
    if (geometry.length() < 2 || db == nullptr)
        return Fw::eGenericError;
    auto* aligned = new TsFwLinearDistanceConstr(param, TdsName{0, 0});
    TsDbObjectId id;
    // Until the database accepts it, the new object belongs to this function and is deleted on
    // failure; after that it is closed, not deleted.
    if (db->addTsDbObject(id, aligned) != Tsrn::eOk) {
        delete aligned;
        return Fw::eGenericError;
    }
    TsFwDimInfo* info = nullptr;
    if (aligned->dimInfo(info) != 0 && info != nullptr) {
        *info = *look; // the look; the part and parameter are set below
        if (auto* a = dynamic_cast<TsFwAlignedDimInfo*>(info))
            a->setDefiningPoints(x1, x2, dimLine, oblique);
        info->setPartParam(part, param);
    }
    aligned->close();
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
        if (p.isOpen()) {
            char value[64];
            // The full distance, not its share along an axis: for points (0, 0) and (3, 4) a
            // horizontal distance measures 3, while the aligned one gets "5.000000".
            std::snprintf(value, sizeof value, "%f", (x2 - x1).length());
            p->setNewValue(value, 1);
        }
    }
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (g.isOpen())
            g->eraseConstraintNode(c, 1);
    }
    {
        // The parameter now serves the aligned dimension, so the erased one has to let go of it.
        DbRef<TsFwExplicitConstr> old(c.id(), TsDb::kForWrite, true);
        if (old.isOpen())
            old->SetParameterRef(DbRef<TsFwParam>());
    }
    // The object was closed above because this call opens it again by id. The verdict is not
    // passed on, so eOk below does not say that the sketch took the dimension.
    checkAndAddConstraint(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(geometry[0].id()),
                          DbRef<TsFwConstrainedGeometry>(geometry[1].id()), group, 1, 1, 0);
    return Fw::eOk;
}
