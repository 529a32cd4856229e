#pragma once
// The pitch field of a thread command: in inches a thread count and a series word
// ("13 UNC"), in millimetres the pitch length ("1.5"). The static readings serve the
// traits and records that hold such texts outside a command.
#include <qit/CI_String.h>

#include <string>

namespace Klvx::StandardThreads {

class CIPitch : public CI_String {
public:
    static constexpr int kMaxCount = 500;
    static constexpr double kMaxPitch = 100.0;
    // Longest series word taken ("UNC", "UNEF", ...); a longer one is refused.
    static constexpr std::size_t kMaxSeriesWord = 19;
    static constexpr int kCountOutOfRange = 3942;
    static constexpr int kPitchOutOfRange = 3941;

    CIPitch(const char* name, const char* prompt, const char* initial, double pitch, const char* unitsField);

    // count = -1, value = -1 and series empty unless the text reads. Inches: an integer
    // count above 0 and a word ("%d %s"): value = count. Millimetres: one number above
    // 1e-8: value = it and count = 25.4 / value truncated. False when nothing was read.
    static bool extractPitch(const std::string& text, int& count, double& value, std::string& series, bool inch);
    // "13 UNC" in inches becomes the pitch length "1.95385" (%g of 25.4 / 13); "1.5"
    // in millimetres becomes the count "16". False (the text kept) when it does not read.
    static bool convert(std::string& text, bool inch);
    // 0 for an empty or good text; 3942 for an inch count outside 1 to 500, 3941 for a
    // pitch not above 0 or above 100 (or a text that does not read).
    static int validate(const std::string& text, bool inch);

    // The field: the number the text read as (in inches the count), the text itself.
    bool getValueAs(double& value) const;
    bool getValueAs(CI_Str& text) const override;
    // A pitch length: in inches the text becomes the count 1/p, in millimetres p. A
    // length that is not finite or not above 0 is refused (false, nothing changed).
    bool setValueAs(double pitch);
    // The text is read in the field's units (value and series kept), then set.
    bool setValueAs(const CI_Str& text) override;
    // The string field's checks, then the pitch's limits (3942, 3941) in the field's units.
    bool validate(const std::string& text, std::string& message) const override;
    using CI_String::validate;
    bool inchunits() const;
    const std::string& series() const { return mSeries; }

private:
    double mPitch;
    std::string mSeries;
    std::string mUnitsField;
};

} // namespace Klvx::StandardThreads
