#include "feature/extrude/TsFwOlderRecord.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumPlane.h"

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

Tsrn::ErrorStatus TsFwOlderRecord::readPlaneTermination(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    DbRef<TsFwDatumPlane> plane;
    plane.dwgInFields(filer, 0);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwBoundInfoList bounds;
    if (!plane.isNull()) {
        TsFwBoundInfo* bound = nullptr;
        if (TsFwBoundInfo::make(plane, bound) != Fw::eOk || bound == nullptr)
            return static_cast<Tsrn::ErrorStatus>(6);
        bounds.push_back(bound);
    }
    if (object == nullptr || object->setBoundInfo(bounds) != Fw::eOk)
        return static_cast<Tsrn::ErrorStatus>(6);
    return filer->filerStatus();
}
