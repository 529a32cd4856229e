#pragma once
#include <cstdint>

// Numbering of the instances of a pattern: an instance id packs two 16-bit
// numbers (high half, low half).
class TsMeInstanceSchedule {
public:
    // The id of no instance.
    static constexpr std::uint32_t NullInstId = 0xFFFFFFFFu;

    static constexpr std::uint32_t makeInstId(std::uint16_t high, std::uint16_t low)
    {
        return (std::uint32_t(high) << 16) | low;
    }
    static constexpr std::uint16_t highHalf(std::uint32_t id) { return std::uint16_t(id >> 16); }
    static constexpr std::uint16_t lowHalf(std::uint32_t id) { return std::uint16_t(id & 0xFFFFu); }
};
