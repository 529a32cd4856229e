#pragma once
// What a node offers when one of its inputs is about to be deleted, so that
// it survives the deletion: the dependencies it can give up ("soft"
// dependencies). The sketch, feature-array, shell and pattern features
// implement the role they play; the affected-node closures of the manager
// find the role with dynamic_cast.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/TsMeDGraph.h>

#include <vector>

// A constrained sketch: auxiliary dependency ids it may drop unless they are
// model edges of the sketch.
class FwAuxiliaryDepIdUser {
public:
    virtual ~FwAuxiliaryDepIdUser() = default;
    virtual bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const = 0;
    // Reports the features the suppression reaches.
    virtual Fw::Status suppressAuxiliaryDepid(const TsDbObjectId& id, std::vector<TsDbObjectId>& features) = 0;
    virtual Fw::Status unsuppressAuxiliaryDepid(const TsDbObjectId& id) = 0;
    // Drops the dependency for good; reports the features and the constrained
    // geometry it freed.
    virtual Fw::Status removeAuxiliaryDependency(const TsDbObjectId& id, std::vector<TsDbObjectId>& features,
                                                 std::vector<TsDbObjectId>& geometry) = 0;
    // Removes constrained geometry from the sketch's constraint group and erases it.
    virtual void deleteConstrainedGeometry(const TsDbObjectId& geometry) = 0;
    // Profiles answer true: their loops may stand on a dependency id.
    virtual bool isProfile() const { return false; }
    // Gives the id up as an input of the sketch: the datum point is cleared and
    // every geometry node bound to the id deleted; `deleted` counts them.
    virtual Fw::Status deleteGeometryBoundTo(const TsDbObjectId& id, int& deleted)
    {
        (void)id;
        deleted = 0;
        return Fw::eOk;
    }
};

// A feature array: its inputs may be dropped; it arrays a base feature and
// keeps a sub-model of its instances.
class FwFeatureArrayRole {
public:
    virtual ~FwFeatureArrayRole() = default;
    virtual Fw::Status removeInputNode(const TsDbObjectId& input) = 0;
    virtual TsDbObjectId baseFeature() const = 0;
    // The nodes of the array's sub-model, in order.
    virtual void subModelNodes(TsMeDGrNodeTsMeDbRefArray& out) const = 0;
};

// A shell: its dependency on a predecessor's faces can be relaxed for a trial
// and reset, or broken for good.
class FwRelaxableDependent {
public:
    virtual ~FwRelaxableDependent() = default;
    virtual Fw::Status relaxDependency(const TsDbObjectId& input) = 0;
    virtual Fw::Status resetRelaxedDependency(const TsDbObjectId& input) = 0;
    virtual Fw::Status breakPredecessorDependency(const TsDbObjectId& input) = 0;
};

// A pattern: a patterned feature that is deleted leaves it.
class FwFeaturePatternRole {
public:
    virtual ~FwFeaturePatternRole() = default;
    virtual Fw::Status disconnectAndRemoveInstancedFeature(const TsDbObjectId& feature) = 0;
    // A pattern reaches each of its features twice: through its pattern-feature
    // edge and directly. The delete closure hides the direct links so that the
    // edges alone decide whether deleting a feature takes the pattern along.
    virtual Fw::Status removeInstancedFeaturesDirectConnections() = 0;
    virtual Fw::Status restoreInstancedFeaturesDirectConnections() = 0;
};
