#include "feature/work/TsFwWorkPointDisplay.h"

FW_DEFINE_DATABASE(TsFwWorkPointDisplay, TsFwFeatureDisplay, "FWWORKPOINTDISPLAY");

bool TsFwWorkPointDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (feature().isNull() || visibility() != TsDb::kVisible)
        return true;
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->drawDisplay(wd);
    return true;
}
