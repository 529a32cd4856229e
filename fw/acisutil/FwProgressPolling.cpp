/*
 * Counts the kernel's progress calls for the current document and turns a user break into the
 * kernel's interrupt code. The poll leaves that code in the kernel's warning list, and
 * endProgressPolling searches the list for it, so the two functions share no flag of their own.
 */
#include "acisutil/FwProgressPolling.h"
#include "app/TsFwDocInfo.h"
#include "app/msgfile/MessageFile.h"

#include <gkrbridge/gkrbridge.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

namespace FwAcisUtil {

namespace {
constexpr int kInterrupt = 12;
constexpr unsigned kCallsPerCheck = 16;
} // namespace

void beginProgressPolling() { api_register_progress_polling_callback(&pollUserBreak); }

outcome endProgressPolling()
{
    api_remove_progress_polling_callback(&pollUserBreak);
    const std::vector<err_mess_type>& warnings = get_warnings();
    const bool broken = std::find(warnings.begin(), warnings.end(), message_code(kInterrupt)) != warnings.end();
    return outcome(broken ? message_code(kInterrupt) : 0);
}

int pollUserBreak()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (!info)
        return 0;
    TsFwStaticData& data = info->staticData();
    // The count is kept per document: a stored 14 becomes 15 and returns, a stored 15 becomes 16,
    // resets to 0 and asks the host.
    const unsigned calls = data.progressPollRate() + 1u;
    if (calls < kCallsPerCheck) {
        data.setProgressPollRate(static_cast<unsigned char>(calls));
        return 0;
    }
    data.setProgressPollRate(0);
    if (!tsedUsrBrk())
        return 0;
    if (const char* text = getMessageText(226, 1))
        tsutPrintf("%s", text);
    // The warning goes first, since sys_error may not return here and endProgressPolling finds the
    // break only through the warning.
    sys_warning(message_code(kInterrupt));
    sys_error(message_code(kInterrupt));
    return 1;
}

} // namespace FwAcisUtil
