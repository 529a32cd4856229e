#pragma once
// The solver ellipse of a sketch ellipse or elliptical arc. The record's axis
// is handed over as the major axis whatever its ratio, so the minor radius the
// solver sees may be the larger one; setting the major radius keeps the
// minor one, so the order of the solver's two setters does not matter.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualEllipse.h"

class TsFwConstrainedEllipse : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedEllipse);

    TsFwConstrainedEllipse() = default;
    explicit TsFwConstrainedEllipse(const DbRef<TsFwVirtualEllipse>& ellipse);

    int DCM_type() const override { return DCM_ELLIPSE; }
    void getEllipseData(TsGePoint3d* centre, TsGeVector3d* majorAxis, double* ratio) const;
    curve* pMakeAcisCurve() const override;

protected:
    bool readGeometry(double work[6]) const override;
    bool applyMove(const TsGeMatrix3d& m) override;
};
