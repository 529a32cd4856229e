// A part's name from the assembly modeller, and the body protocol's queries of
// a part's name and features by object id.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwBodyId.h"

#include <asm/TsAsmService.h>
#include <tsme/TsMeXBody.h>

namespace {

// Checks how a part gets its name from the assembly service and how the body protocol answers
// queries by object id. The fixture registers the service for each test; a test then sets the
// definition name of the model space block, where its part lies, and reads it back through the
// part, its listing name or the protocol. The service's mode and names are shared state, so
// teardown resets them. Failed queries are checked for their status and for leaving the caller's
// output as it was.
class PartProtocol : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
    }
    void TearDown() override
    {
        // Mode and names are reached through the instance, so they are reset before the service is
        // removed.
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
        TsAsmService::instance()->clearDefinitionNames();
        TsAsmService::removeService();
        PartFixture::TearDown();
    }
    static Fw::Status nameOf(const TsDbObjectId& part, TsMeDBString& out)
    {
        // A part that can't be opened gives eGenericError, which keeps that case apart from the
        // eDataNotThere of a part without a name.
        DbRef__TsFwPart p(part, TsDb::kForRead);
        return p.isOpen() ? p->name(out) : Fw::eGenericError;
    }
    // The protocol is looked up on the class descriptor, not on an open part; each query gets the
    // id of the object it is about.
    static TsMeXBody* xbody() { return TsMeXBody::cast(TsFwPart::desc()->queryX(TsMeXBody::desc())); }
};

TEST_F(PartProtocol, APartIsNamedByTheDefinitionOfItsBlock)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    TsMeDBString name("unchanged");
    // An unnamed definition takes its drawing's name: a new drawing has none.
    ASSERT_EQ(nameOf(part.id(), name), Fw::eOk);
    // The empty name has replaced "unchanged", so success here means that the name was written.
    EXPECT_EQ(name.str(), "");

    TsAsmService::instance()->setDefinitionName(db()->modelSpaceId(), "Bracket");
    ASSERT_EQ(nameOf(part.id(), name), Fw::eOk);
    EXPECT_EQ(name.str(), "Bracket");
    EXPECT_EQ(TsFwPart::listingName(part.id()), "Bracket");

    // The debug print of the part's body id names it.
    DbRef<TsFwBodyId> bodyId(DbRef__TsFwPart(part.id(), TsDb::kForRead)->bodyId().id(), TsDb::kForRead);
    ASSERT_TRUE(bodyId.isOpen());
    std::string listing;
    bodyId->printNodeSpecificData(listing);
    EXPECT_NE(listing.find("Body id for part\t: Bracket\n"), std::string::npos) << listing;
}

TEST_F(PartProtocol, ABlockThatDefinesNoOnePartGivesNoName)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    TsAsmService::instance()->setDefinitionName(db()->modelSpaceId(), "Bracket");
    TsMeDBString name("unchanged");

    // The definition name is still set, so the refusal alone must cause eDataNotThere.
    TsAsmService::instance()->setMode(TsAsmService::kRefuse);
    EXPECT_EQ(nameOf(part.id(), name), Fw::eDataNotThere);
    TsAsmService::instance()->setMode(TsAsmService::kComponents);

    // A second part in the same block: the block is no one part's definition.
    newPart()->close();
    EXPECT_EQ(nameOf(part.id(), name), Fw::eDataNotThere);
    EXPECT_EQ(name.str(), "unchanged");
    char handle[32];
    // Without a name, the listing falls back to the part's handle in lower-case hex.
    std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(part.id().handle().value()));
    EXPECT_EQ(TsFwPart::listingName(part.id()), handle);

    std::string text = "kept";
    // The protocol has its own status type: the part's eDataNotThere comes out as eFail, and the
    // text is left alone.
    EXPECT_EQ(xbody()->partName(part.id(), text), TsMe::eFail);
    EXPECT_EQ(text, "kept");
}

TEST_F(PartProtocol, TheBodyProtocolAnswersForThePartsFeatures)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    TsAsmService::instance()->setDefinitionName(db()->modelSpaceId(), "Bracket");
    const DbRef__TsFwFeature hole = addFeature(part, "Hole1");
    const DbRef__TsFwFeature hidden = addFeature(part, "Helper");
    // Only this feature loses the flag, so it is the one that the filtered featureIds call below
    // must drop.
    DbRef<FwPartTestFeature>(hidden.id(), TsDb::kForWrite)->mUserCreated = false;
    TsMeXBody* x = xbody();
    ASSERT_NE(x, nullptr);

    std::string text;
    EXPECT_EQ(x->partName(part.id(), text), TsMe::eOk);
    EXPECT_EQ(text, "Bracket");

    TsDbObjectId found;
    // The lower-case "hole1" finds "Hole1", so the lookup ignores case.
    EXPECT_EQ(x->featureByName(part.id(), "hole1", found), TsMe::eOk);
    EXPECT_EQ(found, hole.id());
    EXPECT_EQ(x->featureByName(part.id(), "Hole2", found), TsMe::eNotFound);

    EXPECT_EQ(x->featureName(hole.id(), text), TsMe::eOk);
    EXPECT_EQ(text, "Hole1");

    // Ids keep what the array held before; the flag leaves out what the user did not make.
    const TsDbObjectId base = DbRef__TsFwPart(part.id(), TsDb::kForRead)->base().id();
    TsDbObjectIdArray all{TsDbObjectId()}, user;
    EXPECT_EQ(x->featureIds(part.id(), 0, all), TsMe::eOk);
    // After the null id already in the array come the base and then the features in the order they
    // were added.
    EXPECT_EQ(all, (TsDbObjectIdArray{TsDbObjectId(), base, hole.id(), hidden.id()}));
    EXPECT_EQ(x->featureIds(part.id(), 1, user), TsMe::eOk);
    EXPECT_EQ(user, (TsDbObjectIdArray{base, hole.id()}));

    TsDbObjectIdArray none;
    // One array passes through all three queries, so an id added by any of them would still show
    // in the final check.
    EXPECT_EQ(x->allSuppressedNodes(part.id(), 1, 0, none), TsMe::eOk);
    EXPECT_EQ(x->allVersionedNodes(part.id(), 1, 0, none), TsMe::eOk);
    EXPECT_EQ(x->sketchIds(part.id(), 0, none), TsMe::eOk);
    EXPECT_TRUE(none.empty());
}

TEST_F(PartProtocol, QueriesOnWhatIsNoPartOrNoFeatureAnswerTheirStatus)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    const DbRef__TsFwFeature gone = addFeature(part, "Gone");
    {
        // The write reference ends with this block, before the queries below use the erased id.
        DbRef__TsFwFeature f(gone.id(), TsDb::kForWrite);
        ASSERT_EQ(f->erase(), Tsrn::eOk);
    }
    TsMeXBody* x = xbody();
    // A block table record is an existing object of another class, so the queries meet a wrong
    // type and not a missing object.
    const TsDbObjectId notAPart = db()->modelSpaceId();
    std::string text = "kept";
    TsDbObjectId found;
    TsDbObjectIdArray ids;
    struct Row {
        const char* what;
        TsMe::Status answer, expected;
    };
    // The queries run while the table is being built and share text, found and ids, so the two
    // checks after the loop cover every row. An erased feature gives eFail, whereas a null id or
    // an object of another class gives eWrongObject.
    const Row rows[] = {
        {"name of no part", x->partName(notAPart, text), TsMe::eWrongObject},
        {"feature by name of no part", x->featureByName(notAPart, "Gone", found), TsMe::eWrongObject},
        {"feature name of a null id", x->featureName(TsDbObjectId(), text), TsMe::eWrongObject},
        {"feature name of a part", x->featureName(part.id(), text), TsMe::eWrongObject},
        {"feature name of an erased feature", x->featureName(gone.id(), text), TsMe::eFail},
        {"feature ids of no part", x->featureIds(notAPart, 0, ids), TsMe::eWrongObject},
        {"features by kind of no part", x->featuresOfKind(notAPart, ~0ul, 0, ids), TsMe::eWrongObject},
        {"associated entities of no part", x->associatedEntities(notAPart, ids), TsMe::eWrongObject},
        {"sketches of no part", x->sketchIds(notAPart, 0, ids), TsMe::eWrongObject},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.answer, r.expected) << r.what;
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(ids.empty());
}

} // namespace

using PartWithoutAssemblies = PartFixture;

// The alias gives this test a suite name of its own on the plain fixture, which skips the service
// registration done by PartProtocol.
TEST_F(PartWithoutAssemblies, APartHasNoNameWithoutTheAssemblyModeller)
{
    ASSERT_EQ(TsFwAppl::assembliesApi(), nullptr);
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    TsMeDBString name("unchanged");
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    // Success leaves the name untouched here, whereas an unnamed definition with the service
    // registered overwrites it with an empty string.
    EXPECT_EQ(p->name(name), Fw::eOk);
    EXPECT_EQ(name.str(), "unchanged");
}
