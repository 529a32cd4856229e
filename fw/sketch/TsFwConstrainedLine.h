#pragma once
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualLine.h"

class TsFwConstrainedLine : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedLine);

    TsFwConstrainedLine() = default;
    explicit TsFwConstrainedLine(const DbRef<TsFwVirtualLine>& line);

    int DCM_type() const override { return DCM_LINE; }
    void getLineData(TsGePoint3d* root, TsGeVector3d* direction) const;
    // Appends the points held on the line by point-on-curve constraints; 1
    // when out then holds exactly two (entries already there count).
    int getEndPoints(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    curve* pMakeAcisCurve() const override;

protected:
    bool readGeometry(double work[6]) const override;
};
