#pragma once
// The editable descriptions of polar and axial schedules that the creation and
// edit commands fill in: count, angle and axial spacing as expression texts; the
// axis from a work axis, a sketched work point, or a face or edge just picked
// (kept by persistent id, so a recompute between pick and use finds it again or
// finds none); a translation work point when instances move without turning.
// The traits work out the axis, the steps and the instances on their own, for
// the commands' checks and previews.
#include "feature/TsFwInstanceScheduleTraits.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

#include <memory>
#include <string>
#include <vector>

class EDGE;
class FACE;
class straight;
class TsFwDatumAxis;
class TsFwEdgeId;
class TsFwFaceId;
class TsFwParam;
class TsFwWorkPointSketch;

class TsFwPolarInstSchedTraits : public TsFwInstanceScheduleTraits {
    FW_DECLARE_MEMBERS(TsFwPolarInstSchedTraits);

    static constexpr std::uint32_t kAxisReversed = 0x2;
    static constexpr std::uint32_t kAngleReversed = 0x4;
    static constexpr std::uint32_t kAngleTotal = 0x8;
    static constexpr std::uint32_t kAngleIsStep = 0x10;
    static constexpr std::uint32_t kFullCircle = 0x20;
    static constexpr std::uint32_t kRotate = 0x40;
    static constexpr std::uint32_t kAxisFromEdge = 0x80;
    static constexpr std::uint32_t kAxisFromFace = 0x100;
    static constexpr std::uint32_t kAxisFromWorkPoint = 0x200;
    static constexpr std::uint32_t kAxisFromWorkAxis = 0x400;

    // Two instances on a full circle that turn.
    explicit TsFwPolarInstSchedTraits(TsFwFeatureTraits* patternTraits = nullptr);
    explicit TsFwPolarInstSchedTraits(TsFwInstanceScheduleTraits* previous);
    TsFwPolarInstSchedTraits(const TsFwPolarInstSchedTraits& other);
    TsFwPolarInstSchedTraits& operator=(const TsFwPolarInstSchedTraits& other);
    ~TsFwPolarInstSchedTraits() override;

    const std::string& numInstances() const { return mCount; }
    // Polar: "360" for a full circle, else the angle text; axial: the text.
    virtual std::string angle() const;
    const std::string& angleText() const { return mAngle; }
    const DbRef<TsFwParam>& rAngle() const { return mAngleParam; }
    const DbRef<TsFwParam>& rNumInstances() const { return mCountParam; }
    const DbRef<TsFwDatumAxis>& axisDatumAxis() const { return mAxis; }
    const DbRef<TsFwWorkPointSketch>& axisWorkPoint() const { return mAxisWorkPoint; }
    const DbRef<TsFwWorkPointSketch>& translationWorkPoint() const { return mTranslationWorkPoint; }
    // The picked edge or face found again in the part's current body; null when
    // none was picked or the body no longer has it.
    EDGE* axisEdge() const;
    FACE* axisFace() const;

    Fw::Status setNumInstances(const std::string& text);
    Fw::Status setAngle(const std::string& text);
    // Checked first: a refused pick changes nothing.
    Fw::Status setAxisEdge(EDGE* edge);
    Fw::Status setAxisFace(FACE* face);
    Fw::Status setAxisWorkPoint(const DbRef<TsFwWorkPointSketch>& point);
    Fw::Status setAxisDatumAxis(const DbRef<TsFwDatumAxis>& axis);
    // Instances move with the point instead of turning (bit 0x40 off).
    Fw::Status setTranslationWorkPoint(const DbRef<TsFwWorkPointSketch>& point);
    void clearAxisFlags();
    // Filled by a schedule (nothing marked dirty).
    void setFromSchedule(const DbRef<TsFwParam>& count, const DbRef<TsFwParam>& angle, const DbRef<TsFwDatumAxis>& axis,
                         const DbRef<TsFwWorkPointSketch>& axisPoint, const DbRef<TsFwWorkPointSketch>& translation);

    Fw::Status isValidAxisEdge(EDGE* edge) const;
    Fw::Status isValidAxisFace(FACE* face) const;
    Fw::Status isValidAxisDatumAxis(const DbRef<TsFwDatumAxis>&) const { return Fw::eOk; }
    Fw::Status isValidAxisWorkPoint(const DbRef<TsFwWorkPointSketch>& point) const;
    Fw::Status isValidTranslationWorkPoint(const DbRef<TsFwWorkPointSketch>& point) const;

    // The axis point and unit direction (reversed by bit 0x2); picked entities first.
    Fw::Status getAxisDirection(TsGePoint3d& point, TsGeVector3d& dir) const;
    // The centre line of a cone (cylinder) or torus face; 5000 for another face.
    static Fw::Status getAxisFromFace(FACE* face, straight& line);
    // Two points showing the axis across the part's body box.
    Fw::Status getAxisPoints(std::vector<TsGePoint3d>& points) const;
    // The count the text gives (refusal names the value and the limit).
    Fw::Status count(int& n, std::string* refusal = nullptr) const;

    Fw::Status makeCopy(TsFwInstanceScheduleTraits* target) const override;
    Fw::Status convertBREPEntities(int toLogical) override;
    TsRxClass* featureDesc() const override;
    Fw::Status getInstIdsAndTransf(std::vector<std::uint32_t>& ids, std::vector<TsGeMatrix3d>& transforms,
                                   bool includeSuppressed) const override;

protected:
    // In degrees.
    virtual Fw::Status getAngleStep(double& step) const;
    // Axial kinds shift along the axis; polar ones do not.
    virtual Fw::Status getAxialStep(double& step) const
    {
        step = 0.0;
        return Fw::eOk;
    }
    void setAngleText(const std::string& text) { mAngle = text; }

private:
    void setDefaults();

    std::string mAngle;
    DbRef<TsFwParam> mAngleParam;
    std::string mCount;
    DbRef<TsFwParam> mCountParam;
    DbRef<TsFwDatumAxis> mAxis;
    DbRef<TsFwWorkPointSketch> mAxisWorkPoint;
    std::unique_ptr<TsFwEdgeId> mAxisEdge;
    std::unique_ptr<TsFwFaceId> mAxisFace;
    DbRef<TsFwWorkPointSketch> mTranslationWorkPoint;
};

class TsFwAxialInstSchedTraits : public TsFwPolarInstSchedTraits {
    FW_DECLARE_MEMBERS(TsFwAxialInstSchedTraits);

    static constexpr std::uint32_t kAxialSpacingTotal = 0x800;

    // Two instances, one full turn over the pattern, 1 apart along the axis.
    explicit TsFwAxialInstSchedTraits(TsFwFeatureTraits* patternTraits = nullptr);
    explicit TsFwAxialInstSchedTraits(TsFwInstanceScheduleTraits* previous);
    TsFwAxialInstSchedTraits(const TsFwAxialInstSchedTraits& other) = default;
    TsFwAxialInstSchedTraits& operator=(const TsFwAxialInstSchedTraits& other) = default;
    ~TsFwAxialInstSchedTraits() override = default;

    std::string angle() const override { return angleText(); }
    const std::string& axialSpacing() const { return mAxialSpacing; }
    const DbRef<TsFwParam>& rAxialSpacing() const { return mAxialSpacingParam; }
    Fw::Status setAxialSpacing(const std::string& text);
    void setAxialSpacingFromSchedule(const DbRef<TsFwParam>& spacing);

    Fw::Status makeCopy(TsFwInstanceScheduleTraits* target) const override;
    TsRxClass* featureDesc() const override;

protected:
    Fw::Status getAngleStep(double& step) const override;
    Fw::Status getAxialStep(double& step) const override;

private:
    std::string mAxialSpacing = "1.0";
    DbRef<TsFwParam> mAxialSpacingParam;
};
