#pragma once
#include <cstdint>
#include <string>

// Persistent object handle, unique within one database and kept in the drawing file.
class TsDbHandle {
public:
    TsDbHandle() = default;
    TsDbHandle(std::uint64_t value) : m_value(value) {}

    bool isNull() const { return m_value == 0; }
    void setNull() { m_value = 0; }
    std::uint64_t value() const { return m_value; }
    operator std::uint64_t() const { return m_value; }
    TsDbHandle& operator++() { ++m_value; return *this; }
    bool operator==(const TsDbHandle&) const = default;
    auto operator<=>(const TsDbHandle&) const = default;

    // Upper-case hexadecimal text ("1A"), the handle's usual spelling.
    std::string toString() const;
    static TsDbHandle fromString(const char* text);

private:
    std::uint64_t m_value = 0;
};
