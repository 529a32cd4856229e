/*
 * Declares an angular dimension that stores two points for each line and one for the arc, and
 * derives the rest from them. The public part edits the points and gives the angle, while the
 * protected overrides are the hooks through which the base class draws, transforms and exchanges
 * the entity.
 */
#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Angle between two lines, shown by an arc through arcPoint around their crossing.
class TsDb2LineAngularDimension : public TsDbDimension {
    TSRX_DECLARE_MEMBERS(TsDb2LineAngularDimension);

    TsDb2LineAngularDimension();
    TsDb2LineAngularDimension(const TsGePoint3d& xLine1Start, const TsGePoint3d& xLine1End, const TsGePoint3d& xLine2Start, const TsGePoint3d& xLine2End, const TsGePoint3d& arcPoint, const char* dimText = nullptr, const TsDbObjectId& dimStyle = TsDbObjectId());

    TsGePoint3d xLine1Start() const;
    Tsrn::ErrorStatus setXLine1Start(const TsGePoint3d& p);
    TsGePoint3d xLine1End() const;
    Tsrn::ErrorStatus setXLine1End(const TsGePoint3d& p);
    TsGePoint3d xLine2Start() const;
    Tsrn::ErrorStatus setXLine2Start(const TsGePoint3d& p);
    TsGePoint3d xLine2End() const;
    Tsrn::ErrorStatus setXLine2End(const TsGePoint3d& p);
    TsGePoint3d arcPoint() const;
    Tsrn::ErrorStatus setArcPoint(const TsGePoint3d& p);
    // Crossing point of the two lines (false for parallel lines).
    bool vertex(TsGePoint3d& center) const;

    // Gives 0.0 when vertex() finds no crossing, so call vertex() to tell that case from a real
    // value.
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
    // Fixed to true because measurement() is an angle, not a length.
    bool angular() const override { return true; }

private:
    // The crossing is not stored beside these points, so there is no cached value to refresh when
    // a setter changes one.
    TsGePoint3d mXLine1Start;
    TsGePoint3d mXLine1End;
    TsGePoint3d mXLine2Start;
    TsGePoint3d mXLine2End;
    TsGePoint3d mArcPoint;
};
