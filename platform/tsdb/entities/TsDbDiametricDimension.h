/*
 * Declares the diameter dimension, a chord dimension whose inner point is the far end of the
 * diameter, so both ends lie on the circle.
 */
#pragma once
#include <tsdb/entities/TsDbChordDimension.h>

// Diameter of a circle: between two opposite points on it.
class TsDbDiametricDimension : public TsDbChordDimension {
    TSRX_DECLARE_MEMBERS(TsDbDiametricDimension);

    TsDbDiametricDimension();
    TsDbDiametricDimension(const TsGePoint3d& chordPoint, const TsGePoint3d& farChordPoint, double leaderLength, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d farChordPoint() const;
    Tsrn::ErrorStatus setFarChordPoint(const TsGePoint3d& p);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // %%c is the drawing-text control code for the diameter sign.
    const char* textPrefix() const override { return "%%c"; }
    // The far point is on the circle too, not at its centre.
    bool arrowAtInnerPoint() const override { return true; }
    int dxfType() const override;
    void dxfOutDefinitionPoints(TsDbDxfFiler* filer) const override;
};
