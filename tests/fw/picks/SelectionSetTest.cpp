// Feature picks through a modeller selection set on a real part body, and the
// filter messages its counters give.
#include "PartFixture.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "select/FwSelectionSet.h"

#include <gkr/api.h>
#include <gkr/topology.h>

#include <gkr/bulletin.h>
#include <vmekcom/FwEntityTypes.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SelectionSetTest : public PartFixture {
protected:
    // A set asking for features of any part, with the given negative bits.
    static std::unique_ptr<FwSelectionSet> featureSet(unsigned negative)
    {
        auto set = std::make_unique<FwSelectionSet>("Select feature: ", "sel", 1, 1, CI_Bitfield(FW_FORMWELL_PART), 2, 0);
        set->addCustomFilter(FW_FORMWELL_PART, {CI_Bitfield(FW_FEATURES), CI_Bitfield(negative), CI_Bitfield()});
        set->prePromptInitialization();
        return set;
    }
    // A box part whose every face is named by one feature of it.
    DbRef<TsFwFeature> taggedBox(DbRef__TsFwPart& part)
    {
        part = boxPart("0,0,0", "10,10,10");
        const DbRef__TsFwFeature f = addFeature(part, "Cut1");
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        BODY* body = p.isOpen() ? p->getBody() : nullptr;
        EXPECT_NE(body, nullptr);
        if (body != nullptr) {
            ENTITY_LIST surfaces;
            get_all_surfaces(body, surfaces);
            for (int i = 0; i < surfaces.count(); ++i)
                new ATTRIB_STAG(surfaces[i], TsFwParentFeatureIdList(), f, i + 1);
        }
        return DbRef<TsFwFeature>(f.id());
    }
};

TEST_F(SelectionSetTest, FilterMessagesTellEachCounterOnceOrWithItsCount)
{
    auto set = featureSet(0);
    struct Case {
        int notFound, base, hole, single;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, {}},
        {1, 0, 0, 0, {"\nFeature not found."}},
        {3, 0, 0, 0, {"\n3 features not found."}},
        {3, 0, 0, 1, {"\nFeature not found."}},
        {0, 2, 0, 0, {"\n2 base features cannot be selected."}},
        {1, 1, 1, 0,
         {"\nA hole with that termination cannot be selected.", "\nThe base feature cannot be selected.",
          "\nFeature not found."}},
        {0, 0, 4, 0, {"\n4 holes with that termination cannot be selected."}},
    };
    for (const Case& c : cases) {
        set->resetFilterStats();
        set->setNumFeaturesNotFound(c.notFound);
        set->setNumInvalidBaseFeatSels(c.base);
        set->setNumInvalidHoleTermTypeSels(c.hole);
        std::vector<std::string> messages;
        set->getFilterMessages(messages, c.single);
        EXPECT_EQ(messages, c.expected) << c.notFound << " " << c.base << " " << c.hole << " " << c.single;
    }
    set->setNumExternalPartSels(2);
    set->resetFilterStats();
    EXPECT_EQ(set->numExternalPartSels(), 2);   // not a counter of the prompt
    EXPECT_EQ(set->numFeaturesNotFound(), 0);
}

// The refusals the base set counts are counted there once: the base's messages
// come first, then the set's own, and the reset clears both.
TEST_F(SelectionSetTest, RefusalsOfTheBaseAreCountedOnTheBase)
{
    DbRef__TsFwPart part;
    const DbRef<TsFwFeature> box = taggedBox(part);
    auto set = featureSet(0);
    FwSelection sel;
    const FwSelPacket none;
    struct Case {
        const char* what;
        std::function<void()> refuse;
        ComSelectionSet::Statistic counted;
    };
    const std::vector<Case> cases = {
        {"off the active part", [&] { FwSelection::isOnActivePart(TsFwPartInstance(), set.get()); },
         ComSelectionSet::kNotOnActivePart},
        {"held already", [&] { sel.addFeatSelsToSelSet(FwSelectionSet::kDuplicate, set.get(), box, none); },
         ComSelectionSet::kDuplicateFeature},
        {"kind not asked for", [&] { sel.addFeatSelsToSelSet(FwSelectionSet::kFilteredOut, set.get(), box, none); },
         ComSelectionSet::kFailedFeatureFilter},
    };
    for (const Case& c : cases) {
        set->resetFilterStats();
        c.refuse();
        c.refuse();
        EXPECT_EQ(set->filterStat(c.counted), 2) << c.what;
        set->setNumFeaturesNotFound(1);
        std::vector<std::string> messages;
        set->getFilterMessages(messages, 0);
        ComSelectionSet base("Select: ", "base", 1, 1, CI_Bitfield{0}, 0, 0);
        base.countFiltered(c.counted, 2);
        std::vector<std::string> expected;
        base.getFilterMessages(expected, 0);
        expected.push_back("\nFeature not found.");
        EXPECT_EQ(messages, expected) << c.what;
        set->resetFilterStats();
        EXPECT_EQ(set->filterStat(c.counted), 0) << c.what;
    }
}

TEST_F(SelectionSetTest, FacePickGivesTheFeatureBehindTheFaceOnce)
{
    DbRef__TsFwPart part;
    const DbRef<TsFwFeature> base = taggedBox(part);
    auto set = featureSet(0);
    DbRef<TsFwFeature> failed;
    FwSelPacket packet;
    {
        std::vector<ENTITY*> faces;
        std::vector<TsFwPartInstance> instances;
        set->getPartFacesFromPkPt(TsGePoint3d(5, 5, 10), faces, instances, 0);
        ASSERT_EQ(faces.size(), 2u);
    }
    // The ray through the top face meets the top and the bottom: one feature.
    ASSERT_EQ(set->getFeaturesFromFacePick(TsGePoint3d(5, 5, 10), 0, 1, failed, packet), Fw::eOk);
    ASSERT_EQ(packet.length(), 1);
    EXPECT_EQ(packet.features[0].id(), base.id());
    EXPECT_EQ(packet.instances[0].part().id(), part.id());
    EXPECT_GT(packet.markers[0], 0);

    // Nothing under the point: no feature.
    EXPECT_EQ(set->getFeaturesFromFacePick(TsGePoint3d(50, 50, 10), 0, 1, failed, packet), FwSelectionSet::kNoFeature);
    EXPECT_TRUE(packet.empty());

    // A set that already holds the feature reports it held.
    auto holding = featureSet(0);
    auto* held = new FwSelection;
    held->setFeature(base);
    ASSERT_TRUE(holding->addSelection(held, 0));
    EXPECT_EQ(holding->getFeaturesFromFacePick(TsGePoint3d(5, 5, 10), 0, 1, failed, packet),
              FwSelectionSet::kDuplicate);
}

TEST_F(SelectionSetTest, CachedPacketIsDroppedWhenTheBodyChanges)
{
    DbRef__TsFwPart part;
    taggedBox(part);
    auto set = featureSet(0);
    DbRef<TsFwFeature> failed;
    FwSelPacket packet;
    ASSERT_EQ(set->getFeaturesFromFacePick(TsGePoint3d(5, 5, 10), 0, 0, failed, packet), Fw::eOk);
    // Between two evaluations of one pick the set now holds the feature: the
    // same faces of the unchanged body reuse the cached packet...
    auto* held = new FwSelection;
    held->setFeature(packet.features[0]);
    ASSERT_TRUE(set->addSelection(held, 0));
    EXPECT_EQ(set->getFeaturesFromFacePick(TsGePoint3d(5, 5, 10), 0, 0, failed, packet), Fw::eOk);
    // ...but once the kernel's model changed (an update) the faces are read again.
    gkr_note_model_change();
    EXPECT_EQ(set->getFeaturesFromFacePick(TsGePoint3d(5, 5, 10), 0, 0, failed, packet), FwSelectionSet::kDuplicate);
}

} // namespace
