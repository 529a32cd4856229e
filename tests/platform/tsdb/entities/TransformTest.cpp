/*
 * Checks transformBy against the matrix itself: what an entity reports after the call must equal
 * the matrix applied to what it reported before. The first test compares grip points over one
 * sample of each of twelve entity classes, the second the measured value and text position of
 * seven dimension classes. Both matrices are rigid, so lengths and angles must survive. The
 * entities are changed in place, so the old values have to be read before transformBy is called.
 */
#include <tsdb/entities/TsDbEntities.h>

#include "EntityTestSupport.h"

#include <memory>
#include <numbers>

using namespace EntityTest;

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<std::unique_ptr<TsDbEntity>> everyKind()
{
    std::vector<std::unique_ptr<TsDbEntity>> v;
    v.emplace_back(new TsDbLine(TsGePoint3d(1, 2, 3), TsGePoint3d(4, 5, 6)));
    // The normal (0, 1, 1) is tilted and not of unit length, so the arc lies outside the XY plane.
    v.emplace_back(new TsDbArc(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 1, 1), 2.0, 0.5, 4.0));
    v.emplace_back(new TsDbCircle(TsGePoint3d(-1, 0, 2), TsGeVector3d(1, 0, 0), 3.5));
    v.emplace_back(new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(3, 1, 0), 0.4, 0.2, 5.0));
    v.emplace_back(new TsDbSpline(std::vector<TsGePoint3d>{{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, 2, 1}}));
    v.emplace_back(new TsDbPoint(TsGePoint3d(7, 8, 9)));
    // Built through a plain pointer because the vertices go in first; the vector owns it from
    // emplace_back on.
    auto* lw = new TsDbPolyline;
    lw->addVertexAt(0, TsGePoint2d(0, 0), 0.5);
    lw->addVertexAt(1, TsGePoint2d(4, 0));
    lw->addVertexAt(2, TsGePoint2d(4, 3));
    v.emplace_back(lw);
    v.emplace_back(new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1.0));
    v.emplace_back(new TsDb3dPolyline(TsDb::k3dSimplePoly, {{0, 0, 0}, {1, 2, 3}}));
    v.emplace_back(new TsDbText(TsGePoint3d(0, -5, 0), "Note", TsDbObjectId(), 0.5, 0.3));
    auto* mtext = new TsDbMText;
    mtext->setLocation(TsGePoint3d(2, -5, 1));
    mtext->setContents("Text");
    v.emplace_back(mtext);
    auto* leader = new TsDbLeader;
    leader->appendVertex(TsGePoint3d(0, 0, 0));
    leader->appendVertex(TsGePoint3d(1, 1, 0));
    v.emplace_back(leader);
    return v;
}

TEST(TransformBy, GripsOfEveryKindFollowARigidMotion)
{
    // The right factor acts first: a point is turned about an oblique axis through (1, 0, 0), then
    // shifted by (3, -1, 2).
    const TsGeMatrix3d m = TsGeMatrix3d::translation({3, -1, 2}) * TsGeMatrix3d::rotation(0.8, TsGeVector3d(1, 2, 3), TsGePoint3d(1, 0, 0));
    for (auto& e : everyKind()) {
        SCOPED_TRACE(e->isA()->name());
        std::vector<TsGePoint3d> before, after;
        ASSERT_EQ(e->getGripPoints(before), Tsrn::eOk);
        // An entity without grips would pass the loops below with nothing compared.
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(e->transformBy(m), Tsrn::eOk);
        ASSERT_EQ(e->getGripPoints(after), Tsrn::eOk);
        // Equal sizes are needed before the loops index one list by the other's length.
        ASSERT_EQ(after.size(), before.size());
        if (auto* c = TsDbCircle::cast(e.get())) {
            // Quadrant grips sit on the plane's own axes (the arbitrary-axis rule), which a
            // rotation of the plane does not carry along: check the centre and the circle.
            expectNear(after[0], m * before[0], 1e-9);
            // Starts at 1 because grip 0 is the centre, which is at distance 0 from itself and not
            // at the radius.
            for (std::size_t i = 1; i < after.size(); ++i)
                EXPECT_NEAR(after[i].distanceTo(c->center()), c->radius(), 1e-9);
            continue;
        }
        for (std::size_t i = 0; i < before.size(); ++i)
            expectNear(after[i], m * before[i], 1e-9);
    }
}

TEST(TransformBy, DimensionsKeepTheirMeasureUnderRigidMotion)
{
    // Here the shift acts first: (1, 1, 0) goes to (2, 2, 0), which is the centre of the rotation,
    // and stays there.
    const TsGeMatrix3d m = TsGeMatrix3d::rotation(kPi / 3, TsGeVector3d(0, 0, 1), TsGePoint3d(2, 2, 0)) *
                           TsGeMatrix3d::translation({1, 1, 0});
    std::vector<std::unique_ptr<TsDbDimension>> dims;
    // The measured points are 5 apart (3, 4, 5 triangle), a length no rigid motion alters.
    dims.emplace_back(new TsDbAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 2, 0)));
    // Measures along its own direction, so that direction has to turn together with the points for
    // the value to hold.
    dims.emplace_back(new TsDbRotatedDimension(0.3, TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(0, 6, 0)));
    dims.emplace_back(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0), 1.0));
    dims.emplace_back(new TsDbDiametricDimension(TsGePoint3d(2, 0, 0), TsGePoint3d(-2, 0, 0), 0.5));
    dims.emplace_back(new TsDb2LineAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 0, 0),
                                                    TsGePoint3d(0, 1, 0), TsGePoint3d(1, 1, 0)));
    dims.emplace_back(new TsDb3PointAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0),
                                                     TsGePoint3d(1, 1, 0)));
    // An ordinate is a coordinate counted from an origin along an axis, so it holds only if origin
    // and axis move with the points.
    auto* ordinate = new TsDbOrdinateDimension(true, TsGePoint3d(3, 4, 0), TsGePoint3d(3, 6, 0));
    dims.emplace_back(ordinate);
    for (auto& d : dims) {
        SCOPED_TRACE(d->isA()->name());
        const double value = d->measurement();
        const TsGePoint3d text = d->textPosition();
        ASSERT_EQ(d->transformBy(m), Tsrn::eOk);
        EXPECT_NEAR(d->measurement(), value, 1e-9);
        expectNear(d->textPosition(), m * text, 1e-9);
    }
}

} // namespace
