#include "feature/extrude/TsFwOlderRecord.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include <tsdb/TsDbDwgFiler.h>

bool TsFwOlderRecord::isOldLayout(TsDbDwgFiler* filer, const TsFwVersion& current)
{
    return filer->filerType() == TsDb::kFileFiler && TsFwAppl::getDatabaseVersion(filer->database()) < current;
}

DbRef<TsFwParam> TsFwOlderRecord::readParam(TsDbDwgFiler* filer)
{
    DbRef<TsFwParam> param;
    param.dwgInFields(filer, 0);
    return param;
}

Tsrn::ErrorStatus TsFwOlderRecord::readBase(TsDbDwgFiler* filer, bool withDraft)
{
    mWithDraft = withDraft;
    filer->readUInt8(&mOperation);
    mProfile.dwgInFields(filer, 0);
    if (withDraft)
        mDraft = readParam(filer);
    return filer->filerStatus();
}

TsFwGenericTrimVol* TsFwOlderRecord::makeComputation(int family, int kind, const TsDbObjectId& feature) const
{
    TsFwGenericTrimVol* object = nullptr;
    if (TsFwGenericTrimVol::make(family, kind, DbRef<TsFwVolFeatWithTrim>(feature), object) != Fw::eOk)
        return nullptr;
    return object;
}

void TsFwOlderRecord::apply(TsFwGenericTrimVol* object) const
{
    object->setOperationType(mOperation);
    object->setProfile(mProfile);
    if (!mWithDraft)
        return;
    if (auto* extrusion = dynamic_cast<TsFwBasicExtrusion*>(object))
        extrusion->setDraftAngle(mDraft);
}
