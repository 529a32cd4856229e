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

    // A record other than the drawing's "FW_APPL" entry is an error, and so is
    // that entry when it does not lead to the application object the drawing
    // keeps; fixing erases the first and links the second to the kept one.
    void audit(TsDbAuditInfo* info) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Not read from DXF; written only to a bag filer.
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;
};
