// Feature ids against real kernel bodies: the id of a face, the surfaces that
// carry an id before and after an upstream edit, limited matching of fillet
// faces during an upgrade compute, the face-id map of two bodies, and the
// repairs and replication of ids.
#include "FeaturePartSupport.h"

#include "app/TsFwEditorReactor.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FeatureIdMap.h"
#include "feature/FwFeatureIdMatch.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsApDocManager.h>
#include <tsme/TsMeDGraph.h>

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <cmath>
#include <string>
#include <vector>

// A fillet, whose faces are matched in limited mode during an upgrade compute.
class TsFwFillet : public FwTestFeature {
    TSRX_DECLARE_MEMBERS(TsFwFillet);
};
TSRX_DXF_DEFINE_MEMBERS(TsFwFillet, FwTestFeature, 25, 0, 0, "FWTESTFILLET", "FwFeatureTests");

namespace {

// Answers 1 for whichever feature is asked about. It is installed through setFilletVersionQuery,
// which is shared state, so the test that installs it also has to take it out.
int filletVersion1(const TsDbObjectId&) { return 1; }

// Constructing the tag attaches it to the surface, where the searches come upon it. Callers keep
// the pointer only when they later rename the tag or match against it.
ATTRIB_STAG* tag(ENTITY* surface, const TsFwFeatureId& id) { return new ATTRIB_STAG(static_cast<SURFACE*>(surface), id); }

// An id without parent links, so a match rests on the leaf and the surface number alone.
TsFwFeatureId leafId(const DbRef__TsFwFeature& leaf, long surfaceId)
{
    return TsFwFeatureId(TsFwParentFeatureIdList(), leaf, surfaceId);
}

// Tests pick faces by index and call this repeatedly on one body, so they rely on get_all_faces
// giving the same order each time.
std::vector<FACE*> faces(BODY* b)
{
    ENTITY_LIST l;
    get_all_faces(b, l);
    std::vector<FACE*> out;
    for (int i = 0; i < l.count(); ++i)
        out.push_back(static_cast<FACE*>(l[i]));
    return out;
}

// Gives each test three features in one part, in the order extrude, cut, later, and bodies whose
// surfaces are tagged with ids of those features. Bodies from part() or keep() belong to mBodies
// and are deleted in TearDown; a test must not delete them itself.
class FeatureIdMatching : public FeaturePartTest {
protected:
    void SetUp() override
    {
        FeaturePartTest::SetUp();
        extrude = feature("Extrude1");
        cut = feature("Cut1");
        later = feature("Extrude2");
        // The order here is the features' order in the part. The tests about the earliest owner
        // depend on it, so a new feature should not be slipped in between without checking them.
        makePart({extrude, cut, later});
    }
    void TearDown() override
    {
        for (BODY* b : mBodies)
            api_del_entity(b);
        FeaturePartTest::TearDown();
    }

    // The test part's body: a block of the given size whose six faces the
    // extrusion names, with a through hole of radius 1 at (cx, cy) that the cut
    // names (its side 1, its caps 2 and 3).
    BODY* part(double sx, double sy, double cx, double cy)
    {
        BODY* b = block(0, 0, 0, sx, sy, 2);
        int n = 0;
        // The numbers run from 1 to 6 in the order faces() returns them, so each face of the block
        // has its own id.
        for (FACE* f : faces(b))
            tag(f->geometry(), leafId(extrude, ++n));
        BODY* hole = nullptr;
        // Equal radii make this a straight cylinder. The kernel treats a cylinder as a special
        // cone, hence the test for cone_type when the side is tagged.
        EXPECT_TRUE(api_make_frustum(4, 1, 1, 1, hole).ok());
        api_apply_transf(hole, translate_transf(vector(cx, cy, -1)));
        api_change_body_trans(hole, nullptr);
        for (FACE* f : faces(hole))
            tag(f->geometry(), leafId(cut, f->geometry()->equation().type() == cone_type ? 1 : 2));
        // The first body is the tool and is used up by the subtraction; the result stays in `b`.
        // That is why only `b` is recorded for deletion. The hole's side surface brings its tag
        // along into `b`.
        EXPECT_TRUE(api_subtract(hole, b).ok());
        mBodies.push_back(b);
        return b;
    }
    // For bodies made directly with block(). A body from part() is already recorded and would be
    // deleted twice if passed through here.
    BODY* keep(BODY* b)
    {
        mBodies.push_back(b);
        return b;
    }

    DbRef__TsFwFeature extrude, cut, later;
    std::vector<BODY*> mBodies;
};

TEST_F(FeatureIdMatching, CutFindsItsOneCylindricalSurfaceBeforeAndAfterAnUpstreamEdit)
{
    const TsFwFeatureId cutSide = leafId(cut, 1);
    // The two bodies stand for the part before and after the edit: the block grows from 10 by 6 to
    // 14 by 8 and the hole moves from (3, 3) to (9, 2). The id holds no geometry, so the same id
    // has to find the hole in both.
    for (BODY* body : {part(10, 6, 3, 3), part(14, 8, 9, 2)}) {
        ENTITY_LIST found;
        ASSERT_EQ(cutSide.findSurfaces(body, found), Fw::eOk);
        ASSERT_EQ(found.iteration_count(), 1);
        auto* s = static_cast<SURFACE*>(found[0]);
        EXPECT_EQ(s->equation().type(), cone_type);
        SURFACE* first = nullptr;
        EXPECT_EQ(cutSide.findSurface(body, first), Fw::eOk);
        EXPECT_EQ(first, s);
        // The top face of the block still carries the extrusion's name.
        EXPECT_EQ(leafId(extrude, 6).findSurfaces(body, found), Fw::eOk);
    }
}

TEST_F(FeatureIdMatching, SurfaceSearchAnswersAmbiguityAndAbsence)
{
    BODY* b = keep(block(0, 0, 0, 1, 1, 1));
    std::vector<FACE*> fs = faces(b);
    tag(fs[0]->geometry(), leafId(cut, 7));
    tag(fs[3]->geometry(), leafId(cut, 7));
    ENTITY_LIST found;
    // The status tells the number of hits: eOk for one surface, eNonDeterministic for several,
    // eGenericError for none.
    EXPECT_EQ(leafId(cut, 7).findSurfaces(b, found), Fw::eNonDeterministic);
    EXPECT_EQ(found.iteration_count(), 2);
    SURFACE* first = nullptr;
    EXPECT_EQ(leafId(cut, 7).findSurface(b, first), Fw::eNonDeterministic);
    // An ambiguous search still hands out the first surface, so a caller has to look at the status
    // and not just at the pointer.
    EXPECT_EQ(first, fs[0]->geometry());

    // Reset, or the surface of the ambiguous search would still be in the pointer when the miss is
    // checked.
    first = nullptr;
    EXPECT_EQ(leafId(cut, 8).findSurfaces(b, found), Fw::eGenericError);
    // The list held two surfaces from the search above, so a search empties its output list even
    // when it finds nothing.
    EXPECT_EQ(found.iteration_count(), 0);
    EXPECT_EQ(leafId(cut, 8).findSurface(b, first), Fw::eGenericError);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(leafId(cut, 7).findSurfaces(nullptr, found), Fw::eGenericError);

    // Candidate faces narrow the search: the face outside them is not found.
    FwFeatureIdMatch::candidateFaces().add(fs[3]);
    EXPECT_EQ(leafId(cut, 7).findSurfaces(b, found), Fw::eOk);
    EXPECT_EQ(found[0], fs[3]->geometry());
    // The candidate faces are shared by later searches. Left filled, they would restrict those
    // searches to a face of a body that TearDown deletes.
    FwFeatureIdMatch::candidateFaces().clear();
}

// The whole-body search answers from a lookup of the body's tags: a tag added or
// renamed after a search is seen by the next one.
TEST_F(FeatureIdMatching, ASearchSeesTagsAddedOrRenamedSinceTheLastOne)
{
    BODY* b = keep(block(0, 0, 0, 1, 1, 1));
    std::vector<FACE*> fs = faces(b);
    ATTRIB_STAG* first = tag(fs[0]->geometry(), leafId(cut, 7));
    ENTITY_LIST found;
    EXPECT_EQ(leafId(cut, 7).findSurfaces(b, found), Fw::eOk);
    tag(fs[3]->geometry(), leafId(cut, 7));
    EXPECT_EQ(leafId(cut, 7).findSurfaces(b, found), Fw::eNonDeterministic);
    EXPECT_EQ(found.iteration_count(), 2);
    // From here on only fs[3] carries number 7 and fs[0] answers to 9. A stale lookup would still
    // report two surfaces for 7 and none for 9.
    first->setFeatureId(leafId(cut, 9));
    EXPECT_EQ(leafId(cut, 7).findSurfaces(b, found), Fw::eOk);
    EXPECT_EQ(found[0], fs[3]->geometry());
    EXPECT_EQ(leafId(cut, 9).findSurfaces(b, found), Fw::eOk);
    EXPECT_EQ(found[0], fs[0]->geometry());
}

TEST_F(FeatureIdMatching, FaceTakesTheIdOfTheEarliestOwnerInThePart)
{
    BODY* b = keep(block(0, 0, 0, 1, 1, 1));
    FACE* f = faces(b)[0];
    const DbRef__TsFwFeature outside = feature("Elsewhere"); // in no part: never wins
    tag(f->geometry(), leafId(later, 1));
    tag(f->geometry(), leafId(outside, 2));
    tag(f->geometry(), leafId(cut, 3));
    tag(f->geometry(), leafId(cut, 4)); // same owner as the best: the earlier tag stays
    TsFwFeatureId id;
    // The extrusion has no tag on this face, so the cut, second in the part, is the earliest owner
    // although its tags were added after the others. Its two tags tie, and number 3 wins over 4.
    id.initFromFace(f);
    EXPECT_EQ(id.leafFeature(), cut);
    EXPECT_EQ(id.surfaceId(), 3);

    // The id still holds the cut and number 3 from the call above; an untagged face must wipe both
    // rather than leave the old answer.
    id.initFromFace(faces(b)[1]);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(id.surfaceId(), TsFwFeatureId::kNullFeatSurfId);
}

TEST_F(FeatureIdMatching, EarlierInOwnerNeedsTwoDifferentFeaturesOfOnePart)
{
    const DbRef__TsFwFeature outside = feature("Elsewhere");
    // Puts `outside` in a part of its own, so the "other part" case compares two features that
    // both have an owner, just not the same one.
    makePart({outside});
    struct Case {
        const char* name;
        DbRef__TsFwFeature a, b;
        int earlier;
    } cases[] = {
        {"earlier", extrude, later, 1},
        {"later", later, extrude, 0},
        {"same feature", cut, cut, 0},
        {"other part", extrude, outside, 0},
        {"null", DbRef__TsFwFeature(), cut, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer 0 covers both "later" and "not comparable", so it must not be read as the
        // second feature being the earlier one.
        EXPECT_EQ(isEarlierInOwner(c.a, c.b), c.earlier);
    }
}

TEST_F(FeatureIdMatching, FilletFacesMatchOnTheirLowBitsOnlyDuringAnUpgradeCompute)
{
    // The fillet lives in the working drawing, whose matched ids the update caches.
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
    ASSERT_NE(working, nullptr);
    DbRef__TsFwFeature fillet;
    {
        TsDbObjectId id;
        auto* f = new TsFwFillet;
        ASSERT_EQ(f->addToDatabase(TsMeDatabaseContext(working, working->namedObjectsDictionaryId()), id), Tsrn::eOk);
        f->setName("Fillet1");
        // A newly added object stays open for write until it is closed. The name has to be set
        // before this, and the reference is used for opening it only afterwards.
        f->close();
        fillet = DbRef__TsFwFeature(id);
    }
    FwFeatureIdMatch::setFilletVersionQuery(filletVersion1);
    BODY* b = keep(block(0, 0, 0, 1, 1, 1));
    // The stored number is 2 * 1024 + 1 = 2049: the low ten bits are 1 and the part above them is
    // 2. The id below asks for 1, which equals the low bits but not the whole number.
    ATTRIB_STAG* stored = tag(faces(b)[2]->geometry(), leafId(fillet, 2 * 1024 + 1));
    TsFwFeatureId id = leafId(fillet, 1);
    ENTITY_LIST found;
    EXPECT_EQ(id.findSurfaces(b, found), Fw::eGenericError) << "normal mode compares the whole number";

    std::vector<TsFwFeatureId*> ids;
    std::vector<ATTRIB_STAG*> tags;
    // Setting these two pointers is what turns the limited mode on; nothing else changes between
    // the failed search above and the successful one below. They point at local vectors, so they
    // must be cleared before the test ends.
    TsFwDepMgr::mpCachedSurfIdResolver = &ids;
    TsFwDepMgr::mpCachedAttribPointer = &tags;
    TsFwDepMgr::mLength = 0;
    EXPECT_EQ(id.findSurfaces(b, found), Fw::eOk);
    EXPECT_EQ(id.findSurfaces(b, found), Fw::eOk);
    // Cached once, with the tag that matched.
    ASSERT_EQ(ids.size(), 1u);
    // The cache holds the address of the searching id, not a copy. The id therefore has to stay
    // alive and in place while it is cached.
    EXPECT_EQ(ids[0], &id);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0], stored);
    // Entries below mLength are not searched: the id is cached again.
    TsFwDepMgr::mLength = 1;
    EXPECT_EQ(id.findSurfaces(b, found), Fw::eOk);
    EXPECT_EQ(ids.size(), 2u);

    // After the upgrade the cached id takes the tag's full number apart.
    TsFwFeatureId copy;
    // In limited mode the copy gets just the low bits of the tag: 2049 becomes 1. Once the
    // pointers are cleared, the same call below gives the whole 2049.
    copy.initForMatching(stored);
    EXPECT_EQ(copy.surfaceId(), 1);
    EXPECT_EQ(id.matchTagForUpdate(stored), 1);
    // The id takes the high part of the stored number: 2049 / 1024 = 2, replacing the 1 it was
    // matched by.
    EXPECT_EQ(id.surfaceId(), 2);
    TsFwDepMgr::mpCachedSurfIdResolver = nullptr;
    TsFwDepMgr::mpCachedAttribPointer = nullptr;
    copy.initForMatching(stored);
    EXPECT_EQ(copy.surfaceId(), 2049);
    // The query is shared state like the cache pointers and is removed so that later tests run
    // without it.
    FwFeatureIdMatch::setFilletVersionQuery(nullptr);
    TsFwDepMgr::mLength = 0;
    TsApDocManager::instance().closeDocument(doc);
}

TEST_F(FeatureIdMatching, TagMatchAfterUpgradeTakesTheHighBitsOrTheEarliestOwnersTag)
{
    BODY* b = keep(block(0, 0, 0, 1, 1, 1));
    SURFACE* s = faces(b)[0]->geometry();
    // The number is 3 * 1024 + 1 = 3073. Its low bits match the id's 1, and the id then takes the
    // 3 above them.
    ATTRIB_STAG* high = tag(s, leafId(later, 3 * 1024 + 1));
    TsFwFeatureId id = leafId(later, 1);
    id.matchTagForUpdate(high);
    EXPECT_EQ(id.surfaceId(), 3);

    BODY* b2 = keep(block(0, 0, 0, 1, 1, 1));
    SURFACE* s2 = faces(b2)[0]->geometry();
    ATTRIB_STAG* low = tag(s2, leafId(later, 1));
    tag(s2, leafId(extrude, 5)); // owner first in the part
    // The stored number 1 has nothing above the low ten bits, so there is no high part to take.
    // The id moves to the tag of the earliest owner on the same surface instead, and both its leaf
    // and its number change.
    TsFwFeatureId id2 = leafId(later, 1);
    id2.matchTagForUpdate(low);
    EXPECT_EQ(id2.leafFeature(), extrude);
    EXPECT_EQ(id2.surfaceId(), 5);

    // The number equals the tag's but the leaf does not, which is enough to leave the id alone,
    // even though an earlier owner's tag sits on the surface.
    TsFwFeatureId other = leafId(cut, 1); // does not match the tag: unchanged
    other.matchTagForUpdate(low);
    EXPECT_EQ(other.leafFeature(), cut);
}

TEST_F(FeatureIdMatching, IdMapPairsFacesOfTwoBodiesAndRefusesChangedTypes)
{
    BODY* before = part(10, 6, 3, 3);
    BODY* after = part(12, 6, 5, 3);
    TsDbIdMapping mapping;
    FeatureIdMap map;
    buildFeatureIdMap(before, after, mapping, map);
    TsFwFeatureId out;
    EXPECT_TRUE(map.lookup(leafId(cut, 1), out));
    EXPECT_EQ(out.leafFeature(), cut);
    EXPECT_FALSE(map.lookup(leafId(cut, 9), out));
    // Both bodies are tagged by the same features, so the map sends each of them to itself.
    EXPECT_EQ(mapping.lookup(cut.id()), cut.id());
    EXPECT_EQ(mapping.lookup(extrude.id()), extrude.id());

    // The cut's side turns planar in the new body: its id can no longer be paired.
    BODY* square = keep(block(0, 0, 0, 4, 4, 4));
    // The id sat on a cylindrical surface in `before` and sits on a planar one here. The numbers
    // agree, but the surface types do not.
    tag(faces(square)[0]->geometry(), leafId(cut, 1));
    FeatureIdMap changed;
    buildFeatureIdMap(before, square, mapping, changed);
    // lookup() answers false for an ambiguous entry as well as for a missing one; the subscript
    // below tells them apart.
    EXPECT_FALSE(changed.lookup(leafId(cut, 1), out));
    EXPECT_EQ(changed[leafId(cut, 1)], FeatureIdMap::kAmbiguous);
    EXPECT_EQ(changed[leafId(cut, 42)], 0) << "subscript inserts a missing key with 0";
}

TEST_F(FeatureIdMatching, PostReadAndArrayInsertionRepairs)
{
    TsFwParentFeatureIdList one;
    // A head link without a feature, of the kind dropNullHeadParent() removes. The leaf keeps its
    // place, and the second id below shows that a head link with a feature is left alone.
    one.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(), -1));
    TsFwFeatureId read(one, cut, 4);
    read.dropNullHeadParent();
    EXPECT_EQ(read.parentFeatures().nbrParents(), 0);

    TsFwParentFeatureIdList kept;
    kept.push(TsFwParentFeatureId(extrude));
    TsFwFeatureId fine(kept, cut, 4);
    fine.dropNullHeadParent();
    EXPECT_EQ(fine.parentFeatures().nbrParents(), 1);

    const DbRef__TsFwFeature array = feature("Array1");
    TsFwFeatureTsMeDbRefArray members;
    members.append(cut);
    TsFwFeatureId inside = leafId(cut, 1), outside = leafId(later, 1);
    // The link is inserted only where the leaf is among the members: the cut is, `later` is not.
    // The new link starts with instance -1 until setParentArrayInstance() gives it a number.
    inside.insertArrayParentBeforeChildren(array, members);
    outside.insertArrayParentBeforeChildren(array, members);
    ASSERT_EQ(inside.parentFeatures().nbrParents(), 1);
    EXPECT_EQ(inside.parentFeatures().start()->feature(), array);
    EXPECT_EQ(inside.arrayInstance(), -1);
    EXPECT_EQ(outside.parentFeatures().nbrParents(), 0);
    inside.setParentArrayInstance(array, 4);
    EXPECT_EQ(inside.arrayInstance(), 4);
}

TEST_F(FeatureIdMatching, ReplicationMapsReferencesOntoTheCopiedFeatures)
{
    const DbRef__TsFwFeature cutCopy = feature("Cut1"), extrudeCopy = feature("Extrude1");
    DepResolverDb resolver{DbRef<TsMeDGraph>()};
    // The resolver is the sole connection between a feature and its copy; the copies merely share
    // the names. `later` gets no pair on purpose, so the tests below can see what happens to an
    // unmapped feature.
    resolver.addPair(cut.id(), cutCopy.id());
    resolver.addPair(extrude.id(), extrudeCopy.id());

    TsFwFeatureId source = leafId(cut, 7);
    source.appendToVertexNames(11);
    TsFwFeatureId kept = leafId(later, 1);
    // With 1 as the last argument the target keeps its own references and takes over the surface
    // number and vertex names. With 0, as below, the references are taken from the source and
    // mapped.
    EXPECT_EQ(kept.replicateFeatureId(&resolver, source, 1), TsMe::eOk);
    EXPECT_EQ(kept.leafFeature(), later) << "kept references";
    EXPECT_EQ(kept.surfaceId(), 7);
    EXPECT_EQ(kept.vertexNames().length(), 1);

    TsFwFeatureId copy;
    copy.replicateFeatureId(&resolver, source, 0);
    EXPECT_EQ(copy.leafFeature(), cutCopy);

    // A plain owner link is mapped, later links and the leaf stay.
    TsFwParentFeatureIdList chain;
    chain.push(TsFwParentFeatureId(extrude));
    chain.push(TsFwParentFeatureId(later));
    // The cut has a pair too, yet the leaf stays: when a plain link stands at the head, it is the
    // one mapped through the resolver. Without links, as in the copy above, the leaf is mapped
    // itself.
    copy.replicateFeatureId(&resolver, TsFwFeatureId(chain, cut, 2), 0);
    ASSERT_EQ(copy.parentFeatures().nbrParents(), 2);
    EXPECT_EQ(copy.parentFeatures().start()->feature(), extrudeCopy);
    EXPECT_EQ(copy.parentFeatures().end()->feature(), later);
    EXPECT_EQ(copy.leafFeature(), cut);

    // An array link whose feature maps to no feature array is lost.
    TsFwParentFeatureIdList arrayed;
    // The extrusion maps to its copy, but that is a plain feature and cannot own an array link.
    // With the link gone the leaf is the outermost reference, so this time the cut becomes its
    // copy.
    arrayed.push(TsFwArrayParentFeatureId(extrude, 3));
    copy.replicateFeatureId(&resolver, TsFwFeatureId(arrayed, cut, 2), 0);
    EXPECT_EQ(copy.parentFeatures().nbrParents(), 0);
    EXPECT_EQ(copy.leafFeature(), cutCopy);

    // During a deep clone, inner links follow the clone's id map.
    TsDbIdMapping map;
    const DbRef__TsFwFeature laterClone = feature("Extrude2");
    map.assign(TsDbIdPair(later.id(), laterClone.id(), true));
    // The reactor holds a pointer to the local map until endDeepClone(), so the two calls must
    // enclose the replication. `later` has no resolver pair, so its clone can come only from this
    // map, while the head link still goes through the resolver.
    TsFwEditorReactor::beginDeepClone(TsDb::kDcCopy, &map);
    copy.replicateFeatureId(&resolver, TsFwFeatureId(chain, later, 2), 0);
    TsFwEditorReactor::endDeepClone();
    ASSERT_EQ(copy.parentFeatures().nbrParents(), 2);
    EXPECT_EQ(copy.parentFeatures().start()->feature(), extrudeCopy);
    EXPECT_EQ(copy.parentFeatures().end()->feature(), laterClone);
    EXPECT_EQ(copy.leafFeature(), laterClone);
}

TEST_F(FeatureIdMatching, GraphConnectionsFollowPatternInstancesToTheLeaf)
{
    const DbRef__TsFwFeature p1 = pattern("Pattern1"), p2 = pattern("Pattern2");
    TsFwParentFeatureIdList two;
    two.push(TsFwArrayParentFeatureId(p1, 3));
    two.push(TsFwArrayParentFeatureId(p2, 2));
    TsFwFeatureTsMeDbRefSet features;
    FwInstanceFeatureSet instances;
    // Both links are array links, so the walk passes through each of them, collecting one instance
    // per link, and ends by adding the leaf.
    TsFwFeatureId(two, cut, 1).getDependencyGraphConnections(features, &instances);
    EXPECT_EQ(instances.size(), 2u);
    EXPECT_TRUE(features.contains(cut.id()));

    TsFwParentFeatureIdList stopped;
    stopped.push(TsFwArrayParentFeatureId(p1, 3));
    stopped.push(TsFwParentFeatureId(extrude));
    TsFwFeatureTsMeDbRefSet none;
    FwInstanceFeatureSet one;
    // The plain link behind the array link ends the walk: the first instance is collected, but
    // neither the extrusion nor the leaf is added.
    TsFwFeatureId(stopped, cut, 1).getDependencyGraphConnections(none, &one);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_TRUE(none.isEmpty());

    // Without an instance set only the owner counts; a plain owner link is added itself.
    TsFwFeatureTsMeDbRefSet owners;
    // With a null instance set the walk does not go inward. Of p1, p2 and the cut, the outermost
    // owner p1 is the one feature added.
    TsFwFeatureId(two, cut, 1).getDependencyGraphConnections(owners, nullptr);
    EXPECT_TRUE(owners.contains(p1.id()));
    EXPECT_EQ(owners.length(), 1);
    TsFwFeatureTsMeDbRefSet plain;
    FwInstanceFeatureSet unused;
    // There is no link to follow here, so the leaf counts as its own owner.
    leafId(cut, 1).getDependencyGraphConnections(plain, &unused);
    EXPECT_TRUE(plain.contains(cut.id()));

    TsFwFeatureTsMeDbRefSet referenced;
    leafId(cut, 1).collectReferencedFeatures(referenced, nullptr);
    EXPECT_TRUE(referenced.contains(cut.id()));
    // Erasing comes last because the checks above need the cut alive. The id still refers to it
    // afterwards, but an erased feature is not collected.
    erase(cut);
    TsFwFeatureTsMeDbRefSet gone;
    leafId(cut, 1).collectReferencedFeatures(gone, nullptr);
    EXPECT_TRUE(gone.isEmpty());
}

} // namespace
