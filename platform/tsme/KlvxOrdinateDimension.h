#pragma once
// The product family's ordinate dimension: a host ordinate dimension that the engine keeps in step with the point it
// measures. It carries the engine's update state (KlvxDimensionUpdate): whether the engine has updated its geometry yet
// and the matrix of that last update.
#include <tsme/KlvxDimensionUpdate.h>

#include <tsdb/entities/TsDbOrdinateDimension.h>

class KlvxOrdinateDimension : public TsDbOrdinateDimension {
    TSRX_DECLARE_MEMBERS(KlvxOrdinateDimension);

    KlvxOrdinateDimension() = default;
    KlvxOrdinateDimension(bool useXAxis, const TsGePoint3d& definingPoint, const TsGePoint3d& leaderEndPoint,
                          const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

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
