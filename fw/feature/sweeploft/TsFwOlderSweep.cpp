/*
 * Reads sweep records and builds the current computation object from those in the old layout.
 * TsFwSweep::dwgInFields does the common part: it reads the volume base, then the sweep fields
 * into a local struct, makes the object for the termination kind its class reports, adopts it and
 * applies the fields. The derived classes let it finish and then read their terminations from the
 * same filer into the adopted object, so the order of calls is the order of the record.
 */
#include "feature/sweeploft/TsFwOlderSweep.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/extrude/TsFwOlderRecord.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/TsFwBasicSweep.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "params/TsFwParam.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDatabaseMgr.h>

#include <cstdint>

FW_DEFINE_DATABASE(TsFwSweep, TsFwVolFeatWithTrim, "FWSWEEP")
FW_DEFINE_DATABASE(TsFwSweepToFace, TsFwSweep, "FWSWEEPTOFACE")
FW_DEFINE_DATABASE(TsFwSweepMidplaneConstrained, TsFwSweep, "FWSWEEPMIDPLANECONSTRAINED")

namespace {
// From this version on a record holds a fourth reference, the 3D path.
const TsFwVersion kV30Path3d(3, 0, 0, 2);
const TsFwVersion kV40(4, 0, 0, 0);
const TsFwVersion kV50(5, 0, 0, 0);

// The sweep fields of one old record, in the order filed.
struct OlderSweepFields {
    std::uint8_t operation = TsFwVolumeFeat::kNoOperation;
    std::uint8_t method = TsFwBasicSweep::kNormal;
    DbRef<TsFwClosedProfile2d> profile;
    DbRef<TsFwPath2d> path;
    DbRef<TsFwParam> draft;
    DbRef<TsFwPath3dFeat> path3d;

    Tsrn::ErrorStatus read(TsDbDwgFiler* filer, const TsFwVersion& version)
    {
        filer->readUInt8(&operation);
        filer->readUInt8(&method);
        profile.dwgInFields(filer, 0);
        path.dwgInFields(filer, 0);
        draft.dwgInFields(filer, 0);
        if (!(version < kV30Path3d))
            path3d.dwgInFields(filer, 0);
        // Tested before the method, since after a failed read that byte means nothing.
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // A damaged record: no method the sweep knows.
        if (method != TsFwBasicSweep::kParallel && method != TsFwBasicSweep::kNormal)
            return Tsrn::eInvalidInput;
        return Tsrn::eOk;
    }

    // The cast of the method relies on read() having refused every value but the two known ones.
    void apply(TsFwBasicSweep& sweep) const
    {
        sweep.setOperationType(operation);
        sweep.setSweepMethod(static_cast<TsFwBasicSweep::SweepMethod>(method));
        sweep.setProfile(profile);
        sweep.setPath(path);
        sweep.setDraftAngle(draft);
        sweep.setPath3d(path3d);
    }
};
} // namespace

TsFwVersion TsFwSweep::currentLayoutVersion() { return TsFwVersion(4, 0, 0, 2); }

bool TsFwSweep::readOldLayout(TsDbDwgFiler* filer) const
{
    return TsFwOlderRecord::isOldLayout(filer, currentLayoutVersion());
}

Tsrn::ErrorStatus TsFwSweep::dwgInFields(TsDbDwgFiler* filer)
{
    // Refused before any field is read; the filer is given the status as well as the caller.
    if (filer->filerType() == TsDb::kFileFiler && TsMeDatabaseMgr::isProxyState(filer->database())) {
        filer->setFilerStatus(static_cast<Tsrn::ErrorStatus>(301));
        return static_cast<Tsrn::ErrorStatus>(301);
    }
    // An undo record holds the current layout whatever the drawing's version, as the class writes
    // no other.
    if (filer->filerType() == TsDb::kUndoFiler || !readOldLayout(filer))
        return TsFwVolFeatWithTrim::dwgInFields(filer);
    // Calls the volume base directly, passing over TsFwVolFeatWithTrim, whose reading is for the
    // current layout.
    if (Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database());
    if (version < kV40)
        setFlagBitOn(kPreKLV40Feature);
    if (version < kV50)
        setFlagBitOn(kPreKLV50Feature);
    OlderSweepFields fields;
    if (Tsrn::ErrorStatus es = fields.read(filer, version); es != Tsrn::eOk)
        return es;
    TsFwGenericTrimVol* object = nullptr;
    if (TsFwGenericTrimVol::make(TsFwVolWithTrimTraits::kSweep, conversionKind(),
                                 DbRef<TsFwVolFeatWithTrim>(objectId()), object) != Fw::eOk ||
        object == nullptr)
        return Tsrn::eMakeMeProxy;
    // Until adoptComputation the object belongs to this method, hence the delete when it is not a
    // sweep.
    auto* sweep = dynamic_cast<TsFwBasicSweep*>(object);
    if (sweep == nullptr) {
        delete object;
        return Tsrn::eMakeMeProxy;
    }
    adoptComputation(object);
    fields.apply(*sweep);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSweepToFace::dwgInFields(TsDbDwgFiler* filer)
{
    if (Tsrn::ErrorStatus es = TsFwSweep::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    // The base returns eOk for either layout, so the layout is asked again: only an old record
    // still has terminations to read. computation() is then the object the base has just adopted.
    return readOldLayout(filer) ? TsFwOlderRecord::readFaceAndPlaneTerminations(filer, computation())
                                : filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSweepMidplaneConstrained::dwgInFields(TsDbDwgFiler* filer)
{
    if (Tsrn::ErrorStatus es = TsFwSweep::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    // As for the face termination: the base has to come first, as it makes the object these values
    // go into.
    return readOldLayout(filer) ? TsFwOlderRecord::readFromToTerminations(filer, computation()) : filer->filerStatus();
}
