// Cosmetic threads on a shaft (a circle of radius 5 extruded 30 up from z = 0, in a
// metric drawing): the face split and named without a change of shape, the thread's
// clipping rules, the line counts, the display pass, and the pitch texts.
#include "HoleTestSupport.h"

#include "app/TrxApi.h"
#include "app/TsFwInternalApi.h"
#include "feature/hole/CIPitch.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/KlvxExternalThreadTraits.h"
#include "feature/hole/TsFwThreadDisplay.h"

#include <gkr/no_merge.h>
#include <gkr/primitives.h>
#include <gkr/sheets.h>
#include <gkr/transf.h>
#include <tsdb/TsDbAuditInfo.h>
#include <vmekcom/FormwellComApi.h>
#include <tsdb/entities/TsDbCircle.h>

#include <cmath>
#include <map>

namespace {

// Fixture for the thread tests. The constructor makes the part, makes it active, then extrudes the
// circle into the base body, updating the model between steps. A test then takes traits() from it,
// makes a thread and looks at the result through faces(), threadIds() and body(). These read the
// body anew on each call, so they show the state after the last update.
struct ThreadShaft : GraphFixture {
    TsDbObjectId part;
    TsDbObjectId shaft;

    Fw::Status update()
    {
        // Starts as an error, so an update whose callback never runs is reported as a failure.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    explicit ThreadShaft(const char* height = "30")
    {
        // The static's initialiser runs once per process, however many shafts the tests build. The
        // comma operator works from left to right, so the class hierarchy is built after the six
        // desc() calls and before the first object is made.
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwExtrusionTraits::desc(),
             KlvxExternalThreadFeat::desc(), TsFwThreadDisplay::desc(), KlvxExternalThreadTraits::desc(),
             tsrxBuildClassHierarchy(), true);
        (void)registered;
        // A metric drawing: thread line counts read lengths in millimetres.
        db->setMeasurement(1);
        {
            // The context lives for this block alone and is gone before the update that follows.
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            part = TsFwPart::make(&ctx, nullptr, db->modelSpaceId()).id();
        }
        update();
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            appl.open(TsDb::kForWrite);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        std::vector<TsDbObjectId> curves{add(new TsDbCircle(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 5))};
        DbRef<TsFwClosedProfile2d> sketch;
        // Checks in a constructor have to be the EXPECT kind: the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(TsFwVolFeatWithTrim::kBlind);
        traits.setOperationType(TsFwVolumeFeat::kBase);
        traits.setDepth(height);
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, feature), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        // Kept for the tests that need a feature that is not a thread, or a node to mark as
        // changed.
        shaft = feature.id();
    }
    // The pointer outlives the open reference to the part. Ask again after each model change, and
    // copy the body before altering it, as the merge test does.
    BODY* body()
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? p->getBody() : nullptr;
    }
    std::vector<FACE*> faces(bool conesOnly)
    {
        ENTITY_LIST l;
        api_get_faces(body(), l);
        std::vector<FACE*> out;
        for (int i = 0; i < l.count(); ++i) {
            auto* f = static_cast<FACE*>(l[i]);
            // The modeller has no separate cylinder type: a cylinder is a cone with no taper. This
            // test therefore picks the shaft's wall and leaves out the flat caps. A face without
            // geometry is skipped before its equation is read.
            if (!conesOnly || (f->geometry() && f->geometry()->equation().type() == cone_type))
                out.push_back(f);
        }
        return out;
    }
    // The circular edge of the wall at height z.
    EDGE* rim(double z)
    {
        // Only the first cone face is searched, so call this while the wall is in one piece. After
        // a split the rim asked for may lie on another piece and the result is null. With no wall
        // at all, at(0) throws.
        ENTITY_LIST edges;
        api_get_edges(faces(true).at(0), edges);
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            // A full circle is held as an ellipse, and its centre gives the height. The straight
            // seam edge, if there is one, is passed over by the type check.
            if (e->geometry() && e->geometry()->equation().type() == ellipse_type &&
                std::fabs(static_cast<const ellipse&>(e->geometry()->equation()).centre.z() - z) < 1e-6)
                return e;
        }
        return nullptr;
    }
    // An M10 thread to match the shaft's radius of 5. The pitch is given twice, as text and as a
    // number, and the two must agree. Offset and length are texts, and the tests pass "0" as the
    // length for a thread that runs to the end of the face.
    KlvxExternalThreadTraits traits(const char* offset, const char* length)
    {
        KlvxExternalThreadTraits t{DbRef__TsFwPart(part)};
        t.threadStandard = "Metric";
        t.units = 1;
        t.nominalSize = "M10";
        t.majorDiameter = "10";
        t.minorDiameter = "8.376";
        t.pitchSeries = "1.5";
        t.pitch = 1.5;
        t.fitClass = "6g";
        t.threadType = 1;
        t.offset = offset;
        t.threadLength = length;
        // The start edge sets where offsets are counted from: with the rim at z = 0, an offset of
        // 2 puts the thread's start at z = 2. The edge belongs to the present body, so build the
        // traits just before they are used.
        t.edge0 = rim(0);
        return t;
    }
    // Surface ids of the thread's tags on the wall's faces, by the faces' lowest z.
    std::map<long, long> threadIds(const TsDbObjectId& thread)
    {
        std::map<long, long> out;
        for (FACE* f : faces(true)) {
            const box b = f->bound();
            // One surface can carry several tags, the extrusion's among them, so the whole chain
            // is walked and only tags whose leaf feature is this thread count. Rounding the lowest
            // z gives whole-number keys: pieces starting at 0, 2 and 12 are found under just those
            // numbers.
            for (auto* s = static_cast<ATTRIB_STAG*>(find_attrib(f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
                 s != nullptr; s = static_cast<ATTRIB_STAG*>(find_next_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)))
                if (s->featureId().leafFeature().id() == thread)
                    out[std::lround(b.low().z())] = s->featureId().surfaceId();
        }
        return out;
    }
};

} // namespace

TEST(ThreadFeat, SplitsTheWallAtOffsetAndLengthAndKeepsTheShape)
{
    ThreadShaft g;
    const double before = bodyVolume(g.body());
    EXPECT_NEAR(before, 30 * 25 * M_PI, 1e-6 * before);
    // The wall and two flat caps.
    ASSERT_EQ(g.faces(false).size(), 3u);
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("2", "10"), thread), Fw::eOk);
    EXPECT_NEAR(bodyVolume(g.body()), before, 1e-6 * before);
    // Cuts at z = 2 and z = 2 + 10 = 12 turn one wall face into three, so 3 faces become 5 while
    // the volume stays the same.
    EXPECT_EQ(g.faces(false).size(), 5u);
    // The thread 0 from z = 2; the pieces below and above it along the axis 1 and 2
    // (which is which follows the direction of the cone's axis).
    const std::map<long, long> ids = g.threadIds(thread.id());
    // Has to hold before the lookups below, since at() throws on a missing key.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.at(2), 0);
    EXPECT_EQ(std::set<long>({ids.at(0), ids.at(12)}), (std::set<long>{1, 2}));
    DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForRead);
    EXPECT_NEAR(t->getThreadLength(), 10, 1e-9);
    // Full means that the thread covers the whole wall, and 10 of 30 does not.
    EXPECT_FALSE(t->threadFull());
    EXPECT_NEAR(t->getMaxDiameter(), 10, 1e-9);
    EXPECT_NEAR(t->getBasePoint().z, 2, 1e-9);
    EXPECT_NEAR(t->getThreadDirection().z, 1, 1e-9);
    // Named after what it is: a shaft's thread is external.
    EXPECT_TRUE(t->isExternal());
    EXPECT_EQ(std::string(t->name()).rfind("External Thread", 0), 0u) << t->name();
}

TEST(ThreadFeat, TheThreadsEndsAreNeverMergedAway)
{
    ThreadShaft g;
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("2", "10"), thread), Fw::eOk);
    ASSERT_EQ(g.faces(false).size(), 5u);
    // The two circles between the wall's pieces are marked; the rims are not.
    int marked = 0;
    // Goes through all edges of the body, so a mark set by mistake on a rim or a seam would raise
    // the count above 2.
    for (ENTITY* e : g.body()->entities(GK_EDGE))
        marked += is_no_merge(static_cast<EDGE*>(e)) ? 1 : 0;
    EXPECT_EQ(marked, 2);
    // The merge is tried on a copy, which leaves the part's own body alone. The three wall pieces
    // lie on one cylinder, so without the marks they would join and the count would fall back to
    // 3. The copy belongs to the test and is deleted at the end.
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(g.body(), copy).ok());
    ASSERT_TRUE(api_merge_faces(copy, cone_type).ok());
    ENTITY_LIST faces;
    api_get_faces(copy, faces);
    EXPECT_EQ(faces.count(), 5) << "a merge of faces on one surface keeps the thread's ends";
    api_del_entity(copy);
}

TEST(ThreadFeat, LengthRulesAtTheFaceEnds)
{
    // Each row gives the shaft's height, the thread's offset and length, and what should come out.
    // The face count follows the number of cuts inside the wall: none leaves 3 faces. A thread
    // that touches one end of the wall, at the start edge or by clipping, needs a single cut and
    // gives 4.
    struct Case {
        const char* height;
        const char* offset;
        const char* length;
        Fw::Status status;
        double threadLength;
        bool full;
        size_t faces;
    } cases[] = {
        {"30", "0", "0", Fw::eOk, 30, true, 3},    // the whole face, no split
        {"8", "2", "10", Fw::eOk, 6, false, 4},    // clipped to the face: 2 + 10 on 8 gives 6
        {"30", "0", "20", Fw::eOk, 20, false, 4},  // from the start edge
    };
    for (const Case& c : cases) {
        // A new shaft for each row, as a thread changes the wall the next row would start from.
        ThreadShaft g(c.height);
        DbRef<KlvxExternalThreadFeat> thread;
        EXPECT_EQ(KlvxExternalThreadFeat::make(g.traits(c.offset, c.length), thread), c.status) << c.height;
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForRead);
        ASSERT_TRUE(t.isOpen());
        EXPECT_NEAR(t->getThreadLength(), c.threadLength, 1e-9) << c.offset << " " << c.length;
        EXPECT_EQ(t->threadFull(), c.full);
        EXPECT_EQ(g.faces(false).size(), c.faces);
    }
}

TEST(ThreadFeat, AnOffsetAtTheFaceLengthFails)
{
    ThreadShaft g("8");
    const double before = bodyVolume(g.body());
    DbRef<KlvxExternalThreadFeat> thread;
    // Offset 8 on a wall 8 long leaves no room for a thread, whatever length is asked for. Compare
    // the row above with offset 2, where the length is clipped and the thread is still made.
    EXPECT_NE(KlvxExternalThreadFeat::make(g.traits("8", "2"), thread), Fw::eOk);
    // The failed feature is still handed back, which lets the test compute it a second time below.
    ASSERT_FALSE(thread.isNull());
    g.withNode(thread.id(), [&](TsFwDepNode* n) {
        // The compute runs inside a bulletin board that is closed with a failing outcome, so the
        // modeller rolls back what was done in between. The begin and end calls must stay paired
        // around it.
        api_bb_begin();
        EXPECT_EQ(n->compute(TsFwComputeAsNormalContext::defaultContext()), KlvxExternalThreadFeat::kFailed);
        outcome undo(GKR_NOT_SUPPORTED);
        api_bb_end(undo);
    });
    EXPECT_NEAR(bodyVolume(g.body()), before, 1e-6 * before);
}

TEST(ThreadFeat, AFaceAThreadOwnsIsNotThreadedAgain)
{
    ThreadShaft g;
    // Only the tags decide: the cone test is the edge query's.
    for (FACE* f : g.faces(false))
        EXPECT_TRUE(KlvxExternalThreadFeat::canBeThreaded(f, true));
    EXPECT_EQ(KlvxExternalThreadFeat::getCylFaceFromEdges(g.rim(0), nullptr), g.faces(true).at(0));
    DbRef<KlvxExternalThreadFeat> thread;
    // Offset 0 and length 0 take the whole wall without a split, so faces(true).at(0) and rim(0)
    // still lead to the same face afterwards.
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("0", "0"), thread), Fw::eOk);
    // The threaded face is threaded already.
    EXPECT_FALSE(KlvxExternalThreadFeat::canBeThreaded(g.faces(true).at(0), true));
    // The same edge gave the wall before; now its only cone face has an owner and there is nothing
    // to offer.
    EXPECT_EQ(KlvxExternalThreadFeat::getCylFaceFromEdges(g.rim(0), nullptr), nullptr);
}

TEST(ThreadFeat, LineCountsFollowUnitsAndRefuseBadPitches)
{
    // With units 0 the pitch is a count per inch and lines are length times pitch; with units 1 it
    // is in millimetres and lines are length over pitch. The drawing flag tells the unit of the
    // length, which is converted first where the two differ. The result goes to the nearest whole
    // number: 20 / 1.5 = 13.33 gives 13, and 25.4 / 1.5 = 16.93 gives 17. Input that makes no
    // sense gives 0, too many lines give -1.
    struct Case {
        double length, pitch;
        int units;
        bool metricDrawing;
        int lines;
    } cases[] = {
        {0.5, 20, 0, false, 10},          // 20 tpi over half an inch
        {12.7, 20, 0, true, 10},          // the same in a metric drawing
        {20, 1.5, 1, true, 13},           // 13.33 lines
        {1, 1.5, 1, false, 17},           // an inch of a 1.5 mm pitch
        {10, 0, 1, true, 0},              // no pitch
        {10, -1, 1, true, 0},             // pitch not set
        {10, NAN, 1, true, 0},
        {10, 1e-300, 1, true, -1},        // more lines than are drawn
        {1e300, 20, 0, false, -1},
        {NAN, 20, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KlvxExternalThreadFeat::threadLineCount(c.length, c.pitch, c.units, c.metricDrawing), c.lines)
            << c.length << " " << c.pitch;
}

TEST(ThreadFeat, DisplayIsMadeReusedAndErased)
{
    ThreadShaft g;
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("0", "15"), thread), Fw::eOk);
    // The pass runs after each update of the part; run again, it changes nothing.
    KlvxExternalThreadFeat::displayExtThreadFeats(g.part);
    TsDbObjectId first;
    {
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForRead);
        // Still one display after the extra pass; a second one would mean the pass had not
        // recognised its own work.
        ASSERT_EQ(t->displayCount(), 1);
        first = t->display(0).id();
    }
    {
        DbRef<TsFwThreadDisplay> d(first, TsDb::kForRead);
        ASSERT_TRUE(d.isOpen());
        EXPECT_TRUE(d->makeDisplay());
        // 15 mm of a 1.5 mm pitch: 10 full circles, drawn inside the shaft.
        EXPECT_EQ(d->circles().size(), 10u);
        EXPECT_TRUE(d->arcs().empty());
        EXPECT_TRUE(d->isExternal());
        // The stored radius is the thread's own, half of 10. The draw scale comes on top of it: 5
        // x 0.98 = 4.9 lies just inside the shaft's surface, 5 x 1.02 = 5.1 just outside.
        EXPECT_NEAR(d->circles().at(0).radius, 5, 1e-9);
        EXPECT_DOUBLE_EQ(TsFwThreadDisplay::drawScale(true, false), 0.98);
        EXPECT_DOUBLE_EQ(TsFwThreadDisplay::drawScale(true, true), 1.02);
        EXPECT_DOUBLE_EQ(TsFwThreadDisplay::drawScale(false, false), 1.02);
    }
    // Another update reuses the display.
    g.withMgr([&](TsFwDepMgr* m) { m->addChangedNode(DbRef__TsFwDepNode(g.shaft)); });
    ASSERT_EQ(g.update(), Fw::eOk);
    KlvxExternalThreadFeat::displayExtThreadFeats(g.part);
    {
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForRead);
        ASSERT_EQ(t->displayCount(), 1);
        // The id is compared as well as the count, since a display erased and made anew would also
        // leave a count of 1.
        EXPECT_EQ(t->display(0).id(), first);
    }
    // Erasing the thread erases its display.
    {
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForWrite);
        EXPECT_EQ(t->erase(), Tsrn::eOk);
    }
    // The last argument lets an erased object be opened, which is needed to ask it whether it is
    // erased.
    DbRef<TsFwThreadDisplay> gone(first, TsDb::kForRead, true);
    ASSERT_TRUE(gone.isOpen());
    EXPECT_TRUE(gone->isErased());
}

TEST(ThreadFeat, AuditDropsDisplaysThatAreGone)
{
    ThreadShaft g;
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("0", "15"), thread), Fw::eOk);
    TsDbObjectId shown;
    {
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForRead);
        ASSERT_EQ(t->displayCount(), 1);
        shown = t->display(0).id();
    }
    // As the drawing's audit runs it: asked first, then run.
    const auto audit = [&](bool fix) {
        TsDbAuditInfo info(fix);
        for (int pass = 0; pass < 2; ++pass) {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, thread.id(), TsDb::kForRead) != Tsrn::eOk)
                break;
            pass == 0 ? obj->preAudit() : obj->audit(&info);
            obj->close();
        }
        return info;
    };
    EXPECT_EQ(audit(true).numErrors(), 0);
    {
        // Gone behind the thread's back (a user erase is refused).
        DbRef<TsFwThreadDisplay> d(shown, TsDb::kForWrite);
        // Has to come before erase(), which would otherwise be turned down.
        d->setEraseProgrammatically(1);
        ASSERT_EQ(d->erase(), Tsrn::eOk);
    }
    const TsDbAuditInfo looked = audit(false);
    EXPECT_EQ(looked.numErrors(), 1);
    EXPECT_EQ(looked.numFixes(), 0);
    // Looking only: the dead reference is counted as an error yet stays in the list until an audit
    // that fixes.
    EXPECT_EQ(DbRef<KlvxExternalThreadFeat>(thread.id(), TsDb::kForRead)->displayCount(), 1);
    const TsDbAuditInfo mended = audit(true);
    EXPECT_EQ(mended.numErrors(), 1);
    EXPECT_EQ(mended.numFixes(), 1);
    EXPECT_EQ(DbRef<KlvxExternalThreadFeat>(thread.id(), TsDb::kForRead)->displayCount(), 0);
    // A second run finds nothing, so the repair was stored in the thread and not just counted.
    EXPECT_EQ(audit(true).numErrors(), 0);
}

TEST(ThreadFeat, AnEditShowsThePartAsItWasBeforeTheThread)
{
    ThreadShaft g;
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("2", "10"), thread), Fw::eOk);
    ASSERT_EQ(g.faces(false).size(), 5u);
    // Takes the place of the edit dialog and notes the number of faces at the moment it is called.
    // That is the one point where the body without the thread can be seen, before the later update
    // puts the thread back.
    struct Dialog : Klvx::Fw::TrxApi {
        ThreadShaft* shaft = nullptr;
        size_t facesSeen = 0;
        int editExternalThread(const TsDbObjectId&, TsFwFeatureId&, int) override
        {
            facesSeen = shaft->faces(false).size();
            return 5014;  // left without a change
        }
    } dialog;
    dialog.shaft = &g;
    // The interface is set for the whole process and points to a local object, so it must be reset
    // to null before this test returns.
    Klvx::Fw::TrxApi::set(&dialog);
    Fw::Status st = Fw::eOk;
    {
        // The block ends the write open before the model is updated below.
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForWrite);
        TsFwFeatureId id;
        st = t->edit(id);
    }
    Klvx::Fw::TrxApi::set(nullptr);
    // The dialog's own code comes back through edit() unaltered.
    EXPECT_EQ(st, Fw::Status(5014));
    // Wall and two caps: the thread's two cuts were gone while the dialog was up.
    EXPECT_EQ(dialog.facesSeen, 3u);
    // The update brings the thread back.
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_EQ(g.faces(false).size(), 5u);
}

TEST(ThreadFeat, TheCommonInterfaceFindsHidesAndShowsAThread)
{
    ThreadShaft g;
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("0", "15"), thread), Fw::eOk);
    FormwellComApi* api = FormwellComApi::mpFwComApi;
    ASSERT_NE(api, nullptr);
    TsDbObjectId display;
    {
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForRead);
        ASSERT_EQ(t->displayCount(), 1);
        display = t->display(0).id();
    }
    // The thread answers itself, its display the thread; the extrusion is no thread.
    TsDbObjectId found;
    EXPECT_EQ(api->threadOf(thread.id(), found, 1), 1);
    EXPECT_EQ(found, thread.id());
    // Cleared so that the next check cannot pass on the answer left from the call before.
    found = TsDbObjectId();
    EXPECT_EQ(api->threadOf(display, found, 1), 1);
    EXPECT_EQ(found, thread.id());
    EXPECT_EQ(api->threadOf(g.shaft, found, 0), 0);
    // A value that is neither shown (0) nor hidden (1). If it is still 7 after the refused call,
    // the output was not touched.
    int hidden = 7;
    EXPECT_EQ(api->threadDisplayed(g.shaft, hidden), 34);
    EXPECT_EQ(hidden, 7);
    // The return value and the output are separate things: 0 returned means success, and hidden
    // tells the state.
    EXPECT_EQ(api->threadDisplayed(thread.id(), hidden), 0);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(api->setThreadDisplayed(thread.id(), 1), 0);
    EXPECT_EQ(api->threadDisplayed(thread.id(), hidden), 0);
    EXPECT_EQ(hidden, 1);
    // Hiding the thread has to reach the display entity as well, since that is what is drawn.
    EXPECT_EQ(DbRef<TsFwThreadDisplay>(display, TsDb::kForRead)->visibility(), TsDb::kInvisible);
    EXPECT_EQ(api->setThreadDisplayed(thread.id(), 0), 0);
    EXPECT_EQ(DbRef<TsFwThreadDisplay>(display, TsDb::kForRead)->visibility(), TsDb::kVisible);
    // The internal interface hides and shows the threads of every part.
    TsFwInternalApi internal;
    // One id comes back, for the one thread in the drawing.
    EXPECT_EQ(internal.setWorkFeatureVisibility(TsDb::kInvisible, 0, 0, 0, 1).size(), 1u);
    EXPECT_FALSE(DbRef<KlvxExternalThreadFeat>(thread.id(), TsDb::kForRead)->displayThreads());
    EXPECT_EQ(DbRef<TsFwThreadDisplay>(display, TsDb::kForRead)->visibility(), TsDb::kInvisible);
    internal.setWorkFeatureVisibility(TsDb::kVisible, 0, 0, 0, 1);
    EXPECT_TRUE(DbRef<KlvxExternalThreadFeat>(thread.id(), TsDb::kForRead)->displayThreads());
}

TEST(ThreadFeat, InterferenceTakesTheTappedHolesMajorDiameterOut)
{
    ThreadShaft g;
    // A tapped hole (major diameter 10) and a thread, known to the body by their tags.
    DbRef<TsFwParam> major;
    {
        DbRef<TsFwParamScope> scope(DbRef<TsFwPart>(g.part, TsDb::kForRead)->paramScope().id());
        std::string name;
        {
            // The name is asked for with the scope open for write. The inner block closes it again
            // before the parameter is made in that scope.
            DbRef<TsFwParamScope> sc(scope.id(), TsDb::kForWrite);
            name = sc->getNextName();
        }
        ASSERT_EQ(TsFwParam::make(major, name, scope, "10"), Fw::eOk);
    }
    TsFwHoleFeat::Sizes sizes;
    sizes.majorDia = major;
    // Made as a raw object: it is added to the database first, which gives it an id, and then
    // closed by hand. The tags below need only that id and the major diameter.
    auto* h = new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough,
                               DbRef<TsFwWorkPointSketch>(), 0, sizes, 1, 1);
    TsDbObjectId hole;
    ASSERT_EQ(g.db->addTsDbObject(hole, h), Tsrn::eOk);
    h->close();
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("0", "0"), thread), Fw::eOk);

    // A 40 x 40 x 20 block about the origin with a bore of radius 4.25 along z, and
    // apart from it a pin of radius 3.
    BODY* block = nullptr;
    BODY* bore = nullptr;
    BODY* pin = nullptr;
    ASSERT_TRUE(api_make_cuboid(40, 40, 20, block).ok());
    ASSERT_TRUE(make_frustum(20, 4.25, 4.25, 4.25, bore).ok());
    // The subtraction uses up the bore's body, and the pin is later taken into the block in the
    // same way, so only the block is left to delete at the end.
    ASSERT_TRUE(api_subtract(bore, block).ok());
    ASSERT_TRUE(make_frustum(10, 3, 3, 3, pin).ok());
    // The pin then spans x from 47 to 53 while the block ends at 20, so the two lumps do not
    // touch.
    ASSERT_TRUE(api_apply_transf(pin, translate_transf(vector(50, 0, 0))).ok());
    // Works the move into the pin's geometry and leaves it without a transform of its own before
    // it joins the block.
    ASSERT_TRUE(api_change_body_trans(pin, nullptr).ok());
    ASSERT_TRUE(api_combine_body(pin, block).ok());
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    int tagged = 0;
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        if (f->geometry()->equation().type() != cone_type)
            continue;
        const double r = static_cast<const cone&>(f->geometry()->equation()).base.major_axis.len();
        // Tells the two walls apart by radius, 4.25 or 3. Inside the loop this flag hides the body
        // pointer of the same name.
        const bool bore = std::fabs(r - 4.25) < 1e-6;
        // The bore's wall faces the axis, the pin's faces away from it.
        EXPECT_EQ(FwHole::isOutwardConicalFace(f), !bore) << r;
        const TsDbObjectId leaf = bore ? hole : thread.id();
        // The tag attaches itself to the face's surface, which owns it from then on, so there is
        // no delete here.
        new ATTRIB_STAG(f->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(leaf), 0);
        ++tagged;
    }
    ASSERT_EQ(tagged, 2);
    const double before = bodyVolume(block);
    // 32000 - 1134.90 + 282.74 = 31147.84: the block less its bore, plus the pin.
    EXPECT_NEAR(before, 40 * 40 * 20 - M_PI * 4.25 * 4.25 * 20 + M_PI * 9 * 10, 1e-6 * before);
    KlvxExternalThreadFeat::processThreadInterference(block);
    // Inside the major diameter over the bore's 20: pi (25 - 18.0625) 20 = 435.8960.
    EXPECT_NEAR(before - bodyVolume(block), M_PI * (25 - 4.25 * 4.25) * 20, 1e-6 * before);
    api_del_entity(block);
    // A null body must be accepted and left at that.
    KlvxExternalThreadFeat::processThreadInterference(nullptr);
}

TEST(ThreadTraits, SeriesWordIsReadWithoutOverrun)
{
    int n = 0;
    std::string series;
    EXPECT_TRUE(KlvxExternalThreadTraits::parsePitchSeries("20 UNC", n, series));
    EXPECT_EQ(n, 20);
    EXPECT_EQ(series, "UNC");
    EXPECT_FALSE(KlvxExternalThreadTraits::parsePitchSeries("20 ABCDEFGHIJKLMNOPQRSTUVWXYZ", n, series));
    EXPECT_FALSE(KlvxExternalThreadTraits::parsePitchSeries("UNC", n, series));
    // Read as the inch format reads it: a count, then a word.
    EXPECT_TRUE(KlvxExternalThreadTraits::parsePitchSeries("1.5", n, series));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(series, ".5");
    EXPECT_FALSE(KlvxExternalThreadTraits::parsePitchSeries("20", n, series));
    EXPECT_FALSE(KlvxExternalThreadTraits::parsePitchSeries("", n, series));
}

TEST(ThreadPitch, ReadsConvertsAndChecksPitchTexts)
{
    using Klvx::StandardThreads::CIPitch;
    // An inch text is a count with a series, a metric text a length; conversion is 25.4 divided by
    // either. 25.4 / 13 = 1.953846 is written with six digits as 1.95385. Towards inches the count
    // is cut, not rounded: 25.4 / 1.5 = 16.93 gives 16, and 25.4 / 150 = 0.17 gives 0. Reading and
    // validity are separate: 600 UNC reads and converts but is out of range.
    struct Case {
        const char* text;
        bool inch;
        bool reads;
        int count;
        double value;
        const char* converted;  // null: the text does not read
        int validation;
    } cases[] = {
        {"13 UNC", true, true, 13, 13, "1.95385", 0},
        {"1.5", false, true, 16, 1.5, "16", 0},
        {"600 UNC", true, true, 600, 600, "0.0423333", CIPitch::kCountOutOfRange},
        {"0", false, false, -1, -1, nullptr, CIPitch::kPitchOutOfRange},
        {"150", false, true, 0, 150, "0", CIPitch::kPitchOutOfRange},
        {"nan", false, false, -1, -1, nullptr, CIPitch::kPitchOutOfRange},
        {"UNC", true, false, -1, -1, nullptr, CIPitch::kCountOutOfRange},
        // A series word longer than the field holds is refused, not cut.
        {"20 ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, false, -1, -1, nullptr, CIPitch::kCountOutOfRange},
    };
    for (const Case& c : cases) {
        // Set to 0 for each row, so the -1 expected after a failed read has to come from the call
        // itself.
        int count = 0;
        double value = 0;
        std::string series;
        EXPECT_EQ(CIPitch::extractPitch(c.text, count, value, series, c.inch), c.reads) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        std::string text = c.text;
        EXPECT_EQ(CIPitch::convert(text, c.inch), c.converted != nullptr) << c.text;
        // A text that cannot be converted is left as it was.
        EXPECT_EQ(text, c.converted != nullptr ? c.converted : c.text);
        EXPECT_EQ(CIPitch::validate(c.text, c.inch), c.validation) << c.text;
    }
}

TEST(ThreadFeat, TheActivePartsAnnotationsListTheThreadWithItsHiddenState)
{
    ThreadShaft g;
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(g.traits("0", "15"), thread), Fw::eOk);
    FormwellComApi* api = FormwellComApi::mpFwComApi;
    ASSERT_NE(api, nullptr);
    const auto stateOf = [&](int flags) {
        TsDbObjectIdArray objects;
        std::vector<int> visibility;
        // An EXPECT, since the lambda returns a map and an ASSERT can only return nothing.
        EXPECT_EQ(api->listActivePartAnnotations(objects, visibility, flags), 0);
        EXPECT_EQ(objects.size(), visibility.size());
        std::map<TsDbObjectId, int> out;
        // The two arrays run side by side: entry i of the second is the state of object i in the
        // first.
        for (std::size_t i = 0; i < objects.size(); ++i)
            out[objects[i]] = visibility[i];
        EXPECT_FALSE(out.count(g.shaft)) << "an extrusion is listed by its display entities, not itself";
        return out;
    };
    std::map<TsDbObjectId, int> listed = stateOf(1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[thread.id()], 0);
    ASSERT_EQ(api->setThreadDisplayed(thread.id(), 1), 0);
    listed = stateOf(0);
    // Asked before the lookup below, as operator[] would add a missing key with state 0.
    ASSERT_TRUE(listed.count(thread.id()));
    EXPECT_EQ(listed[thread.id()], 1);
    {
        DbRef<KlvxExternalThreadFeat> t(thread.id(), TsDb::kForWrite);
        t->setSuppressedVisibility();
    }
    // Hidden and suppressed differ: a hidden thread is listed with state 1, a suppressed one is
    // not listed.
    EXPECT_FALSE(stateOf(0).count(thread.id())) << "a feature suppressed from view is left out";
}
