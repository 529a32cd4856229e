// Operations over a part's feature array, its listing, explode and the
// consistency check.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbListOutput.h>

#include <gkr/topology.h>

namespace {
// Filled by capture while it is installed as list printer. It keeps growing, so it is cleared
// before each listing.
std::string gListed;
void capture(const char* text) { gListed += text; }

// Names in array order. A feature that cannot be opened gives "?" so that the others keep their
// places, and a part that cannot be opened gives an empty list.
std::vector<std::string> names(const DbRef__TsFwPart& part)
{
    std::vector<std::string> out;
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    for (int i = 0; p.isOpen() && i < p->getAllFeatures().length(); ++i) {
        DbRef__TsFwFeature f(p->getAllFeatures()[i].id(), TsDb::kForRead);
        out.push_back(f.isOpen() ? f->name() : "?");
    }
    return out;
}
} // namespace

TEST_F(PartFixture, FeatureNamesAreLookedUpAndNumberedIgnoringLetterCase)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwFeature first = addFeature(part, "Hole2");
    for (const char* n : {"hole10", "Holes", "Hole", "Hole7a", "HOLE2"})
        addFeature(part, n);
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    DbRef__TsFwFeature found;
    EXPECT_EQ(p->getFeature("hole2", found), Fw::eOk);
    EXPECT_EQ(found, first); // the first of two equal names
    // The variable still holds the feature from the lookup above, so the next check also shows
    // that a failed lookup resets it to null.
    EXPECT_EQ(p->getFeature("Hole3", found), 5098);
    EXPECT_TRUE(found.isNull());
    struct {
        const char* prefix;
        const char* expected;
    } cases[] = {{"Hole", "Hole11"}, {"Extrusion", "Extrusion1"}, {"hole1", "hole11"}};
    // The number is one above the highest that follows the prefix, whatever the letter case:
    // hole10 makes "Hole" give Hole11. For "hole1" the rest of hole10 is 0, so 1 is appended,
    // giving hole11. With no match the number is 1. The prefix keeps the caller's spelling.
    for (const auto& c : cases) {
        std::string name;
        p->getUniqueFeatureName(c.prefix, name);
        EXPECT_EQ(name, c.expected) << c.prefix;
    }
}

TEST_F(PartFixture, FeaturesInstallAtAnIndexAndMinusOneInstallsNothing)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    addFeature(part, "A");
    addFeature(part, "D");
    const DbRef__TsFwFeature b = addFeature(part, "B");
    const DbRef__TsFwFeature c = addFeature(part, "C");
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        // Uninstalling takes the features out of the array but leaves them in existence, so the
        // same two can be installed again below.
        p->uninstallFeature(b);
        p->uninstallFeature(c);
        TsFwFeatureTsMeDbRefArray bc;
        bc.append(b);
        bc.append(c);
        p->installAtFeatureIdx(-1, bc);
        EXPECT_EQ(p->getAllFeatures().length(), 3); // the base, A and D
        // The array is base, A, D at this point. Inserting at 2 puts B at 2 and C at 3 and pushes
        // D to 4, with the given order kept.
        p->installAtFeatureIdx(2, bc);
        EXPECT_EQ(p->featureIndex(c), 3);
        EXPECT_FALSE(p->isCombined());
    }
    EXPECT_EQ(names(part), (std::vector<std::string>{"Base1", "A", "B", "C", "D"})); // named as it joined the graph
}

TEST_F(PartFixture, ListingShowsHandleFeaturesAndTheActivePart)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    addFeature(part, "Extrude1");
    const DbRef__TsFwFeature hidden = addFeature(part, "Hidden1");
    addFeature(part, "Fillet1");
    {
        DbRef<FwPartTestFeature> f(hidden.id(), TsDb::kForWrite);
        ASSERT_TRUE(f.isOpen());
        // A feature not created by the user is left out of the listing. The block closes it before
        // the part is listed.
        f->mUserCreated = false;
    }
    gListed.clear();
    TsDbListPrinter previous = tsdbSetListPrinter(capture);
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        p->list();
    }
    tsdbSetListPrinter(previous);
    EXPECT_NE(gListed.find("Handle = " + part.id().handle().toString()), std::string::npos) << gListed;
    // Searched as one piece, so that Hidden1 between Extrude1 and Fillet1 would break the match.
    // The base appears as Base, without the number its name carries.
    EXPECT_NE(gListed.find("\nFeatures :\n\nBase\nExtrude1\nFillet1"), std::string::npos) << gListed;
    EXPECT_EQ(gListed.find("Part is active."), std::string::npos) << gListed;
    EXPECT_EQ(gListed.find("Part is mirrored."), std::string::npos) << gListed;

    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        // Which part is active is recorded in the application object and not in the part, so
        // nothing on the part changes between the two listings.
        appl->setActivePart(part);
    }
    gListed.clear();
    previous = tsdbSetListPrinter(capture);
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        p->list();
    }
    tsdbSetListPrinter(previous);
    EXPECT_NE(gListed.find("\n\nPart is active."), std::string::npos) << gListed;
}

TEST_F(PartFixture, ExplodeGivesAnUntaggedSolidOfTheSameBody)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    const DbRef__TsFwFeature f = addFeature(part, "Extrude1");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ENTITY_LIST faces;
    api_get_faces(p->getBody(), faces);
    // The attribute hangs itself on the surface, which then owns it; that is why the pointer is
    // not kept.
    new ATTRIB_STAG(static_cast<FACE*>(faces[0])->geometry(), TsFwParentFeatureIdList(), f, 1);
    EXPECT_EQ(p->isDBValid(), 1);
    EXPECT_EQ(p->isEmpty(), 0);

    std::vector<TsDbEntity*> pieces;
    ASSERT_EQ(p->explode(pieces), Tsrn::eOk);
    ASSERT_EQ(pieces.size(), 1u);
    auto* solid = TsDb3dSolid::cast(pieces[0]);
    ASSERT_NE(solid, nullptr);
    auto* body = dynamic_cast<BODY*>(solid->body());
    EXPECT_NEAR(volume(body), 8.0, 1e-6);
    // The solid has its own copy of the body, so deleting the solid leaves the part's body alone.
    EXPECT_NE(body, p->getBody());
    ENTITY_LIST copies;
    api_get_faces(body, copies);
    // The tags name features of the part, which mean nothing on a plain solid, so no copied
    // surface may carry one.
    for (int i = 0; i < copies.count(); ++i)
        EXPECT_EQ(find_attrib(static_cast<FACE*>(copies[i])->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()),
                  nullptr);
    delete solid;

    // A tag whose feature is gone makes the part inconsistent.
    new ATTRIB_STAG(static_cast<FACE*>(faces[1])->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(), 2);
    // One tag with a null feature is enough: the tag on the first face still names a live feature,
    // and with it alone the check gave 1.
    EXPECT_EQ(p->isDBValid(), 0);
}
