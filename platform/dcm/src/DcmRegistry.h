// Access to the registered callback table.
#pragma once

#include <dcm/DcmCallbacks.h>

namespace dcm
{

// The registered table, or null when none is registered or a required entry
// (every geometry and dimension question, DCM_transform, the set-radius calls)
// is missing.
const DCM_callbacks* registeredCallbacks();

} // namespace dcm
