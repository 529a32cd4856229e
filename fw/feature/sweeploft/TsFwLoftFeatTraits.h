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
        kNotInLoft = 2,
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
        kReclaimedAlready = 23,
        kTooFewToReclaim = 24,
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
    // Takes the section's equivalent out of the loft: a section of the edited
    // feature stays in the list marked reclaimed and deleted (the feature drops
    // it on apply, unDoreClaimXsection brings it back), any other leaves the
    // list. The start's (end's) weight, angle and tangency go back to their
    // defaults when it was the start (end). 5032 when it has no equivalent; an
    // entry reclaimed already: 0, nothing changes.
    Fw::Status reClaimXsection(const TsFwLoftXsection& section);
    // The same for the section at `index` (counted among the entries not
    // reclaimed); 5032 for an index that holds none.
    Fw::Status reclaimXsection(int index);
    // Puts the equivalent back where it stands in the list (reclaimed and deleted
    // marks cleared), resetting the values of the end it becomes. 5032 without one.
    Fw::Status unDoreClaimXsection(const TsFwLoftXsection& section);
    // A section of the edited feature that was taken out becomes a changed one
    // (reclaimed cleared); unmark undoes it. False when it has no equivalent.
    bool markXsection(const TsFwLoftXsection& section);
    bool unmarkXsection(const TsFwLoftXsection& section);
    // The first entry not reclaimed, and the last one (the first again for a
    // closed loft); null when none.
    const TsFwLoftXsection* getStartXsection() const;
    const TsFwLoftXsection* getEndXsection() const;
    // Moves the section at `from` to the place `to` (both counted among the
    // entries not reclaimed), marked changed. 5032 for an index that holds none.
    Fw::Status moveXsection(int from, int to);

    // The first entry not reclaimed that is the section's equivalent; null when none.
    TsFwLoftXsection* getEquivalentXsectionInLoft(const TsFwLoftXsection& section) const;

    // --- start points ---------------------------------------------------------------
    // Each acts on the section's equivalent in the loft (5032 when it has none).
    // A profile's start at the vertex of its outline at `point`, model space
    // (5000 when there is none there or the section takes no start point).
    Fw::Status setStartPointFor(const TsFwLoftXsection& section, const TsGePoint3d& point);
    // Back to the natural start.
    Fw::Status invalidateStartPointSpecFor(const TsFwLoftXsection& section);
    // Where the skin starts it, and whether the user chose that.
    Fw::Status getStartPointOn(const TsFwLoftXsection& section, TsGePoint3d& point, bool& userSpecified) const;
    // True for a profile that has an equivalent in the loft, handed out.
    bool isValidForStartPointSpec(const TsFwLoftXsection& section, TsFwLoftXsection*& inLoft) const;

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
    // Whether the section may be taken out: 2 not in the list, 24 when no more
    // than two remain, 18 when a closed loft keeps three, 23 taken out already.
    bool isValidForReclaim(const TsFwLoftXsection& section, ViolationDesc& why) const;
    bool isValidForReclaim(const TsFwLoftXsection& section) const;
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
