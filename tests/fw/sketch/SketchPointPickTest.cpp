// Hooks on the host's window messages, the point selector that snaps to the ends and
// centres of a sketch's curves as the cursor moves, and the add-constraint options that
// pick points through it (project, join, fix).
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "select/FwMouseHook.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwFixPoint.h"
#include "sketch/commands/FwPointSelector.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// --- the mouse hook -------------------------------------------------------------------

std::vector<std::string> gHeard;

// Each callback appends one line, prefixed with the recorder's name, to the shared gHeard list, so
// a test compares the order of calls within one hook and across several hooks at once. The list is
// global and outlives a recorder that deletes itself, and each test clears it before dispatching.
struct Recorder : MouseHook {
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    bool suppress = false;
    int claim = 0;
    // It is handed the recorder itself so that a test can delete the hook while its own message is
    // still being delivered.
    std::function<void(Recorder*)> onLeftDown;
    void onMouseMove(const CPoint& p) override
    {
        gHeard.push_back(name + " screen " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void onMouseMove(const TsGePoint3d& p) override
    {
        // World coordinates are logged as whole hundredths, so 0.5 becomes 50 and the comparison
        // with expected strings does not depend on floating-point digits.
        gHeard.push_back(name + " world " + std::to_string(std::lround(p.x * 100)) + "," +
                         std::to_string(std::lround(p.y * 100)));
    }
    void onLButtonDown(const TsGePoint3d&) override
    {
        // The entry is written before the callback runs, because the callback may delete this
        // object and its name with it. Nothing may touch a member after that call.
        gHeard.push_back(name + " down");
        if (onLeftDown)
            onLeftDown(this);
    }
    void onLButtonDblClick(const CPoint&) override { gHeard.push_back(name + " double"); }
    int onSetCursor(int) const override { return claim; }
    bool suppressTSRNProcessing(const MSG*) const override
    {
        // The question itself is logged as well as the answer given, which lets tests see which
        // hooks were consulted even when no handler is called afterwards.
        gHeard.push_back(name + " asked");
        return suppress;
    }
};

// The position goes into pt alone and lParam stays zero. The handlers' coordinates in these tests
// therefore come from pt, not from a position packed into lParam as Windows mouse messages usually
// carry it.
MSG message(UINT kind, LONG x = 0, LONG y = 0)
{
    MSG m{};
    m.message = kind;
    m.pt.x = x;
    m.pt.y = y;
    return m;
}

TEST(MouseHook, HooksSeeMessagesInOrderAndTheLastOneTakesTheCallbacksAway)
{
    gHeard.clear();
    // The first hook lives on the heap so that it can be removed while the second, made later, is
    // still registered. Creation order is the order in which hooks hear messages.
    auto* first = new Recorder("a");
    {
        Recorder second("b");
        EXPECT_EQ(MouseHook::liveHooks(), 2u);
        EXPECT_TRUE(MouseHook::callbacksInstalled());
        // From the centre at (400, 300), x is (430 - 400) / 60 = 0.5 and y is (300 - 270) / 60 =
        // 0.5, since screen y runs downwards. Both are logged as 50. All hooks are asked before
        // any is told, and each gets the screen form before the world form.
        MSG move = message(WM_MOUSEMOVE, 430, 270); // half a screen is 400 by 300; 60 pixels a unit
        EXPECT_FALSE(tsrnDispatchWinMsg(move));
        EXPECT_EQ(gHeard, (std::vector<std::string>{"a asked", "b asked", "a screen 430,270", "a world 50,50",
                                                    "b screen 430,270", "b world 50,50"}));
        // Removing one of two hooks must leave the callbacks installed, or the remaining hook
        // would go deaf. Only the end of the scope below, which destroys the second hook, takes
        // them away.
        delete first;
        EXPECT_TRUE(MouseHook::callbacksInstalled());
        gHeard.clear();
        EXPECT_FALSE(tsrnDispatchWinMsg(move));
        EXPECT_EQ(gHeard, (std::vector<std::string>{"b asked", "b screen 430,270", "b world 50,50"}));
    }
    EXPECT_EQ(MouseHook::liveHooks(), 0u);
    EXPECT_FALSE(MouseHook::callbacksInstalled()); // they went with the last hook
}

TEST(MouseHook, AHookThatDestroysItselfLeavesTheOthersTheirMessage)
{
    gHeard.clear();
    auto* first = new Recorder("a");
    Recorder second("b");
    // The hook vanishes in the middle of the walk over the live hooks. The walk has to survive its
    // list shrinking: "b" must be told exactly once, neither skipped nor told twice.
    first->onLeftDown = [](Recorder* self) { delete self; };
    MSG down = message(WM_LBUTTONDOWN, 400, 300);
    tsrnDispatchWinMsg(down);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a asked", "b asked", "a down", "b down"}));
    EXPECT_EQ(MouseHook::liveHooks(), 1u);
}

TEST(MouseHook, DoubleClicksReachNoHandlerAndASuppressingHookEndsTheWalk)
{
    gHeard.clear();
    Recorder a("a"), b("b");
    // Both hooks are asked about the double click, yet the recorder's own double-click override
    // stays silent, so no "double" entry may appear.
    MSG dbl = message(0x0203, 400, 300);
    tsrnDispatchWinMsg(dbl);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a asked", "b asked"}));
    gHeard.clear();
    // The first hook now says yes, which ends the questions at once: "b" is not even asked, no
    // handler runs, and the dispatcher returns true.
    a.suppress = true;
    MSG move = message(WM_MOUSEMOVE, 400, 300);
    EXPECT_TRUE(tsrnDispatchWinMsg(move)); // the host skips the message: nobody watches it
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a asked"}));
}

// Keys, characters, commands and the other buttons, each with what its handler is given.
struct Listener : MouseHook {
    void onKeyDown(int key) override { gHeard.push_back("key " + std::to_string(key)); }
    // The cast to unsigned char keeps codes above 127 positive. Where char is signed, 0xC1 would
    // otherwise be logged as -63 instead of 193.
    void onChar(char c) override { gHeard.push_back("char " + std::to_string(static_cast<unsigned char>(c))); }
    void onCommand(unsigned int id) override { gHeard.push_back("command " + std::to_string(id)); }
    void onLButtonUp(const CPoint& p) override { gHeard.push_back("lup " + std::to_string(p.x)); }
    // Button messages arrive through two overloads, screen and world. Logging x for one and y for
    // the other checks both coordinates of the same position with two short entries.
    void onLButtonUp(const TsGePoint3d& p) override
    {
        gHeard.push_back("lup world " + std::to_string(std::lround(p.y * 100)));
    }
    void onRButtonDown(const CPoint& p) override { gHeard.push_back("rdown " + std::to_string(p.x)); }
    void onRButtonDown(const TsGePoint3d& p) override
    {
        gHeard.push_back("rdown world " + std::to_string(std::lround(p.y * 100)));
    }
    void onRButtonUp(const CPoint& p) override { gHeard.push_back("rup " + std::to_string(p.x)); }
    void onRButtonUp(const TsGePoint3d& p) override
    {
        gHeard.push_back("rup world " + std::to_string(std::lround(p.y * 100)));
    }
    void onRButtonDblClick(const CPoint&) override { gHeard.push_back("rdouble"); }
    void onRButtonDblClick(const TsGePoint3d&) override { gHeard.push_back("rdouble world"); }
};

TEST(MouseHook, EachMessageReachesItsHandlerWithItsPart)
{
    // This hook does not log the suppression question, so a row's expected list holds handler
    // calls alone.
    Listener hook;
    struct Row {
        UINT kind;
        WPARAM w;
        LPARAM l;
        std::vector<std::string> heard;
    };
    // wParam and lParam differ in the first three rows, so an entry shows which of them its
    // handler was given. For 0x2C1 the low byte is 0xC1, which is 193. An empty list means the
    // message is dispatched but reaches no handler of this hook.
    const Row rows[] = {
        {0x0100, 65, 9, {"key 65"}},
        {0x0102, 0x2C1, 9, {"char 193"}},    // the low byte of wParam only
        {0x0111, 7, 1234, {"command 1234"}}, // the command comes in lParam
        {0x0202, 0, 0, {"lup 430", "lup world 50"}},
        {0x0204, 0, 0, {"rdown 430", "rdown world 50"}},
        {0x0205, 0, 0, {"rup 430", "rup world 50"}},
        {0x0206, 0, 0, {}}, // a right double click reaches no handler either
        {0x000F, 0, 0, {}},
    };
    for (const Row& r : rows) {
        gHeard.clear();
        MSG m = message(r.kind, 430, 270);
        m.wParam = r.w;
        m.lParam = r.l;
        tsrnDispatchWinMsg(m);
        // The message kind is printed in hex on failure, matching the way the rows are written.
        EXPECT_EQ(gHeard, r.heard) << std::hex << r.kind;
    }
}

TEST(MouseHook, ACursorClaimIsKeptAndTheViewMapsScreenAndWorld)
{
    Recorder a("a"), b("b");
    // Only "a" answers the cursor question with a claim. The claim is stored per hook, so "b" must
    // still report 0 after the same message.
    a.claim = 1;
    MSG cursor = message(WM_SETCURSOR);
    tsrnDispatchWinMsg(cursor);
    EXPECT_EQ(a.cursorClaimed(), 1);
    EXPECT_EQ(b.cursorClaimed(), 0);
    {
        // Copying registers the copy as a hook of its own, which raises the live count to three,
        // and its destruction must remove only itself.
        const Recorder copy(a); // a copy keeps the claim and watches on its own
        EXPECT_EQ(copy.cursorClaimed(), 1);
        EXPECT_EQ(MouseHook::liveHooks(), 3u);
    }
    EXPECT_EQ(MouseHook::liveHooks(), 2u);
    CPoint screen;
    ASSERT_TRUE(MouseHook::worldToScreen(TsGePoint3d(1, 2, 0), screen));
    // One unit is 60 pixels, so x is 400 + 60 = 460 and y is 300 - 2 * 60 = 180.
    EXPECT_EQ(screen, CPoint(460, 180));
    TsGePoint3d world;
    ASSERT_TRUE(MouseHook::screenToWorld(CPoint(340, 420), world));
    // The inverse mapping gives (340 - 400) / 60 = -1 and (300 - 420) / 60 = -2.
    EXPECT_NEAR(world.x, -1, 1e-12);
    EXPECT_NEAR(world.y, -2, 1e-12);
    // The view shows 10 units over 600 pixels, and the radius is three pixels of that: 0.05 units.
    // The small cursor offsets of 0.01 and 0.02 in the selector tests below stay inside it.
    EXPECT_NEAR(MouseHook::getPickRadius(), 3 * 10.0 / 600, 1e-12);
    const TsGeVector3d d = MouseHook::getViewDirection();
    EXPECT_NEAR(d.z, -1, 1e-12);
    // A point no screen reaches is refused, not wrapped.
    EXPECT_FALSE(MouseHook::worldToScreen(TsGePoint3d(1e300, 0, 0), screen));
    EXPECT_FALSE(MouseHook::moveCursorTo(TsGePoint3d(NAN, 0, 0)));
}

// --- a sketch of the active part ------------------------------------------------------

struct PointPickFixture : PartFixture {
    // Ids are kept in the order of adding. After make, 0 to 3 are the bottom, right, top and left
    // sides and the extra curves start at 4; tests index into this list directly.
    std::vector<TsDbObjectId> curves;
    DbRef<TsFwClosedProfile2d> sketch;

    PointPickFixture()
    {
        // The function-local static runs the registration once for the whole process, however many
        // fixtures are built. The comma expression fixes the order: the class description first,
        // then the hierarchy that has to include it.
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        // The commands under test work on the active part, so the fixture's part is made active
        // before any sketch is built. The application object is then released so that it is not
        // left open for write.
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        appl.release();
        // Output is a shared singleton too. Clearing it here keeps text from setup or an earlier
        // test from satisfying a later check with said.
        TsRnOutput::instance().clear();
    }
    // Answers left in the shared input queue would be read by the next test's command. Clearing in
    // the destructor also covers a test that ends early on a failed ASSERT.
    ~PointPickFixture() { TsRnInput::instance().clear(); }
    TsDbObjectId add(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        // The entity belongs to the database once appended, so it is closed, not deleted. Both it
        // and the block record must be closed before other code opens them; the id stays usable.
        e->close();
        ms->close();
        curves.push_back(id);
        return id;
    }
    // A 4 x 2 rectangle from the origin (raised by z), then the extra curves, as one sketch.
    void make(const std::function<void()>& extra, double z = 0)
    {
        const TsGePoint3d c[] = {{0, 0, z}, {4, 0, z}, {4, 2, z}, {0, 2, z}};
        // The modulo closes the loop: for k = 3 the line runs from (0, 2) back to (0, 0). The top
        // side therefore runs from (4, 2) to (0, 2), against the x axis, which decides which of
        // its ends is the start.
        for (int k = 0; k < 4; ++k)
            add(new TsDbLine(c[k], c[(k + 1) % 4]));
        extra();
        // A failed ASSERT returns from make only, not from the test that called it, so the caller
        // goes on with an unset sketch.
        ASSERT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk) << TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
    }
    // The group comes back as a reference that is not open, built from its id, because the profile
    // opened here closes on return. Callers open it in the mode they need. It is a null reference
    // if the sketch cannot be opened.
    DbRef<TsFwConstraintGroup> group() const
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        return s.isOpen() ? DbRef<TsFwConstraintGroup>(s->refConstraintGroup().id()) : DbRef<TsFwConstraintGroup>();
    }
    // Looks up the geometry node that stands for a drawing curve, which is how a test gets from an
    // entity it added to the sketch's own object.
    DbRef<TsFwConstrainedGeometry> node(const TsDbObjectId& curve) const
    {
        DbRef<TsFwConstraintGroup> g(group().id(), TsDb::kForRead);
        return g->refFindHostEntity(curve);
    }
    // Returns ids in the order the group lists its constraints. Tests compare the count before and
    // after a command and take the last id as the newly added constraint.
    std::vector<TsDbObjectId> constraints() const
    {
        DbRef<TsFwConstraintGroup> g(group().id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray all;
        g->getConstraintNodes(all);
        std::vector<TsDbObjectId> ids;
        for (int i = 0; i < all.length(); ++i)
            ids.push_back(all[i].id());
        return ids;
    }
    // Reads the line from the drawing at each call, so the result shows where the solver has left
    // it rather than where it was first drawn.
    TsGePoint3d end(const TsDbObjectId& line, bool start) const
    {
        DbRef<TsDbLine> l(line, TsDb::kForRead);
        return start ? l->startPoint() : l->endPoint();
    }
    std::string handle(const TsDbObjectId& id) const { return id.handle().toString(); }
    bool said(const char* piece) const { return TsRnOutput::instance().text().find(piece) != std::string::npos; }
    void run(const std::vector<std::string>& answers)
    {
        // All answers are queued before the command starts, since it reads them from the queue as
        // it prompts. Whatever it did not consume is dropped afterwards.
        for (const std::string& s : answers)
            TsRnInput::instance().push(s);
        onAddConstraint();
        TsRnInput::instance().clear();
    }
};

std::vector<TsDbObjectId> sketches(const PointPickFixture& f) { return {f.sketch.id()}; }

TEST(PointSelector, TheCursorMarksLineEndsNotTheirMiddleAndCentresNotSeams)
{
    PointPickFixture f;
    f.make([&] { f.add(new TsDbCircle(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), 0.5)); });
    PointSelector selector(sketches(f));
    ASSERT_EQ(selector.profileCount(), 1);
    struct Row {
        TsGePoint3d cursor;
        bool marked;
        TsGePoint3d at;
        bool centre;
    };
    // On the bottom line of length 4 the fractions are 0.9 / 4 = 0.225, 2 / 4 = 0.5 and 3.2 / 4 =
    // 0.8: below a quarter marks the start, above three quarters the end, and between them
    // nothing. The seam is the point (2.5, 1) where the circle begins and ends.
    const Row rows[] = {
        {{0.9, 0.01, 0}, true, {0, 0, 0}, false},  // first quarter of the bottom line: its start
        {{2, 0, 0}, false, {}, false},             // its middle half: nothing
        {{3.2, -0.02, 0}, true, {4, 0, 0}, false}, // last quarter: its end
        {{2.5, 1, 0}, false, {}, false},           // the circle's seam is no point
        {{2.01, 1.02, 0}, true, {2, 1, 0}, true},  // its centre is
        {{9, 9, 0}, false, {}, false},             // nothing near
    };
    // One selector serves all the rows in turn, so a row that expects nothing also checks that
    // moving away removes the mark left by the row before it.
    for (const Row& r : rows) {
        ASSERT_TRUE(MouseHook::moveCursorTo(r.cursor));
        TsGePoint3d at;
        EXPECT_EQ(selector.getVertex(at), r.marked) << r.cursor.x << "," << r.cursor.y;
        EXPECT_EQ(selector.symbolShown(), r.marked);
        if (r.marked) {
            EXPECT_NEAR(at.distanceTo(r.at), 0, 1e-9) << r.cursor.x << "," << r.cursor.y;
            EXPECT_EQ(selector.isEllipseCenter(), r.centre);
        }
    }
}

TEST(PointSelector, TheSameVertexKeepsItsSymbolAndAReferenceEditShowsNone)
{
    PointPickFixture f;
    f.make([] {});
    PointSelector selector(sketches(f));
    EXPECT_EQ(selector.symbolColor(), 150); // the host's grip colour
    // Counting draws separates a symbol that was kept from one erased and drawn again. The cursors
    // at 0.9 and 0.5 both lie in the first quarter and mean (0, 0), so the count stays 1 until the
    // other end is marked.
    ASSERT_TRUE(MouseHook::moveCursorTo(TsGePoint3d(0.9, 0.01, 0)));
    EXPECT_TRUE(selector.symbolShown());
    EXPECT_EQ(selector.symbolDraws(), 1);
    ASSERT_TRUE(MouseHook::moveCursorTo(TsGePoint3d(0.5, -0.02, 0))); // the same start vertex
    EXPECT_TRUE(selector.symbolShown());
    EXPECT_EQ(selector.symbolDraws(), 1);
    ASSERT_TRUE(MouseHook::moveCursorTo(TsGePoint3d(3.2, 0, 0))); // the end vertex
    EXPECT_EQ(selector.symbolDraws(), 2);

    // While the drawing edits a reference the mark still follows the cursor, unshown.
    TsDbDatabase reference;
    TsDbDatabase* previous = tsdbWorkingDatabase();
    // Making another database the working one is what puts the document into the state of editing
    // a reference for this check.
    tsdbSetWorkingDatabase(&reference);
    const bool editing = TsMeService::currentDoc().xrefEditInProgress();
    const bool moved = MouseHook::moveCursorTo(TsGePoint3d(0.9, 0.01, 0));
    // The working database is restored before any ASSERT, because a failing one would return and
    // leave the global pointing at the local database after its destruction. The results are held
    // in two flags until then.
    tsdbSetWorkingDatabase(previous);
    ASSERT_TRUE(editing);
    ASSERT_TRUE(moved);
    TsGePoint3d at;
    ASSERT_TRUE(selector.getVertex(at));
    EXPECT_NEAR(at.distanceTo(TsGePoint3d(0, 0, 0)), 0, 1e-9);
    EXPECT_FALSE(selector.symbolShown());
    // The vertex has changed from (4, 0) to (0, 0), yet the count is still 2: the mark was updated
    // without a draw.
    EXPECT_EQ(selector.symbolDraws(), 2);
}

TEST(PointSelector, ALineEndIsAnsweredInSketchCoordinatesAndSeenInTheWorld)
{
    PointPickFixture f;
    f.make([] {}, 5); // the sketch lies on a plane above the world's
    PointSelector selector(sketches(f));
    // The cursor is at z = 0 while the sketch lies at z = 5, so the pick has to work along the
    // view direction. The top side starts at (4, 2), and x = 3.2 is 0.8 / 4 = 0.2 along it, which
    // is inside the first quarter and marks that start.
    ASSERT_TRUE(MouseHook::moveCursorTo(TsGePoint3d(3.2, 2.01, 0)));
    TsGePoint3d world, sketch;
    ASSERT_TRUE(selector.getWorldVertex(world));
    EXPECT_NEAR(world.distanceTo(TsGePoint3d(4, 2, 5)), 0, 1e-9);
    EXPECT_NEAR(selector.symbolPoint().distanceTo(world), 0, 1e-9);
    ASSERT_TRUE(selector.getVertex(sketch));
    EXPECT_NEAR(sketch.z, 0, 1e-9);
    DbRef<TsFwConstraintGroup> g(f.group().id(), TsDb::kForRead);
    ASSERT_TRUE(g.isOpen());
    // Applying the group's local-to-world transform to the sketch answer must give the world
    // answer, which ties the two results together without assuming where the sketch's origin or
    // axes lie.
    EXPECT_NEAR(sketch.transformBy(g->matLocalToWorldTrans()).distanceTo(world), 0, 1e-9);
}

TEST(PointSelector, TheMarkedEndGivesTheSketchPointOnTheLine)
{
    PointPickFixture f;
    f.make([] {});
    PointSelector selector(sketches(f));
    const DbRef<TsFwConstrainedGeometry> bottom = f.node(f.curves[0]);
    DbRef<TsFwConstrainedGeometry> point;
    // The lookup depends on the current mark, so before any cursor move it fails even for a valid
    // line.
    EXPECT_FALSE(selector.getConstrainedPoint(bottom, point)); // nothing marked yet
    ASSERT_TRUE(MouseHook::moveCursorTo(TsGePoint3d(3.9, 0, 0)));
    ASSERT_TRUE(selector.getConstrainedPoint(bottom, point));
    DbRef<TsFwConstrainedPoint> p(point.id(), TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    EXPECT_NEAR(p->thePoint().distanceTo(TsGePoint3d(4, 0, 0)), 0, 1e-9);
}

TEST(PointSelector, WithoutProfilesMovesDoNothingAndTheHookGoesWithTheSelector)
{
    PointPickFixture f;
    {
        // An id that is not a profile is left out of the selector rather than refused. The
        // selector still registers its hook, so cursor moves reach it and must be harmless with
        // nothing to search.
        PointSelector selector({f.part}); // a part is no profile
        EXPECT_EQ(selector.profileCount(), 0);
        EXPECT_TRUE(MouseHook::moveCursorTo(TsGePoint3d(0, 0, 0)));
        TsGePoint3d at;
        EXPECT_FALSE(selector.getVertex(at));
        EXPECT_EQ(MouseHook::liveHooks(), 1u);
    }
    EXPECT_EQ(MouseHook::liveHooks(), 0u);
}

// --- the point options of the add-constraint command ----------------------------------

// The rectangle with a free line from (6,1) to (7,2) beside it.
struct Case {
    const char* name;
    std::vector<std::string> answers; // "$free" and "$right" stand for handles
    const char* constraint;           // class of the constraint added, null for none
    const char* told;                 // a piece of what the command says
};

TEST(AddConstraintPoints, ProjectJoinAndFixPickPointsThroughTheSelector)
{
    // Picks are slightly off the vertices they mean: "6.01,1" is the free line's start and
    // "4,2.02" the rectangle's corner. In the row for the same point twice, "4,2" and "4.01,2"
    // resolve to one corner, so the comparison is between the points found, not the typed
    // coordinates.
    const Case cases[] = {
        {"join", {"Join", "6.01,1", "4,2.02", "", ""}, "TsFwPointCoincidenceConstr", nullptr},
        {"project", {"PRoj", "6,1", "$right", "", ""}, "TsFwProjectionConstr", nullptr},
        {"fix", {"Fix", "7,1.99", "", ""}, "TsFwFixedConstraint", nullptr},
        {"no point there", {"Join", "5,5", "^C"}, nullptr, "That item cannot be used"},
        {"same point twice", {"Join", "4,2", "4.01,2", ""}, nullptr, "The same item was selected twice"},
        {"the middle of a line is no point", {"Join", "2,0", "^C"}, nullptr, "That item cannot be used"},
    };
    // A fresh fixture for each case keeps a constraint or moved line of one row out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointPickFixture f;
        TsDbObjectId free;
        f.make([&] { free = f.add(new TsDbLine(TsGePoint3d(6, 1, 0), TsGePoint3d(7, 2, 0))); });
        const TsDbObjectId right = f.curves[1];
        const std::vector<TsDbObjectId> before = f.constraints();
        std::vector<std::string> answers;
        // The handle is known only once the curves exist, so the placeholder in the table is
        // replaced here.
        for (const std::string& a : c.answers)
            answers.push_back(a == "$right" ? f.handle(right) : a);
        f.run(answers);
        const std::vector<TsDbObjectId> after = f.constraints();
        if (c.told != nullptr)
            EXPECT_TRUE(f.said(c.told)) << TsRnOutput::instance().text();
        if (c.constraint == nullptr) {
            EXPECT_EQ(after.size(), before.size());
            continue;
        }
        ASSERT_EQ(after.size(), before.size() + 1) << TsRnOutput::instance().text();
        const TsDbObject* added = tsmePeekObject(after.back());
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(added->isA()->name(), c.constraint);
        DbRef<TsFwGeomConstraint> con(after.back(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray on;
        con->getConnectedGeometry(on);
        con.release();
        // The ends are read after the command has run, because a join or projection may have moved
        // either line. The checks therefore compare the curves with each other, not with the
        // coordinates they were drawn at.
        const TsGePoint3d s = f.end(free, true), e = f.end(free, false);
        if (std::string(c.name) == "join") {
            // The free line's start and the rectangle's corner are one point now.
            EXPECT_NEAR(s.distanceTo(f.end(f.curves[1], false)), 0, 1e-6);
            // The corner is shared by the right side's end and the top side's start. Checking both
            // shows that the rectangle stayed closed at the corner while the join was solved.
            EXPECT_NEAR(s.distanceTo(f.end(f.curves[2], true)), 0, 1e-6);
            EXPECT_EQ(on.length(), 2);
        } else if (std::string(c.name) == "project") {
            // The free line's start lies on the right side's line.
            const TsGePoint3d a = f.end(right, true), b = f.end(right, false);
            const TsGeVector3d along = (b - a).normal();
            // Subtracting the part along the side leaves the distance across it. As drawn, s - a
            // is (2, 1) and along is (0, 1), so off is (2, 0) with length 2; the projection must
            // bring that to 0.
            const TsGeVector3d off = (s - a) - along * (s - a).dotProduct(along);
            EXPECT_NEAR(off.length(), 0, 1e-6);
            EXPECT_EQ(on.length(), 2);
        } else {
            // The point at the free line's end is held, not the line.
            ASSERT_EQ(on.length(), 1);
            DbRef<TsFwConstrainedPoint> p(on[0].id(), TsDb::kForRead);
            ASSERT_TRUE(p.isOpen());
            EXPECT_NEAR(p->thePoint().distanceTo(e), 0, 1e-9);
            EXPECT_NEAR(e.distanceTo(TsGePoint3d(7, 2, 0)), 0, 1e-9);
        }
        // The fixture is still alive here, so a count of zero shows that the command itself ended
        // its selector on success, on refusal and on cancel.
        EXPECT_EQ(MouseHook::liveHooks(), 0u); // the selector went with the option
    }
}

} // namespace

namespace {

// --- the fix-point command ----------------------------------------------------------------

TEST(FixPoint, TheNearerLineEndOrTheCentreBecomesTheFixedPoint)
{
    struct Row {
        const char* name;
        std::vector<std::string> answers;
        TsGePoint3d fixed; // where the new fixed point lies
    };
    // Unlike the point selector, this command takes a pick anywhere on the line and chooses the
    // nearer end. At (2, 0) both ends are 2 away, and the tie goes to the second end, (4, 0).
    const Row rows[] = {
        {"near the start", {"0.3,0"}, {0, 0, 0}},
        {"half way: the second end", {"2,0"}, {4, 0, 0}},
        {"an empty answer asks again", {"", "3.8,0"}, {4, 0, 0}},
        {"a circle: its centre, made", {"$circle"}, {6, 1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PointPickFixture f;
        TsDbObjectId circle;
        f.make([&] { circle = f.add(new TsDbCircle(TsGePoint3d(6, 1, 0), TsGeVector3d(0, 0, 1), 0.5)); });
        const std::size_t before = f.constraints().size();
        for (const std::string& a : r.answers)
            TsRnInput::instance().push(a == "$circle" ? f.handle(circle) : a);
        EXPECT_EQ(fixPoint(), Fw::eOk) << TsRnOutput::instance().text();
        TsRnInput::instance().clear();
        const std::vector<TsDbObjectId> after = f.constraints();
        // At least one new constraint is required rather than exactly one, but the last in the
        // list must be the fixed constraint. It holds a single geometry, the point, not the line
        // or circle that was picked.
        ASSERT_GE(after.size(), before + 1);
        const TsDbObject* added = tsmePeekObject(after.back());
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(added->isA()->name(), "TsFwFixedConstraint");
        DbRef<TsFwGeomConstraint> con(after.back(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray on;
        con->getConnectedGeometry(on);
        ASSERT_EQ(on.length(), 1);
        DbRef<TsFwConstrainedPoint> p(on[0].id(), TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        EXPECT_NEAR(p->thePoint().distanceTo(r.fixed), 0, 1e-9);
        DbRef<TsFwConstraintGroup> g(f.group().id(), TsDb::kForRead);
        // The fixed point must also become the group's datum point, the same node and not merely
        // another point at the same place.
        EXPECT_EQ(g->refDatumPoint().id(), on[0].id());
    }
    // Cancelling at the first prompt has its own status, distinct from success, and must also
    // leave no hook behind.
    PointPickFixture f;
    f.make([] {});
    TsRnInput::instance().push("^C");
    EXPECT_EQ(fixPoint(), Fw::eCancelled);
    EXPECT_EQ(MouseHook::liveHooks(), 0u);
}

} // namespace

namespace {

// --- a sketch the model state does not let be edited ------------------------------------

TEST(AddConstraintPoints, ASketchTheModelStateKeepsFromEditingTakesNoConstraint)
{
    struct Row {
        const char* name;
        std::vector<std::string> answers; // "$free", "$right" stand for handles
        bool addNode;                     // a node added since the last update: the sketch waits
        bool added;
    };
    // The first row is the control: the same fixture without the added node accepts a constraint,
    // so the refusals in the other rows come from that node. They cover options that pick whole
    // curves as well as those that pick points.
    const Row rows[] = {
        {"horizontal, model stable", {"Hor", "$free", "", ""}, false, true},
        {"horizontal", {"Hor", "$free", ""}, true, false},
        {"parallel", {"PAr", "$free", "$right", ""}, true, false},
        {"join", {"Join", "6.01,1", "4,2.02", ""}, true, false},
        {"fix", {"Fix", "7,1.99", ""}, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PointPickFixture f;
        f.make([&] { f.add(new TsDbLine(TsGePoint3d(6, 1, 0), TsGePoint3d(7, 2, 0))); });
        f.settle();
        if (r.addNode)
            f.addNode();
        // Cleared after the setup steps, so the message looked for at the end can only come from
        // the command.
        TsRnOutput::instance().clear();
        const std::size_t before = f.constraints().size();
        std::vector<std::string> answers;
        // The free line was added after the four sides, which makes it index 4; index 1 is the
        // right side.
        for (const std::string& a : r.answers)
            answers.push_back(a == "$free" ? f.handle(f.curves[4]) : a == "$right" ? f.handle(f.curves[1]) : a);
        f.run(answers);
        EXPECT_EQ(f.constraints().size(), before + (r.added ? 1 : 0)) << TsRnOutput::instance().text();
        // The message must appear exactly when the constraint was refused, so the accepted row
        // also checks that it stays silent.
        EXPECT_EQ(f.said("The sketch cannot be edited in the current model state."), !r.added);
    }
}

TEST(FixPoint, ASketchTheModelStateKeepsFromEditingKeepsItsFixedPoint)
{
    PointPickFixture f;
    f.make([] {});
    f.settle();
    f.addNode();
    TsRnOutput::instance().clear();
    TsDbObjectId datum;
    {
        DbRef<TsFwConstraintGroup> g(f.group().id(), TsDb::kForRead);
        // The datum point is remembered by id before the command, so the check at the end notices
        // a replacement node even if it lies at the same coordinates.
        datum = g->refDatumPoint().id();
    }
    const std::size_t before = f.constraints().size();
    // The same answer fixes (4, 0) in the earlier test. Here the pick must end in a refusal status
    // and an explanation, with the constraint count and the datum point unchanged.
    TsRnInput::instance().push("3.8,0");
    EXPECT_EQ(fixPoint(), static_cast<Fw::Status>(5052));
    TsRnInput::instance().clear();
    EXPECT_TRUE(f.said("You can only edit sketches consumed by the feature you are editing."));
    EXPECT_EQ(f.constraints().size(), before);
    DbRef<TsFwConstraintGroup> g(f.group().id(), TsDb::kForRead);
    EXPECT_EQ(g->refDatumPoint().id(), datum);
}

} // namespace

#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/commands/FwWorkPointCommand.h"

namespace {

// --- sketched work points as points ---------------------------------------------------

TEST(AddConstraintPoints, ALineEndJoinsASketchedWorkPointMadeBeforeItsSketch)
{
    struct Row {
        const char* name;
        bool workPointFirst;
        bool joined;
    };
    // The order of creation is the only difference between the rows. A sketch can depend on a work
    // point that precedes it, but not on one created after it.
    const Row rows[] = {{"made before the sketch", true, true}, {"made after it", false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PointPickFixture f;
        TsDbObjectId free;
        DbRef<TsFwWorkPointSketch> wp;
        if (r.workPointFirst)
            ASSERT_EQ(makeSketchedWorkPoint(TsGePoint3d(6, 3, 0), wp), Fw::eOk);
        f.make([&] { free = f.add(new TsDbLine(TsGePoint3d(6, 1, 0), TsGePoint3d(7, 2, 0))); });
        if (!r.workPointFirst)
            ASSERT_EQ(makeSketchedWorkPoint(TsGePoint3d(6, 3, 0), wp), Fw::eOk);
        TsDbObjectId display;
        {
            DbRef<TsFwWorkPointSketch> w(wp.id(), TsDb::kForRead);
            ASSERT_TRUE(w.isOpen());
            // The command is answered with the handle of the work point's display entity, the
            // object in the drawing, not with the work point's own id.
            display = w->display().id();
        }
        TsRnOutput::instance().clear();
        const std::size_t before = f.constraints().size();
        f.run({"Join", "7.01,2", f.handle(display), "", ""});
        const std::vector<TsDbObjectId> after = f.constraints();
        if (!r.joined) {
            EXPECT_EQ(after.size(), before);
            EXPECT_TRUE(f.said("work point created after it")) << TsRnOutput::instance().text();
            // A refused join must not have moved the line: its end is still at the (7, 2) it was
            // drawn with.
            EXPECT_NEAR(f.end(free, false).distanceTo(TsGePoint3d(7, 2, 0)), 0, 1e-9);
            continue;
        }
        ASSERT_EQ(after.size(), before + 1) << TsRnOutput::instance().text();
        EXPECT_STREQ(tsmePeekObject(after.back())->isA()->name(), "TsFwPointCoincidenceConstr");
        // The free line's end went onto the work point; the work point's copy in the
        // sketch is bound to it, and the sketch depends on the work point.
        EXPECT_NEAR(f.end(free, false).distanceTo(TsGePoint3d(6, 3, 0)), 0, 1e-6);
        DbRef<TsFwGeomConstraint> con(after.back(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray on;
        con->getConnectedGeometry(on);
        ASSERT_EQ(on.length(), 2);
        // The connected geometry follows the order of the answers here: entry 0 is the line's end
        // and entry 1 the point made in the sketch for the work point.
        DbRef<TsFwConstrainedGeometry> copy(on[1].id(), TsDb::kForRead);
        ASSERT_TRUE(copy.isOpen());
        EXPECT_STREQ(tsmePeekObject(copy->refTsFwVirtualGeometry().id())->isA()->name(),
                     "TsFwVirtualPointWorkPointFixed");
        DbRef<TsFwClosedProfile2d> s(f.sketch.id(), TsDb::kForRead);
        // The dependency is checked apart from the geometry, since the line's end could be in the
        // right place without the sketch being recorded as a successor of the work point.
        EXPECT_TRUE(s->hasPredecessor(wp.id()));
    }
}

} // namespace

namespace {

TEST(AddConstraintPoints, ASketchedWorkPointProjectedOntoALineTakesTheLineThroughIt)
{
    PointPickFixture f;
    DbRef<TsFwWorkPointSketch> wp;
    // The work point is made before the sketch, the order in which the previous test shows a
    // sketch can use it.
    ASSERT_EQ(makeSketchedWorkPoint(TsGePoint3d(6, 3, 0), wp), Fw::eOk);
    TsDbObjectId free;
    f.make([&] { free = f.add(new TsDbLine(TsGePoint3d(6, 1, 0), TsGePoint3d(7, 2, 0))); });
    TsDbObjectId display;
    {
        DbRef<TsFwWorkPointSketch> w(wp.id(), TsDb::kForRead);
        display = w->display().id();
    }
    const std::size_t before = f.constraints().size();
    // The point is answered first and the line to project onto second. As the work point is held,
    // the line is what has to move.
    f.run({"PRoj", f.handle(display), f.handle(free), "", ""});
    const std::vector<TsDbObjectId> after = f.constraints();
    ASSERT_EQ(after.size(), before + 1) << TsRnOutput::instance().text();
    EXPECT_STREQ(tsmePeekObject(after.back())->isA()->name(), "TsFwProjectionConstr");
    // The free line now runs through the work point, which stayed where it was.
    const TsGePoint3d a = f.end(free, true), b = f.end(free, false);
    const TsGeVector3d along = (b - a).normal();
    // As drawn, the work point minus a is (0, 2) and the line runs along (1, 1) / √2. Removing the
    // part along it, (1, 1), leaves (-1, 1), a distance of about 1.41 that the solve must bring to
    // zero.
    const TsGeVector3d off = (TsGePoint3d(6, 3, 0) - a) - along * (TsGePoint3d(6, 3, 0) - a).dotProduct(along);
    EXPECT_NEAR(off.length(), 0, 1e-6);
    position at;
    DbRef<TsFwWorkPointSketch> w(wp.id(), TsDb::kForRead);
    // The position is read back from the work point itself, not from its copy in the sketch, so
    // this shows that the solve did not push the original to meet the line.
    ASSERT_TRUE(w->getPoint(at));
    EXPECT_NEAR(TsGePoint3d(at.x(), at.y(), at.z()).distanceTo(TsGePoint3d(6, 3, 0)), 0, 1e-9);
}

} // namespace
