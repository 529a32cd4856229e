#pragma once
// Internal helper of the entity classes (not part of the public entity API).
#include <cstdint>

// An enumerator kept in the binary record as a 16-bit number. A value outside
// [0, last] (a damaged record) gives the fallback, never an invalid enumerator.
template <class E>
E storedEnum(std::int16_t value, E last, E fallback)
{
    return (value >= 0 && value <= static_cast<int>(last)) ? static_cast<E>(value) : fallback;
}
