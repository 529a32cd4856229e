#pragma once
// The transient parameters of a rib: the trimmed-volume traits (profile, the
// thin info carrying the thickness) plus the flip of the material side and the
// chord of the open profile recorded when the rib was made, which keeps the
// material on the same side once the profile's ends have been swapped.
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <string>

class position;
class unit_vector;

class TsFwRibTraits : public TsFwVolWithTrimTraits {
    FW_DECLARE_MEMBERS(TsFwRibTraits);

    static constexpr std::uint8_t kFlip = 0x02;

    TsFwRibTraits();
    // A new thin info of type 0 and volume type 4.
    TsFwRibTraits(const DbRef__TsFwPart& part, int mode);
    ~TsFwRibTraits() override = default;

    // Clears the flag byte only (the base fields are kept).
    void setToDefault() override;
    using TsFwVolWithTrimTraits::makeCopy;
    Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const override;
    Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const override;
    // Preview: the profile's wire moved to the faces of the wall (both copies
    // for the two-sided and split kinds); no wire, no result and 0.
    Fw::Status makeOffsetWire(BODY*& wire) const override;

    // The sketch plane's normal, against it when the thin info is reversed;
    // 0 with dir unchanged without a profile.
    Fw::Status getExtrusionDirection(unit_vector& dir) const;
    // Where the open profile starts and the side the material lies on (the start
    // tangent crossed with the normal, flipped). Records the profile's chord the
    // first time; later, a chord that turned round inverts the flip and the side.
    Fw::Status getMaterialSideDirection(position& point, unit_vector& side);

    bool isFlipOn() const { return (mFlags & kFlip) != 0; }
    void setFlipOn() { mFlags |= kFlip; }
    void setFlipOff() { mFlags = 0; }
    const TsGeVector3d& getCachedDir() const { return mCachedDir; }
    void setCachedDir(const TsGeVector3d& dir) { mCachedDir = dir; }

    static void getMinMaxThicknessValues(double& min, double& max);
    static void getDefaultsForRib(std::string& thickness, TsFwThinInfo::ThinType& type, bool& reverse, bool& flip);

private:
    void negateFlipFlag() { mFlags ^= kFlip; }

    std::uint8_t mFlags = 0;
    TsGeVector3d mCachedDir{0, 0, 0};
};
