// Work axes made from a face or an edge of a cut part: the centre line of the
// hole's cylinder, the line through a rim's centre along its planar
// neighbour's outward normal, the refused picks, and a polar schedule turning
// about such an axis.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/pattern/TsFwPolarInstSched.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumAxisCenter.h"
#include "feature/work/TsFwDatumAxisEllipticalFace.h"
#include "feature/work/TsFwDatumAxisTraits.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The 40 x 40 x 10 plate (z from -5 to 5) with a hole of radius 3 at (10, 5)
// cut through both ways from the sketch plane z = 0.
struct CutPlate : PartFixture, ::testing::Test {
    // The plate comes from PartFixture. The constructor draws the circle, makes a sketch from it,
    // cuts with that sketch and checks the volume, so each test starts from a freshly cut part.
    // The checks are EXPECTs, so a failed step is reported but the constructor runs on.
    CutPlate()
    {
        // gtest builds a new CutPlate for each test, while a function static is initialised once
        // per process, so the classes are registered a single time. The comma list runs left to
        // right, which puts tsrxBuildClassHierarchy after the desc() calls.
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwMidplaneThruExtrusion::desc(), TsFwExtrusionTraits::desc(),
             TsFwDatumAxisCenter::desc(), TsFwDatumAxisEllipticalFace::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            // The inner block ends the write reference to the application object before the sketch
            // and the cut are made.
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId circle;
        auto* c = new TsDbCircle(TsGePoint3d(10, 5, 0), TsGeVector3d(0, 0, 1), 3);
        ms->appendTsDbEntity(circle, c);
        // The circle and the model space are both closed before makeSketchFromCurves is handed the
        // circle's id, so neither is still held for write when the sketch is built.
        c->close();
        ms->close();
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves({circle}, sketch), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(sketch);
        traits.setTrimType(6);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        EXPECT_EQ(traits.setDepth("1"), Fw::eOk);
        EXPECT_EQ(traits.setDraftAngle("0"), Fw::eOk);
        DbRef<TsFwVolFeatWithTrim> cut;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, cut), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        // The plate is 40 x 40 x 10 = 16000 and the hole takes 9 pi x 10 = 90 pi. A cut going one
        // way from z = 0 would take 45 pi and fail here, so this also shows that the depth "1"
        // does not limit the cut.
        EXPECT_NEAR(volume(), 16000 - 90 * M_PI, 1e-6);
        TsRnOutput::instance().clear();
    }
    // The status starts as an error, so a withMgr that did not run the lambda would count as a
    // failed update.
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // Callers use the body in place and do not free it. The tests look faces and edges up again
    // for each use instead of keeping them across an update.
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    // A failed measurement gives -1, which no real volume can equal, so the comparison in the
    // constructor fails.
    double volume() const
    {
        mass_props m;
        return api_body_mass_pr(body(), m).ok() ? m.volume : -1;
    }
    // Gives the first match, or null. With cone_type that is the wall of the hole. With plane_type
    // it is whichever flat face the kernel lists first, so ask for it only where any flat face
    // will do.
    FACE* faceOfType(int type) const
    {
        for (ENTITY* e : body()->entities(GK_FACE))
            if (static_cast<FACE*>(e)->geometry()->equation().type() == type)
                return static_cast<FACE*>(e);
        return nullptr;
    }
    // The hole's rim at height z.
    EDGE* rimAt(double z) const
    {
        for (ENTITY* e : body()->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(e);
            // The order of the conditions matters: the null test guards equation(), and the type
            // test guards the cast to ellipse. A circular rim is stored as an ellipse, and its
            // centre height, 5 or -5 here, tells the two rims apart.
            if (edge->geometry() != nullptr && edge->geometry()->equation().type() == ellipse_type &&
                std::fabs(static_cast<const ellipse&>(edge->geometry()->equation()).centre.z() - z) < 1e-9)
                return edge;
        }
        return nullptr;
    }
    // Supplies an edge that has geometry but no centre, for the picks that must be refused.
    EDGE* straightEdge() const
    {
        for (ENTITY* e : body()->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(e);
            if (edge->geometry() != nullptr && edge->geometry()->equation().type() == straight_type)
                return edge;
        }
        return nullptr;
    }
    // Opening through the base class lets this read both kinds of axis. If the open or getAxis
    // fails, the test is marked failed and a default line is returned, so the caller's own checks
    // still run.
    straight axisOf(const TsDbObjectId& id) const
    {
        DbRef<TsFwDatumAxis> a(id, TsDb::kForRead);
        straight line;
        EXPECT_TRUE(a.isOpen() && a->getAxis(line));
        return line;
    }
};

// The line passes through (x, y, *) and runs along (0, 0, dz).
void expectVertical(const straight& line, double x, double y, double dz, const std::string& what)
{
    EXPECT_NEAR(line.direction.x(), 0, 1e-9) << what;
    EXPECT_NEAR(line.direction.y(), 0, 1e-9) << what;
    EXPECT_NEAR(line.direction.z(), dz, 1e-9) << what;
    // With the direction known to be vertical, x and y fix the line. The root's z is left
    // unchecked because any point along the axis describes the same line.
    EXPECT_NEAR(line.root_point.x(), x, 1e-9) << what;
    EXPECT_NEAR(line.root_point.y(), y, 1e-9) << what;
}

} // namespace

TEST_F(CutPlate, CentreLineOfTheHolesCylinderFollowsTheFace)
{
    FACE* hole = faceOfType(cone_type);
    ASSERT_NE(hole, nullptr);
    TsFwDatumAxisTraits traits(DbRef__TsFwPart(part), 0);
    traits.setFaceForAxis(hole);
    DbRef__TsFwDatumAxisCenter axis;
    ASSERT_EQ(TsFwDatumAxisCenter::make(axis, traits), Fw::eOk);
    const straight line = axisOf(axis.id());
    EXPECT_NEAR(std::fabs(line.direction.z()), 1, 1e-9); // the surface's own sense
    // Passing the line's own dz back in leaves its sign open and still checks x, y and the
    // position.
    expectVertical(line, 10, 5, line.direction.z(), "made");
    // The axis is one of the part's features and computes again from its id.
    ASSERT_EQ(features().back(), axis.id());
    // Nothing the axis depends on has changed, so it is queued by hand to have the update compute
    // it again. The expected dz below is the one read before, so the recomputed line must also
    // keep its sense.
    with<TsFwDatumAxisCenter>(axis.id(), [](TsFwDatumAxisCenter* a) { a->queueForUpdate(); });
    EXPECT_EQ(update(), Fw::eOk);
    expectVertical(axisOf(axis.id()), 10, 5, line.direction.z(), "recomputed");
}

TEST_F(CutPlate, RimAxesRunAlongTheOutwardNormalOfTheirPlanarFace)
{
    struct Case {
        double z;
        double dz; // the top face looks up, the bottom face down
    } const cases[] = {{5, 1}, {-5, -1}};
    for (const Case& c : cases) {
        EDGE* rim = rimAt(c.z);
        ASSERT_NE(rim, nullptr) << c.z;
        straight line;
        FACE* face = nullptr;
        ASSERT_EQ(TsFwDatumAxisEllipticalFace::getAxisFromEdge(rim, line, face), Fw::eOk);
        // A rim lies between the wall of the hole and a flat face. The call must hand back the
        // flat one, whose normal decides the sign of dz.
        EXPECT_EQ(face->geometry()->equation().type(), plane_type);
        expectVertical(line, 10, 5, c.dz, "line of rim at " + std::to_string(c.z));
        EXPECT_NEAR(line.root_point.z(), c.z, 1e-9);
        DbRef__TsFwDatumAxisEllipticalFace axis;
        ASSERT_EQ(TsFwDatumAxisEllipticalFace::make(axis, DbRef__TsFwPart(part), rim, 1, 1), Fw::eOk);
        expectVertical(axisOf(axis.id()), 10, 5, c.dz, "axis of rim at " + std::to_string(c.z));
    }
}

TEST_F(CutPlate, PicksWithoutAnAxisAreRefusedAndLeaveNothing)
{
    // Compared with the count at the end, this shows that a refused make adds no feature to the
    // part.
    const std::size_t before = features().size();
    TsFwDatumAxisTraits traits(DbRef__TsFwPart(part), 0);
    DbRef__TsFwDatumAxisCenter center;
    EXPECT_EQ(TsFwDatumAxisCenter::make(center, traits), Fw::eGenericError); // no face
    // The same traits object is used again, now with a face that has no centre line, so the two
    // refusals differ in the face alone.
    traits.setFaceForAxis(faceOfType(plane_type));
    EXPECT_EQ(TsFwDatumAxisCenter::make(center, traits), Fw::eGenericError);
    EXPECT_TRUE(center.isNull());
    straight line;
    FACE* face = nullptr;
    DbRef__TsFwDatumAxisEllipticalFace rimAxis;
    // The cast gives the list a single element type, since a bare nullptr beside an EDGE* would
    // not let it be deduced.
    for (EDGE* edge : {static_cast<EDGE*>(nullptr), straightEdge()}) {
        EXPECT_EQ(TsFwDatumAxisEllipticalFace::getAxisFromEdge(edge, line, face), Fw::eGenericError);
        EXPECT_EQ(TsFwDatumAxisEllipticalFace::make(rimAxis, DbRef__TsFwPart(part), edge, 1, 1), Fw::eGenericError);
    }
    // Neither refused call may write to the face it was passed, so the null set above must still
    // be there.
    EXPECT_EQ(face, nullptr);
    EXPECT_TRUE(rimAxis.isNull());
    EXPECT_EQ(features().size(), before);
}

TEST_F(CutPlate, PolarScheduleTurnsAboutAnAxisFromTheHoleOrItsRim)
{
    DbRef<TsFwParam> count, angle;
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ASSERT_EQ(TsFwParam::make(count, "count", p->paramScope(), "4"), Fw::eOk);
        ASSERT_EQ(TsFwParam::make(angle, "angle", p->paramScope(), "90"), Fw::eOk);
    }
    // The three schedules share the same count and angle parameters, so any difference between
    // them comes from the axis pick.
    TsFwPolarInstSched fromFace, fromEdge, refused;
    for (TsFwPolarInstSched* s : {&fromFace, &fromEdge, &refused}) {
        s->setParameters(count, angle);
        s->setFlagBitOn(TsFwPolarInstSched::kRotate);
    }
    DbRef<TsFwDatumAxis> madeFromFace, madeFromEdge, none;
    ASSERT_EQ(fromFace.setAxisFromFace(DbRef__TsFwPart(part), faceOfType(cone_type), madeFromFace), Fw::eOk);
    ASSERT_EQ(fromEdge.setAxisFromEdge(DbRef__TsFwPart(part), rimAt(5), madeFromEdge), Fw::eOk);
    EXPECT_EQ(fromEdge.rAxis().id(), madeFromEdge.id());
    // A quarter turn about the line through (10, 5) takes (20, 5) to (10, 15)
    // about +z; the face's axis may run either way.
    const double turn = axisOf(madeFromFace.id()).direction.z();
    for (auto [s, sign] : {std::pair{&fromFace, turn}, std::pair{&fromEdge, 1.0}}) {
        EXPECT_TRUE(s->isFlagBitOn(TsFwPolarInstSched::kAxisFromWorkAxis));
        TsGeMatrix3d m;
        // The point (20, 5, 1) lies (10, 0) from the axis. Instance 2 is one 90 degree step on,
        // which gives (0, 10) for sign 1 and (0, -10) for sign -1, so y is 15 or -5. Turning about
        // a vertical line leaves z at 1.
        ASSERT_EQ(s->getInstTransform(2, m), Fw::eOk);
        const TsGePoint3d to = m * TsGePoint3d(20, 5, 1);
        EXPECT_NEAR(to.x, 10, 1e-9);
        EXPECT_NEAR(to.y, 5 + 10 * sign, 1e-9);
        EXPECT_NEAR(to.z, 1, 1e-9);
    }
    EXPECT_EQ(refused.setAxisFromFace(DbRef__TsFwPart(part), faceOfType(plane_type), none), Fw::eGenericError);
    EXPECT_EQ(refused.setAxisFromEdge(DbRef__TsFwPart(part), straightEdge(), none), Fw::eGenericError);
    // A refused pick must not leave the schedule claiming a work axis, so the flag is checked as
    // well as the status.
    EXPECT_FALSE(refused.isFlagBitOn(TsFwPolarInstSched::kAxisFromWorkAxis));
    EXPECT_TRUE(none.isNull());
}

TEST_F(CutPlate, AxesFileTheirInputsAndLineAndRefuseADamagedLine)
{
    TsFwDatumAxisTraits traits(DbRef__TsFwPart(part), 0);
    traits.setFaceForAxis(faceOfType(cone_type));
    DbRef__TsFwDatumAxisCenter center;
    ASSERT_EQ(TsFwDatumAxisCenter::make(center, traits), Fw::eOk);
    DbRef__TsFwDatumAxisEllipticalFace rim;
    ASSERT_EQ(TsFwDatumAxisEllipticalFace::make(rim, DbRef__TsFwPart(part), rimAt(-5), 1, 1), Fw::eOk);
    // Writes the fields of a stored axis, copies the bytes into a second filer of the same kind
    // and reads them into a separate object. The base class reference lets one lambda serve both
    // axis classes, and the status returned is that of the read.
    const auto roundTrip = [&](const TsDbObjectId& id, TsFwDatumAxis& back, TsDb::FilerType kind, bool damage) {
        TsDbDwgFiler out(kind);
        {
            DbRef<TsFwDatumAxis> a(id, TsDb::kForRead);
            EXPECT_EQ(a->dwgOutFields(&out), Tsrn::eOk);
        }
        std::vector<std::uint8_t> bytes = out.buffer();
        // Eight bytes of 0xff make a double with all exponent bits set and a nonzero fraction,
        // which is a NaN. This relies on the direction being the last thing written, so a field
        // added after it would move the damage elsewhere.
        if (damage) // the direction's last coordinate becomes a NaN
            for (int i = 0; i < 8; ++i)
                bytes[bytes.size() - 8 + i] = 0xff;
        TsDbDwgFiler in(kind);
        in.setBuffer(bytes);
        return back.dwgInFields(&in);
    };
    // Both filer kinds must carry the whole state, so each check is made once for the file and
    // once for undo.
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsFwDatumAxisCenter c;
        ASSERT_EQ(roundTrip(center.id(), c, kind, false), Tsrn::eOk);
        DbRef<TsFwDatumAxisCenter> made(center.id(), TsDb::kForRead);
        EXPECT_EQ(c.surfaceId().id(), made->surfaceId().id());
        straight line;
        ASSERT_TRUE(c.getAxis(line));
        expectVertical(line, 10, 5, axisOf(center.id()).direction.z(), "centre read back");
        TsFwDatumAxisEllipticalFace e;
        ASSERT_EQ(roundTrip(rim.id(), e, kind, false), Tsrn::eOk);
        DbRef<TsFwDatumAxisEllipticalFace> madeRim(rim.id(), TsDb::kForRead);
        EXPECT_EQ(e.ellipseId().id(), madeRim->ellipseId().id());
        EXPECT_EQ(e.planeId().id(), madeRim->planeId().id());
        ASSERT_TRUE(e.getAxis(line));
        // The rim was picked at z = -5, where the flat face looks down, hence -1.
        expectVertical(line, 10, 5, -1, "rim read back");
        TsFwDatumAxisEllipticalFace damaged;
        EXPECT_NE(roundTrip(rim.id(), damaged, kind, true), Tsrn::eOk);
        // Besides reporting an error, the object must hold no usable line after the failed read.
        // Only the returned value counts, as line still has its contents from the good read.
        EXPECT_FALSE(damaged.getAxis(line));
    }
}
