/*
 * Reads, converts and checks thread pitch texts, which hold a count and series word in inches and
 * a length in millimetres. extractPitch does the reading for convert, for both forms of validation
 * and for setting the field from text. The field keeps the text in CI_String and the number in
 * mPitch, and asks for the units at each use.
 */
#include "feature/hole/CIPitch.h"

#include "feature/hole/CIThreadFieldUnits.h"

#include <qit/CI_Util.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Klvx::StandardThreads {

namespace {
// The cast is needed because isspace is undefined for negative char values.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

bool CIPitch::extractPitch(const std::string& text, int& count, double& value, std::string& series, bool inch)
{
    // Set before any return, so a text that does not read leaves -1, which validate relies on.
    count = -1;
    value = -1.0;
    series.clear();
    if (text.empty())
        return false;
    if (inch) {
        std::size_t i = 0;
        while (i < text.size() && space(text[i]))
            ++i;
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        // More than 9 digits cannot be a count (and would overflow).
        if (i == from || i - from > 9)
            return false;
        const int n = std::atoi(text.substr(from, i - from).c_str());
        if (n <= 0)
            return false;
        while (i < text.size() && space(text[i]))
            ++i;
        std::size_t end = i;
        // Takes one word and ignores what follows. "13 UNC" gives 13 and "UNC", and "13" alone
        // gives an empty series.
        while (end < text.size() && !space(text[end]))
            ++end;
        if (end - i > kMaxSeriesWord)
            return false;
        count = n;
        value = n;
        series = text.substr(i, end - i);
        return true;
    }
    const char* s = text.c_str();
    char* stop = nullptr;
    const double v = std::strtod(s, &stop);
    if (stop == s)
        return false;
    while (*stop != '\0' && space(*stop))
        ++stop;
    // Trailing spaces are allowed but "1.5 mm" is refused; isfinite stops the "inf" and "nan" that
    // strtod accepts.
    if (*stop != '\0' || !std::isfinite(v) || !(v > 1e-8))
        return false;
    value = v;
    const double n = 25.4 / v;
    // A pitch of 1.5 gives 16.93, cut to 16. One of 1.1e-8 gives about 2.3e9, beyond an int, so
    // the count is capped.
    count = n < 2147483647.0 ? static_cast<int>(n) : 2147483647;
    return true;
}

bool CIPitch::convert(std::string& text, bool inch)
{
    int count = 0;
    double value = 0;
    std::string series;
    if (!extractPitch(text, count, value, series, inch))
        return false;
    char buf[64];
    // inch tells the units the text is in now, not the target. The series word is dropped.
    if (inch)
        std::snprintf(buf, sizeof buf, "%g", 25.4 / count);
    else
        std::snprintf(buf, sizeof buf, "%d", count);
    text = buf;
    return true;
}

int CIPitch::validate(const std::string& text, bool inch)
{
    if (text.empty())
        return 0;
    int count = 0;
    double value = 0;
    std::string series;
    // The result can be ignored: an unread text leaves count and value at -1, which the tests
    // below refuse.
    extractPitch(text, count, value, series, inch);
    if (inch && (count < 1 || count > kMaxCount))
        return kCountOutOfRange;
    if (!(value > 1e-8) || value > kMaxPitch + 1e-8)
        return kPitchOutOfRange;
    return 0;
}

CIPitch::CIPitch(const char* name, const char* prompt, const char* initial, double pitch, const char* unitsField)
    : CI_String(name, prompt, initial, 20, 1), mPitch(pitch), mUnitsField(unitsField != nullptr ? unitsField : "")
{
}

bool CIPitch::inchunits() const { return inchUnits(*this, mUnitsField); }

bool CIPitch::getValueAs(double& value) const
{
    value = mPitch;
    return true;
}

bool CIPitch::getValueAs(CI_Str& text) const { return CI_String::getValueAs(text); }

bool CIPitch::setValueAs(double pitch)
{
    if (!std::isfinite(pitch) || !(pitch > 0.0))
        return false;
    std::string text;
    if (inchunits()) {
        const double count = 1.0 / pitch;
        // Tested before the cast, as converting a double beyond int's range is undefined. Each
        // refusal comes before mPitch is written.
        if (!(count < 2147483647.0))
            return false;
        text = std::to_string(static_cast<int>(count));
    } else if (!CI_Util::convertDoubleToString(pitch, text, 0, 0, -1, 0)) {
        return false;
    }
    mPitch = pitch;
    // Names the base setter, since the override would read the text back: for 0.05 in inches it
    // would put 20 into mPitch.
    return CI_String::setValueAs(CI_Str(text));
}

bool CIPitch::setValueAs(const CI_Str& text)
{
    int count = 0;
    // An unreadable text is still stored, with mPitch at -1 and no series; refusing it is left to
    // validate.
    extractPitch(text.str(), count, mPitch, mSeries, inchunits());
    return CI_String::setValueAs(text);
}

bool CIPitch::validate(const std::string& text, std::string& message) const
{
    // The pitch limits come before the string field's checks, which alone decide on an empty text.
    const int refusal = text.empty() ? 0 : validate(text, inchunits());
    if (refusal != 0) {
        message = threadMessage(static_cast<unsigned>(refusal));
        return false;
    }
    return CI_String::validate(text, message);
}

} // namespace Klvx::StandardThreads
