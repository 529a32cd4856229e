/*
 * Keeps a process-wide list of build records, to which constructing a BuildMonitor appends one
 * entry; records() hands that same list out for reading.
 */
#include "BuildMonitor.h"

#include <cstring>

namespace Norvane::Klvx {

namespace {
std::vector<BuildMonitor::Record>& recordList()
{
    // Created on the first call, so a monitor built during static initialisation finds the list
    // ready whichever source file is initialised first.
    static auto* list = new std::vector<BuildMonitor::Record>; // monitors are never destroyed
    return *list;
}
} // namespace

bool GUID::operator==(const GUID& o) const
{
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
}

GUID make_guid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint8_t b0, std::uint8_t b1,
               std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
               std::uint8_t b7)
{
    GUID g;
    g.data1 = d1;
    g.data2 = d2;
    g.data3 = d3;
    const std::uint8_t bytes[8] = {b0, b1, b2, b3, b4, b5, b6, b7};
    std::memcpy(g.data4, bytes, 8);
    return g;
}

BuildMonitor::BuildMonitor(const char* revision, const GUID& guid, bool active)
{
    // A null revision is stored as empty text, since a std::string must not be built from a null
    // pointer.
    recordList().push_back(Record{revision ? revision : "", guid, active});
}

const std::vector<BuildMonitor::Record>& BuildMonitor::records() { return recordList(); }

} // namespace Norvane::Klvx
