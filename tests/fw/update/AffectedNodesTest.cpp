// Which nodes a recompute, deletion or unsuppression reaches, and which soft
// dependencies can be cut so that fewer are lost.
#include "UpdateTestSupport.h"

#include "depmgr/FwSoftDependents.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepEdgePatternFeature.h"

#include <tsme/TsImAppReactor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {



// A sketch that can give up an id for a while or for good, unless the id is listed in modelEdges.
// Its methods only record the calls and leave the graph alone, so when a test finds the edge gone,
// the manager has cut it. The records let a test tell a trial that was undone from a lasting cut.
struct TestSketch : BlockNode, FwAuxiliaryDepIdUser {
    std::vector<TsDbObjectId> modelEdges, suppressed, removed, geometryDeleted;
    bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const override
    {
        // Only the first id of the list is looked at, so a caller must pass at least one.
        return std::find(modelEdges.begin(), modelEdges.end(), ids[0].id()) != modelEdges.end();
    }
    Fw::Status suppressAuxiliaryDepid(const TsDbObjectId& id, std::vector<TsDbObjectId>&) override
    {
        suppressed.push_back(id);
        return Fw::eOk;
    }
    Fw::Status unsuppressAuxiliaryDepid(const TsDbObjectId& id) override
    {
        // Takes out every entry for the id, so a trial that undoes its suppressions leaves the
        // list empty, which is what the tests check.
        suppressed.erase(std::remove(suppressed.begin(), suppressed.end(), id), suppressed.end());
        return Fw::eOk;
    }
    Fw::Status removeAuxiliaryDependency(const TsDbObjectId& id, std::vector<TsDbObjectId>&,
                                         std::vector<TsDbObjectId>& geometry) override
    {
        removed.push_back(id);
        // Reporting the id itself as the geometry lets a test compare geometryDeleted directly
        // with the id that was cut.
        geometry.push_back(id); // stands for the geometry the id constrained
        return Fw::eOk;
    }
    void deleteConstrainedGeometry(const TsDbObjectId& g) override { geometryDeleted.push_back(g); }
};

// An array that agrees to lose any input. It records the request but does not disconnect, so the
// edge has to be cut by the caller.
struct TestArray : BlockNode, FwFeatureArrayRole {
    std::vector<TsDbObjectId> inputsRemoved;
    Fw::Status removeInputNode(const TsDbObjectId& input) override
    {
        inputsRemoved.push_back(input);
        return Fw::eOk;
    }
    TsDbObjectId baseFeature() const override { return {}; }
    void subModelNodes(TsMeDGrNodeTsMeDbRefArray&) const override {}
};

// Unlike the sketch and the array, the shell changes the graph itself. Relaxing is reversible: it
// cuts the edge and notes the input until resetRelaxedDependency() connects it again. Breaking is
// lasting and is recorded apart, so that a test can tell which of the two was used.
struct TestShell : BlockNode, FwRelaxableDependent {
    std::vector<TsDbObjectId> relaxed, broken;
    Fw::Status relaxDependency(const TsDbObjectId& input) override
    {
        relaxed.push_back(input);
        // A relaxed shell no longer depends on the faces of that input.
        return disconnectNode(DbRef<TsMeDGrNode>(input)) == TsMe::eOk ? Fw::eOk : Fw::eGenericError;
    }
    Fw::Status resetRelaxedDependency(const TsDbObjectId& input) override
    {
        relaxed.erase(std::remove(relaxed.begin(), relaxed.end(), input), relaxed.end());
        // The edge has to come back along with the record, or the graph would differ after a
        // trial.
        return connectNode(DbRef<TsMeDGrNode>(input)) == TsMe::eOk ? Fw::eOk : Fw::eGenericError;
    }
    Fw::Status breakPredecessorDependency(const TsDbObjectId& input) override
    {
        broken.push_back(input);
        return disconnectNode(DbRef<TsMeDGrNode>(input)) == TsMe::eOk ? Fw::eOk : Fw::eGenericError;
    }
};

// A pattern that records which patterned features it was told to drop. The two calls for the
// direct connections report success without doing anything.
struct TestPattern : BlockNode, FwFeaturePatternRole {
    std::vector<TsDbObjectId> removedFeatures;
    Fw::Status disconnectAndRemoveInstancedFeature(const TsDbObjectId& f) override
    {
        removedFeatures.push_back(f);
        return Fw::eOk;
    }
    Fw::Status removeInstancedFeaturesDirectConnections() override { return Fw::eOk; }
    Fw::Status restoreInstancedFeaturesDirectConnections() override { return Fw::eOk; }
};

// Adds to the update fixture a list of every node made through add(), in the order of creation.
// anyMarked() looks at that list alone, so a node added in another way would escape the check for
// leftover marks.
struct AffectedFixture : UpdateFixture {
    AbstractClasses classes;
    std::vector<TsDbObjectId> all;
    TsDbObjectId add(BlockNode* node, const std::string& name, Behaviour b = Behaviour::Add)
    {
        all.push_back(addNode(node, name, b));
        return all.back();
    }
    std::string names(const TsMeDGrNodeTsMeDbRefArray& list) const
    {
        // Joins the names in list order. With one-letter names the result reads as the order of
        // the nodes, for instance "axy".
        std::string s;
        for (int i = 0; i < list.length(); ++i)
            s += peek(list[i].id())->name;
        return s;
    }
    bool anyMarked() const
    {
        return std::any_of(all.begin(), all.end(), [&](const TsDbObjectId& id) { return flags(id) & TsFwDepNode::kMarked; });
    }
    template <class T>
    T* as(const TsDbObjectId& id) const
    {
        // Gives null when the node is not a T. The tests use the result unchecked, so T has to
        // match the type the node was added with.
        return dynamic_cast<T*>(peek(id));
    }
};

// f <- i, and a sketch, an array, a shell and a plain node that each depend on i.
struct SoftDependents : AffectedFixture {
    TsDbObjectId feat, id, s, arr, h, p;
    SoftDependents()
    {
        feat = add(new TestFeature, "f");
        id = add(new TestDepId, "i");
        s = add(new TestSketch, "s");
        arr = add(new TestArray, "r");
        h = add(new TestShell, "h");
        p = add(new BlockNode, "p");
        // The dependent comes first: this makes i depend on f, and the loop below makes the other
        // four depend on i.
        EXPECT_EQ(connect(id, feat), Fw::eOk);
        for (const TsDbObjectId& d : {s, arr, h, p})
            EXPECT_EQ(connect(d, id), Fw::eOk);
    }
};

// A list holding a single node, used as the seed of a search.
TsMeDGrNodeTsMeDbRefArray one(const TsDbObjectId& id)
{
    TsMeDGrNodeTsMeDbRefArray a;
    a.append(id);
    return a;
}

} // namespace

TEST(AffectedNodes, ATrialUpdateFindsTheFailingNodesAndPutsEverythingBack)
{
    AffectedFixture f;
    // a <- b <- c, and a <- x <- y; x fails, c and y fail when their input fails.
    const TsDbObjectId a = f.add(new BlockNode, "a"), b = f.add(new BlockNode, "b");
    const TsDbObjectId c = f.add(new BlockNode, "c", Behaviour::FailOnFailedInput);
    const TsDbObjectId x = f.add(new BlockNode, "x", Behaviour::FailAfterAdd);
    const TsDbObjectId y = f.add(new BlockNode, "y", Behaviour::FailOnFailedInput);
    const TsDbObjectId e = f.add(new BlockNode, "e");
    ASSERT_EQ(f.connect(b, a), Fw::eOk);
    ASSERT_EQ(f.connect(c, b), Fw::eOk);
    ASSERT_EQ(f.connect(x, a), Fw::eOk);
    ASSERT_EQ(f.connect(y, x), Fw::eOk);
    f.putInPart(f.all);
    // Settling comes before the flags and the pending change are set, so that these stay in place
    // as the state the trial has to restore.
    f.settle();
    // Before the search: c failed earlier, y is suppressed, and a waits in the
    // changed-node list of an edit (e stands apart).
    f.withNode(c, [](TsFwDepNode* n) { n->setComputeFailed(); });
    f.withNode(y, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kSuppressed); });
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(e)), Fw::eOk); });
    const double volume = volumeOf(UpdateFixture::body);
    const auto faces = facesOf(UpdateFixture::body);

    struct Case {
        TsDbObjectId seed;
        const char* failing;
    };
    // From b, c fails because its input, the seed, counts as failed. From a, x fails by itself and
    // y through x, while b and c compute and are not listed, although c still carries its earlier
    // failure flag. The seed heads the list each time.
    for (const Case& k : {Case{b, "bc"}, Case{a, "axy"}}) {
        SCOPED_TRACE(f.peek(k.seed)->name);
        TsMeDGrNodeTsMeDbRefArray failing;
        // The record of computed nodes is shared by all runs, so it is emptied before each search.
        UpdateFixture::order.clear();
        f.withMgr([&](TsFwDepMgr* m) { m->findComputeAffectedNodes(one(k.seed), failing); });
        EXPECT_EQ(f.names(failing), k.failing);
        // The seeds themselves are not computed; the suppressed node is.
        EXPECT_EQ(std::count(UpdateFixture::order.begin(), UpdateFixture::order.end(), f.peek(k.seed)->name), 0);

        EXPECT_EQ(f.state(), FwModelState::Edited);
        // The one pending change is e, which the trial must neither drop nor add to.
        EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 1);
        EXPECT_FALSE(f.anyMarked());
        EXPECT_TRUE(f.flags(c) & TsFwDepNode::kComputeFailed);
        // Masking with all the exclusion bits and comparing for equality shows that y is still
        // suppressed and has gained no other exclusion.
        EXPECT_EQ(f.flags(y) & TsFwDepNode::kAllExclusion, TsFwDepNode::kSuppressed);
        // The trial computed on a copy of the part's body.
        EXPECT_NEAR(volumeOf(UpdateFixture::body), volume, 1e-9);
        EXPECT_EQ(facesOf(UpdateFixture::body), faces);
    }
    // The record now holds the run from a, the only one that reaches y: it was computed although
    // suppressed.
    EXPECT_NE(joined(UpdateFixture::order).find('y'), std::string::npos);

    // The unsuppress trial computes its seeds.
    TsMeDGrNodeTsMeDbRefArray failing;
    UpdateFixture::order.clear();
    f.withMgr([&](TsFwDepMgr* m) { m->findUnsuppressFailedNodes(one(x), failing); });
    // y stays suppressed: only the seeds are unsuppressed in the trial.
    EXPECT_EQ(f.names(failing), "x");
    // The seed comes first in the record, whereas the searches above left their seeds out of it.
    EXPECT_EQ(UpdateFixture::order.front(), "x");
    EXPECT_FALSE(f.anyMarked());
    EXPECT_EQ(f.state(), FwModelState::Edited);
    EXPECT_NEAR(volumeOf(UpdateFixture::body), volume, 1e-9);
}

TEST(AffectedNodes, ASketchGivesUpAFailingAuxiliaryIdUnlessItIsAModelEdge)
{
    for (bool modelEdge : {false, true}) {
        SCOPED_TRACE(modelEdge ? "model edge" : "auxiliary");
        AffectedFixture f;
        const TsDbObjectId a = f.add(new BlockNode, "a");
        const TsDbObjectId id = f.add(new TestDepId, "i", Behaviour::FailAfterAdd);
        const TsDbObjectId s = f.add(new TestSketch, "s", Behaviour::FailOnFailedInput);
        ASSERT_EQ(f.connect(id, a), Fw::eOk);
        ASSERT_EQ(f.connect(s, id), Fw::eOk);
        if (modelEdge)
            f.as<TestSketch>(s)->modelEdges.push_back(id);
        f.settle();

        TsMeDGrNodeTsMeDbRefArray failing, sketches, ids;
        // The search fills three lists: the nodes that fail whatever is cut, and the sketches with
        // the ids they could give up. Here sketch s goes with id i.
        f.withMgr([&](TsFwDepMgr* m) { m->findMinimumSetComputeAffectedNodes(one(a), failing, sketches, ids); });
        // i fails on its own. As an auxiliary id it can be given up, which saves the sketch and
        // leaves "ai"; as a model edge it cannot, so s fails too and the two other lists stay
        // empty.
        EXPECT_EQ(f.names(failing), modelEdge ? "ais" : "ai");
        EXPECT_EQ(f.names(sketches), modelEdge ? "" : "s");
        EXPECT_EQ(f.names(ids), modelEdge ? "" : "i");
        // The graph is as it was and nothing stays suppressed.
        const TestSketch* sketch = f.as<TestSketch>(s);
        EXPECT_TRUE(sketch->hasPredecessor(id));
        EXPECT_TRUE(sketch->suppressed.empty());
        EXPECT_FALSE(f.anyMarked());
        // With a model edge the search found nothing to cut, so the rest applies to the auxiliary
        // case only.
        if (modelEdge)
            continue;

        // Cutting the soft failure for good frees the geometry it constrained.
        f.withMgr([&](TsFwDepMgr* m) { m->removeSoftFailures(sketches, ids); });
        // TestSketch does not disconnect itself, so the missing edge shows that
        // removeSoftFailures() cut it.
        EXPECT_FALSE(sketch->hasPredecessor(id));
        EXPECT_EQ(sketch->removed, std::vector<TsDbObjectId>{id});
        EXPECT_EQ(sketch->geometryDeleted, std::vector<TsDbObjectId>{id});
    }
}

TEST(AffectedNodes, DeletingANodeLosesOnlyWhatCannotDropItsSoftDependency)
{
    // f <- i; the sketch, array, shell and plain node each depend on i; the
    // pattern patterns f.
    struct Case {
        const char* what;
        bool hardShells, drop;
        const char* affected;
    };
    // By default s, r and h can each do without i, so only f, i and the plain node p are lost.
    // Hard shells add h. With drop the lost nodes are the same, but the soft dependencies are
    // really cut and not just tried.
    for (const Case& k : {Case{"soft cut", false, false, "fip"}, Case{"hard shells", true, false, "fihp"},
                          Case{"dropped", false, true, "fip"}}) {
        SCOPED_TRACE(k.what);
        SoftDependents f;
        const TsDbObjectId feat = f.feat, id = f.id, s = f.s, arr = f.arr, h = f.h;
        const TsDbObjectId q = f.add(new TestPattern, "q");
        // The pattern hangs on f by an edge type of its own. It is told to remove the feature and
        // is not itself listed as affected.
        f.connectThrough<TsFwDepEdgePatternFeature>(q, feat);
        f.settle();

        TsMeDGrNodeTsMeDbRefArray affected;
        Fw::Status st = Fw::eGenericError;
        f.withMgr([&](TsFwDepMgr* m) {
            st = m->findDeleteAffectedNodes(one(feat), affected, k.hardShells, false, k.drop, false, false);
        });
        ASSERT_EQ(st, Fw::eOk);
        std::string got = f.names(affected);
        // Both strings are sorted because only the set of nodes matters here, not the order in
        // which they were reached.
        std::sort(got.begin(), got.end());
        std::string want = k.affected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(f.as<TestPattern>(q)->removedFeatures, std::vector<TsDbObjectId>{feat});

        const TestSketch* sketch = f.as<TestSketch>(s);
        const TestArray* array = f.as<TestArray>(arr);
        const TestShell* shell = f.as<TestShell>(h);
        // Holds in all three cases: whatever was suppressed or relaxed during the search has been
        // undone by its end, even when dependencies are dropped for good.
        EXPECT_TRUE(sketch->suppressed.empty());
        EXPECT_TRUE(shell->relaxed.empty());
        if (k.drop) {
            EXPECT_FALSE(sketch->hasPredecessor(id));
            // The sketch, the array and the shell are each asked exactly once, through their own
            // interface.
            EXPECT_EQ(sketch->removed, std::vector<TsDbObjectId>{id});
            EXPECT_FALSE(array->hasPredecessor(id));
            EXPECT_EQ(array->inputsRemoved, std::vector<TsDbObjectId>{id});
            EXPECT_EQ(shell->broken, std::vector<TsDbObjectId>{id});
        } else {
            // Without drop, every soft dependent keeps its edge to i and none has been asked for a
            // lasting cut.
            EXPECT_TRUE(sketch->hasPredecessor(id) && array->hasPredecessor(id) && shell->hasPredecessor(id));
            EXPECT_TRUE(sketch->removed.empty() && array->inputsRemoved.empty() && shell->broken.empty());
        }
    }
}

namespace {

// The features announced as about to change, in order.
struct AboutToChange : TsImAppReactor {
    std::vector<TsDbObjectId> features;
    void onFeatureAboutToChange(const Id&, const Id& feature, ImReactorContext) override { features.push_back(feature); }
};

} // namespace

TEST(AffectedNodes, SuppressingKeepsWhatCanGiveUpASoftDependencyAndAnnouncesTheFeatures)
{
    // f <- i; the sketch, array, shell and plain node each depend on i; g is a
    // feature behind the plain node.
    struct Case {
        const char* what;
        int hardShells;
        const char* affected;
    };
    // p cannot give up i, so it is reached and takes g, which lies behind it, along. The shell
    // joins them only when shells count as hard.
    for (const Case& k : {Case{"soft shells", 0, "fipg"}, Case{"hard shells", 1, "fihpg"}}) {
        SCOPED_TRACE(k.what);
        SoftDependents f;
        const TsDbObjectId feat = f.feat, id = f.id, s = f.s, arr = f.arr, h = f.h;
        const TsDbObjectId g = f.add(new TestFeature, "g");
        ASSERT_EQ(f.connect(g, f.p), Fw::eOk);
        f.settle();
        AboutToChange heard;
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            // Attached after settle(), so that only the notices of the search are recorded. The
            // block closes the application object before the manager starts.
            appl->attachAppReactor(&heard);
        }

        TsMeDGrNodeTsMeDbRefArray affected;
        f.withMgr([&](TsFwDepMgr* m) { m->findSuppressAffectedNodes(one(feat), affected, k.hardShells, 0); });
        std::string got = f.names(affected);
        std::sort(got.begin(), got.end());
        std::string want = k.affected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // Every feature reached is announced, in the order reached; nothing else.
        std::vector<TsDbObjectId> features;
        // The expected features are picked from the result in its own order, so the comparison
        // below checks the order of the notices without fixing one here.
        for (int i = 0; i < affected.length(); ++i)
            if (affected[i].id() == feat || affected[i].id() == g)
                features.push_back(affected[i].id());
        EXPECT_EQ(heard.features, features);
        // Suppression gives up no dependency for good.
        EXPECT_TRUE(f.as<TestSketch>(s)->hasPredecessor(id) && f.as<TestArray>(arr)->hasPredecessor(id));
        EXPECT_TRUE(f.as<TestShell>(h)->hasPredecessor(id));
        EXPECT_TRUE(f.as<TestSketch>(s)->suppressed.empty() && f.as<TestShell>(h)->relaxed.empty());
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            // The reactor lives on the stack and has to be detached before it goes out of scope,
            // or the application would keep a dangling pointer.
            appl->removeAppReactor(&heard);
        }
    }
}

TEST(AffectedNodes, UnsuppressingReachesTheNodesExcludedThroughTheSeedAndLeavesTheFlags)
{
    AffectedFixture f;
    const TsDbObjectId u = f.add(new BlockNode, "u"), v = f.add(new BlockNode, "v"), w = f.add(new BlockNode, "w");
    const TsDbObjectId other = f.add(new BlockNode, "o");
    ASSERT_EQ(f.connect(v, u), Fw::eOk);
    ASSERT_EQ(f.connect(w, u), Fw::eOk);
    f.putInPart({u, v, w});
    f.settle();
    f.withNode(u, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kSuppressed); });
    // v is suppressed and also excluded from computing, whereas w depends on u in the same way but
    // carries neither flag. That difference is why v is reached and w is not.
    f.withNode(v, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kSuppressed | TsFwDepNode::kComputeExcluded); });
    // The flags of all four nodes are kept, including those of o, which is connected to nothing,
    // to show that the search only reads them.
    const std::uint32_t before[] = {f.flags(u), f.flags(v), f.flags(w), f.flags(other)};

    TsMeDGrNodeTsMeDbRefArray affected, failing;
    f.withMgr([&](TsFwDepMgr* m) { m->findUnsuppressAffectedNodes(one(u), affected, failing, 0, 1); });
    EXPECT_EQ(f.names(affected), "uv");
    const std::uint32_t after[] = {f.flags(u), f.flags(v), f.flags(w), f.flags(other)};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));

    // The list still holds u and v from the first search, so an empty seed list has to clear it
    // and not merely add nothing.
    f.withMgr([&](TsFwDepMgr* m) { m->findUnsuppressAffectedNodes({}, affected, failing, 0, 1); });
    EXPECT_TRUE(affected.isEmpty());
}
