#pragma once
// The template language of hole notes: a template text parsed into fragments
// (literal text, the hole's value codes "%%KVDIA" and friends, the degree sign
// and bracketed expressions "<expr>"), each value with its format suffix
// ".N|dimstyle flag|angular flag|style name|". Also the small text helpers of
// the note: plain number printing with zero suppression and the count of the
// lines of a host multi-line text. Every text is a string of its own length;
// a template longer than kMaxTemplateLength is refused as damaged.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct FwHoleNoteFragment {
    enum Kind : int {
        kLiteral = 0,
        kDepth = 1,
        kDiameter = 2,
        kCounterDepth = 3,
        kCounterDiameter = 4,
        kCountersinkAngle = 5,
        kTapMajorDiameter = 6,
        kTapDepth = 7,
        kDegree = 8,
        kExpression = 100
    };
    // Bits of `given`: which parts of the format suffix were written.
    enum Given : unsigned {
        kGivenPrecision = 1,
        kGivenDimFormat = 2,
        kGivenAngular = 4,
        kGivenStyle = 8
    };

    int kind = kLiteral;
    int precision = 0;
    int dimFormat = 0;
    int angular = 0;
    TsDbObjectId dimStyle;
    std::string text;
    std::string name;
    unsigned given = 0;
    int reserved = 0;
};

namespace FwHoleNote {

// Longest template text accepted (a longer one is a damaged record).
constexpr std::size_t kMaxTemplateLength = 4096;
// Decimal places a value is printed with at most; a style asking for more (or for
// fewer than none) is out of range.
constexpr int kMaxPrecision = 8;

// What a fragment takes when its suffix does not say.
struct ParseDefaults {
    int linearPrecision = 4;
    int diameterPrecision = 4;
    int angularPrecision = 0;
    bool dimFormat = false;
    TsDbObjectId dimStyle;
    // The id of a dimension style by name (null when there is none).
    std::function<TsDbObjectId(const std::string&)> styleByName;
};

// Parses a template text. 5000 with a message in `error` for a text longer than
// kMaxTemplateLength; the fragments are replaced only on success.
Fw::Status parseTemplate(const std::string& text, const ParseDefaults& defaults, std::vector<FwHoleNoteFragment>& out,
                         std::string* error = nullptr);

// The code a value kind is written as ("%%KVDIA"), and the variable name of the
// formula text ("Hole:DIA"); empty for other kinds.
const char* codeOf(int kind);
const char* variableOf(int kind);

// "%.*f" of the value at the precision, as long as it needs to be. False (nothing
// written) for a value that is not finite or a precision out of 0..kMaxPrecision.
bool printPlain(double value, int precision, std::string& out);
// Zero suppression of a printed number: bit 4 removes leading zeros, bit 8 trailing
// zeros after a decimal point (and the point when nothing is left after it).
std::string suppressZeros(const std::string& number, int zin);

// Lines of a host multi-line text: 1 plus the line ends ("\P" or "\n" after a
// backslash), an empty line ending the count; 0 for null.
int countMTextLines(const char* s);
// The contents without colour and alignment codes ("\C7;", "\A1;"): what a person
// reads in the listing of a note.
std::string stripColourAndAlignment(const std::string& contents);

// Whether `s` is a precision suffix: "." and a digit at least.
bool validPrecisionOverride(const char* s);

} // namespace FwHoleNote
