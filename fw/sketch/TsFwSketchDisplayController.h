#pragma once
// The command-local owner of the constraint glyphs shown for one or more
// sketches. The commands say which sketches, which of their curves and which
// glyph kinds; the constraint groups queue the glyphs, the geometry nodes make
// them and hand them over here. A shown glyph is an entity of model space
// marked as temporary graphics (kept out of saves and undo); the entities are
// pooled across redisplays and all erased when the controller goes, on every
// path out of the command.
//
// The queue-only form keeps the glyphs it is handed in memory (items()) and
// adds nothing to a drawing: for code that only asks what a sketch would show.
#include "app/FwRxKind.h"
#include "sketch/TsFwConstraintDisplay.h"

class FwSketchGlyphCache;

#include <memory>
#include <unordered_map>
#include <vector>

class TsFwSketchDisplayController {
public:
    // Display types (bits): constraint glyphs, curve tags, support geometry
    // (the control frames of segmented splines).
    enum : int { kConstraintGlyphs = 1, kTags = 2, kSupportGeometry = 8, kAllTypes = 11 };
    // The support-geometry bit under the name the geometry nodes ask for.
    enum : int { kCollectGeometry = kSupportGeometry };
    struct QueueOnly {};

    TsFwSketchDisplayController();
    explicit TsFwSketchDisplayController(QueueOnly);
    ~TsFwSketchDisplayController();
    TsFwSketchDisplayController(const TsFwSketchDisplayController&) = delete;
    // Takes over what other shows (its sketches and types, not its geometry
    // filter); other ends up showing nothing.
    TsFwSketchDisplayController& operator=(TsFwSketchDisplayController& other);

    // Each form hides what is shown and shows the new choice. A sketch is named
    // by its object id (a profile is the sketch it is).
    void resetDisplay();
    void resetDisplay(const TsDbObjectId& sketch, int types);
    void resetDisplay(const TsDbObjectId& sketch, const TsDbObjectId& node, int types);
    void resetDisplay(const TsDbObjectId& sketch, const std::vector<TsDbObjectId>& nodes, int types);
    void resetDisplay(const std::vector<TsDbObjectId>& sketches, int types);

    // Hides and shows again what is shown, as resetDisplay with the same choice
    // does, without asking the sketches for their glyphs again: for a caller that
    // changed nothing of the shown sketches since they were shown.
    void showAgain();

    // Exactly one sketch shown, and it is this one.
    bool isDisplayed(const TsDbObjectId& sketch) const;
    // The sketches whose glyphs are shown now.
    const std::vector<TsDbObjectId>& shownSketches() const { return mSketches; }
    int isFilteringGeometry() const { return mAllowed.empty() ? 0 : 1; }
    bool isAllowableGeometry(const TsDbObjectId& node) const;
    // 1: a constraint glyph shown; 2: a tag shown; 8: support geometry shown.
    int hasItemOfType(int kind) const;
    // Appends the shown glyphs (kind 1) or tags (kind 2), in display order.
    void getActiveOfType(int kind, std::vector<TsDbObjectId>& out) const;

    int displayTypes() const { return mTypes; }
    // The glyph kinds (bits 1 and 2) and the support-geometry bit, as the
    // geometry nodes read them.
    int displayMode() const { return mTypes; }
    int options() const { return mTypes; }
    void setDisplayMode(int mode) { mTypes = (mTypes & kSupportGeometry) | (mode & (kConstraintGlyphs | kTags)); }
    void setOptions(int options) { mTypes = (mTypes & ~kSupportGeometry) | (options & kSupportGeometry); }
    // No list allows every node.
    void setAllowedGeometry(std::vector<TsDbObjectId> nodes) { mAllowed = std::move(nodes); }

    // Called back while glyphs are queued: a new glyph entity (taken over; a
    // pooled one that stands for the same item takes its place), a node whose
    // support geometry is to be shown, an entity added to the display.
    void addItem(TsFwConstraintDisplayBase* item);
    void addItem(const TsDbObjectId& node);
    void addItem(const TsDbObjectId& entity, bool isNew);
    // A glyph kept from the last show, handed again: the pooled entity next in
    // order takes it when it stands for the same item, without a new glyph
    // being made; otherwise as addItem with a new glyph.
    void addKeptItem(bool tag, const TsDbObjectId& reference, const TsGePoint3d& point, const TsGeVector3d& normal,
                     const TsGeVector3d& direction, double size, const std::string& text);

    // Queue-only form: the glyphs handed over; the nodes listed for support geometry.
    const std::vector<std::unique_ptr<TsFwConstraintDisplayBase>>& items() const { return mItems; }
    const std::vector<TsDbObjectId>& geometryItems() const { return mSupport; }
    std::vector<std::unique_ptr<TsFwConstraintDisplayBase>> takeItems() { return std::move(mItems); }
    void clear()
    {
        mItems.clear();
        mSupport.clear();
    }
    // The glyphs kept from the last show, so that a show works out again only
    // the nodes that changed (null for the queue-only form or with keeping off).
    FwSketchGlyphCache* glyphCache();

    // Every glyph entity this controller added to the drawing, and those shown now.
    const std::vector<TsDbObjectId>& entityPool() const { return mPool; }
    const std::vector<TsDbObjectId>& displayedEntities() const { return mDisplayed; }

private:
    void show();
    void queueDisplayItems();
    void hide();
    void clearGraphicsDisplay();
    void eraseGraphicsDisplay();

    // The pooled entity at `index` takes the place of glyph, if it is free and
    // stands for the same item.
    bool reuse(std::size_t index, const TsFwConstraintDisplayBase& glyph);
    // Shows the pooled entity at `index`, open for write, as this display's.
    void showPooled(std::size_t index, TsFwConstraintDisplayBase& pooled, bool moved);
    void addToPool(const TsDbObjectId& entity, const TsDbObjectId& item);
    void markShown(std::size_t index);

    bool mQueueOnly = false;
    std::vector<TsDbObjectId> mSketches;
    int mTypes = kAllTypes;
    std::vector<TsDbObjectId> mSupport;
    std::vector<TsDbObjectId> mAllowed;
    std::vector<TsDbObjectId> mPool;
    // By entity: its first place in the pool, for the first mPoolIndexed
    // entities (extended when a showAgain needs it).
    std::unordered_map<TsDbObjectId, std::size_t> mPoolIndex;
    std::size_t mPoolIndexed = 0;
    // Every glyph entity is opened at each show and hide: the class test is
    // taken once per type.
    FwRxKind<TsFwConstraintDisplayBase> mGlyphKind;
    std::vector<TsDbObjectId> mDisplayed;
    // By pool index: the item each entity stands for, and the display it was
    // last shown in (shown now when that is mDisplay).
    std::vector<TsDbObjectId> mPoolItem;
    std::vector<unsigned> mPoolShownIn;
    unsigned mDisplay = 1;
    // A redisplay queues its glyphs in the order of the last one, so the pooled
    // entity after the last one taken is tried first; the lookup by item serves
    // the other orders (a step to one curve) and is built on their first need,
    // of the entities pooled before the current display (those made in it are
    // shown already).
    std::size_t mNext = 0;
    std::size_t mPoolBefore = 0;
    std::size_t mIndexed = 0;
    std::unordered_multimap<TsDbObjectId, std::size_t> mPoolByItem;
    std::vector<std::unique_ptr<TsFwConstraintDisplayBase>> mItems;
    std::unique_ptr<FwSketchGlyphCache> mGlyphCache;
};
