// Traits of an existing feature roll its part back into the edit state and read
// the feature's settings; the base's flags, copies and part questions.
#include "SolidPartSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "feature/TsFwFeatureTraits.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

namespace {

class FwTestBlockTraits;

// A block whose traits carry its size.
class FwTestTraitsBlock : public FwTestSolidFeature {
    TSRX_DECLARE_MEMBERS(FwTestTraitsBlock);

public:
    FwTestTraitsBlock() = default;
    FwTestTraitsBlock(const DbRef__TsFwPart& part, double x, double y, double size)
        : FwTestSolidFeature(part, false, x, y, size)
    {
    }
    Fw::Status getTraits(TsFwFeatureTraits& traits, int mode) const override;
    // Counts the readings over the whole process, so the fixture sets it back to zero for each
    // test.
    static inline int traitsRead = 0;
};

TSRX_DXF_DEFINE_MEMBERS(FwTestTraitsBlock, FwTestSolidFeature, 25, 0, 0, "FWTESTTRAITSBLOCK", "FwFeatureTraitsTests");

class FwTestBlockTraits : public TsFwFeatureTraits {
public:
    explicit FwTestBlockTraits(const DbRef__TsFwPart& part, int onLogicalBody = 1)
        : TsFwFeatureTraits(part, onLogicalBody)
    {
    }
    void reset() override { size = 0; }
    Fw::Status apply() const override { return Fw::eOk; }
    using TsFwFeatureTraits::setToDefault;
    double size = 0;
    // Stays -1 until a feature's getTraits has run, and reset does not touch it.
    int mode = -1;
};

// Copies the block's size and the caller's mode, so a test can see both that the reading took
// place and which mode reached it. The cast is unchecked: this feature may only be handed
// FwTestBlockTraits.
Fw::Status FwTestTraitsBlock::getTraits(TsFwFeatureTraits& traits, int mode) const
{
    ++traitsRead;
    auto& t = static_cast<FwTestBlockTraits&>(traits);
    t.size = mSize;
    t.mode = mode;
    return Fw::eOk;
}

// A plate with two blocks on it and a history stream, made ready for editing. The stream is set up
// and attached to the plate before the features are added, so there is a state before the first of
// them to roll back to. The part is also made the active one, which the highlighting test needs.
struct TraitsPart : PartFixture {
    TsDbObjectId b0, b1;

    TraitsPart()
    {
        // The class defined in this file has to be in the class hierarchy before one of its
        // objects is made. A static does this once per process.
        static const bool registered = (FwTestTraitsBlock::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->initHistoryStream();
            p->historyStream()->makePersistent(0);
            // The stream starts on the plate: the body before the first feature.
            p->historyStream()->attach(p->getBody());
            FwHistory::currentHistoryMgr().clearCurrentDelta();
        }
        b0 = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, -10, -10, 10), "B0");
        b1 = addFeature(new FwTestTraitsBlock(DbRef__TsFwPart(part), 10, 10, 6), "B1");
        {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->fixupOrderingEdges(nullptr);
        }
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part));
        FwTestTraitsBlock::traitsRead = 0;
    }
    Fw::Status update()
    {
        // Starts as an error, so an update that never ran cannot pass for a success.
        Fw::Status st = Fw::eGenericError;
        TsFwUpdateFailureInfo* info = nullptr;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, &info); });
        // The failure record is handed to the caller, who has to delete it. It stays null when
        // there is none, and deleting null does nothing.
        delete info;
        return st;
    }
    // The body stays the part's own and must not be deleted. Ask for it again after each update or
    // roll back instead of keeping the pointer.
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    int modelState() const { return peekMgr()->modelState(); }
    // Traits set up to edit the feature.
    void edit(FwTestBlockTraits& traits, const TsDbObjectId& feature) const
    {
        // This only says which feature is meant. Its settings are read later, by rollback, as the
        // count of one reading in the first test shows.
        traits.setFeature(DbRef__TsFwFeature(feature));
        traits.setFeatureId(TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(feature), -1));
    }
};

} // namespace

TEST(FeatureTraits, RollingBackPutsThePartBeforeTheFeatureInTheEditStateAndReadsIt)
{
    TraitsPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    // Both blocks are 10 high, so size 10 adds 10 * 10 * 10 = 1000 and size 6 adds 6 * 6 * 10 =
    // 360.
    ASSERT_NEAR(volumeOf(f.body()), kPlate + 1000 + 360, 1e-3);

    FwTestBlockTraits traits{DbRef__TsFwPart(f.part)};
    f.edit(traits, f.b1);
    ASSERT_EQ(traits.rollback(3), Fw::eOk);
    EXPECT_EQ(f.modelState(), FwModelState::ShellEdited);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 1000, 1e-3); // B1 is rolled back
    EXPECT_TRUE(f.peek(f.b1)->featureEdited());
    EXPECT_EQ(traits.isRollbackMode(), 1);
    EXPECT_EQ(traits.size, 6);
    EXPECT_EQ(traits.mode, 3);

    // A second roll back changes nothing; nor does setting defaults while rolled back.
    traits.size = 0;
    // The size was set to 0 just before, so a second reading would show up as 6 again as well as
    // in the count.
    EXPECT_EQ(traits.rollback(3), Fw::eOk);
    EXPECT_EQ(FwTestTraitsBlock::traitsRead, 1);
    EXPECT_EQ(traits.size, 0);
    // While rolled back the traits hold on to their feature. Without a roll back the same call
    // drops it, as the test of flags and copies shows.
    traits.setToDefault();
    DbRef__TsFwFeature edited;
    traits.getFeature(edited);
    EXPECT_EQ(edited.id(), f.b1);
}

// Having no feature is not an error: rollback returns eOk and does nothing. A model already in an
// edit is different, since there the call fails and both the second feature and the body stay as
// they were.
TEST(FeatureTraits, RollingBackWithoutFeatureOrOutsideTheEditStateChangesNothing)
{
    TraitsPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    FwTestBlockTraits none{DbRef__TsFwPart(f.part)};
    EXPECT_EQ(none.rollback(0), Fw::eOk);
    EXPECT_EQ(none.isRollbackMode(), 0);
    EXPECT_EQ(f.modelState(), FwModelState::Stable);
    EXPECT_EQ(FwTestTraitsBlock::traitsRead, 0);

    // While one feature is edited the model refuses a second edit.
    FwTestBlockTraits first{DbRef__TsFwPart(f.part)};
    f.edit(first, f.b1);
    ASSERT_EQ(first.rollback(0), Fw::eOk);
    // Taken after the first roll back, so it is the plate with B0 only. The refused call must not
    // move the body further back.
    const double volume = volumeOf(f.body());
    FwTestBlockTraits second{DbRef__TsFwPart(f.part)};
    f.edit(second, f.b0);
    EXPECT_EQ(second.rollback(0), Fw::eStateTransitionRefused);
    EXPECT_EQ(second.isRollbackMode(), 0);
    EXPECT_FALSE(f.peek(f.b0)->featureEdited());
    EXPECT_NEAR(volumeOf(f.body()), volume, 1e-6);
    EXPECT_EQ(FwTestTraitsBlock::traitsRead, 1);
}

TEST(FeatureTraits, FlagsCopiesAndPartQuestions)
{
    TraitsPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    // Made with 0 for the body flag, yet the flag reads 1 after the conversion below, and that 1
    // also outlives setToDefault.
    FwTestBlockTraits traits{DbRef__TsFwPart(f.part), 0};
    f.edit(traits, f.b1);
    traits.setTraitsIsDirty(true);
    EXPECT_EQ(traits.convertBREPEntities(7), Fw::eOk);
    EXPECT_EQ(traits.isOnLogicalBody(), 1);

    // The copy starts without a part, so the part it reports afterwards can only have come from
    // the source.
    FwTestBlockTraits copy{DbRef__TsFwPart()};
    ASSERT_EQ(traits.makeCopy(copy), Fw::eOk);
    DbRef__TsFwFeature copied;
    copy.getFeature(copied);
    EXPECT_EQ(copied.id(), f.b1);
    EXPECT_EQ(copy.getPart().id(), f.part);
    EXPECT_TRUE(copy.isTraitsDirty());
    // This overload takes the pointer by reference and sets it to null while still returning eOk.
    // A caller has to test the pointer, not only the status.
    TsFwFeatureTraits* none = &copy;
    EXPECT_EQ(traits.makeCopy(none), Fw::eOk);
    EXPECT_EQ(none, nullptr);

    // Defaults drop the feature, its id and the flags, not the part or the body flag.
    traits.setToDefault();
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    EXPECT_TRUE(feature.isNull());
    EXPECT_FALSE(traits.isTraitsDirty());
    EXPECT_EQ(traits.getPart().id(), f.part);
    EXPECT_EQ(traits.isOnLogicalBody(), 1);
    EXPECT_EQ(traits.editability(), 0);

    EXPECT_EQ(traits.validatePart(), Fw::eOk);
    ENTITY_LIST faces;
    api_get_faces(f.body(), faces);
    int count = -1;
    // The count comes back as the number of faces of the part's body, not as the position of the
    // face asked about.
    EXPECT_EQ(traits.isFaceInPart(*static_cast<FACE*>(faces.first()), count), 1);
    EXPECT_EQ(count, faces.iteration_count());
    // A body of its own that never joins the part, so the test has to delete it, and only after
    // its face has been used.
    BODY* other = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, other).ok());
    ENTITY_LIST otherFaces;
    api_get_faces(other, otherFaces);
    EXPECT_EQ(traits.isFaceInPart(*static_cast<FACE*>(otherFaces.first()), count), 0);
    api_del_entity(other);

    FwTestBlockTraits noPart{DbRef__TsFwPart()};
    // Set back to -1 to show that without a part the count is left unwritten, so it must not be
    // read after such a call.
    count = -1;
    EXPECT_EQ(noPart.validatePart(), Fw::eGenericError);
    EXPECT_EQ(noPart.isFaceInPart(*static_cast<FACE*>(faces.first()), count), 0);
    EXPECT_EQ(count, -1);
}

TEST(FeatureTraits, HighlightedEntitiesShowAsSubEntitiesOfTheActivePart)
{
    TraitsPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    FwTestBlockTraits traits{DbRef__TsFwPart(f.part)};
    f.edit(traits, f.b1);
    ENTITY_LIST faces;
    api_get_faces(f.body(), faces);
    ENTITY_LIST two;
    // Skipping faces[1] makes the numbering visible. Sub-entities count from 1 in the order of the
    // body's faces, so positions 0 and 2 give 1 and 3; numbering by place in the highlighted list
    // would give 1 and 2.
    two.add(faces[0]);
    two.add(faces[2]);
    traits.highlightEntityList(two, 1);
    {
        // The inner scope ends this read reference before the highlight is switched off, which
        // changes the part again.
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        const std::vector<TsDbFullSubentPath>& lit = p->highlightedSubents();
        ASSERT_EQ(lit.size(), 2u);
        EXPECT_EQ(lit[0], TsDbFullSubentPath(f.part, TsDb::kFaceSubentType, 1));
        EXPECT_EQ(lit[1], TsDbFullSubentPath(f.part, TsDb::kFaceSubentType, 3));
    }
    traits.highlightEntityList(two, 0);
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    EXPECT_TRUE(p->highlightedSubents().empty());
}
