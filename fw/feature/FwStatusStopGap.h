#pragma once
// Stop-gap until the modeller's status codes land with the dependency manager:
// the status type as the feature core needs it. Values are written Fw::Status(n).
#include <cstdint>

namespace Fw {
using Status = std::int32_t;
} // namespace Fw
