#include "feature/extrude/TsFwRevolutionFromTo.h"

#include "app/msgfile/MessageFile.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <tsrn/TsUtil.h>

FW_DEFINE_DATABASE(TsFwRevolutionFromTo, TsFwBasicRevolution, "FWREVOLUTIONFROMTO")

const char* TsFwRevolutionFromTo::uiName() const { return messageOrDefault("RevolutionFromTo", 39, 24); }

TsMeDBString TsFwRevolutionFromTo::userName() const
{
    return TsMeDBString(messageOrDefault("Revolution Midplane from-to", 39, 14));
}

Fw::Status TsFwRevolutionFromTo::unInstall()
{
    if (Fw::Status st = TsFwBasicRevolution::unInstall(); st != Fw::eOk)
        return st;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    Fw::Status first = Fw::eOk;
    for (TsFwBoundInfo* bound : boundInfos())
        if (bound != nullptr)
            if (Fw::Status st = bound->unInstallInFeat(owner); st != Fw::eOk && first == Fw::eOk)
                first = st;
    return first;
}

Fw::Status TsFwRevolutionFromTo::trimToolBody(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    for (int which : {1, 0}) {
        TsFwBoundInfo* bound = nullptr;
        if (Fw::Status st = getBoundInfo(bound, which); st != Fw::eOk)
            return st;
        if (bound == nullptr || bound->isAface() == 0) {
            tsutPrintf("\nA revolution from or to a work plane is not available in this build.");
            return Fw::eNotImplemented;
        }
    }
    return Fw::eOk;
}
