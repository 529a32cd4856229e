// Drafted sweeps through the feature: a circle along a straight path narrows to a
// frustum, a draft the kernel cannot make fails the update and leaves the part as
// it was, and the draft shows on the model as an angular dimension.
#include "SweepFixture.h"

#include "depmgr/TsFwErrorMgr.h"
#include "params/TsFwParam.h"

#include <gkr/outcome.h>

#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsme/DbUtil.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;

// A cone cut short: radius r at the start, R = r - L tan(a) after L.
double frustum(double r, double length, double degrees)
{
    const double big = r - length * std::tan(degrees * kDegree);
    return kPi * length / 3 * (r * r + r * big + big * big);
}

// A cut along x through the plate, a circle of radius 2 at x = -15 drafted by `draft`.
struct DraftedCut : SweepFixture {
    DbRef<TsFwVolFeatWithTrim> made;
    Fw::Status make(const char* draft, TsFwSweepTraits::SweepMethod method = TsFwSweepTraits::kNormal)
    {
        path2d({lineNode({-15, 0, 0}, {15, 0, 0})});
        EXPECT_EQ(circleProfile({-15, 0, 0}, {1, 0, 0}, 2), Fw::eOk);
        auto t = traits(0, TsFwVolumeFeat::kCut, method, draft);
        return sweep(*t, made);
    }
    Fw::Status setDraft(const char* text)
    {
        DbRef<TsFwParam> draft;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            EXPECT_EQ(feat->getDraftAngle(draft), Fw::eOk);
        }
        DbRef<TsFwParam> p(draft.id(), TsDb::kForWrite);
        return p->setNewValue(text, 1);
    }
};

TEST(SweepDraft, AStraightPathMakesAFrustumAndAnImpossibleDraftKeepsThePart)
{
    DraftedCut f;
    ASSERT_EQ(f.make("2"), Fw::eOk) << TsRnOutput::instance().text();
    const double cut = kPlate - frustum(2, 30, 2);
    EXPECT_NEAR(f.volume(), cut, 1e-6 * kPlate);
    // A draft that narrows the other way widens the tool.
    ASSERT_EQ(f.setDraft("-2"), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate - frustum(2, 30, -2), 1e-6 * kPlate);
    // 90 degrees: the edit takes it, the tool body is refused with the kernel's
    // message and the part keeps the body it has without the sweep.
    ASSERT_EQ(f.setDraft("90"), Fw::eOk);
    TsRnOutput::instance().clear();
    f.update();
    EXPECT_NE(TsRnOutput::instance().text().find("Cannot execute sweep with the given draft angle."), std::string::npos)
        << TsRnOutput::instance().text();
    // The failure names the sweep's kernel error, as for a draft the kernel refuses.
    EXPECT_EQ(TsFwErrorMgr::retrieveAcisError(), GKR_SWEEP_FAILED);
    ASSERT_NE(f.body(), nullptr);
    EXPECT_NEAR(f.volume(), kPlate, 1e-6 * kPlate);
    // Back within range, the sweep cuts again.
    ASSERT_EQ(f.setDraft("2"), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), cut, 1e-6 * kPlate);
}

std::vector<TsDbObjectId> dimensionsOf()
{
    std::vector<TsDbObjectId> out;
    TdsName name = {0, 0}, next = {0, 0};
    for (const std::intptr_t* at = nullptr; tsdbEntNext(at, next) == 5100; at = name) {
        tdsNameSet(next, name);
        TsDbObjectId id;
        tsdbGetObjectId(id, name);
        if (TsDbDimension::cast(tsmePeekObject(id)) != nullptr)
            out.push_back(id);
    }
    return out;
}

// The draft shows at the pick: one leg along the path's nearest point's tangent,
// the other leaning towards the path by the draft. The parallel method has none.
TEST(SweepDraft, TheDraftShowsAsAnAngleBesideThePath)
{
    struct Case {
        const char* name;
        TsGePoint3d pick;
        TsGeMatrix3d seen;
        TsGeVector3d along, towards; // in the seen frame
    } const cases[] = {
        {"above the path", TsGePoint3d(0, 0, 3), TsGeMatrix3d::kIdentity, TsGeVector3d(1, 0, 0),
         TsGeVector3d(0, 0, -1)},
        // The part seen turned a quarter about z and moved: the path runs along y there.
        {"in a turned view", TsGePoint3d(100 - 4, 5, 0),
         TsGeMatrix3d::translation(TsGeVector3d(100, 0, 0)) *
             TsGeMatrix3d::rotation(kPi / 2, TsGeVector3d::kZAxis, TsGePoint3d::kOrigin),
         TsGeVector3d(0, 1, 0), TsGeVector3d(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftedCut f;
        ASSERT_EQ(f.make("2"), Fw::eOk) << TsRnOutput::instance().text();
        for (int twice = 0; twice < 2; ++twice) {
            DbRef<TsFwVolFeatWithTrim> feat(f.made.id(), TsDb::kForWrite);
            ASSERT_EQ(feat->displayDimensions(nullptr, c.pick, c.seen), Fw::eOk);
        }
        const std::vector<TsDbObjectId> dims = dimensionsOf();
        ASSERT_EQ(dims.size(), 1u) << "a second display replaces the first";
        {
            DbRef<TsDb2LineAngularDimension> angle(dims[0], TsDb::kForRead);
            ASSERT_TRUE(angle.isOpen());
            EXPECT_NEAR(angle->measurement() / kDegree, 2, 1e-6);
            EXPECT_EQ(angle->dimensionText(), "2%%d");
            EXPECT_TRUE(angle->xLine1Start().isEqualTo(c.pick));
            const TsGeVector3d leg1 = (angle->xLine1End() - c.pick).normal();
            const TsGeVector3d leg2 = (angle->xLine2End() - c.pick).normal();
            EXPECT_TRUE(leg2.isEqualTo(c.along)) << leg2.x << " " << leg2.y << " " << leg2.z;
            EXPECT_NEAR(leg1.dotProduct(c.towards), std::sin(2 * kDegree), 1e-9);
        }
        EXPECT_TRUE(DbUtil::isEntTempGraphic(dims[0]));
        {
            DbRef<TsFwVolFeatWithTrim> feat(f.made.id(), TsDb::kForWrite);
            feat->undisplayDimensions();
        }
        EXPECT_TRUE(dimensionsOf().empty());
    }
    DraftedCut rigid;
    ASSERT_EQ(rigid.make("0", TsFwSweepTraits::kParallel), Fw::eOk) << TsRnOutput::instance().text();
    DbRef<TsFwVolFeatWithTrim> feat(rigid.made.id(), TsDb::kForWrite);
    ASSERT_EQ(feat->displayDimensions(nullptr, TsGePoint3d(0, 0, 3), TsGeMatrix3d::kIdentity), Fw::eOk);
    EXPECT_TRUE(dimensionsOf().empty());
}

} // namespace
