/*
 * Gives extension modules their C-style helpers: formatted output, linked lists of typed values,
 * wildcard matching, and conversion of lengths and angles to text and back. The list functions
 * share one table, kindOf, which decides what a type code holds and so what is read, copied and
 * freed. The number functions share small private formatters and parsers; a formatter returns an
 * empty string when a value cannot be shown, and the public function turns that into TSRT_ERROR. A
 * negative unit or precision means the current system variable is used.
 */
#include <tsrn/TsUtil.h>
#include <tsrn/TsUtilAngleSize.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int tsutPrintf(const char* format, ...)
{
    if (format == nullptr)
        return 0;
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    // The first vsnprintf only measures and uses up ap, so the second pass needs its own copy.
    // Both must be ended on every path.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return 0;
    }
    // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
    // again before the text goes out.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), format, ap2);
    va_end(ap2);
    buf.resize(static_cast<size_t>(n));
    TsRnOutput::instance().write(buf);
    return n;
}

char* tsutNewString(const char* text)
{
    // Null becomes an empty string, so the result can be stored and freed like any other. The
    // memory comes from malloc and must be released with free, as tsutRelRb does.
    if (text == nullptr)
        text = "";
    const size_t n = std::strlen(text) + 1;
    char* s = static_cast<char*>(std::malloc(n));
    std::memcpy(s, text, n);
    return s;
}

resbuf* tsutNewRb(int type)
{
    // Zeroed memory gives a null rbnext, so a fresh node is already a complete list of one.
    resbuf* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    rb->restype = static_cast<short>(type);
    return rb;
}

namespace {
// kUnknown: a type no value can be read for, so a caller's argument list cannot go on.
enum ValueKind { kNone, kString, kReal, kShort, kLong, kPoint, kName, kBinary, kUnknown };

// Building, copying and freeing all rely on this mapping. A code moved to or from kString or
// kBinary changes who owns the value: tsutRelRb frees the pointer of exactly those two kinds, so
// they must hold malloc memory.
ValueKind kindOf(int t)
{
    switch (t) {
    case TSRT_STR: return kString;
    case TSRT_REAL:
    case TSRT_ANGLE:
    case TSRT_ORINT: return kReal;
    case TSRT_SHORT: return kShort;
    case TSRT_LONG: return kLong;
    case TSRT_POINT:
    case TSRT_3DPOINT: return kPoint;
    case TSRT_ENAME:
    case TSRT_PICKS: return kName;
    case TSRT_LB:
    case TSRT_LE:
    case TSRT_NIL:
    case TSRT_T:
    case TSRT_VOID:
    case TSRT_DOTE:
    case TSRT_NONE:
    case TSRT_NORM: return kNone;
    default: break;
    }
    // DXF group codes.
    if ((t >= 0 && t <= 9) || (t >= 100 && t <= 102) || t == 105 || (t >= 300 && t <= 369) ||
        (t >= 390 && t <= 399) || (t >= 410 && t <= 419) || (t >= 430 && t <= 439) || (t >= 470 && t <= 481) ||
        t == 999 || (t >= 1000 && t <= 1009))
        return t == 1004 || (t >= 310 && t <= 319) ? kBinary : kString;
    if ((t >= 10 && t <= 39) || (t >= 110 && t <= 139) || (t >= 210 && t <= 239) || (t >= 1010 && t <= 1039))
        return kPoint;
    if ((t >= 40 && t <= 59) || (t >= 140 && t <= 149) || (t >= 460 && t <= 469) || (t >= 1040 && t <= 1042))
        return kReal;
    if ((t >= 60 && t <= 79) || (t >= 170 && t <= 179) || (t >= 270 && t <= 289) || (t >= 370 && t <= 389) ||
        (t >= 400 && t <= 409) || t == 1070)
        return kShort;
    if ((t >= 90 && t <= 99) || (t >= 420 && t <= 429) || (t >= 440 && t <= 459) || t == 1071)
        return kLong;
    if (t == -1 || t == -2)
        return kName;
    // tsutBuildListV gives up on such a code, while tsutCopyRb and tsutRelRb treat its value as
    // plain data without owned memory.
    return kUnknown;
}
} // namespace

int tsutRelRb(resbuf* rb)
{
    while (rb) {
        // Read before the node is freed. A null list is accepted and does nothing.
        resbuf* next = rb->rbnext;
        const ValueKind k = kindOf(rb->restype);
        if (k == kString)
            std::free(rb->resval.rstring);
        else if (k == kBinary)
            std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
    return TSRT_NORM;
}

resbuf* tsutBuildList(int type, ...)
{
    va_list ap;
    va_start(ap, type);
    resbuf* list = tsutBuildListV(type, ap);
    va_end(ap);
    return list;
}

// The arguments alternate between a type code and its value, and 0 ends the list: TSRT_REAL, 2.5,
// TSRT_STR, "x", 0 makes two nodes. Codes of kind kNone take no value, so the next argument is the
// next type. Since 0 is the end mark, a node of group code 0 cannot be made this way. The caller
// owns the list and frees it with tsutRelRb; ap stays the caller's to end.
resbuf* tsutBuildListV(int type, va_list ap)
{
    resbuf *head = nullptr, *tail = nullptr;
    while (type != 0) {
        const ValueKind kind = kindOf(type);
        // Without a known kind the size of the next argument is unknown too, so reading on would
        // misinterpret the rest. The nodes made so far are freed and the caller gets null.
        if (kind == kUnknown) {
            tsutRelRb(head);
            return nullptr;
        }
        resbuf* rb = tsutNewRb(type);
        switch (kind) {
        case kString: rb->resval.rstring = tsutNewString(va_arg(ap, const char*)); break;
        case kBinary: {
            const char* s = va_arg(ap, const char*);
            // The length is that of the text up to its first zero byte.
            rb->resval.rbinary.clen = static_cast<long>(std::strlen(s));
            rb->resval.rbinary.buf = tsutNewString(s);
            break;
        }
        // The argument must really be a double; a plain 1 instead of 1.0 would be read wrongly.
        case kReal: rb->resval.rreal = va_arg(ap, double); break;
        // A short passed through an ellipsis arrives as an int, so it is read as one and narrowed.
        case kShort: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
        // Read as int although the field is wider, so callers must pass an int and not a long.
        case kLong: rb->resval.rlong = va_arg(ap, int); break;
        case kPoint: {
            const double* p = va_arg(ap, const double*);
            rb->resval.rpoint[0] = p[0];
            rb->resval.rpoint[1] = p[1];
            // Only TSRT_POINT may come with two coordinates; for every other point code the
            // caller's array must hold three.
            rb->resval.rpoint[2] = type == TSRT_POINT ? 0.0 : p[2];
            break;
        }
        case kName: {
            const std::intptr_t* n = va_arg(ap, const std::intptr_t*);
            rb->resval.rlname[0] = n[0];
            rb->resval.rlname[1] = n[1];
            break;
        }
        case kNone:
        case kUnknown: break;
        }
        if (head == nullptr)
            head = rb;
        else
            tail->rbnext = rb;
        tail = rb;
        type = va_arg(ap, int);
    }
    return head;
}

resbuf* tsutCopyRb(const resbuf* rb)
{
    resbuf *head = nullptr, *tail = nullptr;
    for (; rb; rb = rb->rbnext) {
        resbuf* c = tsutNewRb(rb->restype);
        // Copies the whole value, pointers included. Strings and binary buffers are then replaced
        // by copies of their own, so both lists can be freed independently.
        c->resval = rb->resval;
        const ValueKind k = kindOf(rb->restype);
        if (k == kString)
            c->resval.rstring = tsutNewString(rb->resval.rstring);
        else if (k == kBinary) {
            const long n = rb->resval.rbinary.clen;
            // One byte extra keeps the buffer zero-terminated, as it is when tsutBuildListV makes
            // it. The stored length does not count that byte.
            c->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
            if (n > 0)
                std::memcpy(c->resval.rbinary.buf, rb->resval.rbinary.buf, static_cast<size_t>(n));
            c->resval.rbinary.buf[n] = '\0';
        }
        if (head == nullptr)
            head = c;
        else
            tail->rbnext = c;
        tail = c;
    }
    return head;
}

// ---- wildcards ----

namespace {

// The cast to unsigned char is required because toupper is undefined for negative values, which a
// plain char can hold.
char fold(char c, bool ic) { return ic ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c; }

// Compares one pattern, without commas or a leading ~, against the whole string. Each turn of the
// loop consumes one pattern element and one character; only * branches, by recursion.
bool matchOne(const char* s, const char* p, bool ic)
{
    for (;;) {
        if (*p == '\0')
            return *s == '\0';
        switch (*p) {
        case '*':
            // Tries the rest of the pattern at each remaining position, the end of the string
            // included, so * also matches nothing. For "ab12" and "a*2" it tries "b12", "12" and
            // then "2", which fits. Several stars nest these searches, so their cost multiplies.
            for (const char* t = s;; ++t) {
                if (matchOne(t, p + 1, ic))
                    return true;
                if (*t == '\0')
                    return false;
            }
        case '?':
            if (*s == '\0')
                return false;
            break;
        case '#':
            // Needs no test for the end of the string, since the terminator is not a digit; the
            // same holds for letters below.
            if (!std::isdigit(static_cast<unsigned char>(*s)))
                return false;
            break;
        case '@':
            if (!std::isalpha(static_cast<unsigned char>(*s)))
                return false;
            break;
        case '.':
            // The end has to be tested here, because the terminator is not alphanumeric and would
            // otherwise pass.
            if (*s == '\0' || std::isalnum(static_cast<unsigned char>(*s)))
                return false;
            break;
        case '[': {
            if (*s == '\0')
                return false;
            const char* q = p + 1;
            bool negate = false;
            if (*q == '~') {
                negate = true;
                ++q;
            }
            bool found = false;
            while (*q && *q != ']') {
                // A dash makes a range only with a character on both sides, so in [a-] it stands
                // for itself.
                if (q[1] == '-' && q[2] && q[2] != ']') {
                    if (fold(*s, ic) >= fold(q[0], ic) && fold(*s, ic) <= fold(q[2], ic))
                        found = true;
                    q += 3;
                } else {
                    if (fold(*s, ic) == fold(*q, ic))
                        found = true;
                    ++q;
                }
            }
            if (*q != ']')
                return false;   // unterminated class never matches
            // Refuses a character missing from a plain class or present in a negated one: for
            // [~0-9] and '5' both flags are true, so there is no match. An empty class [] matches
            // nothing.
            if (found == negate)
                return false;
            // Left on the closing bracket; the shared step below moves past it.
            p = q;
            break;
        }
        case '`':
            // The character after the backquote is taken literally, so `* matches only a star. A
            // backquote at the very end of a pattern matches nothing.
            if (p[1] == '\0' || fold(*s, ic) != fold(p[1], ic))
                return false;
            ++p;
            break;
        default:
            if (fold(*s, ic) != fold(*p, ic))
                return false;
        }
        // Reached only when *s was a real character, because each case above refuses the
        // terminator; otherwise this would run past the end of the string.
        ++s;
        ++p;
    }
}

} // namespace

// Returns TSRT_NORM as soon as one of the comma-separated patterns accepts the string, and
// TSRT_ERROR when none does or an argument is null. A negated pattern is one more alternative, not
// a veto: "AB" fails "~A*" but still matches "~A*,AB".
int tsutWcMatchEx(const char* string, const char* pattern, bool ignoreCase)
{
    if (string == nullptr || pattern == nullptr)
        return TSRT_ERROR;
    // Split the pattern at unescaped commas; a leading ~ negates that pattern.
    std::string cur;
    std::vector<std::string> parts;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '`' && p[1]) {
            // The backquote is kept along with its character, because matchOne has to see the
            // escape as well. This also keeps an escaped comma from splitting the pattern.
            cur += *p;
            cur += *++p;
        } else if (*p == ',') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    // The last part has no comma after it. An empty part, as after a trailing comma, matches only
    // the empty string.
    parts.push_back(cur);
    for (const std::string& part : parts) {
        if (!part.empty() && part[0] == '~') {
            if (!matchOne(string, part.c_str() + 1, ignoreCase))
                return TSRT_NORM;
        } else if (matchOne(string, part.c_str(), ignoreCase)) {
            return TSRT_NORM;
        }
    }
    return TSRT_ERROR;
}

int tsutWcMatch(const char* string, const char* pattern) { return tsutWcMatchEx(string, pattern, false); }

// ---- units ----

namespace {

constexpr double kPi = 3.14159265358979323846;

int linearUnits(int unit) { return unit < 0 ? TsRnSysVars::instance().getInt("LUNITS", 2) : unit; }

// Texts of numbers are at most this long (the callers' buffers hold 64 bytes).
constexpr int kNumberTextSize = 64;

// Empty when the value's text would not fit: a cut-off number reads as another value.
std::string fixed(double v, int prec)
{
    char buf[kNumberTextSize];
    // snprintf returns the length the full text would need, so 1e300, with its 301 digits, is
    // recognised as too long and not cut.
    const int n = std::snprintf(buf, sizeof buf, "%.*f", prec, v);
    return n > 0 && n < kNumberTextSize ? std::string(buf) : std::string();
}

// The text into a caller's buffer of kNumberTextSize; false when empty or too long.
bool putText(const std::string& s, char* str)
{
    if (s.empty() || s.size() >= static_cast<size_t>(kNumberTextSize))
        return false;
    std::snprintf(str, kNumberTextSize, "%s", s.c_str());
    return true;
}


std::string fraction(double v, int prec)
{
    // Nearest fraction with denominator 2^prec.
    const bool neg = v < 0;
    v = std::fabs(v);
    // With prec 4 the denominator is 16. For 2.375 the whole is 2 and the numerator 6, which the
    // loop below halves to 3/8, giving "2 3/8".
    const long den = 1L << std::min(prec, 8);
    long whole = static_cast<long>(std::floor(v));
    long num = std::lround((v - whole) * den);
    // Rounding can fill the fraction: 2.99 in sixteenths gives 16/16, which must become 3.
    if (num == den) {
        ++whole;
        num = 0;
    }
    long d = den;
    while (num > 0 && num % 2 == 0) {
        num /= 2;
        d /= 2;
    }
    std::string s = neg ? "-" : "";
    if (num == 0)
        return s + std::to_string(whole);
    if (whole != 0)
        s += std::to_string(whole) + " ";
    return s + std::to_string(num) + "/" + std::to_string(d);
}

bool parseFraction(const std::string& t, double& v)
{
    // "a/b", "w a/b" or "w-a/b"
    size_t slash = t.find('/');
    if (slash == std::string::npos)
        return false;
    std::string whole, frac = t;
    // The search starts at 1 so that a leading minus is not taken for the separator. "1-3/4"
    // splits into 1 and 3/4, while "-3/4" has no whole part and keeps its sign in the numerator.
    size_t sep = t.find_first_of(" -", 1);
    if (sep != std::string::npos && sep < slash) {
        whole = t.substr(0, sep);
        frac = t.substr(sep + 1);
        slash = frac.find('/');
    }
    char* e1;
    char* e2;
    const std::string ns = frac.substr(0, slash), ds = frac.substr(slash + 1);
    const double n = std::strtod(ns.c_str(), &e1);
    const double d = std::strtod(ds.c_str(), &e2);
    if (*e1 != '\0' || *e2 != '\0' || ns.empty() || ds.empty() || d == 0.0)
        return false;
    double w = 0.0;
    if (!whole.empty()) {
        char* e3;
        w = std::strtod(whole.c_str(), &e3);
        if (*e3 != '\0')
            return false;
    }
    // The fraction extends the whole away from zero, so "-1 3/4" gives -1.75. The text's own sign
    // is checked as well because in "-0 3/4" the whole is not below zero, yet the result must be
    // -0.75.
    v = w < 0 || (!whole.empty() && whole[0] == '-') ? w - n / d : w + n / d;
    return true;
}

bool parseNumber(const std::string& t, double& v)
{
    if (t.empty())
        return false;
    char* e;
    v = std::strtod(t.c_str(), &e);
    // strtod also accepts infinity and nan, which are refused here. Text it reads only in part,
    // such as "1/2", gets its chance as a fraction.
    if (*e == '\0' && std::isfinite(v))
        return true;
    return parseFraction(t, v);
}

} // namespace

// Writes at most 64 bytes to str, terminator included, so the caller's buffer must hold that many.
// On TSRT_ERROR str is left untouched.
int tsutRToS(double value, int unit, int prec, char* str)
{
    if (str == nullptr || !std::isfinite(value))
        return TSRT_ERROR;
    unit = linearUnits(unit);
    // Feet and fractions count in whole numbers: beyond this they cannot be shown.
    if (unit >= 3 && std::fabs(value) >= 1e15)
        return TSRT_ERROR;
    if (prec < 0)
        prec = TsRnSysVars::instance().getInt("LUPREC", 4);
    // The upper limit agrees with fraction, whose finest denominator is 2^8 or 256.
    prec = std::min(std::max(prec, 0), 8);
    std::string s;
    switch (unit) {
    case 1: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", prec, value);
        s = buf;
        break;
    }
    case 2: s = fixed(value, prec); break;
    case 3: {   // feet and decimal inches
        const bool neg = value < 0;
        const double v = std::fabs(value);
        long feet = static_cast<long>(std::floor(v / 12.0));
        double inches = v - feet * 12.0;
        std::string in = fixed(inches, prec);
        // The check runs on the rounded text, not on the value: 23.999 with two decimals is 1 foot
        // and 11.999 inches, which prints as 12.00 and has to become 2'-0.00".
        if (std::strtod(in.c_str(), nullptr) >= 12.0) {
            ++feet;
            in = fixed(0.0, prec);
        }
        s = std::string(neg ? "-" : "") + std::to_string(feet) + "'-" + in + "\"";
        break;
    }
    case 4: {   // feet and fractional inches
        const bool neg = value < 0;
        const double v = std::fabs(value);
        long feet = static_cast<long>(std::floor(v / 12.0));
        double inches = v - feet * 12.0;
        std::string in = fraction(inches, prec);
        // The same carry for fractions: 23.99 in sixteenths leaves 11.99 inches, which rounds to
        // "12" and turns into 2'-0".
        if (in == "12") {
            ++feet;
            in = "0";
        }
        s = std::string(neg ? "-" : "") + std::to_string(feet) + "'-" + in + "\"";
        break;
    }
    case 5: s = fraction(value, prec); break;
    default: return TSRT_ERROR;
    }
    return putText(s, str) ? TSRT_NORM : TSRT_ERROR;
}

int tsutDistof(const char* str, int unit, double* result)
{
    if (str == nullptr || result == nullptr)
        return TSRT_ERROR;
    std::string t = str;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.erase(t.begin());
    unit = linearUnits(unit);
    double v;
    // Feet and inches are understood in every unit: 2'6", 2'-6", 2', 6".
    const size_t q = t.find('\'');
    // For 2'-6" the feet are 2, the dash after the foot mark is dropped as a separator, and the
    // inches are 6, giving 30. After a foot mark the rest must be empty or end with an inch mark,
    // so 2'6 is refused. Inches count in the direction of negative feet: -2'6" gives -30.
    if (q != std::string::npos || (!t.empty() && t.back() == '"')) {
        double feet = 0.0, inches = 0.0;
        std::string rest = t;
        if (q != std::string::npos) {
            if (!parseNumber(t.substr(0, q), feet))
                return TSRT_ERROR;
            rest = t.substr(q + 1);
            if (!rest.empty() && rest[0] == '-')
                rest.erase(rest.begin());
        }
        if (!rest.empty()) {
            if (rest.back() != '"')
                return TSRT_ERROR;
            rest.pop_back();
            if (!parseNumber(rest, inches))
                return TSRT_ERROR;
        }
        *result = feet < 0 ? feet * 12.0 - inches : feet * 12.0 + inches;
        return TSRT_NORM;
    }
    if (!parseNumber(t, v))
        return TSRT_ERROR;
    *result = v;
    return TSRT_NORM;
}

namespace {

// Degrees, minutes and seconds of an angle of 0 or more (degrees), as AUPREC asks.
std::string degreesMinutesSeconds(double deg, int prec)
{
    if (deg < 0)
        return "-" + degreesMinutesSeconds(-deg, prec);
    long d = static_cast<long>(std::floor(deg));
    double minutes = (deg - d) * 60.0;
    long m = static_cast<long>(std::floor(minutes));
    double sec = (minutes - m) * 60.0;
    char buf[kNumberTextSize];
    // For 45.5125 degrees precision 0 gives 46d, 1 and 2 give 45d31', and 3 and 4 give 45d30'45".
    // Each step above 4 adds one decimal to the seconds.
    if (prec == 0)
        std::snprintf(buf, sizeof buf, "%ldd", std::lround(deg));
    else if (prec <= 2)
        std::snprintf(buf, sizeof buf, "%ldd%ld'", d, std::lround(minutes));
    else
        std::snprintf(buf, sizeof buf, "%ldd%ld'%.*f\"", d, m, std::max(prec - 4, 0), sec);
    return buf;
}

// A direction (radians, 0 to 2 pi from east counter-clockwise) as a bearing:
// N or S, the angle off that axis, E or W.
std::string bearing(double a, int prec)
{
    const double deg = a * 180.0 / kPi;
    const char* ns = deg <= 180.0 ? "N" : "S";
    const char* ew = deg <= 90.0 || deg >= 270.0 ? "E" : "W";
    // The angle is measured from the nearer of north (90) and south (270): 135 degrees gives N45dW
    // and 225 gives S45dW.
    const double off = deg <= 180.0 ? std::fabs(90.0 - deg) : std::fabs(270.0 - deg);
    // On an axis the bearing is a single letter. The tolerance absorbs what converting from
    // radians leaves over.
    if (off < 1e-12)
        return ns;
    if (std::fabs(off - 90.0) < 1e-12)
        return ew;
    return std::string(ns) + degreesMinutesSeconds(off, prec) + ew;
}

// An angle in the unit (0 to 4), 4 as a bearing when `direction`, else in
// degrees, minutes and seconds. Empty when the unit is none of them.
std::string angleText(double a, int unit, int prec, bool direction)
{
    switch (unit) {
    case 0: return fixed(a * 180.0 / kPi, prec);
    // The bound keeps the whole degrees within a long and the text within its buffer. Larger
    // angles give an empty text, which the callers report as TSRT_ERROR.
    case 1: return std::fabs(a) * 180.0 / kPi < 1e15 ? degreesMinutesSeconds(a * 180.0 / kPi, prec) : std::string();
    case 2: {
        // A full circle has 400 of these units, so pi/2 gives 100 followed by g.
        const std::string g = fixed(a * 200.0 / kPi, prec);
        return g.empty() ? g : g + "g";
    }
    case 3: {
        const std::string r = fixed(a, prec);
        return r.empty() ? r : r + "r";
    }
    case 4:
        if (direction)
            return bearing(a, prec);
        return std::fabs(a) * 180.0 / kPi < 1e15 ? degreesMinutesSeconds(a * 180.0 / kPi, prec) : std::string();
    default: return std::string();
    }
}

// Degrees, minutes and seconds ("45d30'15\"", "45d", "30'"); false for anything else.
bool parseDegreesMinutesSeconds(const std::string& t, double& deg)
{
    double d = 0, m = 0, s = 0;
    std::string rest = t;
    size_t p = rest.find('d');
    if (p != std::string::npos) {
        if (!parseNumber(rest.substr(0, p), d))
            return false;
        rest = rest.substr(p + 1);
    }
    p = rest.find('\'');
    if (p != std::string::npos) {
        if (!parseNumber(rest.substr(0, p), m))
            return false;
        rest = rest.substr(p + 1);
    }
    // Whatever is left after the degree and minute marks has to be seconds with their closing
    // mark; a bare trailing number is refused.
    if (!rest.empty()) {
        if (rest.back() != '"' || !parseNumber(rest.substr(0, rest.size() - 1), s))
            return false;
    }
    deg = d + m / 60.0 + s / 3600.0;
    return std::isfinite(deg);
}

// A bearing ("N45d30'E", "S10dW", "N", "E") as a direction from east, radians.
bool parseBearing(const std::string& t, double& a)
{
    const auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    if (t.size() == 1) {
        const char c = up(t[0]);
        // The -1 marks a letter that is no direction and makes the return below false.
        const double deg = c == 'E' ? 0 : c == 'N' ? 90 : c == 'W' ? 180 : c == 'S' ? 270 : -1;
        a = deg * kPi / 180.0;
        return deg >= 0;
    }
    if (t.size() < 3)
        return false;
    const char ns = up(t.front()), ew = up(t.back());
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return false;
    double off = 0;
    const std::string mid = t.substr(1, t.size() - 2);
    // The middle may also be a plain number of degrees, so "N45E" is read like "N45dE".
    if (!parseDegreesMinutesSeconds(mid, off) && !parseNumber(mid, off))
        return false;
    if (off < 0 || off > 90)
        return false;
    // The angle is turned back from its axis to east: "S10dW" is 270 - 10 = 260 degrees and
    // "N45d30'E" is 90 - 45.5 = 44.5.
    const double deg = ns == 'N' ? (ew == 'E' ? 90 - off : 90 + off) : (ew == 'W' ? 270 - off : 270 + off);
    a = deg * kPi / 180.0;
    return true;
}

// The text (trimmed) as an angle in radians read in the unit: a number in the
// unit, or any unit's own form (r, g, degrees-minutes-seconds, a bearing when
// `direction`). False when it is none of them.
bool parseAngle(std::string t, int unit, bool direction, double& a)
{
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.erase(t.begin());
    if (t.empty())
        return false;
    const char suffix = static_cast<char>(std::tolower(static_cast<unsigned char>(t.back())));
    // Must come before the test for d and minute marks, which a bearing such as N45d30'E also
    // contains and which would refuse it.
    if (direction && parseBearing(t, a))
        return true;
    // A suffix outranks the unit: "100g" is pi/2 even when the unit is radians.
    if (suffix == 'r' || suffix == 'g') {
        double v;
        if (!parseNumber(t.substr(0, t.size() - 1), v))
            return false;
        a = suffix == 'r' ? v : v * kPi / 200.0;
        return true;
    }
    if (t.find('d') != std::string::npos || t.find('\'') != std::string::npos) {
        double deg;
        if (!parseDegreesMinutesSeconds(t, deg))
            return false;
        a = deg * kPi / 180.0;
        return true;
    }
    double v;
    if (!parseNumber(t, v))
        return false;
    switch (unit) {
    case 0:
    case 1:
    case 4: a = v * kPi / 180.0; return true;
    case 2: a = v * kPi / 200.0; return true;
    case 3: a = v; return true;
    default: return false;
    }
}

} // namespace

// Writes a direction as the user sees it: counted from ANGBASE, clockwise when ANGDIR is 1, and
// brought into the range from 0 to a full turn. With a base of 90 degrees and clockwise counting,
// a direction of 30 degrees becomes -60, is flipped to 60 and is printed as such.
int tsutAngToS(double angle, int unit, int prec, char* str)
{
    if (str == nullptr || !std::isfinite(angle))
        return TSRT_ERROR;
    TsRnSysVars& vars = TsRnSysVars::instance();
    if (unit < 0)
        unit = vars.getInt("AUNITS", 0);
    if (prec < 0)
        prec = vars.getInt("AUPREC", 0);
    prec = std::min(std::max(prec, 0), 8);
    double a = angle - vars.getReal("ANGBASE", 0.0);
    if (vars.getInt("ANGDIR", 0) == 1)
        a = -a;
    a = std::fmod(a, 2 * kPi);
    // fmod keeps the sign of its argument, so negative angles need one more turn; bearing relies
    // on a value that is not negative.
    if (a < 0)
        a += 2 * kPi;
    return putText(angleText(a, unit, prec, true), str) ? TSRT_NORM : TSRT_ERROR;
}

int tsutAngToF(const char* str, int unit, double* result)
{
    if (str == nullptr || result == nullptr)
        return TSRT_ERROR;
    TsRnSysVars& vars = TsRnSysVars::instance();
    if (unit < 0)
        unit = vars.getInt("AUNITS", 0);
    double a;
    if (!parseAngle(str, unit, true, a))
        return TSRT_ERROR;
    // Undoes tsutAngToS in the opposite order, first the sense and then the base: 60 read
    // clockwise from a base of 90 degrees gives -60 + 90 = 30. The sum is not reduced to one turn.
    if (vars.getInt("ANGDIR", 0) == 1)
        a = -a;
    *result = a + vars.getReal("ANGBASE", 0.0);
    return TSRT_NORM;
}

int tsdbAngToS(double angle, int unit, int prec, char* str)
{
    if (str == nullptr || !std::isfinite(angle))
        return TSRT_ERROR;
    TsRnSysVars& vars = TsRnSysVars::instance();
    if (unit < 0)
        unit = vars.getInt("AUNITS", 0);
    if (prec < 0)
        prec = vars.getInt("AUPREC", 0);
    prec = std::min(std::max(prec, 0), 8);
    // Unlike tsutAngToS this treats the angle as a plain amount: ANGBASE and ANGDIR are ignored,
    // nothing is reduced to one turn and unit 4 gives no bearing. In unit 0, 3 pi prints as 540
    // here and as 180 there.
    return putText(angleText(angle, unit, prec, false), str) ? TSRT_NORM : TSRT_ERROR;
}

int tsdbAngToF(const char* str, int unit, double* result)
{
    if (str == nullptr || result == nullptr)
        return TSRT_ERROR;
    if (unit < 0)
        unit = TsRnSysVars::instance().getInt("AUNITS", 0);
    double a;
    // Bearings are not accepted here, so "N45dE" gives TSRT_ERROR, and the result stays untouched
    // on failure.
    if (!parseAngle(str, unit, false, a) || !std::isfinite(a))
        return TSRT_ERROR;
    *result = a;
    return TSRT_NORM;
}
