#pragma once
// The display of a work coordinate system. It keeps the system as last drawn
// (origin, axes and the length the axes are drawn with), so that it can be drawn
// when its system is gone; the file and undo filers carry these fields.
#include "feature/work/TsFwDatumDisplay.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsFwDatumSystemDisplay : public TsFwDatumDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumSystemDisplay);

    TsFwDatumSystemDisplay() = default;

    const TsGePoint3d& origin() const { return mOrigin; }
    const TsGeVector3d& xAxis() const { return mXAxis; }
    const TsGeVector3d& yAxis() const { return mYAxis; }
    const TsGeVector3d& zAxis() const { return mZAxis; }
    double axisLength() const { return mAxisLength; }
    // The system as drawn; a length or a coordinate that is not finite is refused.
    Tsrn::ErrorStatus setSystem(const TsGePoint3d& origin, const TsGeVector3d& x, const TsGeVector3d& y,
                                const TsGeVector3d& z, double axisLength);

    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGePoint3d mOrigin;
    TsGeVector3d mXAxis{1, 0, 0};
    TsGeVector3d mYAxis{0, 1, 0};
    TsGeVector3d mZAxis{0, 0, 1};
    double mAxisLength = 1.0;
};
