/*
 * Turns dotted or comma-separated version text into four 16-bit parts, so that versions compare by
 * number and not by spelling.
 */
#include "VersionNumber.h"

std::optional<VersionNumber> ParseVersion(const std::wstring& text)
{
    VersionNumber v;
    if (text.empty())
        return v; // no version given: 0.0.0.0
    size_t part = 0, i = 0;
    for (;;) {
        if (part == 4)
            return std::nullopt;
        while (i < text.size() && text[i] == L' ')
            ++i;
        unsigned long value = 0;
        size_t digits = 0;
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
            value = value * 10 + static_cast<unsigned long>(text[i] - L'0');
            // Checking after each digit keeps value below 655360, so a long run of digits cannot
            // overflow it.
            if (value > 0xFFFF)
                return std::nullopt;
        }
        // This also refuses a trailing separator: "7." comes here again with no digits left.
        if (digits == 0)
            return std::nullopt;
        v.parts[part++] = static_cast<std::uint16_t>(value);
        if (i == text.size())
            return v;
        if (text[i] != L'.' && text[i] != L',')
            return std::nullopt;
        ++i;
    }
}

bool Mendrel::SameVersion(const std::wstring& a, const std::wstring& b)
{
    const auto va = ParseVersion(a), vb = ParseVersion(b);
    return va && vb && *va == *vb;
}
