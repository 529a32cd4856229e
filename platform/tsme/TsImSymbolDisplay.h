#pragma once
// The drawn part of an engine symbol: a host entity in a space of the drawing that
// draws with the symbol's colour and linetype. Negative colours name the engine's
// symbol palette (-1 active, -2 inactive); others are host colour indices.
#include <tsdb/entities/TsDbEntity.h>

class TsImSymbolDisplay : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsImSymbolDisplay);

    TsImSymbolDisplay() = default;

    int symbolColor() const { return mColor; }
    void setSymbolColor(int color);
    TsDbObjectId symbolLinetype() const { return mLinetype; }
    void setSymbolLinetype(const TsDbObjectId& linetype);

    // Puts the symbol's colour and linetype into the draw context, keeping the
    // context's own to be put back by restoreColorAndLtype.
    void setColorAndLtype(TsGiWorldDraw* wd) const;
    void restoreColorAndLtype(TsGiWorldDraw* wd) const;
    // Host colour index of a symbol colour.
    static short hostColor(int symbolColor);

    // A new display of the class `cls` (this class or a derived one) owned by the
    // block `space` of the database, with the colour and linetype of `other` when
    // given; the null id when it cannot be made.
    static TsDbObjectId getSymbolId(TsDbDatabase* db, const TsDbObjectId& space, const TsRxClass* cls,
                                    const TsImSymbolDisplay* other = nullptr);
    // The block the current document's drawing draws in: paper space when it is
    // laid out on paper, else model space; the null id without a document.
    static TsDbObjectId currSpace();

    // The colour and linetype follow the entity's fields. A file read from a
    // database in proxy state fails with eMakeMeProxy and reads nothing.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    int mColor = 256;
    TsDbObjectId mLinetype;
    mutable short mSavedColor = 256;
    mutable TsDbObjectId mSavedLinetype;
};
