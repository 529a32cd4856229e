/*
 * Shows the constraint glyphs of the chosen sketches as temporary entities and reuses those
 * entities from one display to the next. A reset hides the old display, stores the new choice and
 * calls show(), which has the sketches' constraint groups queue their items. The glyphs come back
 * through addItem or addKeptItem, where a pooled entity is matched or a new one added. Three
 * parallel vectors hold the pool under one index, and an entity counts as shown when its display
 * number equals mDisplay. Hiding leaves the entities pooled; the destructor erases them.
 */
#include "sketch/TsFwSketchDisplayController.h"

#include "sketch/FwSketchGlyphCache.h"

#include "select/FwFeedbackGraphics.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/GroupMembers.h"

#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdDisplay.h>

#include <algorithm>

namespace {
using OpenGlyph = sketchGroup::OpenMember<TsFwConstraintDisplayBase>;

bool contains(const std::vector<TsDbObjectId>& list, const TsDbObjectId& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A line of the display log; built only while the log is on (a long sketch
// shown and stepped through makes thousands of glyph events, and the log's
// numbers are costly to write).
void logGlyph(const char* verb, const TsFwConstraintDisplayBase& glyph)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    if (display.logOn())
        display.glyph(verb, glyph, glyph.point(), glyph.text());
}

// The drawing the glyphs of the shown sketches go into: the first sketch's,
// else the current document's.
TsDbDatabase* glyphDatabase(const std::vector<TsDbObjectId>& sketches)
{
    for (const TsDbObjectId& s : sketches)
        if (!s.isNull() && s.database() != nullptr)
            return s.database();
    return tsrnCurrentDatabase();
}
} // namespace

// The reset leaves mSketches empty, so a new controller shows nothing until it is given a sketch.
TsFwSketchDisplayController::TsFwSketchDisplayController() { resetDisplay(); }

TsFwSketchDisplayController::TsFwSketchDisplayController(QueueOnly) : mQueueOnly(true) {}

// hide() has to come before the erase: it turns the support geometry off and empties mDisplayed,
// neither of which eraseGraphicsDisplay does.
TsFwSketchDisplayController::~TsFwSketchDisplayController()
{
    hide();
    eraseGraphicsDisplay();
}

TsFwSketchDisplayController& TsFwSketchDisplayController::operator=(TsFwSketchDisplayController& other)
{
    if (&other == this)
        return *this;
    hide();
    // Copied before other.hide(), which clears the other's list.
    mSketches = other.mSketches;
    other.hide();
    mTypes = other.mTypes;
    show();
    return *this;
}

// hide() clears mSketches and nothing refills it here, so this form ends with an empty display. It
// restores all types but leaves mAllowed as it is.
void TsFwSketchDisplayController::resetDisplay()
{
    hide();
    mTypes = kAllTypes;
    show();
}

void TsFwSketchDisplayController::resetDisplay(const TsDbObjectId& sketch, int types)
{
    hide();
    // The choice is stored after hide(), which clears mSketches; set earlier it would be lost and
    // show() would find no sketch.
    mSketches.assign(1, sketch);
    mAllowed.clear();
    mTypes = types;
    show();
}

void TsFwSketchDisplayController::resetDisplay(const TsDbObjectId& sketch, const TsDbObjectId& node, int types)
{
    hide();
    mSketches.assign(1, sketch);
    mAllowed.assign(1, node);
    mTypes = types;
    show();
}

void TsFwSketchDisplayController::resetDisplay(const TsDbObjectId& sketch, const std::vector<TsDbObjectId>& nodes,
                                               int types)
{
    hide();
    mSketches.assign(1, sketch);
    mAllowed = nodes;
    mTypes = types;
    show();
}

// Unlike the forms for one sketch, this one does not touch mAllowed, so a list given earlier
// through setAllowedGeometry still filters the nodes.
void TsFwSketchDisplayController::resetDisplay(const std::vector<TsDbObjectId>& sketches, int types)
{
    hide();
    mSketches = sketches;
    mTypes = types;
    show();
}

void TsFwSketchDisplayController::showAgain()
{
    if (mQueueOnly)
        return;
    // Copies, because hide() empties all three lists.
    const std::vector<TsDbObjectId> shown = mDisplayed;
    const std::vector<TsDbObjectId> sketches = mSketches;
    const std::vector<TsDbObjectId> support = mSupport;
    hide();
    mSketches = sketches;
    mNext = 0;
    // What a redisplay of unchanged sketches does: each pooled glyph shown again
    // in its place, in the same order; an entity not of the pool only listed.
    for (; mPoolIndexed < mPool.size(); ++mPoolIndexed)
        mPoolIndex.emplace(mPool[mPoolIndexed], mPoolIndexed);
    for (const TsDbObjectId& id : shown) {
        const auto at = mPoolIndex.find(id);
        if (at == mPoolIndex.end()) {
            mDisplayed.push_back(id);
            continue;
        }
        OpenGlyph glyph(id, TsDb::kForWrite, mGlyphKind);
        if (!glyph.isOpen())
            continue;
        glyph->setVisibility(TsDb::kVisible);
        logGlyph("show", *glyph.get());
        glyph->draw();
        // Stamps the entity with the number of the display that hide() has just begun, so that a
        // glyph added later in this display cannot take it.
        markShown(at->second);
        mNext = at->second + 1;
    }
    mPoolBefore = mPool.size();
    mSupport = support;
    for (const TsDbObjectId& node : mSupport) {
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        if (g.isOpen())
            g->showSupportGeometry(true);
    }
    FwSelect::FwFlushGraphics();
}

bool TsFwSketchDisplayController::isDisplayed(const TsDbObjectId& sketch) const
{
    return mSketches.size() == 1 && mSketches.front() == sketch;
}

bool TsFwSketchDisplayController::isAllowableGeometry(const TsDbObjectId& node) const
{
    return mAllowed.empty() || contains(mAllowed, node);
}

// The kind is compared as a whole value, not bit by bit: 8 looks at mSupport, 1 and 2 go through
// the displayed entities, and a combination such as 3 finds nothing and gives 0.
int TsFwSketchDisplayController::hasItemOfType(int kind) const
{
    if (kind == kSupportGeometry)
        return mSupport.empty() ? 0 : 1;
    std::vector<TsDbObjectId> found;
    getActiveOfType(kind, found);
    return found.empty() ? 0 : 1;
}

void TsFwSketchDisplayController::getActiveOfType(int kind, std::vector<TsDbObjectId>& out) const
{
    if (kind != kConstraintGlyphs && kind != kTags)
        return;
    for (const TsDbObjectId& id : mDisplayed) {
        DbRef<TsFwConstraintDisplayBase> glyph(id, TsDb::kForRead);
        if (!glyph.isOpen())
            continue;
        const bool tag = TsFwConstraintDisplayTag::cast(glyph.get()) != nullptr;
        const bool constraint = TsFwConstraintDisplay::cast(glyph.get()) != nullptr;
        if ((kind == kConstraintGlyphs && constraint) || (kind == kTags && tag))
            out.push_back(id);
    }
}

// Takes ownership of item. The pool is tried in two steps: the entity at mNext, then those with
// the same reference. With the different items A, B, C pooled and A, C, B queued, A takes index 0
// and mNext becomes 1; C fails at 1, is found by the lookup at 2 and sets mNext to 3; B is then
// past mPoolBefore and is found by the lookup at 1.
void TsFwSketchDisplayController::addItem(TsFwConstraintDisplayBase* item)
{
    if (item == nullptr)
        return;
    // Recorded ahead of the branches below, because a glyph that finds a pooled entity is
    // destroyed once its fields are taken over.
    if (mGlyphCache != nullptr && mGlyphCache->recording())
        mGlyphCache->record(*item);
    if (mQueueOnly) {
        mItems.emplace_back(item);
        return;
    }
    std::unique_ptr<TsFwConstraintDisplayBase> glyph(item);
    if (mNext < mPoolBefore && reuse(mNext, *glyph))
        return;
    for (; mIndexed < mPoolBefore; ++mIndexed)
        mPoolByItem.emplace(mPoolItem[mIndexed], mIndexed);
    const auto [from, to] = mPoolByItem.equal_range(glyph->reference());
    for (auto it = from; it != to; ++it)
        if (reuse(it->second, *glyph))
            return;
    TsDbDatabase* db = glyphDatabase(mSketches);
    TsDbObjectId id;
    // On failure the unique_ptr still owns the glyph and frees it, and the item is left out of the
    // display.
    if (db == nullptr || DbUtil::addMspaceTempEntity(db, glyph.get(), id) != Tsrn::eOk)
        return;
    TsFwConstraintDisplayBase* added = glyph.release(); // the database owns it now
    addToPool(id, added->reference());
    logGlyph("add", *added);
    // The log line above reads the entity, so the close comes after it.
    added->close();
    // mNext stays where it is for a new entity, so the following glyph still tries the pooled one
    // that was next in order.
    markShown(mPool.size() - 1);
}

bool TsFwSketchDisplayController::reuse(std::size_t index, const TsFwConstraintDisplayBase& glyph)
{
    // These two tests need no database access, so unfit entries are turned down before the entity
    // is opened. isSameItem decides about the rest.
    if (mPoolShownIn[index] == mDisplay || mPoolItem[index] != glyph.reference())
        return false; // shown for another glyph of this display, or another item
    OpenGlyph pooled(mPool[index], TsDb::kForWrite, mGlyphKind);
    if (!pooled.isOpen() || !pooled->isSameItem(glyph))
        return false;
    // Compared before takeFields overwrites the old point and size.
    const bool moved = !pooled->point().isEqualTo(glyph.point()) || pooled->size() != glyph.size();
    pooled->takeFields(glyph);
    showPooled(index, *pooled.get(), moved);
    return true;
}

void TsFwSketchDisplayController::addKeptItem(bool tag, const TsDbObjectId& reference, const TsGePoint3d& point,
                                              const TsGeVector3d& normal, const TsGeVector3d& direction, double size,
                                              const std::string& text)
{
    // The short way is closed while the cache records, because record() needs a glyph object,
    // which the addItem call at the end supplies. It tries the entity at mNext alone; on a
    // mismatch addItem goes on to search by item.
    const bool recording = mGlyphCache != nullptr && mGlyphCache->recording();
    if (!mQueueOnly && !recording && mNext < mPoolBefore && mPoolShownIn[mNext] != mDisplay &&
        mPoolItem[mNext] == reference) {
        OpenGlyph pooled(mPool[mNext], TsDb::kForWrite, mGlyphKind);
        // What isSameItem asks, for the two classes whose answer is known: a
        // tag stands for a tag, a glyph for a glyph of the same text.
        const TsRxClass* kind = pooled.isOpen() ? pooled->isA() : nullptr;
        const bool same = tag ? kind == TsFwConstraintDisplayTag::desc()
                              : kind == TsFwConstraintDisplay::desc() && pooled->text() == text;
        if (same) {
            const bool moved = !pooled->point().isEqualTo(point) || pooled->size() != size;
            pooled->setFields(reference, point, normal, direction, size, text);
            showPooled(mNext, *pooled.get(), moved);
            return;
        }
    }
    if (tag)
        addItem(new TsFwConstraintDisplayTag(reference, point, normal, direction, size, text));
    else
        addItem(new TsFwConstraintDisplay(reference, point, normal, direction, size, text));
}

// The new fields must be set before this call, since the log and the drawing use them. Moving
// mNext past index keeps a redisplay in step with the pool's order.
void TsFwSketchDisplayController::showPooled(std::size_t index, TsFwConstraintDisplayBase& pooled, bool moved)
{
    pooled.setVisibility(TsDb::kVisible);
    if (moved)
        logGlyph("move", pooled);
    logGlyph("show", pooled);
    pooled.draw();
    mNext = index + 1;
    markShown(index);
}

// The three vectors must grow together, as one index serves them all. A display number of 0 means
// not shown yet, which holds because mDisplay starts at 1 and skips 0 when it wraps.
void TsFwSketchDisplayController::addToPool(const TsDbObjectId& entity, const TsDbObjectId& item)
{
    mPool.push_back(entity);
    mPoolItem.push_back(item);
    mPoolShownIn.push_back(0);
}

void TsFwSketchDisplayController::markShown(std::size_t index)
{
    mDisplayed.push_back(mPool[index]);
    mPoolShownIn[index] = mDisplay;
}

// Lists the node once, however often it is handed in; show() turns the support geometry on after
// the queueing.
void TsFwSketchDisplayController::addItem(const TsDbObjectId& node)
{
    if (!node.isNull() && !contains(mSupport, node))
        mSupport.push_back(node);
}

// isNew says the entity is not pooled yet and saves the linear search. An entity that is neither
// new nor pooled is hidden with the rest of the display, but it does not join the pool and so is
// not erased with it.
void TsFwSketchDisplayController::addItem(const TsDbObjectId& entity, bool isNew)
{
    if (entity.isNull())
        return;
    const auto at = isNew ? mPool.end() : std::find(mPool.begin(), mPool.end(), entity);
    if (at != mPool.end()) {
        markShown(std::size_t(at - mPool.begin()));
        return;
    }
    if (!isNew) {
        mDisplayed.push_back(entity); // not of the pool
        return;
    }
    DbRef<TsFwConstraintDisplayBase> glyph(entity, TsDb::kForRead);
    addToPool(entity, glyph.isOpen() ? glyph->reference() : TsDbObjectId());
    markShown(mPool.size() - 1);
}

void TsFwSketchDisplayController::show()
{
    if (mQueueOnly)
        return;
    // Fixes the end of the reusable pool before anything is queued: entities added during this
    // show lie at or above it.
    mPoolBefore = mPool.size();
    mNext = 0;
    if (FwSketchGlyphCache* cache = glyphCache())
        cache->beginShow();
    queueDisplayItems();
    // Comes after the queueing, which is what fills mSupport.
    for (const TsDbObjectId& node : mSupport) {
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        if (g.isOpen())
            g->showSupportGeometry(true);
    }
    FwSelect::FwFlushGraphics();
}

FwSketchGlyphCache* TsFwSketchDisplayController::glyphCache()
{
    if (mQueueOnly || !FwSketchGlyphCache::enabled()) {
        mGlyphCache.reset(); // what it kept may be out of date when it comes back
        return nullptr;
    }
    if (mGlyphCache == nullptr)
        mGlyphCache = std::make_unique<FwSketchGlyphCache>();
    return mGlyphCache.get();
}

void TsFwSketchDisplayController::queueDisplayItems()
{
    for (const TsDbObjectId& sketch : mSketches) {
        // The inner block closes the sketch before its group is opened. If the sketch cannot be
        // opened, the id stays null and no group is asked.
        TsDbObjectId group;
        {
            DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
            if (s.isOpen())
                group = s->refConstraintGroup().id();
        }
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        if (g.isOpen())
            g->queueDisplayItems(*this);
    }
}

// The pool, mTypes and mAllowed survive; the list of sketches does not, so callers store a new
// choice afterwards.
void TsFwSketchDisplayController::hide()
{
    for (const TsDbObjectId& node : mSupport) {
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        if (g.isOpen())
            g->showSupportGeometry(false);
    }
    mSupport.clear();
    clearGraphicsDisplay();
    mSketches.clear();
    if (!mQueueOnly)
        FwSelect::FwFlushGraphics();
}

void TsFwSketchDisplayController::clearGraphicsDisplay()
{
    for (const TsDbObjectId& id : mDisplayed) {
        OpenGlyph glyph(id, TsDb::kForWrite, mGlyphKind);
        if (!glyph.isOpen())
            continue;
        glyph->setVisibility(TsDb::kInvisible);
        logGlyph("hide", *glyph.get());
        glyph->draw();
    }
    mDisplayed.clear();
    // Raising the number frees all pool entries for reuse at once, without a pass over
    // mPoolShownIn. Only the wrap to 0 needs that pass, since old numbers could otherwise match
    // again.
    if (++mDisplay == 0) { // every display numbered once more: none is shown now
        std::fill(mPoolShownIn.begin(), mPoolShownIn.end(), 0u);
        mDisplay = 1;
    }
}

void TsFwSketchDisplayController::eraseGraphicsDisplay()
{
    for (const TsDbObjectId& id : mPool) {
        {
            DbRef<TsFwConstraintDisplayBase> glyph(id, TsDb::kForWrite);
            if (!glyph.isOpen())
                continue;
            logGlyph("erase", *glyph.get());
            // Erased while still marked, so that the erase stays out of undo as its
            // creation did: an undo never brings a glyph back.
            glyph->erase();
            glyph->draw();
        }
        // Closed now: the host frees it, and the next show's glyphs take its memory.
        DbUtil::removeEntTempGraphic(id);
    }
    // The lookups and counters hold places in mPool, so they are emptied together with it; a
    // leftover entry would point to a place that no longer exists.
    mPool.clear();
    mPoolIndex.clear();
    mPoolIndexed = 0;
    mPoolItem.clear();
    mPoolShownIn.clear();
    mPoolByItem.clear();
    mIndexed = mPoolBefore = mNext = 0;
}
