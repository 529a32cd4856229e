#include "CI_Msg.h"

#include <tsrn/TsUtil.h>

namespace {
// Line breaks that open a message go before the prefix, which starts the line the
// text is on.
void prefixed(const char* prefix, const char* text)
{
    const char* body = text ? text : "";
    while (*body == '\n')
        ++body;
    tsutPrintf("\n%s%s\n", prefix, body);
}
} // namespace

void CI_Msg::error(const char* text) { prefixed("Error: ", text); }
void CI_Msg::warning(const char* text) { prefixed("Warning: ", text); }
void CI_Msg::info(const char* text) { tsutPrintf("\n%s\n", text ? text : ""); }
void CI_Msg::message(const char* text) { tsutPrintf("%s", text ? text : ""); }
