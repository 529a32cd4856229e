#pragma once
// A profile of one or more closed loops: the input of extrusions, revolutions
// and the other volume features. It hands out planar sheets: one per loop, one
// sheet of an outer loop with holes, or the sheets of any depth of nested
// loops (holes, islands in holes ...), with every edge keeping its loop's
// profile tag through the booleans. Loops that touch or cross are refused.
// An optional sketch line is the axis of a revolution.
#include "profile/TsFwProfile2d.h"

#include <gkr/position.h>
#include <vmekcom/FwCustomFilters.h>

#include <map>

class straight;

class TsFwClosedProfile2d : public TsFwProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwClosedProfile2d);

    TsFwClosedProfile2d() = default;
    // With more than one descriptor, loop i of the list gets loop index i.
    TsFwClosedProfile2d(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                        const TsFwProfileDescriptorTsMePtrList& descriptors);

    const DbRef<TsFwConstrainedLine>& getRevolutionAxis() const { return mAxis; }
    Fw::Status setRevolutionAxis(const DbRef<TsFwConstrainedLine>& line);
    // The axis as a kernel line in model space; 5000 without one.
    Fw::Status getAxisData(straight& out) const;
    // A point in the middle of the profile, in model space: the middle of its wire's box,
    // or for a sketch holding a spline of model topology the mean of its points.
    position getProfileCenter() const;

    bool hasMultipleLoops() const override { return ptrlstProfiles().size() > 1; }
    // One sheet: the single loop, or the outer loop with its holes (5000 when
    // there is no outer loop or the holes touch or nest).
    Fw::Status getLaminarBody(BODY*& out, bool keepSheet) override;
    static Fw::Status getLaminarBody(DbRef<TsFwClosedProfile2d>& profile, BODY*& out);
    // The sheets of every outer loop with its nested loops (5126 when loops
    // touch or cross, 5127 when a sheet cannot be made); out is left empty on failure.
    Fw::Status getLaminarBodies(ENTITY_LIST& out, bool keepSheet, SketchVisitor* visitor) override;

    // Whether the loops make their sheets (what a feature consuming the profile
    // needs): 0, or the status getLaminarBodies answers; nothing is kept. Sheets
    // that are made set the nesting later computes hold the loops to.
    Fw::Status checkSheets();
    // The sketch's compute and the crossing check; then, of several loops, each loop
    // that lay inside another when the profile last computed must still lie in that
    // loop: one that left it (a hole grown past its outline) would turn the region
    // inside out, and is told and refused (5127); plain closed profiles only (see
    // holdsNesting). The nesting is filed with the profile; a profile saved without
    // it takes the loops as they are at its first compute.
    Fw::Status compute(const TsFwComputeContext& context) override;
    // The same test of the loops as they stand, without taking their nesting: 0, or
    // 5127 (told) when a loop left the loop around it.
    Fw::Status checkLoopNesting();
    // A re-defined sketch sets its nesting anew.
    int migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops) override;

    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_CLOSED_PROF_SKETCH; }

    // One new descriptor per closed loop of the group, in the order found. A
    // sketch without a loop may be closed with part edges the user picks
    // (FwPartEdgePick.h), whose new geometry is added to newGeometry. 0 (with a
    // message when no loop came of it) when there is none.
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out,
                             TsFwConstrainedGeometryTsMeDbRefArray& newGeometry);
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);
    // The same, as the sketch asks it (the caller owns the loops); the sketch
    // then depends on the part edges picked.
    int selectProfile(const DbRef<TsFwConstraintGroup>& group, FwSketchLoopList& out) override;

    // The loops' answer, then the axis line's.
    bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // The sketch's fields of the other, then its axis line when it is a closed profile.
    Tsrn::ErrorStatus copyFields(const TsFwConstrainedSketch& other) override;
    // The profile's references, then the axis line.
    void scanRefs(std::vector<TsDbObjectId>& refs) const override;
    // The loops, then the axis line's copy.
    int replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map) override;

protected:
    virtual Fw::Status getMultiLoopLaminarBodies(ENTITY_LIST& out, bool keepSheet, bool keepSurfaces);
    // The sheet of every loop in model space, in list order; 0 at the first
    // loop that cannot be covered (the sheets so far stay in out).
    virtual int getSurfaces(ENTITY_LIST& out);
    // Erasing the profile erases its axis line.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    TsFwConstrainedGeometryTsMeDbRefArray geometryNodes() const;
    // Whether a curve of the sketch is a spline taken from model topology.
    bool hasSplineDepId() const;
    // The mean of the sketch's points (sketch coordinates); false without points.
    bool getAveragePoint(TsGePoint3d& out) const;
    // The centre of a sketch holding such a spline: its points' mean placed in
    // model space, else the sketch plane's root.
    position getAlternateProfilePoint() const;
    Fw::Status getSingleLoopLaminarBody(BODY*& out, bool keepSheet);
    Fw::Status getMultiLoopLaminarBody(BODY*& out, bool keepSheet);

    // The loops' nesting (loop index to the index of the loop immediately around
    // it, -1 for none) as the sheets last came out; 5126 when loops touch or cross.
    Fw::Status loopNesting(std::map<int, int>& out);
    // Whether the profile holds its loops to their nesting: a plain closed profile
    // of several loops.
    bool holdsNesting() const;
    // 0 when every loop that lay inside another still lies in it; else 5127, told.
    Fw::Status keepsNesting(const std::map<int, int>& nesting) const;
    // Takes the nesting later computes hold the loops to.
    void keepNesting(const std::map<int, int>& nesting);

    DbRef<TsFwConstrainedLine> mAxis;
    std::map<int, int> mNesting; // loop index to the loop around it, -1 for none
};
