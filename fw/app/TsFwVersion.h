#pragma once
#include <tsme/TsMeVersion.h>
#include <cstdint>
#include <vector>

// Version stamp of the modeller that wrote a drawing's data. Stamps of the
// older 1.2.0.x branch and of the newer 2.0.0.x branch are ordered through the
// correspondence pairs, so a threshold stated in one branch also applies to
// drawings written by the other.
class TsFwVersion {
public:
    TsFwVersion() = default;
    TsFwVersion(const TsFwVersion&) = default;
    TsFwVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t corrective, std::uint16_t build)
        : mVersion(major, minor, corrective, build) {}
    explicit TsFwVersion(const TsMeVersion& v) : mVersion(v) {}
    ~TsFwVersion() = default;
    TsFwVersion& operator=(const TsFwVersion&) = default;

    int operator<(const TsFwVersion& other) const;
    int operator<=(const TsFwVersion& other) const;
    int operator>(const TsFwVersion& other) const;
    int operator>=(const TsFwVersion& other) const;
    bool operator==(const TsFwVersion& other) const { return mVersion == other.mVersion; }

    const TsMeVersion& version() const { return mVersion; }

    // Fills the arrays with the seven old/new correspondence pairs, replacing any earlier fill.
    static void initCorrespondenceArrays();
    // Empties both arrays.
    static void clearCorrespondenceArrays();

    static std::vector<TsFwVersion> mOldVersion;
    static std::vector<TsFwVersion> mCorrespondingNewVersion;
    static const TsFwVersion kNull;

private:
    TsMeVersion mVersion;
};
