/*
 * Shows a sketch's constraint glyphs and curve tags as entities in model space and takes them away
 * again. For each curve, a queue-only display controller collects the display items, which are
 * then added to the database and their ids appended to the caller's list. A new display erases the
 * entities in that list before filling it. The command finds its earlier glyphs by scanning model
 * space and marks new ones as temporary after they are made.
 */
#include "sketch/commands/FwConstraintGlyphs.h"

#include "app/FwCommandBracket.h"
#include "select/FwFeedbackGraphics.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/commands/FwSketchCommandSketch.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <memory>
#include <string>

namespace {
// The glyphs KVCONGLYPHS shows now: read from the drawing's model space each
// time, so that no list of ids outlives the drawing they belong to.
std::vector<TsDbObjectId> shownGlyphs(TsDbDatabase* db)
{
    // An entity qualifies by its class alone, whichever caller added it. Without a database, or
    // when model space cannot be opened, the list is empty.
    std::vector<TsDbObjectId> glyphs;
    DbRef<TsDbBlockTableRecord> space(db != nullptr ? db->modelSpaceId() : TsDbObjectId(), TsDb::kForRead);
    std::unique_ptr<TsDbBlockTableRecordIterator> it(space.isOpen() ? space->newIterator() : nullptr);
    for (; it && !it->done(); it->step())
        if (TsFwConstraintDisplayBase::cast(tsmePeekObject(it->objectId())) != nullptr)
            glyphs.push_back(it->objectId());
    return glyphs;
}

void eraseAll(std::vector<TsDbObjectId>& entities)
{
    for (const TsDbObjectId& id : entities) {
        DbUtil::removeEntTempGraphic(id); // a mark of KVCONGLYPHS goes before the erase
        // An id that no longer opens, such as one already erased, is skipped. The list is emptied
        // in either case.
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (e.isOpen())
            e->erase();
    }
    entities.clear();
    FwSelect::FwFlushGraphics();
}

TsDbObjectId groupOf(const TsDbObjectId& sketch)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    return s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId();
}

// Queues one curve's glyphs of the kinds and adds them to model space.
int curveGlyphs(const TsDbObjectId& curve, const std::vector<TsDbObjectId>& curves, double size,
                const TsGeMatrix3d& m, int kinds, std::vector<TsDbObjectId>& entities)
{
    TsFwConstrainedGeometryTsMeDbRefArray list;
    int number = -1;
    // The loop does not stop at the match, because the display call needs the complete list as
    // well as the curve's place in it. For curves A, B, C and curve B, the number is 1; a curve
    // not in the list keeps -1 and gets no glyphs.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        list.append(curves[i]);
        if (curves[i] == curve)
            number = static_cast<int>(i);
    }
    // In this mode the items are only collected, so they can be taken out below and turned into
    // database entities.
    TsFwSketchDisplayController queue{TsFwSketchDisplayController::QueueOnly{}};
    queue.setDisplayMode(kinds);
    {
        DbRef<TsFwConstrainedGeometry> g(curve, TsDb::kForRead);
        if (!g.isOpen() || number < 0)
            return 0;
        g->queueDisplayItems(size, &m, number, &list, queue);
    }
    // A curve id without a database falls back to the current drawing.
    TsDbDatabase* db = curve.database() != nullptr ? curve.database() : tsrnCurrentDatabase();
    for (auto& item : queue.takeItems()) {
        TsDbObjectId id;
        // An item that could not be added is still owned by its pointer and is freed with it; its
        // id is not recorded.
        if (DbUtil::addMspaceEntity(db, item.get(), id) != Tsrn::eOk)
            continue;
        item.release()->close(); // the database owns it
        entities.push_back(id);
    }
    return 0;
}
} // namespace

int displayCurveConstraintGlyphs(const TsDbObjectId& curve, const std::vector<TsDbObjectId>& curves, double size,
                                 const TsGeMatrix3d& transform, std::vector<TsDbObjectId>& entities)
{
    return curveGlyphs(curve, curves, size, transform, TsFwSketchDisplayController::kConstraintGlyphs, entities);
}

int displayCurveTag(const TsGeMatrix3d& transform, const TsDbObjectId& curve, const std::vector<TsDbObjectId>& curves,
                    double size, std::vector<TsDbObjectId>& entities)
{
    return curveGlyphs(curve, curves, size, transform, TsFwSketchDisplayController::kTags, entities);
}

void displayConstraints(const TsDbObjectId& sketch, std::vector<TsDbObjectId>& entities)
{
    std::vector<TsDbObjectId> curves;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray list;
        if (s.isOpen())
            s->getConstrainedCurves(list);
        for (int i = 0; i < list.length(); ++i)
            curves.push_back(list[i].id());
    }
    // Erasing comes before the group is opened, so if that fails the old glyphs are gone and the
    // list is empty.
    eraseAll(entities);
    double size = 0.0;
    TsGeMatrix3d m;
    {
        DbRef<TsFwConstraintGroup> g(groupOf(sketch), TsDb::kForRead);
        if (!g.isOpen())
            return;
        size = g->getConstraintDisplaySize();
        // The right-hand matrix acts first: sketch coordinates go to world, then through the part
        // instance's transform.
        m = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    }
    for (const TsDbObjectId& curve : curves) {
        displayCurveConstraintGlyphs(curve, curves, size, m, entities);
        displayCurveTag(m, curve, curves, size, entities);
    }
    FwSelect::FwFlushGraphics();
}

void onConstraintGlyphs()
{
    // When the bracket does not begin, end must not be called; every later way out calls it.
    if (!FwCommandBracket::begin())
        return;
    // Read before the prompt so that both answers can use it: On passes the old glyphs on to be
    // replaced, Off erases them.
    std::vector<TsDbObjectId> shown = shownGlyphs(tsrnCurrentDatabase());
    // Off takes the glyphs shown away; On (the default) shows a sketch's.
    char answer[512] = "On";
    tsedInitGet(0, "On Off");
    const int rc = tsedGetKword("\nConstraint glyphs [On/Off] <On>: ", answer);
    // Only a cancel or an error leaves the drawing untouched. Enter goes on and counts as On,
    // since only the exact word Off is tested below.
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR) {
        FwCommandBracket::end();
        return;
    }
    TsDbObjectId sketch;
    // Off skips the pick and borrows NoInput, so it ends in the same erase branch as a pick that
    // found no sketch.
    const FwCommandSketch found = std::string(answer) == "Off"
                                      ? FwCommandSketch::NoInput
                                      : findCommandSketch("\nSelect sketch whose glyphs to show: ", sketch);
    if (found == FwCommandSketch::Found) {
        displayConstraints(sketch, shown);
        // Shown for the session only: a save leaves them out.
        for (const TsDbObjectId& id : shown)
            DbUtil::makeEntTempGraphic(id);
        tsutPrintf("\n%d glyph entities shown.", static_cast<int>(shown.size()));
    } else {
        eraseAll(shown);
    }
    FwCommandBracket::end();
}
