/*
 * Lets a prompt accept either a typed expression or one supplied by the modeller's own dialogs.
 * askExpression reads an answer, valueHelpKeyword tells whether it asks for help, and runValueHelp
 * then runs the association prompt or the equation assistant; what comes back is offered as the
 * default of the next round. The dialogs are reached through modellerApi, which can be null, so
 * each user checks it first. evaluateInActivePart serves as the input field's evaluator, and the
 * KVEQASSIST command runs the assistant without that loop.
 */
#include "fwui_value_help.h"
#include "fwui_input.h"

#include "app/TsFwInternalApi.h"
#include "params/CEQAssistant.h"
#include "part/TsFwPart.h"

#include <qit/CI_EQAssistant.h>
#include <qit/InputField.h>
#include <qit/MPreciseDbl.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsImService.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeXParam.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cctype>
#include <cmath>
#include <memory>

namespace fwui {
namespace {
constexpr char kModellerService[] = "FormwellServices";

// A leading part of the keyword, no shorter than its part up to the first capital
// after the first letter ("A" for "Assoc", "EQ" for "EQuation").
bool isKeyword(const std::string& answer, const std::string& keyword)
{
    // Counts the leading capitals, at least one: 1 for "Assoc", 2 for "EQuation". So "a" and "eq"
    // are accepted, while "e", an empty answer and "equations" are refused.
    std::size_t least = 1;
    while (least < keyword.size() && std::isupper(static_cast<unsigned char>(keyword[least])))
        ++least;
    if (answer.size() < least || answer.size() > keyword.size())
        return false;
    for (std::size_t i = 0; i < answer.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(answer[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}
} // namespace

TsFwInternalApi* modellerApi()
{
    // Looked up afresh on each call and not kept, so the answer follows whether the service is
    // registered at that moment.
    TsRxDictionary* services = tsrxServiceDictionary();
    TsImService* service = services ? TsImService::cast(services->at(kModellerService)) : nullptr;
    TsImInternalApi* api = nullptr;
    if (service == nullptr || service->internalApi(api) != 0)
        return nullptr;
    // The service hands out a general interface; the cast gives null when it is not the part
    // modeller's kind.
    return dynamic_cast<TsFwInternalApi*>(api);
}

std::string valueHelpKeyword(const std::string& answer)
{
    // The keywords start with different letters, so no answer can match both and the order of the
    // tests does not matter.
    if (isKeyword(answer, "Assoc"))
        return "Assoc";
    if (isKeyword(answer, "EQuation"))
        return "EQuation";
    return {};
}

bool evaluateInActivePart(const std::string& text, double& value)
{
    // Plain numbers are settled here without the parameter evaluator, so they work even when no
    // part is active.
    const MPreciseDbl plain(text);
    if (plain.isNumber()) {
        value = plain.value();
        return std::isfinite(value);
    }
    const auto* p = dynamic_cast<const TsMeXParam*>(TsMeXParam::desc()->queryX(TsMeXParam::desc()));
    double v = 0;
    // Without an active part the global parameters are the only names.
    const int type = activePart().isNull() ? TsMeXParam::kGlobal : TsMeXParam::kActivePart;
    // The evaluator answers 0 on success. The result goes to a local first, so a failed evaluation
    // on this path leaves the caller's value as it was.
    if (p == nullptr || p->evaluate(v, TsMeService::currentDoc().workingDatabase(), text.c_str(), type, 1) != 0 ||
        !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool runValueHelp(const std::string& keyword, InputField& field, std::string& text)
{
    TsFwInternalApi* api = modellerApi();
    if (api == nullptr) {
        tsutPrintf("\nThe part modeller offers no value help.");
        return false;
    }
    // Any keyword other than "Assoc" falls through to the equation assistant, so callers pass only
    // what valueHelpKeyword returned.
    if (keyword == "Assoc") {
        std::string t;
        if (!api->associateToPrompt(field.convertEquaAsstTypeToBitfield().bits(), field.assocToAndMeasureType().bits(),
                                    t, &field))
            return false;
        text = t;
        return true;
    }
    // The assistant offers the active part's parameters only when there is one.
    std::unique_ptr<CEQAssistant> dialog(api->makeEquationAssistant(&field, "", nullptr));
    // A borrowed pointer to the base interface; the dialog stays owned by the unique_ptr, which
    // must outlive the reads below.
    CI_EQAssistant* assistant = dialog.get();
    if (assistant == nullptr || assistant->DoModal() != IDOK)
        return false;
    text = assistant->equation();
    // Closing with OK on an empty equation counts as no answer.
    return !text.empty();
}

bool askExpression(const char* prompt, std::string& out)
{
    // One field serves all rounds of the loop. Its wide range and both association types let
    // lengths and angles through alike.
    CI_Distance field(prompt, -1e300, 1e300, true, ASSOC_TYPE_LINEAR | ASSOC_TYPE_ANGULAR, InputField::kLocalAndGlobal);
    field.setEvaluator(&evaluateInActivePart);
    std::string offered;
    for (;;) {
        std::string shown = prompt;
        if (!offered.empty()) {
            const std::size_t colon = shown.rfind(':');
            // The default goes before the last colon: "Depth: " with d1 offered becomes "Depth
            // <d1>: ". A prompt without a colon gets it at the end.
            shown = shown.substr(0, colon) + " <" + offered + ">" + (colon == std::string::npos ? "" : shown.substr(colon));
        }
        char buf[1024] = {};
        const int rc = tsedGetStringB(1, shown.c_str(), buf, sizeof buf);
        // A bare Enter is made an empty answer, which takes the offered text if there is one; any
        // other result but a normal one gives up.
        if (rc == TSRT_NONE)
            buf[0] = '\0';
        else if (rc != TSRT_NORM)
            return false;
        if (buf[0] == '\0' && !offered.empty()) {
            out = offered;
            return true;
        }
        if (const std::string keyword = valueHelpKeyword(buf); !keyword.empty()) {
            std::string given;
            // When the help ends without a value, the earlier offer stands and the prompt is shown
            // again.
            if (runValueHelp(keyword, field, given))
                offered = given;
            continue;
        }
        // Typed text is passed on unevaluated, and Enter with nothing offered gives an empty
        // string with true; the caller has to check both.
        out = buf;
        return true;
    }
}

namespace {
// KVEQASSIST: the assistant alone, with the variables asked for and an initial
// equation; prints what it closed with.
void cmdKvEqAssist()
{
    const std::string vars = askKeyword("\nVariables [None/Local/Global/Both] <Local>: ", "None Local Global Both", "Local");
    if (vars.empty()) {
        endCancelled("KVEQASSIST");
        return;
    }
    char initial[512] = {};
    const int rc = tsedGetString(1, "\nInitial equation <none>: ", initial);
    // Only cancel and error stop the command; with no input the buffer stays zeroed and the
    // assistant starts without an equation.
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR) {
        endCancelled("KVEQASSIST");
        return;
    }
    // Starts from None, so that choice needs no branch of its own; Both joins the local and global
    // bits.
    unsigned bits = ALLOW_VARS_NONE.bits();
    if (vars == "Local")
        bits = ALLOW_VARS_LOCAL.bits();
    else if (vars == "Global")
        bits = ALLOW_VARS_GLOBAL.bits();
    else if (vars == "Both")
        bits = (ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL).bits();
    TsFwInternalApi* api = modellerApi();
    if (api == nullptr) {
        TsRnCommandRunner::fail("KVEQASSIST: the part modeller offers no internal interface");
        return;
    }
    std::unique_ptr<CEQAssistant> dialog(api->makeEquationAssistantFor(bits, initial, nullptr));
    CI_EQAssistant* assistant = dialog.get();
    if (assistant == nullptr || assistant->DoModal() != IDOK) {
        tsutPrintf("\nKVEQASSIST: cancelled.");
        return;
    }
    // The results are read from the assistant after it has closed, while the dialog object still
    // exists.
    const TsDbObjectId part = assistant->partId();
    tsutPrintf("\nEquation: \"%s\"\nResult: %s\nPart: %s", assistant->equation().c_str(),
               assistant->result().empty() ? "(none)" : assistant->result().c_str(),
               part.isNull() ? "(none)" : part.handle().toString().c_str());
}
} // namespace

void registerKvEqAssist(TsEdCommandStack* stack, const char* group)
{
    // The command function is private to this file, so the command exists only once this has run.
    // The stack must not be null.
    stack->addCommand(group, "KVEQASSIST", "KVEQASSIST", TsRx::kModal, &cmdKvEqAssist);
}
} // namespace fwui
