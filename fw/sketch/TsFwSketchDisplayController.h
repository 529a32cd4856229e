#pragma once
// Which constraint glyphs and curve tags a shown sketch makes, and the glyph
// entities the geometry nodes hand over (taken over and kept until cleared).
// The least form of the display controller: it holds the items for whoever
// shows them.
#include "sketch/TsFwConstraintDisplay.h"

#include <memory>
#include <vector>

class TsFwSketchDisplayController {
public:
    enum : int { kConstraintGlyphs = 1, kTags = 2 };

    int displayMode() const { return mMode; }
    void setDisplayMode(int mode) { mMode = mode; }
    // No list allows every node.
    void setAllowedGeometry(std::vector<TsDbObjectId> nodes) { mAllowed = std::move(nodes); }
    bool isAllowableGeometry(const TsDbObjectId& node) const;
    void addItem(TsFwConstraintDisplayBase* item);
    const std::vector<std::unique_ptr<TsFwConstraintDisplayBase>>& items() const { return mItems; }
    void clear() { mItems.clear(); }

private:
    int mMode = kConstraintGlyphs | kTags;
    std::vector<TsDbObjectId> mAllowed;
    std::vector<std::unique_ptr<TsFwConstraintDisplayBase>> mItems;
};
