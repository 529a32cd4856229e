/*
 * Reads the fields of an old feature record and hands them to a computation object. The caller
 * reads the base fields, makes the computation, applies the base fields to it and then calls the
 * reader for its kind of termination. The termination readers take all their references from the
 * filer first, check its status once, and only then build bounds and pass them on in a single
 * list. Bounds that cannot be made or set give status 6, while read errors return the filer's own
 * status.
 */
#include "feature/extrude/TsFwOlderRecord.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumPlane.h"
#include "depid/TsFwXsectId.h"

#include <tsdb/TsDbDwgFiler.h>

bool TsFwOlderRecord::isOldLayout(TsDbDwgFiler* filer, const TsFwVersion& current)
{
    return filer->filerType() == TsDb::kFileFiler && TsFwAppl::getDatabaseVersion(filer->database()) < current;
}

DbRef<TsFwParam> TsFwOlderRecord::readParam(TsDbDwgFiler* filer)
{
    DbRef<TsFwParam> param;
    // The read is not checked here; callers look at filerStatus() after their last field.
    param.dwgInFields(filer, 0);
    return param;
}

Tsrn::ErrorStatus TsFwOlderRecord::readBase(TsDbDwgFiler* filer, bool withDraft)
{
    // Must match the record, as a missing or extra parameter read would shift every field after
    // it. It is kept so that apply() knows whether mDraft was read.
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
    // The status is folded into a null result, which TsFwExtrusion::dwgInFields turns into a
    // proxy.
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
    // A computation of another type simply keeps no draft angle.
    if (auto* extrusion = dynamic_cast<TsFwBasicExtrusion*>(object))
        extrusion->setDraftAngle(mDraft);
}

Tsrn::ErrorStatus TsFwOlderRecord::readPlaneTermination(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    DbRef<TsFwDatumPlane> plane;
    plane.dwgInFields(filer, 0);
    // Checked before the null test, because after a failed read a null plane would not mean that
    // the record has none.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwBoundInfoList bounds;
    // A null plane is no error: the empty list is still set.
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

Tsrn::ErrorStatus TsFwOlderRecord::readFaceTermination(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    DbRef<TsFwXsectId> face;
    face.dwgInFields(filer, 0);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwBoundInfoList bounds;
    if (!face.isNull()) {
        TsFwBoundInfo* bound = nullptr;
        if (TsFwBoundInfo::make(face, bound) != Fw::eOk || bound == nullptr)
            return static_cast<Tsrn::ErrorStatus>(6);
        bounds.push_back(bound);
    }
    if (object == nullptr || object->setBoundInfo(bounds) != Fw::eOk)
        return static_cast<Tsrn::ErrorStatus>(6);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwOlderRecord::readFaceAndPlaneTerminations(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    DbRef<TsFwXsectId> face;
    DbRef<TsFwDatumPlane> plane;
    face.dwgInFields(filer, 0);
    if (!(TsFwAppl::getDatabaseVersion(filer->database()) < TsFwVersion(2, 0, 0, 11)))
        plane.dwgInFields(filer, 0);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwBoundInfoList bounds;
    // Until setBoundInfo succeeds the collected bounds belong to this method, so each later
    // failure goes through here to delete them.
    auto fail = [&bounds] {
        for (TsFwBoundInfo* made : bounds)
            delete made;
        return static_cast<Tsrn::ErrorStatus>(6);
    };
    if (!face.isNull()) {
        TsFwBoundInfo* bound = nullptr;
        if (TsFwBoundInfo::make(face, bound) != Fw::eOk || bound == nullptr)
            return fail();
        bounds.push_back(bound);
    }
    // Not an alternative to the face: with both present the list holds the face's bound, then the
    // plane's.
    if (!plane.isNull()) {
        TsFwBoundInfo* bound = nullptr;
        if (TsFwBoundInfo::make(plane, bound) != Fw::eOk || bound == nullptr)
            return fail();
        bounds.push_back(bound);
    }
    if (object == nullptr || object->setBoundInfo(bounds) != Fw::eOk)
        return fail();
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwOlderRecord::readFromToTerminations(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    DbRef<TsFwXsectId> faces[2];  // start, termination
    DbRef<TsFwDatumPlane> planes[2];
    // Stored as both faces, then both planes, not end by end.
    faces[0].dwgInFields(filer, 0);
    faces[1].dwgInFields(filer, 0);
    if (!(TsFwAppl::getDatabaseVersion(filer->database()) < TsFwVersion(2, 0, 0, 11))) {
        planes[0].dwgInFields(filer, 0);
        planes[1].dwgInFields(filer, 0);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    TsFwBoundInfoList bounds;
    // At each end a face takes precedence over a plane, and an end with neither adds nothing. A
    // start face with a termination plane gives the list face, plane.
    for (int end : {0, 1}) {
        TsFwBoundInfo* bound = nullptr;
        Fw::Status st = Fw::eOk;
        if (!faces[end].isNull())
            st = TsFwBoundInfo::make(faces[end], bound);
        else if (!planes[end].isNull())
            st = TsFwBoundInfo::make(planes[end], bound);
        else
            continue;
        if (st != Fw::eOk || bound == nullptr) {
            for (TsFwBoundInfo* made : bounds)
                delete made;
            return static_cast<Tsrn::ErrorStatus>(6);
        }
        bounds.push_back(bound);
    }
    // A refused list is still owned here, so its bounds are deleted before returning.
    if (object == nullptr || object->setBoundInfo(bounds) != Fw::eOk) {
        for (TsFwBoundInfo* made : bounds)
            delete made;
        return static_cast<Tsrn::ErrorStatus>(6);
    }
    return filer->filerStatus();
}
