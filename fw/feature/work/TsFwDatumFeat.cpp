#include "feature/work/TsFwDatumFeat.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_RUNTIME(TsFwDatumFeat, TsFwFeature)

TsFwDatumFeat::TsFwDatumFeat(const DbRef__TsFwPart& part, int userCreated, bool install)
    : TsFwFeature(part, userCreated, install)
{
    if (userCreated != 0)
        setFlagBitOn(kDatumUserCreated);
}

void TsFwDatumFeat::setUserCreated(bool on)
{
    assertWriteEnabled();
    if (on)
        setFlagBitOn(kDatumUserCreated);
    else
        setFlagBitOff(kDatumUserCreated);
}

void TsFwDatumFeat::setDatumDisplay(const DbRef<TsFwFeatureDisplay>& display)
{
    assertWriteEnabled();
    mDisplay.setId(display.id());
}

int TsFwDatumFeat::isVisible() const
{
    assertReadEnabled();
    if (mDisplay.isNull())
        return 0;
    DbRef<TsFwFeatureDisplay> d(mDisplay.id(), TsDb::kForRead);
    return d.isOpen() ? d->isVisible() : 0;
}

void TsFwDatumFeat::makeVisible() { setDisplayShown(true); }
void TsFwDatumFeat::makeInvisible() { setDisplayShown(false); }

void TsFwDatumFeat::setDisplayShown(bool shown)
{
    assertReadEnabled();
    if (mDisplay.isNull())
        return;
    DbRef<TsFwFeatureDisplay> d(mDisplay.id(), TsDb::kForWrite);
    if (!d.isOpen())
        return;
    if (shown)
        d->makeVisible();
    else
        d->makeInvisible();
}

Tsrn::ErrorStatus TsFwDatumFeat::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mDisplay.dwgInFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mDisplay.dwgOutFields(filer);
    return filer->filerStatus();
}
