#pragma once
// The solver circle of a sketch circle or arc: an arc is handed over as its
// full circle (centre and radius); its ends follow through its end points.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualCircle.h"

class TsFwConstrainedCircle : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedCircle);

    TsFwConstrainedCircle() = default;
    explicit TsFwConstrainedCircle(const DbRef<TsFwVirtualCircle>& circle);

    int DCM_type() const override { return DCM_CIRCLE; }
    void getCircleData(TsGePoint3d* centre, double* radius) const;
    curve* pMakeAcisCurve() const override;

protected:
    bool readGeometry(double work[6]) const override;
    bool applyMove(const TsGeMatrix3d& m) override;
};
