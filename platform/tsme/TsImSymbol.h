#pragma once
// A temporary graphic of the engine: the symbol keeps the object id of its
// display (a TsImSymbolDisplay in a space of the drawing) and its colour, which it
// passes on to the display. The symbol owns its display: destroying the symbol
// erases it. Copies take the colour only; each symbol has its own display.
#include <tsdb/TsDbObjectId.h>

class TsImSymbolDisplay;
class TsRxClass;

class TsImSymbol {
public:
    TsImSymbol() = default;
    TsImSymbol(const TsImSymbol& other) : mColor(other.mColor) {}
    TsImSymbol& operator=(const TsImSymbol& other);
    virtual ~TsImSymbol();

    const TsDbObjectId& displayId() const { return mDisplayId; }
    // Makes a display of the class `cls` in the space of the database for this
    // symbol (erasing the one it had); false when none could be made.
    bool obtainDisplay(TsDbDatabase* db, const TsDbObjectId& space, const TsRxClass* cls,
                       const TsImSymbolDisplay* other = nullptr);

    int color() const { return mColor; }
    // Stores the colour and gives it to the display.
    void setColor(int color);

private:
    void eraseDisplay();

    TsDbObjectId mDisplayId;
    int mColor = 256;
};
