/*
 * Turns the current clock time into one-line texts: the reentrant C functions write into a local
 * buffer, the trailing newline is cut, and a failed conversion gives an empty string without the
 * UTC suffix.
 */
#include "TsFwApplVersionInfo.h"

#include <ctime>

namespace {
std::string withoutNewline(const char* text)
{
    std::string s = text ? text : "";
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}
} // namespace

std::string TsFwApplVersionInfo::utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char buf[32] = {};
    if (!gmtime_r(&now, &utc) || !asctime_r(&utc, buf))
        return std::string();
    return withoutNewline(buf) + " (UTC)";
}

std::string TsFwApplVersionInfo::localStamp()
{
    const std::time_t now = std::time(nullptr);
    char buf[32] = {};
    return ctime_r(&now, buf) ? withoutNewline(buf) : std::string();
}
