#pragma once
// The origin of geometry drawn in the sketch itself. It equals no id, not even
// another null id, so no node is ever found by it.
#include "depid/TsFwGeometryID.h"

class TsFwNullGeometryID : public TsFwGeometryID {
    FW_DECLARE_MEMBERS(TsFwNullGeometryID);

    TsFwNullGeometryID() = default;
    TsFwNullGeometryID(const TsFwNullGeometryID&) = default;

    int isEqual(const TsFwGeometryID&) const override { return 0; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int replicateGeometryID(FwGeometryIdResolver*, TsFwGeometryID*) override { return 1; }
};
