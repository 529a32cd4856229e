/*
 * Translates a fixed set of message expressions and enters the service that does so in the service
 * dictionary.
 */
#include "TsRnTransService.h"

#include <tsdb/TsHeapOperators.h>
#include <tsdb/TsRxClass.h>

#include <algorithm>
#include <cstring>
#include <string>

TSRX_NO_CONS_DEFINE_MEMBERS(TsRnTransService, TsRxService);

namespace {

struct Message {
    const char* expression;
    const char* text;
};

// The message file's entries the product's notes quote.
constexpr Message kMessages[] = {
    {"(gefmsg gefscrnt 1140)", "Countersink"},   {"(gefmsg gefscrnt 1141)", "Counterbore"},
    {"(gefmsg gefscrnt 1170)", "Through"},       {"(gefmsg gefscrnt 1200)", "Tapped blind"},
    {"(gefmsg gefscrnt 2160)", "Tapped through"}, {"(gefmsg Gefanvgr 800)", "Blind"},
};

// Longer expressions than this are not messages.
constexpr std::size_t kMaxExpression = 256;

// A negative length copies the whole text, any other cuts it: "Countersink" with 7 gives
// "Counter". The terminator comes on top of length, and a failed allocation gives null.
char* copyOut(const std::string& text, int length)
{
    const std::size_t n = length < 0 ? text.size() : std::min(text.size(), static_cast<std::size_t>(length));
    auto* buffer = static_cast<char*>(tsdbMalloc(n + 1));
    if (buffer != nullptr) {
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return buffer;
}

} // namespace

int TsRnTransService::translate(const char* expression, int resultLength, char** result, char** extra) const
{
    // Cleared before the checks, so each refusal leaves null in the outputs that were passed.
    if (result != nullptr)
        *result = nullptr;
    if (extra != nullptr)
        *extra = nullptr;
    if (expression == nullptr || result == nullptr || extra == nullptr ||
        std::strlen(expression) > kMaxExpression)
        return -1;
    // The match is exact, including case and spaces.
    for (const Message& m : kMessages)
        if (std::strcmp(m.expression, expression) == 0) {
            *result = copyOut(m.text, resultLength);
            *extra = copyOut(std::string(), -1);
            return 0;
        }
    return -1;
}

TsRnTransService* tsrnTransService()
{
    static TsRnTransService* service = new TsRnTransService; // lives as long as the process
    // Checked on each call, so a removed entry is put back, while another object under that name
    // stays.
    if (tsrxServiceDictionary()->at(TsRnTransService::kServiceName) == nullptr)
        tsrxServiceDictionary()->atPut(TsRnTransService::kServiceName, service);
    return service;
}

namespace {
// Initializing this constant registers the service at load, before anyone calls
// tsrnTransService().
const bool gTransServiceRegistered = (tsrnTransService(), true);
}
