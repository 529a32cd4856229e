#pragma once
// The base of every profile: a sketch whose geometry forms closed loops (or
// one open chain), kept as profile descriptors in loop order. Features get
// their kernel input here: the tagged wire of one or all loops placed in
// model space, the sketch plane, and the points of the sketch. A profile
// owns its descriptors. It is never made on its own: the kinds derive from it.
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <gkr/outcome.h>

class BODY;
class ENTITY_LIST;
class SketchVisitor;
class plane;

class TsFwProfile2d : public TsFwConstrainedSketch {
    FW_DECLARE_MEMBERS(TsFwProfile2d);

    TsFwProfile2d() = default;
    // The profile takes the descriptors over.
    TsFwProfile2d(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                  const TsFwProfileDescriptorTsMePtrList& descriptors);
    ~TsFwProfile2d() override;
    TsFwProfile2d(const TsFwProfile2d&) = delete;
    TsFwProfile2d& operator=(const TsFwProfile2d&) = delete;

    const TsFwProfileDescriptorTsMePtrList& ptrlstProfiles() const { return mDescriptors; }
    // Deletes the current descriptors and takes the given ones over.
    void setProfileDescriptors(const TsFwProfileDescriptorTsMePtrList& descriptors);

    // The wire of loop `loop` (all loops when negative) in model space, tagged.
    // 5000 without descriptors or plane, or when two loops cannot be united
    // (self-intersecting profile); a loop's own status when it cannot be
    // built; 5067 when asked to check and the wire crosses itself.
    virtual Fw::Status getWire(BODY*& out, int checkSelfIntersection, SketchVisitor* visitor, int loop);
    // The loops and every other bounded host curve of the sketch in one wire
    // body, for showing the sketch only: loops that meet are taken as they
    // are, and selfIntersecting (when given) tells the caller that they do,
    // so that nothing is built from such a profile.
    virtual Fw::Status getWireForPointDisplay(BODY*& out, bool* selfIntersecting = nullptr);
    virtual Fw::Status getLaminarBody(BODY*& out, bool keepSheet);
    virtual Fw::Status getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor* visitor);
    virtual bool hasMultipleLoops() const { return false; }
    // False (with a message) when a profile of several loops has a segment
    // number that its tags cannot hold.
    virtual bool isValidProfileTagging() const;
    // Turns a covered sheet into a laminar body; the body is deleted on failure.
    bool makeLaminar(BODY*& body);
    // Covers a wire body into an upward sheet; the body is deleted on failure.
    bool coverContour(BODY*& body);
    // Where the sketch's coordinates go in model space: the oriented plane's
    // placement, then the plane's pattern transform, then the profile's own.
    Fw::Status placement(TsGeMatrix3d& out) const;
    // With node flag 0x400 (a feature array's copies read the profile from
    // outside while it computes an instance), the module-wide array-instance
    // transform, which its wires and plane follow; the identity otherwise.
    TsGeMatrix3d matPatternTransform() const override;
    // The sketch plane as a kernel plane in model space: the plane of the work
    // plane under the sketch (the sketch plane's own placement while no work
    // plane places it), moved by the sketch plane's pattern transform unless
    // the plane node carries the pattern-transform flag, then by the profile's
    // own (the array instance with flag 0x400). False without a
    // sketch plane or with a degenerate one.
    bool getPlane(plane& out) const;
    // The point at which the solver fixes the sketch: the start of the first
    // bounded drawn line, else the first point, else the first circle's centre.
    virtual Fw::Status getSketchFixedPoint(DbRef<TsFwConstrainedPoint>* out) const;
    // The first point node at p (the host's point tolerance); p in world coordinates
    // (through the part instance and the sketch plane) when worldCoordinates is set.
    bool getConstrainedPoint(const TsGePoint3d& p, DbRef<TsFwConstrainedPoint>& out, bool worldCoordinates) const;
    // The point node's position in world coordinates (always true).
    bool getConstrainedPointCoords(const DbRef<TsFwConstrainedPoint>& point, TsGePoint3d& out) const;
    // The point node of this sketch at p (sketch coordinates), null when none; always true.
    bool getMatchingConstrainedPoint(const DbRef<TsFwProfile2d>& other, const TsGePoint3d& p,
                                     DbRef<TsFwConstrainedPoint>& out) const;
    // Appends the host entities of the sketch's geometry (control geometry left out);
    // the number appended.
    int getAllSketchEntity(std::vector<TsDbObjectId>& ids) const;
    // The centre of the first circle node (found, or made with its centre constraint);
    // false when the sketch has no circle.
    bool firstCircleCentre(DbRef<TsFwConstrainedPoint>& out) const;

    bool isProfile() const override { return true; }
    // The first descriptor's loop still stands on the group's geometry.
    bool firstLoopValid() const override
    {
        return !mDescriptors.empty() && mDescriptors.front() != nullptr && mDescriptors.front()->isValid() != 0;
    }
    // Whether some geometry of the loops is bound (as a model edge) to one of the ids.
    bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const override;

    // Undoes consume: the sketch shows again.
    void unconsume() override;

    // The sketch was re-defined and its geometry lives in the new group: the
    // old group's work is carried over (loops keep their numbers), the profile
    // takes the new loops and the old group is erased. 0 when the user kept the
    // dimensions that could not be attached (the command is aborted, the
    // profile keeps its loops), or when the new loops are not sound.
    int migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops) override;

    // The sketch's audit; then loops whose geometry is gone are removed, and a
    // profile left without loops erases itself unless it is kept (0x200000).
    int audit(int& errorsFound, int& errorsFixed) override;
    // The engine's audit of a profile that asked for one (TsMeObject::doAudit):
    // the audit above, with one line for the loops it removed; without fixing,
    // the loops whose geometry is gone are only counted. 1 when loops were removed.
    int audit(TsMeAuditContext& context) override;

    // A profile's geometry scales with its part, about the sketch origin.
    Tsrn::ErrorStatus scaleSketch(double factor) override { return scaleGeometry(factor); }
    // The sketch's compute, then the wire of all loops with the crossing check.
    Fw::Status compute(const TsFwComputeContext& context) override;
    // The sketch's references, then the geometry of every loop.
    void scanRefs(std::vector<TsDbObjectId>& refs) const override;
    // A copied profile gets fresh loops on the copied group's nodes.
    int replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The sketch's handling of a changed host entity; when it succeeds and the
    // profile is consumed or used by a drawing section, the part counts as
    // modified too (its users look at it again).
    Fw::Status objectModifiedMarkingPart(const TsDbObject* object);
    // Whether the geometry node's record stands on one of the dependency ids.
    static bool isBoundToAny(const TsDbObjectId& geometry, const TsMeDGrNodeTsMeDbRefArray& ids);
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Wire of loop `loop` (all when negative) in sketch coordinates.
    // Without unite, loops that meet are kept and reported in `met`.
    Fw::Status buildLoops(BODY*& out, int loop, bool unite, bool* met = nullptr) const;
    bool reversedProfile() const { return isFlagBitOn(kReversedProfile); }
    void deleteDescriptors();

    static constexpr std::uint32_t kReversedProfile = 0x80000;
    static constexpr std::uint32_t kKeepSketch = 0x200000;

private:
    TsFwProfileDescriptorTsMePtrList mDescriptors;
};
