/*
 * Asks accept-or-keyword questions on the command line and turns lengths and angles into text. The
 * prompt loop repeats until it has an answer, a cancel or no input left, and leaves its label in a
 * process-wide string for later callers. Both converters empty the output first, so a failed
 * conversion leaves no old text behind.
 */
#include <qit/CI_Util.h>

#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
std::string gLastLabel;

bool isLeadOf(const std::string& answer, const std::string& keyword)
{
    // An empty answer leads nothing, and the size test keeps the index below within the keyword.
    if (answer.empty() || answer.size() > keyword.size())
        return false;
    for (std::size_t i = 0; i < answer.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(answer[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}
} // namespace

CI_Util::Answer CI_Util::labelAcceptPrompt(const char* label, const char* prompt, const char* keyword)
{
    gLastLabel = label != nullptr ? label : "";
    const std::string key = keyword != nullptr ? keyword : "";
    const std::string text = "\n" + gLastLabel + ": " + (prompt != nullptr ? prompt : "") + " [" + key + "] <Accept>: ";
    for (;;) {
        char answer[133] = {};
        tsedInitGet(TSRSG_OTHER, key.c_str());
        const int rc = tsedGetKword(text.c_str(), answer);
        if (rc == TSRT_NONE)
            return kAccepted;
        // An error ends the loop only when the input has run out; otherwise it falls through and
        // the prompt is repeated.
        if (rc == TSRT_CANCEL || (rc == TSRT_ERROR && TsRnInput::instance().exhausted()))
            return kCancelled;
        // Tested before Accept, so a shared lead goes to the keyword: with keyword "All", "a"
        // gives kKeyword while "ac" accepts.
        if ((rc == TSRT_NORM || rc == TSRT_KWORD) && isLeadOf(answer, key))
            return kKeyword;
        // The prompt offers <Accept> as its default; typing the word is the same answer.
        if (rc == TSRT_NORM && isLeadOf(answer, "Accept"))
            return kAccepted;
        tsutPrintf("\nInvalid option keyword.");
    }
}

const std::string& CI_Util::lastLabel() { return gLastLabel; }

bool CI_Util::convertDoubleToString(double value, std::string& out, int unit, int, int prec, int)
{
    out.clear();
    char text[128] = {};
    if (!std::isfinite(value) || tsutRToS(value, unit <= 0 ? -1 : unit, prec, text) != TSRT_NORM)
        return false;
    out = text;
    return true;
}

bool CI_Util::ConvertRadiansToString(double value, std::string& out, int prec, int unit)
{
    out.clear();
    if (!std::isfinite(value))
        return false;
    // Written as the angle's size: the base angle and direction of the drawing do not apply.
    char text[128] = {};
    const int u = unit < 0 ? 0 : unit;
    if (u == 0) {
        const int p = prec < 0 ? 4 : std::min(prec, 8);
        // The angle is not wrapped to one turn: 3 pi with precision 1 gives "540.0".
        std::snprintf(text, sizeof text, "%.*f", p, value * 180.0 / M_PI);
    } else if (tsutAngToS(value, u, prec, text) != TSRT_NORM) {
        return false;
    }
    out = text;
    return true;
}
