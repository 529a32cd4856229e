#pragma once
// The product family's aligned dimension: a host aligned dimension that the engine keeps in step with the geometry it
// measures. It carries the engine's update state (KlvxDimensionUpdate): whether the engine has updated its geometry yet
// and the matrix of that last update.
#include <tsme/KlvxDimensionUpdate.h>

#include <tsdb/entities/TsDbAlignedDimension.h>

class KlvxAlignedDimension : public TsDbAlignedDimension {
    TSRX_DECLARE_MEMBERS(KlvxAlignedDimension);

    KlvxAlignedDimension() = default;
    KlvxAlignedDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point,
                         const TsGePoint3d& dimLinePoint, const char* dimText = nullptr,
                         const TsDbObjectId& dimStyle = TsDbObjectId());

    bool isInitialised() const { return mUpdate.isInitialised(); }
    void setInitialised(bool on);
    // The matrix of the last update; the identity until one is set.
    TsGeMatrix3d getLastUpdateMatrix() const { return mUpdate.lastUpdateMatrix(); }
    void setUpdateMatrix(const TsGeMatrix3d& m);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    KlvxDimensionUpdate mUpdate;
};
