/*
 * Places a plane by moving a base plane's root along its normal by a signed distance. The setters
 * record the base or the distance; getBase resolves the base to a plane, and place stores the
 * resulting root and normal, which placedPlane hands out. Setting a base places the plane at once,
 * while a new distance takes effect when compute next calls place. A base setter connects the
 * dependency node before it records the id. Failed placements leave the stored root and normal
 * alone, so the last good position remains.
 */
#include "feature/work/TsFwDatumPlaneOffset.h"

#include "app/TrxApi.h"
#include "depid/TsFwBodyId.h"
#include "depid/TsFwSurfGeomId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwDatumPlaneOffset, TsFwDatumPlane, "FWDATUMPLANEOFFSET")

namespace {
bool filesGeometry(const TsDbDwgFiler* filer)
{
    // Other filers carry only the base class's fields, in both directions.
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }
bool finite(const vector& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
} // namespace

// The root is built from mDistance, not from the argument, so a non-finite distance gives 0 in
// both. This relies on mDistance being declared before mRoot. A distance of 5 starts the plane at
// (0, 0, 5) with the default normal (0, 0, 1).
TsFwDatumPlaneOffset::TsFwDatumPlaneOffset(const DbRef__TsFwPart& part, double distance, int userCreated,
                                           int withDisplay)
    : TsFwDatumPlane(part, userCreated, withDisplay), mDistance(std::isfinite(distance) ? distance : 0.0),
      mRoot(0, 0, mDistance)
{}

Fw::Status TsFwDatumPlaneOffset::setDistance(double d)
{
    // The limits are inclusive: 1e6 and -1e6 pass. NaN needs the separate test, since it compares
    // false with the limit.
    if (!std::isfinite(d) || std::fabs(d) > kMaxDistance)
        return Fw::eBadInput;
    // An unchanged distance returns before the write assertion and does not mark the feature
    // edited.
    if (d == mDistance)
        return Fw::eOk;
    assertWriteEnabled();
    mDistance = d;
    // mRoot still belongs to the old distance here; place moves it during compute.
    setFeatureEdited(true);
    return Fw::eOk;
}

Fw::Status TsFwDatumPlaneOffset::setBasePlane(const TsDbObjectId& workPlane)
{
    if (workPlane.isNull() || workPlane == objectId())
        return Fw::eBadInput;
    {
        // The inner block ends the read access to the base before the dependency is connected.
        DbRef<TsFwDatumPlane> base(workPlane, TsDb::kForRead);
        if (!base.isOpen() || base->partId() != partId())
            return Fw::eBadInput;
    }
    assertWriteEnabled();
    const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(workPlane));
    if (st != Fw::eOk)
        return st;
    // Recorded only once the connection holds, so a refused connection keeps the earlier base.
    mBasePlane = workPlane;
    return place();
}

Fw::Status TsFwDatumPlaneOffset::setBaseFace(FACE* face)
{
    // The order matters: each test guards the pointer that the next one follows.
    if (face == nullptr || face->geometry() == nullptr || face->geometry()->equation().type() != plane_type)
        return Fw::eBadInput;
    DbRef__TsFwBodyId bodyId;
    {
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (!part.isOpen() || part->bodyId().isNull())
            return Fw::eGenericError;
        bodyId = DbRef__TsFwBodyId(part->bodyId().id());
    }
    assertWriteEnabled();
    auto* surfaceId = new (std::nothrow) TsFwSurfGeomId(bodyId, face);
    if (surfaceId == nullptr)
        return Fw::eGenericError;
    // Until the database accepts the object it is still owned here and must be deleted; afterwards
    // it is closed instead.
    if (surfaceId->addToDatabase(1, database(), 1, nullptr) == nullptr) {
        delete surfaceId;
        return Fw::eGenericError;
    }
    const TsDbObjectId id = surfaceId->objectId();
    // A new id computes at once only in a stable model; the plane needs its target now.
    surfaceId->compute(TsFwComputeAsNormalContext());
    // Closed before it is connected and before place runs, because getBase opens the same object
    // again for read.
    surfaceId->close();
    const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(id));
    if (st != Fw::eOk)
        return st;
    mBaseFace = DbRef<TsFwSurfGeomId>(id);
    // The named surface does not carry the face's sense, so it is kept separately for getBase to
    // apply.
    mFaceReversed = face->sense() == REVERSED ? 1 : 0;
    return place();
}

// A work plane takes precedence over a face, and XY is used only when both are null. A base that
// is set but cannot be resolved is an error; it does not fall back to XY.
Fw::Status TsFwDatumPlaneOffset::getBase(plane& out) const
{
    if (!mBasePlane.isNull()) {
        DbRef<TsFwDatumPlane> base(mBasePlane, TsDb::kForRead);
        return base.isOpen() && base->getPlane(out) ? Fw::eOk : Fw::eGenericError;
    }
    if (!mBaseFace.isNull()) {
        std::unique_ptr<surface> s;
        {
            DbRef<TsFwSurfGeomId> id(mBaseFace.id(), TsDb::kForRead);
            if (!id.isOpen() || id->getTarget(s) != Fw::eOk)
                return Fw::eGenericError;
        }
        if (s == nullptr || s->type() != plane_type)
            return Fw::eGenericError;
        const auto& p = static_cast<const plane&>(*s);
        // A surface normal of (0, 0, 1) on a reversed face becomes (0, 0, -1), so a distance of 5
        // moves the plane to lower z.
        out = plane(p.root_point, mFaceReversed != 0 ? -p.normal : p.normal);
        return Fw::eOk;
    }
    out = plane(position(0, 0, 0), unit_vector(0, 0, 1));
    return Fw::eOk;
}

// With a base root of (0, 0, 2), normal (0, 0, 1) and distance 5, the new root is (0, 0, 7). The
// result is checked before either member is written, so root and normal change together or not at
// all.
Fw::Status TsFwDatumPlaneOffset::place()
{
    plane base;
    const Fw::Status st = getBase(base);
    if (st != Fw::eOk)
        return st;
    const vector n = base.normal;
    const position root = base.root_point + mDistance * n;
    if (!finite(root) || !finite(n) || !(n.len() > 0.0))
        return Fw::eGenericError;
    assertWriteEnabled();
    mRoot = root;
    mNormal = n;
    return Fw::eOk;
}

// The base class computes first, and its failure skips the placement. A failed placement is
// reported to the user and returned.
Fw::Status TsFwDatumPlaneOffset::compute(const TsFwComputeContext& context)
{
    const Fw::Status st = TsFwDatumPlane::compute(context);
    if (st != Fw::eOk)
        return st;
    const Fw::Status placed = place();
    if (placed != Fw::eOk)
        tsutPrintf("\nThe work plane %s has lost the plane it is offset from.", name());
    return placed;
}

bool TsFwDatumPlaneOffset::placedPlane(plane& out) const
{
    assertReadEnabled();
    if (!(mNormal.len() > 0.0))
        return false;
    out = plane(mRoot, normalise(mNormal));
    return true;
}

Fw::Status TsFwDatumPlaneOffset::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    return static_cast<Fw::Status>(api->editFeature(objectId(), id, 1));
}

Fw::Status TsFwDatumPlaneOffset::edit(TsFwPartInstance&, FACE*, const TsGePoint3d&, const TsGeMatrix3d&)
{
    // The picked face, point and transform play no part; the id that the dialog call fills is
    // dropped.
    TsFwFeatureId id;
    return edit(id);
}

void TsFwDatumPlaneOffset::list() const
{
    TsFwDatumPlane::list();
    const char* base = !mBasePlane.isNull() ? "a work plane" : !mBaseFace.isNull() ? "a planar face" : "the XY plane";
    tsutPrintf("\nOffset %.4f from %s", mDistance, base);
}

int TsFwDatumPlaneOffset::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwDatumPlane::replicateFrom(source, resolver);
    const auto* offset = TsFwDatumPlaneOffset::cast(&source);
    if (st != TsMe::eOk || offset == nullptr)
        return st;
    // With a resolver, a base id is replaced by the one the resolver gives for the new input. Null
    // ids, and all ids when there is no resolver, are copied unchanged.
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    mBasePlane = input(offset->mBasePlane);
    mBaseFace = DbRef<TsFwSurfGeomId>(input(offset->mBaseFace.id()));
    mFaceReversed = offset->mFaceReversed;
    mDistance = offset->mDistance;
    mRoot = offset->mRoot;
    mNormal = offset->mNormal;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDatumPlaneOffset::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumPlane::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesGeometry(filer))
        return es;
    // The order is fixed by dwgInFields: two ids, the sense, then seven doubles for distance, root
    // and normal.
    filer->writeSoftPointerId(mBasePlane);
    filer->writeSoftPointerId(mBaseFace.id());
    filer->writeInt32(mFaceReversed);
    filer->writeDouble(mDistance);
    filer->writeDouble(mRoot.x());
    filer->writeDouble(mRoot.y());
    filer->writeDouble(mRoot.z());
    filer->writeDouble(mNormal.x());
    filer->writeDouble(mNormal.y());
    filer->writeDouble(mNormal.z());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumPlaneOffset::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumPlane::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesGeometry(filer))
        return es;
    TsDbObjectId basePlane, baseFace;
    std::int32_t reversed = 0;
    double v[7] = {};
    filer->readObjectId(&basePlane);
    filer->readObjectId(&baseFace);
    filer->readInt32(&reversed);
    for (double& d : v)
        filer->readDouble(&d);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    const vector n(v[4], v[5], v[6]);
    // v[0] is the distance, v[1] to v[3] the root and v[4] to v[6] the normal. The loop below
    // extends the finite test to the root.
    bool good = std::fabs(v[0]) <= kMaxDistance && finite(n) && n.len() > 0.0;
    for (double d : v)
        good = good && std::isfinite(d);
    if (!good) {
        // A damaged record: the plane keeps what it had.
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return filer->filerStatus();
    }
    mBasePlane = basePlane;
    mBaseFace = DbRef<TsFwSurfGeomId>(baseFace);
    // Any non-zero value read is stored as 1.
    mFaceReversed = reversed != 0 ? 1 : 0;
    mDistance = v[0];
    mRoot = position(v[1], v[2], v[3]);
    mNormal = n;
    if (filer->filerType() == TsDb::kFileFiler)
        keepLoadedPlane();
    return Tsrn::eOk;
}
