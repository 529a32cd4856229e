#pragma once
// One loop (or open chain) of a profile: the sketch's geometry nodes in loop
// order (point, curve, point, curve ... starting at a point when the loop has
// one), a persistent segment number per entry and the loop's number within
// its profile. It builds the loop's kernel wire in sketch coordinates with a
// profile tag on every vertex and coedge, and the loop's planar sheet. It
// refuses loops whose points and curves do not alternate, and segment numbers
// that do not fit the tag of a loop numbered 1 or more.
#include "app/TsFwVersion.h"
#include "depmgr/FwStatus.h"
#include "sketch/FwSketchLoop.h"
#include "sketch/TsFwConstrainedGeometry.h"

#include <tsme/Int32TsMeValArray.h>
#include <tsme/TsMeUGrNode.h>

#include <cstdint>
#include <vector>

class BODY;
class SketchResolverDb;
class TsDbDwgFiler;
class TsFwProfileDescriptor;

using TsFwProfileDescriptorTsMePtrList = std::vector<TsFwProfileDescriptor*>;

class TsFwProfileDescriptor : public FwSketchLoop {
public:
    // Index-value bit: a periodic curve from model topology runs against its direction.
    static constexpr std::int32_t kReversedPeriodic = 0x20000;
    // The largest segment number the tag of a loop numbered 1 or more can hold.
    static constexpr int kMaxMultiLoopSegment = 1023;

    TsFwProfileDescriptor() = default;
    // The loop's geometry nodes rotated to start at a point, numbered 0, 1, 2 ...
    explicit TsFwProfileDescriptor(const TsMeUGrNodeTsMeDbRefArray& loop);
    // Copies entries and segment numbers; the copy's loop index is 0.
    TsFwProfileDescriptor(const TsFwProfileDescriptor& other);
    // Copies everything, the loop index included.
    TsFwProfileDescriptor& operator=(const TsFwProfileDescriptor& other);
    virtual ~TsFwProfileDescriptor() = default;

    // File and undo filers only; the loop index is read from files of modeller
    // version 4.0.0.0 on (older files: 0).
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;

    int length() const { return mGeometry.length(); }
    const TsFwConstrainedGeometryTsMeDbRefArray& geometry() const { return mGeometry; }
    // The segment number (signed low 16 bits) of entry i; 0 beyond the list.
    int index(int i) const;
    // The whole value of entry i (number and bits); 0 beyond the list.
    std::int32_t indexValue(int i) const { return i >= 0 && i < mIndex.length() ? mIndex[i] : 0; }
    // Stores the whole value at entry i, growing the list as needed.
    void setIndex(int i, int value);
    // The largest segment number, never below 0.
    int maxIndex() const;
    int getLoopIndex() const { return mLoopIndex; }
    void setLoopIndex(int loopIndex) { mLoopIndex = loopIndex; }
    // The profile tag of entry i.
    std::uint16_t tagOf(int i) const;
    // 1 when every entry is a live geometry node (a point node holds points).
    int isValid() const;
    // 1 when old was an entry, which now refers to replacement (its number stays).
    int replaceConstrainedGeometry(const DbRef<TsFwConstrainedGeometry>& old,
                                   const DbRef<TsFwConstrainedGeometry>& replacement);
    // A point entry gets currentMax + 1 (answered); otherwise currentMax.
    int upGradeVertexIndex(int entry, int currentMax);

    // The tagged wire of the loop in sketch coordinates (reversed turns full
    // circles and ellipses to -Z). 5000 for a malformed loop, 5001 when the
    // kernel cannot build it; out is null on failure.
    Fw::Status buildWire(int reversed, BODY*& out, int = 0) const;
    // The loop's planar sheet, normal along +Z: 5067 when the wire crosses
    // itself, 5001 when it cannot be covered.
    Fw::Status getSurfaceBody(BODY*& out, int = 0) const;

    // Turns the loop to begin at the point: a closed loop is rotated, an open
    // chain that ends there is reversed. 0 when the point is not an entry that
    // can begin the loop.
    int reorderToMatchStartPoint(const TsDbObjectId& point);

    // This loop becomes the source's loop on a copied sketch: each entry the
    // copy of the source's node (an entry the map cannot give stays null and
    // is reported), numbers and loop index as the source's. The count of
    // entries left null.
    int replicateProfileDescriptor(const SketchResolverDb& map, const TsFwProfileDescriptor& source);

    // --- matching a re-found loop with an old one --------------------------------
    // Same entry and number counts, and every origin of the other's entries
    // (null origins aside) is among this one's.
    int operator==(const TsFwProfileDescriptor& other) const;
    // With as many loops as before one shared origin recognises the loop;
    // otherwise the loops must be equal.
    int isMatch(const TsFwProfileDescriptor& other, int sameLoopCount) const;
    // Gives the new descriptor (found anew after the sketch was re-defined)
    // this old loop's segment numbers: matched curves and the points at the
    // same ends of them keep their numbers, a curve replaced between two kept
    // points takes the replaced one's, anything new gets a fresh number; a
    // closed loop is turned to start and run as the old one. Point pairs
    // found are appended to the matches (entry k of each pair up).
    void migrateIndexTo(TsFwProfileDescriptor& next, TsFwConstrainedGeometryTsMeDbRefArray& oldMatches,
                        TsFwConstrainedGeometryTsMeDbRefArray& newMatches) const;

    // --- the loop as the sketch's migration sees it ---------------------------------
    int loopIndex() const override { return mLoopIndex; }
    void assignLoopIndex(int index) override { mLoopIndex = index; }
    int matchesLoop(const FwSketchLoop& old, int sameLoopCount) const override;
    void carryIndicesTo(FwSketchLoop& next, TsFwConstrainedGeometryTsMeDbRefArray& oldMatches,
                        TsFwConstrainedGeometryTsMeDbRefArray& newMatches) const override;
    int replaceLoopGeometry(const DbRef<TsFwConstrainedGeometry>& old,
                            const DbRef<TsFwConstrainedGeometry>& replacement) override
    {
        return replaceConstrainedGeometry(old, replacement);
    }

private:
    TsFwConstrainedGeometryTsMeDbRefArray mGeometry;
    Int32TsMeValArray mIndex;
    std::int32_t mLoopIndex = 0;
};
