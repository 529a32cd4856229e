// Editing a part's base shape as a host solid through the model's base-edited
// state: the edit, the update that ends it, and the active part it swaps; and
// the body protocol other modules ask parts through.
#include "BaseEditFixture.h"

#include <gkr/api.h>
#include <gkr/transf.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeXBody.h>

// Drives base edits on box parts and asks parts questions through the body protocol. An edit moves
// the dependency manager from Stable to BaseEdited; the next update takes the result over, returns
// to Stable and gives back the part that was active before. One test starts this through the
// base's own edit, while those on two parts put the state into the manager directly through
// editSecondOfTwo. Objects opened for write are closed, mostly by ending a block, before the
// update or query that needs them.
TEST_F(BaseEditTest, EditingTheBaseGoesThroughTheEditedSolidAndTheUpdateEndsTheEdit)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    ASSERT_EQ(update(), Fw::eOk);
    // edit needs an active part; without one it is refused, as the next test shows.
    activate(part);
    const TsDbObjectId baseId = baseOf(part);

    ASSERT_EQ(edit(baseId), Fw::eOk);
    EXPECT_EQ(modelState(), FwModelState::BaseEdited);
    TsDbObjectId solidId;
    {
        DbRef__TsFwBase base(baseId, TsDb::kForRead);
        EXPECT_TRUE(base->isSolidEdited());
        solidId = base->editingSolid();
    }
    // Fatal, because the solid is opened through this id below.
    ASSERT_FALSE(solidId.isNull());
    // The part went back to before its base: no solid until the update.
    EXPECT_FALSE(DbRef__TsFwPart(part.id(), TsDb::kForRead)->isMaterialized())
        << DbRef__TsFwPart(part.id(), TsDb::kForRead)->hasHistory();

    {
        // The user scales the solid to twice its size.
        TsDb3dSolid* solid = nullptr;
        ASSERT_EQ(tsdbOpenObject(solid, solidId, TsDb::kForWrite), Tsrn::eOk);
        TsGeMatrix3d m;
        // Only the three diagonal entries change, which gives an even scaling by 2 about the
        // origin.
        for (unsigned i = 0; i < 3; ++i)
            m(i, i) = 2.0;
        ASSERT_EQ(solid->transformBy(m), Tsrn::eOk);
        // Closed by hand before the update, which reads the solid and then erases it.
        solid->close();
    }
    ASSERT_EQ(update(), Fw::eOk);

    EXPECT_EQ(modelState(), FwModelState::Stable);
    EXPECT_TRUE(solidId.isErased());
    DbRef__TsFwBase base(baseId, TsDb::kForRead);
    EXPECT_FALSE(base->isSolidEdited());
    // Doubling three sides of 10 gives 20 * 20 * 20 = 8000, against 1000 before the edit.
    EXPECT_NEAR(volume(base->getBaseBody()), 8000.0, 1e-6);
    EXPECT_NEAR(volume(partBody(part)), 8000.0, 1e-6);
    // Still a plain box: the scaled solid has replaced the old base and was not joined to it.
    EXPECT_EQ(faceCount(partBody(part)), 6);
    EXPECT_EQ(active().part().id(), part.id());
}

// No part is activated here, so the edit must be refused before anything is touched: the state
// stays Stable, no editing solid exists and the volume is still 10 * 10 * 10 = 1000.
TEST_F(BaseEditTest, WithoutAnActivePartTheEditChangesNothing)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId baseId = baseOf(part);
    EXPECT_EQ(edit(baseId), Fw::eGenericError);
    EXPECT_EQ(modelState(), FwModelState::Stable);
    DbRef__TsFwBase base(baseId, TsDb::kForRead);
    EXPECT_FALSE(base->isSolidEdited());
    EXPECT_TRUE(base->editingSolid().isNull());
    EXPECT_NEAR(volume(partBody(part)), 1000.0, 1e-6);
}

TEST_F(BaseEditTest, EditingAnotherPartMakesItActiveAndTheEndOfTheEditGivesTheOldOneBack)
{
    const TwoParts t = editSecondOfTwo();
    ASSERT_NE(t.state, nullptr);
    const DbRef__TsFwPart& first = t.first;
    const DbRef__TsFwPart& second = t.second;
    const TsDbObjectId baseId = t.baseId;
    // The state is read only before the update: the manager took it over when the change
    // succeeded, and the update ends it.
    EXPECT_EQ(t.state->savedInstance().part().id(), first.id());
    EXPECT_EQ(t.state->partToEdit().id(), second.id());
    EXPECT_EQ(active().part().id(), second.id());
    // Making the second part active for the edit also hides the first one until the edit ends.
    EXPECT_FALSE(visible(first));
    EXPECT_TRUE(visible(second));

    {
        // No solid was changed in this test, so the base is queued by hand to give the update
        // something to do. The block closes it again before the update runs.
        DbRef<TsDbObject> base(baseId, TsDb::kForWrite);
        ASSERT_EQ(TsFwDepNode::cast(base.get())->queueForUpdate(), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_EQ(modelState(), FwModelState::Stable);
    EXPECT_EQ(active().part().id(), first.id());
    EXPECT_TRUE(visible(first));
}

TEST_F(BaseEditTest, AnEditPendingWhenTheDrawingIsSavedReopensWithItsFeatureAndSavedInstance)
{
    const TwoParts t = editSecondOfTwo();
    ASSERT_NE(t.state, nullptr);
    const TsDbObjectId baseId = t.baseId;
    const DbRef__TsFwPart& first = t.first;
    // Object ids belong to one open database, so the reopened drawing is compared by handle, which
    // is kept in the file.
    const auto handle = [](const TsDbObjectId& id) { return id.handle().toString(); };
    const std::string baseHandle = handle(baseId), firstHandle = handle(first.id());
    ASSERT_EQ(db()->saveAs(file("edit.dwg").c_str()), Tsrn::eOk);

    TsDbDatabase reopened(false, true);
    ASSERT_EQ(reopened.readDwgFile(file("edit.dwg").c_str()), Tsrn::eOk);
    DbRef<TsFwDepMgr> m(TsFwAppl::getDepMgr(&reopened).id(), TsDb::kForRead);
    ASSERT_TRUE(m.isOpen());
    ASSERT_EQ(m->modelState(), FwModelState::BaseEdited);
    // The cast checks that reading built the right kind of state, beyond the number modelState
    // reports.
    const auto* state = dynamic_cast<const TsFwDepMgrStateBaseEdited*>(m->currentState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(handle(state->editedFeature().id()), baseHandle);
    EXPECT_EQ(handle(state->featureId().leafFeature().id()), baseHandle);
    EXPECT_EQ(handle(state->savedInstance().part().id()), firstHandle);
}

TEST_F(BaseEditTest, OtherModulesAskAPartByIdThroughTheBodyProtocol)
{
    DbRef__TsFwPart box = boxPart("0,0,0", "10,10,10");
    ASSERT_EQ(update(), Fw::eOk);
    TsDbObjectId empty;
    {
        // newPart hands back an open part; its id is taken and it is closed so that the protocol
        // can open it by id.
        TsFwPart* p = newPart();
        ASSERT_NE(p, nullptr);
        empty = p->objectId();
        p->close();
    }
    ASSERT_TRUE(command({"BOX", "50,0,0", "60,10,10"}));
    const TsDbObjectId solid = lastEntity();

    // The protocol is found on the class descriptor, not on an object, so it can also be asked
    // about ids that are no part or null.
    const auto* x = TsMeXBody::cast(TsFwPart::desc()->queryX(TsMeXBody::desc()));
    ASSERT_NE(x, nullptr);
    const struct {
        const char* name;
        TsDbObjectId id;
        // exists, in working database (asked through its three slots), materialized, mirrored
        const char* answers;
        bool hasBody;
    } cases[] = {
        {"a part made from a box", box.id(), "111110", true},
        {"an empty part", empty, "111100", false},
        {"a host solid", solid, "000000", false},
        {"no object", TsDbObjectId(), "000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        // The order of calls must match the digits in answers. An empty part gives 111100: it
        // exists and is in the working database, but has no material and is not mirrored.
        for (bool b : {x->exists(c.id), x->isInWorkingDatabase(c.id), x->workingDatabaseQuery2(c.id),
                       x->workingDatabaseQuery3(c.id), x->isMaterialized(c.id), x->isMirrored(c.id)})
            got += b ? '1' : '0';
        EXPECT_EQ(got, c.answers);
        EXPECT_EQ(x->getBody(c.id) != nullptr, c.hasBody);
        TsDbObjectIdArray tools;
        // The first digit, exists, also decides the status here: a part without tools is a success
        // with an empty list, anything else a wrong object.
        EXPECT_EQ(x->getToolBodies(c.id, tools), c.answers[0] == '1' ? TsMe::eOk : TsMe::eWrongObject);
        EXPECT_TRUE(tools.empty());
    }
    // Compares pointers: the protocol hands out the part's own body, not a copy.
    EXPECT_EQ(x->getBody(box.id()), partBody(box));
    {
        DbRef__TsFwPart p(box.id(), TsDb::kForWrite);
        p->setMirrored(true);
    }
    // All cases above answered 0 for mirrored, so this shows that the answer follows the part's
    // flag.
    EXPECT_TRUE(x->isMirrored(box.id()));
}
