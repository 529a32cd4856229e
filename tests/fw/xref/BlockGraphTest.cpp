// The graph of reference blocks a drawing's opening walks: a drawing that
// references one drawing twice, directly and through another reference,
// lists it once and after the reference that brings it.
#include "XrefFixture.h"

#include "app/TsFwBlockGraph.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdXrefGraph.h>

#include <gtest/gtest.h>

namespace {

class BlockGraph : public XrefFixture {};

TEST_F(BlockGraph, ADrawingReferencedDirectlyAndThroughAnotherIsListedOnceAfterIt)
{
    // c holds a part; a attaches c; this drawing attaches c first, then a.
    saveReference("c.dwg");
    ASSERT_FALSE(attach("c.dwg").isNull());
    ASSERT_EQ(db()->saveAs(file("a.dwg").c_str()), Tsrn::eOk);
    ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
    const TsDbObjectId c = attach("c.dwg");
    const TsDbObjectId a = attach("a.dwg");
    ASSERT_FALSE(c.isNull());
    ASSERT_FALSE(a.isNull());

    TsEdXrefGraph hostGraph;
    ASSERT_EQ(tsedGetCurDwgXrefGraph(hostGraph), Tsrn::eOk);
    ASSERT_EQ(hostGraph.xrefNode(c)->numIn(), 2); // c is reached twice

    TsFwBlockGraph graph(db());
    graph.build(hostGraph.hostDwg());
    graph.build(hostGraph.hostDwg()); // a second build adds nothing
    TsMeDGrNodeTsMeDbRefArray nodes;
    graph.getGraphNodes(nodes);
    EXPECT_EQ(nodes.length(), 3);
    EXPECT_EQ(graph.listedBlocks(), (TsDbObjectIdArray{a, c}));
}

} // namespace
