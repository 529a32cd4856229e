#pragma once
// One cross-section of a loft: a closed-profile sketch, a sketched work point
// (only at an end), or an edge loop of the part. A section refers to its sketch by
// id; the loft owns its sections and connects each sketch as an input.
#include "feature/TsFwFeature.h"

#include <tsme/DbRef.h>

#include <cstdint>

class BODY;
class position;
class TsDbDwgFiler;
class TsFwLoftFeatTraits;

class TsFwLoftXsection {
public:
    enum Kind : std::uint8_t {
        kUnknown = 0,
        kProfile = 1,
        kWorkPoint = 2,
        kLoop = 3,
    };
    // State marks of a section in an input object.
    static constexpr std::uint8_t kInserted = 0x1;
    static constexpr std::uint8_t kOriginal = 0x2;
    static constexpr std::uint8_t kChanged = 0x4;
    static constexpr std::uint8_t kReclaimed = 0x8;
    static constexpr std::uint8_t kDeleted = 0x10;

    TsFwLoftXsection() = default;
    TsFwLoftXsection(Kind kind, const TsDbObjectId& sketch) : mKind(kind), mSketch(sketch) {}

    // A section of the sketch: a closed profile or a sketched work point (3 for an
    // object of any other class, 6 without memory); marked inserted.
    static Fw::Status make(const TsDbObjectId& sketch, int physical, const TsFwLoftFeatTraits& traits,
                           TsFwLoftXsection*& out);
    // A copy of the same kind (6 without memory).
    static Fw::Status make(const TsFwLoftXsection& other, TsFwLoftXsection*& out);

    Kind kind() const { return mKind; }
    bool isWorkPoint() const { return mKind == kWorkPoint; }
    bool isProfile() const { return mKind == kProfile; }
    bool isLoop() const { return mKind == kLoop; }
    TsDbObjectId sketch() const { return mSketch.id(); }
    std::uint8_t state() const { return mState; }
    void setState(std::uint8_t state) { mState = state; }
    bool isReclaimed() const { return (mState & kReclaimed) != 0; }
    // The same kind and the same sketch.
    bool isEqualTo(const TsFwLoftXsection& other) const { return mKind == other.mKind && mSketch.id() == other.mSketch.id(); }

    // The section's wire in model space (a profile's outer loop; the caller owns
    // it), starting at the vertex `start` places on from the wire's first one.
    // 35 for a profile of several loops, 5000 when it cannot be read.
    Fw::Status makeWire(BODY*& wire, int start = 0) const;
    // A work point's position in model space; false for other kinds.
    bool getPoint(position& out) const;
    // The plane of the section (root and unit normal); false when it has none.
    bool getPlane(position& root, position& normal) const;
    // The centre of the section: the work point, else the middle of its box.
    bool findXsectionCenter(position& out) const;
    // The unit vector and distance from this section's centre to the other's.
    Fw::Status findXsectionDirection(const TsFwLoftXsection& other, position& direction, double& distance) const;

    // The smallest distance between this section and the other (between the two
    // wires; a work point's distance from the other's wire).
    Fw::Status findMinimumDistanceToOtherXsection(const TsFwLoftXsection& other, double& distance) const;

    void dwgOutFields(TsDbDwgFiler* filer) const;
    // 0 for a record of a kind the loft knows; eInvalidInput otherwise.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    Kind mKind = kUnknown;
    DbRef<TsFwFeature> mSketch;
    std::uint8_t mState = 0;
};
