/*
 * Tries each numeric alternative without throwing, so a text falls through to 0.0.
 */
#include "KlvxSystemAttribute.h"

double KlvxSystemAttribute::asDouble() const
{
    if (const auto* d = std::get_if<double>(&mValue))
        return *d;
    if (const auto* i = std::get_if<std::int32_t>(&mValue))
        return *i;
    return 0.0;
}
