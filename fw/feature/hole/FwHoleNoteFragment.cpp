/*
 * Splits a hole-note template into literal text, degree signs, coded hole values and bracketed
 * expressions, and supplies the text steps for printing numbers and handling formatted text.
 * parseTemplate scans from left to right: it takes a degree code at the current position, else the
 * nearer of the next bracket and the next %%KV code, after storing the text before it.
 * valueFragment sets a value's defaults and readSuffix then overrides them. Fragments gather in a
 * local list, so the caller's list is replaced only on success. The other functions depend on
 * their arguments and fixed tables alone.
 */
#include "FwHoleNoteFragment.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace FwHoleNote {

namespace {

struct Code {
    const char* text;
    int kind;
    const char* variable;
};

// In the order they are compared: no code is a prefix of a later one.
constexpr Code kCodes[] = {
    {"%%KVDIA", FwHoleNoteFragment::kDiameter, "Hole:DIA"},
    {"%%KVDEP", FwHoleNoteFragment::kDepth, "Hole:DEPTH"},
    {"%%KVCDIA", FwHoleNoteFragment::kCounterDiameter, "Hole:CTDIA"},
    {"%%KVCBDEP", FwHoleNoteFragment::kCounterDepth, "Hole:CTDEPTH"},
    {"%%KVCSANG", FwHoleNoteFragment::kCountersinkAngle, "Hole:CTANGLE"},
    {"%%KVTAPDIA", FwHoleNoteFragment::kTapMajorDiameter, "Hole:TAPMAJDIA"},
    {"%%KVTAPDEP", FwHoleNoteFragment::kTapDepth, "Hole:TAPDEPTH"},
};

bool startsWithNoCase(const std::string& s, std::size_t at, const char* prefix)
{
    for (std::size_t k = 0; prefix[k] != '\0'; ++k) {
        // The length is tested before the character is read, so a prefix cut off by the end of the
        // text does not match. The casts are needed because tolower is undefined for negative
        // characters.
        if (at + k >= s.size() ||
            std::tolower(static_cast<unsigned char>(s[at + k])) != std::tolower(static_cast<unsigned char>(prefix[k])))
            return false;
    }
    return true;
}

void addLiteral(std::vector<FwHoleNoteFragment>& out, const std::string& text)
{
    if (text.empty())
        return;
    // Joining neighbours keeps leftovers in one piece: for an unclosed a<b the parser adds a and
    // then <b, which end as one literal.
    if (!out.empty() && out.back().kind == FwHoleNoteFragment::kLiteral) {
        out.back().text += text;
        return;
    }
    FwHoleNoteFragment f;
    f.text = text;
    out.push_back(std::move(f));
}

FwHoleNoteFragment valueFragment(int kind, const ParseDefaults& d)
{
    FwHoleNoteFragment f;
    f.kind = kind;
    // Depths and bracketed expressions fall to the linear precision, and only the countersink
    // angle starts out as angular.
    switch (kind) {
    case FwHoleNoteFragment::kDiameter:
    case FwHoleNoteFragment::kCounterDiameter:
    case FwHoleNoteFragment::kTapMajorDiameter:
        f.precision = d.diameterPrecision;
        break;
    case FwHoleNoteFragment::kCountersinkAngle:
        f.precision = d.angularPrecision;
        f.angular = 1;
        break;
    default:
        f.precision = d.linearPrecision;
        break;
    }
    f.dimFormat = d.dimFormat ? 1 : 0;
    f.dimStyle = d.dimStyle;
    return f;
}

bool isFlag(char c) { return c == '0' || c == '1'; }

// Reads the format suffix at `j` into the fragment; answers where the scan resumes.
std::size_t readSuffix(const std::string& s, std::size_t j, FwHoleNoteFragment& f, const ParseDefaults& d)
{
    const std::size_t n = s.size();
    // One digit is read, so .25 sets precision 2 and leaves 5 as text. A dot with no digit after
    // it stays text, which lets a code end a sentence.
    if (j + 1 < n && s[j] == '.' && std::isdigit(static_cast<unsigned char>(s[j + 1]))) {
        f.precision = s[j + 1] - '0';
        f.given |= FwHoleNoteFragment::kGivenPrecision;
        j += 2;
    }
    // Dimension-style flag.
    if (j < n && s[j] == '|') {
        // A bar that ends the template turns the dimension format off but does not mark it as
        // given.
        if (j + 1 >= n) {
            f.dimFormat = 0;
            return j + 1;
        }
        const char c = s[j + 1];
        if (isFlag(c)) {
            f.dimFormat = c - '0';
            f.given |= FwHoleNoteFragment::kGivenDimFormat;
            j += 2;
        } else if (c == '|') {
            // Two bars in a row skip this field: its default stays and the second bar opens the
            // next one. In .3||1 the precision becomes 3, the format flag is untouched and angular
            // becomes 1.
            j += 1;
        } else {
            // Any other character ends the suffix and the bar is swallowed, so |x leaves only x as
            // text.
            return j + 1;
        }
    }
    // Angular flag.
    if (j < n && s[j] == '|') {
        const char c = j + 1 < n ? s[j + 1] : '\0';
        if (isFlag(c)) {
            f.angular = c - '0';
            f.given |= FwHoleNoteFragment::kGivenAngular;
            j += 2;
        } else if (c == '|') {
            j += 1;
        } else {
            return j + 1;
        }
    }
    // Dimension-style name between bars.
    if (j < n && s[j] == '|') {
        // The style is reached only past both flag fields, even if they are empty: |||STD| names
        // STD, while |1|STD| stops at the angular field and leaves STD| as text.
        const std::size_t close = s.find('|', j + 1);
        // Without a closing bar the scan resumes on this bar, which therefore stays in the text.
        if (close == std::string::npos)
            return j;
        const std::string name = s.substr(j + 1, close - j - 1);
        if (!name.empty()) {
            // With no lookup function the default style is replaced by a default-constructed id,
            // and the style still counts as given.
            f.dimStyle = d.styleByName ? d.styleByName(name) : TsDbObjectId();
            f.given |= FwHoleNoteFragment::kGivenStyle;
        }
        j = close + 1;
    }
    return j;
}

} // namespace

Fw::Status parseTemplate(const std::string& s, const ParseDefaults& d, std::vector<FwHoleNoteFragment>& out,
                         std::string* error)
{
    if (s.size() > kMaxTemplateLength) {
        if (error != nullptr)
            *error = "the template is " + std::to_string(s.size()) + " characters long, more than " +
                     std::to_string(kMaxTemplateLength);
        return Fw::eGenericError;
    }
    std::vector<FwHoleNoteFragment> frags;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // This is tested only where a scan step begins. In %%KVCSANG%%d the degree code follows a
        // parsed code and becomes its own fragment; in 45%%d it is carried along in the literal
        // text.
        if (startsWithNoCase(s, i, "%%d")) {
            FwHoleNoteFragment f;
            f.kind = FwHoleNoteFragment::kDegree;
            f.name = "%%d";
            frags.push_back(std::move(f));
            i += 3;
            continue;
        }
        const std::size_t code = s.find("%%KV", i);
        const std::size_t open = s.find('<', i);
        if (code == std::string::npos && open == std::string::npos) {
            addLiteral(frags, s.substr(i));
            break;
        }
        // Whichever comes first wins, so a code inside brackets belongs to the expression and is
        // not parsed itself.
        if (open != std::string::npos && (code == std::string::npos || open < code)) {
            addLiteral(frags, s.substr(i, open - i));
            const std::size_t close = s.find('>', open + 1);
            // An unclosed bracket makes everything after it literal, codes included.
            if (close == std::string::npos) {
                addLiteral(frags, s.substr(open));
                break;
            }
            FwHoleNoteFragment f = valueFragment(FwHoleNoteFragment::kExpression, d);
            f.text = f.name = s.substr(open + 1, close - open - 1);
            i = readSuffix(s, close + 1, f, d);
            frags.push_back(std::move(f));
            continue;
        }
        addLiteral(frags, s.substr(i, code - i));
        const Code* match = nullptr;
        // Unlike %%d, these codes must match in case.
        for (const Code& c : kCodes)
            if (s.compare(code, std::strlen(c.text), c.text) == 0) {
                match = &c;
                break;
            }
        if (match == nullptr) {
            // An unknown code stays text: up to the next bracket, else its first five characters.
            const std::size_t next = s.find('<', code);
            const std::size_t end = next != std::string::npos ? next : std::min(n, code + 5);
            addLiteral(frags, s.substr(code, end - code));
            // In both cases end lies beyond code, so the scan moves on and the loop terminates.
            i = end;
            continue;
        }
        FwHoleNoteFragment f = valueFragment(match->kind, d);
        f.name = match->variable;
        i = readSuffix(s, code + std::strlen(match->text), f, d);
        frags.push_back(std::move(f));
    }
    out = std::move(frags);
    return Fw::eOk;
}

// Literals, degree signs and expressions have no table entry and give an empty string, not null.
const char* codeOf(int kind)
{
    for (const Code& c : kCodes)
        if (c.kind == kind)
            return c.text;
    return "";
}

const char* variableOf(int kind)
{
    for (const Code& c : kCodes)
        if (c.kind == kind)
            return c.variable;
    return "";
}

bool printPlain(double value, int precision, std::string& out)
{
    // A negative precision has to be refused because the format would treat it as absent and print
    // six decimals. On failure out keeps its old text.
    if (!std::isfinite(value) || precision < 0 || precision > kMaxPrecision)
        return false;
    // The first call only measures: 12.5 at precision 2 needs 5 characters, and the buffer gets a
    // sixth for the terminator, which is trimmed afterwards.
    const int len = std::snprintf(nullptr, 0, "%.*f", precision, value);
    if (len <= 0)
        return false;
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", precision, value);
    text.resize(static_cast<std::size_t>(len));
    out = std::move(text);
    return true;
}

std::string suppressZeros(const std::string& number, int zin)
{
    std::string s = number;
    // With both bits set (zin 12), 0.50 becomes .50 here and .5 in the next step.
    if ((zin & 4) != 0) {
        std::size_t k = 0;
        while (k < s.size() && s[k] == '0')
            ++k;
        s.erase(0, k);
    }
    // The point is required so that a whole number such as 100 keeps its zeros. 10.00 loses its
    // zeros and then the bare point, giving 10.
    if ((zin & 8) != 0 && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

int countMTextLines(const char* s)
{
    if (s == nullptr)
        return 0;
    int count = 1;
    const std::size_t n = std::strlen(s);
    std::size_t lastEnd = std::string::npos;
    // Written as k + 1 < n because n - 1 would wrap round for an empty text.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (s[k] != '\\')
            continue;
        // An escaped backslash is skipped as a pair, so a P right after it is plain text and no
        // break.
        if (s[k + 1] == '\\') {
            ++k;
            continue;
        }
        if (s[k + 1] != 'P')
            continue;
        // A break at the very start or directly behind another ends the count. A\P\PB gives 2: the
        // first break sets lastEnd to 3, which is where the second begins.
        if (k == 0 || k == lastEnd)
            break;
        ++count;
        lastEnd = k + 2;
        ++k;
    }
    return count;
}

std::string stripColourAndAlignment(const std::string& contents)
{
    std::string out;
    out.reserve(contents.size());
    for (std::size_t k = 0; k < contents.size(); ++k) {
        if (contents[k] == '\\' && k + 1 < contents.size() && (contents[k + 1] == 'C' || contents[k + 1] == 'A')) {
            const std::size_t semi = contents.find(';', k + 2);
            if (semi != std::string::npos) {
                // The loop's own increment steps past the semicolon, so \C1;Bore becomes Bore. A
                // code without a semicolon is copied unchanged.
                k = semi;
                continue;
            }
        }
        if (contents[k] == '\\' && k + 1 < contents.size() && contents[k + 1] == '\\') {
            // The pair is copied whole so that its second backslash cannot be taken for the start
            // of a colour or alignment code.
            out += "\\\\";
            ++k;
            continue;
        }
        out += contents[k];
    }
    return out;
}

bool validPrecisionOverride(const char* s)
{
    // Only the first two characters are judged: .2 and .25 pass, while 2 and a lone dot fail.
    return s != nullptr && std::strlen(s) > 1 && s[0] == '.' && std::isdigit(static_cast<unsigned char>(s[1]));
}

} // namespace FwHoleNote
