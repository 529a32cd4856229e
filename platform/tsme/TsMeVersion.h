#pragma once
#include <cstdint>

// Schema version of the engine library: 8-bit major, minor and corrective
// numbers and a 16-bit build.
class TsMeVersion {
public:
    TsMeVersion() = default;
    TsMeVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t corrective, std::uint16_t build)
        : mMajor(major), mMinor(minor), mCorrective(corrective), mBuild(build) {}

    std::uint8_t major() const { return mMajor; }
    std::uint8_t minor() const { return mMinor; }
    std::uint8_t corrective() const { return mCorrective; }
    std::uint16_t build() const { return mBuild; }

    // The engine's equality of versions: all four numbers equal.
    bool operator==(const TsMeVersion& o) const {
        return mMajor == o.mMajor && mMinor == o.mMinor && mCorrective == o.mCorrective && mBuild == o.mBuild;
    }
    bool operator!=(const TsMeVersion& o) const { return !(*this == o); }

private:
    std::uint8_t mMajor = 0;
    std::uint8_t mMinor = 0;
    std::uint8_t mCorrective = 0;
    std::uint16_t mBuild = 0;
};
