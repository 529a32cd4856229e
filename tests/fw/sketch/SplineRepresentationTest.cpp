// Spline shapes kept by sketch spline records: fit points with end handles
// refitted through the points, NURBS definitions read and written as they
// stand, following a moved host, kernel curves and filing.
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwSplineRepresentation.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/GKRFitNURB.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

const std::vector<P> kFit = {P(0, 0, 0), P(4, 3, 0), P(8, 1, 0), P(12, 5, 0)};

// A host spline made through fit points with end tangents.
std::unique_ptr<TsDbSpline> fitHost()
{
    return std::make_unique<TsDbSpline>(kFit, V(1, 1, 0), V(1, -1, 0));
}

std::unique_ptr<TsDbSpline> nurbsHost()
{
    return std::make_unique<TsDbSpline>(3, true, false, false,
                                        std::vector<P>{P(0, 0, 2), P(2, 4, 2), P(6, 4, 2), P(8, 0, 2), P(10, 1, 2)},
                                        std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                        std::vector<double>{1, 2, 1, 1, 1});
}

TsGePoint3d hostPoint(const TsDbSpline& s, double t)
{
    return s.geCurve()->evalPoint(t);
}

// Largest distance of the second spline's samples from the first spline.
double deviation(const TsDbSpline& a, const TsDbSpline& b)
{
    double s0 = 0, s1 = 0, worst = 0;
    b.getStartParam(s0);
    b.getEndParam(s1);
    for (int i = 0; i <= 20; ++i) {
        const P p = hostPoint(b, s0 + (s1 - s0) * i / 20.0);
        P foot;
        a.getClosestPointTo(p, foot);
        worst = std::max(worst, foot.distanceTo(p));
    }
    return worst;
}

TsDbDwgFiler filed(const TsFwSplineRepresentation& rep, TsDb::FilerType kind)
{
    TsDbDwgFiler filer(kind);
    EXPECT_EQ(writeRepresentation(rep, &filer), Tsrn::eOk);
    filer.seek(0);
    return filer;
}

} // namespace

// A host with fit data gets a fit-point representation: handles outside the end
// fit points, curve from first to last fit point through the middle ones; written
// back it reproduces the host's shape, and a moved fit point reshapes the host.
TEST(SplineFitPoints, ReadFittedEvaluatedAndWrittenBack)
{
    auto host = fitHost();
    auto rep = makeRepresentationForHost(host.get());
    ASSERT_FALSE(rep->isControlPoint());
    const TsGeMatrix3d shift = TsGeMatrix3d::translation(V(1, 2, 0));
    ASSERT_EQ(rep->init(host.get(), shift), 1);
    ASSERT_EQ(rep->points().size(), kFit.size() + 2);
    EXPECT_EQ(rep->startPoint(), kFit.front() + V(1, 2, 0));
    EXPECT_EQ(rep->endPoint(), kFit.back() + V(1, 2, 0));
    // The handle is the end derivative over the number of spans.
    double s0 = 0;
    V d0;
    host->getStartParam(s0);
    host->getFirstDeriv(s0, d0);
    EXPECT_TRUE(rep->startTangent().isEqualTo(d0 / 3.0));
    EXPECT_GT(rep->endTangent().length(), 0.1);

    std::unique_ptr<curve> c(rep->makeCurve());
    ASSERT_TRUE(c);
    const interval range = c->param_range();
    const position a = c->eval_position(range.start_pt()), b = c->eval_position(range.end_pt());
    EXPECT_NEAR(P(a.x(), a.y(), a.z()).distanceTo(rep->startPoint()), 0, 1e-6);
    EXPECT_NEAR(P(b.x(), b.y(), b.z()).distanceTo(rep->endPoint()), 0, 1e-6);
    position foot;
    c->point_perp(position(5, 5, 0), foot);
    EXPECT_NEAR(P(foot.x(), foot.y(), 0).distanceTo(P(5, 5, 0)), 0, 1e-6);
    // Parameters approximate lengths: the range is at least the chord.
    EXPECT_GT(range.length(), rep->startPoint().distanceTo(rep->endPoint()));

    auto written = fitHost();
    ASSERT_EQ(rep->commit(written.get(), shift.inverse()), 1);
    EXPECT_FALSE(written->hasFitData());
    EXPECT_LT(deviation(*host, *written), 1e-6);

    rep->points()[2] = P(6, 8, 0); // fit point 1 moved, in sketch coordinates
    ASSERT_EQ(rep->commit(written.get(), shift.inverse()), 1);
    P foot2;
    written->getClosestPointTo(P(5, 6, 0), foot2);
    EXPECT_NEAR(foot2.distanceTo(P(5, 6, 0)), 0, 1e-6);
    EXPECT_EQ(hostPoint(*written, 0), kFit.front());
}

// Handles on their fit points give no tangent conditions; a repeated fit point
// is one condition, with or without a matrix; end fit points that coincide fit a
// closed curve whose ends meet with one tangent.
TEST(SplineFitPoints, FitConditionsFollowThePoints)
{
    TsFwFitPointRepresentation rep;
    TsGeNurbCurve3d fitted;
    rep.points() = {P(0, 0, 0), P(0, 0, 0), P(3, 4, 0), P(6, 0, 0), P(6, 0, 0)};
    ASSERT_TRUE(rep.fitNurbs(fitted));
    EXPECT_EQ(fitted.numControlPoints(), 3);
    EXPECT_TRUE(rep.startTangent().isZeroLength());
    EXPECT_TRUE(rep.endTangent().isZeroLength());

    rep.points() = {P(0, 0, 0), P(0, 0, 0), P(3, 4, 0), P(3, 4, 0), P(6, 0, 0), P(6, 0, 0)};
    const TsGeMatrix3d turn = TsGeMatrix3d::rotation(std::numbers::pi / 2, V(0, 0, 1));
    for (const TsGeMatrix3d* m : {static_cast<const TsGeMatrix3d*>(nullptr), &turn}) {
        ASSERT_TRUE(rep.fitNurbs(fitted, m));
        EXPECT_EQ(fitted.numControlPoints(), 3);
        EXPECT_EQ(fitted.evalPoint(fitted.endParam()), m ? P(0, 6, 0) : P(6, 0, 0));
    }

    rep.points() = {P(0, 0, 0), P(0, 0, 0), P(4, 0, 0), P(4, 4, 0), P(0, 4, 0), P(0, 0, 0), P(0, 0, 0)};
    ASSERT_TRUE(rep.fitNurbs(fitted));
    std::vector<V> d0, d1;
    EXPECT_EQ(fitted.evalPoint(fitted.startParam(), 1, d0), fitted.evalPoint(fitted.endParam(), 1, d1));
    EXPECT_TRUE(d0[0].isEqualTo(d1[0]));
    EXPECT_GT(d0[0].length(), 1.0);

    // Nothing to fit: one distinct point. No curve, the host keeps its shape.
    rep.points() = {P(1, 1, 0), P(1, 1, 0), P(1, 1, 0), P(1, 1, 0)};
    EXPECT_FALSE(rep.fitNurbs(fitted));
    EXPECT_EQ(rep.makeCurve(), nullptr);
    auto host = fitHost();
    EXPECT_EQ(rep.commit(host.get(), TsGeMatrix3d()), 1);
    EXPECT_TRUE(host->hasFitData());
    EXPECT_FALSE(rep.isConsistent(nurbsHost().get(), TsGeMatrix3d()));
}

// After the first reading the points follow the host only through a similarity:
// a host moved, turned about z and scaled moves them alike; a reshaped host does not.
TEST(SplineFitPoints, FollowsAHostMovedAsAWhole)
{
    auto host = fitHost();
    auto rep = makeRepresentationForHost(host.get());
    rep->init(host.get(), TsGeMatrix3d());
    rep->commit(host.get(), TsGeMatrix3d()); // the host now holds the fitted definition
    const std::vector<P> before = rep->points();
    EXPECT_TRUE(rep->isConsistent(host.get(), TsGeMatrix3d()));

    const TsGeMatrix3d s = TsGeMatrix3d::translation(V(5, -2, 0)) * TsGeMatrix3d::rotation(0.7, V(0, 0, 1)) *
                           TsGeMatrix3d::scaling(1.5, P(2, 2, 0));
    host->transformBy(s);
    ASSERT_EQ(rep->init(host.get(), TsGeMatrix3d()), 1);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(rep->points()[i], s * before[i]) << i;
    EXPECT_TRUE(rep->isConsistent(host.get(), TsGeMatrix3d()));

    const std::vector<P> followed = rep->points();
    P cp;
    host->getControlPointAt(2, cp);
    host->setControlPointAt(2, cp + V(0, 3, 0));
    ASSERT_EQ(rep->init(host.get(), TsGeMatrix3d()), 1);
    EXPECT_EQ(rep->points(), followed);
    // Consistency looks at the end control points only.
    EXPECT_TRUE(rep->isConsistent(host.get(), TsGeMatrix3d()));
    host->getControlPointAt(host->numControlPoints() - 1, cp);
    host->setControlPointAt(host->numControlPoints() - 1, cp + V(1, 0, 0));
    EXPECT_FALSE(rep->isConsistent(host.get(), TsGeMatrix3d()));

    // Reversed host: its end control points match the ends in the other order.
    auto reversed = fitHost();
    rep->commit(reversed.get(), TsGeMatrix3d());
    reversed->reverseCurve();
    EXPECT_TRUE(rep->isConsistent(reversed.get(), TsGeMatrix3d()));
    // A host with fit data again is never consistent.
    EXPECT_FALSE(rep->isConsistent(fitHost().get(), TsGeMatrix3d()));
}

// The entity made from fit points drops the handles that sit on their fit points.
TEST(SplineFitPoints, EntityThroughThePointsWithoutDuplicates)
{
    TsFwFitPointRepresentation rep;
    rep.points() = {P(0, 0, 0), P(0, 0, 0), P(3, 4, 0), P(6, 0, 0), P(6, 0, 0)};
    std::unique_ptr<TsFwSpline> e(rep.makeEntity());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->numFitPoints(), 3);
    std::vector<P> grips;
    EXPECT_TRUE(rep.getManipulatorPoints(grips, TsGeMatrix3d::translation(V(0, 0, 1))));
    ASSERT_EQ(grips.size(), 5u);
    EXPECT_EQ(grips[2], P(3, 4, 1));
}

// A host without fit data is kept as its NURBS definition, flattened onto the
// sketch plane, and written back through the writing matrix.
TEST(SplineControlPoints, ReadWrittenBackAndEvaluated)
{
    auto host = nurbsHost();
    auto rep = makeRepresentationForHost(host.get());
    ASSERT_TRUE(rep->isControlPoint());
    const TsGeMatrix3d toSketch = TsGeMatrix3d::translation(V(-1, 0, 0));
    ASSERT_EQ(rep->init(host.get(), toSketch), 1);
    EXPECT_EQ(rep->startPoint(), P(-1, 0, 0));
    EXPECT_EQ(rep->endPoint(), P(9, 1, 0));
    EXPECT_TRUE(rep->startTangent().isZeroLength());
    std::vector<P> grips;
    EXPECT_FALSE(rep->getManipulatorPoints(grips, TsGeMatrix3d()));

    std::unique_ptr<curve> c(rep->makeCurve());
    ASSERT_TRUE(c);
    const position mid = c->eval_position(0.5);
    const P expected = toSketch * hostPoint(*host, 0.5);
    EXPECT_NEAR(P(mid.x(), mid.y(), 0).distanceTo(P(expected.x, expected.y, 0)), 0, 1e-9);

    rep->points()[1] = P(1, 6, 0);
    auto out = nurbsHost();
    ASSERT_EQ(rep->commit(out.get(), toSketch.inverse()), 1);
    P cp;
    out->getControlPointAt(1, cp);
    EXPECT_EQ(cp, P(2, 6, 0));
    EXPECT_DOUBLE_EQ(out->weightAt(1), 2.0);
    EXPECT_TRUE(rep->isConsistent(out.get(), TsGeMatrix3d()));
    EXPECT_FALSE(rep->isConsistent(fitHost().get(), TsGeMatrix3d()));

    std::unique_ptr<TsFwSpline> e(rep->makeEntity());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->numControlPoints(), 5);
}

// Definitions the kernel cannot take (too few points for the degree, knots repeated
// beyond the degree, a zero weight) make no curve and leave the host as it was.
TEST(SplineControlPoints, UnusableDefinitionsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<P> pts;
        std::vector<double> knots, weights;
    };
    const std::vector<Case> cases = {
        {"too few points", {P(0, 0, 0), P(1, 1, 0)}, {0, 0, 0, 0, 1, 1}, {}},
        {"knot repeated beyond the degree", {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 1, 0), P(4, 0, 0)},
         {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1}, {}},
        {"zero weight", {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 1, 0)}, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TsDbDwgFiler filer(TsDb::kFileFiler);

        filer.writeInt32(static_cast<std::int32_t>(k.pts.size()));
        for (const P& p : k.pts)
            filer.writePoint3d(p);
        filer.writeInt32(static_cast<std::int32_t>(k.knots.size()));
        for (double d : k.knots)
            filer.writeDouble(d);
        filer.writeInt32(static_cast<std::int32_t>(k.weights.size()));
        for (double d : k.weights)
            filer.writeDouble(d);
        filer.writeInt32(3);
        filer.writeUInt8(k.weights.empty() ? 0 : 1);
        filer.writeUInt8(0);
        filer.writeUInt8(0);
        filer.writeDouble(0);
        filer.writeDouble(0);
        filer.seek(0);
        TsFwControlPointRepresentation rep;
        ASSERT_EQ(rep.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(rep.makeCurve(), nullptr);
        auto host = nurbsHost();
        EXPECT_EQ(rep.commit(host.get(), TsGeMatrix3d()), 0);
        EXPECT_EQ(host->numControlPoints(), 5);
        EXPECT_EQ(rep.makeEntity(), nullptr);
    }
}

// Both kinds file for the drawing and for undo and read back equal; other filers
// carry nothing; damaged records leave an error and the representation as it was.
TEST(SplineRepresentationFiling, RoundTripAndDamagedRecords)
{
    auto fitSource = fitHost();
    auto nurbsSource = nurbsHost();
    std::vector<std::unique_ptr<TsFwSplineRepresentation>> reps;
    reps.push_back(makeRepresentationForHost(fitSource.get()));
    reps.push_back(makeRepresentationForHost(nurbsSource.get()));
    reps[0]->init(fitSource.get(), TsGeMatrix3d());
    reps[1]->init(nurbsSource.get(), TsGeMatrix3d());
    for (const auto& rep : reps) {
        SCOPED_TRACE(rep->isControlPoint() ? "control points" : "fit points");
        for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
            TsDbDwgFiler filer = filed(*rep, kind);
            auto back = readRepresentation(&filer);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->isControlPoint(), rep->isControlPoint());
            EXPECT_TRUE(back->isEqual(*rep));
            EXPECT_TRUE(filer.atEnd());
        }
        TsDbDwgFiler copyFiler = filed(*rep, TsDb::kCopyFiler);
        EXPECT_EQ(copyFiler.size(), 0u);
        EXPECT_EQ(readRepresentation(&copyFiler), nullptr);

        auto clone = cloneRepresentation(*rep);
        EXPECT_TRUE(clone->isEqual(*rep));
        clone->points()[1] += V(0, 1e-3, 0);
        EXPECT_FALSE(clone->isEqual(*rep));
        clone->copyFrom(*rep);
        EXPECT_TRUE(clone->isEqual(*rep));
        EXPECT_FALSE(makeRepresentationOfKind(!rep->isControlPoint())->isEqual(*rep));
    }
    // The control-point flags file as bytes: rational, periodic, closed.
    {
        TsDbDwgFiler filer = filed(*reps[1], TsDb::kFileFiler);
        const auto& bytes = filer.buffer();
        const std::size_t flags = bytes.size() - 2 * sizeof(double) - 3;
        EXPECT_EQ(bytes[flags], 1);     // rational
        EXPECT_EQ(bytes[flags + 1], 0); // periodic
        EXPECT_EQ(bytes[flags + 2], 0); // closed
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Damage {
        const char* what;
        bool controlPoint;
        std::function<void(TsDbDwgFiler&)> write;
    };
    const std::vector<Damage> damages = {
        {"negative count", false, [](TsDbDwgFiler& f) { f.writeInt32(-3); }},
        {"huge count", true, [](TsDbDwgFiler& f) { f.writeInt32(1 << 30); }},
        {"point not finite", false, [&](TsDbDwgFiler& f) { f.writeInt32(1); f.writePoint3d(P(nan, 0, 0)); }},
        {"short record", true, [](TsDbDwgFiler& f) { f.writeInt32(2); f.writePoint3d(P(0, 0, 0)); }},
        {"degree zero", true, [](TsDbDwgFiler& f) {
             f.writeInt32(0); f.writeInt32(0); f.writeInt32(0); f.writeInt32(0);
             f.writeUInt8(0); f.writeUInt8(0); f.writeUInt8(0); f.writeDouble(0); f.writeDouble(0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        auto& rep = reps[d.controlPoint ? 1 : 0];
        auto before = cloneRepresentation(*rep);
        TsDbDwgFiler filer(TsDb::kFileFiler);
        d.write(filer);
        filer.seek(0);
        EXPECT_NE(rep->dwgInFields(&filer), Tsrn::eOk);
        EXPECT_TRUE(rep->isEqual(*before));
    }
}

// The fitter takes end derivatives with their length and refuses what it cannot fit.
TEST(SplineFitter, EndDerivativesAndRefusals)
{
    GKRSplineConstraintList c;
    c.push_back(std::make_unique<GKRSplineThroughConstraint>(P(0, 0, 0), 0));
    c.push_back(std::make_unique<GKRSplineThroughConstraint>(P(10, 0, 0), 1));
    c.push_back(std::make_unique<GKRSplineTangentConstraint>(V(0, 30, 0), 0));
    TsGeNurbCurve3d out;
    std::vector<double> params;
    ASSERT_EQ(GKRFitNURB(c, out, params, false, true, TsGeContext::gTol, 0), TsMe::eOk);
    std::vector<V> d;
    out.evalPoint(0.0, 1, d);
    EXPECT_TRUE(d[0].isEqualTo(V(0, 30, 0)));
    EXPECT_EQ(params, (std::vector<double>{0.0, 1.0}));

    c.push_back(std::make_unique<GKRSplineTangentConstraint>(V(1, 0, 0), 5));
    EXPECT_EQ(GKRFitNURB(c, out, params, false, true, TsGeContext::gTol, 0), TsMe::eFail);
    c.pop_back();
    EXPECT_EQ(GKRFitNURB(c, out, params, false, true, TsGeContext::gTol, 1), TsMe::eNotSupported);
    c.push_back(std::make_unique<GKRSplineThroughConstraint>(P(std::nan(""), 0, 0), 2));
    EXPECT_EQ(GKRFitNURB(c, out, params, false, true, TsGeContext::gTol, 0), TsMe::eFail);
}
