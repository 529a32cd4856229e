#pragma once
// The kernel version that made a feature whose result depends on the kernel's
// behaviour: the layout of the engine's version value.
#include <cstdint>

class TsFwFeatVersion {
public:
    TsFwFeatVersion() = default;
    TsFwFeatVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t release, std::uint16_t build)
        : mMajor(major), mMinor(minor), mRelease(release), mBuild(build) {}
    TsFwFeatVersion(const TsFwFeatVersion&) = default;
    TsFwFeatVersion& operator=(const TsFwFeatVersion&) = default;
    ~TsFwFeatVersion() = default;

    std::uint8_t major() const { return mMajor; }
    std::uint8_t minor() const { return mMinor; }
    std::uint8_t release() const { return mRelease; }
    std::uint16_t build() const { return mBuild; }
    bool operator==(const TsFwFeatVersion&) const = default;

    // The running kernel's release (build 0), and its three numbers.
    static TsFwFeatVersion acisVersion();
    static void acisVersion(int& major, int& minor, int& point);

private:
    std::uint8_t mMajor = 0;
    std::uint8_t mMinor = 0;
    std::uint8_t mRelease = 0;
    std::uint16_t mBuild = 0;
};
