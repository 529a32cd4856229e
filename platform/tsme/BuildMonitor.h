#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::Klvx {

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    bool operator==(const GUID& o) const;
};

GUID make_guid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint8_t b0, std::uint8_t b1,
               std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
               std::uint8_t b7);

// Hands the engine library a source revision text and a GUID; a module builds
// these during its static initialisation and never destroys them.
class BuildMonitor {
public:
    BuildMonitor(const char* revision, const GUID& guid, bool active);

    struct Record {
        std::string revision;
        GUID guid;
        bool active;
    };
    // Every monitor constructed in the process, in construction order.
    static const std::vector<Record>& records();
};

} // namespace Norvane::Klvx
