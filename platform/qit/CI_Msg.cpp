#include "CI_Msg.h"

#include <tsrn/TsUtil.h>

void CI_Msg::error(const char* text) { tsutPrintf("\nError: %s\n", text ? text : ""); }
void CI_Msg::warning(const char* text) { tsutPrintf("\nWarning: %s\n", text ? text : ""); }
void CI_Msg::info(const char* text) { tsutPrintf("\n%s\n", text ? text : ""); }
void CI_Msg::message(const char* text) { tsutPrintf("%s", text ? text : ""); }
