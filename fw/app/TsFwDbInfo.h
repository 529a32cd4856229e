#pragma once
// Per-database information of the modeller: caches the ways from a database
// to its named record "FW_APPL", application object, dependency and
// parameter managers, and the drawing's modeller version. A value not yet
// known is computed when asked for; an incomplete application object found
// on the way is erased with its record.
#include "TsFwVersion.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDbInfo.h>

class TsDbDatabase;
class TsFwAppl;

class TsFwDbInfo : public TsMeDbInfo {
public:
    explicit TsFwDbInfo(TsDbDatabase* db);
    ~TsFwDbInfo() override;

    // Factory registered with the engine; the registration id of the module's
    // information (set at load, 0 before).
    static TsMeDbInfo* constructDbInfo(TsDbDatabase* db, unsigned long id);
    static void setInfoId(unsigned long id);
    static unsigned long infoId();
    // The information of a database; null for a null database or before load.
    static TsFwDbInfo* getDbInfo(const TsDbDatabase* db);

    TsDbObjectId getNamedAppl();
    DbRef<TsFwAppl>& getAppl();
    TsDbObjectId getDepMgr();
    TsDbObjectId getParamMgr();
    const TsFwVersion& getDatabaseVersion();

    // Forgets the application object, the record and the version read from it
    // (they were erased or replaced).
    void clearAppl();

    // Undo of the information: written and read for the undo filer only.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    TsDbObjectId calcNamedAppl();
    DbRef<TsFwAppl>& calcAppl();
    TsDbObjectId calcDepMgr();
    TsDbObjectId calcParamMgr();
    const TsFwVersion& calcDatabaseVersion();

private:
    TsDbObjectId mNamedAppl;
    DbRef<TsFwAppl> mAppl;
    TsDbObjectId mDepMgr;
    TsDbObjectId mParamMgr;
    TsFwVersion mVersion;
};
