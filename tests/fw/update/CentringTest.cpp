// Parts centred at the end of an update that changed their shape, while an
// assembly modeller is present: the model moves about its origin once, the
// base's kept solid with it, and the assembly modeller hears of the move.
// A part straight in the model space is its own instance: nothing would move
// it back, so it stays where it was drawn.
#include "PartTestSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <asm/TsAsmService.h>
#include <gkr/api.h>
#include <gkr/box.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsge/TsGeScale3d.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

position midOf(const TsDbObjectId& part)
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return get_body_box(p->getBody()).mid();
}

// A second part of the fixture's drawing, made in a block of its own (an
// assembly modeller's part block: its block references place it).
TsDbObjectId partInBlock(PartFixture& f)
{
    TsDbBlockTable* table = nullptr;
    TsDbObjectId block;
    if (f.db->getBlockTable(table, TsDb::kForWrite) != Tsrn::eOk)
        return TsDbObjectId();
    auto* rec = new TsDbBlockTableRecord;
    rec->setName("PARTBLOCK");
    if (table->add(block, rec) == Tsrn::eOk)
        rec->close();
    else
        delete rec;
    table->close();
    BODY* body = nullptr;
    if (block.isNull() || !api_make_cuboid(40, 40, 10, body).ok())
        return TsDbObjectId();
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    return TsFwPart::make(&ctx, body, block).id();
}

// A reference placing the part's block at 100,0,0, turned a quarter about z and
// scaled by 2.
TsDbObjectId placeBlockOf(PartFixture& f, const TsDbObjectId& part)
{
    TsDbObjectId block;
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        block = p->ownerId();
    }
    auto* ref = new TsDbBlockReference(TsGePoint3d(100, 0, 0), block);
    ref->setRotation(M_PI / 2);
    ref->setScaleFactors(TsGeScale3d(2, 2, 2));
    TsDbBlockTableRecord* space = nullptr;
    TsDbObjectId id;
    if (tsdbOpenObject(space, f.db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        delete ref;
        return id;
    }
    if (space->appendTsDbEntity(id, ref) == Tsrn::eOk)
        ref->close();
    else
        delete ref;
    space->close();
    return id;
}

TsGePoint3d positionOf(const TsDbObjectId& ref)
{
    return DbRef<TsDbBlockReference>(ref, TsDb::kForRead)->position();
}

double volumeOfPart(const TsDbObjectId& part)
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    mass_props m;
    return api_body_mass_pr(p->getBody(), m).ok() ? m.volume : -1;
}

TEST(Centring, AnUpdateCentresThePartOnceAndTellsTheAssemblyModeller)
{
    const struct {
        const char* what;
        bool disabled;
        int engineState;
        bool inBlock;
        bool centred;
    } cases[] = {
        {"centring", false, 0, true, true},
        {"centring disabled for the part", true, 0, true, false},
        {"engine state 3", false, 3, true, false},
        {"a part straight in the model space", false, 0, false, false},
    };
    ASSERT_TRUE(TsAsmService::registerService());
    TsAsmService* assembly = TsAsmService::instance();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        PartFixture f;
        const TsDbObjectId part = k.inBlock ? partInBlock(f) : f.part;
        ASSERT_FALSE(part.isNull());
        assembly->clearPartMoves();
        assembly->setPartMovedAnswer(1);
        {
            // The new part was centred as it was made (it lay about the origin);
            // it is moved away from there, the base's solid with it.
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->setCentered(false);
            if (k.disabled)
                p->disableCentering();
            ASSERT_EQ(p->transformBy(TsGeMatrix3d::translation(TsGeVector3d(10, 20, 30))), Tsrn::eOk);
        }
        const TsDbObjectId ref = k.inBlock ? placeBlockOf(f, part) : TsDbObjectId();
        ASSERT_EQ(ref.isNull(), !k.inBlock);
        TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
        TsMeStateMgr::setState(host, k.engineState);
        const position before = midOf(part);
        ASSERT_NEAR(before.x(), 10, 1e-9);
        ASSERT_NEAR(before.y(), 20, 1e-9);

        onUpdateAll();
        const position after = midOf(part);
        EXPECT_NEAR(volumeOfPart(part), 40.0 * 40.0 * 10.0, 1e-6);
        {
            DbRef<TsFwPart> p(part, TsDb::kForRead);
            EXPECT_EQ(p->isCentered(), k.centred);
        }
        if (!k.centred) {
            EXPECT_NEAR(after.x(), before.x(), 1e-9);
            if (k.inBlock)
                EXPECT_NEAR(positionOf(ref).x, 100, 1e-9) << "nothing moved, no reference moves";
            EXPECT_TRUE(assembly->partMoves().empty());
            TsMeStateMgr::setState(host, 0);
            continue;
        }
        EXPECT_NEAR(after.x(), 0, 1e-9);
        EXPECT_NEAR(after.y(), 0, 1e-9);
        EXPECT_NEAR(after.z(), 0, 1e-9);
        ASSERT_EQ(assembly->partMoves().size(), 1u);
        EXPECT_EQ(assembly->partMoves()[0].part, part);
        EXPECT_NEAR(assembly->partMoves()[0].x, before.x(), 1e-9);
        EXPECT_NEAR(assembly->partMoves()[0].z, before.z(), 1e-9);
        EXPECT_NEAR(positionOf(ref).x, 100, 1e-9) << "the first notice asked for a second";
        // Asked for, the notice comes again when the command ends; the block's
        // reference takes the move through its turn and scale: (10,20,30) in the
        // block is (-40,20,60) in the drawing.
        tsmeRunEndOfCommandQueue();
        ASSERT_EQ(assembly->partMoves().size(), 2u);
        EXPECT_NEAR(assembly->partMoves()[1].y, before.y(), 1e-9);
        const TsGePoint3d moved = positionOf(ref);
        EXPECT_NEAR(moved.x, 60, 1e-9);
        EXPECT_NEAR(moved.y, 20, 1e-9);
        EXPECT_NEAR(moved.z, 60, 1e-9);

        // The base's solid moved with the part: rebuilt from it, the part stays
        // centred, and is not moved again.
        onUpdateAll();
        const position again = midOf(part);
        EXPECT_NEAR(again.x(), 0, 1e-9);
        EXPECT_NEAR(again.z(), 0, 1e-9);
        EXPECT_EQ(assembly->partMoves().size(), 2u);
        EXPECT_NEAR(positionOf(ref).x, 60, 1e-9);
    }
    TsAsmService::removeService();
}

} // namespace
