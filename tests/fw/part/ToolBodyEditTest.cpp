// Tool bodies of combines opened for editing in place: the stack of opened
// combines, the target part an update stops after, the parts leaving the stack
// as their nodes are computed, and the state's record.
#include "UpdateTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateToolBodyEdited.h"
#include "depmgr/TsFwDepMgrStateTranslateParts.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/src/FwCombineLinks.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// Combine node -> the part whose body it combines.
std::map<TsDbObjectId, TsDbObjectId> gToolParts;

// Answers which part a combine uses by looking it up in gToolParts. The fixture installs it as
// FwCombineLinks::toolBodyInst, so that plain blocks can act as combines here. For a node outside
// the map it returns false and leaves out untouched; the int argument is ignored.
bool toolBodyOf(const TsDbObjectId& boolean, int, TsFwPartInstance& out)
{
    auto it = gToolParts.find(boolean);
    if (it == gToolParts.end())
        return false;
    out = TsFwPartInstance(DbRef__TsFwPart(it->second));
    return true;
}

// Base part p0 combines p1 (through b1), p1 combines p2 (b2), p2 combines p3
// (b3); n0..n3 are further nodes of p0..p3. The three tool bodies are opened
// one inside the other.
struct ToolBodyFixture : UpdateFixture {
    TsDbObjectId p[4], b[4], n[4];

    ToolBodyFixture()
    {
        FwCombineLinks::toolBodyInst = &toolBodyOf;
        for (int i = 0; i < 4; ++i) {
            // The tests read these letters in the compute order: n0 to n3 are a to d, and b1 to b3
            // are f to h. The letter e does not occur, since p0 is no one's tool body and b[0]
            // stays null.
            n[i] = addBlock(std::string(1, static_cast<char>('a' + i)));
            if (i > 0)
                b[i] = addBlock(std::string(1, static_cast<char>('e' + i)));
        }
        for (int i = 0; i < 4; ++i)
            p[i] = otherPart(i > 0 ? std::vector<TsDbObjectId>{n[i], b[i]} : std::vector<TsDbObjectId>{n[i]});
        // A combine belongs to the part that uses the body, not to the part the body comes from:
        // b3 lies in p2 and brings in p3. This is why finishing p2's nodes, and not p3's, closes
        // b3.
        withNode(b[1], [&](TsFwDepNode* x) { static_cast<BlockNode*>(x)->partId = p[0]; });
        withNode(b[2], [&](TsFwDepNode* x) { static_cast<BlockNode*>(x)->partId = p[1]; });
        withNode(b[3], [&](TsFwDepNode* x) { static_cast<BlockNode*>(x)->partId = p[2]; });
        gToolParts = {{b[1], p[1]}, {b[2], p[2]}, {b[3], p[3]}};
        settle();
        // A new drawing has no valid active part yet; tool bodies open in a stable model.
        withMgr([](TsFwDepMgr* m) { m->removePartInstInvalid(); });
    }
    ~ToolBodyFixture()
    {
        // The hook and the map are globals that outlive the fixture, so both are reset here;
        // otherwise the next test would still see this one's combines.
        FwCombineLinks::toolBodyInst = nullptr;
        gToolParts.clear();
    }
    // Opens b1, b2 and b3 in that order, with p0 as the base instance, so b3 and its tool part p3
    // end on top. An ASSERT inside the lambda leaves the lambda alone, not the test.
    void openAll()
    {
        withMgr([&](TsFwDepMgr* m) {
            for (int i = 1; i < 4; ++i)
                ASSERT_EQ(m->addParametricBoolean(DbRef<TsFwFeature>(b[i]), TsFwFeatureId(),
                                                  TsFwPartInstance(DbRef__TsFwPart(p[0]))),
                          Fw::eOk);
        });
        ASSERT_NE(toolBodyState(), nullptr);
    }
    // Gives null when the outermost state is not the tool body one, which is how the tests see
    // that the edit has ended. Fetch it again after an update or a state change instead of keeping
    // the pointer.
    TsFwDepMgrStateToolBodyEdited* toolBodyState() const
    {
        return dynamic_cast<TsFwDepMgrStateToolBodyEdited*>(peekMgr()->currentState());
    }
    std::vector<TsDbObjectId> prioritized() const
    {
        TsFwPartTsMeDbRefSet parts;
        peekMgr()->currentState()->prioritizedParts(parts);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < parts.length(); ++i)
            out.push_back(parts[i].id());
        return out;
    }
    void queue(const std::vector<TsDbObjectId>& nodes)
    {
        withMgr([&](TsFwDepMgr* m) { m->setChangedNodes(refs(nodes)); });
    }
};

} // namespace

TEST(ToolBodyEdit, TheStackNamesTheTargetPartFromTheTop)
{
    ToolBodyFixture f;
    f.openAll();
    const TsFwDepMgr* m = f.peekMgr();
    ASSERT_NE(f.toolBodyState(), nullptr);
    EXPECT_EQ(m->nbrEditedToolBodies(), 3);
    EXPECT_EQ(m->lastStackedToolBody().id(), f.p[3]);
    EXPECT_EQ(m->modelStateForCommands(), FwModelState::ToolBodyEdited);
    EXPECT_EQ(f.toolBodyState()->stack().length(), 3);
    // Tool parts compute before the parts that combine them.
    const std::vector<TsDbObjectId> order = f.prioritized();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<TsDbObjectId>(order.begin(), order.begin() + 4),
              (std::vector<TsDbObjectId>{f.p[3], f.p[2], f.p[1], f.p[0]}));

    struct {
        long k;
        Fw::Status status;
        TsDbObjectId target;
    } cases[] = {{3, Fw::eOk, f.p[0]}, {1, Fw::eOk, f.p[2]}, {0, Fw::eOk, f.p[3]},
                 {4, Fw::eGenericError, f.p[3]}, {-1, Fw::eGenericError, f.p[3]}};
    // The number counts down from the top of the stack: 0 is p3, 1 is p2, and 3, the stack's
    // length, is the base part p0. Values outside 0 to 3 are refused and keep the last target. The
    // case with 0 runs just before them, so both still read p3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        f.withMgr([&](TsFwDepMgr* mgr) { EXPECT_EQ(mgr->setTargetActivePart(c.k), c.status); });
        EXPECT_EQ(f.toolBodyState()->targetActivePart().id(), c.target);
    }
}

TEST(ToolBodyEdit, AnUpdateStopsAfterTheTargetPartsLastNode)
{
    ToolBodyFixture f;
    f.openAll();
    // Positions in this queue are 0 n3, 1 b3, 2 n2, 3 b2, 4 n1 and 5 n0. For target p2 the last
    // own node is n2 at 2, because b2 at 3 already belongs to p1; for p0 it is n0 at 5.
    f.queue({f.n[3], f.b[3], f.n[2], f.b[2], f.n[1], f.n[0]});
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->setTargetActivePart(1), Fw::eOk); });
    EXPECT_EQ(f.toolBodyState()->lastIndexToCompute(), 2); // n2, the last node of p2
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->setTargetActivePart(3), Fw::eOk); });
    EXPECT_EQ(f.toolBodyState()->lastIndexToCompute(), 5);

    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->setTargetActivePart(2), Fw::eOk); }); // p1
    ASSERT_EQ(f.update(), Fw::eOk);
    // Target p1 ends with n1 at index 4, so five nodes compute and n0 is left. b3 and b2 leave the
    // stack because p2 and p1 have nothing waiting any more; b1 stays because its part p0 still
    // has n0.
    EXPECT_EQ(f.order, (std::vector<std::string>{"d", "h", "c", "g", "b"}));
    // The base part's node waits; the tool bodies whose parts are done left the stack.
    ASSERT_EQ(f.peekMgr()->nbrChangedNodes(), 1);
    EXPECT_EQ(f.peekMgr()->changedNodes()[0].id(), f.n[0]);
    ASSERT_NE(f.toolBodyState(), nullptr);
    EXPECT_EQ(f.peekMgr()->nbrEditedToolBodies(), 1);
}

TEST(ToolBodyEdit, CleaningPopsFinishedToolBodiesAndEndsTheEditAtTheBasePart)
{
    ToolBodyFixture f;
    f.openAll();
    f.queue({f.n[3], f.n[2], f.n[1], f.n[0]});
    // After n3 the combine of p2 still waits for n2; each later node ends one tool body.
    const long left[] = {3, 2, 1};
    // left[3 - i] is the number of open tool bodies after n[i] is cleaned: for i = 2 it is left[1]
    // = 2. Cleaning n0 comes after the loop because it closes b1, the last one, and with it the
    // decorator goes, so there is no state left to ask.
    for (int i = 3; i >= 1; --i) {
        SCOPED_TRACE(i);
        f.withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->cleanDepNode(DbRef__TsFwDepNode(f.n[i])), Fw::eOk); });
        ASSERT_NE(f.toolBodyState(), nullptr);
        EXPECT_EQ(f.peekMgr()->nbrEditedToolBodies(), left[3 - i]);
    }
    f.withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->cleanDepNode(DbRef__TsFwDepNode(f.n[0])), Fw::eOk); });
    EXPECT_EQ(f.toolBodyState(), nullptr);
    EXPECT_EQ(f.peekMgr()->hasToolBodyEditedDecorator(), 0);
    EXPECT_EQ(f.state(), FwModelState::Stable);
}

TEST(ToolBodyEdit, ANodeOfAPartOutsideThePriorityIsRefused)
{
    ToolBodyFixture f;
    f.openAll();
    const TsDbObjectId stray = f.addBlock("z");
    f.withNode(stray, [&](TsFwDepNode* x) { static_cast<BlockNode*>(x)->partId = f.n[0]; }); // not a part
    f.queue({f.n[3], stray});
    // n3 itself belongs to p3, yet cleaning it fails, because the queue also holds stray, whose
    // partId is not a part in the priority order. The call goes to the state directly, and the
    // refusal must not pop a tool body.
    f.withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(m->currentState()->cleanDepNode(DbRef__TsFwDepNode(f.n[3])), Fw::eGenericError);
    });
    EXPECT_EQ(f.peekMgr()->nbrEditedToolBodies(), 3);
}

TEST(ToolBodyEdit, TransitionsGoThroughTheWrappedStateAndUpdatesEndTheEdit)
{
    ToolBodyFixture f;
    f.openAll();
    const DbRef__TsFwDepMgr ref(f.mgr);
    f.withMgr([&](TsFwDepMgr* m) {
        // Not in the decorator's row: refused, yet answered 0 with the chain kept.
        EXPECT_EQ(m->changeState(new TsFwDepMgrStateTranslateParts(ref)), Fw::eOk);
        EXPECT_EQ(m->currentState()->type(), FwModelState::ToolBodyEdited);
        EXPECT_EQ(m->currentState()->nextState()->type(), FwModelState::Stable);
        // Edited is taken up by the state under the decorator: commands now see Edited, while the
        // three tool bodies stay open.
        EXPECT_EQ(m->changeState(new TsFwDepMgrStateEdited(ref)), Fw::eOk);
        EXPECT_EQ(m->modelStateForCommands(), FwModelState::Edited);
        EXPECT_EQ(m->nbrEditedToolBodies(), 3);
        // An update-only state ends the edit.
        EXPECT_EQ(m->changeState(new TsFwDepMgrStateUpdateOnly(ref)), Fw::eOk);
        EXPECT_EQ(m->hasToolBodyEditedDecorator(), 0);
        EXPECT_EQ(m->modelState(), FwModelState::UpdateOnly);
        // Only Stable (among the plain states here) lets a tool body open.
        auto* edit = new TsFwDepMgrStateToolBodyEdited(ref);
        // The manager is in UpdateOnly by now, so opening is refused. After a refusal the new
        // state still belongs to the caller, hence the delete.
        EXPECT_EQ(m->changeState(edit), Fw::eStateTransitionRefused);
        delete edit;
    });
}

TEST(ToolBodyEdit, TheStateIsFiledWithItsStackAndReadBack)
{
    ToolBodyFixture f;
    f.openAll();
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->setTargetActivePart(1), Fw::eOk); });
    const TsFwDepMgrStateToolBodyEdited* state = f.toolBodyState();
    ASSERT_NE(state, nullptr);
    for (TsDb::FilerType kind : {TsDb::kUndoFiler, TsDb::kFileFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler filer(kind, f.db);
        ASSERT_EQ(state->dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        std::uint8_t type = 0;
        // The first byte of the record is the state's type. The reader has to take it off before
        // dwgInFields, which expects to start behind it; the halved record below is read the same
        // way.
        filer.readUInt8(&type);
        EXPECT_EQ(type, FwModelState::ToolBodyEdited);
        TsFwDepMgrStateToolBodyEdited back;
        ASSERT_EQ(back.dwgInFields(&filer, TsFwAppl::getImageVersion()), Tsrn::eOk);
        EXPECT_EQ(back.depMgrId(), f.mgr);
        EXPECT_EQ(back.baseInstance().part().id(), f.p[0]);
        EXPECT_EQ(back.targetActivePart().id(), f.p[2]);
        ASSERT_EQ(back.nbrEditedToolBodies(), 3);
        // Index 2 is the top of the stack, because b3 was the last combine opened. Losing the
        // order in the record would change which part the target number means.
        EXPECT_EQ(back.stack()[2].id(), f.b[3]);
        TsFwPartTsMeDbRefSet parts;
        back.prioritizedParts(parts);
        EXPECT_EQ(parts.length(), static_cast<int>(f.prioritized().size()));

        // A truncated record is refused.
        TsDbDwgFiler cut(kind, f.db);
        state->dwgOutFields(&cut);
        std::vector<std::uint8_t> bytes = cut.buffer();
        // Half the bytes end the record before its last fields, so the read has to report an error
        // instead of handing back a partly filled state as good.
        bytes.resize(bytes.size() / 2);
        TsDbDwgFiler half(kind, f.db);
        half.setBuffer(bytes);
        half.readUInt8(&type);
        TsFwDepMgrStateToolBodyEdited broken;
        EXPECT_NE(broken.dwgInFields(&half, TsFwAppl::getImageVersion()), Tsrn::eOk);
    }
}

namespace {

// Searches the output for the table's text for id, or for fallback when the table gives an empty
// one. The switch is needed because an empty string is found in every output and the check would
// then pass on nothing.
bool printed(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return TsRnOutput::instance().text().find(text.empty() ? fallback : text) != std::string::npos;
}

} // namespace

// With no tool body open both services return an error before they touch the queue: x is still
// waiting afterwards and nothing has computed.
TEST(ToolBodyEdit, UpdatingTheToolBodyEditWithoutToolBodiesChangesNothing)
{
    ToolBodyFixture f;
    const TsDbObjectId x = f.addBlock("x");
    f.queue({x});
    UpdateFixture::order.clear();
    TsRnOutput::instance().clear();
    EXPECT_EQ(TsFwDepMgrStateToolBodyEdited::updateToolBodyEdit(), Fw::eGenericError);
    EXPECT_TRUE(printed(4207, "The model is up to date.")) << TsRnOutput::instance().text();
    EXPECT_TRUE(UpdateFixture::order.empty());
    EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 1);
    EXPECT_EQ(TsFwDepMgrStateToolBodyEdited::updateAllToolBodyEdits(), Fw::eGenericError);
    EXPECT_TRUE(UpdateFixture::order.empty());
}

TEST(ToolBodyEdit, TheToolBodyUpdateComputesUpToThePartBelowTheTop)
{
    ToolBodyFixture f;
    f.openAll();
    f.queue({f.n[3], f.b[3], f.n[2], f.b[2], f.n[1], f.n[0]});
    UpdateFixture::order.clear();
    TsRnOutput::instance().clear();
    ASSERT_EQ(TsFwDepMgrStateToolBodyEdited::updateToolBodyEdit(), Fw::eOk);
    // p3's nodes and then p2's: the tool body just below the top.
    EXPECT_EQ(UpdateFixture::order, (std::vector<std::string>{"d", "h", "c"}));
    EXPECT_TRUE(printed(4220, "Tool bodies updated.")) << TsRnOutput::instance().text();
    // The update ended at n2, the last node of p2, so b2, n1 and n0 are still queued. With p2
    // finished b3 can leave the stack, which brings the count below 3.
    EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 3);
    ASSERT_NE(f.toolBodyState(), nullptr);
    EXPECT_LT(f.peekMgr()->nbrEditedToolBodies(), 3);
}

TEST(ToolBodyEdit, UpdatingAllToolBodiesEndsTheEditAtTheBasePart)
{
    ToolBodyFixture f;
    f.openAll();
    f.queue({f.n[3], f.b[3], f.n[2], f.b[2], f.n[1], f.b[1], f.n[0]});
    UpdateFixture::order.clear();
    TsRnOutput::instance().clear();
    ASSERT_EQ(TsFwDepMgrStateToolBodyEdited::updateAllToolBodyEdits(), Fw::eOk);
    // b1 is queued here as well. It belongs to p0, so its f comes after p1's b and before p0's own
    // a. The target is the base part, so the queue runs empty and the decorator goes with the last
    // tool body.
    EXPECT_EQ(UpdateFixture::order, (std::vector<std::string>{"d", "h", "c", "g", "b", "f", "a"}));
    EXPECT_TRUE(printed(4220, "Tool bodies updated.")) << TsRnOutput::instance().text();
    EXPECT_EQ(f.peekMgr()->hasToolBodyEditedDecorator(), 0);
    EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);
    EXPECT_EQ(f.state(), FwModelState::Stable);
}

TEST(ToolBodyEdit, AFailedToolBodyUpdateLeavesTheStackAsItWas)
{
    ToolBodyFixture f;
    f.openAll();
    const TsDbObjectId bad = f.addBlock("x", Behaviour::FailAfterAdd);
    f.withNode(bad, [&](TsFwDepNode* x) { static_cast<BlockNode*>(x)->partId = f.p[3]; });
    // bad belongs to p3 and stands right behind n3, so the update fails before a part that holds
    // an open combine is done. Neither service pops anything, and the second one therefore starts
    // from the same three tool bodies as the first.
    f.queue({f.n[3], bad, f.n[2], f.n[1], f.n[0]});
    for (auto* service : {&TsFwDepMgrStateToolBodyEdited::updateToolBodyEdit,
                          &TsFwDepMgrStateToolBodyEdited::updateAllToolBodyEdits}) {
        UpdateFixture::order.clear();
        TsRnOutput::instance().clear();
        EXPECT_EQ(service(), Fw::eGenericError);
        EXPECT_FALSE(printed(4220, "Tool bodies updated.")) << TsRnOutput::instance().text();
        ASSERT_NE(f.toolBodyState(), nullptr);
        EXPECT_EQ(f.peekMgr()->nbrEditedToolBodies(), 3);
    }
}
