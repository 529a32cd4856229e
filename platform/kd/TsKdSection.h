#pragma once
// A section view's record in the drawing: the view it belongs to, its
// section type and the symbol (a host entity) that marks the cut in the
// parent view. Modelling modules derive their sections from it and call its
// erase and clone first. The stand-in computes no section geometry.
#include <tsdb/TsDbObject.h>

#include <cstdint>
#include <vector>

class TsDbDatabase;

class TsKdSection : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsKdSection);

    TsKdSection() = default;
    TsKdSection(const TsDbObjectId& view, std::int32_t flag) : mView(view), mFlag(flag) {}
    ~TsKdSection() override;

    TsDbObjectId getView() const { return mView; }
    std::int32_t flag() const { return mFlag; }
    // The host entity that marks the cut; null when none was set.
    TsDbObjectId sectionSymbol() const { return mSymbol; }
    void setSectionSymbol(const TsDbObjectId& symbol);
    // The block references through which the cut part is reached, outermost
    // first (the part itself left out); the base cuts no part: empty.
    virtual void getPartBlockRefPath(std::vector<TsDbObjectId>& path) const { path.clear(); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mView;
    std::int32_t mFlag = 0;
    TsDbObjectId mSymbol;
};

// Whether objects of drawing views may be deep-cloned within `database`
// (true unless switched off for it with tskdSetDeepCloneValid).
bool tskdDeepCloneIsValid(const TsDbDatabase* database);
void tskdSetDeepCloneValid(const TsDbDatabase* database, bool valid);

// "KVSECTIONCOPY" of the drawing manager for `database`: nonzero (the
// default) gives a cloned section its own copy of the sketch it is cut along,
// 0 lets the clone share it. Kept per open drawing, not filed.
int tskdSectionCopy(const TsDbDatabase* database);
void tskdSetSectionCopy(const TsDbDatabase* database, int value);
