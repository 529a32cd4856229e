#pragma once
// A non-parametric work axis: a fixed kernel straight in part coordinates,
// bound to no model topology.
#include "feature/work/FwAxisLine.h"
#include "feature/work/TsFwDatumAxis.h"

#include <gkr/geometry.h>

class TsFwDatumAxisAbs : public TsFwDatumAxis {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumAxisAbs);

    TsFwDatumAxisAbs() = default;
    TsFwDatumAxisAbs(const DbRef__TsFwPart& part, const straight& axis, int flag1, int flag2);

    bool getAxis(straight& axis) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    FwAxisLine mLine{position(), vector(1, 0, 0)};
    std::int32_t mFlags = 0;
};
