/*
 * Asks for a parameter's new expression on the command line, offering the current one as the
 * default, and repeats until the answer evaluates or the user cancels.
 */
#include "feature/volume/FwParamPrompt.h"

#include "depmgr/TsFwErrorMgr.h"
#include "params/TsFwParam.h"

#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

namespace FwVolume {

Fw::Status promptForParamExpression(const char* prompt, const DbRef<TsFwParam>& param, std::string& text,
                                    double& value)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (!p.isOpen())
        return Fw::eGenericError;
    const std::string current = p->valueString();
    const DbRef<TsFwParamScope> scope = p->paramScope();
    // The parameter is closed before the prompt, so it is not held open while the user types.
    p.release();
    const std::string shown = std::string(prompt != nullptr ? prompt : "") + " <" + current + ">: ";
    for (;;) {
        char answer[512] = {};
        const int rc = tsedGetStringB(1, ("\n" + shown).c_str(), answer, sizeof answer);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return Fw::Status(5021);
        // An empty answer takes the current expression, which is evaluated like a typed one.
        text = rc == TSRT_NONE || answer[0] == '\0' ? current : std::string(answer);
        const Fw::Status st = TsFwParam::evaluate(value, text, scope);
        if (st == Fw::eOk)
            return st;
        // A rejected answer prints its error and asks again; `text` holds that answer until the
        // next one replaces it.
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
    }
}

} // namespace FwVolume
