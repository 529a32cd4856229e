/*
 * Reads numbers as people type them: decimals, fractions and mixed numbers, with an optional sign.
 * parse() trims the text, takes off one sign and tries the forms in turn; the readers it calls
 * accept unsigned text only, and only when all of it fits the form. Text that is no number is kept
 * and compared as text. MPreciseAngle drops a trailing mark and uses the same parser.
 */
#include "MPreciseDbl.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Digits only, at least one.
bool readUnsigned(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // A long enough run of digits overflows to infinity, which the finite check refuses.
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

// A decimal number without sign: digits, an optional fraction and exponent.
bool readDecimal(const std::string& s, double& out)
{
    if (s.empty() || s[0] == '+' || s[0] == '-')
        return false;
    bool digit = false;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, digit = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, digit = true;
    }
    // ".5" and "5." pass, a lone "." does not.
    if (!digit)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const std::size_t digits = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j == digits)
            return false;
        i = j;
    }
    // strtod alone would read "12x" as 12, so the whole text has to fit the form before it is
    // converted.
    if (i != s.size())
        return false;
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

// n/d with a non-zero denominator.
bool readFraction(const std::string& s, double& out)
{
    const std::size_t slash = s.find('/');
    double n = 0, d = 0;
    if (slash == std::string::npos || !readUnsigned(s.substr(0, slash), n) || !readUnsigned(s.substr(slash + 1), d) ||
        d == 0.0)
        return false;
    out = n / d;
    return true;
}

} // namespace

MPreciseDbl::MPreciseDbl(double value) : mValue(value), mNumber(std::isfinite(value))
{
    // Infinity and NaN are stored as 0 and marked as no number.
    if (!mNumber)
        mValue = 0.0;
}

MPreciseDbl::MPreciseDbl(const std::string& text) : mText(text) { mNumber = parse(text, mValue); }

bool MPreciseDbl::parse(const std::string& text, double& out)
{
    std::string s = trimmed(text);
    double sign = 1.0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        sign = s[0] == '-' ? -1.0 : 1.0;
        s.erase(0, 1);
    }
    double v = 0.0;
    if (readDecimal(s, v) || readFraction(s, v)) {
        out = sign * v;
        return true;
    }
    // A mixed number: whole part, then a dash or blanks, then a fraction.
    const std::size_t cut = s.find_first_of("- ");
    if (cut == std::string::npos)
        return false;
    std::size_t rest = cut;
    while (rest < s.size() && s[rest] == ' ')
        ++rest;
    // "1 -1/2" is refused, while "1 1/2" and "1-1/2" both give 1.5.
    if (rest < s.size() && s[rest] == '-' && s[cut] == ' ')
        return false;
    if (s[cut] == '-')
        rest = cut + 1;
    double whole = 0.0, part = 0.0;
    if (!readUnsigned(s.substr(0, cut), whole) || !readFraction(s.substr(rest), part))
        return false;
    // The sign covers the whole sum: "-1-1/2" gives -1.5, not -0.5. A failed parse leaves out
    // unwritten.
    out = sign * (whole + part);
    return true;
}

std::string MPreciseDbl::getValue() const
{
    if (!mNumber)
        return mText;
    char buf[64];
    // Gives the shortest text that reads back as the same double. to_chars adds no terminator, so
    // r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, mValue);
    return std::string(buf, r.ptr);
}

bool MPreciseDbl::operator==(const MPreciseDbl& other) const
{
    if (mNumber != other.mNumber)
        return false;
    // "1 1/2" equals "1.5", since numbers compare by value, exactly and without a tolerance.
    return mNumber ? mValue == other.mValue : trimmed(mText) == trimmed(other.mText);
}

MPreciseAngle::MPreciseAngle(const std::string& text)
{
    mText = text;
    std::string s = trimmed(text);
    // One mark is dropped, so "45d" gives 45 and "45dd" is no number. mText keeps the text as
    // typed.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\xC2\xB0") == 0)
        s.resize(s.size() - 2);
    else if (!s.empty() && (s.back() == 'd' || s.back() == 'D'))
        s.pop_back();
    mNumber = parse(s, mValue);
}
