/*
 * Looks up a message text through the host's translation service and gives it back as an ordinary
 * string, empty on failure.
 */
#include "drawing/providers/FwTranslateMessage.h"

#include <tsdb/TsHeapOperators.h>
#include <tsrn/TsRnTransService.h>

namespace FwDataProviders {
std::string translateMessage(const char* expression)
{
    const auto* service = TsRnTransService::cast(tsrxServiceDictionary()->at(TsRnTransService::kServiceName));
    if (service == nullptr || expression == nullptr)
        return std::string();
    char* result = nullptr;
    char* extra = nullptr;
    const int status = service->translate(expression, -1, &result, &extra);
    std::string text = status == 0 && result != nullptr ? result : "";
    // Runs on failure too, and only after the text has been copied out.
    tsdbFree(result);
    tsdbFree(extra);
    return text;
}
} // namespace FwDataProviders
