// Construction and sketch feature bases: the feature order kept whole on erase,
// colour filing across versions, the parent-feature id stack, sketch flags.
#include "PartTestSupport.h"

#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwDisconnectInput.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "feature/TsFwSketchFeat.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>

#include <gtest/gtest.h>

namespace {

TsDbObjectId addBlock(PartFixture& f, const char* name)
{
    return f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 0, 0, 2), name);
}

// The features each feature follows through feature-ordering edges, by name.
std::string orderOf(PartFixture& f, const std::vector<TsDbObjectId>& ids)
{
    std::string out;
    for (const TsDbObjectId& id : ids) {
        TsMeDGrNodeTsMeDbRefArray before;
        // The filter lets through only ordering edges, so other inputs of the feature do not show
        // up in the text.
        f.peek(id)->getPredecessors(&TsFwDepMgr::bFeatureOrderingEdges, before, 0);
        // Each edge is written as predecessor<feature and a space, so F3 following F1 gives "F1<F3
        // ". A feature with no ordering predecessor adds nothing, and an empty string means that
        // none of the ids has one.
        for (int i = 0; i < before.length(); ++i)
            out += std::string(f.peek(before[i].id())->name()) + "<" + f.peek(id)->name() + " ";
    }
    return out;
}

// The first argument of connectThrough follows the second, so the chain here is F1, F2, F3.
// Erasing F2 must leave F3 following F1 directly.
TEST(ConstructionFeat, ErasingTheMiddleOfAnOrderingChainJoinsItsNeighbours)
{
    PartFixture f;
    const TsDbObjectId a = addBlock(f, "F1"), b = addBlock(f, "F2"), c = addBlock(f, "F3");
    f.connectThrough<TsFwDepEdgeFeatureOrdering>(b, a);
    f.connectThrough<TsFwDepEdgeFeatureOrdering>(c, b);
    f.with(b, [](TsFwFeature* x) { EXPECT_EQ(x->erase(true), Tsrn::eOk); });
    EXPECT_EQ(orderOf(f, {c}), "F1<F3 ");
    EXPECT_EQ(f.features(), (std::vector<TsDbObjectId>{a, c}));

    // With two ordering successors the edges are left as they are.
    PartFixture g;
    // M has one predecessor and two successors. After it is erased neither S1 nor S2 follows
    // anything: P is not joined to them.
    const TsDbObjectId p = addBlock(g, "P"), m = addBlock(g, "M"), s1 = addBlock(g, "S1"), s2 = addBlock(g, "S2");
    g.connectThrough<TsFwDepEdgeFeatureOrdering>(m, p);
    g.connectThrough<TsFwDepEdgeFeatureOrdering>(s1, m);
    g.connectThrough<TsFwDepEdgeFeatureOrdering>(s2, m);
    g.with(m, [](TsFwFeature* x) { EXPECT_EQ(x->erase(true), Tsrn::eOk); });
    EXPECT_EQ(orderOf(g, {s1, s2}), "");
}

TEST(ConstructionFeat, TheColourIsReadByTheLayoutOfTheDrawingsVersion)
{
    PartFixture f;
    struct Case {
        const char* name;
        TsDb::FilerType kind;
        TsFwVersion version;
        // Chooses how the hand-made record files the colour, which has to agree with what the
        // reader expects for that version and filer.
        int field; // 0 none, 1 byte, 2 word
        int stored, expected;
    } cases[] = {
        {"word", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 10), 2, 7, 7},
        {"byte 0xFF", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 5), 1, -1, -1},
        {"byte", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 4), 1, 12, 12},
        {"none", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 3), 0, 0, -1},
        {"undo", TsDb::kUndoFiler, TsFwVersion(5, 0, 0, 3), 2, 9, 9},
    };
    FwTestNamedFeature plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler out(c.kind, f.db);
        // Only the graph node's own fields are filed by the object. The rest is written one by one
        // in the order the reader takes them, so a change to that order must be made here too.
        plain.TsMeDGrNode::dwgOutFields(&out);
        out.writeSoftPointerId(f.mgr);
        out.writeUInt8(0); // no failure record
        out.writeInt32(-1);
        out.writeSoftPointerId(f.part);
        MeUtil::writeTsMeString(&out, "Block7");
        if (c.field == 1)
            out.writeInt8(static_cast<std::int8_t>(c.stored));
        else if (c.field == 2)
            out.writeInt16(static_cast<std::int16_t>(c.stored));
        TsDbDwgFiler in(c.kind, f.db);
        in.setBuffer(out.buffer());
        FwTestSolidFeature read;
        // The qualified call runs the construction feature's reader whatever the test class may
        // add, so the record can end at the colour.
        ASSERT_EQ(read.TsFwConstructionFeat::dwgInFields(&in, c.version), Tsrn::eOk);
        EXPECT_EQ(read.getFeatureColor(), c.expected);
        EXPECT_STREQ(read.name(), "Block7");
    }
}

TEST(ConstructionFeat, OlderDrawingsGainAnOrderingEdgeToTheConstructionFeatureBefore)
{
    PartFixture f;
    const TsDbObjectId a = addBlock(f, "F1");
    f.addNamed("Sketch1"); // not a construction feature: passed over
    const TsDbObjectId c = addBlock(f, "F3");
    f.with<TsFwConstructionFeat>(c, [](TsFwConstructionFeat* x) { x->postRestore(TsFwVersion(2, 0, 0, 14)); });
    EXPECT_EQ(orderOf(f, {c}), ""); // such drawings carry their edges
    f.with<TsFwConstructionFeat>(c, [](TsFwConstructionFeat* x) { x->postRestore(TsFwVersion(2, 0, 0, 13)); });
    EXPECT_EQ(orderOf(f, {c}), "F1<F3 ");
    f.with<TsFwConstructionFeat>(a, [](TsFwConstructionFeat* x) { x->postRestore(TsFwVersion(2, 0, 0, 13)); });
    EXPECT_EQ(orderOf(f, {a}), "Base1<F1 "); // the first follows the part's base feature
}

// Three ways into the database are tried on one part, and each result depends on the chain left by
// the one before.
TEST(ConstructionFeat, AddingToTheDatabaseChainsTheFeatureWhenAsked)
{
    PartFixture f;
    // Expects the object still open from addToDatabase. It names the object, takes its id and
    // closes it, so callers go on with the id alone.
    const auto added = [&](TsFwConstructionFeat* x, TsFwConstructionFeat* got, const char* name) {
        EXPECT_EQ(got, x) << name;
        const TsDbObjectId id = x->objectId();
        EXPECT_EQ(x->setName(name), 0);
        x->close();
        return id;
    };
    const auto block = [&] { return new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 0, 0, 2); };
    // A node context that makes no connections leaves the chain alone.
    TsFwDepNodeDbContext quiet(f.db, nullptr, 1, DbRef__TsFwDepMgr(f.mgr), 0);
    auto* x = block();
    const TsDbObjectId a = added(x, x->addToDatabase(quiet), "A");
    EXPECT_EQ(orderOf(f, {a}), "");
    // One that connects mends the whole chain of the part.
    TsFwDepNodeDbContext connecting(f.db, nullptr, 1, DbRef__TsFwDepMgr(f.mgr), 1);
    x = block();
    const TsDbObjectId b = added(x, x->addToDatabase(connecting), "B");
    // A was left without an edge above, and adding B gives it one as well: A now follows Base1,
    // and B follows A.
    EXPECT_EQ(orderOf(f, {a, b}), "Base1<A A<B ");
    // The persistent form chains onto the current drawing's last feature.
    x = block();
    const TsDbObjectId c = added(x, x->addToDatabase(1), "C");
    EXPECT_EQ(orderOf(f, {c}), "B<C ");
    EXPECT_EQ(f.features().back(), c);
}

// One input is shared by three users. A lets go of it, A then asks in vain for its erasure, and B
// finally erases it for everyone.
TEST(FeatureInputs, DisconnectAndEraseTakesTheInputAwayAndErasesItWhenAsked)
{
    PartFixture f;
    const TsDbObjectId input = f.addNamed("Axis1"), a = f.addNamed("A"), b = f.addNamed("B"), c = f.addNamed("C");
    for (const TsDbObjectId& user : {a, b, c})
        ASSERT_EQ(f.connect(user, input), Fw::eOk);
    const DbRef<TsMeDGrNode> node(input);
    const auto run = [&](const TsDbObjectId& user, int erase) {
        return f.with(user, [&](TsFwFeature* u) { return FwFeature::disconnectAndErase(*u, node, erase); });
    };
    // Kept: only the one connection goes.
    EXPECT_EQ(run(a, 0), Fw::eOk);
    EXPECT_FALSE(f.peek(a)->hasPredecessor(input));
    EXPECT_TRUE(f.peek(b)->hasPredecessor(input));
    // Not an input (any more): refused, nothing erased.
    EXPECT_NE(run(a, 1), Fw::eOk);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(tsmePeekObject(input), nullptr);
    EXPECT_FALSE(tsmePeekObject(input)->isErased());
    // Erased: the other users lose it too.
    EXPECT_EQ(run(b, 1), Fw::eOk);
    EXPECT_FALSE(f.peek(c)->hasPredecessor(input));
    const TsDbObject* gone = tsmePeekObject(input);
    // Either result counts as erased: the object can no longer be reached, or it is reached and
    // marked erased.
    EXPECT_TRUE(gone == nullptr || gone->isErased());
}

TEST(ConstructionFeat, ParentFeatureListsStackPerFeature)
{
    PartFixture f;
    const TsDbObjectId a = addBlock(f, "F1");
    const TsDbObjectId outer = addBlock(f, "Pattern1");
    TsFwParentFeatureIdList one;
    one.push(TsFwParentFeatureId(DbRef__TsFwFeature(outer)));
    f.with<TsFwConstructionFeat>(a, [&](TsFwConstructionFeat* x) {
        // Receives a pointer to the list kept for the feature, not a copy. That is why the count
        // read through it drops from 2 to 1 after the pop without asking again.
        TsFwParentFeatureIdList* held = nullptr;
        EXPECT_FALSE(x->hasParentFeatureIdList(held));
        TsFwParentFeatureIdList out;
        EXPECT_EQ(x->popParentFeatures(out), Fw::eGenericError); // nothing pushed yet
        EXPECT_EQ(x->pushParentFeatures(one), Fw::eOk);
        EXPECT_EQ(x->pushParentFeatures(one), Fw::eOk);
        ASSERT_TRUE(x->hasParentFeatureIdList(held));
        EXPECT_EQ(held->nbrParents(), 2);
        EXPECT_EQ(x->popParentFeatures(one), Fw::eOk);
        EXPECT_EQ(held->nbrParents(), 1);
    });
    // One entry is still stacked at this point; the lists are cleared by database.
    FwFeature::clearParentFeatureIdLists(f.db);
}

// Toggling 1, 3 and 3 from zero gives 1, 0 and 3. Flipping each bit by itself would give 2 at the
// second step, so this shows that the bits in the mask are treated as one group.
TEST(SketchFeat, TransientFlagsToggleAsAGroupAndConsumptionGovernsEditing)
{
    PartFixture f;
    const TsDbObjectId plane = f.addNamed("Plane1");
    auto* s = new TsFwSketchFeat(DbRef__TsFwPart(f.part), plane);
    s->toggleTransientFlag(1);
    EXPECT_EQ(s->getTransientFlag(), 1);
    s->toggleTransientFlag(3); // one of the bits is set: both are cleared
    EXPECT_EQ(s->getTransientFlag(), 0);
    s->toggleTransientFlag(3);
    EXPECT_EQ(s->getTransientFlag(), 3);
    EXPECT_EQ(s->isUserCreated(), 0);
    EXPECT_EQ(s->isEditable(), 0);
    EXPECT_EQ(s->isPurgable(), 0);
    // The sketch was not editable just before; setting this flag is the only change in between.
    s->setFlagBitOn(TsFwFeature::kConsumed);
    EXPECT_EQ(s->isEditable(), 1);
    // In the database the plane becomes the sketch's input.
    const TsDbObjectId sketch = f.addFeature(s, "Sketch1");
    TsMeDGrNodeTsMeDbRefArray inputs;
    f.peek(sketch)->getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, inputs, 0);
    ASSERT_EQ(inputs.length(), 1);
    EXPECT_EQ(inputs[0].id(), plane);
    // The answer is 0 although kConsumed was set earlier. It turns to 1 when Extrusion1 takes the
    // sketch as its input.
    EXPECT_EQ(f.peek<TsFwSketchFeat>(sketch)->wasConsumed(), 0);
    EXPECT_EQ(f.connect(f.addNamed("Extrusion1"), sketch), Fw::eOk);
    EXPECT_EQ(f.peek<TsFwSketchFeat>(sketch)->wasConsumed(), 1);
}

} // namespace
