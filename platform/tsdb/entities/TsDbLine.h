/*
 * Declares a curve entity for a segment given by two points, extruded by a thickness along a
 * normal. It overrides the curve queries that have a direct answer from the end points, while
 * makePiece supplies the new segment between two parameters. Both end point forms read the same
 * fields: startPoint returns the value, getStartPoint fills an argument and returns a status.
 */
#pragma once
#include <tsdb/entities/TsDbCurve.h>

// Straight segment; its parameter is the distance from the start point.
class TsDbLine : public TsDbCurve {
    TSRX_DECLARE_MEMBERS(TsDbLine);

    TsDbLine();
    TsDbLine(const TsGePoint3d& start, const TsGePoint3d& end);

    TsGePoint3d startPoint() const;
    Tsrn::ErrorStatus setStartPoint(const TsGePoint3d& p);
    TsGePoint3d endPoint() const;
    Tsrn::ErrorStatus setEndPoint(const TsGePoint3d& p);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);

    // Null when the two ends coincide.
    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    Tsrn::ErrorStatus getStartParam(double& param) const override;
    Tsrn::ErrorStatus getEndParam(double& param) const override;
    Tsrn::ErrorStatus getStartPoint(TsGePoint3d& point) const override;
    Tsrn::ErrorStatus getEndPoint(TsGePoint3d& point) const override;
    // False even when the two ends coincide.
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

private:
    TsGePoint3d mStart;
    TsGePoint3d mEnd;
    // May be negative, which extrudes against the normal; 0 draws a plain segment.
    double mThickness = 0.0;
    // Kept at unit length by setNormal and transformBy, so that the thickness alone sets the
    // extrusion distance.
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
};
