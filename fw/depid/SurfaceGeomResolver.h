#pragma once
// The surface of a face kept by name with a copy of its analytic geometry
// (plane, cone, sphere or torus) from the last resolution, so that users read
// the geometry without recomputing. A value filed inside its owner's record.
#include "depid/FwFeatureIdNaming.h"
#include "depid/SurfaceIdResolverList.h"

#include <gkr/geometry.h>

#include <memory>
#include <vector>

class DGrNodeResolveDb;
class FACE;
class TsGeMatrix3d;

class SurfaceGeomResolver {
public:
    SurfaceGeomResolver() = default;
    explicit SurfaceGeomResolver(const FACE* face);
    explicit SurfaceGeomResolver(const TsFwFeatureId& id) : mId(id) {}
    SurfaceGeomResolver(const SurfaceGeomResolver& other);
    SurfaceGeomResolver& operator=(const SurfaceGeomResolver& other);
    virtual ~SurfaceGeomResolver() = default;

    // Finds the surface and keeps a copy of its geometry: 0, also when several
    // surfaces carry the name (the first is kept and getTarget answers 5016);
    // 5000 without a surface or for one that is not plane, cone, sphere or
    // torus; 5103 excluded.
    Fw::Status resolve(const DbRef__TsFwBodyId& bodyId);
    // A copy of the kept geometry (none when there is none) with the status
    // of the last resolution.
    Fw::Status getTarget(std::unique_ptr<surface>& out) const;
    const surface* cached() const { return mCache.get(); }
    Fw::Status status() const { return mStatus; }
    const TsFwFeatureId& featureId() const { return mId; }

    // Drops the kept geometry of a resolved record when erasing; 0.
    Fw::Status dropCache(bool erasing);
    Fw::Status transformBy(const TsGeMatrix3d& xform);
    Fw::Status replicate(DGrNodeResolveDb* resolver, const SurfaceGeomResolver& source, int flag);
    bool isSameFace(const SurfaceGeomResolver& other) const { return mId == other.mId; }
    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;

    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void postRestore() { mId.dropNullHeadParent(); }
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;

    // File and undo: the surface record, the status, the feature id; id
    // translation and clones: the feature id. A damaged record changes nothing.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    std::unique_ptr<surface> mCache;
    Fw::Status mStatus = FwDepId::eNotFound;
    TsFwFeatureId mId;
};

using SurfaceGeomResolverList = std::vector<SurfaceGeomResolver>;

namespace FwDepId {
// The first record naming the same face, with its index (-1 and null when none).
const SurfaceGeomResolver* findSurfaceGeomResolver(const SurfaceGeomResolverList& list,
                                                   const SurfaceGeomResolver& record, int& index);
bool removeSurfaceGeomResolver(SurfaceGeomResolverList& list, const SurfaceGeomResolver& record);
// The number of records, then each. An undo read replaces the list, an
// id-translation read re-reads the records there in place, other reads append.
Tsrn::ErrorStatus dwgOutFields(const SurfaceGeomResolverList& list, TsDbDwgFiler* filer);
Tsrn::ErrorStatus dwgInFields(SurfaceGeomResolverList& list, TsDbDwgFiler* filer, const TsFwVersion& version);
} // namespace FwDepId
