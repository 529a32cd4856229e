// Scoring of recorded loop neighbours against a candidate loop, and the edits
// that keep a loop record's two lists parallel.
#include "NamingTestSupport.h"

#include "depid/TsFwLoopResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Neighbour names P, Q, R, S ... stand for feature ids of surface ids 1, 2, 3, 4 ...
SurfaceIdResolverList names(const std::string& letters)
{
    // The letter's distance from 'O' is the surface id, so 'P' gives 1, 'S' gives 4 and 'X' gives
    // 9. Parents and leaf feature are left empty, which leaves the surface id as the only
    // difference between two names.
    SurfaceIdResolverList out;
    for (char c : letters)
        out.append(TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(), c - 'O'));
    return out;
}

Int32TsMeValList types(const std::vector<int>& codes)
{
    Int32TsMeValList out;
    for (int c : codes)
        out.append(c);
    return out;
}

TEST(LoopMatch, ScoresFollowTheLongestRunOfMatchingPositions)
{
    struct Case {
        const char* name;
        const char* recorded;
        std::vector<int> recordedTypes;
        const char* candidate;
        std::vector<int> candidateTypes;
        int code;
        int count;
    };
    // A position counts only if name and edge type both agree, and the candidate may start
    // anywhere on its ring: RSPQ read from its third entry is PQRS. With types 2, 1, 2, 1 the
    // names line up only where all the types differ, hence 5000. PXRY matches PQRS at P and R, two
    // hits but no two in a row, so it gets 5020 and not the 5019 of PQXY.
    const Case cases[] = {
        {"rotated ring matches fully", "PQRS", {1, 2, 1, 2}, "RSPQ", {1, 2, 1, 2}, 0, 4},
        {"same names, other edge types", "PQRS", {1, 2, 1, 2}, "PQRS", {2, 1, 2, 1}, 5000, 0},
        {"shorter record runs fully in a longer loop", "PQR", {1, 1, 1}, "PQRS", {1, 1, 1, 1}, 5017, 3},
        {"run of three", "PQRST", {1, 1, 1, 1, 1}, "PQRXY", {1, 1, 1, 1, 1}, 5018, 3},
        {"run of two", "PQRS", {1, 1, 1, 1}, "PQXY", {1, 1, 1, 1}, 5019, 2},
        {"two positions apart only", "PQRS", {1, 1, 1, 1}, "PXRY", {1, 1, 1, 1}, 5020, 2},
        {"nothing in common", "PQ", {1, 1}, "XY", {1, 1}, 5000, 0},
        {"empty record against a loop with neighbours", "", {}, "PQ", {1, 1}, 5017, 0},
        {"both empty", "", {}, "", {}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows whether the count was written: two empty lists are expected to
        // leave it alone, while an empty record against PQ sets it to 0.
        int count = -1;
        EXPECT_EQ(FwDepId::matchResolverLists(names(c.recorded), types(c.recordedTypes), names(c.candidate),
                                              types(c.candidateTypes), count),
                  c.code);
        EXPECT_EQ(count, c.count);
    }
}

class LoopRecord : public ::testing::Test, public NamingFixture {};

TEST_F(LoopRecord, RemovingAFeatureDropsItsNeighboursWithTheirTypes)
{
    // Neighbours named by leaf feature: two adjacent entries of the removed one.
    const TsDbObjectId ids[3] = {addBlock(1, 1, 1), addBlock(2, 2, 2), addBlock(3, 3, 3)};
    SurfaceIdResolverList neighbours;
    const int leafOf[] = {0, 1, 1, 2};
    // The surface id i doubles as the original position, so the survivors can be recognised
    // afterwards. Positions 1 and 2 share the removed leaf and are adjacent, which would catch a
    // removal that skips the entry after a deleted one. What remains is 0 and 3, with types 10 and
    // 13.
    for (int i = 0; i < 4; ++i)
        neighbours.append(TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(ids[leafOf[i]]), i));
    TsFwLoopResolver loop;
    loop.setRecord(TsFwFeatureId(), neighbours, types({10, 11, 12, 13}));
    loop.removeFeature(DbRef__TsFwFeature(ids[1]));
    ASSERT_EQ(loop.neighbours().length(), 2);
    EXPECT_EQ(loop.neighbours()[0].surfaceId(), 0);
    EXPECT_EQ(loop.neighbours()[1].surfaceId(), 3);
    EXPECT_EQ(loop.edgeTypes(), types({10, 13}));
}

} // namespace
