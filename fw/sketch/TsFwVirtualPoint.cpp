/*
 * Represents a start, end, centre or middle point of a sketch curve without storing coordinates:
 * thePoint asks the curve each time, by mKind. Writes go the other way, opening the curve and
 * setting its end or centre. Queries read the curve in place through withMember and fall back to a
 * fixed answer when it cannot be reached. Copying finds the curve's copy through the constraint
 * group, and erasing the point erases the curve too.
 */
#include "sketch/TsFwVirtualPoint.h"

#include "depid/TsFwGeometryID.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/GroupMembers.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_RUNTIME(TsFwVirtualPoint, TsFwVirtualGeometry)
FW_DEFINE_DATABASE(TsFwVirtualImplicitPoint, TsFwVirtualPoint, "TSRNIMPPTTSRN")

int TsFwVirtualPoint::transform(const TsGeMatrix3d& m)
{
    TsGePoint3d p = thePoint();
    p.transformBy(m);
    // 1 means the value was accepted, not that the point moved: an implicit point of centre or
    // middle kind ignores it.
    return setPoint(p) == Tsrn::eOk ? 1 : 0;
}

void TsFwVirtualImplicitPoint::setTsFwVirtualCurve(const DbRef<TsFwVirtualCurve>& curve)
{
    assertWriteEnabled();
    mCurve = DbRef<TsFwVirtualCurve>(curve.id());
}

const TsFwGeometryID& TsFwVirtualImplicitPoint::getGeometryID() const { return TsFwGeometryID::nullID(); }

int TsFwVirtualImplicitPoint::isConstruction() const
{
    // Asked of every under-defined point by the highlight walk: read in place.
    thread_local FwRxKind<TsFwVirtualCurve> kind;
    // Stays 1 without a reachable curve, so such a point counts as construction.
    int construction = 1;
    sketchGroup::withMember(mCurve.id(), kind, [&](const TsFwVirtualCurve& c) { construction = c.isConstruction(); });
    return construction;
}

int TsFwVirtualImplicitPoint::isReadOnly() const
{
    // Asked of every node by the walks of a solve: the curve is read in place.
    thread_local FwRxKind<TsFwVirtualCurve> kind;
    // Stays 1 without a reachable curve, as there is then nothing to write to.
    int readOnly = 1;
    sketchGroup::withMember(mCurve.id(), kind, [&](const TsFwVirtualCurve& c) { readOnly = c.isReadOnly(); });
    return readOnly;
}

// The point draws nothing itself; a state it already has is no change to record.
void TsFwVirtualImplicitPoint::highlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    if (mHighlighted == 1)
        return;
    assertWriteEnabled();
    mHighlighted = 1;
}

void TsFwVirtualImplicitPoint::unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    if (mHighlighted == 0)
        return;
    assertWriteEnabled();
    mHighlighted = 0;
}

TsGePoint3d TsFwVirtualImplicitPoint::thePoint() const
{
    // A point without a curve or with a kind out of range gives the default point, so a caller
    // cannot tell that case from the coordinates alone.
    if (mCurve.isNull() || mKind > kMidPoint)
        return TsGePoint3d();
    // Read at every solve, of every point: the curve is read in place.
    thread_local FwRxKind<TsFwVirtualCurve> kind;
    TsGePoint3d at;
    sketchGroup::withMember(mCurve.id(), kind, [&](const TsFwVirtualCurve& c) {
        switch (mKind) {
        case kStartPoint:
            at = c.startPoint();
            break;
        case kEndPoint:
            at = c.endPoint();
            break;
        case kCenterPoint:
            at = c.centerPoint();
            break;
        default:
            at = c.midPoint();
            break;
        }
    });
    return at;
}

Tsrn::ErrorStatus TsFwVirtualImplicitPoint::setPoint(const TsGePoint3d& p)
{
    if (!sketchFinite(p))
        return Tsrn::eInvalidInput;
    // Centre and middle follow from the curve and are ignored here with eOk; the finite test above
    // still refuses a bad value for them.
    if (mCurve.isNull() || (mKind != kStartPoint && mKind != kEndPoint))
        return Tsrn::eOk;
    DbRef<TsFwVirtualCurve> c(mCurve.id(), TsDb::kForWrite);
    if (!c.isOpen())
        return Tsrn::eOk;
    if (mKind == kStartPoint)
        c->setStartPoint(p);
    else
        c->setEndPoint(p);
    return Tsrn::eOk;
}

void TsFwVirtualImplicitPoint::setPointRegardlessOfType(const TsGePoint3d& p)
{
    // The centre is the one kind this adds; a middle point goes to setPoint and is still ignored.
    if (mKind != kCenterPoint) {
        setPoint(p);
        return;
    }
    if (mCurve.isNull() || !sketchFinite(p))
        return;
    DbRef<TsFwVirtualCurve> c(mCurve.id(), TsDb::kForWrite);
    if (c.isOpen())
        c->setCenterPoint(p);
}

int TsFwVirtualImplicitPoint::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualPoint::replicateVirtualGeometry(resolver, source);
    const auto* from = TsFwVirtualImplicitPoint::cast(&source);
    if (from == nullptr)
        return 0;
    mKind = from->mKind;
    mHighlighted = 0;
    // Emptied first, so the early exits below leave no reference to a curve outside the copy.
    mCurve = DbRef<TsFwVirtualCurve>();
    const TsDbObjectId graph = resolver != nullptr ? resolver->sourceGraph() : TsDbObjectId();
    DbRef<TsFwConstraintGroup> group(graph, TsDb::kForRead);
    if (!group.isOpen())
        return 1;
    // The path is source curve, its node in the source group, that node's copy, and the copy's
    // curve. A missing group or node still returns 1 with no curve set, which auditNode reports as
    // broken.
    const DbRef<TsFwConstrainedGeometry> node = group->refFindGeometry(DbRef<TsFwVirtualGeometry>(from->mCurve.id()));
    if (node.isNull())
        return 1;
    const TsDbObjectId copy = resolver->newNode(node.id());
    DbRef<TsFwConstrainedGeometry> copied(copy, TsDb::kForRead);
    if (!copied.isOpen())
        return 0;
    mCurve = DbRef<TsFwVirtualCurve>(copied->refTsFwVirtualGeometry().id());
    return 1;
}

bool TsFwVirtualImplicitPoint::auditNode()
{
    if (TsFwVirtualPoint::auditNode() || mCurve.isNull())
        return true;
    if (mKind > kMidPoint)
        return true;
    TsDbObject* obj = nullptr;
    // The last argument lets an erased curve be opened, so that isErased can be asked below.
    if (tsdbOpenObject(obj, mCurve.id(), TsDb::kForRead, true) != Tsrn::eOk || obj == nullptr)
        return true;
    // Both tests are made before close, after which obj must not be used.
    const bool gone = obj->isErased() || TsFwVirtualCurve::cast(obj) == nullptr;
    obj->close();
    return gone;
}

Tsrn::ErrorStatus TsFwVirtualImplicitPoint::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    if (!mCurve.isNull()) {
        DbRef<TsFwVirtualCurve> c(mCurve.id(), TsDb::kForWrite);
        // Another point of the same curve may have erased it already, hence the test.
        if (c.isOpen() && !c->isErased())
            c->erase(true);
    }
    return TsFwVirtualPoint::subErase(erasing);
}

Tsrn::ErrorStatus TsFwVirtualImplicitPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writeSoftPointerId(mCurve.id());
        filer->writeUInt8(mKind);
        filer->writeUInt8(mHighlighted);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualImplicitPoint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    TsDbObjectId id;
    filer->readObjectId(&id);
    mCurve.setId(id);
    // Taken as read: a kind beyond kMidPoint is caught later, by the guard in thePoint and by
    // auditNode.
    filer->readUInt8(&mKind);
    filer->readUInt8(&mHighlighted);
    return filer->filerStatus();
}
