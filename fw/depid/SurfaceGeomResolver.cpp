/*
 * Keeps the name of a face's surface together with a private copy of the geometry it last resolved
 * to. resolve sets the copy and its status, getTarget hands out further copies, and transformBy
 * moves the kept copy without a new search. Reading from a file or undo filer restores copy,
 * status and id, while other filers touch the id alone. The list functions at the end take records
 * with equal ids for the same face and build on each record's own filing.
 */
#include "SurfaceGeomResolver.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/FwArrayInstance.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

namespace {

// Only these filers carry geometry and status. Writer and reader must use the same test, or the id
// would be read from the wrong place.
bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

// These are the kinds transformBy has a case for. A kind added here needs one there too, or its
// copy would stay behind when the model moves.
bool cacheable(int kind)
{
    return kind == plane_type || kind == cone_type || kind == sphere_type || kind == torus_type;
}

std::unique_ptr<surface> copyOf(const surface* s) { return std::unique_ptr<surface>(s ? s->make_copy() : nullptr); }

} // namespace

SurfaceGeomResolver::SurfaceGeomResolver(const FACE* face) { mId.initFromFace(face); }

// Each record needs a surface of its own, because transformBy changes the kept one in place.
SurfaceGeomResolver::SurfaceGeomResolver(const SurfaceGeomResolver& other)
    : mCache(copyOf(other.mCache.get())), mStatus(other.mStatus), mId(other.mId)
{}

SurfaceGeomResolver& SurfaceGeomResolver::operator=(const SurfaceGeomResolver& other)
{
    if (this != &other) {
        mCache = copyOf(other.mCache.get());
        mStatus = other.mStatus;
        mId = other.mId;
    }
    return *this;
}

Fw::Status SurfaceGeomResolver::resolve(const DbRef__TsFwBodyId& bodyId)
{
    // Cleared before the search, so a failure leaves no geometry from an earlier resolution.
    mCache.reset();
    SURFACE* s = nullptr;
    mStatus = FwDepId::findSurface(mId, bodyId, s);
    // Any other status goes on. A name carried by several surfaces thus still fills the cache: the
    // caller gets eOk, and the search's own status stays in mStatus.
    if (mStatus == FwDepId::eNotFound || mStatus == Fw::eNodeExcluded)
        return mStatus;
    // A surface of another kind, such as a spline, counts as not found, so that the status agrees
    // with the empty cache.
    if (s == nullptr || !cacheable(s->equation().type()))
        return mStatus = FwDepId::eNotFound;
    mCache = copyOf(&s->equation());
    return Fw::eOk;
}

Fw::Status SurfaceGeomResolver::getTarget(std::unique_ptr<surface>& out) const
{
    // Replaces whatever the caller held, with null when nothing is kept. After dropCache the
    // status can still be good, so callers must test the pointer too.
    out = copyOf(mCache.get());
    return mStatus;
}

Fw::Status SurfaceGeomResolver::dropCache(bool erasing)
{
    // The status is left as it was, so the record still tells how its last resolution ended.
    if (erasing && mStatus != FwDepId::eNotFound)
        mCache.reset();
    return Fw::eOk;
}

Fw::Status SurfaceGeomResolver::transformBy(const TsGeMatrix3d& xform)
{
    // Nothing kept means nothing to move; the next resolve takes its geometry from the body
    // anyway.
    if (mStatus == FwDepId::eNotFound || !mCache)
        return Fw::eOk;
    const transf t = FwDepId::kernelTransf(xform);
    // Each kind moves its defining points and directions.
    switch (mCache->type()) {
    case plane_type: {
        auto& p = static_cast<plane&>(*mCache);
        p.root_point = p.root_point * t;
        p.normal = p.normal * t;
        p.u_deriv = p.u_deriv * t;
        break;
    }
    case cone_type: {
        auto& c = static_cast<cone&>(*mCache);
        // Uniform scaling leaves the opening angle as it is, so the base is the only part to move.
        c.base *= t;
        break;
    }
    case sphere_type: {
        auto& s = static_cast<sphere&>(*mCache);
        s.centre = s.centre * t;
        // A radius is a plain number that the transform does not reach by itself: radius 2 under a
        // scaling of 3 becomes 6.
        s.radius *= t.scaling();
        s.uv_oridir = s.uv_oridir * t;
        s.pole_dir = s.pole_dir * t;
        break;
    }
    case torus_type: {
        auto& r = static_cast<torus&>(*mCache);
        r.centre = r.centre * t;
        r.normal = r.normal * t;
        // Both radii take the same factor, which keeps the proportions of the torus.
        r.major_radius *= t.scaling();
        r.minor_radius *= t.scaling();
        r.uv_oridir = r.uv_oridir * t;
        break;
    }
    default:
        break;
    }
    mCache->refresh();
    return Fw::eOk;
}

Fw::Status SurfaceGeomResolver::replicate(DGrNodeResolveDb* resolver, const SurfaceGeomResolver& source, int flag)
{
    // Copy and status already match here. The id is passed as a temporary, so that it is not
    // source and target of the same call.
    if (&source == this)
        return static_cast<Fw::Status>(mId.replicate(resolver, TsFwFeatureId(source.mId), flag));
    if (!mCache)
        mCache = copyOf(source.mCache.get());
    mStatus = source.mStatus;
    return static_cast<Fw::Status>(mId.replicate(resolver, source.mId, flag));
}

Fw::Status SurfaceGeomResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    // Appends, so one list can collect the ids of many records.
    out.push_back(mId);
    return Fw::eOk;
}

void SurfaceGeomResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                          const TsFwFeatureTsMeDbRefArray& children)
{
    mId.insertArrayParentBeforeChildren(arrayFeature, children);
}

void SurfaceGeomResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    mId.setParentArrayInstance(arrayFeature, instance);
}

void SurfaceGeomResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mId.collectReferencedFeatures(features, pairs);
}

void SurfaceGeomResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                        FwDepId::InstancePairs* pairs) const
{
    mId.getDependencyGraphConnections(features, pairs);
}

Tsrn::ErrorStatus SurfaceGeomResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The order surface, status, id is the one dwgInFields reads back.
    if (plainFiler(filer)) {
        FwAcisUtil::writeSurfaceRecord(mCache.get(), filer);
        filer->writeInt32(static_cast<std::int32_t>(mStatus));
    }
    return mId.dwgOutFieldsFull(filer);
}

Tsrn::ErrorStatus SurfaceGeomResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // Read into copies: a damaged record changes nothing.
    std::unique_ptr<surface> cache;
    std::int32_t status = mStatus;
    if (plainFiler(filer)) {
        cache.reset(FwAcisUtil::readSurfaceRecord(filer));
        filer->readInt32(&status);
    }
    // Id translation works on the references already held, so it starts from the present id; other
    // reads start from an empty one.
    TsFwFeatureId id = filer->filerType() == TsDb::kIdFiler ? mId : TsFwFeatureId();
    Tsrn::ErrorStatus es = filer->filerStatus();
    // No member has been changed up to here, so either failure leaves the record whole.
    if (es != Tsrn::eOk || (es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk)
        return es;
    if (plainFiler(filer)) {
        // Without a surface nothing is resolved, whatever status was kept.
        mStatus = cache ? static_cast<Fw::Status>(status) : FwDepId::eNotFound;
        mCache = std::move(cache);
    }
    mId = id;
    return Tsrn::eOk;
}

namespace FwDepId {

const SurfaceGeomResolver* findSurfaceGeomResolver(const SurfaceGeomResolverList& list,
                                                   const SurfaceGeomResolver& record, int& index)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isSameFace(record)) {
            index = static_cast<int>(i);
            return &list[i];
        }
    index = -1;
    return nullptr;
}

bool removeSurfaceGeomResolver(SurfaceGeomResolverList& list, const SurfaceGeomResolver& record)
{
    int index = -1;
    if (findSurfaceGeomResolver(list, record, index) == nullptr)
        return false;
    // The index comes from a successful search, so it is valid; later records with the same id
    // stay in the list.
    list.erase(list.begin() + index);
    return true;
}

Tsrn::ErrorStatus dwgOutFields(const SurfaceGeomResolverList& list, TsDbDwgFiler* filer)
{
    filer->writeUInt32(static_cast<std::uint32_t>(list.size()));
    for (const SurfaceGeomResolver& r : list)
        if (r.dwgOutFields(filer) != Tsrn::eOk)
            break;
    return filer->filerStatus();
}

Tsrn::ErrorStatus dwgInFields(SurfaceGeomResolverList& list, TsDbDwgFiler* filer, const TsFwVersion& version)
{
    std::uint32_t count = 0;
    // The count is checked against the bytes left before it is used to size a vector below.
    Tsrn::ErrorStatus es = FwDepId::readCount(filer, count);
    if (es != Tsrn::eOk)
        return es;
    const bool inPlace = filer->filerType() == TsDb::kIdFiler;
    // Filed entries are paired with held ones by position: three filed against two held cannot be
    // paired and are refused.
    if (inPlace && count != list.size()) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    // An in-place read needs copies of the held records, since each one translates its own id.
    SurfaceGeomResolverList read = inPlace ? list : SurfaceGeomResolverList(count);
    for (SurfaceGeomResolver& r : read)
        if ((es = r.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    // The list changes only after every record has been read. A file read of three records into a
    // list of two gives five.
    if (inPlace || filer->filerType() == TsDb::kUndoFiler)
        list = std::move(read);
    else
        list.insert(list.end(), read.begin(), read.end());
    return Tsrn::eOk;
}

} // namespace FwDepId
