// Documents, locks and activation, application context, selection sets and picks,
// display recording, the UCS, the long-transaction manager and the xref graph.
#include "HostTestUtil.h"

#include <tsdb/entities/TsDbEllipse.h>
#include <cmath>
#include <numbers>

#include <tsrn/TsApLongTransactionManager.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsEdXrefGraph.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeMatrix3d.h>

using Documents = HostTest;

namespace {

// The notifications are written down as text in the order they arrive, so one comparison checks
// both what was sent and when. Of the lock modes only the new one is kept. The manager is given a
// pointer to the watcher, which must be taken off again before it goes out of scope.
class DocWatch : public TsApDocManagerReactor {
public:
    std::vector<std::string> events;
    void documentCreated(TsApDocument* d) override { events.push_back(std::string("created ") + d->docTitle()); }
    void documentToBeDestroyed(TsApDocument* d) override { events.push_back(std::string("destroy ") + d->docTitle()); }
    void documentActivated(TsApDocument* d) override { events.push_back(std::string("activated ") + d->docTitle()); }
    void documentLockModeChanged(TsApDocument*, TsAp::DocLockMode, TsAp::DocLockMode cur, TsAp::DocLockMode,
                                 const char* cmd) override
    {
        events.push_back("lock " + std::to_string(cur) + " " + cmd);
    }
};

// Runs a line of script: the command, then its answers.
TsRnCommandRunner::Outcome run(const std::string& line)
{
    // Only the first item is read here; what follows it waits in the shared input for the
    // command's own prompts.
    std::string err;
    TsRnInput::instance().loadScript(line, &err);
    TsRnInputItem item;
    TsRnInput::instance().next(item);
    return TsRnCommandRunner::run(item.text);
}

// A drawing without entities gives an empty string, which lets a test compare the state before and
// after a command even when nothing has been drawn yet.
std::string handleOfLast()
{
    tds_name n;
    if (tsdbEntLast(n) != TSRT_NORM)
        return "";
    TsDbObjectId id;
    tsdbGetObjectId(id, n);
    return id.handle().toString();
}

} // namespace

TEST_F(Documents, CreateActivateLockAndCloseNotifyInOrder)
{
    DocWatch watch;
    TsApDocManager& dm = TsApDocManager::instance();
    dm.addReactor(&watch);
    TsApDocument* first = dm.curDocument();
    // A new document becomes the current one by itself, which is why "activated" follows "created"
    // in the events.
    TsApDocument* second = dm.newDocument();
    EXPECT_EQ(dm.curDocument(), second);
    EXPECT_EQ(dm.documentCount(), 2);
    EXPECT_EQ(TsRnSysVars::instance().getString("DWGNAME"), second->docTitle());
    EXPECT_EQ(dm.activateDocument(first), Tsrn::eOk);
    EXPECT_EQ(tsrnCurrentDatabase(), first->database());
    EXPECT_EQ(dm.lockDocument(first, TsAp::kWrite, "KVNEW"), Tsrn::eOk);
    EXPECT_EQ(first->myLockMode(), TsAp::kWrite);
    EXPECT_EQ(dm.unlockDocument(first), Tsrn::eOk);
    // The lock was given back by the call before, so there is nothing left to unlock; this refusal
    // sends no notification.
    EXPECT_EQ(dm.unlockDocument(first), Tsrn::eNotApplicable);
    // While activation is disabled the request is refused and the current document stays; no event
    // may come of it. It is enabled again so that the close below runs under normal conditions.
    dm.disableDocumentActivation();
    EXPECT_EQ(dm.activateDocument(second), Tsrn::eNotApplicable);
    dm.enableDocumentActivation();
    EXPECT_EQ(dm.closeDocument(second), Tsrn::eOk);
    EXPECT_EQ(dm.curDocument(), first);
    dm.removeReactor(&watch);
    // The 4 is the write lock taken for KVNEW; the unlock is told as a change to mode 2 with an
    // empty command name. No activation follows the last entry, because the closed document was
    // not the current one.
    EXPECT_EQ(watch.events, (std::vector<std::string>{"created Drawing2.dwg", "activated Drawing2.dwg",
                                                      "activated Drawing1.dwg", "lock 4 KVNEW", "lock 2 ",
                                                      "destroy Drawing2.dwg"}));

    // A callback in the application context.
    static bool ran = false;
    static bool inAppContext = false;
    // The callback is passed as a plain function pointer, so the lambda cannot capture; it reaches
    // the two flags because they are static. The checks after the call also show that it ran
    // before the call returned and that the application context ended with it.
    dm.executeInApplicationContext(
        [](void*) {
            ran = true;
            inAppContext = TsApDocManager::instance().isApplicationContext();
        },
        nullptr);
    EXPECT_TRUE(ran && inAppContext);
    EXPECT_FALSE(dm.isApplicationContext());
}

TEST_F(Documents, PicksAndSelectionSetsByHandleLastAllAndPickFirst)
{
    ASSERT_EQ(run("LINE 0,0 1,0 \"\""), TsRnCommandRunner::kEnded);
    const std::string line = handleOfLast();
    ASSERT_EQ(run("CIRCLE 0,0 1"), TsRnCommandRunner::kEnded);
    const std::string circle = handleOfLast();
    ASSERT_NE(line, circle);

    tds_name ss;
    // A pick may be a bare handle or a handle with a point after the @. The final empty answer
    // ends the selection.
    answers(line + "@0.5,0 " + circle + " " + line + " \"\"\n");   // a repeated pick counts once
    ASSERT_EQ(tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss), TSRT_NORM);
    long len = 0;
    tsedSSLength(ss, &len);
    EXPECT_EQ(len, 2);
    resbuf* info = nullptr;
    // The chain describes the first member of the set. The list is checked link by link before it
    // is read, and it belongs to the caller, who releases it.
    ASSERT_EQ(tsedSSNameXEx(&info, ss, 0), TSRT_NORM);
    // (LB, method 1 = pick, name, marker, ...)
    ASSERT_TRUE(info && info->rbnext && info->rbnext->rbnext && info->rbnext->rbnext->rbnext);
    EXPECT_EQ(info->rbnext->resval.rint, 1);
    EXPECT_EQ(info->rbnext->rbnext->restype, TSRT_ENAME);
    tsutRelRb(info);

    // Pick-first set: "_I" reads it, tsedSSGetFirst hands out a set of type TSRT_PICKS.
    EXPECT_EQ(tsedSSSetFirst(ss, nullptr), TSRT_NORM);
    resbuf *gset = nullptr, *pset = nullptr;
    tsedSSGetFirst(&gset, &pset);
    ASSERT_NE(pset, nullptr);
    EXPECT_EQ(pset->restype, TSRT_PICKS);
    tsedSSLength(pset->resval.rlname, &len);
    EXPECT_EQ(len, 2);
    // The sets handed out are freed before the nodes that carry their names; after tsutRelRb the
    // names could no longer be reached.
    tsedSSFree(pset->resval.rlname);
    tsedSSFree(gset->resval.rlname);
    tsutRelRb(gset);
    tsutRelRb(pset);
    tds_name implied;
    EXPECT_EQ(tsedSSGet("_I", nullptr, nullptr, nullptr, implied), TSRT_NORM);
    tsedSSFree(implied);

    // Filters: circles only.
    resbuf* filter = tsutNewRb(0);   // group 0 cannot go through tsutBuildList (0 ends it)
    // The node gets a string from tsutNewString and not a literal, since the whole list is handed
    // to tsutRelRb afterwards.
    filter->resval.rstring = tsutNewString("CIRCLE");
    tds_name circles;
    EXPECT_EQ(tsedSSGet("X", nullptr, nullptr, filter, circles), TSRT_NORM);
    tsedSSLength(circles, &len);
    // The drawing holds a line and a circle, and the filter lets one through. This selection is
    // now the last one made, which the "P" and the current selection set below refer to.
    EXPECT_EQ(len, 1);
    tsutRelRb(filter);
    tsedSSFree(circles);
    EXPECT_EQ(tsedSSGet("W", nullptr, nullptr, nullptr, circles), TSRT_ERROR);   // unsupported mode

    // Keywords of the caller's list are taken at the first prompt only; "P" stays
    // the previous set when the keyword needs two letters.
    tds_name keyed;
    char word[133] = {};
    // The capitals of PLane are its short form, so "pl" is enough in either case, and the keyword
    // comes back in its full spelling.
    answers("pl\n");
    tsedInitGet(0, "PLane");
    EXPECT_EQ(tsedSSGet(nullptr, nullptr, nullptr, nullptr, keyed), TSRT_KWORD);
    EXPECT_EQ(tsedGetInput(word), TSRT_NORM);
    EXPECT_STREQ(word, "PLane");
    answers("P \"\"\n");
    // The keyword list is set again before each prompt that should know it, as a list serves one
    // input. "P" alone is shorter than the two letters PLane needs, so it means the previous set.
    tsedInitGet(0, "PLane");
    ASSERT_EQ(tsedSSGet(nullptr, nullptr, nullptr, nullptr, keyed), TSRT_NORM);
    tsedSSLength(keyed, &len);
    EXPECT_EQ(len, 1);   // the filtered set before
    tsedSSFree(keyed);
    // The keyword comes after a first pick here, where the list no longer counts, so the word is
    // read as a handle and fails.
    answers(circle + " PLane\n");
    tsedInitGet(0, "PLane");
    EXPECT_EQ(tsedSSGet(nullptr, nullptr, nullptr, nullptr, keyed), TSRT_ERROR);   // no handle PLane

    std::vector<TsDbObjectId> current;
    EXPECT_EQ(tsedGetCurrentSelectionSet(current), Tsrn::eOk);
    EXPECT_EQ(current.size(), 1u);   // the last selection: the filtered one
    EXPECT_EQ(tsedSSFree(ss), TSRT_NORM);
    // The first call made the name invalid, so freeing it a second time is an error.
    EXPECT_EQ(tsedSSFree(ss), TSRT_ERROR);

    tds_name ent;
    double pt[3];
    // Two answers for two picks: L gives the newest entity, the circle, and FFFFF is a handle no
    // entity has.
    answers("L\nFFFFF\n");
    EXPECT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_NORM);
    TsDbObjectId id;
    tsdbGetObjectId(id, ent);
    EXPECT_EQ(id.handle().toString(), circle);
    EXPECT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_ERROR);
    EXPECT_NE(output().find("no entity with handle FFFFF"), std::string::npos);
    // A keyword of the caller's list is a keyword, for a plain and a nested pick;
    // without the list the same word is read as a handle.
    answers("new\nNew\nNew\n");
    tsedInitGet(0, "New");
    EXPECT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_KWORD);
    char typed[133] = {0};
    tsedGetInput(typed);
    EXPECT_STREQ(typed, "New");
    // The second prompt needs the list again. The third, which has none, gets the same word and
    // looks for an entity of that handle.
    tsedInitGet(0, "New");
    double xform[4][4];
    resbuf* containers = nullptr;
    EXPECT_EQ(tsedNEntSelP("Select object: ", ent, pt, 0, xform, &containers), TSRT_KWORD);
    EXPECT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_ERROR);
}

// "Last" is the newest entity the user can see: a hidden helper drawn after it
// is passed over, by a pick and by a selection set alike.
TEST_F(Documents, LastPassesOverHiddenEntities)
{
    // The circle is drawn first and the line after it, so the line would be the last entity if it
    // were not hidden below.
    ASSERT_EQ(run("CIRCLE 0,0 1"), TsRnCommandRunner::kEnded);
    const std::string circle = handleOfLast();
    ASSERT_EQ(run("LINE 0,0 1,0 \"\""), TsRnCommandRunner::kEnded);
    {
        tds_name n;
        // tsdbEntLast is used to reach the line while it is still visible. The inner scope keeps
        // these names apart from those declared for the picks.
        ASSERT_EQ(tsdbEntLast(n), TSRT_NORM);
        TsDbObjectId id;
        tsdbGetObjectId(id, n);
        TsDbEntity* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForWrite), Tsrn::eOk);
        e->setVisibility(TsDb::kInvisible);
        // The change is finished by closing the entity, before the pick and the selection look at
        // the drawing.
        e->close();
    }
    tds_name ent;
    double pt[3];
    answers("L\n");
    ASSERT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_NORM);
    TsDbObjectId id;
    tsdbGetObjectId(id, ent);
    EXPECT_EQ(id.handle().toString(), circle);
    tds_name ss;
    // The mode string asks for the same thing as the typed L above, by way of the selection set;
    // both must pass over the line and give the circle.
    ASSERT_EQ(tsedSSGet("L", nullptr, nullptr, nullptr, ss), TSRT_NORM);
    long len = 0;
    tsedSSLength(ss, &len);
    ASSERT_EQ(len, 1);
    tds_name first;
    ASSERT_EQ(tsedSSName(ss, 0, first), TSRT_NORM);
    tsdbGetObjectId(id, first);
    EXPECT_EQ(id.handle().toString(), circle);
    tsedSSFree(ss);
}

TEST_F(Documents, EditCommandsUndoRedoAndOops)
{
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    const std::string h = handleOfLast();
    // The start point tells which edits are in force. If the last entity cannot be opened as a
    // line the answer is -1, a value none of the steps below expects.
    auto startX = [&] {
        TsDbObjectId id;
        tds_name n;
        tsdbEntLast(n);
        tsdbGetObjectId(id, n);
        TsDbLine* l = nullptr;
        if (tsdbOpenObject(l, id, TsDb::kForRead) != Tsrn::eOk)
            return -1.0;
        const double x = l->startPoint().x;
        l->close();
        return x;
    };
    // The x of the start goes 0, 5, 5, 10: moved by 5, turned about the point 5,0 where it lies
    // itself, then doubled from the origin.
    ASSERT_EQ(run("MOVE " + h + " \"\" 0,0 5,0"), TsRnCommandRunner::kEnded);
    EXPECT_DOUBLE_EQ(startX(), 5.0);
    ASSERT_EQ(run("ROTATE " + h + " \"\" 5,0 180"), TsRnCommandRunner::kEnded);
    EXPECT_NEAR(startX(), 5.0, 1e-9);
    ASSERT_EQ(run("SCALE " + h + " \"\" 0,0 2"), TsRnCommandRunner::kEnded);
    EXPECT_NEAR(startX(), 10.0, 1e-9);
    // U takes back one command, the scaling, so the start returns from 10 to 5.
    ASSERT_EQ(run("U"), TsRnCommandRunner::kEnded);
    EXPECT_NEAR(startX(), 5.0, 1e-9);
    ASSERT_EQ(run("UNDO 2"), TsRnCommandRunner::kEnded);   // rotate and move
    EXPECT_NEAR(startX(), 0.0, 1e-9);
    // The start returns to 5. The rotation does not show in this value, because it turned the line
    // about its own start point.
    ASSERT_EQ(run("REDO"), TsRnCommandRunner::kEnded);
    EXPECT_NEAR(startX(), 5.0, 1e-9);

    ASSERT_EQ(run("ERASE " + h + " \"\""), TsRnCommandRunner::kEnded);
    tds_name n;
    // The line was the only entity, so after the erase there is no last one. OOPS must bring back
    // the same object, with the handle it had, and not a copy.
    EXPECT_EQ(tsdbEntLast(n), TSRT_ERROR);
    ASSERT_EQ(run("OOPS"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(handleOfLast(), h);

    // BACK undoes everything since the mark, here two circles in one go, and leaves the line drawn
    // before it.
    ASSERT_EQ(run("UNDO MARK"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 0,0 1"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 0,0 2"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("UNDO BACK"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(handleOfLast(), h);
    // A cancelled command is reported as such and changes nothing.
    EXPECT_EQ(run("CIRCLE 0,0 ^C"), TsRnCommandRunner::kCancelled);
    EXPECT_EQ(handleOfLast(), h);
}

TEST_F(Documents, DisplayUcsLongTransactionsAndXrefGraph)
{
    ASSERT_EQ(run("CIRCLE 0,0 1"), TsRnCommandRunner::kEnded);
    tds_name n;
    tsdbEntLast(n);
    EXPECT_EQ(tsedRedraw(n, 3), TSRT_NORM);
    // There is no mode 9. The refused call must not be logged either: the count of redraws below
    // is 1.
    EXPECT_EQ(tsedRedraw(n, 9), TSRT_ERROR);
    EXPECT_EQ(tsedUpdateDisplay(), TSRT_NORM);
    EXPECT_EQ(TsEdDisplay::instance().count("redraw"), 1);
    EXPECT_EQ(TsEdDisplay::instance().count("update"), 1);
    EXPECT_EQ(tsedMspace(), TSRT_ERROR);   // TILEMODE 1

    TsGeMatrix3d ucs;
    // The origin is 1,2,3, with x along the world's y and y against the world's x: a quarter turn
    // about z, still square and right-handed.
    ucs.setCoordSystem(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 1, 0), TsGeVector3d(-1, 0, 0), TsGeVector3d(0, 0, 1));
    ASSERT_EQ(tsedSetCurrentUCS(ucs), Tsrn::eOk);
    double p[3] = {1, 0, 0}, w[3];
    resbuf from{}, to{};
    from.restype = to.restype = TSRT_SHORT;
    from.resval.rint = 1;
    to.resval.rint = 0;
    // Code 1 is the user system and 0 the world. The point 1,0,0 lies one unit along the x axis
    // from the origin: 1,2,3 plus 0,1,0 is 1,3,3. The origin is added, so the value is taken as a
    // point and not as a direction.
    ASSERT_EQ(tsedTrans(p, &from, &to, 0, w), TSRT_NORM);
    EXPECT_NEAR(w[0], 1, 1e-12);
    EXPECT_NEAR(w[1], 3, 1e-12);
    EXPECT_NEAR(w[2], 3, 1e-12);
    TsGeMatrix3d skew;
    // The y axis 1,1,0 is neither square to x nor of length one, so this cannot be a UCS and is
    // refused.
    skew.setCoordSystem(TsGePoint3d(), TsGeVector3d(1, 0, 0), TsGeVector3d(1, 1, 0), TsGeVector3d(0, 0, 1));
    EXPECT_EQ(tsedSetCurrentUCS(skew), Tsrn::eInvalidInput);

    TsApLongTransactionManager* ltm = tsapLongTransactionManagerPtr();
    TsRxClass* circle = TsDbCircle::desc();
    // The filter is set on the parent class and must hold for classes derived from it. A second
    // entry of the same class is refused, so one removal at the end is enough to clear it.
    EXPECT_EQ(ltm->addClassFilter(TsDbEntity::desc()), Tsrn::eOk);
    EXPECT_EQ(ltm->addClassFilter(TsDbEntity::desc()), Tsrn::eDuplicateKey);
    EXPECT_TRUE(ltm->isFiltered(circle));   // through its parent
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    EXPECT_TRUE(ltm->currentLongTransactionFor(doc).isNull());
    TsDbObjectId ms = doc->database()->modelSpaceId();
    // The id given here is what names the transaction while it is open, and the name appears in
    // REFEDITNAME. Before the call the document had no transaction and its id was null.
    EXPECT_EQ(ltm->beginReferenceEdit(doc, ms, "PART1"), Tsrn::eOk);
    EXPECT_EQ(TsRnSysVars::instance().getString("REFEDITNAME"), "PART1");
    EXPECT_EQ(ltm->currentLongTransactionFor(doc), ms);
    EXPECT_EQ(ltm->endReferenceEdit(doc), Tsrn::eOk);
    EXPECT_EQ(ltm->removeClassFilter(TsDbEntity::desc()), Tsrn::eOk);
    EXPECT_FALSE(ltm->isFiltered(circle));

    TsEdXrefGraph graph;
    ASSERT_EQ(tsedGetCurDwgXrefGraph(graph), Tsrn::eOk);
    ASSERT_EQ(graph.numNodes(), 1);   // the host drawing alone
    EXPECT_EQ(graph.hostDwg()->database(), doc->database());
    // The document pointer is no longer valid after this. Without a current drawing the graph must
    // report that there is no database.
    TsApDocManager::instance().closeAll();
    EXPECT_EQ(tsedGetCurDwgXrefGraph(graph), Tsrn::eNoDatabase);
}

TEST_F(Documents, DrawCommandsMakeTheirEntitiesAndRefuseDegenerateInput)
{
    struct Case {
        std::string line;
        const char* dxfName;   // null: the command fails and draws nothing
    };
    // U in PLINE takes back the point before it, and 3DPOLY accepts a repeated point as long as
    // others follow. The failing lines give nothing to draw: three points on one line have no
    // circle, one point makes no polyline, and an axis or a radius of length zero makes no ellipse
    // or arc.
    const Case cases[] = {
        {"LINE 0,0 @5<45 \"\"", "LINE"},
        {"CIRCLE 2P 0,0 4,0", "CIRCLE"},
        {"CIRCLE 3P 0,0 1,1 2,0", "CIRCLE"},
        {"ARC C 0,0 5,0 A 90", "ARC"},
        {"ARC 0,0 1,1 2,0", "ARC"},
        {"PLINE 0,0 1,0 1,1 U 2,2 \"\"", "LWPOLYLINE"},
        {"SPLINE 0,0 1,1 2,0 3,1 \"\"", "SPLINE"},
        {"ELLIPSE 0,0 10,0 8", "ELLIPSE"},
        {"3DPOLY 0,0,0 1,0,0 1,1,1 C", "POLYLINE"},
        {"3DPOLY 0,0,0 0,0,0 1,0,5 \"\"", "POLYLINE"},
        {"CIRCLE 3P 0,0 1,0 2,0", nullptr},
        {"3DPOLY 0,0,0 \"\"", nullptr},
        {"ELLIPSE C 1,1 1,1", nullptr},
        {"PLINE 0,0 \"\"", nullptr},
        {"ARC C 0,0 0,0", nullptr},
    };
    for (const Case& c : cases) {
        // The last handle is compared before and after, so a failing command that still drew
        // something would be caught.
        const std::string before = handleOfLast();
        const TsRnCommandRunner::Outcome o = run(c.line);
        const std::string after = handleOfLast();
        if (c.dxfName == nullptr) {
            EXPECT_EQ(o, TsRnCommandRunner::kFailed) << c.line;
            EXPECT_EQ(after, before) << c.line;
            continue;
        }
        EXPECT_EQ(o, TsRnCommandRunner::kEnded) << c.line;
        tds_name n;
        tsdbEntLast(n);
        TsDbObjectId id;
        tsdbGetObjectId(id, n);
        TsDbObject* obj = nullptr;
        ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForRead), Tsrn::eOk) << c.line;
        // The entity's own DXF name is compared: PLINE makes an LWPOLYLINE, while 3DPOLY makes a
        // POLYLINE.
        EXPECT_STREQ(obj->isA()->dxfName(), c.dxfName) << c.line;
        obj->close();
    }
}

TEST_F(Documents, EllipseArcTakesItsAnglesFromTheFirstAxis)
{
    struct Case {
        std::string line;
        double start, end; // parameters of the arc made
    };
    // With the second axis longer, the major axis turns and the angles still
    // count from the axis given first.
    const Case cases[] = {
        {"ELLIPSE A 0,0 10,0 2 0 90", 0.0, std::numbers::pi / 2},
        {"ELLIPSE A C 0,0 2,0 4 0 180", std::numbers::pi * 1.5, std::numbers::pi / 2},
    };
    // In the second case the half axes are 2 along x and 4 along y, so the major axis is y. The
    // angle 0 still means the point 2,0, which lies a quarter turn before the major axis, at
    // parameter 3/2 pi; 180 means -2,0, at pi/2. The arc passes through zero, so its start is
    // larger than its end.
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.line), TsRnCommandRunner::kEnded) << c.line;
        tds_name n;
        tsdbEntLast(n);
        TsDbObjectId id;
        tsdbGetObjectId(id, n);
        TsDbEllipse* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, id, TsDb::kForRead), Tsrn::eOk) << c.line;
        EXPECT_FALSE(e->isClosed()) << c.line;
        // A whole turn is added and the remainder taken, so that a parameter stored as -pi/2 and
        // one stored as 3/2 pi compare as equal.
        EXPECT_NEAR(std::fmod(e->startParam() + 2 * std::numbers::pi, 2 * std::numbers::pi), c.start, 1e-9) << c.line;
        EXPECT_NEAR(std::fmod(e->endParam() + 2 * std::numbers::pi, 2 * std::numbers::pi), c.end, 1e-9) << c.line;
        e->close();
    }
    // Equal start and end angles leave no arc, and the command must not make a full ellipse of
    // them.
    EXPECT_EQ(run("ELLIPSE A 0,0 10,0 2 30 30"), TsRnCommandRunner::kFailed);
}

#include <tsrn/TsEdFindFile.h>

#include <fstream>

namespace {
// Database and command notifications go into one list, so that a test can see which command a
// clone or a save happened in.
class CloneWatch : public TsEditorReactor {
public:
    std::vector<std::string> events;
    void beginDeepClone(TsDbDatabase*, TsDbIdMapping&) override { events.push_back("beginDeepClone"); }
    void beginDeepCloneXlation(TsDbIdMapping&, Tsrn::ErrorStatus*) override { events.push_back("xlation"); }
    void endDeepClone(TsDbIdMapping&) override { events.push_back("endDeepClone"); }
    void beginSave(TsDbDatabase*, const char*, int) override { events.push_back("beginSave"); }
    void saveComplete(TsDbDatabase*, const char*) override { events.push_back("saveComplete"); }
    void commandWillStart(const char* c) override { events.push_back(std::string("start ") + c); }
    void commandEnded(const char* c) override { events.push_back(std::string("end ") + c); }
};
} // namespace

TEST_F(Documents, DatabaseNotificationsReachEditorReactorsInsideTheirCommands)
{
    TempDir dir;
    // The circle is drawn before the watcher is added, so that its command does not appear in the
    // list.
    ASSERT_EQ(run("CIRCLE 0,0 1"), TsRnCommandRunner::kEnded);
    CloneWatch watch;
    TsEditor::instance().addReactor(&watch);
    // Making the block from the last entity copies that entity, and the copying must be told
    // between the start and the end of BLOCK.
    ASSERT_EQ(run("BLOCK B 0,0 L \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SAVEAS " + (dir.path / "x.dwg").string()), TsRnCommandRunner::kEnded);
    TsEditor::instance().removeReactor(&watch);
    EXPECT_EQ(watch.events, (std::vector<std::string>{"start BLOCK", "beginDeepClone", "xlation", "endDeepClone",
                                                      "end BLOCK", "start SAVEAS", "beginSave", "saveComplete",
                                                      "end SAVEAS"}));
    // Saving under a name marks the drawing as titled, and DWGNAME holds the file name without its
    // folder.
    EXPECT_EQ(TsRnSysVars::instance().getInt("DWGTITLED"), 1);
    EXPECT_EQ(TsRnSysVars::instance().getString("DWGNAME"), "x.dwg");
}

TEST_F(Documents, FindFileSearchesTheDrawingFolderThenTheSupportPaths)
{
    TempDir a, b;
    // Two files share a name and differ in folder, so the result shows the order of the search;
    // the third exists in the second folder alone. The streams are temporaries and are closed at
    // once.
    std::ofstream(a.path / "fw.xmx") << "a";
    std::ofstream(b.path / "fw.xmx") << "b";
    std::ofstream(b.path / "only-b.txt") << "b";
    // The support paths are shared by the whole program, so the list is emptied before the test
    // fills it and again at its end.
    tsrnClearSupportPaths();
    tsrnAddSupportPath(a.path.string());
    tsrnAddSupportPath(b.path.string());
    char found[512];
    // Both folders hold the file; the path added first wins.
    ASSERT_EQ(tsedFindFile("fw.xmx", found, sizeof found), TSRT_NORM);
    EXPECT_EQ(std::string(found), (a.path / "fw.xmx").string());
    ASSERT_EQ(tsedFindFile("some/dir/only-b.txt", found, sizeof found), TSRT_NORM);   // the folder is ignored
    EXPECT_EQ(std::string(found), (b.path / "only-b.txt").string());
    EXPECT_EQ(tsedFindFile("missing.xmx", found, sizeof found), TSRT_ERROR);
    // A buffer of five characters cannot hold the full path, and a shortened path would name
    // another file, so the search fails.
    EXPECT_EQ(tsedFindFile("fw.xmx", found, 5), TSRT_ERROR);   // result does not fit
    EXPECT_EQ(tsedFindFile("", found, sizeof found), TSRT_ERROR);
    // The saved drawing's folder comes first.
    ASSERT_EQ(run("SAVEAS " + (b.path / "d.dwg").string()), TsRnCommandRunner::kEnded);
    // The drawing was saved in the second folder, which now comes before the first support path,
    // so the same name gives the other file.
    ASSERT_EQ(tsedFindFile("fw.xmx", found, sizeof found), TSRT_NORM);
    EXPECT_EQ(std::string(found), (b.path / "fw.xmx").string());
    tsrnClearSupportPaths();
}

#include <tsrn/TsRnXrefs.h>

namespace {
// The activity number is written down, with "item" added when an id came with it. Attaching passes
// a name and no id, so its entries have the number alone.
class XrefWatch : public TsEditorReactor {
public:
    std::vector<std::string> events;
    void xrefSubcommandReloadItem(TsDbDatabase*, int activity, const TsDbObjectId& id) override
    {
        events.push_back("reload " + std::to_string(activity) + (id.isNull() ? "" : " item"));
    }
    void xrefSubcommandUnloadItem(TsDbDatabase*, int activity, const TsDbObjectId& id) override
    {
        events.push_back("unload " + std::to_string(activity) + (id.isNull() ? "" : " item"));
    }
    void xrefSubcommandAttachItem(TsDbDatabase*, int activity, const char*) override
    {
        events.push_back("attach " + std::to_string(activity));
    }
};
} // namespace

TEST_F(Documents, XrefsAttachNestedReloadUnloadAndTheGraph)
{
    TempDir dir;
    const std::string inner = (dir.path / "inner.dwg").string(), outer = (dir.path / "outer.dwg").string();
    // The files are built from the inside out: the first holds a circle, the second refers to the
    // first. The third drawing, left unsaved, is the host of the test.
    ASSERT_EQ(run("CIRCLE 0,0 1"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SAVEAS " + inner), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("NEW"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("XREF A " + inner + " 0,0"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SAVEAS " + outer), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("NEW"), TsRnCommandRunner::kEnded);

    // The watcher comes after the set-up, so the attachment of the inner drawing to the outer one
    // is not in its list.
    XrefWatch watch;
    TsEditor::instance().addReactor(&watch);
    ASSERT_EQ(run("XREF A " + outer + " 5,5"), TsRnCommandRunner::kEnded);
    TsEdXrefGraph graph;
    ASSERT_EQ(tsedGetCurDwgXrefGraph(graph), Tsrn::eOk);
    ASSERT_EQ(graph.numNodes(), 3);   // host, outer, inner (nested)
    // The host points to the outer drawing alone; the inner one is reached through it and is
    // marked as nested.
    EXPECT_EQ(graph.hostDwg()->numOut(), 1);
    TsEdXrefGraphNode* o = graph.xrefNode("outer");
    TsEdXrefGraphNode* i = graph.xrefNode("inner");
    ASSERT_TRUE(o && i);
    EXPECT_FALSE(o->isNested());
    EXPECT_TRUE(i->isNested());
    EXPECT_EQ(o->out(0), i);
    EXPECT_EQ(i->xrefStatus(), TsDb::kXrfResolved);
    // The nested drawing is loaded too, so one attachment brings two databases.
    EXPECT_EQ(TsRnXrefs::loadedCount(tsrnCurrentDatabase()), 2);

    ASSERT_EQ(run("XREF U outer"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("XREF R *"), TsRnCommandRunner::kEnded);
    // A name that matches no reference fails before anything starts, and leaves no entry in the
    // events.
    EXPECT_EQ(run("XREF R nosuch"), TsRnCommandRunner::kFailed);
    std::filesystem::remove(inner);   // a reload now misses the nested drawing only
    // The reload ends normally, because the drawing asked for was read; the loss of the nested one
    // shows in the graph as its status.
    ASSERT_EQ(run("XREF R outer"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(tsedGetCurDwgXrefGraph(graph, true), Tsrn::eOk);
    // The graph was filled again, so the node is looked up by its name and not through the pointer
    // taken earlier.
    ASSERT_NE(graph.xrefNode("inner"), nullptr);
    EXPECT_EQ(graph.xrefNode("inner")->xrefStatus(), TsDb::kXrfFileNotFound);
    std::filesystem::remove(outer);
    // This time the file of the reference itself is gone, so the command fails.
    EXPECT_EQ(run("XREF R outer"), TsRnCommandRunner::kFailed);
    TsEditor::instance().removeReactor(&watch);
    // A reload that works runs 0, 3 with its item, 4. The last one ends in 6 in place of 4, since
    // the file was missing; the one before it ends in 4 although the nested file was gone.
    EXPECT_EQ(watch.events, (std::vector<std::string>{"attach 0", "attach 2", "attach 4", "unload 0", "unload 2 item",
                                                      "unload 4", "reload 0", "reload 3 item", "reload 4", "reload 0",
                                                      "reload 3 item", "reload 4", "reload 0", "reload 3 item",
                                                      "reload 6"}));
    // Closing the documents must also let go of the databases loaded for their references.
    TsApDocManager::instance().closeAll();
    EXPECT_EQ(TsRnXrefs::loadedCount(nullptr), 0);
}

TEST_F(Documents, SvgOutWritesThePictureOfModelSpace)
{
    TempDir dir;
    const std::string svg = (dir.path / "pic.svg").string();
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("CIRCLE 5,5 2"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("SVGOUT " + svg), TsRnCommandRunner::kEnded);
    std::ifstream in(svg);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function and not a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match at the very start only, so this checks how the
    // text begins.
    EXPECT_EQ(text.rfind("<svg ", 0), 0u);
    EXPECT_NE(text.find("<polyline"), std::string::npos);   // the line
    EXPECT_NE(text.find("<polygon"), std::string::npos);    // the circle
    EXPECT_NE(text.find("points=\"0,"), std::string::npos);
    EXPECT_EQ(run("SVGOUT " + (dir.path / "no/dir/pic.svg").string()), TsRnCommandRunner::kFailed);
}

TEST_F(Documents, ObjectsArePickedAtAPointWithinThePickBox)
{
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    const std::string line = handleOfLast();
    ASSERT_EQ(run("CIRCLE 20,0 2"), TsRnCommandRunner::kEnded);
    const std::string circle = handleOfLast();
    tds_name ent;
    double pt[3];
    TsDbObjectId id;
    // Three points for three picks. The first is 0.01 above the line. The second is 0.02 outside
    // the circle, whose edge is at 20 + 2 = 22. The third is 3 away from the line and much farther
    // from the circle, so nothing is hit.
    answers("5,0.01\n22.02,0\n5,3\n");
    ASSERT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_NORM);
    tsdbGetObjectId(id, ent);
    EXPECT_EQ(id.handle().toString(), line);
    EXPECT_DOUBLE_EQ(pt[1], 0.01);   // the pick point comes back
    ASSERT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_NORM);
    tsdbGetObjectId(id, ent);
    EXPECT_EQ(id.handle().toString(), circle);
    EXPECT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_ERROR);   // nothing within the pick box
    EXPECT_NE(output().find("no object found at 5,3"), std::string::npos);
    // A point serves as a pick for an editing command's selection as well.
    ASSERT_EQ(run("ERASE 5,0 \"\""), TsRnCommandRunner::kEnded);
    EXPECT_EQ(handleOfLast(), circle);
}

// A point on an entity a block reference shows picks the reference; the nested
// pick names the entity inside the block, with the reference as its container
// and the block's transform.
TEST_F(Documents, APointInsideABlockReferencePicksTheReferenceAndNestedTheEntity)
{
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("BLOCK B 0,0 L \"\""), TsRnCommandRunner::kEnded);
    // The scale is 2 for x, the empty answer takes the same for y, and the rotation is 0. So the
    // block's line from 0,0 to 10,0 appears from 100,50 to 120,50.
    ASSERT_EQ(run("INSERT B 100,50 2 \"\" 0"), TsRnCommandRunner::kEnded);
    const std::string insert = handleOfLast();
    tds_name ent;
    double pt[3];
    double xform[4][4];
    resbuf* containers = nullptr;
    TsDbObjectId id;
    // The line runs from 100,50 to 120,50 in the drawing.
    answers("114,50.01\n114,50.01\n105,60\n");
    // The plain pick stops at the reference, although what lies under the point is the line it
    // shows.
    ASSERT_EQ(tsedEntSel("Select object: ", ent, pt), TSRT_NORM);
    tsdbGetObjectId(id, ent);
    EXPECT_EQ(id.handle().toString(), insert);
    ASSERT_EQ(tsedNEntSelP("Select object: ", ent, pt, 0, xform, &containers), TSRT_NORM);
    tsdbGetObjectId(id, ent);
    EXPECT_NE(id.handle().toString(), insert);
    TsDbLine* line = nullptr;
    ASSERT_EQ(tsdbOpenObject(line, id, TsDb::kForRead), Tsrn::eOk) << "the line inside the block";
    // The entity found is the one stored in the block, so its end is at 10, in the block's own
    // coordinates, and not at 120.
    EXPECT_NEAR(line->endPoint().x, 10, 1e-9);
    line->close();
    ASSERT_NE(containers, nullptr);
    TsDbObjectId outer;
    // The list of containers has a single entry here, because the reference stands directly in the
    // model space. It is the caller's to release.
    tsdbGetObjectId(outer, containers->resval.rlname);
    EXPECT_EQ(outer.handle().toString(), insert);
    EXPECT_EQ(containers->rbnext, nullptr);
    tsutRelRb(containers);
    // The scale is on the diagonal and the shift in the fourth column. The line's end gives 2 * 10
    // + 100 = 120, its place in the drawing.
    EXPECT_DOUBLE_EQ(xform[0][0], 2.0);
    EXPECT_DOUBLE_EQ(xform[0][3], 100.0);
    // Nothing of the block passes near this point.
    EXPECT_EQ(tsedNEntSelP("Select object: ", ent, pt, 0, xform, &containers), TSRT_ERROR);
}

namespace {
// The veto is given from inside beginSave, through the editor's flag. The member switches it, so
// the same reactor can refuse one save and let the next pass.
class SaveVeto : public TsEditorReactor {
public:
    bool veto = true;
    std::vector<std::string> events;
    void beginSave(TsDbDatabase*, const char*, int) override
    {
        events.push_back("beginSave");
        if (veto)
            TsEditor::instance().setVetoFlag(1);
    }
    void saveComplete(TsDbDatabase*, const char*) override { events.push_back("saveComplete"); }
    void abortSave(TsDbDatabase*) override { events.push_back("abortSave"); }
};
} // namespace

TEST_F(Documents, AReactorMayVetoASave)
{
    TempDir dir;
    const std::string file = (dir.path / "v.dwg").string();
    SaveVeto veto;
    TsEditor::instance().addReactor(&veto);
    EXPECT_EQ(run("SAVEAS " + file), TsRnCommandRunner::kFailed);
    // The refusal must come before the file is touched, not after part of it is written.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_NE(output().find("was refused"), std::string::npos);
    // The second try uses the same path, which shows that one veto does not carry over to the next
    // save.
    veto.veto = false;
    EXPECT_EQ(run("SAVEAS " + file), TsRnCommandRunner::kEnded);
    EXPECT_TRUE(std::filesystem::exists(file));
    TsEditor::instance().removeReactor(&veto);
    // A refused save ends with abortSave in place of saveComplete, so a reactor that began
    // something in beginSave hears of the end in both cases.
    EXPECT_EQ(veto.events, (std::vector<std::string>{"beginSave", "abortSave", "beginSave", "saveComplete"}));
}
