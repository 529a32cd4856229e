/*
 * Converts extrusion records of older drawings into current computation objects. A subclass sets
 * the shared pending kind and calls the base reader, which reads the common fields, makes a
 * computation of that kind and fills it. The subclass then goes on reading its own fields from the
 * same filer into that computation, so the order of calls is the order of the stored fields.
 * Records in the current layout go to the trimmed-volume reader instead, and the audit restores a
 * lost profile from the part's features.
 */
#include "feature/extrude/TsFwOlderExtrusion.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/FwPartRead.h"
#include "feature/extrude/TsFwOlderRecord.h"
#include "part/TsFwPart.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "params/TsFwParam.h"
#include "profile/TsFwClosedProfile2d.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwExtrusion, TsFwVolFeatWithTrim, "FWEXTRUSION")
FW_DEFINE_DATABASE(TsFwExtrusionBlind, TsFwExtrusion, "FWEXTRUSIONBLIND")
FW_DEFINE_DATABASE(TsFwExtrusionThru, TsFwExtrusion, "FWEXTRUSIONTHRU")
FW_DEFINE_DATABASE(TsFwExtrusionToPlane, TsFwExtrusion, "FWEXTRUSIONTOPLANE")
FW_DEFINE_DATABASE(TsFwExtrusionMidplane, TsFwExtrusion, "FWEXTRUSIONMIDPLANE")
FW_DEFINE_DATABASE(TsFwExtrusionToFace, TsFwExtrusion, "FWEXTRUSIONTOFACE")
FW_DEFINE_DATABASE(TsFwExtrusionMidplaneConstrained, TsFwExtrusion, "FWEXTRUSIONMIDPLANECONSTRAINED")

int TsFwExtrusion::sPendingKind = TsFwVolFeatWithTrim::kBlind;

namespace {
const TsFwVersion kV40(4, 0, 0, 0);
const TsFwVersion kV40Beta1(4, 0, 0, 15);
const TsFwVersion kV50(5, 0, 0, 0);

// The depth parameter that follows the base fields of an old blind or midplane record.
Tsrn::ErrorStatus readDepth(TsDbDwgFiler* filer, TsFwGenericTrimVol* object)
{
    // Read before the type is tested, so the filer moves past the field even if the object takes
    // no depth. A midplane record comes through here too and gets its depth only if its
    // computation is a TsFwBlindExtrusion.
    const DbRef<TsFwParam> depth = TsFwOlderRecord::readParam(filer);
    if (auto* blind = dynamic_cast<TsFwBlindExtrusion*>(object))
        blind->setDepth(depth);
    return filer->filerStatus();
}
} // namespace

TsFwVersion TsFwExtrusion::currentLayoutVersion() { return TsFwVersion(4, 0, 0, 3); }

// Depends only on the filer's type and the drawing's version, so a subclass asking again after the
// base reader gets the same answer and stays in step with it.
bool TsFwExtrusion::readOldLayout(TsDbDwgFiler* filer) const
{
    return TsFwOlderRecord::isOldLayout(filer, currentLayoutVersion());
}

Tsrn::ErrorStatus TsFwExtrusion::dwgInFields(TsDbDwgFiler* filer)
{
    if (filer->filerType() == TsDb::kUndoFiler || !readOldLayout(filer))
        return TsFwVolFeatWithTrim::dwgInFields(filer);
    // Calls the reader above TsFwVolFeatWithTrim on purpose: that class's own reader expects the
    // current trim fields, which an old record does not hold.
    if (Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database());
    if (version < kV40Beta1)
        setFlagBitOn(kPreKLV40BetaOneFile);
    if (version < kV40)
        setFlagBitOn(kPreKLV40Feature);
    if (version < kV50)
        setFlagBitOn(kPreKLV50Feature);
    TsFwOlderRecord record;
    if (Tsrn::ErrorStatus es = record.readBase(filer, true); es != Tsrn::eOk)
        return es;
    // A record that cannot become a current feature stays as it is in the file:
    // a feature without its computation object would compute nothing and say so never.
    TsFwGenericTrimVol* object =
        record.makeComputation(TsFwVolWithTrimTraits::kExtrusion, sPendingKind, objectId());
    if (object == nullptr)
        return Tsrn::eMakeMeProxy;
    // The computation is attached before it is filled, and subclasses reach it through
    // computation(). The filer now stands just behind the draft parameter, where their own fields
    // begin.
    adoptComputation(object);
    record.apply(object);
    return filer->filerStatus();
}

int TsFwExtrusion::audit(int& errorsFound, int& errorsFixed)
{
    TsFwGenericTrimVol* object = computation();
    if (object == nullptr)
        return TsFwVolFeatWithTrim::audit(errorsFound, errorsFixed);
    if (!object->profile().isNull())
        return 1;
    // The list is copied out so that the part reader is gone before the search starts.
    TsFwFeatureTsMeDbRefArray sketches;
    {
        FwPartRead part(partId());
        if (part)
            sketches = part->getAllFeatures();
    }
    DbRef<TsFwClosedProfile2d> found;
    for (int i = 0; i < sketches.length() && found.isNull(); ++i) {
        // Gives null for features that are not closed profiles, which are skipped.
        const auto* profile = TsFwClosedProfile2d::cast(tsmePeekObject(sketches[i].id()));
        if (profile == nullptr)
            continue;
        // The profile's own record of its successors is used to find the way back. The first
        // profile naming this feature wins: the break leaves the inner loop, and the set id ends
        // the outer one.
        for (const TsMeDGrConnection& c : profile->successorConnections())
            if (c.node == objectId()) {
                found.setId(sketches[i].id());
                break;
            }
    }
    if (!found.isNull())
        object->setProfile(found);
    else
        erase();
    ++errorsFound;
    ++errorsFixed;
    return 1;
}

Tsrn::ErrorStatus TsFwExtrusionBlind::dwgInFields(TsDbDwgFiler* filer)
{
    // Must come before the base call, which picks the computation's kind from this static;
    // otherwise the kind left by the previously read record would be used.
    sPendingKind = TsFwVolFeatWithTrim::kBlind;
    if (Tsrn::ErrorStatus es = TsFwExtrusion::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    // In the current layout the base reader has consumed the whole record, and another read here
    // would run past its end.
    return readOldLayout(filer) ? readDepth(filer, computation()) : filer->filerStatus();
}

Tsrn::ErrorStatus TsFwExtrusionMidplane::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kMidplane;
    if (Tsrn::ErrorStatus es = TsFwExtrusion::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? readDepth(filer, computation()) : filer->filerStatus();
}

Tsrn::ErrorStatus TsFwExtrusionThru::dwgInFields(TsDbDwgFiler* filer)
{
    // No references of its own: converted as soon as its computation object exists.
    sPendingKind = TsFwVolFeatWithTrim::kThrough;
    return TsFwExtrusion::dwgInFields(filer);
}

// The work plane after the base fields becomes the termination.
Tsrn::ErrorStatus TsFwExtrusionToPlane::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kToPlane;
    // Any error, eMakeMeProxy included, stops the read here, so computation() is used below only
    // after one has been adopted.
    if (Tsrn::ErrorStatus es = TsFwExtrusion::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? TsFwOlderRecord::readPlaneTermination(filer, computation()) : filer->filerStatus();
}

// The face after the base fields becomes the termination.
Tsrn::ErrorStatus TsFwExtrusionToFace::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kToFace;
    if (Tsrn::ErrorStatus es = TsFwExtrusion::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    return readOldLayout(filer) ? TsFwOlderRecord::readFaceTermination(filer, computation()) : filer->filerStatus();
}

// Both ends follow the base fields: faces, and from 2.0.0.11 on work planes.
Tsrn::ErrorStatus TsFwExtrusionMidplaneConstrained::dwgInFields(TsDbDwgFiler* filer)
{
    sPendingKind = TsFwVolFeatWithTrim::kFromTo;
    if (Tsrn::ErrorStatus es = TsFwExtrusion::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    // Reads both ends in one call, since the record stores the two faces together ahead of the
    // planes.
    return readOldLayout(filer) ? TsFwOlderRecord::readFromToTerminations(filer, computation()) : filer->filerStatus();
}

// Form without a context; the using declaration in the class keeps the inherited overloads visible
// beside it.
Fw::Status TsFwExtrusionToFace::compute()
{
    return TsFwVolFeatWithTrim::compute(TsFwComputeAsNormalContext::defaultContext());
}

Fw::Status TsFwExtrusionMidplaneConstrained::compute()
{
    return TsFwVolFeatWithTrim::compute(TsFwComputeAsNormalContext::defaultContext());
}
