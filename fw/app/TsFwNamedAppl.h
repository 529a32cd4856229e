#pragma once
// The record "FW_APPL" of a drawing's named-object dictionary: the way to the
// application object, and the version of the module that last saved the
// drawing (the drawing's modeller version).
#include "FwRxClass.h"
#include "TsFwVersion.h"

#include <tsdb/TsDbObject.h>
#include <tsme/DbRef.h>

class TsFwAppl;

class TsFwNamedAppl : public TsDbObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwNamedAppl);

    static constexpr const char* kKey = "FW_APPL";

    TsFwNamedAppl();
    explicit TsFwNamedAppl(const DbRef<TsFwAppl>& appl);
    ~TsFwNamedAppl() override;

    DbRef<TsFwAppl> appl;
    TsFwVersion version;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Not read from DXF; written only to a bag filer.
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;
};
