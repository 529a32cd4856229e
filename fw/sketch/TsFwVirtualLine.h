#pragma once
// Sketch lines: the infinite kind the solver sees, and the reference line
// (an infinite line kept by the sketch itself, such as its two datum axes).
#include "sketch/TsFwVirtualGeometry.h"

#include <tsge/TsGeLine3d.h>

class TsFwVirtualLine : public TsFwVirtualCurve {
    FW_DECLARE_MEMBERS(TsFwVirtualLine);

    virtual TsGeLine3d theLine() const = 0;
    virtual Tsrn::ErrorStatus setLine(const TsGeLine3d& line) = 0;
    Tsrn::ErrorStatus transform(const TsGeMatrix3d& m) override;
};

class TsFwVirtualReferenceLine : public TsFwVirtualLine {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualReferenceLine);

    TsFwVirtualReferenceLine() = default;
    explicit TsFwVirtualReferenceLine(const TsGeLine3d& line);

    TsGeLine3d theLine() const override { return TsGeLine3d(mPoint, mDir); }
    // Refuses a line with a non-finite point or a zero or non-finite direction.
    Tsrn::ErrorStatus setLine(const TsGeLine3d& line) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGePoint3d mPoint;
    TsGeVector3d mDir{1.0, 0.0, 0.0};
};
