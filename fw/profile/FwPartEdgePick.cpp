/*
 * Holds one replaceable pick function and runs it between the begin and end of a kernel bulletin
 * board.
 */
#include "profile/FwPartEdgePick.h"

#include <gkr/api.h>

namespace {
constexpr Fw::Status kNoPicker = static_cast<Fw::Status>(5024);

FwProfile::PartEdgePicker& installed()
{
    // Built on first use, so a picker can be installed even during another file's static
    // initialisation.
    static FwProfile::PartEdgePicker gPicker;
    return gPicker;
}
} // namespace

namespace FwProfile {

void setPartEdgePicker(PartEdgePicker picker) { installed() = std::move(picker); }

Fw::Status pickPartEdgesForProfile(const DbRef<TsFwConstraintGroup>& group, TsFwConstrainedGeometryTsMeDbRefArray& newGeometry,
                                   TsFwProfileDescriptorTsMePtrList& out, int mode)
{
    if (!installed())
        return kNoPicker;
    outcome r;
    api_bb_begin();
    const Fw::Status picked = installed()(group, newGeometry, out, mode);
    // The board is closed whatever status the picker returned.
    api_bb_end(r);
    return picked;
}

} // namespace FwProfile
