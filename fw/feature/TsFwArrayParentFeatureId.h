/*
 * Extends the parent link with one 32-bit number and overrides the virtual operations in which
 * that number counts. Code holding only a base reference can ask isArrayParent before casting, as
 * compare does. A link made without an instance starts at 0 and so matches loosely until a number
 * is set.
 */
#pragma once
// A parent link that also names the instance of a feature array or pattern the
// geometry belongs to. Instance 0 matches every instance in ==; -1 marks an
// instance still to be filled in.
#include "feature/TsFwParentFeatureId.h"

#include <cstdint>

class TsFwArrayParentFeatureId : public TsFwParentFeatureId {
public:
    TsFwArrayParentFeatureId() = default;
    // The interface takes a long, but the number is stored and filed as 32 bits, so it must fit
    // that range.
    explicit TsFwArrayParentFeatureId(const DbRef__TsFwFeature& feature, long instanceId = 0)
        : TsFwParentFeatureId(feature), mInstanceId(static_cast<std::int32_t>(instanceId)) {}
    TsFwArrayParentFeatureId(const TsFwArrayParentFeatureId& other)
        : TsFwParentFeatureId(other), mInstanceId(other.mInstanceId) {}
    TsFwArrayParentFeatureId& operator=(const TsFwArrayParentFeatureId& other);

    int operator==(const TsFwParentFeatureId& other) const override;
    bool isExactlyEqualTo(const TsFwParentFeatureId& other) const override;
    TsFwParentFeatureId* copy(TsFwParentFeatureId* previous, TsFwParentFeatureId* next) const override;
    TsFwParentFeatureIdType type() const override { return kArrayParentFeatureId; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int compare(const TsFwParentFeatureId& other) const override;
    bool isArrayParent() const override { return true; }

    long instanceId() const { return mInstanceId; }
    void instanceId(long id) { mInstanceId = static_cast<std::int32_t>(id); }

protected:
    // Used by copy, which places the new link between the given neighbours in one step.
    TsFwArrayParentFeatureId(const DbRef__TsFwFeature& feature, std::int32_t instanceId, TsFwParentFeatureId* previous,
                             TsFwParentFeatureId* next)
        : TsFwParentFeatureId(feature, previous, next), mInstanceId(instanceId) {}

private:
    std::int32_t mInstanceId = 0;
};
