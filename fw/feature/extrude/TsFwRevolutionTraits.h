#pragma once
// The transient parameters of a revolution: the trimmed-volume traits plus the
// angle in degrees as expression text and the flip flag. A command fills one to
// make or edit a revolution; the tool body is built from one. The angle limits
// are offered to the command; nothing here refuses a value beyond them.
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <cstdint>
#include <string>

class straight;
class unit_vector;

class TsFwRevolutionTraits : public TsFwVolWithTrimTraits {
    FW_DECLARE_MEMBERS(TsFwRevolutionTraits);

    static constexpr std::uint8_t kFlip = 2;

    TsFwRevolutionTraits();
    TsFwRevolutionTraits(const DbRef__TsFwPart& part, int mode);
    ~TsFwRevolutionTraits() override = default;

    const std::string& angle() const { return mAngle; }
    // The new text replaces the stored one unless both have exactly the same value
    // and are both plain numbers or the same text; a changed value drops the trim
    // body's cached tool body. The evaluation's status when either text does not
    // evaluate (the stored text then stays).
    Fw::Status setAngle(const std::string& text);
    // The edited feature's angle parameter; 5000 without one.
    Fw::Status getAngle(DbRef<TsFwParam>& param) const;
    // Radians: 0.0001 degree and a full turn.
    static void getMinMaxAngleValues(double& min, double& max);
    // The profile's axis in model space; 5000 without a profile.
    Fw::Status getAxis(straight& axis) const;
    // The normal of the profile's sketch plane, turned round by the flip for the
    // angle, to-plane and to-face terminations; the null vector without a profile.
    unit_vector getRevolutionDirection() const;
    Fw::Status getStartDirection(unit_vector& dir) const override;

    int isFlipOn() const { return (mFlags & kFlip) != 0 ? 1 : 0; }
    void setFlipOn();
    void setFlipOff();
    // 1 for a full turn: an angle or midplane revolution of 360 degrees, and every
    // to-plane revolution (built as a full turn and cut by the plane).
    int closed() const override;

    // 3 while the traits make a new feature, 0 for an edit; changes nothing.
    Fw::Status apply() const override;
    // Back to the defaults, then (editing) the edited feature's values.
    void reset() override;
    void setToDefault() override;
    using TsFwVolWithTrimTraits::makeCopy;
    Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const override;
    Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const override;
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;

private:
    std::uint8_t mFlags = 0;
    std::string mAngle = "360.0";
};
