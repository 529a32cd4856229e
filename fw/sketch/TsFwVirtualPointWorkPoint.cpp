/*
 * Ties a sketch point to a sketched work point that it names by id. The shared base copies and
 * files the id with a position, and passes visibility and highlighting on to the work point. In
 * the free kind data flows outward: setPoint or transform changes the stored position, then
 * commitUpdate has the work point refresh its display. In the fixed kind it flows inward:
 * initCache pulls the position from the work point, and setPoint changes it only while a document
 * flag is set.
 */
#include "sketch/TsFwVirtualPointWorkPoint.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/WorkFeatureHighlight.h"

#include "app/TsFwDocInfo.h"
#include "part/TsFwStaticData.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_RUNTIME(TsFwVirtualPointWorkPoint, TsFwVirtualPoint);
FW_DEFINE_DATABASE(TsFwVirtualPointWorkPointFree, TsFwVirtualPointWorkPoint, "FWVIRTUALPOINTWORKPOINTFREE");
FW_DEFINE_DATABASE(TsFwVirtualPointWorkPointFixed, TsFwVirtualPointWorkPoint, "FWVIRTUALPOINTWORKPOINTFIXED");

// --- both kinds ----------------------------------------------------------------------

void TsFwVirtualPointWorkPoint::setVisible(bool visible)
{
    TsDbObjectId display;
    // The work point is only peeked at for the id of its display entity, and write access is taken
    // on that entity alone. The id stays null when mId leads to no work point sketch, and then
    // nothing changes.
    if (const auto* w = TsFwWorkPointSketch::cast(tsmePeekObject(mId.ref().id())))
        display = w->display().id();
    if (display.isNull())
        return;
    TsMeWriteAccess access(display);
    if (auto* d = TsFwFeatureDisplay::cast(access.object()))
        d->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
}

void TsFwVirtualPointWorkPoint::blank() { setVisible(false); }
void TsFwVirtualPointWorkPoint::unblank() { setVisible(true); }
void TsFwVirtualPointWorkPoint::highlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    highlightWorkFeature(mId.ref().id(), true);
}
void TsFwVirtualPointWorkPoint::unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    highlightWorkFeature(mId.ref().id(), false);
}

int TsFwVirtualPointWorkPoint::audit(TsMeAuditContext& context)
{
    if (!mId.ref().isNull())
        return 1;
    context.errorsFound(1);
    context.errorsFixed(1);
    return 0;
}

void TsFwVirtualPointWorkPoint::audit(TsDbAuditInfo* info)
{
    if (info == nullptr)
        return;
    TsMeAuditContext context(info->fixErrors());
    if (audit(context) == 0)
        info->errorFound("Sketch point of a work point names no work point", true);
}

int TsFwVirtualPointWorkPoint::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualPoint::replicateVirtualGeometry(resolver, source);
    const auto* from = TsFwVirtualPointWorkPoint::cast(&source);
    if (from == nullptr)
        return 0;
    // The position is copied before the id is replicated, so it is set whatever
    // replicateGeometryID answers. That answer becomes the result.
    mPoint = from->mPoint;
    TsFwWorkPtRefId sourceId = from->mId;
    return mId.replicateGeometryID(resolver, &sourceId);
}

Tsrn::ErrorStatus TsFwVirtualPointWorkPoint::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    return static_cast<Tsrn::ErrorStatus>(mId.transferInputDepNode(resolver));
}

Tsrn::ErrorStatus TsFwVirtualPointWorkPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // The id goes before the point, after the base fields. dwgInFields reads in the same order, so
    // the two must change together.
    mId.dwgOutFields(filer);
    filer->writePoint3d(mPoint);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualPointWorkPoint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    mId.dwgInFields(filer);
    TsGePoint3d p;
    // When readSketchPoint answers false, mPoint keeps its old value. Height is dropped: (3, 4, 5)
    // is kept as (3, 4, 0).
    if (readSketchPoint(filer, p))
        mPoint = TsGePoint3d(p.x, p.y, 0);
    return filer->filerStatus();
}

// --- free: the work point's own point ------------------------------------------------

int TsFwVirtualPointWorkPointFree::transform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mPoint.transformBy(m);
    return 1;
}

int TsFwVirtualPointWorkPointFree::commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwWorkPointSketch> w(mId.ref().id(), TsDb::kForRead);
    // A work point that does not open is skipped, and the commit still answers 1.
    if (w.isOpen())
        w->refreshDisplay();
    return 1;
}

Tsrn::ErrorStatus TsFwVirtualPointWorkPointFree::setPoint(const TsGePoint3d& p)
{
    if (!sketchFinite(p))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mPoint = TsGePoint3d(p.x, p.y, 0);
    return Tsrn::eOk;
}

// --- fixed: a work point seen from another sketch -------------------------------------

int TsFwVirtualPointWorkPointFixed::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwWorkPointSketch> w(mId.ref().id(), TsDb::kForRead);
    position p;
    if (w.isOpen() && w->getPoint(p)) {
        TsGePoint3d at(p.x(), p.y(), p.z());
        // The matrix must act before the height is dropped, since a rotation can turn height into
        // x or y. With a shift of 5 along x, (1, 2, 3) becomes (6, 2, 3) and is kept as (6, 2, 0).
        // If the work point gives no position, the last one stays.
        at.transformBy(a);
        mPoint = TsGePoint3d(at.x, at.y, 0);
    }
    return 1;
}

Tsrn::ErrorStatus TsFwVirtualPointWorkPointFixed::setPoint(const TsGePoint3d& p)
{
    if (!sketchFinite(p))
        return Tsrn::eInvalidInput;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // The flag belongs to the current document. While it is off the position stays put and the
    // answer is still eOk, so the status does not tell whether the point moved.
    if (info != nullptr && info->staticData().bEnableSetPoint() != 0)
        mPoint = TsGePoint3d(p.x, p.y, mPoint.z);
    return Tsrn::eOk;
}
