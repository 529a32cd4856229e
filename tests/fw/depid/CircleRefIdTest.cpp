// Circle and ellipse reference ids on the rim of a drilled block: the edge's
// circle, the circle worked out from the surfaces, and the cylinder seen
// along its axis when the edge gives none.
#include "NamingTestSupport.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/TsFwCircleRefId.h"
#include "depid/TsFwEllipseRefId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);
const transf kAlongZ = coordinate_transf(position(0, 0, 4), unit_vector(1, 0, 0), unit_vector(0, 1, 0));
const transf kFromSide = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 0, 1));

class CircleRefIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        addCut(5, 5, 2, block);
        ASSERT_EQ(update(), Fw::eOk);
    }
    template <class T, class... Args>
    TsDbObjectId add(Args... args)
    {
        auto* id = new T(DbRef__TsFwBodyId(bodyId), args...);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    template <class T>
    static const T* peek(const TsDbObjectId& id)
    {
        return T::cast(tsmePeekObject(id));
    }
    EDGE* rim(double z = 10) const
    {
        for (ENTITY* e : body->entities(GK_EDGE))
            if (static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type &&
                std::fabs(edge_mid_pos(static_cast<EDGE*>(e)).z() - z) < 1e-6)
                return static_cast<EDGE*>(e);
        return nullptr;
    }
    // The id's record with its edge record's curve replaced: a line and the
    // given status, or no curve at all.
    template <class T>
    static std::vector<std::uint8_t> withEdgeCurve(const T& id, bool line, std::int32_t status)
    {
        TsDbDwgFiler all(TsDb::kUndoFiler), head(TsDb::kUndoFiler);
        id.dwgOutFields(&all);
        id.TsFwDepId::dwgOutFields(&head);
        if constexpr (std::is_same_v<T, TsFwCircleRefId>)
            id.planeRecord().dwgOutFields(&head);
        const std::size_t at = head.buffer().size();
        const std::vector<std::uint8_t>& bytes = all.buffer();
        // Kind 2, the ellipse record (11 doubles) and the status.
        EXPECT_EQ(bytes[at], 2);
        TsDbDwgFiler out(TsDb::kUndoFiler);
        out.setBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(at)));
        std::vector<std::uint8_t> made(bytes.begin(), bytes.begin() + static_cast<long>(at));
        TsDbDwgFiler curvePart(TsDb::kUndoFiler);
        if (line) {
            curvePart.writeUInt8(1);
            FwAcisUtil::writeStraightToFiler(straight(position(0, 0, 0), unit_vector(1, 0, 0)), &curvePart);
        } else {
            curvePart.writeUInt8(255);
        }
        curvePart.writeInt32(status);
        made.insert(made.end(), curvePart.buffer().begin(), curvePart.buffer().end());
        made.insert(made.end(), bytes.begin() + static_cast<long>(at + 1 + 11 * 8 + 4), bytes.end());
        return made;
    }
    TsDbObjectId block;
};

TEST_F(CircleRefIds, TheRimGivesItsCircleAndKeepsTheCylinderSeenAlongItsAxis)
{
    ASSERT_NE(rim(), nullptr);
    const TsDbObjectId along = add<TsFwCircleRefId>(rim(), kAlongZ), side = add<TsFwCircleRefId>(rim(), kFromSide);
    EXPECT_EQ(peek<TsFwCircleRefId>(along)->planeRecord().cached()->type(), cone_type);
    EXPECT_TRUE(peek<TsFwCircleRefId>(side)->planeRecord().featureId().isNull());
    ellipse c;
    ASSERT_EQ(peek<TsFwCircleRefId>(along)->getTarget(c, 0), Fw::eOk);
    EXPECT_NEAR(c.major_axis.len(), 2, 1e-9);
    EXPECT_NEAR(c.centre.z(), 10, 1e-9);
    EXPECT_EQ(peek<TsFwCircleRefId>(along)->isEqual(DbRef__TsFwDepId(side)), 0);

    // The edge gives no circle: seen along the axis the cylinder's circle
    // on the view plane stands in; from the side nothing does.
    const std::vector<std::uint8_t> lineBytes = withEdgeCurve(*peek<TsFwCircleRefId>(along), true, 5000);
    TsDbDwgFiler in(TsDb::kUndoFiler);
    in.setBuffer(lineBytes);
    TsFwCircleRefId noEdge;
    ASSERT_EQ(noEdge.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(noEdge.getTarget(c, 0), FwDepId::eNotFound);
    ASSERT_EQ(noEdge.getTarget(kAlongZ, c, 0), Fw::eOk);
    EXPECT_NEAR(c.centre.z(), 4, 1e-9);
    EXPECT_NEAR(c.centre.x(), 5, 1e-9);
    EXPECT_NEAR(c.major_axis.len(), 2, 1e-9);
    EXPECT_EQ(noEdge.getTarget(kFromSide, c, 0), FwDepId::eNotFound);

    // Filed without its curve, the circle is worked out where the top and the cylinder meet.
    const std::vector<std::uint8_t> noCurve = withEdgeCurve(*peek<TsFwCircleRefId>(along), false, 0);
    TsDbDwgFiler in2(TsDb::kUndoFiler);
    in2.setBuffer(noCurve);
    TsFwCircleRefId indirect;
    ASSERT_EQ(indirect.dwgInFields(&in2, kCurrent), Tsrn::eOk);
    ellipse worked;
    ASSERT_EQ(indirect.getTarget(worked, 0), FwDepId::eIndirectResolution);
    EXPECT_NEAR(worked.major_axis.len(), 2, 1e-6);
    EXPECT_NEAR(worked.centre.z(), 10, 1e-6);
}

TEST_F(CircleRefIds, AConeSeenAlongItsAxisGivesItsCircleOnTheViewPlane)
{
    // A cone of half angle 30 degrees about z, base radius 2 at z = 0.
    const cone c(ellipse(position(1, 1, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 0.5, std::sqrt(0.75));
    EXPECT_TRUE(FwDepId::isCircularConeAlongView(&c, kAlongZ));
    EXPECT_FALSE(FwDepId::isCircularConeAlongView(&c, kFromSide));
    ellipse e;
    ASSERT_TRUE(FwDepId::circleOfConeInView(kAlongZ, c, e));
    EXPECT_NEAR(e.centre.z(), 4, 1e-9);
    EXPECT_NEAR(e.centre.x(), 1, 1e-9);
    // Four units up a cone that widens by tan 30 degrees a unit.
    EXPECT_NEAR(e.major_axis.len(), 2 + 4 * std::tan(std::asin(0.5)), 1e-9);
    // Below the apex (the cone narrows downwards to it at z = -2 sqrt 3) nothing.
    const transf below = coordinate_transf(position(0, 0, -5), unit_vector(1, 0, 0), unit_vector(0, 1, 0));
    EXPECT_FALSE(FwDepId::circleOfConeInView(below, c, e));
}

TEST_F(CircleRefIds, AnEllipseIdTakesTheRimAndFilesIt)
{
    const TsDbObjectId id = add<TsFwEllipseRefId>(rim());
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 13; });
    ASSERT_EQ(update(), Fw::eOk);
    withNode(id, [](TsFwDepNode* n) { EXPECT_EQ(n->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eOk); });
    ellipse e;
    ASSERT_EQ(peek<TsFwEllipseRefId>(id)->getTarget(e, 0), Fw::eOk);
    EXPECT_NEAR(e.centre.z(), 13, 1e-9);
    EXPECT_EQ(e.radius_ratio, 1.0);
    CURVE* kernel = nullptr;
    ASSERT_EQ(peek<TsFwEllipseRefId>(id)->getTarget(kernel), Fw::eOk);
    EXPECT_EQ(kernel, rim(13)->geometry());

    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(peek<TsFwEllipseRefId>(id)->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwEllipseRefId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    ellipse read;
    ASSERT_EQ(back.getTarget(read, 0), Fw::eOk);
    EXPECT_NEAR(read.centre.z(), 13, 1e-9);
    EXPECT_TRUE(back.edgeRecord() == peek<TsFwEllipseRefId>(id)->edgeRecord());
    // Cut short inside the record: refused, nothing changes.
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.resize(bytes.size() - 3);
    TsDbDwgFiler shortIn(TsDb::kFileFiler);
    shortIn.setBuffer(bytes);
    EXPECT_NE(back.dwgInFields(&shortIn, kCurrent), Tsrn::eOk);
    ASSERT_EQ(back.getTarget(read, 0), Fw::eOk);
    EXPECT_NEAR(read.centre.z(), 13, 1e-9);
}

} // namespace
