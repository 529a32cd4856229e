/*
 * Turns a handle into upper-case hexadecimal text and back; null, empty or partly non-hexadecimal
 * text such as "1G" gives the null handle.
 */
#include <cstdio>
#include <cstdlib>
#include <tsdb/TsDbHandle.h>

std::string TsDbHandle::toString() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(m_value));
    return text;
}

TsDbHandle TsDbHandle::fromString(const char* text)
{
    if (text == nullptr)
        return {};
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 16);
    if (end == text || *end != '\0')
        return {};
    return TsDbHandle(v);
}
