#include "feature/volume/FwParamPrompt.h"

#include "app/msgfile/MessageFile.h"
#include "params/TsFwParam.h"

#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>

namespace FwVolume {

Fw::Status promptForParamExpression(const TsDbObjectId& paramId, const char* label, std::string& text, double& value)
{
    constexpr Fw::Status kNoParam = static_cast<Fw::Status>(5000);
    constexpr Fw::Status kCancelled = static_cast<Fw::Status>(5014);
    if (paramId.isNull())
        return kNoParam;
    std::string current;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwParam> p(paramId, TsDb::kForRead);
        double now = 0.0;
        if (!p.isOpen() || TsFwParam::cast(p.get()) == nullptr || p->getResult(now) != Fw::eOk)
            return kNoParam;
        current = p->valueString().substr(0, 256);
        scope = p->paramScope();
    }
    char prompt[600];
    std::snprintf(prompt, sizeof prompt, (std::string("\n") + messageOrDefault("%s <%s>: ", 71, 1)).c_str(),
                  label != nullptr ? label : "", current.c_str());
    for (;;) {
        char reply[512] = {};
        // Cancel, and any reading that fails (no more input), ends the prompt:
        // asking again could never be answered.
        const int rc = tsedGetStringB(1, prompt, reply, sizeof reply);
        if (rc != TSRT_NORM && rc != TSRT_NONE)
            return kCancelled;
        const std::string answer = reply[0] == '\0' ? current : std::string(reply);
        double v = 0.0;
        if (TsFwParam::evaluate(v, answer, scope) == Fw::eOk && std::isfinite(v)) {
            text = answer;
            value = v;
            return Fw::eOk;
        }
        tsutPrintf("%s", messageOrDefault("\nInvalid input. Try again.", 71, 4));
    }
}

} // namespace FwVolume
