/*
 * Creates, files and styles the entity that stands for a symbol in a drawing. getSymbolId builds
 * the object, copies the style of a model display and appends it to a block, handing back an id
 * instead of an open object. While drawing, setColorAndLtype must come before
 * restoreColorAndLtype, since the second puts back what the first saved in the object.
 */
#include <tsme/TsImSymbolDisplay.h>

#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cstdint>

TSRX_DXF_DEFINE_MEMBERS(TsImSymbolDisplay, TsDbEntity, 25, 0, 0, "TSIMSYMBOLDISPLAY", "TSME_MODULE_NAME");

namespace {
constexpr short kActiveColor = 3;   // green
constexpr short kInactiveColor = 8; // grey
} // namespace

void TsImSymbolDisplay::setSymbolColor(int color)
{
    assertWriteEnabled();
    mColor = color;
}

void TsImSymbolDisplay::setSymbolLinetype(const TsDbObjectId& linetype)
{
    assertWriteEnabled();
    mLinetype = linetype;
}

// Maps -1 to 3 and -2 to 8, passes 0 to 256 through, and turns anything else into 256; so 7 stays
// 7, while 300 and -5 both give 256.
short TsImSymbolDisplay::hostColor(int symbolColor)
{
    if (symbolColor == -1)
        return kActiveColor;
    if (symbolColor == -2)
        return kInactiveColor;
    return symbolColor >= 0 && symbolColor <= 256 ? static_cast<short>(symbolColor) : short(256);
}

void TsImSymbolDisplay::setColorAndLtype(TsGiWorldDraw* wd) const
{
    if (!wd)
        return;
    TsGiSubEntityTraits& traits = wd->subEntityTraits();
    // There is one saved pair per object, so a second call before the restore would overwrite the
    // context's own values with the symbol's.
    mSavedColor = traits.color();
    mSavedLinetype = traits.lineTypeId();
    traits.setColor(hostColor(mColor));
    if (!mLinetype.isNull())
        traits.setLineType(mLinetype);
}

void TsImSymbolDisplay::restoreColorAndLtype(TsGiWorldDraw* wd) const
{
    if (!wd)
        return;
    wd->subEntityTraits().setColor(mSavedColor);
    wd->subEntityTraits().setLineType(mSavedLinetype);
}

TsDbObjectId TsImSymbolDisplay::getSymbolId(TsDbDatabase* db, const TsDbObjectId& space, const TsRxClass* cls,
                                            const TsImSymbolDisplay* other)
{
    // The class is checked before create(), so no object of a foreign class is ever made.
    if (!db || space.isNull() || !cls || !cls->isDerivedFrom(TsImSymbolDisplay::desc()))
        return TsDbObjectId();
    TsImSymbolDisplay* display = TsImSymbolDisplay::cast(cls->create());
    if (!display)
        return TsDbObjectId();
    if (other) {
        display->mColor = other->mColor;
        display->mLinetype = other->mLinetype;
    }
    TsDbBlockTableRecord* block = nullptr;
    if (tsdbOpenObject(block, space, TsDb::kForWrite) != Tsrn::eOk) {
        // Until the append succeeds the object belongs to this function and must be deleted here;
        // afterwards it is closed, never deleted.
        delete display;
        return TsDbObjectId();
    }
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = block->appendTsDbEntity(id, display);
    block->close();
    if (es != Tsrn::eOk) {
        delete display;
        return TsDbObjectId();
    }
    display->close();
    return id;
}

TsDbObjectId TsImSymbolDisplay::currSpace()
{
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    if (!db)
        return TsDbObjectId();
    return db->tilemode() ? db->modelSpaceId() : db->paperSpaceId();
}

Tsrn::ErrorStatus TsImSymbolDisplay::dwgInFields(TsDbDwgFiler* filer)
{
    // Only reading from a file is refused in proxy state; other filer types go on to read the
    // fields.
    if (filer->filerType() == TsDb::kFileFiler && TsMeDatabaseMgr::isProxyState(database())) {
        filer->setFilerStatus(Tsrn::eMakeMeProxy);
        return Tsrn::eMakeMeProxy;
    }
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t color = 256;
    // Same order as dwgOutFields writes: colour, then linetype. A change to one needs the same
    // change in the other.
    filer->readInt32(&color);
    mColor = color;
    filer->readObjectId(&mLinetype);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsImSymbolDisplay::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(mColor);
    filer->writeHardPointerId(mLinetype);
    return filer->filerStatus();
}
