// The menu state of a document: made with the document, its conditions set
// by the modeller's notifications, the product's menu items enabled by them,
// and filed with the drawing.
#include "AnchorsTestSupport.h"

#include "app/KlvxFwMenuState.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocImReactor.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStateStable.h"

#include <qit/KlvxMenuGroup.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeService.h>
#include <vmekcom/KlvxMenuState.h>
#include <vmekcom/KlvxMenuStateMgr.h>

#include <algorithm>
#include <functional>

namespace {

// A few items of the product's menus, each governed by a different set of rules.
const char* const kMenu = "ID_PartPop: ID_copyfeat, ID_edfeat, ID_skpln, ID_updatep, ID_param, ID_2dconPop\n"
                          "ID_PartPop / ID_SkchPop: ID_3dhelix, ID_1profile\n"
                          "ID_DrawPop: ID_crview, ID_NewLayout\n";
// The order here is the order of the characters in every expected string of
// ItemsFollowTheConditionsInTurn: "0010100111" has 1 at positions 2, 4, 7, 8 and 9 counted from 0,
// so ID_skpln, ID_param, ID_1profile and both ID_DrawPop items are enabled. An item added, dropped
// or moved changes all those strings.
const char* const kItems[] = {"ID_PartPop/ID_copyfeat", "ID_PartPop/ID_edfeat",   "ID_PartPop/ID_skpln",
                              "ID_PartPop/ID_updatep",  "ID_PartPop/ID_param",    "ID_PartPop/ID_2dconPop",
                              "ID_PartPop/ID_SkchPop/ID_3dhelix", "ID_PartPop/ID_SkchPop/ID_1profile",
                              "ID_DrawPop/ID_crview",   "ID_DrawPop/ID_NewLayout"};

// One character per item of kItems: 1 enabled, 0 greyed.
std::string enabledItems()
{
    std::string s;
    // Only an answer of exactly 1 gives '1'; whatever else isEnabled returns reads as greyed.
    for (const char* item : kItems)
        s += KlvxMenuGroup::isEnabled(item) == 1 ? '1' : '0';
    return s;
}

// The menus are loaded before the document is made, so that its menu state finds them from the
// start. The tests then change conditions either directly through withMenu or through the
// dependency manager with changeHostState.
struct MenuStateFixture : AnchorsFixture {
    TsApDocument* doc = nullptr;
    TsFwDocInfo* info = nullptr;

    void SetUp() override
    {
        AnchorsFixture::SetUp();
        ASSERT_TRUE(KlvxMenuGroup::loadMenus("KLV", kMenu));
        doc = TsApDocManager::instance().newDocument();
        ASSERT_NE(doc, nullptr);
        // The info is asked of the current document, not of doc, so this relies on newDocument
        // having made the new document current.
        info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
        ASSERT_NE(info, nullptr);
        ASSERT_FALSE(info->menuState().isNull());
    }
    void TearDown() override
    {
        // The menus are reached through static calls and belong to no fixture object, so they are
        // unloaded here lest the next test start with them.
        KlvxMenuGroup::unloadMenus();
        AnchorsFixture::TearDown();
    }
    // An ASSERT in this helper leaves only the helper: when the open fails, fn is not run, the
    // test is marked failed and its next lines still execute.
    void withMenu(const std::function<void(KlvxFwMenuState&)>& fn)
    {
        DbRef<KlvxFwMenuState> m(info->menuState(), TsDb::kForWrite);
        ASSERT_TRUE(m.isOpen());
        fn(*m.get());
    }
    KlvxFwMenuState::ModelState menuModelState()
    {
        DbRef<KlvxFwMenuState> m(info->menuState(), TsDb::kForRead);
        // No test here expects TranslateParts, so a failed open shows up as a mismatch in the
        // caller's comparison.
        return m.isOpen() ? m->modelState() : FwModelState::TranslateParts;
    }
    void changeHostState(TsFwDepMgrState* state)
    {
        DbRef<TsFwDepMgr> dm(TsFwAppl::getDepMgr(doc->database()).id(), TsDb::kForWrite);
        ASSERT_TRUE(dm.isOpen());
        // The decorator comes off before the change, so that changeState is not called with it
        // still in place.
        if (dm->hasPartInstanceInvalidDecorator())
            dm->removeCurrentDecoratorState();
        ASSERT_EQ(dm->changeState(state), Fw::eOk);
    }
};

TEST_F(MenuStateFixture, DocumentGetsARegisteredMenuStateAndItsReactor)
{
    const auto& registered = KlvxMenuStateMgr::registered();
    EXPECT_NE(std::find(registered.begin(), registered.end(), info->menuState()), registered.end());
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(doc->database()).id(), TsDb::kForRead);
    ASSERT_TRUE(appl.isOpen());
    const auto& reactors = appl->appReactors();
    // Exactly one is wanted: a reactor attached twice fails the test just as a missing one does.
    EXPECT_EQ(std::count_if(reactors.begin(), reactors.end(),
                            [](TsImAppReactor* r) { return dynamic_cast<TsFwDocImReactor*>(r) != nullptr; }),
              1);
}

TEST_F(MenuStateFixture, ItemsFollowTheConditionsInTurn)
{
    using S = FwModelState::Value;
    // The steps act on one menu state and build on each other, so their order matters. After
    // "sketch edit", "stable again" gives "1111101111": position 5, ID_2dconPop, was greyed by the
    // feature edit and is not restored by leaving the sketch edit; clearing the update failure
    // brings it back. The last step changes nothing because the items that need a sketch plane are
    // already greyed for want of a part.
    const struct Step {
        const char* name;
        std::function<void(KlvxFwMenuState&)> change;
        const char* enabled; // kItems in order
    } steps[] = {
        {"activation greys part items", [](KlvxFwMenuState& m) { m.DocumentActivated(); }, "0010100111"},
        {"part activated", [](KlvxFwMenuState& m) { m.OnActivePartChange(true); }, "0111110111"},
        {"sketch plane", [](KlvxFwMenuState& m) { m.OnActiveSkPlane(true); }, "1111111111"},
        {"feature edit", [](KlvxFwMenuState& m) { m.OnPartEditState(S::Edited); }, "0101100001"},
        // Straight on to a sketch edit: items only the feature edit governs stay greyed.
        {"sketch edit", [](KlvxFwMenuState& m) { m.OnPartEditState(S::SketchEdited); }, "0001100001"},
        {"stable again", [](KlvxFwMenuState& m) { m.OnPartEditState(S::Stable); }, "1111101111"},
        {"update failed", [](KlvxFwMenuState& m) { m.OnUpdateFailure(true); }, "0001001111"},
        {"failure cleared", [](KlvxFwMenuState& m) { m.OnUpdateFailure(false); }, "1111111111"},
        {"reference edit", [](KlvxFwMenuState& m) { m.OnPartEditState(S::XrefEdit); }, "1111111100"},
        {"no part while editing the reference",
         [](KlvxFwMenuState& m) { m.OnActivePartChange(false); }, "0010100100"},
        {"reference edit ends", [](KlvxFwMenuState& m) { m.OnPartEditState(S::Stable); }, "0010100111"},
        {"sketch plane without part", [](KlvxFwMenuState& m) { m.OnActiveSkPlane(false); }, "0010100111"},
    };
    // A failed comparison does not stop the loop, and later steps inherit its state, so the first
    // step reported is the one to look at.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        withMenu(step.change);
        EXPECT_EQ(enabledItems(), step.enabled);
    }
}

TEST_F(MenuStateFixture, SettingTheStoredValueTouchesNoMenu)
{
    withMenu([](KlvxFwMenuState& m) { m.OnActivePartChange(true); });
    // The count is taken after the part is made active, so that only the repeated values below are
    // measured.
    const long calls = KlvxMenuGroup::enableCalls();
    withMenu([](KlvxFwMenuState& m) {
        m.OnActivePartChange(true);
        m.OnActiveSkPlane(false);
        m.OnUpdateFailure(false);
        m.OnPartEditState(FwModelState::Stable);
    });
    EXPECT_EQ(KlvxMenuGroup::enableCalls(), calls);
}

TEST_F(MenuStateFixture, WithoutTheProductsMenusOnlyTheConditionsChange)
{
    KlvxMenuGroup::unloadMenus();
    withMenu([](KlvxFwMenuState& m) {
        m.OnPartEditState(FwModelState::Edited);
        m.OnUpdateFailure(true);
    });
    EXPECT_EQ(menuModelState(), FwModelState::Edited);
    // The same items are loaded under another group name, so the name alone is what must keep the
    // menu state from touching them.
    ASSERT_TRUE(KlvxMenuGroup::loadMenus("OTHER", kMenu));
    withMenu([](KlvxFwMenuState& m) { m.OnActivePartChange(true); });
    EXPECT_EQ(KlvxMenuGroup::enableCalls(), 0);
}

TEST_F(MenuStateFixture, EditStateChangesOfTheModelReachTheMenus)
{
    // The menu state is not called directly here; the change must arrive by notification. ID_skpln
    // suits the check because it is enabled in the stable state even without an active part.
    changeHostState(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(TsFwAppl::getDepMgr(doc->database()).id())));
    EXPECT_EQ(menuModelState(), FwModelState::Edited);
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_skpln"), 0);
    changeHostState(new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(TsFwAppl::getDepMgr(doc->database()).id())));
    EXPECT_EQ(menuModelState(), FwModelState::Stable);
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_skpln"), 1);
}

TEST_F(MenuStateFixture, InitializeUiReadsTheModel)
{
    changeHostState(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(TsFwAppl::getDepMgr(doc->database()).id())));
    withMenu([](KlvxFwMenuState& m) {
        // The notification has already set Edited, so the menu state is put out of step with the
        // model first. Otherwise the check after InitializeUI would pass even if it read nothing.
        m.OnPartEditState(FwModelState::Stable);
        m.InitializeUI();
        EXPECT_EQ(m.modelState(), FwModelState::Edited);
        EXPECT_EQ(m.previousModelState(), FwModelState::Stable);
        EXPECT_FALSE(m.updateFailure());
        EXPECT_FALSE(m.hasActivePart());
    });
}

TEST_F(MenuStateFixture, ConditionsAreFiledAndADamagedStateIsRefused)
{
    TsDbDwgFiler out(TsDb::kUndoFiler);
    withMenu([&](KlvxFwMenuState& m) {
        m.OnActivePartChange(true);
        m.OnPartEditState(FwModelState::SketchEdited);
        m.OnUpdateFailure(true);
        ASSERT_EQ(m.dwgOutFields(&out), Tsrn::eOk);
    });
    // Cleared first, so that finding it true afterwards shows that reading the fields set it.
    KlvxMenuStateMgr::undoFlag = false;
    // A fresh object outside the drawing: the part, sketch edit and failure found in it can only
    // have come from the buffer.
    KlvxFwMenuState back;
    TsDbDwgFiler in(TsDb::kUndoFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(KlvxMenuStateMgr::undoFlag);
    EXPECT_TRUE(back.hasActivePart());
    EXPECT_EQ(back.modelState(), FwModelState::SketchEdited);
    EXPECT_EQ(back.previousModelState(), FwModelState::Stable);
    EXPECT_TRUE(back.updateFailure());
    EXPECT_FALSE(back.sketchPlane());

    // A model state no model can be in.
    TsDbDwgFiler bad(TsDb::kFileFiler);
    // The base fields are written first, so that reading gets past them and reaches the bad model
    // state.
    KlvxMenuState().dwgOutFields(&bad);
    bad.writeBool(true);
    bad.writeInt16(300);
    bad.writeInt16(0);
    bad.writeBool(false);
    bad.writeBool(false);
    // Writing left the position at the end; reading starts from the same buffer's beginning.
    bad.seek(0);
    KlvxFwMenuState damaged;
    EXPECT_NE(damaged.dwgInFields(&bad), Tsrn::eOk);
    EXPECT_EQ(damaged.modelState(), FwModelState::Stable);
    // The true written ahead of the bad model state must not remain either: a refused record
    // leaves the object at its defaults.
    EXPECT_FALSE(damaged.hasActivePart());
}

} // namespace
