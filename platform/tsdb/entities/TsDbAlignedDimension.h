/*
 * Declares a linear dimension that reads the true distance between its two points. It differs from
 * its base only through overrides for value, direction, type code and filing, so callers holding
 * the base class get the aligned behaviour.
 */
#pragma once
#include <tsdb/entities/TsDbLinearDimension.h>

// Linear dimension measured along the line between its two extension-line points.
class TsDbAlignedDimension : public TsDbLinearDimension {
    TSRX_DECLARE_MEMBERS(TsDbAlignedDimension);

    TsDbAlignedDimension();
    TsDbAlignedDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    double measurement() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    TsGeVector3d measuringDirection() const override;
    int dxfType() const override;
    void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const override;
};
