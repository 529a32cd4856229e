#pragma once
// Editing a section symbol first lets the section that owns it take the edit
// over (a section along a drawn cut line gives the polyline back for editing);
// otherwise, and for a symbol of no section view, the symbol's standard edit runs.
#include <tsdb/TsDbObjectId.h>

#include <functional>

class TsDbDatabase;

class TsFwSectionSymEdit {
public:
    using StandardEdit = std::function<bool(const TsDbObjectId& symbol)>;
    explicit TsFwSectionSymEdit(StandardEdit standard = {}) : mStandard(std::move(standard)) {}
    // Whether the symbol was edited (by its section or the standard way).
    bool editSymbol(const TsDbObjectId& symbol) const;
    // The section view whose section draws the symbol; null for none.
    static TsDbObjectId sectionViewId(const TsDbObjectId& symbol);

private:
    bool standardEdit(const TsDbObjectId& symbol) const;
    StandardEdit mStandard;
};
