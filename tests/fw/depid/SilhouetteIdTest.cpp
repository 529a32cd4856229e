// The silhouette curve id of a drilled hole seen from the side: found again
// after the hole widens, filed, and refused for an unusable view.
#include "NamingTestSupport.h"

#include "depid/FwSilhouetteSearch.h"
#include "depid/TsFwSilhouetteCurveId.h"

#include <gkr/silhouette.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeSilhouette.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);
// Seen from +x: the view's x axis is the model's y axis.
const transf kSide = coordinate_transf(position(0, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1));

class SilhouetteIds : public ::testing::Test, public NamingFixture {};

TEST_F(SilhouetteIds, TheOutlineOfAHoleIsFoundAgainAfterItWidens)
{
    const TsDbObjectId block = addBlock(10, 10, 10);
    const TsDbObjectId hole = addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    FACE* wall = cylinderFaces().at(0);
    ENTITY_LIST outline;
    ASSERT_EQ(FwDepId::silhouetteList(kSide, wall, outline), Fw::eOk);
    ASSERT_GE(outline.count(), 1);
    // The outline line on the low-y side of the hole.
    EDGE* picked = nullptr;
    for (int i = 0; i < outline.count(); ++i)
        if (static_cast<EDGE*>(outline[i])->start_pos().y() < 5)
            picked = static_cast<EDGE*>(outline[i]);
    ASSERT_NE(picked, nullptr);
    auto* id = new TsFwSilhouetteCurveId(DbRef__TsFwBodyId(bodyId), kSide, wall, picked, outline);
    FwDepId::releaseSilhouetteEdges(outline, nullptr);
    ASSERT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
    const TsDbObjectId idRef = id->objectId();
    id->close();

    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.r = 3; });
    ASSERT_EQ(update(), Fw::eOk);
    const auto* curveId = TsFwSilhouetteCurveId::cast(tsmePeekObject(idRef));
    EDGE* found = nullptr;
    ASSERT_EQ(curveId->getTarget(kSide, found), Fw::eOk);
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->start_pos().y(), 2, 1e-6);
    EXPECT_NEAR(found->end_pos().y(), 2, 1e-6);
    loseSilhouetteEdge(found);

    // Filed and read back: the same outline.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(curveId->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwSilhouetteCurveId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_TRUE(back.curveRecord() == curveId->curveRecord());

    // A view that is not finite or flattens everything is refused before the kernel is asked.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const transf broken(vector(nan, 0, 0), vector(0, 1, 0), vector(0, 0, 1), vector());
    const transf flat(vector(1, 0, 0), vector(1, 0, 0), vector(0, 0, 1), vector());
    for (const transf& view : {broken, flat}) {
        EXPECT_FALSE(FwDepId::isUsableView(view));
        EXPECT_EQ(curveId->getTarget(view, found), FwDepId::eNotFound);
        EXPECT_EQ(found, nullptr);
    }
}

} // namespace
