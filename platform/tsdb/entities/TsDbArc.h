#pragma once
#include <tsdb/entities/TsDbCurve.h>

// Circular arc, counter-clockwise about its normal from startAngle to endAngle; angles
// are measured from the normal's perpVector (the arbitrary-axis rule).
class TsDbArc : public TsDbCurve {
    TSRX_DECLARE_MEMBERS(TsDbArc);

    TsDbArc();
    // Arc in a plane of normal +Z.
    TsDbArc(const TsGePoint3d& center, double radius, double startAngle, double endAngle);
    TsDbArc(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double startAngle, double endAngle);

    TsGePoint3d center() const;
    Tsrn::ErrorStatus setCenter(const TsGePoint3d& c);
    double radius() const;
    Tsrn::ErrorStatus setRadius(double r);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double startAngle() const;
    Tsrn::ErrorStatus setStartAngle(double a);
    double endAngle() const;
    Tsrn::ErrorStatus setEndAngle(double a);
    double totalAngle() const;
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    bool isClosed() const override { return false; }
    Tsrn::ErrorStatus reverseCurve() override;
    // With extend, the closest point of the whole carrier (infinite line, full circle).
    Tsrn::ErrorStatus getClosestPointTo(const TsGePoint3d& givenPoint, TsGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    using TsDbCurve::getClosestPointTo;

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) override;
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;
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
    double mStart = 0.0;
    double mEnd = 3.141592653589793;
    double mThickness = 0.0;
};
