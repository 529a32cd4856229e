#pragma once
#include <tsdb/entities/TsDbLinearDimension.h>

// Linear dimension measured along a direction at an angle (rotation) in its plane.
class TsDbRotatedDimension : public TsDbLinearDimension {
    TSRX_DECLARE_MEMBERS(TsDbRotatedDimension);

    TsDbRotatedDimension();
    TsDbRotatedDimension(double rotation, const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    double rotation() const;
    Tsrn::ErrorStatus setRotation(double v);
    // Measuring direction: the plane's x axis turned by the rotation.
    TsGeVector3d direction() const;

    double measurement() const override;
    // The measuring direction turns with the dimension.
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    TsGeVector3d measuringDirection() const override { return direction(); }
    int dxfType() const override;
    void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const override;
    bool dxfInItem(const TsResBufItem& item) override;

private:
    double mRotation = 0.0;
};
