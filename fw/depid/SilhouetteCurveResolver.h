#pragma once
// The outline curve of a named face in a view: the face's name and the curve
// type the engine library gave the curve. A value filed inside its owner's
// record.
#include "depid/FwFeatureIdNaming.h"
#include "depid/SurfaceIdResolverList.h"

#include <gkr/geometry.h>

#include <cstdint>

class DGrNodeResolveDb;
class EDGE;
class ENTITY_LIST;
class FACE;

class SilhouetteCurveResolver {
public:
    SilhouetteCurveResolver() = default;
    SilhouetteCurveResolver(const transf& view, FACE* face, EDGE* edge, const ENTITY_LIST& edges);
    SilhouetteCurveResolver(const SilhouetteCurveResolver&) = default;
    SilhouetteCurveResolver& operator=(const SilhouetteCurveResolver&) = default;
    virtual ~SilhouetteCurveResolver() = default;

    std::uint16_t curveType() const { return mType; }
    const TsFwFeatureId& featureId() const { return mId; }
    // 5000 when no surface carries the name, else 0.
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId) const;
    // The outline edge numbered 0 of the curve type, on the first face of the
    // named surface that shows one (a new edge the caller releases with
    // loseSilhouetteEdge): 0, 5000, or 5001 when the kernel fails.
    Fw::Status getTarget(const DbRef__TsFwBodyId& bodyId, const transf& view, EDGE*& out) const;

    bool operator==(const SilhouetteCurveResolver& other) const { return mType == other.mType && mId == other.mId; }
    Fw::Status replicate(DGrNodeResolveDb* resolver, const SilhouetteCurveResolver& source, int flag);
    void postRestore() { mId.dropNullHeadParent(); }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children)
    {
        mId.insertArrayParentBeforeChildren(arrayFeature, children);
    }
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
    {
        mId.setParentArrayInstance(arrayFeature, instance);
    }
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
    {
        mId.collectReferencedFeatures(features, pairs);
    }
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
    {
        mId.getDependencyGraphConnections(features, pairs);
    }
    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;

    // File and undo: name and curve type; other naming filers: the name.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    TsFwFeatureId mId;
    std::uint16_t mType = 0;
};
