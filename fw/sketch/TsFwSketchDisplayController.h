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
    // Option bit: nodes that edit through helper geometry (splines) list
    // themselves among the geometry items as they queue their glyphs.
    enum : int { kCollectGeometry = 8 };

    int displayMode() const { return mMode; }
    void setDisplayMode(int mode) { mMode = mode; }
    int options() const { return mOptions; }
    void setOptions(int options) { mOptions = options; }
    // No list allows every node.
    void setAllowedGeometry(std::vector<TsDbObjectId> nodes) { mAllowed = std::move(nodes); }
    bool isAllowableGeometry(const TsDbObjectId& node) const;
    void addItem(TsFwConstraintDisplayBase* item);
    const std::vector<std::unique_ptr<TsFwConstraintDisplayBase>>& items() const { return mItems; }
    // A geometry node among the geometry items (once).
    void addItem(const TsDbObjectId& node);
    const std::vector<TsDbObjectId>& geometryItems() const { return mGeometry; }
    void clear()
    {
        mItems.clear();
        mGeometry.clear();
    }

private:
    int mMode = kConstraintGlyphs | kTags;
    int mOptions = 0;
    std::vector<TsDbObjectId> mGeometry;
    std::vector<TsDbObjectId> mAllowed;
    std::vector<std::unique_ptr<TsFwConstraintDisplayBase>> mItems;
};
