#pragma once
// One link of a feature id's parent chain: a containing feature (a composite
// feature, a combine). Links live in exactly one list, which owns them; the
// neighbour pointers belong to that list.
#include "feature/TsFwFeature.h"

#include <tsdb/TsrnErrorStatus.h>

class TsDbDwgFiler;

class TsFwParentFeatureId {
public:
    enum TsFwParentFeatureIdType { kParentFeatureId = 0, kArrayParentFeatureId = 1 };

    TsFwParentFeatureId() = default;
    explicit TsFwParentFeatureId(const DbRef__TsFwFeature& feature) : mFeature(feature) {}
    // Copies the feature only; the copy is in no list.
    TsFwParentFeatureId(const TsFwParentFeatureId& other) : mFeature(other.mFeature) {}
    virtual ~TsFwParentFeatureId() = default;

    // Same class and same feature (an array link also compares instances, 0 matching any).
    virtual int operator==(const TsFwParentFeatureId& other) const;
    // As ==, but an array instance 0 is no wildcard.
    virtual bool isExactlyEqualTo(const TsFwParentFeatureId& other) const;
    // A new link of the same class and data, linked in between previous and next.
    virtual TsFwParentFeatureId* copy(TsFwParentFeatureId* previous, TsFwParentFeatureId* next) const;
    virtual TsFwParentFeatureIdType type() const { return kParentFeatureId; }
    // The link's own fields (the list reads the type byte before them).
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);
    // Type byte, feature reference (and instance for an array link).
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    // Order by feature name, then (array links) by instance; -1, 0 or 1.
    virtual int compare(const TsFwParentFeatureId& other) const;
    virtual bool isArrayParent() const { return false; }

    const DbRef__TsFwFeature& feature() const { return mFeature; }
    void feature(const DbRef__TsFwFeature& f) { mFeature = f; }
    TsFwParentFeatureId* next() const { return mpNext; }
    TsFwParentFeatureId* previous() const { return mpPrevious; }
    TsFwParentFeatureId* getNext() const { return mpNext; }
    TsFwParentFeatureId* getPrevious() const { return mpPrevious; }
    void setNext(TsFwParentFeatureId* n) { mpNext = n; }
    void setPrevious(TsFwParentFeatureId* p) { mpPrevious = p; }
    // Copies the feature only; both neighbour pointers become null.
    TsFwParentFeatureId& operator=(const TsFwParentFeatureId& other);

protected:
    // Links the new link between previous and next.
    TsFwParentFeatureId(const DbRef__TsFwFeature& feature, TsFwParentFeatureId* previous, TsFwParentFeatureId* next);

private:
    DbRef__TsFwFeature mFeature;
    TsFwParentFeatureId* mpPrevious = nullptr;
    TsFwParentFeatureId* mpNext = nullptr;
};
