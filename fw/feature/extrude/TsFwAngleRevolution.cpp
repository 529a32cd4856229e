/*
 * Keeps the angle of a revolution as a parameter and carries it between traits, compute and file.
 * apply turns the traits' text into the parameter, getTraits hands the text back, and closed
 * evaluates it to tell a full turn from a partial one. A parameter that the file names but does
 * not hold is marked lost on reading; the mark makes getTraits fail where it would otherwise keep
 * the default, and a successful apply clears it.
 */
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"

#include <gkr/tolerances.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbFileFormat.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwAngleRevolution, TsFwBasicRevolution, "FWANGLEREVOLUTION")
// Registered under the base the class table gives; in code it shares the angle's fields.
FW_DEFINE_DATABASE(TsFwMidplaneRevolution, TsFwBasicRevolution, "FWMIDPLANEREVOLUTION")

const char* TsFwAngleRevolution::uiName() const { return messageOrDefault("RevolutionAngle", 39, 19); }
TsMeDBString TsFwAngleRevolution::userName() const
{
    return TsMeDBString(messageOrDefault("Revolution By angle", 39, 7));
}
const char* TsFwMidplaneRevolution::uiName() const { return messageOrDefault("RevolutionMidplane", 39, 22); }
TsMeDBString TsFwMidplaneRevolution::userName() const
{
    return TsMeDBString(messageOrDefault("Revolution Midplane blind", 39, 12));
}

namespace {
// Reads a reference from a file and answers whether the file named an object
// it does not hold (the read clears such a reference).
bool readNotingLoss(TsDbDwgFiler* filer, DbRef<TsFwParam>& ref)
{
    // A null reference alone does not prove a loss, since a file that stored none reads back null
    // too; the count rises just for a name without an object.
    const std::size_t lostBefore = tsdbDanglingReferenceCount(filer);
    return ref.dwgInFields(filer, 0) == Tsrn::eOk && ref.isNull() && tsdbDanglingReferenceCount(filer) > lostBefore;
}
} // namespace

Fw::Status TsFwAngleRevolution::getAngle(DbRef<TsFwParam>& param) const
{
    if (mAngle.isNull())
        return Fw::eGenericError;
    param = mAngle;
    return Fw::eOk;
}

Fw::Status TsFwAngleRevolution::getTraits(TsFwVolWithTrimTraits& traits, int partial) const
{
    if (Fw::Status st = TsFwBasicRevolution::getTraits(traits, partial); st != Fw::eOk || partial != 0)
        return st;
    // A full revolution of an older drawing has no angle parameter: it keeps the
    // default. One whose parameter the drawing lost fails naming it.
    if (mAngle.isNull() && !angleLost())
        return Fw::eOk;
    std::string angle;
    if (Fw::Status st = drivingText(mAngle, "angle", angle); st != Fw::eOk)
        return st;
    static_cast<TsFwRevolutionTraits&>(traits).setAngle(angle);
    return Fw::eOk;
}

Fw::Status TsFwAngleRevolution::apply(const TsFwVolWithTrimTraits& traits, int creating)
{
    if (Fw::Status st = TsFwBasicRevolution::apply(traits, creating); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwRevolutionTraits*>(&traits);
    const Fw::Status st = setParam(TsMeDBString(t != nullptr ? t->angle() : std::string("0.0")), mAngle);
    // A failed apply keeps the mark, so the loss is still reported by the next getTraits.
    if (st == Fw::eOk)
        setAngleLost(false);
    return st;
}

Fw::Status TsFwAngleRevolution::unInstall()
{
    if (!mAngle.isNull()) {
        DbRef<TsFwVolFeatWithTrim> f(feature().id());
        DbRef<TsMeDGrNode> node(mAngle.id());
        // The reference is dropped after the erase has succeeded; on failure it still names the
        // parameter.
        if (TsFwVolFeatWithTrim::disconnectFromFeatAndErase(f, node) != Fw::eOk)
            return Fw::eGenericError;
        mAngle = DbRef<TsFwParam>();
    }
    tdsNameClear(mDimension);
    return Fw::eOk;
}

// Answers 1 for 360 degrees within resnor. 720 and -360 give 0, and so does an angle that is
// missing, cannot be opened or does not compute.
int TsFwAngleRevolution::closed() const
{
    if (mAngle.isNull())
        return 0;
    double value = 0;
    {
        DbRef<TsFwParam> p(mAngle.id(), TsDb::kForWrite);
        if (!p.isOpen() || p->compute(TsFwComputeAsNormalContext::defaultContext()) != Fw::eOk ||
            p->getResult(value) != Fw::eOk)
            return 0;
    }
    return std::fabs(value - 360.0) <= resnor ? 1 : 0;
}

Tsrn::ErrorStatus TsFwAngleRevolution::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwBasicRevolution::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // The angle follows the base's fields in file and undo records alone; dwgInFields reads it
    // under the same two kinds and in the same place, so the two must change together.
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mAngle.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwAngleRevolution::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwBasicRevolution::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler) {
        setAngleLost(readNotingLoss(filer, mAngle));
    } else if (kind == TsDb::kUndoFiler) {
        // An undo record restores the reference but leaves the lost mark as it stands.
        mAngle.dwgInFields(filer, 0);
    }
    // The temporary dimension does not outlive an undo.
    if (kind == TsDb::kUndoFiler)
        tdsNameClear(mDimension);
    return filer->filerStatus();
}
