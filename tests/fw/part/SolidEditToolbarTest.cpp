// The solid-edit toolbar of the product's menus: shown while a part's base is
// edited as a host solid, hidden when the update ends the edit.
#include "BaseEditFixture.h"

#include <qit/KlvxMenuGroup.h>

namespace {

constexpr const char* kToolbar = "TB_SOLIDEDITSTATE";

class SolidEditToolbar : public BaseEditTest {
protected:
    void SetUp() override
    {
        BaseEditTest::SetUp();
        ASSERT_TRUE(KlvxMenuGroup::loadMenus("KLV", "ID_PartPop: ID_edfeat\ntoolbar TB_SOLIDEDITSTATE\n"));
    }
    void TearDown() override
    {
        KlvxMenuGroup::unloadMenus();
        BaseEditTest::TearDown();
    }
};

} // namespace

TEST_F(SolidEditToolbar, ShowsWhileTheBaseIsEditedAndHidesWhenTheUpdateEndsTheEdit)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId baseId = baseOf(part);
    EXPECT_EQ(edit(baseId), Fw::eGenericError) << "no active part";
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible(kToolbar), 0);

    activate(part);
    ASSERT_EQ(edit(baseId), Fw::eOk);
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible(kToolbar), 1);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_FALSE(DbRef__TsFwBase(baseId, TsDb::kForRead)->isSolidEdited());
    EXPECT_EQ(KlvxMenuGroup::isToolbarVisible(kToolbar), 0);
}
