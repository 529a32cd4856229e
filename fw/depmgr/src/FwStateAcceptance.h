#pragma once
// Which new states may follow a current state of each class.
#include <cstdint>

namespace FwStateAcceptance {
// 1 when a state of value `next` may follow a current state of value `current`.
int accepts(std::uint8_t current, std::uint8_t next);
} // namespace FwStateAcceptance
