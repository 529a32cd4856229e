#pragma once
// The input of a loft: its ordered cross-sections (owned), the kind (linear,
// cubic, closed), the operation, end tangency with weights and angles, the twist
// and the termination. Every check a section list must pass gives a numbered
// violation the command line turns into words. The tool body made for a trial
// is cached here until the input changes.
#include "feature/sweeploft/TsFwLoftXsection.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BODY;
class FACE;

class TsFwLoftFeatTraits : public TsFwVolWithTrimTraits {
    FW_DECLARE_MEMBERS(TsFwLoftFeatTraits);

    enum LoftGeometryType : int { kLinear = 0, kCubic = 1, kClosed = 2 };
    enum ViolationDesc : int {
        kNoViolation = 0,
        kNotASection = 1,
        kWorkPointInClosed = 4,
        kNoSections = 6,
        kOneSection = 7,
        kMissingSection = 8,
        kTooManyForLinear = 11,
        kTooManyWorkPoints = 12,
        kWorkPointInMiddle = 13,
        kStartTangentAtWorkPoint = 14,
        kEndTangentAtWorkPoint = 15,
        kStartTangentAtProfile = 16,
        kEndTangentAtProfile = 17,
        kTooFewForClosed = 18,
        kTooFewSections = 19,
        kTwoWorkPointsLinear = 20,
        kAlreadyInLoft = 22,
        kTangentInLinear = 27,
        kTerminationOfClosed = 28,
        kTerminationAtWorkPoint = 29,
        kSamePlane = 31,
        kSeveralLoops = 35,
    };
    // The most sections an input takes (a pick beyond is refused).
    static constexpr int kMaxSections = 1000;

    TsFwLoftFeatTraits();
    TsFwLoftFeatTraits(const DbRef__TsFwPart& part, int mode);
    ~TsFwLoftFeatTraits() override;

    void setToDefault() override;
    using TsFwVolWithTrimTraits::makeCopy;
    Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const override;
    Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const override;
    int closed() const override { return mType == kClosed ? 1 : 0; }
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;

    // --- sections -----------------------------------------------------------------
    // 5032 when an equivalent section is listed and not reclaimed; a reclaimed
    // equivalent moves to the end and is taken again; else a copy is appended.
    Fw::Status appendXsection(const TsFwLoftXsection& section);
    // 5032 for an index out of range.
    Fw::Status getXsection(int index, const TsFwLoftXsection*& out) const;
    // Entries not reclaimed.
    int getXsectionCount() const;
    const std::vector<std::unique_ptr<TsFwLoftXsection>>& sections() const { return mSections; }
    bool haveEquivalentXsectionInTraits(const TsFwLoftXsection& section, int& index) const;
    void removeAllXsections();
    // Takes the section at `index` (counted among the entries not reclaimed) out
    // of the loft: kept in the list, marked reclaimed, so that appending it again
    // restores it. 5032 for an index that holds none.
    Fw::Status reclaimXsection(int index);
    // Moves the section at `from` to the place `to` (both counted among the
    // entries not reclaimed), marked changed. 5032 for an index that holds none.
    Fw::Status moveXsection(int from, int to);

    // --- loop names -----------------------------------------------------------------
    // False when a loop section of the list (reclaimed ones too) is named `name` in
    // any letter case.
    bool uniqueFaceLoopName(const std::string& name) const;
    // `base` followed by the section's place among the entries plus one (the count
    // plus one when it is not listed); when a loop is named so already, that
    // number plus the largest one in use after `base`.
    std::string getUniqueFaceLoopName(const std::string& base, const TsFwLoftXsection& section) const;

    // --- checks ---------------------------------------------------------------------
    static bool validAsXsection(const TsFwLoftXsection& section, ViolationDesc& why);
    bool passesLoftSufficiencyTest(int& count, ViolationDesc& why) const;
    bool haveMinimumXsecsForType(LoftGeometryType type, ViolationDesc& why) const;
    bool isValidForLoftGeometryType(LoftGeometryType type, ViolationDesc& why) const;
    bool isValidForAppend(const TsFwLoftXsection& section, ViolationDesc& why) const;
    bool isValidForTermination(ViolationDesc& why) const;
    bool isValidForTangency(ViolationDesc& why, int isStart) const;
    // The words the command line shows for a violation.
    static const char* violationText(ViolationDesc why);

    // --- settings -------------------------------------------------------------------
    LoftGeometryType getLoftType() const { return mType; }
    void setLoftType(LoftGeometryType type);
    bool isLoftCopyable() const { return false; }
    // Weights and angles: expressions evaluated in the part's scope; a value that
    // is not finite, a weight not above 0 or beyond 1e6, an angle outside 0 to 180
    // degrees is refused (5032) and the old text kept.
    Fw::Status setWeight(const std::string& text, int isStart);
    Fw::Status setAngle(const std::string& text, int isStart);
    const std::string& getWeight(int isStart) const { return isStart == 1 ? mWeight[0] : mWeight[1]; }
    const std::string& getAngle(int isStart) const { return isStart == 1 ? mAngle[0] : mAngle[1]; }
    void resetWeightsAnglesAndTangents(int isStart);
    bool isTangentToFaceStartOn() const { return mTangentStart; }
    bool isTangentToFaceEndOn() const { return mTangentEnd; }
    // Marks the start (1) or end (0) tangent to its face, as filed; the checks
    // (isValidForTangency) are the caller's.
    void setTangentToFace(int isStart, bool on);
    // Twist: the start vertex of each section after the first, as a shift.
    int getTwist() const { return mTwist; }
    void setTwistType(int shift);

    // The cached trial tool body (null when not made) and its lateral face names.
    void getToolBody(BODY*& body) const;
    void invalidateComputeStages();

private:
    std::vector<std::unique_ptr<TsFwLoftXsection>> mSections;
    LoftGeometryType mType = kCubic;
    std::string mWeight[2] = {"1.0", "1.0"};
    std::string mAngle[2] = {"90.0", "90.0"};
    bool mTangentStart = false;
    bool mTangentEnd = false;
    int mTwist = 0;
};
