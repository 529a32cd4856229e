#pragma once
// The modeller's surface tags of a surface, in order (threads and their displays).
#include "depid/ATTRIB_STAG.h"

#include <gkr/attrib.h>

namespace FwThread {

inline ATTRIB_STAG* firstStag(const ENTITY* surface)
{
    return static_cast<ATTRIB_STAG*>(find_attrib(const_cast<ENTITY*>(surface), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

inline ATTRIB_STAG* nextStag(ATTRIB_STAG* s)
{
    return static_cast<ATTRIB_STAG*>(find_next_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

} // namespace FwThread
