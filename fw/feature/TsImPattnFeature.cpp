/*
 * Ties a wire image to one instance number and to a schedule it points to but does not delete.
 * Construction with an instance takes the colour from the schedule's suppression state;
 * suppressing and restoring pass the request to the schedule, set the matching colour and return
 * the schedule's status.
 */
#include "feature/TsImPattnFeature.h"

#include "feature/TsFwInstanceScheduleTraits.h"

TsImPattnFeature::TsImPattnFeature(const TsFwFeatureTsMeDbRefArray& features, std::uint32_t instance,
                                   TsFwInstanceScheduleTraits* schedule, bool approximate)
    : TsImFeature(features, approximate), mInstance(instance), mpSchedule(schedule)
{
    colorByState();
}

TsImPattnFeature::TsImPattnFeature(const TsImPattnFeature& other, std::uint32_t instance)
    : TsImFeature(other), mInstance(instance), mpSchedule(other.mpSchedule)
{
    // The colour copied with the image belongs to the other instance, so it is worked out again
    // for this one.
    colorByState();
}

bool TsImPattnFeature::isSuppressed() const { return mpSchedule && mpSchedule->isInstSuppressed(mInstance); }

Fw::Status TsImPattnFeature::suppress()
{
    if (!mpSchedule)
        return Fw::eGenericError;
    const Fw::Status st = mpSchedule->suppressInst(mInstance);
    setColor(kSuppressedColor);
    return st;
}

Fw::Status TsImPattnFeature::unsuppress()
{
    if (!mpSchedule)
        return Fw::eGenericError;
    const Fw::Status st = mpSchedule->unsuppressInst(mInstance);
    setColor(kActiveColor);
    return st;
}
