#pragma once
// The pitch of a thread size as the thread commands read it: in inches a thread count
// and a series word ("13 UNC"), in millimetres the pitch length ("1.5"). The field of
// the command-input toolkit that asks it is not built yet; these are its readings.
#include <string>

namespace Klvx::StandardThreads {

class CIPitch {
public:
    static constexpr int kMaxCount = 500;
    static constexpr double kMaxPitch = 100.0;
    // Longest series word taken ("UNC", "UNEF", ...); a longer one is refused.
    static constexpr std::size_t kMaxSeriesWord = 19;
    static constexpr int kCountOutOfRange = 3942;
    static constexpr int kPitchOutOfRange = 3941;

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
};

} // namespace Klvx::StandardThreads
