// Curve ids on a straight and a circular edge of a drilled block: found
// again after the block changes, the straight id's line kept from its last
// compute and read back from a file without computing.
#include "NamingTestSupport.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/TsFwSplineId.h"
#include "depid/TsFwStraightId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);

class CurveIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        hole = addCut(3, 4, 2, block);
        ASSERT_EQ(update(), Fw::eOk);
    }
    template <class T>
    TsDbObjectId add(EDGE* edge)
    {
        auto* id = new T(DbRef__TsFwBodyId(bodyId), edge);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    Fw::Status computeId(const TsDbObjectId& id)
    {
        Fw::Status st = Fw::eOk;
        withNode(id, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
        return st;
    }
    EDGE* topCircle() const
    {
        for (ENTITY* e : body->entities(GK_EDGE))
            if (static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type &&
                std::fabs(edge_mid_pos(static_cast<EDGE*>(e)).z() - 10) < 1e-6)
                return static_cast<EDGE*>(e);
        return nullptr;
    }
    TsDbObjectId block, hole;
};

TEST_F(CurveIds, AStraightAndACircularEdgeAreFoundAgainAndTheLineIsKept)
{
    EDGE* front = edgesAlong(0, 0, 10).at(0);
    const TsDbObjectId line = add<TsFwStraightId>(front), circle = add<TsFwCurveId>(topCircle());
    const auto* straightId = TsFwStraightId::cast(tsmePeekObject(line));
    EXPECT_EQ(straightId->bIsGeometricDepId(), 1);

    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 15; });
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& h) { h.r = 3; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(line), Fw::eOk);
    ASSERT_EQ(computeId(circle), Fw::eOk);
    CURVE* c = nullptr;
    ASSERT_EQ(TsFwCurveId::cast(tsmePeekObject(circle))->getTarget(c), Fw::eOk);
    ASSERT_EQ(c->equation().type(), ellipse_type);
    EXPECT_NEAR(static_cast<const ellipse&>(c->equation()).centre.z(), 15, 1e-6);
    // The kept line lies on the moved edge, along x either way round.
    EXPECT_EQ(straightId->status(), Fw::eOk);
    const straight& kept = straightId->cachedLine();
    EXPECT_NEAR(kept.root_point.y(), 0, 1e-6);
    EXPECT_NEAR(kept.root_point.z(), 15, 1e-6);
    EXPECT_NEAR(std::fabs(kept.direction.x()), 1, 1e-9);

    // Read back from a file, the line is there without a compute.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(straightId->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwStraightId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.status(), Fw::eOk);
    EXPECT_NEAR(back.cachedLine().root_point.z(), 15, 1e-9);
    EXPECT_TRUE(back.descriptor().isEqual(straightId->descriptor()));
    // The line moves with the body.
    TsGeMatrix3d up;
    up.setToTranslation(TsGeVector3d(0, 0, 2));
    back.transformBy(up);
    EXPECT_NEAR(back.cachedLine().root_point.z(), 17, 1e-9);

    // A status no compute answers is damage and changes nothing.
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes[bytes.size() - 4] = 7;
    TsDbDwgFiler bad(TsDb::kFileFiler);
    bad.setBuffer(bytes);
    EXPECT_NE(back.dwgInFields(&bad, kCurrent), Tsrn::eOk);
    EXPECT_NEAR(back.cachedLine().root_point.z(), 17, 1e-9);
}

TEST_F(CurveIds, AStraightIdOnACircleFindsNoLine)
{
    EDGE* front = edgesAlong(0, 0, 10).at(0);
    const TsDbObjectId line = add<TsFwStraightId>(front);
    ASSERT_EQ(computeId(line), Fw::eOk);
    // On the circle there is no line: the status says so.
    const TsDbObjectId circle = add<TsFwStraightId>(topCircle());
    EXPECT_EQ(computeId(circle), FwDepId::eNotFound);
    EXPECT_EQ(TsFwStraightId::cast(tsmePeekObject(circle))->status(), FwDepId::eNotFound);
    EXPECT_EQ(TsFwStraightId::cast(tsmePeekObject(line))->status(), Fw::eOk);
}


TEST_F(CurveIds, ASplineIdKeepsOnlyAB_SplineAndFilesItWithItsStatus)
{
    // On a straight edge there is no B-spline: no curve, and none on file.
    const TsDbObjectId id = add<TsFwSplineId>(edgesAlong(0, 0, 10).at(0));
    EXPECT_EQ(computeId(id), FwDepId::eNotFound);
    const auto* spline = TsFwSplineId::cast(tsmePeekObject(id));
    const intcurve* kept = nullptr;
    EXPECT_EQ(spline->getTarget(kept), FwDepId::eNotFound);
    EXPECT_EQ(kept, nullptr);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(spline->dwgOutFields(&out), Tsrn::eOk);
    std::vector<std::uint8_t> bytes = out.buffer();
    std::int32_t status = 0;
    std::memcpy(&status, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(status, FwDepId::eNotFound);

    // A record with status 0 carries the curve: it reads back without a compute.
    EDGE* made = nullptr;
    const position pts[4] = {position(0, 0, 0), position(1, 2, 0), position(3, 2, 0), position(4, 0, 0)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(api_mk_ed_int_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-6, 8, knots, 1e-9, made).ok());
    const auto& curve = static_cast<const intcurve&>(made->geometry()->equation());
    TsDbDwgFiler curveOut(TsDb::kFileFiler);
    FwAcisUtil::writeIntcurve(curve, &curveOut);
    bytes.resize(bytes.size() - 4);
    bytes.insert(bytes.end(), 4, 0);
    bytes.insert(bytes.end(), curveOut.buffer().begin(), curveOut.buffer().end());
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(bytes);
    TsFwSplineId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    ASSERT_EQ(back.getTarget(kept), Fw::eOk);
    ASSERT_NE(kept, nullptr);
    const double mid = curve.param_range().mid_pt();
    EXPECT_LT((kept->eval_position(mid) - curve.eval_position(mid)).len(), 1e-9);
    // The kept curve moves with the body.
    TsGeMatrix3d up;
    up.setToTranslation(TsGeVector3d(0, 0, 2));
    back.transformBy(up);
    ASSERT_EQ(back.getTarget(kept), Fw::eOk);
    EXPECT_NEAR(kept->eval_position(mid).z(), curve.eval_position(mid).z() + 2, 1e-9);

    // A status no compute answers is damage and changes nothing.
    bytes[bytes.size() - curveOut.buffer().size() - 4] = 7;
    TsDbDwgFiler bad(TsDb::kFileFiler);
    bad.setBuffer(bytes);
    EXPECT_NE(back.dwgInFields(&bad, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.getTarget(kept), Fw::eOk);
    api_del_entity(made);
}

} // namespace
