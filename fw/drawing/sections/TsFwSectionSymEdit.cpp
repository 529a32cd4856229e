/*
 * Finds the section behind a symbol by searching the drawing's views, offers it the edit, and
 * falls back on the installed standard edit if there is no such section or it declines.
 */
#include "drawing/sections/TsFwSectionSymEdit.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViews.h>
#include <tsme/DbRef.h>

TsDbObjectId TsFwSectionSymEdit::sectionViewId(const TsDbObjectId& symbol)
{
    if (symbol.isNull())
        return TsDbObjectId();
    for (const TsDbObjectId& id : tskdViews(symbol.database())) {
        DbRef<TsKdDwgView> v(id, TsDb::kForRead);
        if (!v.isOpen() || !v->isSectioned())
            continue;
        DbRef<TsKdSection> s(v->getSection(), TsDb::kForRead);
        // The section must also name this view as its own, so a view that merely refers to another
        // view's section is passed over.
        if (s.isOpen() && s->sectionSymbol() == symbol && s->getView() == id)
            return id;
    }
    return TsDbObjectId();
}

bool TsFwSectionSymEdit::standardEdit(const TsDbObjectId& symbol) const
{
    return mStandard ? mStandard(symbol) : false;
}

bool TsFwSectionSymEdit::editSymbol(const TsDbObjectId& symbol) const
{
    const TsDbObjectId viewId = sectionViewId(symbol);
    if (viewId.isNull())
        return standardEdit(symbol);
    TsDbObjectId sectionId;
    {
        // The scope closes the view before the section is opened and starts its edit.
        DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
        sectionId = v.isOpen() ? v->getSection() : TsDbObjectId();
    }
    bool taken = false;
    {
        // The section itself stays as it is; what it edits it opens itself.
        DbRef<TsKdSection> s(sectionId, TsDb::kForRead);
        taken = s.isOpen() && s->editSectionSymbol();
    }
    return taken || standardEdit(symbol);
}
