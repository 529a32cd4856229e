/*
 * Stands for one side of a spline's control polygon while storing just a side number and a soft
 * reference to the parent spline node. Reads and writes of the ends open the parent and pass that
 * number along, so the defining points are kept in one place. commitUpdate then lays the side's
 * own line record on those ends. A node copied through replicateNode gets its number at once and
 * its parent later, in the spline's fixup.
 */
#include "sketch/TsFwConstrainedSplineSegment.h"

#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwVirtualSplineSegment.h"

#include "app/TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCodes.h>

FW_DEFINE_DATABASE(TsFwConstrainedSplineSegment, TsFwConstrainedLine, "KLVX_SPLINE_SEGMENT")

namespace {
bool filesRecords(const TsDbDwgFiler* filer)
{
    // Reading and writing both ask this, so the two extra fields are present in a stream exactly
    // when they are expected; other filers carry neither number nor parent.
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwConstrainedSplineSegment::TsFwConstrainedSplineSegment(const DbRef<TsFwConstrainedSegmentedSpline>& parent,
                                                           const DbRef<TsFwVirtualSplineSegment>& record, int k)
    : TsFwConstrainedLine(DbRef<TsFwVirtualLine>(record.id())), mNumber(k), mParent(parent.id())
{}

void TsFwConstrainedSplineSegment::setParent(const DbRef<TsFwConstrainedSegmentedSpline>& parent)
{
    assertWriteEnabled();
    mParent = DbRef<TsFwConstrainedSegmentedSpline>(parent.id());
}

DbRef<TsFwVirtualGeometry> TsFwConstrainedSplineSegment::getUnderlyingSpline() const
{
    DbRef<TsFwConstrainedSegmentedSpline> p(mParent.id(), TsDb::kForRead);
    return p.isOpen() ? p->refTsFwVirtualGeometry() : DbRef<TsFwVirtualGeometry>();
}

TsGePoint3d TsFwConstrainedSplineSegment::startPoint() const
{
    DbRef<TsFwConstrainedSegmentedSpline> p(mParent.id(), TsDb::kForRead);
    // Without the parent both ends are the same default point, and readGeometry then falls back to
    // the x direction.
    return p.isOpen() ? p->getStartPoint(mNumber) : TsGePoint3d();
}

TsGePoint3d TsFwConstrainedSplineSegment::endPoint() const
{
    DbRef<TsFwConstrainedSegmentedSpline> p(mParent.id(), TsDb::kForRead);
    return p.isOpen() ? p->getEndPoint(mNumber) : TsGePoint3d();
}

void TsFwConstrainedSplineSegment::setStartPoint(const TsGePoint3d& pt)
{
    // The parent is opened for read only, and its own setter does the change; when it cannot be
    // opened the new point is dropped without notice.
    DbRef<TsFwConstrainedSegmentedSpline> p(mParent.id(), TsDb::kForRead);
    if (p.isOpen())
        p->setStartPoint(mNumber, pt);
}

void TsFwConstrainedSplineSegment::setEndPoint(const TsGePoint3d& pt)
{
    DbRef<TsFwConstrainedSegmentedSpline> p(mParent.id(), TsDb::kForRead);
    if (p.isOpen())
        p->setEndPoint(mNumber, pt);
}

TsGePoint3d TsFwConstrainedSplineSegment::project(const TsGePoint3d& pt) const
{
    DbRef<TsFwConstrainedSegmentedSpline> p(mParent.id(), TsDb::kForRead);
    // No side number goes along, so the parent answers for the spline and not for this side;
    // without a parent the point comes back unchanged.
    return p.isOpen() ? p->project(pt) : pt;
}

int TsFwConstrainedSplineSegment::replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source)
{
    // The base goes first and its failure ends the copy, so a node that was not replicated is not
    // entered in the map used by the fixup.
    const int st = TsFwConstrainedLine::replicateNode(resolver, source);
    if (st != TsMe::eOk)
        return st;
    if (const auto* from = TsFwConstrainedSplineSegment::cast(&source))
        setNumber(from->mNumber);
    // The parent and the record's container follow in the spline's fixup.
    TsFwConstrainedSegmentedSpline::mapReplica(source.objectId(), objectId());
    return TsMe::eOk;
}

int TsFwConstrainedSplineSegment::commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance)
{
    // Working values are read again from the parent before the record is written.
    loadWorkingCopy();
    DbRef<TsFwVirtualSplineSegment> r(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (!r.isOpen())
        return 0;
    // The ends come from the parent's defining points and not from the solver's line.
    return r->commitLine(localToWorld, partInstance, startPoint(), endPoint());
}

void TsFwConstrainedSplineSegment::setNumber(int k)
{
    assertWriteEnabled();
    mNumber = k;
}

void TsFwConstrainedSplineSegment::hide() const
{
    DbRef<TsFwVirtualSplineSegment> r(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (r.isOpen())
        r->hide();
}

void TsFwConstrainedSplineSegment::show() const
{
    DbRef<TsFwVirtualSplineSegment> r(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (r.isOpen())
        r->show();
}

void TsFwConstrainedSplineSegment::setTsFwVirtualGeometry(const DbRef<TsFwVirtualGeometry>& geometry)
{
    TsFwConstrainedLine::setTsFwVirtualGeometry(geometry);
    DbRef<TsFwVirtualSplineSegment> r(geometry.id(), TsDb::kForWrite);
    if (!r.isOpen())
        return;
    // The link runs both ways: the base call made the node refer to the record, and here the
    // record learns its node. The node must already be in the database, as its own id is what gets
    // stored.
    r->setContainer(DbRef<TsMeObject>(objectId()));
    r->hide();
}

Tsrn::ErrorStatus TsFwConstrainedSplineSegment::copyFields(TsFwConstrainedSplineSegment* target) const
{
    if (target == nullptr || target == this)
        return Tsrn::eInvalidInput;
    const Tsrn::ErrorStatus es = target->copyFrom(this);
    if (es != Tsrn::eOk)
        return es;
    // Set by hand because dwgOutFields files the number just for file and undo filers. The parent
    // is not set here; setParent does that.
    target->mNumber = mNumber;
    return Tsrn::eOk;
}

bool TsFwConstrainedSplineSegment::readGeometry(double work[6]) const
{
    const TsGePoint3d s = startPoint(), e = endPoint();
    work[0] = s.x;
    work[1] = s.y;
    // The solver's line needs a direction: coincident ends point along x.
    const double len = std::hypot(e.x - s.x, e.y - s.y);
    // Ends (1, 1) and (1, 3) give a length of 2 and the direction (0, 1).
    work[2] = len > 1e-12 ? (e.x - s.x) / len : 1.0;
    work[3] = len > 1e-12 ? (e.y - s.y) / len : 0.0;
    // The first four values are filled even when the answer is false, so the caller has to heed
    // the result.
    return sketchFinite(s) && sketchFinite(e);
}

void getActivePartConstrainedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return;
    // Copied out while the application object is still open.
    const DbRef<TsFwPart> part = appl->activePart();
    appl.release();
    TsFwConstrainedSketch::getConstrainedGeometryOnPart(part, out);
}

void TsFwConstrainedSplineSegment::getAllConstrainedSplineSegments(TsFwConstrainedGeometryTsMeDbRefArray& out)
{
    TsFwConstrainedGeometryTsMeDbRefArray all;
    getActivePartConstrainedGeometry(all);
    // Segments are appended, so whatever out held before stays in front.
    for (int i = 0; i < all.length(); ++i)
        if (TsFwConstrainedSplineSegment::cast(tsmePeekObject(all[i].id())) != nullptr)
            out.append(all[i].id());
}

Tsrn::ErrorStatus TsFwConstrainedSplineSegment::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstrainedLine::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    filer->writeInt32(mNumber);
    filer->writeSoftPointerId(mParent.id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstrainedSplineSegment::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedLine::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    // Both values go into locals first, so a failed read leaves number and parent as they were.
    std::int32_t k = 0;
    TsDbObjectId parent;
    filer->readInt32(&k);
    filer->readObjectId(&parent);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mNumber = k;
    mParent = DbRef<TsFwConstrainedSegmentedSpline>(parent);
    return Tsrn::eOk;
}
