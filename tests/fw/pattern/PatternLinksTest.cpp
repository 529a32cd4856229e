// A pattern's links to its features: what deleting a feature or the pattern
// does (and undo), the cycles refused, the exclusion rules and the copy of a
// part with a pattern. Volumes are worked out by hand on the plate of
// PatternPlate.h: a second hole of radius 5 stands at (10, 40).
#include "PatternPlate.h"

#include "app/FwDeleteFeature.h"
#include "depmgr/TsFwDepEdgePatternFeature.h"
#include "feature/FwPartRead.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

// Adds a second, separately sketched hole to the plate so that a pattern can repeat one feature or
// two. The helpers show both sides of a pattern's links, the list it keeps and the connections in
// the graph, which the tests expect to agree after every edit, delete and undo.
struct LinkedPattern : PatternPlate {
    TsDbObjectId hole2;

    LinkedPattern() { hole2 = circle(10, 40, 5); }

    // The ids come in the pattern's own order, so comparing two results also catches a reordering.
    // A pattern that cannot be opened gives an empty list, the same as a pattern of nothing.
    std::vector<TsDbObjectId> instanced(const TsDbObjectId& p) const
    {
        std::vector<TsDbObjectId> out;
        FwObjectRead<TsFwPatternFeat> read(p);
        if (read)
            for (int i = 0; i < read->instancedFeatures().length(); ++i)
                out.push_back(read->instancedFeatures()[i].id());
        return out;
    }
    // How the pattern reaches `feature`: "edge+direct", "direct", "edge" or "".
    std::string links(const TsDbObjectId& p, const TsDbObjectId& feature) const
    {
        // Both flags gather over all the connections because one feature is normally met twice,
        // once with an edge object and once with a null edge id. An edge of another class sets
        // neither flag and so reads as "".
        bool edge = false, direct = false;
        if (const TsMeDGrNode* n = tsmePeekNode(p))
            for (const TsMeDGrConnection& c : n->predecessorConnections())
                if (c.node == feature) {
                    edge = edge || TsFwDepEdgePatternFeature::cast(tsmePeekObject(c.edge)) != nullptr;
                    direct = direct || c.edge.isNull();
                }
        return std::string(edge ? "edge" : "") + (edge && direct ? "+" : "") + (direct ? "direct" : "");
    }
    // The delete command without questions, in one undo step.
    void deleteFeature(const TsDbObjectId& feature)
    {
        // The undo step encloses the whole transaction, so a single undo(1) takes back everything
        // the delete did.
        db->beginUndoStep();
        TsMeTransactionMgr* tm = TsMeTransactionMgr::of(db);
        tm->openTransaction();
        const int depth = tm->depth();
        onDeleteFeat(DbRef<TsFwFeature>(feature), 0);
        // The command may end the transaction itself. Only an unchanged depth shows that the one
        // opened above is still there to close; closing without this test could end a transaction
        // that is not ours.
        if (tm->depth() == depth)
            tm->closeTransaction();
        db->endUndoStep();
    }
    // The assertion returns from this helper only: if the object is not a T, f does not run and
    // the calling test goes on. Write access ends with the call, so checks placed after it see the
    // finished change.
    template <class T, class F>
    void write(const TsDbObjectId& id, F f)
    {
        TsMeWriteAccess access(id);
        T* object = T::cast(access.object());
        ASSERT_NE(object, nullptr);
        f(*object);
    }
};

// About 55287.61. The first instance of each hole is the hole itself, so three instances add two
// cuts and not three.
constexpr double kSixHoles = kPlate - 6 * kHole;

} // namespace

// Drives the hiding and restoring of the direct connections by hand, on a pattern opened for
// write, to see the half-linked state that otherwise exists only in the middle of a delete.
TEST(PatternLinks, EachInstancedFeatureReachesThePatternByItsEdgeAndDirectly)
{
    LinkedPattern f;
    ASSERT_EQ(f.makePattern({f.hole, f.hole2}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    // 2 holes at 3 instances: 60000 - 6 x 250 pi
    EXPECT_NEAR(f.volume(), kSixHoles, 1e-3);
    EXPECT_EQ(f.links(f.pattern, f.hole), "edge+direct");
    EXPECT_EQ(f.links(f.pattern, f.hole2), "edge+direct");
    // While the delete closure hides them only the edges are left, and a
    // feature cannot be taken out of the pattern then.
    f.write<TsFwPatternFeat>(f.pattern, [&](TsFwPatternFeat& p) {
        p.removeInstancedFeaturesDirectConnections();
        EXPECT_EQ(f.links(f.pattern, f.hole), "edge");
        // Refused while the direct connection is missing; the restore that follows must find the
        // list and the edges as they were.
        EXPECT_EQ(p.disconnectAndRemoveInstancedFeature(f.hole), Fw::eGenericError);
        p.restoreInstancedFeaturesDirectConnections();
    });
    EXPECT_EQ(f.links(f.pattern, f.hole), "edge+direct");
    EXPECT_EQ(f.instanced(f.pattern), (std::vector<TsDbObjectId>{f.hole, f.hole2}));
    f.write<TsFwPatternFeat>(f.pattern, [&](TsFwPatternFeat& p) {
        EXPECT_TRUE(p.includesFeature(f.hole));
        EXPECT_FALSE(p.includesFeature(f.part));
    });
}

// Each case builds a fresh plate and pattern, deletes one target, checks volume and links, then
// undoes the delete and expects the earlier state in full: volume, list order and both kinds of
// link.
TEST(PatternLinks, DeletingAFeatureOrThePatternKeepsWhatDoesNotDependOnItAndUndoBringsItBack)
{
    enum Target {
        Hole,
        Hole2,
        Pattern
    };
    const struct {
        const char* what;
        bool both; // the pattern repeats both holes, else the first alone
        Target target;
        double after;
        bool patternStays;
        // Compared only when patternStays is true, so the zeros in the other two cases are not
        // checked.
        int instancedAfter;
    } cases[] = {
        // the second hole leaves the pattern: 3 first holes are left
        {"one of two instanced features", true, Hole2, kPlate - 3 * kHole, true, 1},
        // the delete set is the pattern alone: both holes stay, each once
        {"the pattern", true, Pattern, kPlate - 2 * kHole, false, 0},
        // a pattern of nothing goes with its only feature; the second hole stays
        {"the only instanced feature", false, Hole, kPlate - kHole, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedPattern f;
        ASSERT_EQ(f.makePattern(c.both ? std::vector<TsDbObjectId>{f.hole, f.hole2} : std::vector<TsDbObjectId>{f.hole},
                                new FwTestGridSched(1, 3, 30, 0)),
                  Fw::eOk);
        // With the first hole alone patterned, its three places and the unpatterned second hole
        // make four cuts: 60000 - 4 x 785.40 = 56858.41.
        const double before = c.both ? kSixHoles : kPlate - 4 * kHole;
        ASSERT_NEAR(f.volume(), before, 1e-3);
        const std::vector<TsDbObjectId> listBefore = f.instanced(f.pattern);
        // Drops the steps that built the plate and the pattern, which leaves the delete as the one
        // step to undo.
        f.db->clearUndo();
        const TsDbObjectId target = c.target == Hole ? f.hole : c.target == Hole2 ? f.hole2 : f.pattern;
        f.deleteFeature(target);
        EXPECT_TRUE(target.isErased());
        // By case: 57643.81 with three holes left, 58429.20 with two, 59214.60 with one.
        EXPECT_NEAR(f.volume(), c.after, 1e-3) << f.output();
        if (c.target == Pattern) {
            EXPECT_FALSE(f.hole.isErased());
            EXPECT_FALSE(f.hole2.isErased());
        }
        EXPECT_EQ(!f.pattern.isErased(), c.patternStays);
        if (c.patternStays) {
            EXPECT_EQ(int(f.instanced(f.pattern).size()), c.instancedAfter);
            // An erased id can still be compared, so this proves that no connection to the deleted
            // feature was left behind in the pattern.
            EXPECT_EQ(f.links(f.pattern, target), "");
        }

        ASSERT_EQ(f.db->undo(1), Tsrn::eOk);
        EXPECT_FALSE(target.isErased());
        EXPECT_FALSE(f.pattern.isErased());
        EXPECT_NEAR(f.volume(), before, 1e-3);
        EXPECT_EQ(f.instanced(f.pattern), listBefore);
        for (const TsDbObjectId& id : listBefore)
            EXPECT_EQ(f.links(f.pattern, id), "edge+direct");
    }
}

// Every refused list is a mix of a feature the pattern already repeats and one that would close a
// cycle. A check made item by item while linking would leave traces, so list, links and volume are
// compared afterwards.
TEST(PatternLinks, CyclesThroughAPatternAreRefusedAndChangeNothing)
{
    LinkedPattern f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    // Kept apart because makePattern overwrites f.pattern with the id of the next pattern it
    // makes.
    const TsDbObjectId first = f.pattern;
    // made after the pattern, so it follows it in the part
    const TsDbObjectId later = f.circle(50, 40, 5);
    ASSERT_FALSE(later.isNull());
    // a pattern of the first pattern
    ASSERT_EQ(f.makePattern({first}, new FwTestGridSched(2, 1, 0, 30)), Fw::eOk);
    const TsDbObjectId outer = f.pattern;
    const double volume = f.volume();
    const struct {
        const char* what;
        TsDbObjectId pattern;
        std::vector<TsDbObjectId> features;
    } cases[] = {
        {"a pattern of itself", first, {f.hole, first}},
        {"a feature that depends on the pattern", first, {f.hole, later}},
        {"the pattern that patterns this one", first, {f.hole, outer}},
        {"an outer pattern of itself", outer, {first, outer}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TsDbObjectId> listBefore = f.instanced(c.pattern);
        // The acceptable feature stands first, so the refusal comes when part of the list has
        // already been seen.
        TsFwConstructionFeatTsMeDbRefArray list;
        for (const TsDbObjectId& id : c.features)
            list.append(id);
        f.write<TsFwPatternFeat>(
            c.pattern, [&](TsFwPatternFeat& p) { EXPECT_EQ(p.setInstancedFeatures(list), Fw::Status(5007)); });
        EXPECT_EQ(f.instanced(c.pattern), listBefore);
        // Features that were in the list before keep their links, so only the newly offered ones
        // must have none.
        for (const TsDbObjectId& id : c.features)
            if (std::find(listBefore.begin(), listBefore.end(), id) == listBefore.end()) {
                EXPECT_EQ(f.links(c.pattern, id), "");
            }
    }
    // The pattern never erases a feature it repeats.
    f.write<TsFwPatternFeat>(first, [&](TsFwPatternFeat& p) {
        // Same status as a refused cycle; the hole has to stay both alive and linked, as checked
        // once the write access has ended.
        EXPECT_EQ(p.disconnectAndErase(DbRef<TsMeDGrNode>(f.hole), 1), Fw::Status(5007));
    });
    EXPECT_FALSE(f.hole.isErased());
    EXPECT_EQ(f.links(first, f.hole), "edge+direct");
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), volume, 1e-3);
}

// Sets exclusion bits directly on the nodes, unsuppresses the pattern and looks at what became
// free. The pattern itself starts suppressed in every case.
TEST(PatternLinks, AnExcludedInstancedFeatureHoldsThePatternOnlyWhenNoneIsActive)
{
    constexpr std::uint32_t S = TsFwDepNode::kSuppressed, V = TsFwDepNode::kVersioned;
    const struct {
        const char* what;
        std::uint32_t hole, hole2, plate; // exclusion bits set before the pattern is unsuppressed
        Fw::Status status;
        // Whether each node ends without any exclusion bit. In the last case both holes are free
        // because they were never flagged, while the pattern stays suppressed.
        bool patternFree, holeFree, hole2Free;
    } cases[] = {
        // the active first hole keeps the suppressed second one out of it
        {"one of two suppressed", 0, S, 0, Fw::eOk, true, true, false},
        {"both suppressed come back with the pattern", S, S, 0, Fw::eOk, true, true, true},
        {"a versioned instanced feature is passed over", V, 0, 0, Fw::eOk, true, false, true},
        {"a versioned input that is not instanced blocks", 0, 0, V, Fw::Status(5102), false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedPattern f;
        ASSERT_EQ(f.makePattern({f.hole, f.hole2}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
        // Makes the plate an input of the pattern without putting it in the instanced list, which
        // the last case needs: the same bit is passed over on a hole but blocks on the plate.
        ASSERT_EQ(f.connect(f.pattern, f.plate), Fw::eOk);
        const std::pair<TsDbObjectId, std::uint32_t> flags[] = {
            {f.hole, c.hole}, {f.hole2, c.hole2}, {f.plate, c.plate}, {f.pattern, S}};
        for (const auto& [id, bits] : flags)
            if (bits != 0)
                f.withNode(id, [&](TsFwDepNode* n) { n->setFlagBitOn(bits); });
        // Starts as a failure so that a node that could not be reached does not pass as eOk.
        Fw::Status st = Fw::eGenericError;
        f.withNode(f.pattern, [&](TsFwDepNode* n) { st = n->unsuppress(0, 0); });
        EXPECT_EQ(st, c.status);
        // kExcluded is tested as a mask here: a suppressed node and a versioned one both count as
        // not free.
        const auto free = [](const TsDbObjectId& id) { return !tsmePeekNode(id)->isFlagBitOn(TsFwDepNode::kExcluded); };
        EXPECT_EQ(free(f.pattern), c.patternFree);
        EXPECT_EQ(free(f.hole), c.holeFree);
        EXPECT_EQ(free(f.hole2), c.hole2Free);
    }
}

// Clones the part within its own database, then checks that the copied pattern points at copied
// features, owns a separate schedule and can be edited and updated without touching the source.
TEST(PatternLinks, ACopyOfThePartRepeatsTheCopiesOfItsFeaturesOnItsOwn)
{
    LinkedPattern f;
    ASSERT_EQ(f.makePattern({f.hole, f.hole2}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
    ASSERT_EQ(f.db->deepCloneObjects({f.part}, f.db->modelSpaceId(), map), Tsrn::eOk);
    // Only the source id is filled in; compute looks it up in the map and supplies the id of its
    // copy.
    TsDbIdPair pair(f.part, TsDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    const TsDbObjectId copy = pair.value();
    ASSERT_FALSE(copy.isNull());
    TsDbObjectId copiedPattern;
    {
        FwPartRead p(copy);
        ASSERT_TRUE(p);
        // No update has run since the clone, so this body came with the copy and was not
        // recomputed.
        EXPECT_NEAR(bodyVolume(p->getBody()), kSixHoles, 1e-3);
        const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            if (TsFwPatternFeat::cast(tsmePeekObject(all[i].id())) != nullptr)
                copiedPattern = all[i].id();
    }
    ASSERT_FALSE(copiedPattern.isNull());
    ASSERT_NE(copiedPattern, f.pattern);
    const std::vector<TsDbObjectId> features = f.instanced(copiedPattern);
    ASSERT_EQ(features.size(), 2u);
    for (const TsDbObjectId& id : features) {
        EXPECT_NE(id, f.hole);
        EXPECT_NE(id, f.hole2);
        const auto* feature = TsFwFeature::cast(tsmePeekObject(id));
        ASSERT_NE(feature, nullptr);
        // Being different from the source's holes is not enough: each feature must also belong to
        // the copied part.
        EXPECT_EQ(feature->part().id(), copy);
        EXPECT_EQ(f.links(copiedPattern, id), "edge+direct");
    }
    {
        FwObjectRead<TsFwPatternFeat> source(f.pattern);
        FwObjectRead<TsFwPatternFeat> replica(copiedPattern);
        ASSERT_NE(replica->schedule(), nullptr);
        // Two schedule objects with equal contents are wanted. A shared pointer would pass the
        // value checks below but let an edit of one pattern change the other.
        EXPECT_NE(replica->schedule(), source->schedule());
        EXPECT_EQ(replica->schedule()->numberOfInstances(true), 3);
        EXPECT_EQ(static_cast<const FwTestGridSched*>(replica->schedule())->mDx, 30);
    }
    // The copy's schedule is its own: suppressing an instance there leaves the source's.
    f.write<TsFwPatternFeat>(copiedPattern,
                             [](TsFwPatternFeat& p) { static_cast<FwTestGridSched*>(p.schedule())->suppress(3); });
    {
        FwObjectRead<TsFwPatternFeat> source(f.pattern);
        FwObjectRead<TsFwPatternFeat> replica(copiedPattern);
        // Passing false leaves suppressed instances out of the count, so the copy drops from 3 to
        // 2 while the source keeps 3.
        EXPECT_EQ(replica->schedule()->numberOfInstances(false), 2);
        EXPECT_EQ(source->schedule()->numberOfInstances(false), 3);
    }
    // The copy's update computes its pattern as the source's does: the seeds
    // and the second place of each hole, the third one suppressed.
    f.write<TsFwPatternFeat>(copiedPattern, [](TsFwPatternFeat& p) { p.setFeatureEdited(true); });
    // The pattern was marked as edited just before, so that this update recomputes it with the
    // changed schedule.
    EXPECT_EQ(f.update(1), Fw::eOk) << f.output();
    {
        FwPartRead p(copy);
        ASSERT_TRUE(p);
        // Two holes at two places each: 60000 - 4 x 785.40 = 56858.41.
        EXPECT_NEAR(bodyVolume(p->getBody()), kPlate - 4 * kHole, 1e-3) << f.output();
    }
    // The update ran over the whole database, yet the source still has all six holes.
    EXPECT_NEAR(f.volume(), kSixHoles, 1e-3);
}
