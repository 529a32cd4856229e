#pragma once
// A product version of four 16-bit parts: major, minor, build, revision.
#include <cstdint>
#include <optional>
#include <string>

struct VersionNumber {
    std::uint16_t parts[4] = {0, 0, 0, 0};
    bool operator==(const VersionNumber& other) const = default;
};

// Parses "7.0.43.3" (or "7,0,43,3"; "7.2" is 7.2.0.0). Every part present is read; an
// empty text is 0.0.0.0. A part that is not a decimal number or is above 65535, or more
// than four parts, is no version; versions that are no version never match anything.
std::optional<VersionNumber> ParseVersion(const std::wstring& text);
namespace Mendrel {
// Both texts are versions and equal.
bool SameVersion(const std::wstring& a, const std::wstring& b);
} // namespace Mendrel
