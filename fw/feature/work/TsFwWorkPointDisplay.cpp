#include "feature/work/TsFwWorkPointDisplay.h"

#include <tsrn/TsEdPickPassOver.h>

FW_DEFINE_DATABASE(TsFwWorkPointDisplay, TsFwFeatureDisplay, "FWWORKPOINTDISPLAY");

namespace {
// A work feature is drawn over the sketches it serves: where both pass, a pick
// takes the sketch's curve.
bool rankedBehind(const TsDbEntity* entity) { return TsFwWorkPointDisplay::cast(entity) != nullptr; }
const bool kRankedBehind = (TsEdPickBehind::add(&rankedBehind), true);
} // namespace

bool TsFwWorkPointDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (feature().isNull() || visibility() != TsDb::kVisible)
        return true;
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->drawDisplay(wd);
    return true;
}

Tsrn::ErrorStatus TsFwWorkPointDisplay::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t, const TsGePoint3d& pickPoint,
                                      const TsGePoint3d&, const TsGeMatrix3d&, std::vector<TsGePoint3d>& snapPoints,
                                      std::vector<int>&) const
{
    return drawnSnapPoints(mode, pickPoint, snapPoints);
}
