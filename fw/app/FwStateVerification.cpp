/*
 * Decides whether a command may run by testing one bit for the current model state against the
 * command's state mask. verifyModelState takes a context from the installed provider or, without
 * one, from the current document, and passes it to verifyFormwellCommand, which reads nothing but
 * its arguments. The verdict's state bit and refusal text are copied to the caller whether or not
 * the command is allowed.
 */
#include "FwStateVerification.h"
#include "FwResources.h"
#include "TsFwService.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"

#include <qit/CI_Msg.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

namespace {

FwModelStateVerification::ContextProvider& provider()
{
    static FwModelStateVerification::ContextProvider p;
    return p;
}

constexpr int bit(int n) { return 1 << n; }

} // namespace

FwStateVerdict verifyFormwellCommand(const char* cmdName, int stateMask, const FwStateContext& ctx,
                                     const std::function<std::string(unsigned)>& resourceText)
{
    using namespace FwStateBits;
    FwStateVerdict v;
    // Returns a copy of v, so stateBit and showAsError have to be set before refuse is called.
    auto refuse = [&](int resourceId) {
        v.allowed = false;
        v.resourceId = resourceId;
        v.refusal = resourceText ? resourceText(static_cast<unsigned>(resourceId)) : std::string();
        return v;
    };

    if (!ctx.hasService || !ctx.hasWorkingDepMgr) {
        v.showAsError = true;
        return refuse(4600);
    }
    // Editing in place needs bit 17 in the mask, and bit 8 too when the host carries the
    // decorator. Passing both is not yet permission: the working model's own state is tested next
    // and replaces stateBit.
    if (!ctx.workingIsHost) {
        v.stateBit = bit(kRefEditInPlace);
        if (!(stateMask & bit(kRefEditInPlace)))
            return refuse(4604);
        if (ctx.hostHasPartInstanceInvalidDecorator && !(stateMask & bit(kPartInstanceInvalid))) {
            v.stateBit = bit(kPartInstanceInvalid);
            return refuse(4601);
        }
    }
    const int s = ctx.modelStateForCommands;
    // A state outside 0 to 30 gives bit 0, which matches no mask, so the command is refused and
    // the shift stays in range.
    v.stateBit = (s >= 0 && s < 31) ? bit(s) : 0;
    if (s == kToolBodyEdited && ctx.activePartInOtherDb)
        v.stateBit = bit(kToolBodyElsewhere);

    if (stateMask & v.stateBit) {
        v.allowed = true;
        return v;
    }
    if (s == kPartInstanceInvalid)
        return refuse(4601);
    if (s == kInvalidState)
        return refuse(4602);
    // Example: state 13 with the active part elsewhere gives bit 19, so a mask holding just bit 13
    // ends here with 4603.
    if ((stateMask & bit(kToolBodyEdited)) && v.stateBit == bit(kToolBodyElsewhere))
        return refuse(4603);
    v.allowed = false;
    v.refusal = ctx.notAllowedText ? ctx.notAllowedText(cmdName) : std::string();
    return v;
}

void FwModelStateVerification::setContextProvider(ContextProvider p) { provider() = std::move(p); }

// The current document as the check sees it: the working drawing's
// dependency manager and its state, and the host drawing's when a reference is
// edited in place.
FwStateContext FwModelStateVerification::currentContext()
{
    if (provider())
        return provider()();
    FwStateContext ctx;
    ctx.hasService = TsFwService::service() != nullptr;
    const TsMeDoc doc = TsMeService::currentDoc();
    TsDbDatabase* working = doc.workingDatabase();
    TsDbDatabase* host = doc.hostDatabase();
    const auto* mgr = working ? TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(working).id())) : nullptr;
    ctx.hasWorkingDepMgr = mgr != nullptr;
    // The fields left at their defaults do no harm, because the rule refuses on a missing manager
    // before it reads them.
    if (mgr == nullptr)
        return ctx;
    ctx.workingIsHost = working == host;
    if (!ctx.workingIsHost && host != nullptr) {
        const auto* hostMgr = TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(host).id()));
        ctx.hostHasPartInstanceInvalidDecorator = hostMgr != nullptr && hostMgr->hasPartInstanceInvalidDecorator();
    }
    const int state = mgr->modelStateForCommands();
    ctx.modelStateForCommands = state;
    if (const auto* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(host).id()))) {
        const TsDbObjectId active = appl->activePart().id();
        ctx.activePartInOtherDb = !active.isNull() && active.database() != working;
    }
    // Captures the state by value, since the function is called after this one has returned.
    ctx.notAllowedText = [state](const char* cmdName) {
        std::string text;
        TsFwAppl::getNotAllowedInCurrentStateString(cmdName, text, state);
        return text;
    };
    return ctx;
}

bool FwModelStateVerification::verifyModelState(const char* cmdName, int stateMask, int& stateBit, std::string& refusal)
{
    const FwStateVerdict v = verifyFormwellCommand(cmdName, stateMask, currentContext(), fwResourceText);
    stateBit = v.stateBit;
    refusal = v.refusal;
    if (v.showAsError)
        CI_Msg::error(v.refusal.c_str());
    return v.allowed;
}
