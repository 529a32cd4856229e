#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Diameter of a circle: between two opposite points on it.
class TsDbDiametricDimension : public TsDbDimension {
    TSRX_DECLARE_MEMBERS(TsDbDiametricDimension);

    TsDbDiametricDimension();
    TsDbDiametricDimension(const TsGePoint3d& chordPoint, const TsGePoint3d& farChordPoint, double leaderLength, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d chordPoint() const;
    Tsrn::ErrorStatus setChordPoint(const TsGePoint3d& p);
    TsGePoint3d farChordPoint() const;
    Tsrn::ErrorStatus setFarChordPoint(const TsGePoint3d& p);
    double leaderLength() const;
    Tsrn::ErrorStatus setLeaderLength(double v);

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

private:
    TsGePoint3d mChordPoint;
    TsGePoint3d mFarChordPoint;
    double mLeaderLength = 0.0;
};
