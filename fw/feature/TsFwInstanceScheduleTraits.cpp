/*
 * Keeps a pattern's flag bits and suppressed instance ids, and reports changes to the pattern
 * traits behind them. A flag or suppression call first finds out whether it alters anything, and
 * only then goes through setTraitsIsDirty, which does nothing while the back pointer is null. The
 * conversion and preview methods are base answers for the schedule kinds to override.
 */
#include "feature/TsFwInstanceScheduleTraits.h"

#include "feature/TsFwFeatureTraits.h"
#include "part/TsFwPart.h"

FW_DEFINE_RUNTIME(TsFwInstanceScheduleTraits, TsRxObject);

TsFwInstanceScheduleTraits::TsFwInstanceScheduleTraits(TsFwFeatureTraits* patternTraits)
    : mpPatternTraits(patternTraits)
{}

TsFwInstanceScheduleTraits::TsFwInstanceScheduleTraits(TsFwInstanceScheduleTraits* previous)
    : mpPatternTraits(previous != nullptr ? previous->mpPatternTraits : nullptr)
{}

Fw::Status TsFwInstanceScheduleTraits::makeCopy(TsFwInstanceScheduleTraits* target) const
{
    if (target == nullptr)
        return Fw::eGenericError;
    // These writes go straight to the fields, so copying does not mark the target's pattern traits
    // dirty.
    target->mFlags = mFlags;
    target->mSuppressed = mSuppressed;
    return Fw::eOk;
}

Fw::Status TsFwInstanceScheduleTraits::convertBREPEntities(int) { return Fw::eOk; }

Fw::Status TsFwInstanceScheduleTraits::getInstIdsAndTransf(std::vector<std::uint32_t>&, std::vector<TsGeMatrix3d>&,
                                                           bool) const
{
    return Fw::eGenericError;
}

void TsFwInstanceScheduleTraits::setTraitsIsDirty(bool dirty)
{
    if (mpPatternTraits != nullptr)
        mpPatternTraits->setTraitsIsDirty(dirty);
}

void TsFwInstanceScheduleTraits::setFlagBitOn(std::uint32_t bits)
{
    // The test is for any bit: with flags 1, bits 2 give 3, but bits 3 return here and leave 1.
    if (isFlagBitOn(bits))
        return;
    setTraitsIsDirty(true);
    mFlags |= bits;
}

void TsFwInstanceScheduleTraits::setFlagBitOff(std::uint32_t bits)
{
    if (!isFlagBitOn(bits))
        return;
    setTraitsIsDirty(true);
    // Clears the whole mask: flags 7 with bits 3 become 4.
    mFlags &= ~bits;
}

Fw::Status TsFwInstanceScheduleTraits::suppressInst(std::uint32_t instance)
{
    // A result of -1 means the set did not change.
    if (mSuppressed.add(std::int32_t(instance)) == -1)
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    return Fw::eOk;
}

Fw::Status TsFwInstanceScheduleTraits::unsuppressInst(std::uint32_t instance)
{
    if (mSuppressed.remove(std::int32_t(instance)) == -1)
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    return Fw::eOk;
}

DbRef<TsFwPart> TsFwInstanceScheduleTraits::part() const
{
    return mpPatternTraits != nullptr ? DbRef<TsFwPart>(mpPatternTraits->getPart().id()) : DbRef<TsFwPart>();
}
