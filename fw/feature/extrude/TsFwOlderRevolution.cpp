#include "feature/extrude/TsFwOlderRevolution.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwOlderRecord.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "params/TsFwParam.h"
#include "profile/TsFwClosedProfile2d.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_RUNTIME(TsFwRevolution, TsFwVolFeatWithTrim)
FW_DEFINE_DATABASE(TsFwRevolutionAngle, TsFwRevolution, "FWREVOLUTIONANGLE")
FW_DEFINE_DATABASE(TsFwRevolutionFull, TsFwRevolution, "FWREVOLUTIONFULL")
FW_DEFINE_DATABASE(TsFwRevolutionMidplane, TsFwRevolution, "FWREVOLUTIONMIDPLANE")
FW_DEFINE_DATABASE(TsFwRevolutionToPlane, TsFwRevolution, "FWREVOLUTIONTOPLANE")
FW_DEFINE_DATABASE(TsFwRevolutionToFace, TsFwRevolution, "FWREVOLUTIONTOFACE")
FW_DEFINE_DATABASE(TsFwRevolutionMidplaneConstrained, TsFwRevolution, "FWREVOLUTIONMIDPLANECONSTRAINED")

int TsFwRevolution::sPendingKind = 0;

namespace {
const TsFwVersion kV40(4, 0, 0, 0);
const TsFwVersion kV50(5, 0, 0, 0);

// The angle parameter that follows the base fields of an old angle or midplane record.
Tsrn::ErrorStatus readAngle(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    const DbRef<TsFwParam> angle = TsFwOlderRecord::readParam(filer);
    if (auto* revolution = dynamic_cast<TsFwAngleRevolution*>(object))
        revolution->setAngle(angle);
    return filer->filerStatus();
}
} // namespace

TsFwVersion TsFwRevolution::currentLayoutVersion() { return TsFwVersion(4, 0, 0, 4); }

bool TsFwRevolution::readOldLayout(TsDbDwgFiler* filer) const
{
    return TsFwOlderRecord::isOldLayout(filer, currentLayoutVersion());
}

Tsrn::ErrorStatus TsFwRevolution::dwgInFields(TsDbDwgFiler* filer)
{
    if (filer->filerType() == TsDb::kUndoFiler || !readOldLayout(filer))
        return TsFwVolFeatWithTrim::dwgInFields(filer);
    if (Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database());
    if (version < kV40) {
        setFlagBitOn(kPreKLV40Feature);
        setFlagBitOn(kPreKLV40ProfileTagging);
    }
    if (version < kV50)
        setFlagBitOn(kPreKLV50Feature);
    TsFwOlderRecord record;
    if (Tsrn::ErrorStatus es = record.readBase(filer, false); es != Tsrn::eOk)
        return es;
    // A record that cannot become a current feature stays as it is in the file:
    // a feature without its computation object would compute nothing and say so never.
    TsFwGenericTrimVol* object =
        record.makeComputation(TsFwVolWithTrimTraits::kRevolution, sPendingKind, objectId());
    if (object == nullptr)
        return Tsrn::eMakeMeProxy;
    adoptComputation(object);
    record.apply(object);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRevolutionAngle::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kBlind;
    if (Tsrn::ErrorStatus es = TsFwRevolution::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? readAngle(filer, computation()) : filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRevolutionMidplane::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kMidplane;
    if (Tsrn::ErrorStatus es = TsFwRevolution::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? readAngle(filer, computation()) : filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRevolutionFull::dwgInFields(TsDbDwgFiler* filer)
{
    // Without an angle parameter the angle revolution turns by its default, 360.
    sPendingKind = TsFwVolFeatWithTrim::kThrough;
    return TsFwRevolution::dwgInFields(filer);
}

void TsFwRevolutionFull::postRestore()
{
    TsFwVolFeatWithTrim::postRestore();
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(database());
    if (!(version < TsFwVersion(4, 0, 0, 18)))
        return;
    setEditability(8);
    // Feature arrays, whose sub-models would take the parameter instead, do not
    // exist here: the parameter is the feature's own input.
    auto* revolution = dynamic_cast<TsFwAngleRevolution*>(computation());
    if (!(version < currentLayoutVersion()) || revolution == nullptr || !revolution->rAngleParam().isNull())
        return;
    DbRef<TsFwParam> angle;
    if (revolution->setParam(TsMeDBString("360.0"), angle) == Fw::eOk)
        revolution->setAngle(angle);
}

// The work plane after the base fields becomes the termination.
Tsrn::ErrorStatus TsFwRevolutionToPlane::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kToPlane;
    if (Tsrn::ErrorStatus es = TsFwRevolution::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? TsFwOlderRecord::readPlaneTermination(filer, computation()) : filer->filerStatus();
}

// The face after the base fields becomes the termination.
Tsrn::ErrorStatus TsFwRevolutionToFace::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kToFace;
    if (Tsrn::ErrorStatus es = TsFwRevolution::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? TsFwOlderRecord::readFaceTermination(filer, computation()) : filer->filerStatus();
}

// Both ends follow the base fields: faces, and from 2.0.0.11 on work planes.
Tsrn::ErrorStatus TsFwRevolutionMidplaneConstrained::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kFromTo;
    if (Tsrn::ErrorStatus es = TsFwRevolution::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? TsFwOlderRecord::readFromToTerminations(filer, computation()) : filer->filerStatus();
}

Fw::Status TsFwRevolutionToFace::compute()
{
    return TsFwVolFeatWithTrim::compute(TsFwComputeAsNormalContext::defaultContext());
}

Fw::Status TsFwRevolutionMidplaneConstrained::compute()
{
    return TsFwVolFeatWithTrim::compute(TsFwComputeAsNormalContext::defaultContext());
}
