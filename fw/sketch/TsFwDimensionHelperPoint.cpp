/*
 * Supplies two sketch points that have no host entity: one answers with the position of the
 * constrained point it refers to, the other holds coordinates of its own. When a sketch is copied,
 * replicateVirtualGeometry maps the reference to the copied point through the resolver but takes
 * the coordinates over unchanged. For filing, the base class goes first and the single own field
 * follows, with filesHelperField deciding for both directions whether that field is present.
 */
#include "sketch/TsFwDimensionHelperPoint.h"

#include "depid/TsFwGeometryID.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwOrdinateOriginPoint, TsFwVirtualPoint, "TSRNORDORIGPT")
FW_DEFINE_DATABASE(TsFwLinearDiaSymmetryPoint, TsFwVirtualPoint, "TSRNLINDIASYMPT")

const TsFwGeometryID& TsFwDimensionHelperPoint::getGeometryID() const { return TsFwGeometryID::nullID(); }

// Writer and reader ask this same question, so the field is either in the stream for both or for
// neither. If one side decided differently, the reader would take whatever follows as its point.
bool TsFwDimensionHelperPoint::filesHelperField(const TsDbDwgFiler* filer)
{
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
    case TsDb::kUndoFiler:
    case TsDb::kIdFiler:
    case TsDb::kPurgeFiler:
        return true;
    default:
        return false;
    }
}

TsFwOrdinateOriginPoint::TsFwOrdinateOriginPoint(const DbRef<TsFwConstrainedPoint>& point)
    : mPoint(point.id())
{}

TsGePoint3d TsFwOrdinateOriginPoint::thePoint() const
{
    if (mPoint.isNull())
        return TsGePoint3d::kOrigin;
    // The point is opened afresh on each call, so the answer follows the solver; a point that
    // cannot be opened gives the origin.
    DbRef<TsFwConstrainedPoint> p(mPoint.id(), TsDb::kForRead);
    return p.isOpen() ? p->thePoint() : TsGePoint3d::kOrigin;
}

int TsFwOrdinateOriginPoint::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualPoint::replicateVirtualGeometry(resolver, source);
    const auto* from = TsFwOrdinateOriginPoint::cast(&source);
    if (from == nullptr)
        return 0;
    TsDbObjectId copied;
    if (!from->mPoint.isNull()) {
        // Without a resolver nothing can be mapped, which is treated like a point that was not
        // copied.
        copied = resolver != nullptr ? resolver->newNode(from->mPoint.id()) : TsDbObjectId();
        if (copied.isNull()) {
            // A datum point left behind while it lives would leave the copy measuring
            // from the old sketch.
            TsDbObject* old = nullptr;
            const bool erased = tsdbOpenObject(old, from->mPoint.id(), TsDb::kForRead, true) != Tsrn::eOk ||
                                old == nullptr || old->isErased();
            if (old)
                old->close();
            // The own reference is still unchanged at this return. An erased or unopenable point
            // goes on instead and leaves the copy with a null reference, so it answers the origin.
            if (!erased)
                return 0;
        }
    }
    mPoint = DbRef<TsFwConstrainedPoint>(copied);
    return 1;
}

Tsrn::ErrorStatus TsFwOrdinateOriginPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesHelperField(filer))
        mPoint.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwOrdinateOriginPoint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesHelperField(filer))
        return es;
    mPoint.dwgInFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwLinearDiaSymmetryPoint::setPoint(const TsGePoint3d& p)
{
    // Checked before the assignment, so a NaN or infinite coordinate leaves the old position in
    // place.
    if (!sketchFinite(p))
        return Tsrn::eInvalidInput;
    mPoint = TsGePoint3d(p.x, p.y, 0.0);
    return Tsrn::eOk;
}

int TsFwLinearDiaSymmetryPoint::replicateVirtualGeometry(SketchResolverDb* resolver,
                                                         const TsFwVirtualGeometry& source)
{
    TsFwVirtualPoint::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwLinearDiaSymmetryPoint::cast(&source))
        mPoint = from->mPoint;
    return 1;
}

Tsrn::ErrorStatus TsFwLinearDiaSymmetryPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesHelperField(filer))
        filer->writePoint3d(mPoint);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwLinearDiaSymmetryPoint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesHelperField(filer))
        return es;
    readSketchPoint(filer, mPoint);
    return filer->filerStatus();
}
