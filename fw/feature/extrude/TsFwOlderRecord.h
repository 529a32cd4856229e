#pragma once
// The fields every extrusion or revolution record of an older drawing starts with
// (after the volume feature's own): the operation, the profile and, for extrusions,
// the draft angle; and the current computation object they become.
#include "feature/volume/TsFwGenericTrimVol.h"
#include "params/TsFwParam.h"
#include "profile/TsFwClosedProfile2d.h"

#include <cstdint>

class TsDbDwgFiler;
class TsDbObjectId;
class TsFwVersion;

class TsFwOlderRecord {
public:
    // Whether the filer reads a file written before the layout of the given version.
    static bool isOldLayout(TsDbDwgFiler* filer, const TsFwVersion& current);
    // A parameter reference as the old records store it.
    static DbRef<TsFwParam> readParam(TsDbDwgFiler* filer);

    Tsrn::ErrorStatus readBase(TsDbDwgFiler* filer, bool withDraft);
    // The computation object of the family and termination kind for the feature;
    // null when none can be made (the record then stays as it is in the file).
    TsFwGenericTrimVol* makeComputation(int family, int kind, const TsDbObjectId& feature) const;
    // Gives the object the fields read.
    void apply(TsFwGenericTrimVol* object) const;
    // The work-plane reference of a to-plane record, installed as the object's one
    // termination (none for a null reference); 6 when it cannot be.
    static Tsrn::ErrorStatus readPlaneTermination(TsDbDwgFiler* filer, TsFwGenericTrimVol* object);
    // The cross-section id of a to-face record, installed the same way.
    static Tsrn::ErrorStatus readFaceTermination(TsDbDwgFiler* filer, TsFwGenericTrimVol* object);
    // The cross-section id and, from 2.0.0.11 on, the work plane of a record that
    // files both: a face termination, then a plane termination, for each one set.
    // 6 when a bound cannot be made or they cannot be installed.
    static Tsrn::ErrorStatus readFaceAndPlaneTerminations(TsDbDwgFiler* filer, TsFwGenericTrimVol* object);
    // The start and termination cross-section ids of a from-to record and, from
    // 2.0.0.11 on, its start and termination work planes: each end is its face,
    // else its plane, else none (the start first, the termination after it). 6 when
    // a bound cannot be made or they cannot be installed, as for the other records.
    static Tsrn::ErrorStatus readFromToTerminations(TsDbDwgFiler* filer, TsFwGenericTrimVol* object);

private:
    std::uint8_t mOperation = TsFwVolumeFeat::kNoOperation;
    DbRef<TsFwClosedProfile2d> mProfile;
    DbRef<TsFwParam> mDraft;
    bool mWithDraft = false;
};
