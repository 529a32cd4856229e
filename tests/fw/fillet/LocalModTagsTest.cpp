// Tags moved across a local modification: surface-modified marks made in a
// kernel block of their own and copied between faces, and edge listeners that
// remember each edge curve's owner.
#include "NamingTestSupport.h"

#include "depid/ATTRIB_EDGE_LISTENER.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "feature/localmod/FwLocalModTags.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace FwLocalMod;

// Collects the feature id of each surface-modified mark in the order eachTag visits them, keeping
// repeats, so a test that compares the whole vector checks order and duplicates at once.
std::vector<TsDbObjectId> modTagFeatures(const ENTITY* surface)
{
    std::vector<TsDbObjectId> out;
    FwDepId::eachTag<ATTRIB_SMODTAG>(surface, get_ATTRIB_SMODTAG_TYPE(),
                                     [&](ATTRIB_SMODTAG* t) { out.push_back(t->feature().id()); });
    return out;
}

// The pointers are to attributes that live on the edge, so a list taken before
// removeEdgeAttribsOfType may dangle afterwards; the tests call this again after each pass instead
// of keeping a result.
std::vector<ATTRIB_EDGE_LISTENER*> listeners(const EDGE* edge)
{
    std::vector<ATTRIB_EDGE_LISTENER*> out;
    FwDepId::eachTag<ATTRIB_EDGE_LISTENER>(edge, ATTRIB_EDGE_LISTENER::typeCode(),
                                           [&](ATTRIB_EDGE_LISTENER* t) { out.push_back(t); });
    return out;
}

class LocalModTags : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
        // The cut is added after the update and SetUp runs no other; the tests use it only as a
        // second feature for tags to name.
        other = addCut(5, 5, 1, block);
    }
    FACE* side(int axis, double v) const { return planarFaces(axis, v).at(0); }
    TsDbObjectId block, other;
};

TEST_F(LocalModTags, AModifiedMarkIsMadeInItsOwnBlockAndANullEntityGetsNone)
{
    SURFACE* top = side(2, 10)->geometry();
    EXPECT_EQ(attachTagAttribInApiBlock(top, DbRef__TsFwFeature(block)), Fw::eOk);
    EXPECT_EQ(modTagFeatures(top), std::vector<TsDbObjectId>{block});
    // A second feature marks the same surface beside the first.
    EXPECT_EQ(attachTagAttribInApiBlock(top, DbRef__TsFwFeature(other)), Fw::eOk);
    // Exact order matters here: the second mark is expected behind the first, and neither replaces
    // the other.
    EXPECT_EQ(modTagFeatures(top), (std::vector<TsDbObjectId>{block, other}));
    EXPECT_EQ(attachTagAttribInApiBlock(nullptr, DbRef__TsFwFeature(block)), static_cast<Fw::Status>(6));
}

TEST_F(LocalModTags, MarksAreCopiedOncePerFeatureAndNotOntoTheSameSurface)
{
    FACE* from = side(2, 10);
    FACE* to = side(2, 0);
    // The constructor hangs the attribute on the surface it is given, which is why the bare new
    // results are not kept.
    new ATTRIB_SMODTAG(from->geometry(), DbRef__TsFwFeature(block));
    new ATTRIB_SMODTAG(from->geometry(), DbRef__TsFwFeature(other));
    // The target already names block, so copying {block, other} onto it must add other alone: two
    // marks, not three.
    new ATTRIB_SMODTAG(to->geometry(), DbRef__TsFwFeature(block));
    copySurfaceTagAttribs(from, to);
    EXPECT_EQ(modTagFeatures(to->geometry()), (std::vector<TsDbObjectId>{block, other}));
    // Again: nothing new, the target names both already.
    copySurfaceTagAttribs(from, to);
    EXPECT_EQ(modTagFeatures(to->geometry()).size(), 2u);
    // A face onto itself (one surface) changes nothing.
    copySurfaceTagAttribs(from, from);
    // Copying without the same-surface check could double the list while it is being walked; the
    // count has to stay at 2.
    EXPECT_EQ(modTagFeatures(from->geometry()).size(), 2u);
    copySurfaceTagAttribs(nullptr, to);
    EXPECT_EQ(modTagFeatures(to->geometry()).size(), 2u);
}

TEST_F(LocalModTags, EveryEdgeListensForItsCurvesOwnerAndOneListenerIsRemovedAtATime)
{
    EDGE* owned = edgesAlong(0, 0, 10).at(0);
    EDGE* bare = edgesAlong(2, 0, 0).at(0);
    // The owner tag goes on the curve before the pass below, because the listeners take their
    // feature from the curve at that moment.
    new ATTRIB_OWNTAG(owned->geometry(), DbRef__TsFwFeature(block));
    ASSERT_EQ(tagEdgesFromCurveAttribs(body), Fw::eOk);
    ENTITY_LIST all;
    api_get_edges(body, all);
    // Edges with untagged curves are counted too: they get a listener whose feature is null rather
    // than none.
    for (int i = 0; i < all.count(); ++i)
        EXPECT_EQ(listeners(static_cast<EDGE*>(all[i])).size(), 1u);
    EXPECT_EQ(listeners(owned)[0]->feature().id(), block);
    EXPECT_TRUE(listeners(bare)[0]->feature().isNull()) << "a curve without an owner tag";

    // A second pass gives every edge another listener; each removal takes one.
    ASSERT_EQ(tagEdgesFromCurveAttribs(body), Fw::eOk);
    EXPECT_EQ(listeners(owned).size(), 2u);
    // Each call takes one listener from an edge, so two passes need two calls: 2, then 1, then 0.
    removeEdgeAttribsOfType(body);
    EXPECT_EQ(listeners(owned).size(), 1u);
    EXPECT_EQ(listeners(bare).size(), 1u);
    removeEdgeAttribsOfType(body);
    EXPECT_TRUE(listeners(owned).empty());
    // A null body is accepted by both functions, and tagging it reports eOk.
    removeEdgeAttribsOfType(nullptr);
    EXPECT_EQ(tagEdgesFromCurveAttribs(nullptr), Fw::eOk);
}

} // namespace
