#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Radius of an arc or circle: from the centre to a point on it.
class TsDbRadialDimension : public TsDbDimension {
    TSRX_DECLARE_MEMBERS(TsDbRadialDimension);

    TsDbRadialDimension();
    TsDbRadialDimension(const TsGePoint3d& center, const TsGePoint3d& chordPoint, double leaderLength, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d center() const;
    Tsrn::ErrorStatus setCenter(const TsGePoint3d& p);
    TsGePoint3d chordPoint() const;
    Tsrn::ErrorStatus setChordPoint(const TsGePoint3d& p);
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
    TsGePoint3d mCenter;
    TsGePoint3d mChordPoint;
    double mLeaderLength = 0.0;
};
