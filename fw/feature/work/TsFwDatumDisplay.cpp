#include "feature/work/TsFwDatumDisplay.h"

#include <tsrn/TsEdPickPassOver.h>

FW_DEFINE_RUNTIME(TsFwDatumDisplay, TsFwFeatureDisplay);

namespace {
// A work feature is drawn over the sketches it serves: where both pass, a pick
// takes the sketch's curve.
bool rankedBehind(const TsDbEntity* entity) { return TsFwDatumDisplay::cast(entity) != nullptr; }
const bool kRankedBehind = (TsEdPickBehind::add(&rankedBehind), true);
} // namespace

void TsFwDatumDisplay::list() const
{
    TsFwFeatureDisplay::list();
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->list();
}

Tsrn::ErrorStatus TsFwDatumDisplay::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t, const TsGePoint3d& pickPoint,
                                      const TsGePoint3d&, const TsGeMatrix3d&, std::vector<TsGePoint3d>& snapPoints,
                                      std::vector<int>&) const
{
    return drawnSnapPoints(mode, pickPoint, snapPoints);
}
