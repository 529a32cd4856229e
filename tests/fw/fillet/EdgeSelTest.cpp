// Edge picks of the fillet and chamfer commands: kept only on an edge of the
// active part, refusals counted by reason and told on the command line.
#include "NamingTestSupport.h"

#include "app/FwResources.h"
#include "app/TsFwAppl.h"
#include "feature/localmod/FwEdgeSel.h"
#include "feature/localmod/FwEdgeSelSet.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks which edge picks are kept, without any interactive picking. The fixture builds a 10 x 10
// x 10 block and makes its part the active one; pick() then fills a selection by hand with an
// entity and a sub-entity marker. Each test passes such selections to verifyCB along with the
// fixture's selection set. The verdict comes back through the return value and the keep flag,
// while the set tallies refusals by reason and turns the tallies into messages.
class EdgeSelection : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        gkrbridge_install_host_hooks();
        addBlock(10, 10, 10);
        // A fatal failure here makes gtest skip the test body, so no pick runs against a block
        // that was not built.
        ASSERT_EQ(update(), Fw::eOk);
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    // Hands back only the id: the entity and the model space record are both closed before
    // returning, so the caller's pointer must not be used afterwards.
    TsDbObjectId addToModelSpace(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        return id;
    }
    std::unique_ptr<FwEdgeSel> pick(const TsDbObjectId& entity, short marker)
    {
        std::unique_ptr<FwEdgeSel> s(static_cast<FwEdgeSel*>(set.newSelection(nullptr)));
        s->entity = entity;
        s->subEntity = entity;
        s->marker = marker;
        return s;
    }
    FwEdgeSelSet set{"Select edges: ", "Edges", 1, 0, CI_Bitfield(0), 0, 1};
};

TEST_F(EdgeSelection, APickOnAnEdgeOfTheActivePartIsKeptWithThatEdge)
{
    auto s = pick(part, 3);
    int keep = 0;
    EXPECT_EQ(s->verifyCB(&set, keep), 1);
    EXPECT_EQ(keep, 1);
    EDGE* edge = nullptr;
    ASSERT_TRUE(s->getEdge(edge));
    // Markers count from 1 and the body's edge list from 0, so marker 3 is the edge at index 2.
    EXPECT_EQ(edge, body->entities(GK_EDGE)[2]);
    // The cast below proves that copying through the base interface still yields an edge
    // selection.
    std::unique_ptr<CI_Selection> copy(s->copy());
    EXPECT_NE(dynamic_cast<FwEdgeSel*>(copy.get()), nullptr);
    std::vector<std::string> messages;
    set.getFilterMessages(messages, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EdgeSelection, PicksOffTheActivePartsEdgesAreRefusedAndCountedByReason)
{
    const TsDbObjectId line = addToModelSpace(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(5, 5, 0)));
    struct Case {
        const char* name;
        TsDbObjectId entity;
        short marker;
        int notAnEdge, noSubEntity;
    };
    // A block has 12 edges, so marker 99 names none. Each row expects exactly one of the two
    // counts to be 1.
    const Case cases[] = {
        {"no sub-entity marker", part, -1, 0, 1},
        {"a marker past the body's edges", part, 99, 1, 0},
        {"a line, not a part", line, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set is shared by all rows and its counts add up: without the reset, the first row's
        // missing sub-entity would still be counted in the second.
        set.resetFilterStats();
        auto s = pick(c.entity, c.marker);
        // Starts opposite to the expected result, so a refusal that left the flag untouched would
        // fail the test.
        int keep = 1;
        EXPECT_EQ(s->verifyCB(&set, keep), 0);
        EXPECT_EQ(keep, 0);
        EXPECT_EQ(set.notAnEdgeCount(), c.notAnEdge);
        EXPECT_EQ(set.noSubEntityCount(), c.noSubEntity);
        std::vector<std::string> messages;
        set.getFilterMessages(messages, 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], fwResourceText(c.notAnEdge > 0 ? FwEdgeSelSet::kNotAnEdgeMessage
                                                              : FwEdgeSelSet::kNoSubEntityMessage));
    }
    // The last row left a refusal counted; clearing the counts must also silence its message.
    set.resetFilterStats();
    std::vector<std::string> none;
    set.getFilterMessages(none, 1);
    EXPECT_TRUE(none.empty());
}

TEST_F(EdgeSelection, AnEdgeOfAPartThatIsNotActiveIsRefused)
{
    // A second part holding a copy of the block; the first stays active.
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(body, copy).ok());
    auto* second = new TsFwPart;
    TsDbObjectId secondId;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(ms->appendTsDbEntity(secondId, second), Tsrn::eOk);
        ms->close();
    }
    second->setBaseBody(copy);
    second->close();
    // Marker 3 is a valid edge on the copied block too, so the refusal comes from the part and not
    // from the marker.
    auto s = pick(secondId, 3);
    int keep = 1;
    EXPECT_EQ(s->verifyCB(&set, keep), 0);
    EXPECT_EQ(set.notAnEdgeCount(), 1);
    EDGE* edge = nullptr;
    EXPECT_FALSE(s->getEdge(edge));
    EXPECT_EQ(edge, nullptr);
    // The same pick on the active part is kept.
    EXPECT_EQ(pick(part, 3)->verifyCB(&set, keep), 1);
}

} // namespace
