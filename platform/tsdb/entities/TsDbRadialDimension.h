/*
 * Specialises the chord dimension for a radius: the inherited inner point serves as the centre,
 * and the overrides supply the text prefix, arrow choice, DXF type and filing.
 */
#pragma once
#include <tsdb/entities/TsDbChordDimension.h>

// Radius of an arc or circle: from the centre to a point on it.
class TsDbRadialDimension : public TsDbChordDimension {
    TSRX_DECLARE_MEMBERS(TsDbRadialDimension);

    TsDbRadialDimension();
    TsDbRadialDimension(const TsGePoint3d& center, const TsGePoint3d& chordPoint, double leaderLength, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d center() const;
    Tsrn::ErrorStatus setCenter(const TsGePoint3d& p);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    const char* textPrefix() const override { return "R"; }
    // The inner point is the centre here, so it gets no arrow.
    bool arrowAtInnerPoint() const override { return false; }
    int dxfType() const override;
    void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const override;
};
