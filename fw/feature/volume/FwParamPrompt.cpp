#include "feature/volume/FwParamPrompt.h"

#include "app/msgfile/MessageFile.h"
#include "params/TsFwParam.h"

#include <tsme/DbRef.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <vector>

namespace FwVolume {

Fw::Status promptForParamExpression(const DbRef<TsFwParam>& paramId, const char* label, std::string& text,
                                    double& value)
{
    if (paramId.isNull())
        return Fw::eGenericError;
    std::string current;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwParam> param(paramId.id(), TsDb::kForRead);
        double result = 0;
        if (!param.isOpen() || param->getResult(result) != Fw::eOk)
            return Fw::eGenericError;
        current = param->valueString().substr(0, 256);
        scope = param->paramScope();
    }
    const char* format = messageOrDefault("%s <%s>: ", 71, 1);
    const std::string shown = label != nullptr ? label : "";
    for (;;) {
        std::vector<char> prompt(shown.size() + current.size() + std::string(format).size() + 2);
        std::snprintf(prompt.data(), prompt.size(), format, shown.c_str(), current.c_str());
        std::vector<char> reply(512, '\0');
        const int rc = tsedGetStringB(1, ("\n" + std::string(prompt.data())).c_str(), reply.data(), reply.size());
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return Fw::Status(5014);
        const std::string answer = reply[0] == '\0' ? current : std::string(reply.data());
        if (TsFwParam::evaluate(value, answer, scope) == Fw::eOk) {
            text = answer;
            return Fw::eOk;
        }
        tsutPrintf("%s", messageOrDefault("\nInvalid input. Try again.", 71, 4));
    }
}

} // namespace FwVolume
