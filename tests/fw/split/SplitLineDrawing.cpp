// Saves the drawing the KVSPLIT Line session opens: a 40 x 30 x 20 box part (z 0..20)
// with a split line from (0,0) to (40,30), not yet used. Run with FW_SPLIT_LINE_DWG
// naming the file to write to make tests/fw/data/split_line_box.dwg again; without it
// it writes a copy into the temporary folder. Either way the drawing must read back
// with its part and its split line.
#include "SplitTestSupport.h"

#include <tsdb/TsDbBlockTableRecord.h>

#include <cstdlib>
#include <string>

namespace {

TEST(SplitLineDrawing, ABoxPartWithASplitLineIsSavedAndReadsBack)
{
    const char* target = std::getenv("FW_SPLIT_LINE_DWG");
    const std::string path = target != nullptr && *target != '\0' ? target : tempDir() + "/split_line_box.dwg";
    {
        SplitBox b;
        const TsDbObjectId line = b.splitLine(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 30, 0));
        ASSERT_FALSE(line.isNull());
        ASSERT_EQ(b.update(), Fw::eOk);
        ASSERT_EQ(b.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    GraphFixture g(path);
    int lines = 0;
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    for (const TsDbObjectId& id : ms->entityIds()) {
        DbRef<TsFwPart> p(id, TsDb::kForRead);
        if (!p.isOpen())
            continue;
        const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            lines += FwObjectRead<TsFwSplitLine>(all[i].id()) ? 1 : 0;
        EXPECT_NEAR(bodyVolume(p->getBody()), 24000, 1e-6);
    }
    ms->close();
    EXPECT_EQ(lines, 1);
}

} // namespace
