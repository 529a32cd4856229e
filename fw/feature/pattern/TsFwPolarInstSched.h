#pragma once
// Instances about an axis: instance n (1 to the count) is turned (n - 1) angle
// steps about the axis, or, when instances do not rotate, moved so that a
// translation work point follows the circle. The axial kind also shifts
// instance n by (n - 1) axial steps along the axis, which makes a helix. The
// axis is a work axis or the line through a sketched work point normal to its
// sketch plane.
#include "feature/pattern/TsFwInstanceSchedule.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsMeAuditContext;
class FACE;
class EDGE;
class TsFwDatumAxis;
class TsFwPart;
class TsFwPatternFeat;
class TsFwPolarInstSchedTraits;
class TsFwWorkPointSketch;

class TsFwPolarInstSched : public TsFwInstanceSchedule {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPolarInstSched);

    static constexpr std::uint32_t kAxisReversed = 0x2;
    static constexpr std::uint32_t kAngleReversed = 0x4;
    static constexpr std::uint32_t kAngleTotal = 0x8;
    static constexpr std::uint32_t kAngleIsStep = 0x10; // kept from the traits; not read here
    static constexpr std::uint32_t kFullCircle = 0x20;  // axial: the angle counts full turns
    static constexpr std::uint32_t kRotate = 0x40;
    static constexpr std::uint32_t kAxisFromEdge = 0x80;  // traits only
    static constexpr std::uint32_t kAxisFromFace = 0x100; // traits only
    static constexpr std::uint32_t kAxisFromWorkPoint = 0x200;
    static constexpr std::uint32_t kAxisFromWorkAxis = 0x400;

    TsFwPolarInstSched() = default;
    TsFwPolarInstSched(const TsFwPolarInstSched&) = default;
    TsFwPolarInstSched& operator=(const TsFwPolarInstSched&) = default;
    ~TsFwPolarInstSched() override = default;

    // The references the schedule works from (set up by the pattern's creation;
    // each an input of the pattern feature).
    void setParameters(const DbRef<TsFwParam>& count, const DbRef<TsFwParam>& angle);
    // The axis: a work axis wins over a work point (bit 0x400 is tested first).
    void setAxis(const DbRef<TsFwDatumAxis>& axis);
    void setAxisWorkPoint(const DbRef<TsFwWorkPointSketch>& point);
    // An axis from a picked face or edge of the part: a new work axis of the part
    // on the centre line of a cylinder, cone or torus face, or through the centre
    // of a circular or elliptical edge along its planar neighbour's normal. It
    // becomes the schedule's axis (bit 0x400) and is answered in made, for the
    // pattern to take as its input. A failure answers its status and changes
    // nothing.
    Fw::Status setAxisFromFace(const DbRef<TsFwPart>& part, FACE* face, DbRef<TsFwDatumAxis>& made);
    Fw::Status setAxisFromEdge(const DbRef<TsFwPart>& part, EDGE* edge, DbRef<TsFwDatumAxis>& made);
    // A null point makes instances rotate (bit 0x40); a point makes them move only.
    void setTranslationWorkPoint(const DbRef<TsFwWorkPointSketch>& point);
    const DbRef<TsFwParam>& rCount() const { return mCount; }
    const DbRef<TsFwParam>& rAngle() const { return mAngle; }
    const DbRef<TsFwDatumAxis>& rAxis() const { return mAxis; }
    const DbRef<TsFwWorkPointSketch>& rAxisWorkPoint() const { return mAxisWorkPoint; }
    const DbRef<TsFwWorkPointSketch>& rTranslationWorkPoint() const { return mTranslationWorkPoint; }

    int numberOfInstances(bool includeSuppressed) const override;
    // Drops suppressed ids outside 1..count, reported found and fixed; 1.
    int audit(TsMeAuditContext& context) override;
    Fw::Status checkParameters() const override;
    std::uint32_t firstInstId(bool includeSuppressed) const override;
    std::uint32_t lastInstId(bool includeSuppressed) const override;
    std::uint32_t nextInstId(std::uint32_t id, bool includeSuppressed) const override;
    // 5000 as well for an id outside 1..count.
    Fw::Status getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    TsRxClass* instSchedClassDesc() const override { return desc(); }
    TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits* patternTraits) const override;
    // 5000 unless the traits are polar ones (or axial).
    Fw::Status getTraits(TsFwInstanceScheduleTraits& traits, int flag) const override;
    // Count and angle through the pattern's parameters, the translation point and
    // the axis as inputs of the pattern. An axis that fails is answered at the
    // end, after the flags and suppressed ids are taken; an existing work axis
    // is never replaced by another (5000).
    Fw::Status applyTraits(TsFwPatternTraits* patternTraits, bool flag) override;
    // The axis work point, then the translation work point when instances move.
    Fw::Status getConsumedSketch(DbRefTsMeValArray<TsFwFeature>& sketches) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const override;
    int replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source) override;
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    void list() const override;

    // What a turn does to an instance: with rotate the turn itself; without,
    // the translation that takes the work point where the turn takes it (5000
    // when the point cannot be had). Polar feature arrays place theirs the same way.
    static Fw::Status turnedOrMoved(const TsGeMatrix3d& turn, bool rotate, const TsDbObjectId& workPoint,
                                    TsGeMatrix3d& out);

protected:
    // The count (integer part) and the angle step in degrees. A parameter that
    // cannot give its value fails with its status; a count outside 0..kMaxCount
    // fails with 5000.
    virtual Fw::Status evaluateParameters(int& count, double& angleStep) const;
    // The axis point and unit direction (reversed by bit 0x2); 5000 without an axis.
    Fw::Status getAxisDirection(TsGePoint3d& point, TsGeVector3d& dir) const;
    // The turn of instance id about the axis, with its axis.
    Fw::Status polarTransform(std::uint32_t id, TsGeMatrix3d& xform, TsGePoint3d& point, TsGeVector3d& dir) const;
    bool count(int& n) const;
    // A picked face or edge becomes a new work axis; a work axis or work point is taken.
    Fw::Status setAxisDirection(const TsFwPolarInstSchedTraits& traits, TsFwPatternFeat& feature);

private:
    DbRef<TsFwParam> mAngle;
    DbRef<TsFwParam> mCount;
    DbRef<TsFwDatumAxis> mAxis;
    DbRef<TsFwWorkPointSketch> mAxisWorkPoint;
    DbRef<TsFwWorkPointSketch> mTranslationWorkPoint;
};

class TsFwAxialInstSched : public TsFwPolarInstSched {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAxialInstSched);

    static constexpr std::uint32_t kAxialSpacingTotal = 0x800;

    TsFwAxialInstSched() = default;
    TsFwAxialInstSched(const TsFwAxialInstSched&) = default;
    TsFwAxialInstSched& operator=(const TsFwAxialInstSched&) = default;
    ~TsFwAxialInstSched() override = default;

    void setAxialSpacing(const DbRef<TsFwParam>& spacing) { mAxialSpacing = spacing; }
    const DbRef<TsFwParam>& rAxialSpacing() const { return mAxialSpacing; }

    Fw::Status getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    TsRxClass* instSchedClassDesc() const override { return desc(); }
    TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits* patternTraits) const override;
    // 5000 unless the traits are exactly axial ones.
    Fw::Status getTraits(TsFwInstanceScheduleTraits& traits, int flag) const override;
    Fw::Status applyTraits(TsFwPatternTraits* patternTraits, bool flag) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const override;
    int replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source) override;
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;

protected:
    // With bit 0x20 the angle counts full turns from the first to the last instance.
    Fw::Status evaluateParameters(int& count, double& angleStep) const override;
    // The shift between neighbouring instances; a total (bit 0x800) is divided
    // among the gaps.
    Fw::Status getAxialStep(double& step) const;

private:
    DbRef<TsFwParam> mAxialSpacing;
};
