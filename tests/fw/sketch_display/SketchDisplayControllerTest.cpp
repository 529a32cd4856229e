// What the display controller shows of a sketch's constraints, how it reuses
// its glyph entities, and that none outlives it.
#include "AllocationCount.h"
#include "PartTestSupport.h"
#include "StaircaseCorners.h"

#include "app/TsFwAppl.h"
#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/FwSketchGlyphCache.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwConstraintGlyphs.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbUtil.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {
using Ctl = TsFwSketchDisplayController;

struct DisplayFixture : PartFixture {
    DisplayFixture()
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    // A w x h rectangle at (x, 0): its sketch, with its horizontals and verticals inferred.
    TsDbObjectId rectangle(double x, double w = 40, double h = 20)
    {
        const TsGePoint3d c[] = {{x, 0, 0}, {x + w, 0, 0}, {x + w, h, 0}, {x, h, 0}};
        std::vector<TsDbObjectId> ids;
        for (int k = 0; k < 4; ++k)
            ids.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(ids, s), Fw::eOk);
        return s.id();
    }
    // A closed staircase of n lines (n even, at least 4): steps along x and y
    // in turn, back along the top and down the side.
    TsDbObjectId staircase(int n)
    {
        const std::vector<TsDbObjectId> ids = staircaseLines(n, [&](TsDbEntity* e) { return add(e); });
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(ids, s), Fw::eOk);
        return s.id();
    }
    static TsDbObjectId groupOf(const TsDbObjectId& sketch)
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        return s->refConstraintGroup().id();
    }
    std::vector<TsDbObjectId> curves(const TsDbObjectId& sketch) const
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray list;
        s->getConstrainedCurves(list);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < list.length(); ++i)
            out.push_back(list[i].id());
        return out;
    }
    // The glyph entities of model space not erased: (constraint glyphs, tags).
    std::pair<int, int> glyphsInModelSpace() const
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, DbUtil::getMSpace(db), TsDb::kForRead), Tsrn::eOk);
        const std::vector<TsDbObjectId> ids = ms->entityIds(false);
        ms->close();
        std::pair<int, int> n{0, 0};
        for (const TsDbObjectId& id : ids) {
            if (id.isErased())
                continue;
            DbRef<TsFwConstraintDisplayBase> g(id, TsDb::kForRead);
            if (!g.isOpen())
                continue;
            (TsFwConstraintDisplayTag::cast(g.get()) != nullptr ? n.second : n.first)++;
        }
        return n;
    }
    int constraintCount(const TsDbObjectId& sketch) const
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray all;
        g->getConstraintNodes(all);
        return all.length();
    }
    // The glyph events of the display log ("add", "show", "erase" ...), counted,
    // and the entities added, by handle.
    static int glyphEvents(const std::string& verb)
    {
        int n = 0;
        for (const std::string& e : TsEdDisplay::instance().events())
            n += e.rfind("graphics glyph " + verb + " ", 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<TsDbObjectId> glyphsAdded() const
    {
        std::vector<TsDbObjectId> out;
        for (const std::string& e : TsEdDisplay::instance().events()) {
            if (e.rfind("graphics glyph add ", 0) != 0)
                continue;
            std::istringstream in(e.substr(19));
            std::string cls, handle;
            in >> cls >> handle;
            TsDbObjectId id;
            EXPECT_EQ(db->getTsDbObjectId(id, false, TsDbHandle(std::stoull(handle, nullptr, 16))), Tsrn::eOk);
            out.push_back(id);
        }
        return out;
    }
    // The line of model space from a to b; null when none.
    TsDbObjectId line(const TsGePoint3d& a, const TsGePoint3d& b) const
    {
        for (const TsDbObjectId& id : inModelSpace()) {
            DbRef<TsDbLine> l(id, TsDb::kForRead);
            if (l.isOpen() && l->startPoint().isEqualTo(a) && l->endPoint().isEqualTo(b))
                return id;
        }
        return TsDbObjectId();
    }
    // Every entity model space ever held, erased ones too.
    std::set<TsDbObjectId> inModelSpace() const
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, DbUtil::getMSpace(db), TsDb::kForRead), Tsrn::eOk);
        const std::vector<TsDbObjectId> ids = ms->entityIds(true);
        ms->close();
        return {ids.begin(), ids.end()};
    }
    // Runs the command with the display log on (glyph events are logged only
    // then), and off again after it.
    static void run(const char* name, void (*fn)(), const std::vector<std::string>& answers)
    {
        for (const std::string& a : answers)
            TsRnInput::instance().push(a);
        TsRnOutput::instance().clear();
        TsEdDisplay::instance().clear();
        TsEdDisplay::instance().setLogOn(true);
        TsRnCommandRunner::invoke(name, fn);
        TsEdDisplay::instance().setLogOn(false);
        TsRnInput::instance().clear();
    }
    // The texts of the shown glyphs of a kind, sorted.
    static std::vector<std::string> texts(const Ctl& c, int kind)
    {
        std::vector<TsDbObjectId> ids;
        c.getActiveOfType(kind, ids);
        std::vector<std::string> out;
        for (const TsDbObjectId& id : ids) {
            DbRef<TsFwConstraintDisplayBase> g(id, TsDb::kForRead);
            out.push_back(g->text());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(SketchDisplay, TheDisplayTypesChooseGlyphsTagsOrSupportGeometry)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    Ctl c;
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0)) << "a new controller shows nothing";
    struct Case {
        int types;
        bool glyphs, tags;
    };
    for (const Case& k : {Case{1, true, false}, Case{2, false, true}, Case{8, false, false}, Case{11, true, true}}) {
        SCOPED_TRACE(k.types);
        c.resetDisplay(s, k.types);
        EXPECT_EQ(c.hasItemOfType(1) != 0, k.glyphs);
        EXPECT_EQ(c.hasItemOfType(2) != 0, k.tags);
        EXPECT_EQ(c.hasItemOfType(8), 0) << "a rectangle has no spline frame";
        EXPECT_EQ(c.hasItemOfType(4), 0);
        EXPECT_TRUE(c.isDisplayed(s));
    }
    // Each side carries its horizontal or vertical; tags number the curves 0 to 3.
    EXPECT_EQ(f.texts(c, 1), (std::vector<std::string>{"H ", "H ", "V ", "V "}));
    EXPECT_EQ(f.texts(c, 2), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(SketchDisplay, ARedisplayReusesThePooledEntitiesAndNothingOutlivesTheController)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    {
        Ctl c;
        c.resetDisplay(s, 11);
        const std::size_t made = c.entityPool().size();
        EXPECT_EQ(made, 8u);
        EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(4, 4));
        for (const TsDbObjectId& id : c.entityPool())
            EXPECT_TRUE(DbUtil::isEntTempGraphic(id)) << "kept out of saves";
        c.resetDisplay(s, 11);
        EXPECT_EQ(c.entityPool().size(), made) << "the same sketch twice makes nothing new";
        EXPECT_EQ(c.displayedEntities().size(), made);
        // Stepping curve by curve adds nothing once all were shown.
        for (const TsDbObjectId& curve : f.curves(s))
            c.resetDisplay(s, curve, 1);
        EXPECT_EQ(c.entityPool().size(), made);
        c.resetDisplay();
        EXPECT_TRUE(c.displayedEntities().empty());
        EXPECT_FALSE(c.isDisplayed(s));
    }
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
}

// The drawing gains glyph entities at the first show only: a redisplay and the
// steps curve by curve show the same entities again, and the glyphs shown are
// always of the pool.
TEST(SketchDisplay, OnlyTheFirstShowAddsEntitiesToTheDrawing)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    const std::size_t before = f.inModelSpace().size();
    Ctl c;
    c.resetDisplay(s, Ctl::kAllTypes);
    const std::set<TsDbObjectId> first(c.displayedEntities().begin(), c.displayedEntities().end());
    ASSERT_EQ(first.size(), 8u);
    const std::set<TsDbObjectId> pool(c.entityPool().begin(), c.entityPool().end());
    EXPECT_EQ(first, pool);
    const std::set<TsDbObjectId> drawing = f.inModelSpace();
    EXPECT_EQ(drawing.size(), before + 8);
    for (int again = 0; again < 2; ++again) {
        c.resetDisplay(s, Ctl::kAllTypes);
        EXPECT_EQ(std::set<TsDbObjectId>(c.displayedEntities().begin(), c.displayedEntities().end()), first)
            << "a redisplay made new glyph entities";
    }
    for (const TsDbObjectId& curve : f.curves(s)) {
        c.resetDisplay(s, curve, Ctl::kAllTypes);
        EXPECT_FALSE(c.displayedEntities().empty());
        for (const TsDbObjectId& id : c.displayedEntities())
            EXPECT_TRUE(pool.count(id) != 0) << "a step made a new glyph entity";
    }
    EXPECT_EQ(c.entityPool().size(), 8u);
    EXPECT_EQ(f.inModelSpace(), drawing) << "the drawing gained entities after the first show";
}

// Beside the constraint group queueing the same glyphs alone, a first show
// allocates for the new glyph entities no more than their handles' records, packed
// many to a block, and the controller's lists growing; a redisplay nothing. The
// controller gone, its entities are freed (their ids read as erased) and model
// space's list is as before; a new controller's first show costs the same again.
// (Measured without kept glyphs: what the controller keeps of each node is its
// own cost, bounded below.)
TEST(SketchDisplay, AShowAllocatesLittleBesideTheGroupAndTheEntitiesGoWithTheController)
{
    DisplayFixture f;
    struct KeepingBackOn {
        ~KeepingBackOn() { FwSketchGlyphCache::setEnabled(true); }
    } keepingBackOn;
    FwSketchGlyphCache::setEnabled(false);
    {
        Ctl warm; // what the first display of the program makes once
        warm.resetDisplay(f.rectangle(-100), Ctl::kConstraintGlyphs | Ctl::kTags);
    }
    const TsDbObjectId s = f.staircase(60);
    const std::size_t listBefore = f.inModelSpace().size();
    std::size_t alone = 0, glyphs = 0;
    {
        DbRef<TsFwConstraintGroup> g(DisplayFixture::groupOf(s), TsDb::kForRead);
        Ctl q{Ctl::QueueOnly{}};
        q.setDisplayMode(Ctl::kConstraintGlyphs | Ctl::kTags);
        g->queueDisplayItems(q);
        q.clear(); // its list keeps its room
        const std::size_t before = allocationCount();
        g->queueDisplayItems(q);
        alone = allocationCount() - before;
        glyphs = q.items().size();
    }
    ASSERT_EQ(glyphs, 120u);
    for (const int cycle : {0, 1}) {
        SCOPED_TRACE(cycle);
        std::vector<TsDbObjectId> pool;
        {
            Ctl c;
            std::size_t before = allocationCount();
            c.resetDisplay(s, Ctl::kConstraintGlyphs | Ctl::kTags);
            const std::size_t first = allocationCount() - before;
            ASSERT_EQ(c.entityPool().size(), glyphs);
            EXPECT_LE(first, alone + glyphs / 4 + 48) << "group alone " << alone;
            before = allocationCount();
            c.resetDisplay(s, Ctl::kConstraintGlyphs | Ctl::kTags);
            // The display's two flushes (hide, show) allocate a few, whatever the glyphs.
            EXPECT_LE(allocationCount() - before, alone + 8) << "a redisplay allocated for its glyphs";
            pool = c.entityPool();
        }
        for (const TsDbObjectId& id : pool) {
            TsDbObject* o = nullptr;
            EXPECT_EQ(tsdbOpenObject(o, id, TsDb::kForRead, true), Tsrn::eWasErased) << "a glyph entity kept";
            if (o != nullptr)
                o->close();
        }
        EXPECT_EQ(f.inModelSpace().size(), listBefore);
    }
    // Keeping the glyphs: the first show pays for what it keeps, a few records
    // a node; a redisplay of the unchanged sketch works nothing out and
    // allocates less than the group alone.
    FwSketchGlyphCache::setEnabled(true);
    {
        Ctl c;
        std::size_t before = allocationCount();
        c.resetDisplay(s, Ctl::kConstraintGlyphs | Ctl::kTags);
        EXPECT_LE(allocationCount() - before, alone + glyphs * 40) << "group alone " << alone;
        before = allocationCount();
        const std::uint64_t workedOut = FwSketchGlyphCache::nodesWorkedOut();
        c.resetDisplay(s, Ctl::kConstraintGlyphs | Ctl::kTags);
        EXPECT_EQ(FwSketchGlyphCache::nodesWorkedOut(), workedOut);
        const std::size_t again = allocationCount() - before;
        EXPECT_LE(again, alone / 2) << "group alone " << alone;
        // A kept glyph goes back into its entity without a new glyph being made.
        EXPECT_LT(again, glyphs / 4) << "a redisplay made an item per kept glyph";
    }
}

// Glyphs never enter undo: shown and erased within a step, undone or redone
// after the controller is gone, none comes back into the drawing.
TEST(SketchDisplay, UndoNeverBringsAGlyphBack)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    ASSERT_TRUE(f.db->undoRecording());
    std::vector<TsDbObjectId> shown;
    f.db->beginUndoStep();
    {
        Ctl c;
        c.resetDisplay(s, Ctl::kAllTypes);
        shown = c.entityPool();
        c.resetDisplay(s, f.curves(s).front(), Ctl::kAllTypes);
    }
    f.db->endUndoStep();
    ASSERT_EQ(shown.size(), 8u);
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0)) << "undo brought glyphs back";
    ASSERT_EQ(f.db->redo(), Tsrn::eOk);
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
    for (const TsDbObjectId& id : shown) {
        EXPECT_TRUE(id.isErased());
        EXPECT_FALSE(DbUtil::isEntTempGraphic(id));
    }
}

// The glyph lines of the display log are written while the log is on only;
// the glyphs are made, shown and erased the same either way.
TEST(SketchDisplay, GlyphLinesAreLoggedOnlyWhileTheDisplayLogIsOn)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    TsEdDisplay& display = TsEdDisplay::instance();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        display.clear();
        display.setLogOn(on);
        {
            Ctl c;
            c.resetDisplay(s, 11);
            c.resetDisplay(s, 11);
            EXPECT_EQ(c.entityPool().size(), 8u);
        }
        display.setLogOn(false);
        EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
        EXPECT_EQ(DisplayFixture::glyphEvents("add"), on ? 8 : 0);
        EXPECT_EQ(DisplayFixture::glyphEvents("hide"), on ? 16 : 0);
        EXPECT_EQ(DisplayFixture::glyphEvents("show"), on ? 8 : 0);
        EXPECT_EQ(DisplayFixture::glyphEvents("erase"), on ? 8 : 0);
    }
}

TEST(SketchDisplay, ANodeFilterIsKeptByAListResetAndTwoSketchesAreNotOne)
{
    DisplayFixture f;
    const TsDbObjectId a = f.rectangle(0), b = f.rectangle(100);
    const std::vector<TsDbObjectId> nodes = f.curves(a);
    Ctl c;
    c.resetDisplay(a, nodes[0], 1);
    EXPECT_EQ(f.texts(c, 1).size(), 1u) << "only that curve's glyph";
    EXPECT_EQ(c.isFilteringGeometry(), 1);
    c.resetDisplay(std::vector<TsDbObjectId>{a, b}, 11);
    EXPECT_EQ(f.texts(c, 1).size(), 1u) << "the one-node filter stays";
    EXPECT_EQ(f.texts(c, 2).size(), 1u);
    EXPECT_FALSE(c.isDisplayed(a));
    c.resetDisplay(b, 11);
    EXPECT_EQ(f.texts(c, 1).size(), 4u) << "a sketch reset allows every node";
    EXPECT_EQ(c.isFilteringGeometry(), 0);
}

TEST(SketchDisplay, HiddenGlyphsAreNotPickedAndShownOnesArePickedOnTheirText)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    Ctl c;
    c.resetDisplay(s, 1);
    std::vector<TsDbObjectId> shown;
    c.getActiveOfType(1, shown);
    ASSERT_FALSE(shown.empty());
    TsGePoint3d at;
    {
        DbRef<TsFwConstraintDisplayBase> g(shown[0], TsDb::kForRead);
        at = g->point();
        std::vector<TsGePoint3d> snaps;
        std::vector<int> ids;
        g->getOsnapPoints(TsDb::kOsModeNear, 0, at, at, TsGeMatrix3d(), snaps, ids);
        EXPECT_EQ(snaps.size(), 1u);
        snaps.clear();
        g->getOsnapPoints(TsDb::kOsModeNear, 0, at + TsGeVector3d(0, 5 * g->size(), 0), at, TsGeMatrix3d(), snaps,
                          ids);
        EXPECT_TRUE(snaps.empty()) << "beside the text is no pick";
    }
    c.resetDisplay();
    DbRef<TsFwConstraintDisplayBase> g(shown[0], TsDb::kForRead);
    std::vector<TsGePoint3d> snaps;
    std::vector<int> ids;
    g->getOsnapPoints(TsDb::kOsModeNear, 0, at, at, TsGeMatrix3d(), snaps, ids);
    EXPECT_TRUE(snaps.empty()) << "a hidden pooled glyph";
}

TEST(SketchDisplay, GlyphEntitiesOfASketchAreOrdinaryAndReplacedByTheNextCall)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    std::vector<TsDbObjectId> list;
    displayConstraints(s, list);
    ASSERT_EQ(list.size(), 8u);
    for (const TsDbObjectId& id : list)
        EXPECT_FALSE(DbUtil::isEntTempGraphic(id));
    displayConstraints(s, list);
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(4, 4)) << "only the second set stays";
}
// The rectangle's glyphs stand over the middles of its sides (a side's letter
// covers the side), so a pick there finds the glyph first; a curve pick that
// passes over glyphs finds the side beneath.
TEST(SketchDisplay, APickOnAGlyphReachesTheCurveBeneathWhereGlyphsArePassedOver)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    const TsDbObjectId bottomLine = f.line(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 0, 0));
    ASSERT_FALSE(bottomLine.isNull());
    auto isGlyph = [](const TsDbObjectId& id) { return DbRef<TsFwConstraintDisplayBase>(id, TsDb::kForRead).isOpen(); };
    Ctl c;
    c.resetDisplay(s, Ctl::kAllTypes);
    const double at[3] = {20, 0, 0};
    TsDbObjectId picked;
    ASSERT_TRUE(tsrnPickAt(at, picked));
    EXPECT_TRUE(isGlyph(picked)) << "the glyph lies over the side's middle";
    {
        TsEdPickPassOver past(&TsFwConstraintDisplayBase::isGlyphEntity);
        ASSERT_TRUE(tsrnPickAt(at, picked));
        EXPECT_EQ(picked, bottomLine);
    }
    ASSERT_TRUE(tsrnPickAt(at, picked));
    EXPECT_TRUE(isGlyph(picked)) << "only while the scope lives";
}

// KVADDCON shows the glyphs of the sketches at each pass (before the pass's
// transaction, so a refused pass taken back leaves them in the drawing), and
// none stays after the command, ended here by Escape at a pick.
TEST(SketchDisplay, AddConstraintShowsTheGlyphsEachPassAndErasesThemAtTheEnd)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    // Two passes of equal length between the rectangle's bottom and top, which
    // the rectangle already holds equal (each refused, its transaction taken
    // back), then Escape.
    const std::string bottom = f.line(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 0, 0)).handle().toString();
    const std::string top = f.line(TsGePoint3d(40, 20, 0), TsGePoint3d(0, 20, 0)).handle().toString();
    f.run("KVADDCON", &onAddConstraint, {"Length", bottom, top, "Length", bottom, top});
    EXPECT_EQ(DisplayFixture::glyphEvents("add"), 8) << "made at the first pass only";
    EXPECT_GE(DisplayFixture::glyphEvents("show"), 16) << "later passes show the pooled glyphs";
    // Each erased by the controller: none was taken out of the drawing by an abort.
    EXPECT_EQ(DisplayFixture::glyphEvents("erase"), 8);
    const std::set<TsDbObjectId> ms = f.inModelSpace();
    for (const TsDbObjectId& id : f.glyphsAdded()) {
        EXPECT_TRUE(ms.count(id) == 0) << "freed with the controller, out of model space's list";
        EXPECT_TRUE(id.isErased());
    }
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
}

// Showing again what is shown does what a redisplay of the same sketch does:
// every glyph hidden and shown again in the same order, visible, logged alike,
// nothing made; a later redisplay still reuses the pool.
TEST(SketchDisplay, AShowAgainIsARedisplayOfTheSameGlyphs)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    TsEdDisplay& display = TsEdDisplay::instance();
    struct Seen {
        std::vector<TsDbObjectId> shown;
        int hidden, showed, added;
    };
    const auto redisplayed = [&](bool again) {
        display.clear();
        display.setLogOn(true);
        Seen seen;
        {
            Ctl c;
            c.resetDisplay(s, Ctl::kAllTypes);
            if (again)
                c.showAgain();
            else
                c.resetDisplay(s, Ctl::kAllTypes);
            seen.shown = c.displayedEntities();
            for (const TsDbObjectId& id : seen.shown)
                EXPECT_TRUE(DbRef<TsDbEntity>(id, TsDb::kForRead)->visibility() == TsDb::kVisible);
            EXPECT_TRUE(c.isDisplayed(s));
            EXPECT_EQ(c.hasItemOfType(2), 1);
            c.resetDisplay(s, Ctl::kAllTypes);
            EXPECT_EQ(c.entityPool().size(), 8u) << "a redisplay after it made new glyphs";
        }
        display.setLogOn(false);
        seen.hidden = DisplayFixture::glyphEvents("hide");
        seen.showed = DisplayFixture::glyphEvents("show");
        seen.added = DisplayFixture::glyphEvents("add");
        return seen;
    };
    const Seen reset = redisplayed(false), again = redisplayed(true);
    ASSERT_EQ(reset.shown.size(), 8u);
    EXPECT_EQ(again.shown.size(), reset.shown.size());
    EXPECT_EQ(again.hidden, reset.hidden);
    EXPECT_EQ(again.showed, reset.showed);
    EXPECT_EQ(again.added, reset.added);
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
}

// KVPARDIM shows the glyphs too ("KVCONDSP" on), picks the sides beneath them,
// and leaves none; with "KVCONDSP" off it shows none.
TEST(SketchDisplay, ParametricDimensionPicksPastItsGlyphsAndLeavesNone)
{
    for (const int condsp : {1, 0}) {
        SCOPED_TRACE(condsp);
        DisplayFixture f;
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
            DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
            ASSERT_EQ(vars->writeIntSysVar("KVCONDSP", condsp), 0);
        }
        const TsDbObjectId s = f.rectangle(0);
        const int before = f.constraintCount(s);
        f.run("KVPARDIM", [] { onParDimTDS(); }, {"20,0", "20,20", "50,10", "", ""});
        EXPECT_EQ(f.constraintCount(s), before + 1) << TsRnOutput::instance().text();
        EXPECT_EQ(DisplayFixture::glyphEvents("add") > 0, condsp != 0);
        EXPECT_EQ(DisplayFixture::glyphEvents("erase"), DisplayFixture::glyphEvents("add"));
        EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
    }
}
} // namespace
