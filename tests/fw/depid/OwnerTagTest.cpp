// The owner, surface-modification and base-surface tags on real kernel
// operations: what each owner notification does to them, and their save format.
#include "FeatureTestSupport.h"

#include "depid/ATTRIB_BASE_STAG.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/savres.h>

#include <cmath>
#include <vector>

namespace {

// Gathers the tags into a vector so a test can count, index and compare them; eachTag only hands
// them to a callback one at a time. T and code are passed separately and must stand for the same
// tag class.
template <class T>
std::vector<T*> tagsOf(const ENTITY* e, int code)
{
    std::vector<T*> out;
    FwDepId::eachTag<T>(e, code, [&](T* t) { out.push_back(t); });
    return out;
}
std::vector<ATTRIB_OWNTAG*> ownerTags(const ENTITY* e) { return tagsOf<ATTRIB_OWNTAG>(e, get_ATTRIB_OWNTAG_TYPE()); }
std::vector<ATTRIB_SMODTAG*> modTags(const ENTITY* e) { return tagsOf<ATTRIB_SMODTAG>(e, get_ATTRIB_SMODTAG_TYPE()); }
// Returns the numbers in the order eachTag visits the tags, duplicates included, so comparing with
// {6} also fails if a piece carries the 6 twice.
std::vector<int> baseNumbers(const ENTITY* e)
{
    std::vector<int> out;
    for (auto* t : tagsOf<ATTRIB_BASE_STAG>(e, get_ATTRIB_BASE_STAG_TYPE()))
        out.push_back(t->surfaceId());
    return out;
}

class OwnerTags : public FeatureDbTest {
protected:
    void SetUp() override
    {
        FeatureDbTest::SetUp();
        f1 = feature("Fillet1");
        f2 = feature("Shell1");
    }
    // Two different features, so that a test can tell which tag arrived and not just that one did.
    DbRef__TsFwFeature f1, f2;
};

TEST_F(OwnerTags, SlotSplitsTheTopSurfaceAndEachPieceKeepsItsTags)
{
    // The top face lies at z = 5. Both tags go onto its surface before any boolean runs, and their
    // constructors attach them, so no pointer needs to be kept.
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    SURFACE* top = facesAtZ(b, 5).at(0)->geometry();
    new ATTRIB_SMODTAG(top, f1);
    new ATTRIB_BASE_STAG(top, 6);
    // The slot runs along y through the whole block, x from -1 to 1 and z from 4 to 6, so it cuts
    // 1 deep and leaves two separate top pieces. The result stays in b.
    ASSERT_TRUE(api_subtract(block(-1, -10, 4, 1, 10, 6), b).ok());
    // This block's top is also at z = 5 and overlaps the left piece, which it extends from x = -5
    // to x = -8. The count of two top faces below shows that it merges into that piece and adds no
    // third one.
    ASSERT_TRUE(api_unite(block(-8, -3, 0, -3, 3, 5), b).ok());
    std::vector<FACE*> tops = facesAtZ(b, 5);
    ASSERT_EQ(tops.size(), 2u);
    // If both faces still shared one surface, the loop below would look at the same tags twice and
    // prove nothing about splitting.
    ASSERT_NE(tops[0]->geometry(), tops[1]->geometry()); // the kernel split the surface
    for (FACE* f : tops) {
        EXPECT_EQ(baseNumbers(f->geometry()), std::vector<int>{6});
        ASSERT_EQ(modTags(f->geometry()).size(), 1u);
        EXPECT_TRUE(modTags(f->geometry())[0]->feature().isEqualTo(f1));
    }
    api_del_entity(b);
}

TEST_F(OwnerTags, SplitRulesDifferOnDuplicates)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    BODY* c = block(2, 0, 0, 3, 1, 1);
    SURFACE* from = facesAtZ(b, 1).at(0)->geometry();
    SURFACE* to = facesAtZ(c, 1).at(0)->geometry();
    new ATTRIB_OWNTAG(from, f1);
    new ATTRIB_SMODTAG(from, f1);
    new ATTRIB_BASE_STAG(from, 3);
    // Calls the notification directly, twice with the same pair, so the second call meets a target
    // that already carries the copies from the first.
    split_attrib(from, to);
    split_attrib(from, to);
    // The owner tag is added every time; the others only once.
    EXPECT_EQ(ownerTags(to).size(), 2u);
    EXPECT_EQ(modTags(to).size(), 1u);
    EXPECT_EQ(baseNumbers(to), std::vector<int>{3});
    api_del_entity(b);
    api_del_entity(c);
}

TEST_F(OwnerTags, ReplaceFlagTwoCopiesOwnerAndBaseTagsButNotSurfaceModification)
{
    // One row per replace flag, with the number of tags of each kind expected on the target after
    // two calls. Flag 2 is the row where the kinds differ: owner 1, modification 0, base 1.
    struct Case {
        const char* name;
        int flag;
        size_t owner, mod, base;
    };
    const Case cases[] = {{"flag 0", 0, 0, 0, 0}, {"flag 1", 1, 1, 1, 1}, {"flag 2", 2, 1, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Fresh bodies for each row, so that tags copied under one flag cannot be counted under
        // the next.
        BODY* b = block(0, 0, 0, 1, 1, 1);
        BODY* c = block(2, 0, 0, 3, 1, 1);
        SURFACE* from = facesAtZ(b, 1).at(0)->geometry();
        SURFACE* to = facesAtZ(c, 1).at(0)->geometry();
        new ATTRIB_OWNTAG(from, f1);
        new ATTRIB_SMODTAG(from, f1);
        new ATTRIB_BASE_STAG(from, 4);
        replace_attrib(from, to, k.flag);
        replace_attrib(from, to, k.flag); // a second time adds nothing
        EXPECT_EQ(ownerTags(to).size(), k.owner);
        EXPECT_EQ(modTags(to).size(), k.mod);
        EXPECT_EQ(baseNumbers(to).size(), k.base);
        api_del_entity(b);
        api_del_entity(c);
    }
}

TEST_F(OwnerTags, MergeMovesAnEdgesTagButCopiesAFacesOnlyWhenTheSurvivorHasNone)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    ENTITY* e1 = b->entities(GK_EDGE).at(0);
    ENTITY* e2 = b->entities(GK_EDGE).at(1);
    // The pointer is kept so that owner() can show this very tag changing hands, which a count
    // alone could not tell from a copy.
    ATTRIB_OWNTAG* t = new ATTRIB_OWNTAG(e2, f1);
    new ATTRIB_OWNTAG(e1, f2);
    // The first argument survives. It already carries a tag for f2, and for an edge that does not
    // stop the other tag from coming over.
    merge_attrib(e1, e2);
    EXPECT_EQ(t->owner(), e1); // moved: the survivor now carries two
    EXPECT_EQ(ownerTags(e1).size(), 2u);
    EXPECT_TRUE(ownerTags(e2).empty());

    ENTITY* s1 = facesAtZ(b, 1).at(0)->geometry();
    ENTITY* s2 = facesAtZ(b, 0).at(0)->geometry();
    new ATTRIB_OWNTAG(s2, f1);
    // On surfaces the survivor starts without an owner tag, so it receives a copy for f1.
    merge_attrib(s1, s2);
    ASSERT_EQ(ownerTags(s1).size(), 1u);
    EXPECT_TRUE(ownerTags(s1)[0]->feature().isEqualTo(f1));
    EXPECT_EQ(ownerTags(s2).size(), 1u); // copied, not moved
    // The source now carries tags for f1 and f2 while the survivor has one, so the second merge
    // adds nothing, not even the feature it has not seen.
    new ATTRIB_OWNTAG(s2, f2);
    merge_attrib(s1, s2);
    EXPECT_EQ(ownerTags(s1).size(), 1u);
    api_del_entity(b);
}

TEST_F(OwnerTags, CopiedBodyKeepsOwnerAndBaseTagsButNotSurfaceModification)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    SURFACE* top = facesAtZ(b, 1).at(0)->geometry();
    new ATTRIB_SMODTAG(top, f2);
    new ATTRIB_BASE_STAG(top, 9);
    // The owner tag hangs on the edge's curve, not on the edge, so this checks that tags on
    // geometry follow a body copy.
    CURVE* curve = static_cast<EDGE*>(b->entities(GK_EDGE).at(0))->geometry();
    new ATTRIB_OWNTAG(curve, f1);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    SURFACE* copiedTop = facesAtZ(copy, 1).at(0)->geometry();
    EXPECT_EQ(baseNumbers(copiedTop), std::vector<int>{9});
    EXPECT_TRUE(modTags(copiedTop).empty());
    // Relies on the copy listing its edges in the same order as the original, so that index 0 is
    // the counterpart of the tagged edge.
    CURVE* copiedCurve = static_cast<EDGE*>(copy->entities(GK_EDGE).at(0))->geometry();
    ASSERT_EQ(ownerTags(copiedCurve).size(), 1u);
    EXPECT_TRUE(ownerTags(copiedCurve)[0]->feature().isEqualTo(f1));
    api_del_entity(b);
    api_del_entity(copy);
}

TEST_F(OwnerTags, AFailedOperationRollsTheFeatureAndNumberBack)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    SURFACE* top = facesAtZ(b, 1).at(0)->geometry();
    // Both tags are made before api_bb_begin, so the rollback undoes only the two setter calls and
    // the pointers can still be read afterwards.
    auto* own = new ATTRIB_OWNTAG(top, f1);
    auto* base = new ATTRIB_BASE_STAG(top, 1);
    api_bb_begin();
    own->setFeature(f2);
    base->setSurfaceId(5);
    // A nonzero outcome marks the operation as failed, which makes api_bb_end roll the changes
    // back instead of keeping them.
    outcome failed(1);
    api_bb_end(failed);
    EXPECT_TRUE(own->feature().isEqualTo(f1));
    EXPECT_EQ(base->surfaceId(), 1);
    api_del_entity(b);
}

TEST_F(OwnerTags, OnlyTheBaseNumberTravelsInTheKernelStream)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    SURFACE* top = facesAtZ(b, 1).at(0)->geometry();
    new ATTRIB_OWNTAG(top, f1);
    new ATTRIB_SMODTAG(top, f2);
    // A negative number beyond the 16-bit range, so a reader or writer that narrowed the value or
    // dropped its sign would be noticed.
    new ATTRIB_BASE_STAG(top, -70000);
    new ATTRIB_BASE_STAG(top, 12);
    BODY* back = kernelRoundTrip(b);
    ASSERT_NE(back, nullptr);
    SURFACE* s = facesAtZ(back, 1).at(0)->geometry();
    // Order counts as well as content: getBaseSurfaceId answers with the first tag's number, here
    // -70000.
    EXPECT_EQ(baseNumbers(s), (std::vector<int>{-70000, 12}));
    EXPECT_EQ(getBaseSurfaceId(s), -70000);
    ASSERT_EQ(ownerTags(s).size(), 1u);
    // The tag itself survives the round trip, but its feature comes back null.
    EXPECT_TRUE(ownerTags(s)[0]->feature().isNull());
    ASSERT_EQ(modTags(s).size(), 1u);
    EXPECT_TRUE(modTags(s)[0]->feature().isNull());
    api_del_entity(b);
    api_del_entity(back);
}

TEST_F(OwnerTags, BaseTagQueries)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    SURFACE* top = facesAtZ(b, 1).at(0)->geometry();
    ENTITY_LIST list;
    EXPECT_EQ(collectBaseStagAttribs(nullptr, list), 0);
    EXPECT_EQ(collectBaseStagAttribs(top, list), 0);
    auto* a = new ATTRIB_BASE_STAG(top, 2);
    EXPECT_FALSE(findEqualBaseStag(top, a)); // itself does not count
    auto* c = new ATTRIB_BASE_STAG(top, 2);
    EXPECT_TRUE(findEqualBaseStag(top, a));
    // The list is given an unrelated entry first. The result 3 is then the length of the whole
    // list, b plus the two tags, and not the number just added; the tags follow at indexes 1 and
    // 2.
    list.add(b);
    EXPECT_EQ(collectBaseStagAttribs(top, list), 3);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(list[2], c);
    api_del_entity(b);
}

TEST_F(OwnerTags, ListingsNameTheFeatureAndTheNumber)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    SURFACE* top = facesAtZ(b, 1).at(0)->geometry();
    char* text = nullptr;
    size_t size = 0;
    FILE* fp = open_memstream(&text, &size);
    (new ATTRIB_OWNTAG(top, f1))->debug_ent(fp);
    (new ATTRIB_SMODTAG(top, f2))->debug_ent(fp);
    (new ATTRIB_BASE_STAG(top, 17))->debug_ent(fp);
    // The stream must be closed before text and size are read, since open_memstream brings them up
    // to date only on a flush or close. The buffer then belongs to the caller, hence the free
    // below.
    std::fclose(fp);
    const std::string out(text, size);
    std::free(text);
    EXPECT_NE(out.find("Feature"), std::string::npos);
    EXPECT_NE(out.find(" : Fillet1"), std::string::npos);
    EXPECT_NE(out.find("Modifying feature: "), std::string::npos);
    EXPECT_NE(out.find(" : Shell1"), std::string::npos);
    EXPECT_NE(out.find("mSurfaceId 17"), std::string::npos);
    api_del_entity(b);
}

} // namespace
