/*
 * Asks the running kernel for its three release numbers and packs them into the version value that
 * features carry.
 */
#include "TsFwFeatVersion.h"

#include <gkr/savres.h>

TsFwFeatVersion TsFwFeatVersion::acisVersion()
{
    int major = 0, minor = 0, point = 0;
    acisVersion(major, minor, point);
    // The casts keep the low eight bits only: 255 survives, 256 would become 0.
    return TsFwFeatVersion(static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor),
                           static_cast<std::uint8_t>(point), 0);
}

void TsFwFeatVersion::acisVersion(int& major, int& minor, int& point)
{
    major = get_major_version();
    minor = get_minor_version();
    point = get_point_version();
}
