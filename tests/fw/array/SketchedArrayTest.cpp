// Feature arrays of features made from a sketch: each instance of a sketched
// through cut is cut where its instance puts it, so that a cut that ends at a
// different thickness, or one that would cut nothing at the base place, cuts
// its own material.
#include "PatternPlate.h"

#include "depid/FwArrayInstance.h"
#include "feature/FwFeatureIdQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/pattern/FwArrayAnchor.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/FwArrayInput.h"

#include <gkr/box.h>
#include <qit/CI_Command.h>
#include <qit/CToolTip.h>
#include <tsrn/TsRnInput.h>
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <map>
#include <functional>

namespace {

struct SketchedArray : PatternPlate, ::testing::Test {
    Fw::Status rectangular(const TsDbObjectId& base, const char* rows, const char* rowSpacing, const char* columns,
                           const char* columnSpacing, TsDbObjectId& made)
    {
        FwRectArrayInput values;
        values.numRows = CI_Str(rows);
        values.rowSpacing = CI_Str(rowSpacing);
        values.numColumns = CI_Str(columns);
        values.columnSpacing = CI_Str(columnSpacing);
        TsFwFeatureTsMeDbRefArray group;
        group.append(DbRef__TsFwFeature(base));
        const DbRef<TsFwDatumOrientedPlane> on(sketchPlaneOf(base));
        return TsFwRectangularFeatArray::make(DbRef__TsFwPart(part), group, on, values, made);
    }
    static bool identity(const TsGeMatrix3d& m) { return m == TsGeMatrix3d(); }
};

// The plate is 100 x 60 x 10 with a hole of radius 5 through at (10, 10).
TEST_F(SketchedArray, EachInstanceOfASketchedThroughCutCutsAtItsOwnPlace)
{
    ASSERT_NEAR(volume(), kPlate - kHole, 1e-6);
    TsDbObjectId made;
    ASSERT_EQ(rectangular(hole, "2", "20", "3", "20", made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk) << output();
    // Six holes at x = 10, 30, 50 and y = 10, 30.
    EXPECT_NEAR(volume(), kPlate - 6 * kHole, 1e-6);

    // The copy reads the cut's sketch from outside the array, moved by each
    // instance; after the compute nothing keeps an instance: the sketch and its
    // plane report where they were sketched, the module-wide transform is the
    // identity.
    TsFwFeatureTsMeDbRefArray sketches;
    {
        DbRef<TsFwFeature> f(hole, TsDb::kForRead);
        ASSERT_EQ(f->getConsumedSketch(sketches), Fw::eOk);
        ASSERT_EQ(sketches.length(), 1);
    }
    const auto* array = TsFwFeatureArray::cast(tsmePeekObject(made));
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(array->rsetPrimaryInputs().contains(sketches[0].id()) ||
                array->rsetSecondaryInputs().contains(sketches[0].id()));
    for (const TsDbObjectId id : {sketches[0].id(), sketchPlaneOf(hole)}) {
        const auto* n = TsFwDepNode::cast(tsmePeekObject(id));
        ASSERT_NE(n, nullptr);
        EXPECT_FALSE(n->hasPatternTransform());
        EXPECT_TRUE(identity(n->matPatternTransform()));
    }
    TsGeMatrix3d left;
    FwDepId::copyArrayInstanceTransform(left);
    EXPECT_TRUE(identity(left));

    // Each instance's hole walls name it: the picked instance is found on them.
    std::map<long, int> walls;
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        for (ENTITY* e = faces.first(); e; e = faces.next()) {
            auto* f = static_cast<FACE*>(e);
            DbRef__TsFwFeature copy;
            long instance = -1;
            if (getArrayInstance(DbRef__TsFwFeature(made), f, copy, instance) == 0)
                continue;
            int row = 0, column = 0;
            TsFwRectangularFeatArray::rowCol(static_cast<std::uint32_t>(instance), row, column);
            // Within the square about the instance's circle of radius 5.
            const box b = get_face_box(f);
            const double cx = 10 + 20 * column, cy = 10 + 20 * row;
            EXPECT_TRUE(b.low().x() > cx - 5 - 1e-6 && b.high().x() < cx + 5 + 1e-6 && b.low().y() > cy - 5 - 1e-6 &&
                        b.high().y() < cy + 5 + 1e-6)
                << std::hex << instance;
            ++walls[instance];
            // Named under the array alone: the sketch the copy reads holds no
            // feature of it, so the picker offers the array first.
            TsFwFeatureIdTsMeValArray ids;
            collectEntityFeatureIds(f->geometry(), ids);
            for (int k = 0; k < ids.length(); ++k)
                for (const TsFwParentFeatureId* l = ids[k].parentFeatures().start(); l != nullptr; l = l->next())
                    EXPECT_TRUE(l->isArrayParent() && l->feature().id() == made) << std::hex << instance;
        }
    }
    EXPECT_EQ(walls.size(), 5u);
    for (const long n : {0x10000L, 0x1L, 0x10001L, 0x2L, 0x10002L})
        EXPECT_GE(walls[n], 1) << std::hex << n;
}

// A cut through a part whose right half is raised to 20 by a 50 x 60 block: the
// instances on the block cut twice the depth of those on the plate alone.
TEST_F(SketchedArray, ThroughCutsOfInstancesEndWhereTheirOwnMaterialEnds)
{
    const TsGePoint3d c[] = {{50, 0, 0}, {100, 0, 0}, {100, 60, 0}, {50, 60, 0}};
    std::vector<TsDbObjectId> rect;
    for (int k = 0; k < 4; ++k)
        rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
    ASSERT_FALSE(extrude(rect, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kJoin, "20").isNull());
    const TsDbObjectId cut = circle(10, 30, 5);
    ASSERT_FALSE(cut.isNull());
    ASSERT_NEAR(volume(), kPlate + 30000 - 2 * kHole, 1e-6);
    TsDbObjectId made;
    ASSERT_EQ(rectangular(cut, "1", "10", "4", "25", made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk) << output();
    // The plate's own hole at (10, 10) and the array's at x = 10, 35 through 10;
    // those at x = 60, 85 through 20.
    EXPECT_NEAR(volume(), 90000 - 25 * M_PI * (10 + 10 + 10 + 20 + 20), 1e-6);
}

// The sketch plane keeps the instance a feature array gives it, and with flag
// 0x400 the plane and a profile read the module-wide instance instead; the
// profile's placement follows either.
TEST_F(SketchedArray, SketchPlaneAndProfileReportTheirGeometryMovedByTheInstance)
{
    TsFwFeatureTsMeDbRefArray sketches;
    {
        DbRef<TsFwFeature> f(hole, TsDb::kForRead);
        ASSERT_EQ(f->getConsumedSketch(sketches), Fw::eOk);
        ASSERT_EQ(sketches.length(), 1);
    }
    const TsDbObjectId profile = sketches[0].id();
    const TsDbObjectId plane = sketchPlaneOf(hole);
    const auto at = [&](double& x, double& y) {
        const auto* p = TsFwProfile2d::cast(tsmePeekObject(profile));
        TsGeMatrix3d m;
        if (p == nullptr || p->placement(m) != Fw::eOk)
            return false;
        const TsGePoint3d o = TsGePoint3d(0, 0, 0).transformBy(m);
        x = o.x;
        y = o.y;
        return true;
    };
    double x0 = 0, y0 = 0;
    ASSERT_TRUE(at(x0, y0));
    TsGeMatrix3d moved;
    moved.setToTranslation(TsGeVector3d(20, 30, 0));
    TsGeMatrix3d other;
    other.setToTranslation(TsGeVector3d(-7, 0, 0));
    const auto setGiven = [&](const TsGeMatrix3d& m) {
        TsMeWriteAccess access(plane);
        TsFwDepNode::cast(access.object())->setPatternTransform(m);
    };
    const auto setFlag = [&](const TsDbObjectId& id, bool on) {
        TsMeWriteAccess access(id);
        auto* n = TsFwDepNode::cast(access.object());
        on ? n->setPatternTransformFlag() : n->clearPatternTransformFlag();
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        double dx, dy;
    };
    const std::vector<Case> cases = {
        {"given to the plane", [&] { setGiven(moved); }, 20, 30},
        {"given back the identity", [&] { setGiven(TsGeMatrix3d()); }, 0, 0},
        {"flag on the plane: the module-wide instance, not the given one",
         [&] {
             setGiven(other);
             setFlag(plane, true);
             FwDepId::publishArrayInstance(moved, false);
         },
         20, 30},
        {"flag on the profile", [&] {
             setGiven(TsGeMatrix3d());
             setFlag(plane, false);
             setFlag(profile, true);
         },
         20, 30},
        {"flag off, module-wide reset", [&] {
             setFlag(profile, false);
             FwDepId::resetArrayInstance();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        c.set();
        double x = 0, y = 0;
        ASSERT_TRUE(at(x, y)) << c.what;
        EXPECT_NEAR(x - x0, c.dx, 1e-9) << c.what;
        EXPECT_NEAR(y - y0, c.dy, 1e-9) << c.what;
    }
    FwDepId::resetArrayInstance();
}

} // namespace

namespace {

// The dimensions of an array of the sketched cut stand at the centre of its
// circle (the sketch has no line), carried into model space by the sketch's
// placement; a polar array about that very centre refuses it.
TEST_F(SketchedArray, TheDimensionsAnchorAtTheBaseSketchsCircleCentreNeverOnAPolarCentre)
{
    TsDbObjectId made;
    ASSERT_EQ(rectangular(hole, "1", "20", "2", "20", made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk) << output();
    TsFwFeatureTsMeDbRefArray sketches;
    {
        DbRef<TsFwFeature> f(hole, TsDb::kForRead);
        ASSERT_EQ(f->getConsumedSketch(sketches), Fw::eOk);
        ASSERT_EQ(sketches.length(), 1);
    }
    const DbRef<TsFwConstrainedSketch> sketch(sketches[0].id());
    const auto* array = TsFwFeatureArray::cast(tsmePeekObject(made));
    DbRef<TsFwConstrainedPoint> point;
    ASSERT_EQ(FwArrayAnchor::findArrayReferencePoint(array, sketch, point), Fw::eOk);
    const position at = FwArrayAnchor::arrayAnchorPosition(array, DbRef<TsFwFeature>(hole), position(-7, -7, -7));
    EXPECT_NEAR(at.x(), 10, 1e-9);
    EXPECT_NEAR(at.y(), 10, 1e-9);
    // No base feature: the default point stands.
    const position none = FwArrayAnchor::arrayAnchorPosition(array, DbRef<TsFwFeature>(), position(1, 2, 3));
    EXPECT_TRUE(none.x() == 1 && none.y() == 2 && none.z() == 3);

    // A polar array turning about the circle's centre: its only point lies on the centre.
    TsDbObjectId axis;
    {
        auto* a = new TsFwDatumAxisAbs(DbRef__TsFwPart(part), straight(position(10, 10, 0), unit_vector(0, 0, 1)), 0, 0);
        db->addTsDbObject(axis, a);
        a->close();
    }
    TsFwPolarFeatArray polar;
    polar.SetPolarArrayParam(DbRef<TsFwParam>(), TsFwPolarFeatArray::kFullCircle, DbRef<TsFwParam>(),
                             DbRef<TsFwWorkPointSketch>(), DbRef<TsFwDatumAxis>(axis), true,
                             DbRef<TsFwWorkPointSketch>(), DbRef<TsFwDatumOrientedPlane>(sketchPlaneOf(hole)));
    DbRef<TsFwConstrainedPoint> refused;
    EXPECT_EQ(FwArrayAnchor::findArrayReferencePoint(&polar, sketch, refused), Fw::eGenericError);
    EXPECT_TRUE(refused.isNull());
}

TEST(ArrayDirection, FlipTogglesTheArrowUntilAcceptedAndCancelLeavesWithoutAnAnswer)
{
    TsRnInput::instance().clear();
    for (const char* answer : {"Flip", "F", "Flip", ""})
        TsRnInput::instance().push(answer);
    int flipped = -1;
    EXPECT_EQ(toggle_direction(vector(1, 0, 0), position(0, 0, 0), flipped, nullptr), 5100);
    EXPECT_EQ(flipped, 1);
    TsRnInput::instance().clear();
    TsRnInput::instance().push("Flip");
    EXPECT_EQ(toggle_direction(vector(0, 0, 1), position(0, 0, 0), flipped, "unused"), -5002);
    EXPECT_EQ(CI_Cursor::current(), 0); // the cursor went with the prompt
}

} // namespace
