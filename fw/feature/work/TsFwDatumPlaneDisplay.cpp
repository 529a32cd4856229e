/*
 * Draws a visible display by passing the call to its feature; returns true even when nothing is
 * drawn.
 */
#include "feature/work/TsFwDatumPlaneDisplay.h"

FW_DEFINE_DATABASE(TsFwDatumPlaneDisplay, TsFwDatumDisplay, "DATUMPLANEDISPLAY");

bool TsFwDatumPlaneDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (feature().isNull() || visibility() != TsDb::kVisible)
        return true;
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->drawDisplay(wd);
    return true;
}
