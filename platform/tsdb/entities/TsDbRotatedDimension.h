#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Linear dimension measured along a direction at an angle (rotation) in its plane.
class TsDbRotatedDimension : public TsDbDimension {
    TSRX_DECLARE_MEMBERS(TsDbRotatedDimension);

    TsDbRotatedDimension();
    TsDbRotatedDimension(double rotation, const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d xLine1Point() const;
    Tsrn::ErrorStatus setXLine1Point(const TsGePoint3d& p);
    TsGePoint3d xLine2Point() const;
    Tsrn::ErrorStatus setXLine2Point(const TsGePoint3d& p);
    TsGePoint3d dimLinePoint() const;
    Tsrn::ErrorStatus setDimLinePoint(const TsGePoint3d& p);
    double rotation() const;
    Tsrn::ErrorStatus setRotation(double v);
    double oblique() const;
    Tsrn::ErrorStatus setOblique(double v);
    // Measuring direction: the plane's x axis turned by the rotation.
    TsGeVector3d direction() const;

    double measurement() const override;
    // The measuring direction turns with the dimension.
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void buildGraphics(Graphics& g) const override;
    TsGePoint3d defaultTextPosition() const override;
    void transformDefinitionPoints(const TsGeMatrix3d& xform) override;
    int dxfType() const override;
    void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const override;
    bool dxfInItem(const TsResBufItem& item) override;

private:
    TsGePoint3d mXLine1Point;
    TsGePoint3d mXLine2Point;
    TsGePoint3d mDimLinePoint;
    double mRotation = 0.0;
    double mOblique = 0.0;
};
