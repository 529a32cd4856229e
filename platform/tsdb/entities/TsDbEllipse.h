#pragma once
#include <tsdb/entities/TsDbCurve.h>

// Ellipse or elliptical arc: centre, unit normal, major axis vector (its length is the
// major radius), radius ratio (minor/major, in (0, 1]) and the start and end parameters
// t of centre + cos t * major + sin t * (normal x major) * ratio.
class TsDbEllipse : public TsDbCurve {
    TSRX_DECLARE_MEMBERS(TsDbEllipse);

    TsDbEllipse();
    TsDbEllipse(const TsGePoint3d& center, const TsGeVector3d& unitNormal, const TsGeVector3d& majorAxis,
                double radiusRatio, double startParam = 0.0, double endParam = 6.283185307179586);

    // eInvalidInput for a zero normal or axis, an axis not perpendicular to the normal or
    // a ratio outside (0, 1].
    Tsrn::ErrorStatus set(const TsGePoint3d& center, const TsGeVector3d& unitNormal, const TsGeVector3d& majorAxis,
                          double radiusRatio, double startParam = 0.0, double endParam = 6.283185307179586);
    TsGePoint3d center() const;
    Tsrn::ErrorStatus setCenter(const TsGePoint3d& c);
    TsGeVector3d normal() const;
    TsGeVector3d majorAxis() const;
    TsGeVector3d minorAxis() const;
    double majorRadius() const;
    double minorRadius() const;
    double radiusRatio() const;
    Tsrn::ErrorStatus setRadiusRatio(double ratio);
    double startParam() const;
    double endParam() const;
    Tsrn::ErrorStatus setStartParam(double param);
    Tsrn::ErrorStatus setEndParam(double param);
    // Angles of the end points seen from the centre, measured from the major axis.
    double startAngle() const;
    double endAngle() const;
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;
    bool isNull() const;

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    bool isClosed() const override;
    Tsrn::ErrorStatus reverseCurve() override;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;
    // Any non-singular affine matrix: the image of an ellipse is an ellipse.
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
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    TsGeVector3d mMajor{1.0, 0.0, 0.0};
    double mRatio = 1.0;
    double mStart = 0.0;
    double mEnd = 6.283185307179586;
};
