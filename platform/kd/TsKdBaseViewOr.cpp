/*
 * Stores how a view is turned toward the model and keeps that in the drawing. The base class holds
 * the matrix and accepts only finite entries; the derived class adds the plane and axis
 * definitions, the axis direction and the reversed flag. Reversing changes the matrix and the flag
 * together. Each reader must follow the field order of its writer, the base's fields coming first.
 */
#include "TsKdBaseViewOr.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsKdViewOrientation, TsDbObject, 25, 0, 0, "TSKDVIEWORIENTATION", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsKdBaseViewOr, TsKdViewOrientation, 25, 0, 0, "TSKDBASEVIEWOR", "KD");

namespace {
bool finite(const TsGeMatrix3d& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.entry[i][j]))
                return false;
    return true;
}
} // namespace

// The matrix is checked before write access is asserted, so a refused one leaves the object
// untouched.
bool TsKdViewOrientation::setOrientation(const TsGeMatrix3d& m)
{
    if (!finite(m))
        return false;
    assertWriteEnabled();
    mMatrix = m;
    return true;
}

bool TsKdViewOrientation::update(const TsDbObjectId&) { return true; }

// The x and y axes are fetched only because getCoordSystem returns all four parts at once.
void TsKdViewOrientation::getPlane(TsGePoint3d& point, TsGeVector3d& normal) const
{
    TsGeVector3d x, y;
    mMatrix.getCoordSystem(point, x, y, normal);
}

Tsrn::ErrorStatus TsKdViewOrientation::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            filer->writeDouble(mMatrix.entry[i][j]);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdViewOrientation::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsGeMatrix3d m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            filer->readDouble(&m.entry[i][j]);
    // The filer status comes first: a failed read is an error, while a complete read with a bad
    // entry falls back to the identity.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged matrix leaves the view unturned rather than unreadable.
    mMatrix = finite(m) ? m : TsGeMatrix3d();
    return Tsrn::eOk;
}

void TsKdBaseViewOr::setAxisDirection(AxisDir dir)
{
    assertWriteEnabled();
    // The mask keeps the value within the four directions: 3 stays 3, and 5 becomes 1.
    mAxisDir = static_cast<AxisDir>(dir & 3);
}

void TsKdBaseViewOr::setDefinitions(const TsDbObjectId& planeDef, const TsDbObjectId& axisDef, AxisDir dir)
{
    mPlaneDef = planeDef;
    mAxisDef = axisDef;
    mAxisDir = static_cast<AxisDir>(dir & 3);
}

// Calling this twice restores the first orientation and the flag.
void TsKdBaseViewOr::reversePlaneNormal()
{
    assertWriteEnabled();
    mReversed = !mReversed;
    // Seen from behind: turned half round about the sheet's y axis.
    TsGePoint3d origin;
    TsGeVector3d x, y, z;
    matrix().getCoordSystem(origin, x, y, z);
    // Two axes are negated, not one, so the system stays right-handed: x (1,0,0) and z (0,0,1)
    // become (-1,0,0) and (0,0,-1), with y and the origin kept.
    matrix().setCoordSystem(origin, -x, y, -z);
}

void TsKdBaseViewOr::clearRefs()
{
    assertWriteEnabled();
    mPlaneDef = TsDbObjectId();
    mAxisDef = TsDbObjectId();
}

Tsrn::ErrorStatus TsKdBaseViewOr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewOrientation::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeHardPointerId(mPlaneDef);
    filer->writeHardPointerId(mAxisDef);
    filer->writeUInt8(mAxisDir);
    filer->writeBool(mReversed);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdBaseViewOr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdViewOrientation::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbHardPointerId plane, axis;
    std::uint8_t dir = 0;
    bool reversed = false;
    filer->readHardPointerId(&plane);
    filer->readHardPointerId(&axis);
    filer->readUInt8(&dir);
    filer->readBool(&reversed);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Stored values are refused when out of range, not masked as in the setters. The base's matrix
    // has already been replaced by then, but the members of this class have not.
    if (dir > kAxisDir3)
        return Tsrn::eInvalidInput;
    mPlaneDef = TsDbObjectId(plane);
    mAxisDef = TsDbObjectId(axis);
    mAxisDir = static_cast<AxisDir>(dir);
    // Only the flag is restored; the stored matrix is already the reversed one and must not be
    // turned again.
    mReversed = reversed;
    return Tsrn::eOk;
}
