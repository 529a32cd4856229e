#pragma once
// The editable description of a pattern's instance schedule, held by the
// pattern's traits: its flag bits (shared with the schedule of its kind, plus
// bits only traits use) and the instances to suppress. The kinds add their
// settings as expression texts. Every change marks the owning pattern traits
// dirty. The pattern traits hand it to the images of the pattern's instances.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>
#include <tsme/Int32TsMeValSet.h>

#include <cstdint>
#include <vector>

class TsFwPart;
class TsFwFeatureTraits;

class TsFwInstanceScheduleTraits : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwInstanceScheduleTraits);

    // patternTraits: the pattern's traits that own these (not owned; may be null).
    explicit TsFwInstanceScheduleTraits(TsFwFeatureTraits* patternTraits = nullptr);
    // Traits of another kind replacing `previous` (not null): the same pattern
    // traits, nothing suppressed, flags 0.
    explicit TsFwInstanceScheduleTraits(TsFwInstanceScheduleTraits* previous);
    TsFwInstanceScheduleTraits(const TsFwInstanceScheduleTraits&) = default;
    TsFwInstanceScheduleTraits& operator=(const TsFwInstanceScheduleTraits&) = default;
    ~TsFwInstanceScheduleTraits() override = default;

    // Copies the flags and suppressed ids into target; kinds copy their settings
    // too and refuse (5000) a target of another kind.
    virtual Fw::Status makeCopy(TsFwInstanceScheduleTraits* target) const;
    // Nothing to convert; 0.
    virtual Fw::Status convertBREPEntities(int toLogical);
    // The run-time class of the schedule these traits describe; null for the base.
    virtual TsRxClass* featureDesc() const { return nullptr; }
    // The ids and transforms the settings give, for previews; the base has no
    // settings and answers 5000.
    virtual Fw::Status getInstIdsAndTransf(std::vector<std::uint32_t>& ids, std::vector<TsGeMatrix3d>& transforms,
                                           bool includeSuppressed) const;

    TsFwFeatureTraits* patternTraits() const { return mpPatternTraits; }
    void setPatternTraits(TsFwFeatureTraits* patternTraits) { mpPatternTraits = patternTraits; }
    // Forwards to the pattern traits; nothing without them.
    void setTraitsIsDirty(bool dirty);

    // On: nothing when any of the bits is set. Off: clears them when any is set.
    // Either marks the traits dirty only when it changes the flags.
    void setFlagBitOn(std::uint32_t bits);
    void setFlagBitOff(std::uint32_t bits);
    bool isFlagBitOn(std::uint32_t bits) const { return (mFlags & bits) != 0; }
    std::uint32_t bitFlags() const { return mFlags; }

    bool isInstSuppressed(std::uint32_t instance) const { return mSuppressed.contains(std::int32_t(instance)); }
    // 5000 when the instance is suppressed already (resp. not suppressed); the
    // traits are marked dirty only on success.
    Fw::Status suppressInst(std::uint32_t instance);
    Fw::Status unsuppressInst(std::uint32_t instance);
    const Int32TsMeValSet& suppressedIds() const { return mSuppressed; }
    // Replaces the suppressed ids and flags without marking anything dirty (a
    // schedule filling its traits).
    void setSuppressedIds(const Int32TsMeValSet& ids) { mSuppressed = ids; }
    void setBitFlags(std::uint32_t flags) { mFlags = flags; }

    // The part of the pattern traits; null without them.
    DbRef<TsFwPart> part() const;

private:
    TsFwFeatureTraits* mpPatternTraits = nullptr;
    Int32TsMeValSet mSuppressed{16};
    std::uint32_t mFlags = 0;
};
