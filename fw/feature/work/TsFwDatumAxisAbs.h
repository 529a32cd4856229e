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
    // The flags are the work axis's (user-created, with a display entity).
    TsFwDatumAxisAbs(const DbRef__TsFwPart& part, const straight& axis, int flag1, int flag2);
    // The line from a through b, rooted at a: 5032 for points that are not
    // finite or lie within resabs of each other.
    static Fw::Status lineThrough(const position& a, const position& b, straight& out);

    bool placedAxis(straight& axis) const override;

    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    FwAxisLine mLine{position(), vector(1, 0, 0)};
    std::int32_t mFlags = 0;
};
