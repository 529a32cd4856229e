/*
 * Ties a symbol to its display entity by object id alone, opening that entity for write just for
 * the length of each change. Obtaining a display erases the old one, stores the new id and then
 * pushes the symbol's colour into it.
 */
#include <tsme/TsImSymbol.h>

#include <tsme/TsImSymbolDisplay.h>

TsImSymbol& TsImSymbol::operator=(const TsImSymbol& other)
{
    if (this != &other)
        setColor(other.mColor);
    return *this;
}

TsImSymbol::~TsImSymbol() { eraseDisplay(); }

bool TsImSymbol::obtainDisplay(TsDbDatabase* db, const TsDbObjectId& space, const TsRxClass* cls,
                               const TsImSymbolDisplay* other)
{
    eraseDisplay();
    mDisplayId = TsImSymbolDisplay::getSymbolId(db, space, cls, other);
    if (mDisplayId.isNull())
        return false;
    // Replaces a colour copied from `other`: the symbol's own colour wins, and the linetype of
    // `other` stays.
    setColor(mColor);
    return true;
}

void TsImSymbol::setColor(int color)
{
    mColor = color;
    TsImSymbolDisplay* display = nullptr;
    if (!mDisplayId.isNull() && tsdbOpenObject(display, mDisplayId, TsDb::kForWrite) == Tsrn::eOk) {
        display->setSymbolColor(color);
        display->close();
    }
}

void TsImSymbol::eraseDisplay()
{
    TsImSymbolDisplay* display = nullptr;
    if (!mDisplayId.isNull() && tsdbOpenObject(display, mDisplayId, TsDb::kForWrite) == Tsrn::eOk) {
        display->erase();
        display->close();
    }
    mDisplayId = TsDbObjectId();
}
