// The recorded menus: loading a menu group from text, finding popups, items
// and submenus, and reading back what was enabled.
#include <qit/KlvxMenuGroup.h>
#include <qit/KlvxPopItem.h>
#include <qit/KlvxPopup.h>
#include <qit/KlvxToolbar.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The loaded group is static state of KlvxMenuGroup and outlives a test, so it is unloaded after
// each one. Without this the tests that expect null handles would depend on the order of running.
struct Menus : ::testing::Test {
    void TearDown() override { KlvxMenuGroup::unloadMenus(); }
};

// A line names a popup before the colon and its items after it, separated by commas. A slash puts
// a submenu under its parent, here ID_SkchPop under ID_PartPop; the comment line and the blank
// line add nothing.
const char* const kMenu = "# the part menu\n"
                          "ID_PartPop: ID_edfeat, ID_copyfeat\n"
                          "ID_PartPop / ID_SkchPop: ID_3dhelix\n"
                          "\n"
                          "ID_DrawPop: ID_crview\n";

TEST_F(Menus, NoGroupLoadedLeavesBothHandlesUnset)
{
    KlvxMenuGroup group;
    EXPECT_EQ(group.menuHandle(), nullptr);
    EXPECT_EQ(group.groupHandle(), nullptr);
    EXPECT_FALSE(group.IsKLVName());
    EXPECT_EQ(group.Popup("ID_PartPop", true), nullptr);
    // The state is 1 for enabled, 0 for disabled and -1 when the path leads to no item, which is
    // also the answer with no group loaded.
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_edfeat"), -1);
}

TEST_F(Menus, ItemsAndSubmenusAreFoundByNameAndRecordTheirState)
{
    // The name is given in lower case and IsKLVName still accepts it.
    ASSERT_TRUE(KlvxMenuGroup::loadMenus("klv", kMenu));
    KlvxMenuGroup group;
    ASSERT_TRUE(group.menuHandle() && group.groupHandle());
    EXPECT_TRUE(group.IsKLVName());
    // The caller owns the popup that Popup or SubMenu returns, hence the unique_ptr. An item from
    // PopItem is used through a plain pointer and not deleted here.
    std::unique_ptr<KlvxPopup> part(group.Popup("ID_PartPop", true));
    ASSERT_TRUE(part);
    EXPECT_EQ(group.Popup("ID_NoPop", true), nullptr);
    EXPECT_EQ(part->PopItem("ID_crview", true), nullptr); // another popup's item

    KlvxPopItem* edit = part->PopItem("ID_edfeat", true);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->SubMenu(), nullptr);
    // The item writes its state to the loaded group, where the static isEnabled finds it again by
    // the path of popup and item.
    edit->setEnable(false);
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_edfeat"), 0);
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_copyfeat"), 1);

    KlvxPopItem* sketch = part->PopItem("ID_SkchPop", true);
    ASSERT_NE(sketch, nullptr);
    std::unique_ptr<KlvxPopup> sub(sketch->SubMenu());
    ASSERT_TRUE(sub);
    sub->PopItem("ID_3dhelix", true)->setEnable(false);
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_SkchPop/ID_3dhelix"), 0);
    // Disabling an item inside the submenu leaves the entry that opens the submenu enabled.
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_SkchPop"), 1);
    // The two calls are those on ID_edfeat and ID_3dhelix; looking up items and reading states
    // does not count.
    EXPECT_EQ(KlvxMenuGroup::enableCalls(), 2);
    EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop"), -1); // a popup is no item
}

TEST_F(Menus, AnotherGroupNameIsNotTheProducts)
{
    ASSERT_TRUE(KlvxMenuGroup::loadMenus("KLVX", kMenu));
    EXPECT_FALSE(KlvxMenuGroup().IsKLVName());
}

TEST_F(Menus, MalformedTextLoadsNothing)
{
    ASSERT_TRUE(KlvxMenuGroup::loadMenus("KLV", kMenu));
    // In order: no colon, no popup name, an empty item between commas, an empty submenu name, and
    // a third level of nesting.
    for (const char* bad : {"ID_PartPop ID_edfeat\n", ": ID_edfeat\n", "ID_PartPop: ID_a,, ID_b\n",
                            "ID_PartPop / : ID_a\n", "A / B / C: ID_a\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(KlvxMenuGroup::loadMenus("KLV", bad));
        // The group loaded before stays.
        EXPECT_EQ(KlvxMenuGroup::isEnabled("ID_PartPop/ID_edfeat"), 1);
    }
    EXPECT_FALSE(KlvxMenuGroup::loadMenus(nullptr, kMenu));
    EXPECT_FALSE(KlvxMenuGroup::loadMenus("", kMenu));
}


TEST_F(Menus, ToolbarsStartHiddenAndRecordWhetherTheyAreShown)
{
    EXPECT_EQ(KlvxMenuGroup().Toolbar("TB_EDIT"), nullptr) << "no group loaded";
    ASSERT_TRUE(KlvxMenuGroup::loadMenus("KLV", "ID_PartPop: ID_edfeat\ntoolbar TB_EDIT\ntoolbar TB_VIEW\n"));
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible("TB_EDIT"), 0);
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible("TB_NONE"), -1);
    KlvxMenuGroup group;
    EXPECT_EQ(group.Toolbar("TB_NONE"), nullptr);
    EXPECT_EQ(group.Toolbar("ID_PartPop"), nullptr) << "a popup is no toolbar";
    std::unique_ptr<KlvxToolbar> edit(group.Toolbar("TB_EDIT"));
    ASSERT_TRUE(edit);
    edit->setVisible(true);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible("TB_EDIT"), 1);
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible("TB_VIEW"), 0);
    edit->setVisible(false);
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible("TB_EDIT"), 0);
    EXPECT_EQ(KlvxMenuGroup::toolbarCalls(), 2);
    KlvxMenuGroup::unloadMenus();
    // The toolbar object outlives its group here, so the call must find that the group is gone and
    // do nothing; isVisible then answers false although true was just set.
    edit->setVisible(true); // its group is gone: nothing to record on
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(Menus, AMalformedToolbarLineLoadsNothing)
{
    // In order: no name, blanks for a name, no space after the keyword, two names, and two names
    // with a comma.
    for (const char* bad : {"toolbar\n", "toolbar  \n", "toolbarTB_X\n", "toolbar TB_A TB_B\n", "toolbar TB_A, TB_B\n"}) {
        EXPECT_FALSE(KlvxMenuGroup::loadMenus("KLV", bad)) << bad;
        // Nothing was loaded before, so a null handle shows that the refused text left no partly
        // built group behind.
        EXPECT_EQ(KlvxMenuGroup().groupHandle(), nullptr) << bad;
    }
}

} // namespace
