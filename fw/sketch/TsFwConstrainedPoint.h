#pragma once
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualPoint.h"

class TsFwConstrainedPoint : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedPoint);

    TsFwConstrainedPoint() = default;
    explicit TsFwConstrainedPoint(const DbRef<TsFwVirtualPoint>& point);

    int DCM_type() const override { return DCM_POINT; }
    // The position of the virtual point (origin when it does not open).
    TsGePoint3d thePoint() const;
    // A construction point that nothing but its own curve holds.
    bool bIsConstructionPointOnly() const;

protected:
    bool readGeometry(double work[4]) const override;
};
