/*
 * Declares an angular dimension that stores its centre, one point on each side and an arc point.
 * Setters change these points, and the value, graphics and text position are derived from them on
 * demand through the overrides that the base class calls.
 */
#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Angle at a centre point between two points, shown by an arc through arcPoint.
class TsDb3PointAngularDimension : public TsDbDimension {
    TSRX_DECLARE_MEMBERS(TsDb3PointAngularDimension);

    TsDb3PointAngularDimension();
    TsDb3PointAngularDimension(const TsGePoint3d& centerPoint, const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& arcPoint, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d centerPoint() const;
    Tsrn::ErrorStatus setCenterPoint(const TsGePoint3d& p);
    TsGePoint3d xLine1Point() const;
    Tsrn::ErrorStatus setXLine1Point(const TsGePoint3d& p);
    TsGePoint3d xLine2Point() const;
    Tsrn::ErrorStatus setXLine2Point(const TsGePoint3d& p);
    TsGePoint3d arcPoint() const;
    Tsrn::ErrorStatus setArcPoint(const TsGePoint3d& p);

    // Has no special result for a missing centre, unlike the two-line class, because the centre is
    // always stored.
    double measurement() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void buildGraphics(Graphics& g) const override;
    TsGePoint3d defaultTextPosition() const override;
    void transformDefinitionPoints(const TsGeMatrix3d& xform) override;
    int dxfType() const override;
    void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const override;
    bool dxfInItem(const TsResBufItem& item) override;
    // Fixed to true because the measured value is an angle rather than a length.
    bool angular() const override { return true; }

private:
    // Everything else is derived from these four points, and all four are written to both file
    // formats.
    TsGePoint3d mCenterPoint;
    TsGePoint3d mXLine1Point;
    TsGePoint3d mXLine2Point;
    TsGePoint3d mArcPoint;
};
