#pragma once
#include <tsdb/entities/TsDbCurve.h>

// Full circle; parameter is the angle about the normal from the normal's perpVector.
class TsDbCircle : public TsDbCurve {
    TSRX_DECLARE_MEMBERS(TsDbCircle);

    TsDbCircle();
    TsDbCircle(const TsGePoint3d& center, const TsGeVector3d& normal, double radius);

    TsGePoint3d center() const;
    Tsrn::ErrorStatus setCenter(const TsGePoint3d& c);
    double radius() const;
    // eInvalidInput for a radius that is not positive.
    Tsrn::ErrorStatus setRadius(double r);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);
    double circumference() const;

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    Tsrn::ErrorStatus getArea(double& area) const override;
    Tsrn::ErrorStatus reverseCurve() override;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) override;
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;
    // Uniform scales, rotations, mirrors and moves; other matrices give eNotApplicable.
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;
    TsDbCurve* makePiece(double fromParam, double toParam) const override;

private:
    TsGePoint3d mCenter;
    double mRadius = 1.0;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
};
