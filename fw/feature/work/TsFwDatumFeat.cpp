/*
 * Ties a work feature to the separate drawing entity that shows it, which is held by id in
 * mDisplay. A derived kind supplies the entity through newDisplay, makeDisplay puts it in a block,
 * and showing, hiding, erasing and filing then go through that id. A display asked for beforehand
 * is made only once the feature itself has been added to a database.
 */
#include "feature/work/TsFwDatumFeat.h"

#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbUtil.h>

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
    // A display that cannot be opened counts as hidden.
    DbRef<TsFwFeatureDisplay> d(mDisplay.id(), TsDb::kForRead);
    return d.isOpen() ? d->isVisible() : 0;
}

void TsFwDatumFeat::makeVisible() { setDisplayShown(true); }
void TsFwDatumFeat::makeInvisible() { setDisplayShown(false); }

void TsFwDatumFeat::setDisplayShown(bool shown)
{
    // Only the display is changed here, so the feature itself needs no more than read access.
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

TsFwFeatureDisplay* TsFwDatumFeat::newDisplay(int) const { return nullptr; }

Fw::Status TsFwDatumFeat::makeDisplay()
{
    if (!mDisplay.isNull())
        return Fw::eOk;
    // The part reference lives only in the inner scope, so it is gone before the block is opened
    // for write.
    TsDbObjectId block;
    {
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (part.isOpen())
            block = part->ownerId();
    }
    if (block.isNull())
        block = DbUtil::getMSpace(database());
    TsFwFeatureDisplay* display = newDisplay(1);
    if (display == nullptr)
        return Fw::eGenericError;
    TsDbBlockTableRecord* owner = nullptr;
    // Until the append succeeds the new entity belongs to this method, so both failure paths
    // delete it. After the append it belongs to the database and is only closed.
    if (const Tsrn::ErrorStatus es = tsdbOpenObject(owner, block, TsDb::kForWrite); es != Tsrn::eOk) {
        delete display;
        return static_cast<Fw::Status>(es);
    }
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = owner->appendTsDbEntity(id, display);
    owner->close();
    if (es != Tsrn::eOk) {
        delete display;
        return static_cast<Fw::Status>(es);
    }
    display->close();
    assertWriteEnabled();
    mDisplay = DbRef<TsFwFeatureDisplay>(id);
    return Fw::eOk;
}

TsMeObject* TsFwDatumFeat::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwFeature::addToDatabase(ctx);
    if (added != nullptr && mDisplayWanted) {
        // Cleared before the call, so the display is tried for once; the add returns the same
        // result whether or not one was made.
        mDisplayWanted = false;
        makeDisplay();
    }
    return added;
}

TsFwDepNode* TsFwDatumFeat::addToDatabase(int persistence, TsDbDatabase* db, int flag)
{
    TsFwDepNode* added = TsFwFeature::addToDatabase(persistence, db, flag);
    // With persistence 0 the wish stays set, so a later add can still make the display.
    if (added != nullptr && mDisplayWanted && persistence != 0) {
        mDisplayWanted = false;
        makeDisplay();
    }
    return added;
}

void TsFwDatumFeat::collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>& out)
{
    if (!mDisplay.isNull())
        out.add(mDisplay.id());
}

Tsrn::ErrorStatus TsFwDatumFeat::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsFwFeature::subErase(erasing);
    // When unerasing, during undo, or with the display already erased, the display is left alone.
    if (es != Tsrn::eOk || !erasing || isUndoing() || mDisplay.isNull() || mDisplay.id().isErased())
        return es;
    DbRef<TsFwFeatureDisplay> display(mDisplay.id(), TsDb::kForWrite);
    if (!display.isOpen())
        return es;
    display->setEraseProgrammatically(1);
    return display->erase();
}

Tsrn::ErrorStatus TsFwDatumFeat::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The id follows the base's fields, in the order dwgOutFields writes them; the two must change
    // together.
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
