#pragma once
// What the origins bound to a feature (a work feature, a sketched work point)
// share: one feature reference, filed by file and undo filers, equal only to an
// origin of the same class naming the same feature, mapped when a sketch or
// its graph is copied; an unmapped reference joins the unresolved ones but the
// copy still counts as carried over.
#include "depid/TsFwGeometryID.h"
#include "feature/TsFwFeature.h"

class FwFeatureOriginId : public TsFwGeometryID {
public:
    const DbRef__TsFwFeature& ref() const { return mRef; }

    int isEqual(const TsFwGeometryID& other) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int replicateGeometryID(FwGeometryIdResolver* resolver, TsFwGeometryID* source) override;
    int transferInputDepNode(DGrNodeResolveDb* resolver) override;
    virtual Tsrn::ErrorStatus subErase(int) { return Tsrn::eOk; }

protected:
    FwFeatureOriginId() = default;
    explicit FwFeatureOriginId(const DbRef__TsFwFeature& ref) : mRef(ref) {}
    FwFeatureOriginId(const FwFeatureOriginId& other) : TsFwGeometryID(other), mRef(other.mRef) {}
    FwFeatureOriginId& operator=(const FwFeatureOriginId& other);

private:
    DbRef__TsFwFeature mRef;
};
