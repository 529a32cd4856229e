// Faces of pattern instances as later features and the pickers see them: a work
// plane standing on a face of one instance follows that instance when the
// spacing changes, and a pick of an instance's face names the pattern.
#include "PatternPlate.h"

#include "feature/FwAddFeature.h"
#include "feature/TsFwPickNestedFeature.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "feature/TsFwPickPrimitiveFeature.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/TsImFeatureDisplay.h"
#include "feature/TsImPattnFeature.h"
#include "feature/work/TsFwDatumPlaneOffset.h"

#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/TsMeWriteAccess.h>

#include <functional>

namespace {

// The plate with a 10 x 10 pocket cut through at x 10..20, y 30..40 besides its
// hole, the pocket patterned in one row of three columns 30 apart.
struct PocketPattern : PatternPlate {
    TsDbObjectId pocket;

    PocketPattern()
    {
        const TsGePoint3d c[] = {{10, 30, 0}, {20, 30, 0}, {20, 40, 0}, {10, 40, 0}};
        std::vector<TsDbObjectId> square;
        for (int k = 0; k < 4; ++k)
            square.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        pocket = extrude(square, TsFwVolFeatWithTrim::kThrough, TsFwVolumeFeat::kCut, "1");
    }
    TsDbObjectId sketchPlaneOfPocket() const
    {
        TsFwFeatureTsMeDbRefArray sketches;
        DbRef<TsFwFeature> f(pocket, TsDb::kForRead);
        if (!f.isOpen() || f->getConsumedSketch(sketches) != Fw::eOk || sketches.length() == 0)
            return TsDbObjectId();
        DbRef<TsFwFeature> s(sketches[0].id(), TsDb::kForRead);
        const auto* sketch = s.isOpen() ? TsFwSketchFeat::cast(s.get()) : nullptr;
        return sketch != nullptr ? sketch->sketchPlane() : TsDbObjectId();
    }
    Fw::Status makeRow(const char* spacing)
    {
        TsFwPatternTraits traits(DbRef__TsFwPart(part), 0, false);
        if (Fw::Status st = traits.addFeature(DbRef<TsFwConstructionFeat>(pocket)); st != Fw::eOk)
            return st;
        auto* rect = dynamic_cast<TsFwRectangularInstSchedTraits*>(traits.scheduleTraits());
        if (rect == nullptr)
            return Fw::eGenericError;
        rect->setSketchPlane(DbRef<TsFwDatumOrientedPlane>(sketchPlaneOfPocket()));
        rect->setNumRows("1");
        rect->setNumColumns("3");
        rect->setRowSpacing("30");
        rect->setColumnSpacing(spacing);
        DbRef<TsFwPatternFeat> made;
        if (Fw::Status st = TsFwPatternFeat::make(traits, made); st != Fw::eOk)
            return st;
        pattern = made.id();
        return update();
    }
    // Runs fn on the pattern's traits as an edit gets them and applies them.
    Fw::Status editTraits(const std::function<void(TsFwRectangularInstSchedTraits&)>& fn)
    {
        {
            TsMeWriteAccess access(pattern);
            auto* p = TsFwPatternFeat::cast(access.object());
            if (p == nullptr)
                return Fw::eGenericError;
            TsFwPatternTraits traits(p->part(), 1, true);
            if (Fw::Status st = p->getTraits(traits, 0); st != Fw::eOk)
                return st;
            auto* rect = dynamic_cast<TsFwRectangularInstSchedTraits*>(traits.scheduleTraits());
            if (rect == nullptr)
                return Fw::eGenericError;
            fn(*rect);
            if (Fw::Status st = p->applyTraits(traits, false); st != Fw::eOk)
                return st;
        }
        return update();
    }
    Fw::Status setColumnSpacing(const char* spacing)
    {
        return editTraits([&](TsFwRectangularInstSchedTraits& r) { r.setColumnSpacing(spacing); });
    }
    // A work plane standing on the face.
    TsDbObjectId planeOn(FACE* face)
    {
        const TsDbObjectId wp =
            addFeature(db, DbRef<TsFwDepMgr>(mgr), new TsFwDatumPlaneOffset(DbRef__TsFwPart(part), 2, 1, 1));
        DbRef<TsFwDatumPlaneOffset> p(wp, TsDb::kForWrite);
        EXPECT_TRUE(p.isOpen() && p->setBaseFace(face) == Fw::eOk);
        return wp;
    }
    // The wall of the part's body in the plane x = at (the pocket's sides).
    FACE* wallAt(double at) const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_FACE)) {
            auto* face = static_cast<FACE*>(e);
            const box b = face->bound();
            if (face->geometry()->equation().type() == plane_type && std::fabs(b.low().x() - at) < 1e-9 &&
                std::fabs(b.high().x() - at) < 1e-9 && b.low().y() > 29)
                return face;
        }
        return nullptr;
    }
    static std::uint32_t instanceOf(FACE* face)
    {
        TsDbObjectId of;
        std::uint32_t id = TsMeInstanceSchedule::NullInstId;
        return face != nullptr && TsFwPatternFeat::instanceOfFace(face, of, id) ? id : TsMeInstanceSchedule::NullInstId;
    }
    plane planeOf(const TsDbObjectId& id) const
    {
        DbRef<TsFwDatumPlane> p(id, TsDb::kForRead);
        plane out;
        EXPECT_TRUE(p.isOpen() && p->getPlane(out));
        return out;
    }
};

// 60000 less the hole and three 10 x 10 x 10 pockets.
constexpr double kWithPockets = kPlate - kHole - 3 * 1000.0;

} // namespace

// The work plane names the wall of the third instance; moving the columns from
// 30 to 25 apart moves that wall from x 80 to 70 and the plane with it, and a
// sketch on the plane follows.
TEST(PatternInstanceFace, AWorkPlaneOnAnInstancesFaceFollowsTheSpacing)
{
    PocketPattern f;
    ASSERT_EQ(f.makeRow("30"), Fw::eOk) << f.output();
    ASSERT_NEAR(f.volume(), kWithPockets, 1e-6);
    FACE* wall = f.wallAt(80);
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(PocketPattern::instanceOf(wall), TsMeInstanceSchedule::makeInstId(1, 3));

    const TsDbObjectId wp = f.planeOn(wall);
    ASSERT_FALSE(wp.isNull());
    ASSERT_EQ(f.update(), Fw::eOk) << f.output();
    // The wall faces into the pocket (-x): 2 along it is x 78.
    EXPECT_NEAR(f.planeOf(wp).root_point.x(), 78, 1e-9);
    EXPECT_NEAR(f.planeOf(wp).normal.x(), -1, 1e-12);

    ASSERT_EQ(f.setColumnSpacing("25"), Fw::eOk) << f.output();
    EXPECT_NEAR(f.volume(), kWithPockets, 1e-6);
    ASSERT_NE(f.wallAt(70), nullptr);
    EXPECT_EQ(f.wallAt(80), nullptr);
    EXPECT_NEAR(f.planeOf(wp).root_point.x(), 68, 1e-9) << "the plane stays on the third instance's wall";
    EXPECT_NEAR(f.planeOf(wp).normal.x(), -1, 1e-12);

    // Back to 30: the plane goes back too.
    ASSERT_EQ(f.setColumnSpacing("30"), Fw::eOk) << f.output();
    EXPECT_NEAR(f.planeOf(wp).root_point.x(), 78, 1e-9);
}

// Faces of two instances are one candidate for the owner and primitive pickers:
// the pattern, without a prompt. The nested picker offers the pattern for an
// instance's face (the pattern is its outermost level), and the pocket itself
// for a face of the first instance, which is the pocket's own.
TEST(PatternInstanceFace, PickersNameThePatternForAnInstancesFace)
{
    PocketPattern f;
    ASSERT_EQ(f.makeRow("30"), Fw::eOk) << f.output();
    FACE* second = f.wallAt(50);
    FACE* third = f.wallAt(80);
    FACE* seed = f.wallAt(20);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(seed, nullptr);
    ASSERT_EQ(PocketPattern::instanceOf(seed), TsMeInstanceSchedule::NullInstId);
    const TsFwPartInstance instance{DbRef<TsFwPart>(f.part)};
    // No answers queued: a prompt would be cancelled, so every pick below is made without one.
    TsRnInput::instance().clear();

    ENTITY_LIST two;
    two.add(second);
    two.add(third);
    TsFwPickOwnerFeature owner;
    ASSERT_EQ(owner.toggleFeatures(ENTITY_LIST(), two, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(owner.pickedFeature().id(), f.pattern);
    TsFwPickPrimitiveFeature primitive;
    ASSERT_EQ(primitive.toggleFeatures(ENTITY_LIST(), two, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(primitive.pickedFeature().ownerFeature().id(), f.pattern);
    EXPECT_EQ(primitive.pickedId().arrayInstance(), TsMeInstanceSchedule::makeInstId(1, 2)) << "the first one met";

    ENTITY_LIST one;
    one.add(third);
    TsFwPickNestedFeature nested;
    ASSERT_EQ(nested.toggleFeatures(ENTITY_LIST(), one, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(nested.level(), 0);
    EXPECT_EQ(nested.pickedFeature().id(), f.pattern);

    ENTITY_LIST own;
    own.add(seed);
    TsFwPickNestedFeature onSeed;
    ASSERT_EQ(onSeed.toggleFeatures(ENTITY_LIST(), own, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(onSeed.pickedFeature().id(), f.pocket);
}

// Suppressing the third instance suppresses the work plane on its wall, and not
// the one on the second instance's wall.
TEST(PatternInstanceFace, SuppressingAnInstanceSuppressesWhatStandsOnItsFaces)
{
    PocketPattern f;
    ASSERT_EQ(f.makeRow("30"), Fw::eOk) << f.output();
    const TsDbObjectId onSecond = f.planeOn(f.wallAt(50));
    const TsDbObjectId onThird = f.planeOn(f.wallAt(80));
    ASSERT_EQ(f.update(), Fw::eOk) << f.output();
    const auto suppressed = [](const TsDbObjectId& id) {
        const auto* n = TsFwDepNode::cast(tsmePeekObject(id));
        return n != nullptr && n->isSuppressed();
    };
    ASSERT_FALSE(suppressed(onThird));
    // As the pattern's edit does: the traits applied, then what stands on the
    // suppressed instance suppressed, before the update.
    {
        TsMeWriteAccess access(f.pattern);
        auto* p = TsFwPatternFeat::cast(access.object());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->suppressInstanceDependentFeatures(), Fw::eOk) << "no instance suppressed yet";
        EXPECT_FALSE(suppressed(onThird));
        TsFwPatternTraits traits(p->part(), 1, true);
        ASSERT_EQ(p->getTraits(traits, 0), Fw::eOk);
        ASSERT_EQ(traits.scheduleTraits()->suppressInst(TsMeInstanceSchedule::makeInstId(1, 3)), Fw::eOk);
        ASSERT_EQ(p->applyTraits(traits, false), Fw::eOk);
        ASSERT_EQ(p->suppressInstanceDependentFeatures(), Fw::eOk);
    }
    ASSERT_EQ(f.update(), Fw::eOk) << f.output();
    EXPECT_NEAR(f.volume(), kWithPockets + 1000.0, 1e-6) << "two pockets";
    EXPECT_TRUE(suppressed(onThird));
    EXPECT_FALSE(suppressed(onSecond));
    EXPECT_NEAR(f.planeOf(onSecond).root_point.x(), 48, 1e-9);
}

// The edit's instance images: one wire image of the pocket per instance, each
// moved by its instance's place (and the view's transform), coloured by its
// suppression; without the suppressed ones when asked.
TEST(PatternInstanceFace, TheTraitsShowAnImageOfEachInstanceInItsPlace)
{
    PocketPattern f;
    ASSERT_EQ(f.makeRow("30"), Fw::eOk) << f.output();
    TsMeWriteAccess access(f.pattern);
    auto* p = TsFwPatternFeat::cast(access.object());
    ASSERT_NE(p, nullptr);
    TsFwPatternTraits traits(p->part(), 1, true);
    ASSERT_EQ(p->getTraits(traits, 0), Fw::eOk);
    ASSERT_EQ(traits.scheduleTraits()->suppressInst(TsMeInstanceSchedule::makeInstId(1, 2)), Fw::eOk);
    // The first point of the first polyline of an image.
    const auto firstPoint = [](const TsImPattnFeature& image) {
        TsImFeatureDisplay* d = nullptr;
        EXPECT_EQ(tsdbOpenObject(d, image.displayId(), TsDb::kForRead), Tsrn::eOk);
        TsGePoint3d at(1e9, 1e9, 1e9);
        if (d != nullptr && d->polylines() != nullptr && !d->polylines()->empty() && !d->polylines()->front()->empty())
            at = d->polylines()->front()->front();
        if (d != nullptr)
            d->close();
        return at;
    };

    std::vector<std::unique_ptr<TsImPattnFeature>> images;
    const TsGeMatrix3d up = TsGeMatrix3d::translation(TsGeVector3d(0, 0, 5));
    ASSERT_EQ(traits.getDisplay(images, true, up, false), Fw::eOk);
    ASSERT_EQ(images.size(), 3u);
    const TsGePoint3d first = firstPoint(*images[0]);
    ASSERT_LT(first.x, 1e8) << "the image has a wire";
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(images[k]->instanceId(), TsMeInstanceSchedule::makeInstId(1, int(k) + 1));
        EXPECT_EQ(images[k]->isSuppressed(), k == 1);
        const TsGePoint3d at = firstPoint(*images[k]);
        EXPECT_NEAR(at.x - first.x, 30.0 * double(k), 1e-9);
        EXPECT_NEAR(at.y, first.y, 1e-9);
    }
    // The view's transform moves them all: the same wire 5 higher than without it.
    std::vector<std::unique_ptr<TsImPattnFeature>> flat;
    ASSERT_EQ(traits.getDisplay(flat, false, TsGeMatrix3d(), false), Fw::eOk);
    ASSERT_EQ(flat.size(), 2u) << "the suppressed instance left out";
    EXPECT_EQ(flat[1]->instanceId(), TsMeInstanceSchedule::makeInstId(1, 3));
    EXPECT_NEAR(first.z - firstPoint(*flat[0]).z, 5.0, 1e-9);
}
