#pragma once
// The origin of sketch geometry bound to a dependency id: the geometry follows
// the id's target. Two such origins are equal when their dependency ids name
// the same target, so equal (not identical) ids find the same node.
#include "depid/TsFwGeometryID.h"

#include <tsme/DbRef.h>

class TsFwDepId;

class TsFwDepRefId : public TsFwGeometryID {
    FW_DECLARE_MEMBERS(TsFwDepRefId);

    TsFwDepRefId() = default;
    explicit TsFwDepRefId(const DbRef<TsFwDepId>& ref) : mRef(ref) {}
    TsFwDepRefId(const TsFwDepRefId& other) : TsFwGeometryID(other), mRef(other.mRef) {}
    TsFwDepRefId& operator=(const TsFwDepRefId& other);

    const DbRef<TsFwDepId>& ref() const { return mRef; }

    int isEqual(const TsFwGeometryID& other) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // 0, with the source's reference added to the unresolved ones, when the
    // copy does not map the dependency id.
    int replicateGeometryID(FwGeometryIdResolver* resolver, TsFwGeometryID* source) override;
    int transferInputDepNode(DGrNodeResolveDb* resolver) override;
    // Erasing the geometry erases the dependency id too when the geometry was
    // its only user.
    virtual Tsrn::ErrorStatus subErase(int erasing);

private:
    DbRef<TsFwDepId> mRef;
};
