// The delete-feature and reorder commands on the active part: what goes with a
// deleted feature, the confirmation and its answers, the command data the
// user-interface module leaves, the failure path, the re-made base feature, and
// the refusals of the reorder's destination.
#include "ActivePartSupport.h"
#include "SolidPartSupport.h"

#include "app/FwDeleteFeature.h"
#include "app/FwFeatureReorderCommand.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwInternalApi.h"
#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "feature/work/TsFwDatumDisplay.h"
#include "feature/work/TsFwDatumPlane.h"
#include "select/FwTopologyPick.h"
#include "part/TsFwBase.h"
#include "part/TsFwStaticData.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/entity_list.h>
#include <qit/CI_SelectionSet.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/CommandData.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <gkr/topology.h>

#include <gkr/geometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// The blocks add their own volume to the plate: B0 is 6 by 6 by 10, so 360, and B3 is 10 by 10 by
// 10, so 1000. Expected volumes below are sums of these and kPlate.
constexpr double kB0 = 6.0 * 6.0 * 10.0;
constexpr double kB3 = 10.0 * 10.0 * 10.0;

// Plate, B0, B3 and a hole H through B3 that depends on it, computed.
struct DeletePart : ActivePart {
    // Maps the short test names to database ids. Helpers that use at() throw on a name that was
    // not added, while ids["X"] in a test would silently insert a null id.
    std::map<std::string, TsDbObjectId> ids;
    // The input queue and the command data are process-wide, so they are emptied first, or a
    // leftover from another test could answer a prompt here. The ordering is settled before the
    // update because H must compute after B3. The output is cleared last, so that said() holds
    // just what the test itself provokes.
    DeletePart()
    {
        TsRnInput::instance().clear();
        CommandData::cmdData().clearAll();
        const DbRef__TsFwPart pr(part);
        ids["B0"] = addFeature(new FwTestSolidFeature(pr, false, -15, -15, 6), "B0");
        ids["B3"] = addFeature(new FwTestSolidFeature(pr, false, 8, 8, 10), "B3");
        ids["H"] = addFeature(new FwTestSolidFeature(pr, true, 8, 8, 4), "H");
        EXPECT_EQ(connect(ids["H"], ids["B3"]), Fw::eOk);
        fixupOrdering();
        EXPECT_EQ(update(), Fw::eOk);
        TsRnOutput::instance().clear();
    }
    // Drops an answer or a command data item the test left unread, so that it can't reach the next
    // test.
    ~DeletePart()
    {
        TsRnInput::instance().clear();
        CommandData::cmdData().clearAll();
    }
    // Makes a fresh reference from the id, without opening the feature.
    DbRef__TsFwFeature ref(const char* name) { return DbRef__TsFwFeature(ids.at(name)); }
    bool gone(const char* name) const { return ids.at(name).isErased(); }
    // Runs the command inside a transaction of the drawing, as the host does.
    template <class F>
    void inCommand(F f)
    {
        TsMeTransactionMgr* tm = TsMeTransactionMgr::of(db);
        tm->openTransaction();
        // The depth is taken after the opening. If the command ends this transaction itself, the
        // depth differs afterwards and it is not closed a second time; if the command leaves the
        // depth alone, it is closed here.
        const int depth = tm->depth();
        f();
        if (tm->depth() == depth)
            tm->closeTransaction();
    }
    // All text printed since the constructor cleared the output, prompts included, so a search in
    // it can also prove that a question was not put.
    std::string said() const { return TsRnOutput::instance().text(); }
    // The feature the ordering chain puts right before this one (null when none).
    TsDbObjectId orderedBefore(const TsDbObjectId& feature) const
    {
        // Peeks at the dependency node without opening the feature. A feature can have
        // predecessors for other reasons than order, so edges that don't cast to the ordering
        // class are passed over; a missing node and a missing ordering edge both give a null id.
        const TsMeDGrNode* n = tsmePeekNode(feature);
        if (n != nullptr)
            for (const TsMeDGrConnection& c : n->predecessorConnections())
                if (TsFwDepEdgeFeatureOrdering::cast(tsmePeekObject(c.edge)) != nullptr)
                    return c.node;
        return TsDbObjectId();
    }
    // The names of the part's features other than the base, in list order.
    std::string order() const
    {
        // Names come from the ids map and not from the feature itself, so a feature the map
        // doesn't hold, such as the base, leaves no trace in the result. Names are joined by
        // single spaces, as in "B3 H B0".
        std::string out;
        for (const TsDbObjectId& id : features()) {
            const auto* f = TsFwFeature::cast(tsmePeekObject(id));
            if (f != nullptr && *f->name() != 0 && ids.count("B0") != 0)
                for (const auto& [name, fid] : ids)
                    if (fid == id)
                        out += std::string(out.empty() ? "" : " ") + name;
        }
        return out;
    }
};

} // namespace

TEST(DeleteFeature, TheAnswerDecidesAndADeclinedDeleteChangesNothing)
{
    const struct {
        const char* name;
        const char* answer;
        bool deleted;
    } cases[] = {
        {"yes", "Yes", true},
        {"empty answer takes the default", "", true},
        {"no", "No", false},
        {"cancel", "^C", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh part for each case, since a confirmed delete destroys the features the next case
        // would need.
        DeletePart p;
        // Taken with B0, B3 and the hole in place; a declined delete must give exactly this volume
        // again.
        const double before = volumeOf(p.body());
        // The answer has to be queued before the command runs, because the command reads it while
        // it is running.
        TsRnInput::instance().push(c.answer);
        p.inCommand([&] { onDeleteFeat(p.ref("B3"), 1); });
        EXPECT_NE(p.said().find("Highlighted features will be deleted."), std::string::npos);
        EXPECT_EQ(p.gone("B3"), c.deleted);
        EXPECT_EQ(p.gone("H"), c.deleted) << "the hole depends on B3";
        EXPECT_FALSE(p.gone("B0"));
        // With the hole gone as well, the plate is whole again, so a confirmed delete leaves
        // kPlate + 360. Had H survived without B3, the volume would be smaller by the hole in the
        // plate.
        EXPECT_NEAR(volumeOf(p.body()), c.deleted ? kPlate + kB0 : before, 1e-6);
        // An empty queue shows that the command really read the answer and did not decide without
        // it.
        EXPECT_TRUE(TsRnInput::instance().empty());
    }
}

TEST(DeleteFeature, CommandDataNamesTheFeatureAndTheQuietCallAsksNothing)
{
    DeletePart p;
    // The command data names B0 while the argument names B3, so whichever feature disappears tells
    // which of the two the command obeyed.
    CommandData::cmdData().addObjectId("KVDELFEAT", p.ids["B0"]);
    p.inCommand([&] { onDeleteFeat(p.ref("B3"), 0); });
    EXPECT_TRUE(p.gone("B0")) << "the command data replaces the argument";
    EXPECT_FALSE(p.gone("B3"));
    EXPECT_EQ(p.said().find("Continue?"), std::string::npos);
    // B3 and H stay. The hole has radius 2 and runs through 20 of material, 10 in the plate and 10
    // in B3, so it takes away 4 * 20 * pi, about 251.3, and the part keeps kPlate + 748.7. The
    // tolerance is wider than for the plain blocks because a round face is involved.
    EXPECT_NEAR(volumeOf(p.body()), kPlate + kB3 - kPi * 4 * 20, 1e-3);
}

TEST(DeleteFeature, AfterAFailedUpdateTheFailedFeaturesGoWithoutAsking)
{
    DeletePart p;
    p.with<FwTestSolidFeature>(p.ids["B3"], [](FwTestSolidFeature* f) {
        f->setSize(-1); // the kernel refuses a block of negative size
        f->setFeatureEdited(true);
    });
    // H is queued too, so that the update reaches the hole that depends on the broken block.
    p.with(p.ids["H"], [](TsFwFeature* x) { x->queueForUpdate(); });
    p.update(); // the update reports failures through the nodes
    // The rest of the test means nothing unless B3 is really marked as failed, hence the assertion
    // that stops here.
    ASSERT_TRUE(p.peek(p.ids["B3"])->computeFailed());
    // No feature is given, which makes the command work on the failed ones. The second argument is
    // the same 1 that leads to a question in the first test, yet no answer is queued and none may
    // be asked for.
    p.inCommand([&] { onDeleteFeat(DbRef<TsFwFeature>(), 1); });
    EXPECT_TRUE(p.gone("B3"));
    EXPECT_TRUE(p.gone("H"));
    EXPECT_FALSE(p.gone("B0"));
    EXPECT_EQ(p.said().find("Continue?"), std::string::npos);
    // With the failed features gone, the part must compute again without an error, and B0 on the
    // plate is what remains.
    EXPECT_EQ(p.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(p.body()), kPlate + kB0, 1e-6);
}

TEST(DeleteFeature, APartThatLostItsBaseFeatureGetsANewOne)
{
    DeletePart p;
    TsDbObjectId oldBase;
    {
        // The part is opened in a scope of its own, so that it is closed again before the command
        // needs to change it.
        DbRef<TsFwPart> part(p.part, TsDb::kForRead);
        ASSERT_TRUE(part.isOpen());
        oldBase = part->base().id();
    }
    ASSERT_FALSE(oldBase.isNull());
    // The base is deleted with the quiet call, so no answer is queued.
    p.inCommand([&] { onDeleteFeat(DbRef<TsFwFeature>(oldBase), 0); });
    EXPECT_TRUE(oldBase.isErased());
    EXPECT_TRUE(p.gone("B0")) << "everything stood on the base";
    // Opened anew after the command, because the base reference read before names the erased
    // feature.
    DbRef<TsFwPart> part(p.part, TsDb::kForRead);
    ASSERT_TRUE(part.isOpen());
    EXPECT_FALSE(part->base().isNull());
    // A non-null base alone would not do: the part could still be holding the id of the erased
    // one.
    EXPECT_NE(part->base().id(), oldBase);
}

// The paths that erase without the delete command go through the manager's
// shared erase step too: the feature after the erased one keeps its link in
// the ordering chain, so a later full update still computes it after the body.
TEST(DeleteFeature, EveryErasingPathKeepsTheOrderingChainOfWhatIsLeft)
{
    const struct {
        const char* name;
        // Selects the path: true breaks B0 and lets the internal update erase it, false erases a
        // healthy B0 through the internal interface.
        bool eraseFailed;
    } cases[] = {
        {"the internal interface erases a feature", false},
        {"the internal update erases the failed ones", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeletePart p;
        if (c.eraseFailed) {
            p.with<FwTestSolidFeature>(p.ids["B0"], [](FwTestSolidFeature* f) {
                // Same trick as in the failed update test: a negative size makes the block fail,
                // and the edited flag makes the update compute it.
                f->setSize(-1);
                f->setFeatureEdited(true);
            });
            p.inCommand([] { EXPECT_EQ(FwUpdateCommands::internalUpdate(false, 1, 0, true), 0); });
        } else {
            TsFwInternalApi api;
            // The erase is followed by a separate update here, since the volume checked below is
            // that of the recomputed body. On the other path the internal update does both.
            EXPECT_EQ(api.eraseNodes(p.db, {p.ids["B0"]}), 0);
            EXPECT_EQ(p.update(), Fw::eOk);
        }
        ASSERT_TRUE(p.gone("B0"));
        ASSERT_FALSE(p.gone("B3"));
        TsDbObjectId base;
        {
            DbRef<TsFwPart> part(p.part, TsDb::kForRead);
            ASSERT_TRUE(part.isOpen());
            // Read after the erase, so that the comparison uses the base the part has now.
            base = part->base().id();
        }
        // The chain ran base, B0, B3, H. Taking B0 out must join its two neighbours, which leaves
        // base, B3, H; without that join B3 would have no ordering predecessor.
        EXPECT_EQ(p.orderedBefore(p.ids["B3"]), base) << "B3 follows the base, as B0 did";
        // The plate and B3 less the hole through both: kPlate + 1000 - 80 * pi, about kPlate +
        // 748.7.
        const double left = kPlate + kB3 - kPi * 4 * 20;
        EXPECT_NEAR(volumeOf(p.body()), left, 1e-3);
        // The first volume check could pass on a body that was merely updated in part. A full
        // update computes from the start and so depends on the order of the chain.
        p.inCommand([] { EXPECT_EQ(FwUpdateCommands::internalUpdate(true, 1, 0, false), 0); });
        EXPECT_NEAR(volumeOf(p.body()), left, 1e-3) << "a full update computes B3 after the plate";
    }
}

TEST(ReorderCommand, BothCommandDataItemsMoveAtOnceAndOneItemAsksForBoth)
{
    DeletePart p;
    // The order of the two items matters: the first is the feature to move, the second the
    // destination.
    CommandData::cmdData().addObjectId("KVREORDFEAT", p.ids["H"]);
    CommandData::cmdData().addObjectId("KVREORDFEAT", p.ids["B0"]);
    p.inCommand([] { onFeatureReorder(); });
    // The list began as B0 B3 H. H has to go before B0 but cannot precede its own input, so B3
    // moves along and stays in front of H.
    EXPECT_EQ(p.order(), "B3 H B0") << "H took its input B3 in front of B0";
    EXPECT_TRUE(TsRnOutput::instance().text().find("Select feature to reorder") == std::string::npos);
    // An item left behind would be taken for the first of two by the next call, which is given a
    // single one below.
    EXPECT_FALSE(CommandData::cmdData().has("KVREORDFEAT")) << "taken";

    // One item: the command asks; nothing picked ends it with nothing moved.
    CommandData::cmdData().addObjectId("KVREORDFEAT", p.ids["B0"]);
    const std::string before = p.order();
    // An empty answer stands for picking nothing.
    TsRnInput::instance().push("");
    p.inCommand([] { onFeatureReorder(); });
    // The output was not cleared between the two calls, but the check above found no prompt after
    // the first one, so this prompt belongs to the second.
    EXPECT_NE(TsRnOutput::instance().text().find("Select feature to reorder"), std::string::npos);
    EXPECT_EQ(p.order(), before);
}

TEST(ReorderCommand, TheDestinationFieldRefusesItselfAndImpossibleTargets)
{
    DeletePart p;
    // The feature to move is passed through the static data of the current document, not as an
    // argument, so the selection field finds it there.
    TsFwStaticData& data = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData();
    TsFwReorderSelectionSet destination(1, "dest", "selDestFeat");
    const struct {
        const char* name;
        const char* move;
        const char* target;
        bool kept;
    } cases[] = {
        {"the same feature", "B3", "B3", false},
        {"behind its own dependant", "B3", "H", false},
        {"a free destination", "B0", "B3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the field is entered and before the verify, which compares the target with
        // this feature. One part serves all cases because a verify moves nothing.
        data.setFeatToReorder(p.ids[c.move]);
        EXPECT_EQ(destination.goingToNextCB(), 1);
        // Forgets the refusals of the case before, so that the message count below belongs to this
        // case alone.
        destination.resetFilterStats();
        // The verify of a selection that names the target feature directly.
        std::unique_ptr<CI_Selection> sel(destination.newSelection(nullptr));
        DbRef<TsFwFeature> target(p.ids[c.target]);
        // B3 can't go behind H because H depends on it, whereas nothing ties B0 to B3, so that
        // move is accepted.
        EXPECT_EQ(FwReorder::verifyFeature(destination, *sel, target), c.kept ? 1 : 0);
        std::vector<std::string> messages;
        destination.getFilterMessages(messages, 1);
        // A refusal must leave exactly one message and an accepted target none.
        EXPECT_EQ(messages.size(), c.kept ? 0u : 1u);
        if (!c.kept)
            EXPECT_EQ(messages.front(), TsFwAppl::getMessage(1002));
    }
}

namespace {
// A work plane of the tests, placed at z = 3; it computes nothing.
class FwTestPickPlane : public TsFwDatumPlane {
    TSRX_DECLARE_MEMBERS(FwTestPickPlane);
    using TsFwDatumPlane::TsFwDatumPlane;
    // Reports success without touching the body, so the plane never adds to the volume or fails an
    // update.
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
    // The origin at z = 3 is off the plane z = 0 of the pick points, so a pick that was really
    // projected onto this plane can be told from one that was not.
    bool placedPlane(plane& out) const override
    {
        out = plane(position(0, 0, 3), unit_vector(0, 0, 1));
        return true;
    }
};
} // namespace
TSRX_DXF_DEFINE_MEMBERS(FwTestPickPlane, TsFwDatumPlane, 25, 0, 0, "FWTESTPICKPLANE", "FwFeaturePartTests");

namespace {
// Adds to the part a work plane with its display in model space, and a line that belongs to no
// feature, so that each kind of pick has something to hit.
struct PickPart : DeletePart {
    TsDbObjectId plane, display, line;
    double topZ = 0;
    PickPart()
    {
        // A function-local static runs once in the process, although this fixture is built anew
        // for each case. The class must be known and the hierarchy rebuilt before a plane is added
        // to the database.
        static const bool registered = (FwTestPickPlane::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        // The plane stays open until line-by-line setup of its display is done: the display needs
        // the id of the plane, and the plane is then told the id of the display.
        auto* f = new FwTestPickPlane(DbRef__TsFwPart(part), 1, 0);
        EXPECT_EQ(f->addToDatabase(TsMeDatabaseContext(db, db->namedObjectsDictionaryId()), plane), Tsrn::eOk);
        f->setName("WorkPlane1");
        auto* d = new TsFwDatumDisplay(DbRef__TsFwFeature(plane), 1);
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(ms->appendTsDbEntity(display, d), Tsrn::eOk);
        d->close();
        // Placed well away from the part, so the line can't be mistaken for a pick of the part.
        auto* l = new TsDbLine(TsGePoint3d(100, 100, 0), TsGePoint3d(110, 100, 0));
        EXPECT_EQ(ms->appendTsDbEntity(line, l), Tsrn::eOk);
        l->close();
        ms->close();
        f->setDatumDisplay(DbRef<TsFwFeatureDisplay>(display));
        f->close();
        const box bx = get_body_box(body());
        // The top of the body's box would be the top of the blocks, so the plate's top is counted
        // up from the bottom by its thickness of 10.
        topZ = bx.low().z() + 10; // the plate's top; the blocks stand on it
    }
    // A pick with a point and no records, as when nothing was hit directly; the picker has to look
    // for a face under the point.
    static TsFwPickList over(double x, double y)
    {
        TsFwPickList picks;
        picks.pickPoint = TsGePoint3d(x, y, 0);
        return picks;
    }
    // A pick that names an entity and leaves the point as it was constructed.
    static TsFwPickList of(const TsDbObjectId& entity)
    {
        TsFwPickList picks;
        TsFwPickInfo record;
        record.entity = entity;
        picks.records.push_back(record);
        return picks;
    }
};
} // namespace

TEST(FeaturePickStages, EachKindOfPickEndsInItsStage)
{
    const TsRxClassTsMePtrArray planes{TsFwDatumPlane::desc()};
    struct Case {
        const char* name;
        int list; // 0 over the plate, 1 beside the part, 2 the work plane's display, 3 a line
        bool excludePlanes;
        bool messages;
        Fw::Status status;
        const char* said;
        const char* picked;
    };
    const Case cases[] = {
        {"over the plate: the face under the point", 0, false, true, Fw::eOk, "", "Base1"},
        {"beside the part", 1, false, true, Fw::eGenericError, "Feature not found.", nullptr},
        {"beside the part, messages off", 1, false, false, Fw::eGenericError, "", nullptr},
        {"a work plane's display", 2, false, true, Fw::eOk, "", "WorkPlane1"},
        {"a line", 3, false, true, Fw::eGenericError, "Invalid selection. Keep trying.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickPart p;
        FACE* face = nullptr;
        // A starting value that none of the expected results has in x, y or z, so a point that was
        // never written would be noticed.
        TsGePoint3d point(7, 7, 7);
        TsFwPickOwnerFeature picker(1, 0, 1, nullptr, c.excludePlanes ? &planes : nullptr, &face, &point);
        picker.setOutputMessages(c.messages ? 1 : 0);
        const TsFwPickList lists[] = {PickPart::over(-5, 5), PickPart::over(500, 500), PickPart::of(p.display),
                                      PickPart::of(p.line)};
        EXPECT_EQ(picker.getFeatureFromPick(lists[c.list]), c.status);
        if (*c.said != 0)
            EXPECT_NE(p.said().find(c.said), std::string::npos) << p.said();
        else
            EXPECT_EQ(p.said(), "");
        // On failure the picker must hold no feature, and there is nothing further to look at.
        if (c.picked == nullptr) {
            EXPECT_TRUE(picker.isNull());
            continue;
        }
        ASSERT_FALSE(picker.isNull());
        EXPECT_STREQ(TsFwFeature::cast(tsmePeekObject(picker.pickedFeature().id()))->name(), c.picked);
        EXPECT_EQ(picker.partInstance().part().id(), p.part);
        // The pick at (-5, 5) is clear of both blocks, so the view ray straight down meets the top
        // of the plate. X and y stay, and z goes from 0 to topZ.
        if (c.list == 0) {
            ASSERT_NE(face, nullptr);
            EXPECT_NEAR(point.x, -5, 1e-6);
            EXPECT_NEAR(point.y, 5, 1e-6);
            EXPECT_NEAR(point.z, p.topZ, 1e-6) << "the point lies on the face hit";
        } else {
            EXPECT_EQ(face, nullptr) << "a work feature has no face";
            EXPECT_NEAR(point.z, 3, 1e-9) << "the point lies on the work plane";
        }
    }
}

TEST(FeaturePickStages, APointBesideAFaceSnapsOntoItsBoundary)
{
    PickPart p;
    const box bx = get_body_box(p.body());
    FACE* top = nullptr;
    ENTITY_LIST faces;
    // The point (-5, 5) is over the open plate, which gives the top face to work with.
    ASSERT_EQ(getFacesUnderCursor(faces, TsFwPartInstance(DbRef<TsFwPart>(p.part)), 255, TsGePoint3d(-5, 5, 0)), Fw::eOk);
    top = static_cast<FACE*>(faces[0]);
    const double h = getPickBoxSize();
    ASSERT_GT(h, 0);
    TsGePoint3d out;
    // Just outside the corner, within the pick box.
    const double x = bx.high().x() + h * 0.5, y = bx.high().y() + h * 0.5;
    ASSERT_EQ(TsFwPickFeature::getFacePickPoint(top, TsGePoint3d(x, y, 0), out, TsGeMatrix3d(), 1), Fw::eOk);
    // The first shifted ray, (x - h, y - h), lands on the face by the corner.
    EXPECT_NEAR(out.x, bx.high().x() - h * 0.5, 1e-6);
    EXPECT_NEAR(out.y, bx.high().y() - h * 0.5, 1e-6);
    EXPECT_NEAR(out.z, p.topZ, 1e-6);
    // The same point with the last argument 0 gets no shifted rays and has to report the miss.
    EXPECT_EQ(TsFwPickFeature::getFacePickPoint(top, TsGePoint3d(x, y, 0), out, TsGeMatrix3d(), 0),
              FwSelect::kNoPointOnFace)
        << "without a retry a miss is a miss";
}

namespace {
// Whether the view ray through (x, y, 0) along (1, 0, -1) hits the body.
bool rayHits(BODY* body, double x, double y)
{
    std::vector<ray_hit> hits;
    const unit_vector d = normalise(vector(1, 0, -1));
    // The start is moved 100 back along the ray, so that the body lies ahead of it. A failed ray
    // test counts as no hit.
    if (!api_ray_test_body(position(x, y, 0) - 100 * d, d, 0.001, 0, body, hits).ok())
        return false;
    // Hits on edges or vertices don't count, since the search below wants points that are clearly
    // inside a face.
    return std::any_of(hits.begin(), hits.end(), [](const ray_hit& h) { return dynamic_cast<FACE*>(h.entity); });
}
} // namespace

// A mirrored part shows a reflected copy of its model body: picks name what
// the user sees and the features are found on the model body behind it.
TEST(FeaturePickStages, AMirroredPartIsPickedWhereItIsShown)
{
    PickPart p;
    {
        // The part is closed at the end of this scope, before it is opened again for reading.
        DbRef<TsFwPart> part(p.part, TsDb::kForWrite);
        part->setMirrored(true);
    }
    BODY* model = nullptr;
    BODY* shown = nullptr;
    {
        DbRef<TsFwPart> part(p.part, TsDb::kForRead);
        model = part->physicalBody();
        shown = static_cast<BODY*>(part->body());
    }
    // If both were the same body, the checks of the owner further down would prove nothing.
    ASSERT_NE(model, shown);
    const box mb = get_body_box(model), sb = get_body_box(shown);
    ASSERT_NEAR(sb.low().z(), -mb.high().z(), 1e-9) << "reflected in z = 0";
    // An oblique view: a point where the ray hits the shown body and misses
    // the model body (the kernel's own ray test decides).
    double x = 0, y = 0;
    bool found = false;
    // The ray moves in x as much as it falls in z: through (x, y, 0) it is at x + 10 when z is
    // -10. The shown body can therefore be hit from well outside its own x range, hence the 40 on
    // both sides. The odd starts of 40.3 and 0.3 keep the samples off edges at whole numbers.
    for (double c = mb.low().x() - 40.3; c <= mb.high().x() + 40 && !found; c += 0.5)
        for (double r = mb.low().y() + 0.3; r < mb.high().y() && !found; r += 0.5)
            if (rayHits(shown, c, r) && !rayHits(model, c, r)) {
                x = c;
                y = r;
                found = true;
            }
    ASSERT_TRUE(found);
    // VIEWDIR points from the scene to the eye, so (-1, 0, 1) is the view whose rays run along (1,
    // 0, -1), the direction used in rayHits.
    TsRnSysVars::instance().setInternal("VIEWDIR", TsRnVarValue::ofPoint(-1, 0, 1));
    // Restores the plan view in a destructor, because a failing ASSERT returns from the test early
    // and the variable would otherwise stay changed for later tests.
    struct ViewBack {
        ~ViewBack() { TsRnSysVars::instance().setInternal("VIEWDIR", TsRnVarValue::ofPoint(0, 0, 1)); }
    } back;

    ENTITY_LIST under;
    ASSERT_EQ(getFacesUnderCursor(under, TsFwPartInstance(DbRef<TsFwPart>(p.part)), 255, TsGePoint3d(x, y, 0)),
              Fw::eOk);
    // A face belongs to one of two bodies of the same shape, so its owner is what tells them
    // apart.
    ENTITY* owner = nullptr;
    ASSERT_TRUE(api_get_owner(under[0], owner).ok());
    EXPECT_EQ(owner, shown) << "the faces under the cursor are the ones shown";

    {
        SCOPED_TRACE("a pick over the shown body");
        FACE* face = nullptr;
        TsGePoint3d point;
        TsFwPickOwnerFeature picker(1, 0, 1, nullptr, nullptr, &face, &point);
        ASSERT_EQ(picker.getFeatureFromPick(PickPart::over(x, y)), Fw::eOk) << p.said();
        EXPECT_FALSE(picker.isNull());
        ASSERT_NE(face, nullptr);
        ASSERT_TRUE(api_get_owner(face, owner).ok());
        EXPECT_EQ(owner, shown);
        point_containment where = point_unknown;
        ASSERT_TRUE(api_point_in_body(position(point.x, point.y, point.z), shown, where).ok());
        // The search made sure that this ray misses the model body, so a boundary point here comes
        // from the shown one.
        EXPECT_EQ(where, point_boundary) << "the point lies on the shown body";
    }
    {
        SCOPED_TRACE("an edge of the shown body picked by its marker");
        const std::vector<ENTITY*>& edges = shown->entities(GK_EDGE);
        ASSERT_FALSE(edges.empty());
        TsFwPickList picks = PickPart::of(p.part);
        // Markers count from 1, so marker 1 is edges[0], which is the edge compared below.
        picks.records[0].marker = 1;
        picks.pickPoint = TsGePoint3d(x, y, 0);
        FACE* face = nullptr;
        TsGePoint3d point;
        TsFwPickOwnerFeature picker(1, 0, 1, nullptr, nullptr, &face, &point);
        ASSERT_EQ(picker.getFeatureFromPick(picks), Fw::eOk) << p.said();
        EXPECT_FALSE(picker.isNull());
        ASSERT_NE(face, nullptr);
        ASSERT_TRUE(api_get_owner(face, owner).ok());
        EXPECT_EQ(owner, shown) << "the face handed back is the one shown";
        FACE *f1 = nullptr, *f2 = nullptr;
        // An edge lies between two faces and the pick may hand back either, so both are accepted.
        edge_manifold_faces(static_cast<EDGE*>(edges[0]), f1, f2);
        EXPECT_TRUE(face == f1 || face == f2) << "a face of the picked edge";
    }
}
