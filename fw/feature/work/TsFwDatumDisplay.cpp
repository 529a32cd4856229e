#include "feature/work/TsFwDatumDisplay.h"

FW_DEFINE_RUNTIME(TsFwDatumDisplay, TsFwFeatureDisplay);

void TsFwDatumDisplay::list() const
{
    TsFwFeatureDisplay::list();
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->list();
}
