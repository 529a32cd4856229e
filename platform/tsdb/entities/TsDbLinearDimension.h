#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Common part of aligned and rotated dimensions: two extension-line points and a point
// on the dimension line, measured along a direction each kind defines. Not a registered
// class: both register directly under the dimension class.
class TsDbLinearDimension : public TsDbDimension {
public:
    TsGePoint3d xLine1Point() const;
    Tsrn::ErrorStatus setXLine1Point(const TsGePoint3d& p);
    TsGePoint3d xLine2Point() const;
    Tsrn::ErrorStatus setXLine2Point(const TsGePoint3d& p);
    TsGePoint3d dimLinePoint() const;
    Tsrn::ErrorStatus setDimLinePoint(const TsGePoint3d& p);
    double oblique() const;
    Tsrn::ErrorStatus setOblique(double v);

protected:
    TsDbLinearDimension() = default;
    TsDbLinearDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point,
                        const TsGePoint3d& dimLinePoint, const char* dimText, const TsDbObjectId& dimStyle);

    // The direction the dimension line runs along.
    virtual TsGeVector3d measuringDirection() const = 0;

    void buildGraphics(Graphics& g) const override;
    TsGePoint3d defaultTextPosition() const override;
    void transformDefinitionPoints(const TsGeMatrix3d& xform) override;
    // The fields in the binary format (after the dimension's own): the three points, the
    // kind's rotation when it has one, the oblique angle.
    Tsrn::ErrorStatus dwgOutLinear(TsDbDwgFiler* filer, const double* rotation) const;
    Tsrn::ErrorStatus dwgInLinear(TsDbDwgFiler* filer, double* rotation);
    // The subclass marker, then 13, 14: extension-line points, 10: dimension-line point,
    // 50: the rotation when there is one, 52: oblique angle.
    void dxfOutLinear(TsDbDxfFiler* filer, const char* subclassMarker, const double* rotation) const;
    bool dxfInItem(const TsResBufItem& item) override;

    TsGePoint3d mXLine1Point;
    TsGePoint3d mXLine2Point;
    TsGePoint3d mDimLinePoint;
    double mOblique = 0.0;
};
