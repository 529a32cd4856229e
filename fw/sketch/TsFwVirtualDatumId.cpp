/*
 * Reads the part's work axes, work planes and work points into sketch records, so that they can
 * take part in a sketch as geometry the solver does not move. initCache opens the feature behind
 * mId, takes its kernel geometry, maps it with the first matrix and stores the result in the
 * record. Copying and filing run the base class first and then deal with mId, and the reading
 * methods must keep the field order of the writing ones. auditNode answers true for a broken
 * record, which includes one whose work feature is gone.
 */
#include "sketch/TsFwVirtualDatumId.h"
#include "sketch/WorkFeatureHighlight.h"

#include "sketch/SketchResolverDb.h"

#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeContext.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwVirtualBoundedLineDatumId, TsFwVirtualBoundedLine, "TSRNBOUNDEDLINEDATUMID")
FW_DEFINE_DATABASE(TsFwVirtualPointDatumId, TsFwVirtualPoint, "TSRNVIRTUALPOINTDATUMID")

namespace {
TsGePoint3d toGe(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// A work feature that no longer stands: none, not opened, or erased.
bool workFeatureGone(const TsFwDatumRefId& id)
{
    if (id.ref().isNull())
        return true;
    TsDbObject* obj = nullptr;
    // The last argument lets an erased object open as well, so that isErased below can tell it
    // from a missing one.
    if (tsdbOpenObject(obj, id.ref().id(), TsDb::kForRead, true) != Tsrn::eOk || obj == nullptr)
        return true;
    // The answer is taken before close, because the pointer must not be used afterwards. No DbRef
    // holds this object, so it has to be closed by hand.
    const bool erased = obj->isErased();
    obj->close();
    return erased;
}
} // namespace

// --- bounded line ------------------------------------------------------------------

int TsFwVirtualBoundedLineDatumId::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwFeature> feature(mId.ref().id(), TsDb::kForRead);
    // The record's own line is the default. When no branch below reads anything, these values go
    // back through setLine, flattened into the sketch plane and with a unit direction.
    TsGePoint3d root = rootPoint();
    TsGeVector3d dir = direction();
    if (!feature.isOpen()) {
        // Nothing to read: the cache stays.
    } else if (const auto* axis = TsFwDatumAxis::cast(feature.get())) {
        straight s;
        if (axis->getAxis(s)) {
            root = a * toGe(s.root_point);
            dir = a * toGe(s.direction);
        }
        // Without a display entity the stored ends stay as they are.
    } else if (const auto* workPlane = TsFwDatumPlane::cast(feature.get())) {
        plane p;
        if (workPlane->getPlane(p)) {
            const TsGePoint3d origin = a * toGe(p.root_point);
            const TsGeVector3d n = a * toGe(p.normal);
            const TsGeVector3d z(0, 0, 1);
            // The trace lies in both planes, so it runs at right angles to both normals. Parallel
            // planes have no trace, and d is then zero length.
            const TsGeVector3d d = n.crossProduct(z);
            if (!d.isZeroLength(TsGeContext::gTol)) {
                // The point of the trace nearest the sketch origin.
                const double h = n.dotProduct(origin.asVector());
                // The factors of n cancel here, so n need not be a unit vector. For the plane x =
                // 5, n is (1,0,0), h is 5, d is (0,-1,0) and z x d is (1,0,0); the line then
                // starts at (5,0,0) and ends at (5,-1,0).
                const TsGePoint3d on = TsGePoint3d::kOrigin + z.crossProduct(d) * (h / d.lengthSqrd());
                setStartPoint(on);
                setEndPoint(on + d.normal());
            }
            // A plane parallel to the sketch plane keeps the previous ends.
            root = startPoint();
            dir = endPoint() - startPoint();
        }
    }
    // Flattening has to come before the length test: an axis at right angles to the sketch plane
    // loses its whole direction here and then gets the y direction.
    root.z = 0.0;
    dir.z = 0.0;
    if (dir.isZeroLength(TsGeContext::gTol))
        dir = TsGeVector3d(0, 1, 0);
    setLine(root, dir.normal());
    if (feature.isOpen() && TsFwDatumAxis::cast(feature.get()) != nullptr) {
        // The ends stay on the axis where it moves (points held at them go
        // along); ends that name no length become the root and one unit on.
        const TsGeVector3d u = direction();
        // Both parameters are taken before either end is set, so that moving one end cannot affect
        // the other. With root (0,3,0) and u (1,0,0), ends at (2,0,0) and (6,0,0) give 2 and 6 and
        // become (2,3,0) and (6,3,0).
        double t0 = (startPoint() - root).dotProduct(u), t1 = (endPoint() - root).dotProduct(u);
        // Written as a negated comparison so that a difference that is not a number also takes the
        // default ends.
        if (!(std::fabs(t1 - t0) > 1e-12)) {
            t0 = 0.0;
            t1 = 1.0;
        }
        setStartPoint(root + u * t0);
        setEndPoint(root + u * t1);
    }
    return 1;
}

int TsFwVirtualBoundedLineDatumId::replicateVirtualGeometry(SketchResolverDb* resolver,
                                                            const TsFwVirtualGeometry& source)
{
    TsFwVirtualBoundedLine::replicateVirtualGeometry(resolver, source);
    const auto* from = TsFwVirtualBoundedLineDatumId::cast(&source);
    if (from == nullptr)
        return 0;
    // The call gets the address of a local copy, which keeps the const source out of its reach.
    TsFwDatumRefId sourceId = from->mId;
    return mId.replicateGeometryID(resolver, &sourceId);
}

Tsrn::ErrorStatus TsFwVirtualBoundedLineDatumId::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    return static_cast<Tsrn::ErrorStatus>(mId.transferInputDepNode(resolver));
}

bool TsFwVirtualBoundedLineDatumId::auditNode()
{
    // The tests stop at the first one that holds, so the work feature is opened only when the line
    // itself and its id pass.
    return TsFwVirtualBoundedLine::auditNode() || mId.isEqual(TsFwGeometryID::nullID()) != 0 ||
           workFeatureGone(mId);
}

Tsrn::ErrorStatus TsFwVirtualBoundedLineDatumId::subErase(bool erasing)
{
    // Un-erasing, undo and an aborting transaction leave the id alone and report success; only a
    // plain erase is passed on to it.
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    mId.subErase(1);
    TsFwVirtualBoundedLine::subErase(erasing);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwVirtualBoundedLineDatumId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualBoundedLine::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    return mId.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwVirtualBoundedLineDatumId::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualBoundedLine::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    return mId.dwgInFields(filer);
}

// --- point -------------------------------------------------------------------------

void TsFwVirtualPointDatumId::blank()
{
    DbRef<TsFwDatumFeat> feature(mId.ref().id(), TsDb::kForWrite);
    // A work point without a display entity has nothing to hide, so it is left untouched.
    if (feature.isOpen() && !feature->datumDisplay().isNull())
        feature->makeInvisible();
}

void TsFwVirtualPointDatumId::unblank()
{
    DbRef<TsFwDatumFeat> feature(mId.ref().id(), TsDb::kForWrite);
    if (feature.isOpen() && !feature->datumDisplay().isNull())
        feature->makeVisible();
}

void TsFwVirtualPointDatumId::highlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    highlightWorkFeature(mId.ref().id(), true);
}

void TsFwVirtualPointDatumId::unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    highlightWorkFeature(mId.ref().id(), false);
}

int TsFwVirtualPointDatumId::initCache(const TsGeMatrix3d& a, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwDatumPoint> point(mId.ref().id(), TsDb::kForRead);
    position p;
    // When the feature cannot be opened or gives no position, the last cached point stays and the
    // result is still 1. A caller cannot tell from the result whether the point was refreshed.
    if (point.isOpen() && point->getPoint(p))
        mPoint = a * toGe(p);
    return 1;
}

int TsFwVirtualPointDatumId::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualPoint::replicateVirtualGeometry(resolver, source);
    const auto* from = TsFwVirtualPointDatumId::cast(&source);
    if (from == nullptr)
        return 0;
    // The position is copied along with the id, so the copy has a point to answer with before its
    // first initCache.
    mPoint = from->mPoint;
    TsFwDatumRefId sourceId = from->mId;
    return mId.replicateGeometryID(resolver, &sourceId);
}

Tsrn::ErrorStatus TsFwVirtualPointDatumId::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    return static_cast<Tsrn::ErrorStatus>(mId.transferInputDepNode(resolver));
}

bool TsFwVirtualPointDatumId::auditNode()
{
    return TsFwVirtualPoint::auditNode() || workFeatureGone(mId);
}

Tsrn::ErrorStatus TsFwVirtualPointDatumId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // The id goes first and the point second; dwgInFields reads them in this order.
    mId.dwgOutFields(filer);
    filer->writePoint3d(mPoint);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualPointDatumId::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualPoint::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    mId.dwgInFields(filer);
    readSketchPoint(filer, mPoint);
    return filer->filerStatus();
}
