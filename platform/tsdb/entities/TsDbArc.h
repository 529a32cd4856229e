#pragma once
#include <tsdb/entities/TsDbCircularCurve.h>

// Circular arc, counter-clockwise about its normal from startAngle to endAngle; angles
// are measured from the normal's perpVector (the arbitrary-axis rule).
class TsDbArc : public TsDbCircularCurve {
    TSRX_DECLARE_MEMBERS(TsDbArc);

    TsDbArc();
    // Arc in a plane of normal +Z.
    TsDbArc(const TsGePoint3d& center, double radius, double startAngle, double endAngle);
    TsDbArc(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double startAngle, double endAngle);

    double startAngle() const;
    Tsrn::ErrorStatus setStartAngle(double a);
    double endAngle() const;
    Tsrn::ErrorStatus setEndAngle(double a);
    double totalAngle() const;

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
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;
    TsDbCurve* makePiece(double fromParam, double toParam) const override;
    bool spansAngle(double angle) const override;

private:
    double mStart = 0.0;
    double mEnd = 3.141592653589793;
};
