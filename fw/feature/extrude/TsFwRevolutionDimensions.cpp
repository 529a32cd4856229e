// The angle parameter of a revolution: edited on the command line, and carried
// over when the feature is replicated.
#include "feature/extrude/TsFwBasicRevolution.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwParamPrompt.h"
#include "params/TsFwParam.h"

#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>

Fw::Status TsFwAngleRevolution::editAngle(unsigned promptNumber, const char* prompt, unsigned rangeNumber,
                                          const char* range)
{
    std::string text;
    double degrees = 0;
    if (Fw::Status st =
            FwVolume::promptForParamExpression(mAngle.id(), messageOrDefault(prompt, 39, promptNumber), text, degrees);
        st != Fw::eOk)
        return st;
    // 0 and a full turn are refused here although the traits offer 360 by default.
    if (!(degrees > 0.0 && degrees < 360.0)) {
        tsutPrintf("%s", messageOrDefault(range, 39, rangeNumber));
        return Fw::Status(5032);
    }
    DbRef<TsFwParam> param(mAngle.id(), TsDb::kForWrite);
    if (!param.isOpen())
        return Fw::eGenericError;
    int changed = 0;
    if (Fw::Status st = param->setNewValue(text, 1, &changed); st != Fw::eOk) {
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
        return st;
    }
    return changed != 0 ? Fw::eOk : Fw::Status(5021);
}

Fw::Status TsFwAngleRevolution::editDimensions()
{
    return editAngle(5, "New revolution angle", 6, "\nAngle must be between 0 and 360 degrees.");
}

Fw::Status TsFwMidplaneRevolution::editDimensions()
{
    return editAngle(10, "New revolution angle", 11, "\nAngle must be between 0 and 360 degrees.");
}

Fw::Status TsFwAngleRevolution::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwBasicRevolution::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    if (flag != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwAngleRevolution*>(&source);
    if (from == nullptr || resolveDb == nullptr)
        return Fw::Status(1000);
    mAngle.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(from->mAngle.id()), 1).id());
    return mAngle.isNull() ? Fw::Status(1000) : Fw::eOk;
}
