// The SURFACE_ID tag on real kernel operations: what each owner notification
// does to it, its save format, and the queries over an entity's tags.
#include "FeaturePartSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/savres.h>

#include <cmath>
#include <vector>

namespace {

// Puts ATTRIB_STAG tags on the surfaces of small solid blocks, runs kernel operations on the
// bodies and compares the surface ids that the tags carry afterwards. The checks read the tags by
// walking the surface's attribute chain in order, so an expected vector fixes the order of the
// tags as well as their values. One fixture supplies two features to serve as tag leaves. A
// second, built on it, saves a tagged body to bytes and restores it under chosen filer kinds and
// drawing versions, which are static settings of TsFwPart and so must be set before the step they
// apply to.
std::vector<ATTRIB_STAG*> stags(const ENTITY* e)
{
    std::vector<ATTRIB_STAG*> out;
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        out.push_back(static_cast<ATTRIB_STAG*>(a));
    return out;
}

std::vector<long> surfaceIds(const ENTITY* e)
{
    std::vector<long> out;
    for (ATTRIB_STAG* t : stags(e))
        out.push_back(t->featureId().surfaceId());
    return out;
}

class SurfaceIdTags : public FeaturePartTest {
protected:
    void SetUp() override
    {
        FeaturePartTest::SetUp();
        f1 = feature("Extrude1");
        f2 = feature("Extrude2");
    }
    // The parent list is empty, so these tags differ only in leaf feature and surface id. The new
    // attribute attaches itself to the owner and goes away with it, so callers don't delete the
    // result.
    ATTRIB_STAG* tag(ENTITY* owner, const DbRef__TsFwFeature& leaf, int surfaceId)
    {
        return new ATTRIB_STAG(owner, TsFwParentFeatureIdList(), leaf, surfaceId);
    }
    DbRef__TsFwFeature f1, f2;
};

TEST_F(SurfaceIdTags, SlotAcrossATaggedFaceLeavesTheTagsOnBothPieces)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    SURFACE* top = facesAtZ(b, 5).at(0)->geometry();
    tag(top, f1, 1);
    tag(top, f2, 2);
    // The slot overshoots the block in y and cuts from z 4 up through the top at 5, so the top
    // falls into two pieces, x -5 to -1 and x 1 to 5.
    BODY* slot = block(-1, -10, 4, 1, 10, 6);
    // The first argument is the tool, which the operation consumes; the second is changed in
    // place. That is why only b is deleted at the end.
    ASSERT_TRUE(api_subtract(slot, b).ok());
    std::vector<FACE*> pieces = facesAtZ(b, 5);
    ASSERT_EQ(pieces.size(), 2u);
    for (FACE* f : pieces)
        EXPECT_EQ(surfaceIds(f->geometry()), (std::vector<long>{1, 2}));
    api_del_entity(b);
}


TEST_F(SurfaceIdTags, UniteKeepsTheSurvivorsTagsAndDropsTheMergedFacesOwn)
{
    BODY* a = block(-10, 0, 0, 0, 10, 10);
    // This block meets the first along x = 0 with the same y and z extent, so the two tops are
    // coplanar and merge into one face.
    BODY* c = block(0, 0, 0, 10, 10, 10);
    SURFACE* topA = facesAtZ(a, 10).at(0)->geometry();
    tag(topA, f1, 1);
    tag(topA, f2, 7);
    SURFACE* topC = facesAtZ(c, 10).at(0)->geometry();
    // This tag has no equal on the surviving surface, and it still must not appear there: the
    // result is 1, 7 and not 1, 7, 2.
    tag(topC, f2, 2);
    tag(topC, f2, 7); // equal to one of the survivor's
    ASSERT_TRUE(api_unite(c, a).ok());
    std::vector<FACE*> tops = facesAtZ(a, 10);
    ASSERT_EQ(tops.size(), 1u);
    // The merged face keeps the survivor's surface entity, tags and all.
    EXPECT_EQ(tops[0]->geometry(), topA);
    EXPECT_EQ(surfaceIds(tops[0]->geometry()), (std::vector<long>{1, 7}));
    EXPECT_TRUE(topC->is_deleted());
    api_del_entity(a);
}

TEST_F(SurfaceIdTags, APieceSplitOffOntoItsOwnSurfaceGetsACopyOnlyOnce)
{
    // The slot splits the top; a block united flush with one piece then makes the engine
    // give that piece a surface of its own.
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    SURFACE* top = facesAtZ(b, 5).at(0)->geometry();
    tag(top, f1, 1);
    tag(top, f2, 2);
    ASSERT_TRUE(api_subtract(block(-1, -10, 4, 1, 10, 6), b).ok());
    // This block spans x -8 to -3 with its top at z 5, so it overlaps only the left piece and
    // extends it. There are still two top faces afterwards.
    ASSERT_TRUE(api_unite(block(-8, -3, 0, -3, 3, 5), b).ok());
    std::vector<FACE*> tops = facesAtZ(b, 5);
    ASSERT_EQ(tops.size(), 2u);
    std::vector<ENTITY*> surfaces;
    for (FACE* f : tops) {
        SCOPED_TRACE("top piece");
        EXPECT_EQ(surfaceIds(f->geometry()), (std::vector<long>{1, 2}));
        surfaces.push_back(f->geometry());
    }
    EXPECT_NE(surfaces[0], surfaces[1]);
    // Splitting a piece that already has an equal tag adds nothing.
    split_attrib(surfaces[0], surfaces[1]);
    // Both surfaces carry equal tags before the call, so it doesn't matter which piece came first
    // in the list. A split that didn't compare tags would give 1, 2, 1, 2.
    EXPECT_EQ(surfaceIds(surfaces[1]), (std::vector<long>{1, 2}));
    api_del_entity(b);
}

TEST_F(SurfaceIdTags, CopiesGetTheTagsAndTransformsKeepThem)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    tag(facesAtZ(b, 5).at(0)->geometry(), f1, 3);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    std::vector<FACE*> tops = facesAtZ(copy, 5);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_NE(tops[0]->geometry(), facesAtZ(b, 5).at(0)->geometry());
    EXPECT_EQ(surfaceIds(tops[0]->geometry()), std::vector<long>{3});
    EXPECT_EQ(stags(tops[0]->geometry()).at(0)->featureId().leafFeature(), f1);

    // The transform moves the copy's top to z 15, where a search at z 5 would miss it, so the next
    // check goes on using the face found earlier.
    ASSERT_TRUE(api_apply_transf(copy, translate_transf(vector(0, 0, 10))).ok());
    EXPECT_EQ(surfaceIds(tops[0]->geometry()), std::vector<long>{3});
    api_del_entity(b);
    api_del_entity(copy);
}

TEST_F(SurfaceIdTags, ReplaceCopiesOnlyWhenFlaggedAndNotYetThere)
{
    BODY* a = block(0, 0, 0, 1, 1, 1);
    BODY* c = block(2, 0, 0, 3, 1, 1);
    SURFACE* from = facesAtZ(a, 1).at(0)->geometry();
    SURFACE* to = facesAtZ(c, 1).at(0)->geometry();
    tag(from, f1, 4);
    // The last argument is the flag that decides: 0 leaves the target bare, 1 copies the tag, and
    // a second 1 finds an equal tag and adds nothing.
    replace_attrib(from, to, 0);
    EXPECT_TRUE(stags(to).empty());
    replace_attrib(from, to, 1);
    EXPECT_EQ(surfaceIds(to), std::vector<long>{4});
    replace_attrib(from, to, 1);
    EXPECT_EQ(surfaceIds(to), std::vector<long>{4});
    EXPECT_EQ(surfaceIds(from), std::vector<long>{4}); // the tag stays where it was
    api_del_entity(a);
    api_del_entity(c);
}

TEST_F(SurfaceIdTags, AFailedOperationRollsTheTagsBack)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    SURFACE* top = facesAtZ(b, 5).at(0)->geometry();
    tag(top, f1, 1);
    // The first tag is added before the bulletin board opens, so the rollback keeps it and undoes
    // only what follows.
    api_bb_begin();
    ATTRIB_STAG* second = tag(top, f2, 2);
    TsFwFeatureId changed = stags(top).at(0)->featureId();
    changed.surfaceId(9);
    // The id is edited in a copy and stored through the setter. For the rollback to bring back 1,
    // this change to an existing tag must be recorded as well as the creation of the second tag.
    stags(top).at(0)->setFeatureId(changed);
    EXPECT_EQ(surfaceIds(top), (std::vector<long>{9, 2}));
    // A non-zero error number makes the outcome a failure, and closing the board with a failure
    // rolls its changes back. The second tag's pointer must not be used after that.
    outcome failed(1);
    api_bb_end(failed);
    (void)second;
    EXPECT_EQ(surfaceIds(top), std::vector<long>{1});
    api_del_entity(b);
}

// Save and restore of a tagged body under the part's filer kind and drawing version.
class SurfaceIdTagFiling : public SurfaceIdTags {
protected:
    // The filer kind and version are static, so without this reset the last case's values would
    // carry over into later tests.
    void TearDown() override
    {
        TsFwPart::setFilerType(0);
        TsFwPart::setDatabaseVersion(TsFwVersion(6, 0, 0, 3));
        SurfaceIdTags::TearDown();
    }
    // Saves a block whose top carries the tag, restores it and answers the restored tag.
    TsFwFeatureId roundTrip(const TsFwFeatureId& id, int writeFiler, int readFiler, const TsFwVersion& readVersion)
    {
        BODY* b = block(0, 0, 0, 1, 1, 1);
        new ATTRIB_STAG(facesAtZ(b, 1).at(0)->geometry(), id);
        // Written under one filer kind, read under another.
        TsFwPart::setFilerType(writeFiler);
        ENTITY_LIST list;
        list.add(b);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(api_save_entity_list(bytes, list).ok());
        api_del_entity(b);
        TsFwPart::setFilerType(readFiler);
        // The version is set after the save and stays in force for the next call's save. The cases
        // therefore rely on the written layout not depending on it.
        TsFwPart::setDatabaseVersion(readVersion);
        ENTITY_LIST back;
        EXPECT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), back).ok());
        TsFwFeatureId out;
        BODY* rb = back.count() ? dynamic_cast<BODY*>(back.first()) : nullptr;
        EXPECT_NE(rb, nullptr);
        // ASSERT macros can't be used in a function that returns a value, so a failed restore is
        // reported by EXPECT and left by hand before the body is used.
        if (!rb)
            return out;
        std::vector<FACE*> tops = facesAtZ(rb, 1);
        std::vector<ATTRIB_STAG*> t = tops.size() == 1 ? stags(tops[0]->geometry()) : std::vector<ATTRIB_STAG*>();
        EXPECT_EQ(t.size(), 1u);
        if (!t.empty())
            out = t[0]->featureId();
        api_del_entity(rb);
        return out;
    }
    // Flattens an id into numbers so that one comparison covers it all. A plain link gives 0, an
    // array link with instance 7 gives 1, 7; with surface id 65539 and vertex name 21 the result
    // is 0, 1, 7, 65539, 21.
    static std::vector<long> shape(const TsFwFeatureId& id)
    {
        // link types and instances, then surface id, then the vertex names
        std::vector<long> v;
        for (const TsFwParentFeatureId* l = id.parentFeatures().start(); l; l = l->next()) {
            v.push_back(l->type());
            if (l->isArrayParent())
                v.push_back(static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId());
        }
        v.push_back(id.surfaceId());
        for (int i = 0; i < id.vertexNames().length(); ++i)
            v.push_back(id.vertexNames()[i]);
        return v;
    }
};

TEST_F(SurfaceIdTagFiling, TagNumbersTravelForFileAndUndoByTheDrawingVersion)
{
    TsFwParentFeatureIdList parents;
    parents.push(TsFwParentFeatureId(f1));
    parents.push(TsFwArrayParentFeatureId(f2, 7));
    // 65539 is 0x10003, so the value needs more than 16 bits and a save that cut it short would
    // show.
    TsFwFeatureId id(parents, f1, 65539);
    TsFwFeatureId named(id);
    named.appendToVertexNames(21);

    struct Case {
        const char* name;
        const TsFwFeatureId& id;
        int writeFiler, readFiler;
        TsFwVersion version;
        std::vector<long> expected;
    };
    // A result of -1 alone means no links, no vertex names and no surface id came through. Filer
    // kind 1 on either the writing or the reading side is enough for that.
    const Case cases[] = {
        {"file, current", named, 0, 0, TsFwVersion(6, 0, 0, 3), {0, 1, 7, 65539, 21}},
        {"undo reads the current layout whatever the version", named, 2, 2, TsFwVersion(1, 0, 0, 0), {0, 1, 7, 65539, 21}},
        // The stream is 2, 0, 1, 7, 65539, 0: read as the old layout, 2 is the surface id
        // and the instance 0 gives no parent link.
        {"file before 2.0.0.0", id, 0, 0, TsFwVersion(1, 9, 0, 0), {2}},
        {"file before 3.0.0.2 has no vertex names", named, 0, 0, TsFwVersion(3, 0, 0, 1), {0, 1, 7, 65539}},
        {"written through another filer", named, 1, 1, TsFwVersion(6, 0, 0, 3), {-1}},
        {"numbers written but read through another filer", named, 0, 1, TsFwVersion(6, 0, 0, 3), {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwFeatureId back = roundTrip(c.id, c.writeFiler, c.readFiler, c.version);
        EXPECT_EQ(shape(back), c.expected);
        EXPECT_TRUE(back.leafFeature().isNull()); // references come with the part's filing
    }
}

TEST_F(SurfaceIdTagFiling, OldLayoutWithAnInstanceGivesOneArrayLink)
{
    // The stream 0, 5, 0 (no links, surface id 5, no vertex names) read as the old
    // layout: surface id 0 and instance 5.
    TsFwFeatureId id(TsFwParentFeatureIdList(), f1, 5);
    TsFwFeatureId back = roundTrip(id, 0, 0, TsFwVersion(1, 0, 0, 0));
    // A non-zero instance yields an array link: type 1, instance 5, then surface id 0.
    EXPECT_EQ(shape(back), (std::vector<long>{1, 5, 0}));
    EXPECT_TRUE(back.parentFeatures().start()->feature().isNull());
}

TEST_F(SurfaceIdTags, SortedByFeatureFollowsThePartOrder)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    SURFACE* s = facesAtZ(b, 1).at(0)->geometry();
    DbRef__TsFwFeature other = feature("Other");
    tag(s, other, 2); // in no part: keeps its place
    tag(s, f2, 1);
    tag(s, f1, 3);
    makePart({f1, f2});
    ENTITY_LIST out;
    out.add(b);
    // The list already holds the body and the tags are appended after it, so the count returned is
    // 1 + 3 = 4 and the loop below starts at index 1.
    EXPECT_EQ(getStagsSortedByFeature(s, out), 4);
    std::vector<long> order;
    for (int i = 1; i < out.count(); ++i)
        order.push_back(static_cast<ATTRIB_STAG*>(out[i])->featureId().surfaceId());
    // The attribute order is 2, 1, 3. The tag whose feature is in no part stays first, and the
    // other two swap because f1 precedes f2 in the part.
    EXPECT_EQ(order, (std::vector<long>{2, 3, 1}));
    // A null surface adds nothing, and the answer is still the length of the list.
    EXPECT_EQ(getStagsSortedByFeature(nullptr, out), 4);

    // The cursor visits the tags in attribute order and stays at the end.
    new ATTRIB_FW(s); // not a SURFACE_ID tag: skipped
    std::vector<TsDbObjectId> leaves;
    StagCursor c(s);
    for (; !c.attribIteratorAtEnd(); c.next())
        leaves.push_back(c.leafFeature().id());
    EXPECT_EQ(leaves, (std::vector<TsDbObjectId>{other.id(), f2.id(), f1.id()}));
    // Stepping past the end must be harmless: the cursor stays there and answers a null leaf.
    c.next();
    EXPECT_TRUE(c.attribIteratorAtEnd());
    EXPECT_TRUE(c.leafFeature().isNull());
    api_del_entity(b);
}

TEST(SurfaceIdConvention, PassingANameOnRaisesTheGeneration)
{
    // The generation sits above the low 16 bits, so passing a name on adds 0x10000 and leaves the
    // low part, 5, as it was.
    EXPECT_EQ(FwDepId::passOnSurfaceId(0x10005), 0x20005);
    EXPECT_EQ(FwDepId::passOnSurfaceId(5), 0x10005);
    // The cast to 32 bits makes the value negative even where long has 64 bits; converted
    // directly, 0x80030004 would be positive there. The checks then show that the sign and the low
    // part, 4, both survive.
    const long miter = static_cast<std::int32_t>(0x80030004u);
    EXPECT_LT(FwDepId::passOnSurfaceId(miter), 0);
    EXPECT_EQ(FwDepId::passOnSurfaceId(miter) & 0xffff, 4);
}

} // namespace
