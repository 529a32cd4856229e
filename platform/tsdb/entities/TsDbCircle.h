/*
 * Declares the full circle, whose stored state lies entirely in the circular base class. It
 * overrides what is simpler for a whole circle than for a general curve, and leaves parameter,
 * distance and point queries to the curve base, which works through geCurve.
 */
#pragma once
#include <tsdb/entities/TsDbCircularCurve.h>

// Full circle; parameter is the angle about the normal from the normal's perpVector.
class TsDbCircle : public TsDbCircularCurve {
    TSRX_DECLARE_MEMBERS(TsDbCircle);

    TsDbCircle();
    TsDbCircle(const TsGePoint3d& center, const TsGeVector3d& normal, double radius);

    double circumference() const;

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    // Answered directly, so that no temporary geometry has to be built as in the base class.
    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    Tsrn::ErrorStatus getArea(double& area) const override;
    Tsrn::ErrorStatus reverseCurve() override;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) override;
    // Uniform scales, rotations, mirrors and moves; other matrices give eNotApplicable.
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    TsDbCurve* makePiece(double fromParam, double toParam) const override;
    // A full circle passes through every angle, so the inherited quadrant snap offers all four
    // points.
    bool spansAngle(double) const override { return true; }
};
