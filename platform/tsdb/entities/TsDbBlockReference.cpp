/*
 * Places a block in the drawing through a matrix built from position, normal, rotation, scale
 * factors and the block's base point. Drawing, exploding and measuring copy the block's entity
 * ids, close the record and then take each entity through that matrix. Transforming multiplies the
 * matrix and splits the result back into the fields. The block record also keeps the ids of its
 * references: mRegistered remembers that this one was added, subClose adds it, setBlockTableRecord
 * moves it, and subErase removes or restores it.
 */
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TSRX_DXF_DEFINE_MEMBERS(TsDbBlockReference, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "INSERT",
                        nullptr);

namespace {
// Blocks being drawn or measured on this thread: a block that (through its references)
// inserts itself is not entered again.
thread_local std::vector<TsDbObjectId> tBlocksInUse;

// Scope guard that lists a block while it is being processed. If A holds B and B holds A, the
// inner A finds its id listed, gets entered == false and must be skipped by the caller. Guards
// have to be local variables: they then end in reverse order, so pop_back removes the guard's own
// id.
struct BlockInUse {
    explicit BlockInUse(const TsDbObjectId& id) : entered(std::find(tBlocksInUse.begin(), tBlocksInUse.end(), id) == tBlocksInUse.end())
    {
        if (entered)
            tBlocksInUse.push_back(id);
    }
    ~BlockInUse()
    {
        // A guard that did not enter leaves the outer guard's entry in place.
        if (entered)
            tBlocksInUse.pop_back();
    }
    bool entered;
};
} // namespace

TsDbBlockReference::TsDbBlockReference() = default;

TsDbBlockReference::TsDbBlockReference(const TsGePoint3d& position, const TsDbObjectId& blockTableRecord)
    : mBlock(blockTableRecord), mPosition(position)
{
}

TsDbObjectId TsDbBlockReference::blockTableRecord() const { assertReadEnabled(); return mBlock; }
TsGePoint3d TsDbBlockReference::position() const { assertReadEnabled(); return mPosition; }
TsGeScale3d TsDbBlockReference::scaleFactors() const { assertReadEnabled(); return mScale; }
double TsDbBlockReference::rotation() const { assertReadEnabled(); return mRotation; }
TsGeVector3d TsDbBlockReference::normal() const { assertReadEnabled(); return mNormal; }

// Returns true only when the block record was opened and updated. A null block, or a reference
// that has no id yet, gives false.
bool TsDbBlockReference::registerWithBlock(const TsDbObjectId& block, bool add) const
{
    if (block.isNull() || objectId().isNull())
        return false;
    TsDbBlockTableRecord* rec = nullptr;
    if (tsdbOpenObject(rec, block, TsDb::kForWrite, true) != Tsrn::eOk)
        return false; // the block is busy: tried again at the next close
    if (add)
        rec->addBlockReferenceId(objectId());
    else
        rec->removeBlockReferenceId(objectId());
    rec->close();
    return true;
}

Tsrn::ErrorStatus TsDbBlockReference::setBlockTableRecord(const TsDbObjectId& id)
{
    assertWriteEnabled();
    if (id == mBlock)
        return Tsrn::eOk;
    // The old block is told before mBlock is overwritten, as its id is needed for that. An
    // unregistered reference just stores the new id, and subClose registers it later.
    if (mRegistered) {
        registerWithBlock(mBlock, false);
        registerWithBlock(id, true);
    }
    mBlock = id;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockReference::subClose()
{
    Tsrn::ErrorStatus es = TsDbEntity::subClose();
    // The first close in a database registers the reference with its block.
    if (!mRegistered && database() != nullptr && !isErased() && !isUndoing())
        mRegistered = registerWithBlock(mBlock, true);
    return es;
}

Tsrn::ErrorStatus TsDbBlockReference::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsDbEntity::subErase(erasing);
    // Erasing removes the id from the block and unerasing adds it back. mRegistered is left alone,
    // so after an unerase it is this call, not subClose, that restores the entry.
    if (es == Tsrn::eOk && !isUndoing())
        registerWithBlock(mBlock, !erasing);
    return es;
}

Tsrn::ErrorStatus TsDbBlockReference::setPosition(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mPosition = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockReference::setScaleFactors(const TsGeScale3d& s)
{
    // A zero factor would flatten the block and leave a transform with no inverse. Negative
    // factors are accepted and mirror the block.
    if (s.sx == 0.0 || s.sy == 0.0 || s.sz == 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mScale = s;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockReference::setRotation(double angle)
{
    assertWriteEnabled();
    mRotation = TsDbEntityGeometry::normalizeAngle(angle);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockReference::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    // Stored at unit length, whatever length the caller passes.
    mNormal = n.normal();
    return Tsrn::eOk;
}

TsGePoint3d TsDbBlockReference::blockOrigin() const
{
    TsDbBlockTableRecord* rec = nullptr;
    // If the record cannot be opened, the base point is taken as the origin and the block is
    // placed without a shift.
    if (tsdbOpenObject(rec, mBlock, TsDb::kForRead, true) != Tsrn::eOk)
        return TsGePoint3d::kOrigin;
    const TsGePoint3d o = rec->origin();
    rec->close();
    return o;
}

TsGeMatrix3d TsDbBlockReference::blockTransform() const
{
    assertReadEnabled();
    // The position is a world point; the block is placed in the plane of the normal.
    const TsGeMatrix3d plane = TsGeMatrix3d::planeToWorld(mNormal);
    // Applied from right to left: base point to origin, scale, rotate, tilt into the plane, move
    // to the position. With base (1,0,0), scale 2, rotation 90 degrees, normal +Z and position
    // (10,0,0), block point (2,0,0) goes to (1,0,0), (2,0,0), (0,2,0) and finally (10,2,0).
    return TsGeMatrix3d::translation(mPosition.asVector()) * plane * TsGeMatrix3d::rotation(mRotation, TsGeVector3d::kZAxis) *
           TsGeMatrix3d::scaling(mScale) * TsGeMatrix3d::translation(TsGePoint3d::kOrigin - blockOrigin());
}

Tsrn::ErrorStatus TsDbBlockReference::setBlockTransform(const TsGeMatrix3d& m)
{
    if (!m.isScaledOrtho())
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    // Undo the base-point shift, then read the frame.
    const TsGeMatrix3d mm = m * TsGeMatrix3d::translation(blockOrigin().asVector());
    mm.getCoordSystem(o, x, y, z);
    const double sx = x.length(), sy = y.length(), sz = z.length();
    // The normal is built from the X and Y axes, so those two factors are plain lengths and a
    // mirror shows up only in the sign of Z. Mirroring X on a unit frame gives normal -Z and scale
    // (1,1,-1). The matrix is kept, but scale, normal and rotation may differ from the values set
    // earlier.
    TsGeVector3d n = x.crossProduct(y).normal();
    double szSigned = z.dotProduct(n) < 0.0 ? -sz : sz;
    mPosition = o;
    mNormal = n;
    mScale = TsGeScale3d(sx, sy, szSigned);
    mRotation = TsDbEntityGeometry::angleAbout(n, x);
    return Tsrn::eOk;
}

bool TsDbBlockReference::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    // Stops a block that contains itself from being drawn without end. An inner repeat draws
    // nothing and still reports success, as does a block that cannot be opened.
    const BlockInUse guard(mBlock);
    if (!guard.entered)
        return true;
    TsDbBlockTableRecord* rec = nullptr;
    if (tsdbOpenObject(rec, mBlock, TsDb::kForRead) != Tsrn::eOk)
        return true;
    const std::vector<TsDbObjectId> ids = rec->entityIds();
    // Closed before drawing, so the record is not held open while nested entities are drawn; the
    // loop needs only the copied ids.
    rec->close();
    wd->geometry().pushModelTransform(blockTransform());
    for (const TsDbObjectId& id : ids) {
        // Leaves the loop rather than the method, so that the pushed transform is still popped
        // below.
        if (wd->regenAbort())
            break;
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        wd->geometry().draw(e);
        e->close();
    }
    wd->geometry().popModelTransform();
    return true;
}

Tsrn::ErrorStatus TsDbBlockReference::transformBy(const TsGeMatrix3d& xform)
{
    const TsGeMatrix3d m = xform * blockTransform();
    // Tested before any field changes. A unit block rotated 45 degrees and stretched by 2 along
    // world X gets axes of about (1.41,0.71) and (-1.41,0.71), whose dot product is -1.5; scale
    // factors and a rotation cannot express that skew.
    if (!m.isScaledOrtho())
        return Tsrn::eNotApplicable;
    return setBlockTransform(m);
}

// Appends transformed copies to entitySet, and the caller takes them over. It is all or nothing:
// copies gather in a local list, and the first failed copy deletes them and leaves entitySet
// untouched. Entities that cannot be opened are skipped. A nested reference comes out as a
// reference and is not exploded further.
Tsrn::ErrorStatus TsDbBlockReference::explode(std::vector<TsDbEntity*>& entitySet) const
{
    assertReadEnabled();
    TsDbBlockTableRecord* rec = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(rec, mBlock, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    const std::vector<TsDbObjectId> ids = rec->entityIds();
    rec->close();
    const TsGeMatrix3d m = blockTransform();
    std::vector<TsDbEntity*> made;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        TsDbEntity* copy = nullptr;
        es = e->getTransformedCopy(m, copy);
        if (es == Tsrn::eOk) {
            // "By block" properties take the reference's.
            if (copy->colorIndex() == 0)
                copy->setColorIndex(colorIndex());
            made.push_back(copy);
        }
        // Closed ahead of the error check, so the early return leaves no source entity open.
        e->close();
        if (es != Tsrn::eOk) {
            for (TsDbEntity* d : made)
                delete d;
            return es;
        }
    }
    entitySet.insert(entitySet.end(), made.begin(), made.end());
    return Tsrn::eOk;
}

// Measures a transformed copy of each entity instead of transforming its box, since the box around
// a rotated box is larger than the geometry needs. Unlike explode, an entity that cannot be copied
// or measured is passed over. The argument is written only on success.
Tsrn::ErrorStatus TsDbBlockReference::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    const BlockInUse guard(mBlock);
    if (!guard.entered)
        return Tsrn::eInvalidExtents;
    TsDbBlockTableRecord* rec = nullptr;
    if (tsdbOpenObject(rec, mBlock, TsDb::kForRead) != Tsrn::eOk)
        return Tsrn::eInvalidExtents;
    const std::vector<TsDbObjectId> ids = rec->entityIds();
    rec->close();
    const TsGeMatrix3d m = blockTransform();
    TsDbExtents all;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        TsDbEntity* copy = nullptr;
        if (e->getTransformedCopy(m, copy) == Tsrn::eOk) {
            TsDbExtents ext;
            if (copy->getGeomExtents(ext) == Tsrn::eOk)
                all.addExt(ext);
            delete copy;
        }
        e->close();
    }
    // An empty block, or one where nothing could be measured, has no extents.
    if (all.isEmpty())
        return Tsrn::eInvalidExtents;
    extents = all;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockReference::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                                    std::vector<int>&) const
{
    assertReadEnabled();
    gripPoints.push_back(mPosition);
    osnapModes.push_back(TsDb::kOsModeIns);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbBlockReference::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t, const TsGePoint3d&,
                                                     const TsGePoint3d&, const TsGeMatrix3d&,
                                                     std::vector<TsGePoint3d>& snapPoints, std::vector<int>&) const
{
    assertReadEnabled();
    // Only the insertion mode yields a point; other modes succeed and add nothing.
    if (mode == TsDb::kOsModeIns)
        snapPoints.push_back(mPosition);
    return Tsrn::eOk;
}

void TsDbBlockReference::list() const
{
    assertReadEnabled();
    std::string name;
    TsDbBlockTableRecord* rec = nullptr;
    // If the block cannot be opened, the name is listed as empty.
    if (tsdbOpenObject(rec, mBlock, TsDb::kForRead, true) == Tsrn::eOk) {
        name = rec->getName();
        rec->close();
    }
    std::string out;
    listCommon(out, "BLOCK REFERENCE");
    out += "                  Block Name: \"" + name + "\"\n";
    out += "                at point, " + formatPoint(mPosition) + "\n";
    out += "   X scale factor: " + formatDouble(mScale.sx) + "\n";
    out += "   Y scale factor: " + formatDouble(mScale.sy) + "\n";
    out += "   rotation angle: " + formatDouble(mRotation * 180.0 / std::numbers::pi) + "\n";
    out += "   Z scale factor: " + formatDouble(mScale.sz) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbBlockReference::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields reads these values in exactly this order, so a change here needs the same change
    // there.
    filer->writeHardPointerId(mBlock);
    filer->writePoint3d(mPosition);
    filer->writeDouble(mScale.sx);
    filer->writeDouble(mScale.sy);
    filer->writeDouble(mScale.sz);
    filer->writeDouble(mRotation);
    filer->writeVector3d(mNormal);
    // Filed so that a reference read back as registered is not added to its block again by the
    // next subClose.
    filer->writeBool(mRegistered);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbBlockReference::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbHardPointerId block;
    filer->readHardPointerId(&block);
    filer->readPoint3d(&mPosition);
    filer->readDouble(&mScale.sx);
    filer->readDouble(&mScale.sy);
    filer->readDouble(&mScale.sz);
    filer->readDouble(&mRotation);
    filer->readVector3d(&mNormal);
    filer->readBool(&mRegistered);
    // Assigned directly, because setBlockTableRecord would update block records according to the
    // mRegistered flag just read.
    mBlock = block;
    // A copy that is not in a database has to register again once it is.
    if (isNotInDatabase())
        mRegistered = false;
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbBlockReference::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::string name;
    TsDbBlockTableRecord* rec = nullptr;
    if (tsdbOpenObject(rec, mBlock, TsDb::kForRead, true) == Tsrn::eOk) {
        name = rec->getName();
        rec->close();
    }
    filer->writeSubclassMarker("TsDbBlockReference");
    // DXF refers to the block by name instead of id; dxfInItem looks the name up again.
    filer->writeString(2, name);
    filer->writePoint3d(10, mPosition);
    filer->writeDouble(41, mScale.sx);
    filer->writeDouble(42, mScale.sy);
    filer->writeDouble(43, mScale.sz);
    filer->writeAngle(50, mRotation);
    filer->writeVector3d(210, mNormal);
    return filer->filerStatus();
}

bool TsDbBlockReference::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 2: {
        TsDbDatabase* db = database();
        // The name can be resolved only if the block is already in the database. Without a
        // database, or with an unknown name, mBlock stays as it was and the item still counts as
        // handled.
        const TsDbObjectId id = db ? db->blockId(item.asString().c_str()) : TsDbObjectId();
        if (!id.isNull())
            setBlockTableRecord(id);
        return true;
    }
    case 10: mPosition = item.asPoint(); return true;
    // Zero factors are ignored and the current value kept, in line with the rule in
    // setScaleFactors.
    case 41: if (item.asReal() != 0.0) mScale.sx = item.asReal(); return true;
    case 42: if (item.asReal() != 0.0) mScale.sy = item.asReal(); return true;
    case 43: if (item.asReal() != 0.0) mScale.sz = item.asReal(); return true;
    case 50: mRotation = TsDbEntityGeometry::normalizeAngle(item.asReal()); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbEntity::dxfInItem(item);
    }
}
