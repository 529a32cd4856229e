#include "feature/volume/FwSelectiveBoolean.h"

namespace FwVolume {

Fw::Status selectiveBoolean(const DbRef<TsFwVolFeatWithTrim>&, TsFwTrimBrep&, int, const unit_vector&, BODY*)
{
    return Fw::eNotImplemented;
}

Fw::Status selectiveBooleanToNext(TsFwTrimBrep&, bool, BODY*) { return Fw::eNotImplemented; }

} // namespace FwVolume
