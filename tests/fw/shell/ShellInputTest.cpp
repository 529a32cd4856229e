// The shell input's bookkeeping in its three modes (create, plain edit, rollback edit),
// the shell's edit through a scripted user-interface module, and the apply rules.
#include "ShellTestSupport.h"

#include "app/TrxApi.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "feature/localmod/TsFwShellInput.h"
#include "feature/TsFwParentFeatureId.h"
#include "feature/toolbody/TsFwParametricBoolean.h"

#include <gkr/transf.h>
#include <tsrn/TsRnOutput.h>

#include <functional>

namespace {

using Input = TsFwShellInput;

struct ScriptedShellEdit : Klvx::Fw::TrxApi {
    std::function<int(TsFwShellInput&)> change = [](TsFwShellInput&) { return 0; };
    int calls = 0;
    int editShell(TsFwShellInput& input, int, const TsFwFeatureId&) override
    {
        ++calls;
        return change(input);
    }
};

struct ShellEdit : ShellBox {
    ScriptedShellEdit dialog;
    DbRef<TsFwHollowFeat> shell;
    ShellEdit() { Klvx::Fw::TrxApi::set(&dialog); }
    ~ShellEdit() { Klvx::Fw::TrxApi::set(nullptr); }
    // Inside 2, the top open, the bottom at 5 and the +x side at 3.
    void makeShell()
    {
        ASSERT_EQ(this->ShellBox::shell(shell, TsFwHollowFeat::kInside, "2", {top()},
                                        {{"5", bottom()}, {"3", side()}}),
                  Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
    }
    Fw::Status edit(TsFwFeatureId id = TsFwFeatureId())
    {
        DbRef<TsFwHollowFeat> w(shell.id(), TsDb::kForWrite);
        return w->edit(id);
    }
};

TEST(ShellInput, OpenFacesAreTrackedAgainstTheStartAndRefusedWithTheirReason)
{
    ShellBox g;
    Input in(DbRef__TsFwPart(g.part), TsFwFeatureId());
    EXPECT_TRUE(in.isCreateMode());
    ENTITY_LIST faces;
    Input::InvalidStat why = Input::kEmptyText;
    ASSERT_TRUE(in.isValidForExclusion(g.top(), why, faces));
    in.excludeFace(g.top());
    EXPECT_TRUE(in.isExcludedFace(g.top()));
    EXPECT_FALSE(in.isValidForExclusion(g.top(), why, faces));
    EXPECT_EQ(why, Input::kIsExcluded);
    // A face with its own thickness cannot be open.
    in.applyOverrideThickness("3", g.bottom());
    EXPECT_FALSE(in.isValidForExclusion(g.bottom(), why, faces));
    EXPECT_EQ(why, Input::kHasOverride);
    EXPECT_FALSE(in.isValidForThicknessOverride(g.top(), "3", why, faces));
    EXPECT_EQ(why, Input::kIsExcluded);
    EXPECT_FALSE(in.isValidForThicknessOverride(g.side(), "", why, faces));
    EXPECT_EQ(why, Input::kEmptyText);
    // Opening the sixth face of the box would open them all.
    in.reclaimOverrideThickness(g.bottom());
    for (const vector& n : {vector(1, 0, 0), vector(-1, 0, 0), vector(0, 1, 0), vector(0, -1, 0)})
        in.excludeFace(g.face(n));
    EXPECT_EQ(in.getExcludedFaces(faces, false), 5);
    EXPECT_FALSE(in.isValidForExclusion(g.bottom(), why, faces));
    EXPECT_EQ(why, Input::kWouldOpenAll);
    // A face taken back clears its slot; opened again it takes the slot back.
    ASSERT_EQ(in.reclaimExcludedFace(g.side()), Fw::eOk);
    EXPECT_FALSE(in.isExcludedFace(g.side()));
    EXPECT_EQ(in.getNewExcludedFaces(faces, false), 4);
    in.excludeFace(g.side());
    EXPECT_EQ(in.getNewExcludedFaces(faces, false), 5);
    // A face that is not open is refused and nothing changes.
    ASSERT_EQ(in.reclaimExcludedFace(g.side()), Fw::eOk);
    EXPECT_EQ(in.reclaimExcludedFace(g.side()), Fw::Status(5000));
    EXPECT_EQ(in.getNewExcludedFaces(faces, false), 4);
    EXPECT_EQ(in.reclaimExcludedFace(nullptr), Fw::Status(5000));
    EXPECT_TRUE(in.doExcludedFacesExist());
}

TEST(ShellInput, OverrideTextsFollowTheirFacesAndWaitWhenTheyHaveNone)
{
    ShellBox g;
    Input in(DbRef__TsFwPart(g.part), TsFwFeatureId());
    EXPECT_FALSE(in.doOverrideThicknessExist());
    in.applyOverrideThickness("2.5", nullptr);
    EXPECT_TRUE(in.doOverrideThicknessExist());
    in.applyOverrideThickness("2.5", g.bottom());
    in.applyOverrideThickness("2.5", g.side());
    in.applyOverrideThickness("3", g.face(vector(0, 1, 0)));
    Input::Texts texts;
    ENTITY_LIST faces;
    EXPECT_EQ(in.getUnappliedOverrideThickness(texts), 0);
    EXPECT_EQ(in.getNewOverrideThickness(texts, faces, false), 3);
    EXPECT_EQ(texts, (Input::Texts{"2.5", "2.5", "3"}));
    // A face given another text keeps one entry.
    in.applyOverrideThickness("4", g.side());
    std::string t;
    ASSERT_TRUE(in.getOverrideThickness(g.side(), t));
    EXPECT_EQ(t, "4");
    EXPECT_EQ(in.getAllOverrideThickness(texts, faces, false), 3);
    // The last face of a text taken back: the text waits among the unapplied ones, and a
    // change of an unapplied text changes only the text.
    in.reclaimOverrideThickness(g.face(vector(0, 1, 0)));
    ASSERT_EQ(in.getUnappliedOverrideThickness(texts), 1);
    EXPECT_EQ(texts[0], "3");
    EXPECT_EQ(in.changeOverrideThickness("3", "3.5"), 1);
    in.getUnappliedOverrideThickness(texts);
    EXPECT_EQ(texts, (Input::Texts{"3.5"}));
    EXPECT_EQ(in.getNewOverrideThickness(texts, faces, false), 2);
    // A text no face carries changes nothing.
    EXPECT_EQ(in.changeOverrideThickness("9", "1"), 0);
}

TEST(ShellInput, ThicknessTextsAreComparedAfterTrailingZerosGo)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"2.500", "2.5"}, {"2.5", "2.5"}, {"200", "200"}, {"", ""}, {"2.0", "2."}};
    for (const auto& c : cases)
        EXPECT_EQ(Input::normalizeThicknessText(c.in), c.out) << c.in;
}

TEST(ShellInput, APlainEditChangesAndDeletesOverridesAsTexts)
{
    ShellEdit g;
    g.makeShell();
    DbRef<TsFwParam> five, three;
    {
        FwObjectRead<TsFwHollowFeat> r(g.shell.id());
        five = r->overrideParam(0);
        three = r->overrideParam(1);
    }
    g.dialog.change = [&](Input& in) {
        EXPECT_FALSE(in.isCreateMode());
        EXPECT_FALSE(in.isRollbackEdit());
        EXPECT_FALSE(in.needUpdating());
        // Changed twice: one old/new pair.
        EXPECT_EQ(in.changeOverrideThickness("5", "6"), 1);
        EXPECT_EQ(in.changeOverrideThickness("6", "4"), 1);
        in.reclaimOverrideThickness("3");
        EXPECT_TRUE(in.needUpdating());
        ENTITY_LIST faces;
        Input::Texts olds, news;
        EXPECT_EQ(in.getChangedOverrideThickness(faces, olds, news, false), 1);
        EXPECT_EQ(olds, (Input::Texts{"5"}));
        EXPECT_EQ(news, (Input::Texts{"4"}));
        EXPECT_EQ(in.getReclaimedOverrideThickness(olds, faces, false), 1);
        EXPECT_EQ(olds, (Input::Texts{"3"}));
        return 0;
    };
    ASSERT_EQ(g.edit(), Fw::eOk);
    EXPECT_EQ(g.dialog.calls, 1);
    {
        FwObjectRead<TsFwHollowFeat> r(g.shell.id());
        ASSERT_EQ(r->overrideCount(), 1);
        EXPECT_EQ(r->overrideParam(0).id(), five.id()); // the same parameter, a new value
        EXPECT_EQ(g.expression(five), "4");
    }
    EXPECT_TRUE(three.id().isErased());
    ASSERT_EQ(g.update(), Fw::eOk);
    // Bottom 4, the sides 2, the top open.
    EXPECT_NEAR(g.volume(), 24000 - 36 * 26 * 16, 1e-6);
}

TEST(ShellInput, NothingIsEditedWhileUpdatesArePendingOrWhenTheEditIsCancelled)
{
    ShellEdit g;
    g.makeShell();
    g.dialog.change = [](Input& in) {
        in.setDefaultThickness("3", "");
        return 5014;
    };
    EXPECT_EQ(g.edit(), Fw::Status(5014));
    EXPECT_EQ(g.expression(FwObjectRead<TsFwHollowFeat>(g.shell.id())->innerThickness()), "2");
    g.withMgr([](TsFwDepMgr* m) {
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateShellEdited(DbRef__TsFwDepMgr(m->objectId()))), Fw::eOk);
    });
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.edit(), Fw::Status(5050));
    EXPECT_NE(g.output().find("You cannot edit a shell feature while you have updates pending."), std::string::npos);
    EXPECT_EQ(g.dialog.calls, 1);
}

TEST(ShellInput, ARolledBackEditAppliesOnlyTheFacesThatChanged)
{
    ShellEdit g;
    g.makeShell();
    g.dialog.change = [&](Input& in) {
        if (const Fw::Status st = in.rollbackEdit(); st != Fw::eOk)
            return static_cast<int>(st);
        EXPECT_TRUE(in.isRollbackEdit());
        EXPECT_FALSE(in.needUpdating());
        // The faces are those of the part before the shell: the box.
        EXPECT_NEAR(g.volume(), 24000, 1e-6);
        EXPECT_TRUE(in.isExcludedFace(g.top()));
        std::string t;
        EXPECT_TRUE(in.getOverrideThickness(g.bottom(), t));
        EXPECT_EQ(t, "5");
        // The top goes back, the -y side opens, the +x side loses its thickness, the
        // bottom takes 4.
        EXPECT_EQ(in.reclaimExcludedFace(g.top()), Fw::eOk);
        in.excludeFace(g.face(vector(0, -1, 0)));
        in.reclaimOverrideThickness(g.side());
        in.applyOverrideThickness("4", g.bottom());
        EXPECT_TRUE(in.needUpdating());
        return 0;
    };
    ASSERT_EQ(g.edit(), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk);
    {
        FwObjectRead<TsFwHollowFeat> r(g.shell.id());
        ASSERT_EQ(r->overrideCount(), 1);
        EXPECT_EQ(g.expression(r->overrideParam(0)), "4");
        TsFwHollowFeat::FaceIds open;
        r->getOpenFaces(open);
        EXPECT_EQ(open.length(), 1);
    }
    // -y open: x 2 and 2, y 2 at +y, z 4 at the bottom and 2 at the top.
    EXPECT_NEAR(g.volume(), 24000 - 36 * 28 * 14, 1e-6);
}

// The shelled box (0..40 x 0..30 x 0..20) combined as a tool into a 40 x 30 x 10 block
// under it (z -10..0); the block's part is the active one.
struct CombinedShellEdit : ShellEdit {
    TsDbObjectId block, combine;
    void combineIntoBlock()
    {
        static const bool registered = (TsFwParametricBoolean::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        makeShell();
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_cuboid(40, 30, 10, body).ok());
        ASSERT_TRUE(api_apply_transf(body, translate_transf(vector(20, 15, -5))).ok());
        ASSERT_TRUE(api_change_body_trans(body, nullptr).ok());
        {
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            block = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
        }
        auto* c = new TsFwParametricBoolean(TsFwPartInstance(DbRef__TsFwPart(block)),
                                            TsFwPartInstance(DbRef__TsFwPart(part)), TsFwVolumeFeat::kJoin);
        ASSERT_NE(c->addToDatabase(1), nullptr);
        combine = c->objectId();
        c->close();
        ASSERT_EQ(update(), Fw::eOk);
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(block)), 0);
    }
    double volumeOf(const TsDbObjectId& p) const
    {
        DbRef<TsFwPart> r(p, TsDb::kForRead);
        return r.isOpen() ? bodyVolume(r->getBody()) : -1;
    }
    bool boxShown() const
    {
        DbRef<TsFwPart> r(part, TsDb::kForRead);
        return r.isOpen() && r->visibility() == TsDb::kVisible;
    }
};

TEST(ShellInput, AShellOfAToolBodyIsEditedFromThePartItWasCombinedInto)
{
    CombinedShellEdit g;
    g.combineIntoBlock();
    // The block and the shelled box touch along the box's bottom. The shell's wall
    // is 2 but 5 at the bottom and 3 at +x, the top open: 24000 - 35 x 26 x 15.
    ASSERT_NEAR(g.volumeOf(g.part), 10350, 1e-6);
    ASSERT_NEAR(g.volumeOf(g.block), 12000 + 10350, 1e-6);
    // The shell as a face of the block names it: through the combine (links are
    // put in front).
    TsFwFeatureId chain;
    chain.append(TsFwParentFeatureId(DbRef__TsFwFeature(g.shell.id())));
    chain.append(TsFwParentFeatureId(DbRef__TsFwFeature(g.combine)));
    ASSERT_EQ(chain.ownerFeature().id(), g.combine);
    g.dialog.change = [&](Input& in) {
        DbRef__TsFwFeature combine;
        EXPECT_EQ(in.getParBoolFeature(combine), Fw::eOk);
        EXPECT_EQ(combine.id(), g.combine);
        TsFwPartInstance shown;
        EXPECT_EQ(in.getPartInstance(shown), Fw::eOk);
        EXPECT_EQ(shown.part().id(), g.part) << "the shell shows in the combine's tool occurrence";
        EXPECT_EQ(in.blankToolbodyInst(), Fw::eOk);
        EXPECT_FALSE(g.boxShown());
        // The box itself goes back to before its shell; the block is not touched.
        if (const Fw::Status st = in.rollbackEdit(); st != Fw::eOk)
            return static_cast<int>(st);
        EXPECT_TRUE(g.boxShown()) << "the tool occurrence is shown while its faces are picked";
        EXPECT_NEAR(g.volumeOf(g.part), 24000, 1e-6);
        EXPECT_TRUE(in.isExcludedFace(g.top()));
        in.applyOverrideThickness("4", g.bottom());
        return 0;
    };
    ASSERT_EQ(g.edit(chain), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk);
    // The bottom at 4: 24000 - 35 x 26 x 16, and the block follows its tool.
    EXPECT_NEAR(g.volumeOf(g.part), 9440, 1e-6);
    EXPECT_NEAR(g.volumeOf(g.block), 12000 + 9440, 1e-6);

    // Leaving the roll-back updates the model and hides the tool occurrence again.
    Input again(DbRef__TsFwPart(g.part), DbRef__TsFwFeature(g.shell.id()), Input::kInside, "2", "", ENTITY_LIST(),
                {}, ENTITY_LIST(), chain, true);
    ASSERT_EQ(again.rollbackEdit(), Fw::eOk);
    EXPECT_TRUE(g.boxShown());
    again.reset();
    EXPECT_FALSE(again.isRollbackEdit());
    EXPECT_FALSE(g.boxShown());
    EXPECT_NEAR(g.volumeOf(g.block), 12000 + 9440, 1e-6);

    // Outside a part the tool-body plumbing answers 5000.
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(g.db);
        appl.open(TsDb::kForWrite);
        appl->clearActivePart();
    }
    Input none(DbRef__TsFwPart(g.part), DbRef__TsFwFeature(g.shell.id()), Input::kInside, "2", "", ENTITY_LIST(), {},
               ENTITY_LIST(), chain, true);
    TsFwPartInstance shown;
    EXPECT_EQ(none.getPartInstance(shown), Fw::Status(5000));
    EXPECT_EQ(none.blankToolbodyInst(), Fw::Status(5000));
}

TEST(ShellInput, SwitchingToMidPlaneDropsEveryOverride)
{
    ShellEdit g;
    g.makeShell();
    DbRef<TsFwParam> five;
    {
        FwObjectRead<TsFwHollowFeat> r(g.shell.id());
        five = r->overrideParam(0);
    }
    g.dialog.change = [](Input& in) {
        in.setOffsetType(Input::kMidPlane);
        in.setDefaultThickness("4", "");
        return 0;
    };
    ASSERT_EQ(g.edit(), Fw::eOk);
    {
        FwObjectRead<TsFwHollowFeat> r(g.shell.id());
        EXPECT_EQ(r->offsetType(), TsFwHollowFeat::kMidPlane);
        EXPECT_EQ(r->overrideCount(), 0);
    }
    EXPECT_TRUE(five.id().isErased());
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 44 * 34 * 22 - 36 * 26 * 18, 1e-6); // 16064
}

} // namespace

namespace {

TEST(ShellDependencies, OpenFacesAndOverridesGiveWayToTheNodesTheyHangOn)
{
    ShellBox g;
    DbRef<TsFwHollowFeat> s;
    ASSERT_EQ(g.shell(s, TsFwHollowFeat::kInside, "2", {g.top(), g.side()}, {{"5", g.bottom()}}), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk);
    DbRef<TsFwHollowFeat> w(s.id(), TsDb::kForWrite);
    TsFwHollowFeat::FaceIds open;
    w->getOpenFaces(open);
    ASSERT_EQ(open.length(), 2);
    const TsDbObjectId top = open[0].id(), side = open[1].id();
    const DbRef<TsFwParam> five = w->overrideParam(0);
    int breakable = -1;
    // The shell depends on its own face ids directly: that dependency stays; a node with
    // no way to the shell is breakable.
    ASSERT_EQ(w->predecessorDependencyBreakable(top, breakable), Fw::eOk);
    EXPECT_EQ(breakable, 0);
    ASSERT_EQ(w->predecessorDependencyBreakable(five.id(), breakable), Fw::eOk);
    EXPECT_EQ(breakable, 0);
    DbRef<TsFwParam> unused = g.param("7");
    ASSERT_EQ(w->predecessorDependencyBreakable(unused.id(), breakable), Fw::eOk);
    EXPECT_EQ(breakable, 1);
    // Relaxing a node that is none of the shell's face ids changes nothing.
    EXPECT_EQ(w->relaxDependency(five.id()), Fw::eOk);
    EXPECT_TRUE(w->hasPredecessor(five.id()));
    // A face id relaxed and restored: its edge goes and comes back, the face stays open.
    ASSERT_EQ(w->relaxDependency(side), Fw::eOk);
    EXPECT_FALSE(w->hasPredecessor(side));
    ASSERT_EQ(w->resetRelaxedDependency(side), Fw::eOk);
    EXPECT_TRUE(w->hasPredecessor(side));
    // Breaking the dependency on one open face's id takes only that face.
    ASSERT_EQ(w->breakPredecessorDependency(side), Fw::eOk);
    w->getOpenFaces(open);
    ASSERT_EQ(open.length(), 1);
    EXPECT_EQ(open[0].id(), top);
    EXPECT_EQ(w->overrideCount(), 1);
    // The override face's id: the group goes with its parameter.
    TsFwHollowFeat::FaceIds ids;
    DbRefTsMeValArray<TsFwParam> params;
    w->getOverrideThickness(params, ids);
    ASSERT_EQ(ids.length(), 1);
    ASSERT_EQ(w->breakPredecessorDependency(ids[0].id()), Fw::eOk);
    EXPECT_EQ(w->overrideCount(), 0);
    EXPECT_TRUE(five.id().isErased());
    w.release();
    // The shell computes with what is left: the top open, every other wall 2.
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 24000 - 36 * 26 * 18, 1e-6);
}

} // namespace

