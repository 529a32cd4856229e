#pragma once
// The settings of a hole as the hole command and the hole edit carry them: every
// length and angle as the text the user typed, in the record's own units (inch or
// millimetre), converted to the drawing's units when read for use. One record per
// document (TsFwDocInfo::holeinput) keeps the last hole command's settings.
#include <qit/CI_Str.h>
#include <tsme/DbRef.h>

class TsFwHoleFeat;
class TsFwParam;

namespace Klvx::StandardThreads {
class NomSize;
class Standards;
} // namespace Klvx::StandardThreads

class TsFwHoleInput {
public:
    // The numeric fields compare() reads; kDiameterToo is the diameter again.
    enum HoleInputType {
        kDiameter = 0,
        kCntrDiameter = 1,
        kTapMajorDiameter = 2,
        kDiameterToo = 3,
        kTapDrillDiameter = 4,
        kDepth = 5,
        kCntrDepth = 6,
        kTapDepth = 7,
        kPtAngle = 8,
        kCntrAngle = 9,
    };
    enum HolePlacement {
        kConcentric = 0,
        kTwoEdges = 1,
        kOnPoint = 2,
        kFromHole = 3
    };
    // Hole kinds (the hole feature's types) and terminations as the record keeps them.
    enum {
        kNoHole = 0,
        kDrilled = 1,
        kCounterbore = 2,
        kCountersink = 3
    };
    enum {
        kBlind = 0,
        kToPlane = 1,
        kThrough = 2,
        kToFace = 3
    };

    // Drilled, through, two edges, in the drawing's units, with the default texts.
    TsFwHoleInput();
    // The settings of an existing hole, in the record's units (the hole's units value).
    explicit TsFwHoleInput(TsFwHoleFeat* hole);
    // Every field but the hole, which the copy does not point to.
    TsFwHoleInput(const TsFwHoleInput& other);
    // Every field, the hole included.
    TsFwHoleInput& operator=(const TsFwHoleInput& other);
    // Fills the record from a hole: kind, termination, placement, units, every size as
    // the text its parameter keeps (in the record's units), the thread fields.
    TsFwHoleInput& operator=(const TsFwHoleFeat* hole);
    // Completes the empty tap drill and (untapped) tap major diameter texts from a size.
    TsFwHoleInput& operator=(const Klvx::StandardThreads::NomSize* size);

    // Every text, the pitch and the thread type to the defaults of the drawing's units;
    // the diameter's default depends on whether the record is tapped.
    void setDefaultStrings();

    // Lengths: the stored text, or with convert set the text in the drawing's units.
    CI_Str diameter(bool convert) const { return read(mDiameter, convert); }
    CI_Str depth(bool convert) const { return read(mDepth, convert); }
    CI_Str cntrdiameter(bool convert) const { return read(mCntrDiameter, convert); }
    CI_Str cntrdepth(bool convert) const { return read(mCntrDepth, convert); }
    CI_Str tapMajorDiameter(bool convert) const { return read(mTapMajorDiameter, convert); }
    CI_Str tapDrillDiameter(bool convert) const { return read(mTapDrillDiameter, convert); }
    CI_Str tapDepth(bool convert) const { return read(mTapDepth, convert); }

    const CI_Str& nominalsize() const { return mNominalSize; }
    const CI_Str& ptangle() const { return mPtAngle; }
    const CI_Str& cntrangle() const { return mCntrAngle; }
    const CI_Str& tapDescription() const { return mTapDescription; }
    const CI_Str& tapFitClass() const { return mTapFitClass; }
    const CI_Str& tapThreadType() const { return mTapThreadType; }
    int tapped() const { return mTapped ? 1 : 0; }
    int tapShowThreads() const { return mShowThreads ? 1 : 0; }
    bool tapFullDepth() const { return mTapFullDepth; }
    bool mminput() const { return mMmInput; }
    double tapPitch() const { return mTapPitch; }
    int operType() const { return mOperation; }
    int termType() const { return mTermination; }
    HolePlacement placType() const { return static_cast<HolePlacement>(mPlacement); }
    TsFwHoleFeat* feature() const { return mFeature; }

    // Labels of the resource library for the current values (empty for other values).
    const std::string& operation() const;
    const std::string& termination() const;
    const std::string& placement() const;
    const std::string& inputunits() const;

    void setNominalSize(const CI_Str& s) { mNominalSize = s; }
    void setDiameter(const CI_Str& s) { mDiameter = s; }
    void setDepth(const CI_Str& s) { mDepth = s; }
    void setPtangle(const CI_Str& s) { mPtAngle = s; }
    void setCntrdiameter(const CI_Str& s) { mCntrDiameter = s; }
    void setCntrdepth(const CI_Str& s) { mCntrDepth = s; }
    void setCntrangle(const CI_Str& s) { mCntrAngle = s; }
    void setTapDescription(const CI_Str& s) { mTapDescription = s; }
    void setTapFitClass(const CI_Str& s) { mTapFitClass = s; }
    void setTapThreadType(const CI_Str& s) { mTapThreadType = s; }
    void setTapMajorDiameter(const CI_Str& s) { mTapMajorDiameter = s; }
    void setTapDrillDiameter(const CI_Str& s) { mTapDrillDiameter = s; }
    void setTapDepth(const CI_Str& s) { mTapDepth = s; }
    void setTapped(int on) { mTapped = on != 0; }
    void setFullDepth(bool on) { mTapFullDepth = on; }
    void setShowThreads(bool on) { mShowThreads = on; }
    void setTapPitch(double pitch) { mTapPitch = pitch; }
    void setOperation(int kind) { mOperation = kind; }
    void setTermination(int kind) { mTermination = kind; }
    void setPlacement(HolePlacement kind) { mPlacement = kind; }
    // By label: an operation label that is none of the kinds sets kNoHole; a
    // termination or placement label that is none of them changes nothing.
    void setOperation(const CI_Str& label);
    void setTermination(const CI_Str& label);
    void setPlacement(const CI_Str& label);
    // Millimetres exactly when the text is the millimetre label.
    void setInputunits(const CI_Str& label);

    // Whether both records hold the same value in that field, each read in its own units.
    static bool compare(HoleInputType type, const TsFwHoleInput& a, const TsFwHoleInput& b);
    // Whether the working drawing measures in millimetres (MEASUREMENT 1).
    static bool curdwgmetric();

protected:
    // The text scaled between inches and millimetres; an expression is evaluated
    // first, and one that does not evaluate comes back unchanged, as does any text
    // between equal units.
    static CI_Str convert(const CI_Str& text, bool fromMetric, bool toMetric);
    // The text a hole parameter keeps, normalised and (for a length) in the record's
    // units; the default text without a parameter.
    CI_Str adjustedValue(const DbRef<TsFwParam>& param, const CI_Str& defaultText, bool isLength) const;
    // Completes the thread fields from the first internal size of the drawing's
    // default standard whose major diameter is at least the diameter.
    void resolveDefaults(const Klvx::StandardThreads::Standards& standards);

private:
    CI_Str read(const CI_Str& text, bool convertIt) const
    {
        return convertIt ? convert(text, mMmInput, curdwgmetric()) : text;
    }

    TsFwHoleFeat* mFeature = nullptr;
    int mOperation = kDrilled;
    int mTermination = kThrough;
    int mPlacement = kTwoEdges;
    bool mMmInput = false;
    CI_Str mNominalSize;
    CI_Str mDiameter;
    CI_Str mDepth;
    CI_Str mPtAngle;
    CI_Str mCntrDiameter;
    CI_Str mCntrDepth;
    CI_Str mCntrAngle;
    bool mTapped = false;
    CI_Str mTapDescription;
    CI_Str mTapFitClass;
    CI_Str mTapThreadType;
    double mTapPitch = -1.0;
    CI_Str mTapMajorDiameter;
    CI_Str mTapDrillDiameter;
    CI_Str mTapDepth;
    bool mTapFullDepth = true;
    bool mShowThreads = true;
};
