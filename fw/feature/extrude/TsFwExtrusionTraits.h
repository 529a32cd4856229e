#pragma once
// The transient parameters of an extrusion: the trimmed-volume traits plus the draft
// angle and depth as expression texts and the flip flag. A command fills one to make
// or edit an extrusion; the tool body is built from one. The setters keep the texts'
// values unchecked: the limits are offered to the command, which refuses values
// beyond them.
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <cstdint>
#include <string>

class TsMeDBString;
class unit_vector;

class TsFwExtrusionTraits : public TsFwVolWithTrimTraits {
    FW_DECLARE_MEMBERS(TsFwExtrusionTraits);

    static constexpr std::uint8_t kFlip = 2;

    TsFwExtrusionTraits();
    TsFwExtrusionTraits(const DbRef__TsFwPart& part, int mode);
    ~TsFwExtrusionTraits() override = default;

    const std::string& depth() const { return mDepth; }
    const std::string& draftAngle() const { return mDraftAngle; }
    // The new text replaces the stored one unless both have the same value and are
    // both plain numbers or the same text; a changed value drops the trim body's
    // cached tool body. The evaluation's status when either text does not evaluate.
    Fw::Status setDepth(const std::string& text);
    Fw::Status setDraftAngle(const std::string& text);
    // The edited feature's depth and draft-angle parameters; 5000 without one.
    Fw::Status getDepth(DbRef<TsFwParam>& param) const;
    Fw::Status getDraftAngle(DbRef<TsFwParam>& param) const;

    static void getMinMaxDepthValues(double& min, double& max);
    // Radians: plus and minus 89 degrees.
    static void getMinMaxDraftAngleValues(double& min, double& max);
    // Thickness text, thin type and the two thin switches a new thin extrusion starts with.
    static void getDefaultsForThinInfo(std::string& thickness, int& type, bool& first, bool& second);

    int isFlipOn() const { return (mFlags & kFlip) != 0 ? 1 : 0; }
    void setFlipOn();
    void setFlipOff();
    void setFlipOnForToFace() { mFlags |= kFlip; }
    void setFlipOffForToFace() { mFlags = 0; }
    // The normal of the profile's sketch plane, turned round by the flip; `dir` is left
    // alone without a profile. Always 0.
    Fw::Status getExtrusionDirection(unit_vector& dir) const;
    Fw::Status getStartDirection(unit_vector& dir) const override { return getExtrusionDirection(dir); }
    void setFlipForToFace(bool on) override
    {
        if (on)
            setFlipOnForToFace();
        else
            setFlipOffForToFace();
    }
    bool isFlipForToFace() const override { return isFlipOn() != 0; }
    // The disc standing for a termination plane: the lines along the direction
    // from the corners of the profile's box (drafted: from the corners of the
    // start cap's box to those of the end cap's) cut with the plane; the centre
    // is their mean, the radius the farthest of them, 5 % larger. 5000 without a
    // start face (or, drafted, an end face); 5025/5026 for a plane along the
    // direction; 5001 on a kernel failure (registered).
    Fw::Status toolBodyPlaneIntersection(const TsFwVolTrimComputeData& data, FACE* startFace, FACE* endFace,
                                         const plane& pl, BODY* toolBody, position& centre,
                                         double& radius) const override;
    // The tool body of these traits (TsFwBasicExtrusion::makeToolBodyFromTraits) in
    // a normal compute context, while a termination is set up.
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;

    // 3 while the traits make a new feature, 0 for an edit; changes nothing.
    Fw::Status apply() const override;
    // Back to the defaults, then (editing) the edited feature's values.
    void reset() override;
    void setToDefault() override;
    using TsFwVolWithTrimTraits::makeCopy;
    Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const override;
    Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const override;

private:
    std::uint8_t mFlags = 0;
    std::string mDraftAngle = "0.0";
    std::string mDepth = "1.0";
};
