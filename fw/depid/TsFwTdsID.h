#pragma once
// The origin of geometry that is a host drawing entity, by its entity name.
#include "depid/TsFwGeometryID.h"

#include <tsdb/TdsName.h>

class TsFwTdsID : public TsFwGeometryID {
    FW_DECLARE_MEMBERS(TsFwTdsID);

    TsFwTdsID() { tdsNameClear(mName); }
    explicit TsFwTdsID(const TdsName name) { tdsNameSet(name, mName); }
    TsFwTdsID(const TsFwTdsID& other) : TsFwGeometryID(other) { tdsNameSet(other.mName, mName); }
    TsFwTdsID& operator=(const TsFwTdsID& other);

    const std::intptr_t* tdsName() const { return mName; }

    int isEqual(const TsFwGeometryID& other) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // During a deep clone the name becomes the clone's (0 when the entity was
    // not cloned); otherwise the copy has no entity and answers 1.
    int replicateGeometryID(FwGeometryIdResolver* resolver, TsFwGeometryID* source) override;

private:
    TdsName mName;
};
