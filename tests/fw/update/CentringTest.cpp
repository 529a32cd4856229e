// Parts centred at the end of an update that changed their shape, while an
// assembly modeller is present: the model moves about its origin once, the
// base's kept solid with it, and the assembly modeller hears of the move.
#include "PartTestSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"

#include <asm/TsAsmService.h>
#include <gkr/api.h>
#include <gkr/box.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>

#include <gtest/gtest.h>

namespace {

position midOf(const TsDbObjectId& part)
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return get_body_box(p->getBody()).mid();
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
        bool centred;
    } cases[] = {
        {"centring", false, 0, true},
        {"centring disabled for the part", true, 0, false},
        {"engine state 3", false, 3, false},
    };
    ASSERT_TRUE(TsAsmService::registerService());
    TsAsmService* assembly = TsAsmService::instance();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        PartFixture f;
        assembly->clearPartMoves();
        assembly->setPartMovedAnswer(1);
        {
            // The new part was centred as it was made (it lay about the origin);
            // it is moved away from there, the base's solid with it.
            DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
            p->setCentered(false);
            if (k.disabled)
                p->disableCentering();
            ASSERT_EQ(p->transformBy(TsGeMatrix3d::translation(TsGeVector3d(10, 20, 30))), Tsrn::eOk);
        }
        TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
        TsMeStateMgr::setState(host, k.engineState);
        const position before = midOf(f.part);
        ASSERT_NEAR(before.x(), 10, 1e-9);
        ASSERT_NEAR(before.y(), 20, 1e-9);

        onUpdateAll();
        const position after = midOf(f.part);
        EXPECT_NEAR(volumeOfPart(f.part), 40.0 * 40.0 * 10.0, 1e-6);
        {
            DbRef<TsFwPart> p(f.part, TsDb::kForRead);
            EXPECT_EQ(p->isCentered(), k.centred);
        }
        if (!k.centred) {
            EXPECT_NEAR(after.x(), before.x(), 1e-9);
            EXPECT_TRUE(assembly->partMoves().empty());
            TsMeStateMgr::setState(host, 0);
            continue;
        }
        EXPECT_NEAR(after.x(), 0, 1e-9);
        EXPECT_NEAR(after.y(), 0, 1e-9);
        EXPECT_NEAR(after.z(), 0, 1e-9);
        ASSERT_EQ(assembly->partMoves().size(), 1u);
        EXPECT_EQ(assembly->partMoves()[0].part, f.part);
        EXPECT_NEAR(assembly->partMoves()[0].x, before.x(), 1e-9);
        EXPECT_NEAR(assembly->partMoves()[0].z, before.z(), 1e-9);
        // Asked for, the notice comes again when the command ends.
        tsmeRunEndOfCommandQueue();
        ASSERT_EQ(assembly->partMoves().size(), 2u);
        EXPECT_NEAR(assembly->partMoves()[1].y, before.y(), 1e-9);

        // The base's solid moved with the part: rebuilt from it, the part stays
        // centred, and is not moved again.
        onUpdateAll();
        const position again = midOf(f.part);
        EXPECT_NEAR(again.x(), 0, 1e-9);
        EXPECT_NEAR(again.z(), 0, 1e-9);
        EXPECT_EQ(assembly->partMoves().size(), 2u);
    }
    TsAsmService::removeService();
}

} // namespace
