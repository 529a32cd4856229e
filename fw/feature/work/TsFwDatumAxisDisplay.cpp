/*
 * Draws a work axis through the feature it refers to; a null reference, hidden display or failed
 * open draws nothing.
 */
#include "feature/work/TsFwDatumAxisDisplay.h"

FW_DEFINE_DATABASE(TsFwDatumAxisDisplay, TsFwDatumDisplay, "DATUMAXISDISPLAY");

bool TsFwDatumAxisDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (feature().isNull() || visibility() != TsDb::kVisible)
        return true;
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->drawDisplay(wd);
    return true;
}
