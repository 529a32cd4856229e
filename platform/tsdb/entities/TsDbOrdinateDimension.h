/*
 * Declares a dimension defined by an origin, a measured point, a leader end and a choice of axis.
 * The protected overrides supply the parts that differ between dimension kinds, namely graphics,
 * text position, transformation and DXF data. The measurement is computed on each call and not
 * stored, so it follows any change of the points.
 */
#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Distance of a point from an origin along the plane's x or y axis.
class TsDbOrdinateDimension : public TsDbDimension {
    TSRX_DECLARE_MEMBERS(TsDbOrdinateDimension);

    TsDbOrdinateDimension();
    TsDbOrdinateDimension(bool useXAxis, const TsGePoint3d& definingPoint, const TsGePoint3d& leaderEndPoint, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d origin() const;
    Tsrn::ErrorStatus setOrigin(const TsGePoint3d& p);
    TsGePoint3d definingPoint() const;
    Tsrn::ErrorStatus setDefiningPoint(const TsGePoint3d& p);
    TsGePoint3d leaderEndPoint() const;
    Tsrn::ErrorStatus setLeaderEndPoint(const TsGePoint3d& p);
    bool isUsingXAxis() const;
    bool isUsingYAxis() const;
    Tsrn::ErrorStatus useXAxis();
    Tsrn::ErrorStatus useYAxis();
    // Axis the ordinate is measured along.
    TsGeVector3d axis() const;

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
    TsGePoint3d mOrigin;
    TsGePoint3d mDefiningPoint;
    TsGePoint3d mLeaderEndPoint;
    // Holds the choice for both axes: isUsingYAxis is its negation, so exactly one axis is in use.
    // A default-constructed dimension measures along x.
    bool mUsingXAxis = true;
};
