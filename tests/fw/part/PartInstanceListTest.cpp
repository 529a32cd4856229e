// Every occurrence of every part of a drawing, redrawing an occurrence, and
// the mirrored transform, on parts of the module's drawing.
#include "PartFixture.h"
#include "PartTestSupport.h"

#include "app/FwModellerInterface.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PartInstanceList : public PartFixture {
protected:
    TsDbObjectId insert(const TsDbObjectId& blk, const TsGePoint3d& at)
    {
        return append(db()->modelSpaceId(), new TsDbBlockReference(at, blk));
    }
    // Picks the occurrences of one part and returns their id paths, which start with the part and
    // go outward through the block references to model space.
    static std::vector<std::vector<TsDbObjectId>> pathsOf(const std::vector<TsFwPartInstance>& all,
                                                          const TsDbObjectId& part)
    {
        std::vector<std::vector<TsDbObjectId>> out;
        for (const TsFwPartInstance& i : all)
            if (i.part().id() == part)
                out.push_back(i.idArray());
        return out;
    }
};

TEST_F(PartInstanceList, EveryOccurrenceReachingModelSpaceIsListed)
{
    // INNER is inserted twice in model space and once inside OUTER, which is itself inserted once,
    // so its part has three occurrences. UNUSED has no reference, so its part has none.
    const TsDbObjectId inner = block("INNER"), unused = block("UNUSED"), outer = block("OUTER");
    const TsDbObjectId nested = partIn(inner);
    const TsDbObjectId never = partIn(unused);
    const TsDbObjectId direct = partIn(db()->modelSpaceId());
    const TsDbObjectId r1 = insert(inner, TsGePoint3d(10, 0, 0));
    const TsDbObjectId r2 = insert(inner, TsGePoint3d(20, 0, 0));
    const TsDbObjectId innerInOuter = append(outer, new TsDbBlockReference(TsGePoint3d(0, 5, 0), inner));
    const TsDbObjectId r3 = insert(outer, TsGePoint3d(0, 0, 7));

    std::vector<TsFwPartInstance> all;
    ASSERT_EQ(getAllPartInsts(all), Fw::eOk);
    auto paths = pathsOf(all, nested);
    // Both lists are sorted, so the test does not depend on the order in which occurrences are
    // listed.
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<TsDbObjectId>> expected{{nested, r1}, {nested, r2}, {nested, innerInOuter, r3}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
    // A part placed directly in model space has a path of just its own id.
    EXPECT_EQ(pathsOf(all, direct), (std::vector<std::vector<TsDbObjectId>>{{direct}}));
    EXPECT_TRUE(pathsOf(all, never).empty());

    // Each listed instance is valid and carries the transform of its chain.
    for (const TsFwPartInstance& i : all) {
        EXPECT_TRUE(i.isValid());
        if (i.idArray() == std::vector<TsDbObjectId>{nested, innerInOuter, r3}) {
            TsGeMatrix3d m;
            i.transform(m);
            // The offsets along the chain add up: (0,5,0) of the inner reference and (0,0,7) of
            // the outer one give (0,5,7), held in column 3 of the matrix.
            EXPECT_DOUBLE_EQ(m(1, 3), 5.0);
            EXPECT_DOUBLE_EQ(m(2, 3), 7.0);
        }
    }
}

TEST_F(PartInstanceList, APartInModelSpaceIsFoundBeforeOneInABlock)
{
    const TsDbObjectId blk = block("B");
    const TsDbObjectId inBlock = partIn(blk);
    const TsDbObjectId ref = insert(blk, TsGePoint3d(1, 2, 3));
    TsFwPartInstance found;
    ASSERT_EQ(FwModellerInterface::findAnyPartInst(DbRef<TsFwPart>(inBlock), found), 1);
    EXPECT_EQ(found.idArray(), (std::vector<TsDbObjectId>{inBlock, ref}));
    // The overload without a part takes any occurrence; the one through the block is the only one
    // so far.
    EXPECT_EQ(FwModellerInterface::findAnyPartInst(found), 1);
    EXPECT_EQ(found.part().id(), inBlock);

    // This part is created after the one in the block, so its being found shows that model space
    // is preferred and not the older part.
    const TsDbObjectId direct = partIn(db()->modelSpaceId());
    ASSERT_EQ(FwModellerInterface::findAnyPartInst(found), 1);
    EXPECT_EQ(found.idArray(), (std::vector<TsDbObjectId>{direct}));
}

TEST_F(PartInstanceList, DrawingStopsAtAnInvisibleReference)
{
    const TsDbObjectId blk = block("B");
    const TsDbObjectId part = partIn(blk);
    const TsDbObjectId ref = insert(blk, TsGePoint3d(0, 0, 0));
    const TsFwPartInstance inst(DbRef<TsFwPart>(part), {part, ref});
    EXPECT_EQ(inst.drawInstance(), 1);
    TsDbEntity* e = nullptr;
    ASSERT_EQ(tsdbOpenObject(e, ref, TsDb::kForWrite), Tsrn::eOk);
    e->setVisibility(TsDb::kInvisible);
    // The reference is closed again before the second draw, so it is not still open for write when
    // the chain is walked.
    e->close();
    EXPECT_EQ(inst.drawInstance(), 0);
    // An empty part reference has no instances to draw, which gives 0.
    EXPECT_EQ(TsFwPartInstance::drawAllInstances(DbRef<TsFwPart>(), 0), 0);
}

TEST_F(PartInstanceList, AMirroredPartsTransformNegatesZOnlyWhenAsked)
{
    const TsDbObjectId id = partIn(db()->modelSpaceId());
    {
        // The scope closes the part after the write, before the transforms are taken from it.
        DbRef<TsFwPart> p(id, TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        p->setMirrored(true);
    }
    // With an empty path no block reference adds to the matrix, so only the mirroring can make it
    // differ from identity.
    const TsFwPartInstance inst(DbRef<TsFwPart>(id), {});
    TsGeMatrix3d plain, mirrored;
    inst.transform(plain, 0);
    // Passing 1 asks for the mirroring: the z scale becomes -1 while y stays 1. With 0 the same
    // mirrored part gives a z scale of 1.
    inst.transform(mirrored, 1);
    EXPECT_DOUBLE_EQ(plain(2, 2), 1.0);
    EXPECT_DOUBLE_EQ(mirrored(2, 2), -1.0);
    EXPECT_DOUBLE_EQ(mirrored(1, 1), 1.0);
}

} // namespace
