// Surface numbers of a base body: reading them back for a feature, sorting a
// solid's surfaces by their base numbers, and a solid edit that adds faces
// taken back into the part with the old numbers kept and new ones above them.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_BASE_STAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "part/FwPartTags.h"
#include "part/TsFwBase.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#include <tsdb/entities/TsDb3dSolid.h>

#include <algorithm>
#include <set>

namespace {

// The list only points at surfaces of the body and must not be used after the body is deleted.
ENTITY_LIST surfacesOf(BODY* body)
{
    ENTITY_LIST out;
    get_all_surfaces(body, out);
    return out;
}

// Entry i belongs to surface i in kernel order, and a surface without a tag of the feature gives
// -1, so the result is as long as the list of surfaces.
std::vector<long> numbersFor(BODY* body, const TsDbObjectId& feature)
{
    std::vector<long> out;
    const ENTITY_LIST surfaces = surfacesOf(body);
    for (int i = 0; i < surfaces.count(); ++i)
        out.push_back(TsFwBase::findFaceSurfaceIdForFeature(surfaces[i], feature));
    return out;
}

class BaseTagsTest : public PartFixture {
protected:
    Fw::Status update()
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        return mgr.isOpen() ? mgr->updateModel(1, 0, nullptr) : Fw::eGenericError;
    }
};

} // namespace

// The first surface is tagged A:3, B:4, A:7 in that order. The search for A has to pass over 3 and
// B's tag and give 7, while B still gives 4.
TEST_F(BaseTagsTest, TheLastTagOfTheFeatureGivesTheSurfaceNumber)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwFeature a = addFeature(part, "A");
    const DbRef__TsFwFeature b = addFeature(part, "B");
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
    ENTITY_LIST surfaces = surfacesOf(body);
    // The constructor hangs the tag on the surface it is given, so the result of new need not be
    // kept.
    new ATTRIB_STAG(surfaces[0], TsFwParentFeatureIdList(), a, 3);
    new ATTRIB_STAG(surfaces[0], TsFwParentFeatureIdList(), b, 4);
    new ATTRIB_STAG(surfaces[0], TsFwParentFeatureIdList(), a, 7);
    EXPECT_EQ(TsFwBase::findFaceSurfaceIdForFeature(surfaces[0], a.id()), 7);
    EXPECT_EQ(TsFwBase::findFaceSurfaceIdForFeature(surfaces[0], b.id()), 4);
    // Both misses give -1: an id that made no tag on this surface, and a surface with no tags at
    // all.
    EXPECT_EQ(TsFwBase::findFaceSurfaceIdForFeature(surfaces[0], part.id()), -1);
    EXPECT_EQ(TsFwBase::findFaceSurfaceIdForFeature(surfaces[1], a.id()), -1);
    api_del_entity(body);
}

TEST_F(BaseTagsTest, SolidSurfacesSortByTheirBaseNumbers)
{
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
    ENTITY_LIST surfaces = surfacesOf(body);
    ASSERT_EQ(surfaces.count(), 6);
    // Surface 0 untagged, 1 numbered 0, 2 numbered 3, 3 negative, 4 numbered 5, 5 numbered 1.
    const int numbers[] = {0, 0, 3, -2, 5, 1};
    // The loop starts at 1, so numbers[0] is only a filler and surface 0 stays untagged.
    for (int i = 1; i < 6; ++i)
        new ATTRIB_BASE_STAG(surfaces[i], numbers[i]);
    ENTITY_LIST tagged, untagged;
    int highest = -1;
    TsFwBase::collectSolidTaggedAndUntaggedSurfaces(body, tagged, untagged, highest);
    // The highest is taken over 3, 5 and 1. The lists hold three and two surfaces, five of the
    // six, because the one numbered -2 is left out.
    EXPECT_EQ(highest, 5);
    EXPECT_EQ(tagged.iteration_count(), 3);
    for (int i : {2, 4, 5})
        EXPECT_GE(tagged.lookup(surfaces[i]), 0) << i;
    EXPECT_EQ(untagged.iteration_count(), 2);
    EXPECT_GE(untagged.lookup(surfaces[0]), 0);
    EXPECT_GE(untagged.lookup(surfaces[1]), 0);
    // The tag numbered 0 is gone; the negative one stays, in neither list.
    ENTITY_LIST left;
    // Sorting also changes the body: the tag numbered 0 is removed, so that surface counts as
    // untagged from then on.
    EXPECT_EQ(collectBaseStagAttribs(surfaces[1], left), 0);
    EXPECT_EQ(getBaseSurfaceId(surfaces[3]), -2);
    api_del_entity(body);
}

TEST_F(BaseTagsTest, ASolidEditThatAddsFacesKeepsTheOldNumbersAndNumbersTheNewOnesAbove)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    {
        // The base is edited as the active part's, as the commands do.
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        appl->setActivePart(part);
    }
    // This update numbers the faces 1 to 6; the solid made below takes those numbers with it.
    ASSERT_EQ(update(), Fw::eOk);
    TsDbObjectId baseId;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        baseId = p->base().id();
    }
    TsDbObjectId solidId;
    {
        DbRef__TsFwBase base(baseId, TsDb::kForWrite);
        ASSERT_TRUE(base.isOpen());
        ASSERT_EQ(base->partToSolid(), Fw::eOk);
        EXPECT_TRUE(base->isSolidEdited());
        solidId = base->editingSolid();
    }
    ASSERT_FALSE(solidId.isNull());
    std::vector<int> before;
    {
        TsDb3dSolid* solid = nullptr;
        ASSERT_EQ(tsdbOpenObject(solid, solidId, TsDb::kForWrite), Tsrn::eOk);
        auto* body = static_cast<BODY*>(solid->body());
        const ENTITY_LIST surfaces = surfacesOf(body);
        for (int i = 0; i < surfaces.count(); ++i) {
            before.push_back(getBaseSurfaceId(surfaces[i]));
            ENTITY_LIST stags;
            EXPECT_EQ(collectStagAttribs(surfaces[i], stags), 0) << "the solid carries no part tags";
        }
        std::vector<int> sorted = before;
        // Sorted because only the set of numbers matters here, not which surface carries which.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        // The user unites a second box that sticks out of one side.
        BODY* tool = nullptr;
        ASSERT_TRUE(api_make_cuboid(4, 4, 4, tool).ok());
        // The cube is centred on the origin, so the shift puts it at z 9 to 13. The box ends at z
        // 10, so 1 of the 4 units lies inside and 4 * 4 * 3 = 48 is added.
        ASSERT_TRUE(api_apply_transf(tool, transf(vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1), vector(5, 5, 11))).ok());
        // The second argument takes the result, so the solid's own body grows in place.
        ASSERT_TRUE(api_unite(tool, body).ok());
        solid->close();
    }
    {
        DbRef<TsFwDepNode> base(baseId, TsDb::kForWrite);
        // The base is queued by hand; the update then takes the edited solid back, erases it and
        // clears the edited state, as checked below.
        ASSERT_EQ(base->queueForUpdate(), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);

    DbRef__TsFwBase base(baseId, TsDb::kForRead);
    ASSERT_TRUE(base.isOpen());
    EXPECT_FALSE(base->isSolidEdited());
    EXPECT_TRUE(base->editingSolid().isNull());
    EXPECT_TRUE(solidId.isErased());
    BODY* baseBody = base->getBaseBody();
    EXPECT_NEAR(volume(baseBody), 1000.0 + 48.0, 1e-6);
    const std::vector<long> numbers = numbersFor(baseBody, baseId);
    ASSERT_GT(numbers.size(), 6u);
    // Every face has a number of its own; the six of the box survive, the new ones lie above.
    const std::set<long> distinct(numbers.begin(), numbers.end());
    // A number used twice would make the set smaller than the list. A face without a number would
    // give -1, which the check for a lowest value of 1 catches.
    EXPECT_EQ(distinct.size(), numbers.size());
    for (long n = 1; n <= 6; ++n)
        EXPECT_EQ(distinct.count(n), 1u) << n;
    EXPECT_GT(*distinct.rbegin(), 6);
    EXPECT_EQ(*distinct.begin(), 1);
    ENTITY_LIST baseTags;
    const ENTITY_LIST surfaces = surfacesOf(baseBody);
    for (int i = 0; i < surfaces.count(); ++i)
        collectBaseStagAttribs(surfaces[i], baseTags);
    EXPECT_EQ(baseTags.iteration_count(), 0) << "the base body keeps no solid numbers";
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    EXPECT_NEAR(volume(p->getBody()), 1048.0, 1e-6);
}
