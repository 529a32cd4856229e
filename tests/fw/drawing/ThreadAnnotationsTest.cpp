// Thread annotations of drawing views on a real tapped plate: the end view's thread
// circle by the drafting standard, the side view's thread lines traced through the
// body, their upkeep across updates, the faults' rows, the angular ranges and the
// records of the registry, and the filing of the annotations.
#include "../hole/HoleTestSupport.h"

#include "ScopedExtension.h"

#include "drawing/TsFwDrawAppXProtocol.h"
#include "drawing/annotations/FwViewThreads.h"
#include "drawing/annotations/TsFwTapHoleDisp.h"
#include "drawing/annotations/ThreadViewRegistry.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/hole/FeaturePointSource.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/KlvxExternalThreadTraits.h"
#include "feature/hole/TsFwThreadDisplay.h"

#include <kd/TsKdBrokenView.h>
#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSchema.h>
#include <kd/TsKdViewDictionary.h>
#include <kd/TsKdViews.h>
#include <kd/TsRfGeom.h>
#include <kd/VPClipper.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <kd/TsKdSection.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The 100 x 50 x 20 plate with a blind M10 hole at (25, 25) from its top: drilled
// 8.5 and 15 deep with a flat bottom, tapped 12 deep (not the full depth).
struct ThreadPlate : HolePlate {
    // The tapped hole the constructor installs, kept so that a test can change its parameters,
    // erase it or build feature ids on it.
    TsDbObjectId hole;
    TsFwDrawAppXProtocol protocol;
    // Declared after protocol on purpose: members are destroyed in reverse order, so the class
    // gets its former extension back while protocol still exists. Swapped, the class would for a
    // moment point to a destroyed protocol. It is also in place before the constructor's body
    // runs, so the views a test makes later find it.
    ScopedExtension scoped{TsFwPart::desc(), TsKdDrawAppXProtocol::desc(), &protocol};

    // Sizes are strings because the hole's parameters take them so. tapped 0 gives the same hole
    // without a thread, with the major diameter and tap depth still filled in. wide and length
    // only size the plate; the hole stays at (25, 25), so both must leave room for it.
    explicit ThreadPlate(const char* tapDepth = "12", int tapped = 1, double wide = 100, double length = 50)
        : HolePlate(wide, length)
    {
        // The drafting standard is shared by the whole process and some tests switch it. It is
        // reset here against what ran before and again in the destructor, so that neither the
        // order of the tests nor an early return from one matters.
        TsKdStandard::resetStandards();
        HoleSizes s;
        s.dia = "8.5";
        s.depth = "15";
        s.pointAngle = "180";
        s.majorDia = "10";
        s.tapDepth = tapDepth;
        const DbRef<TsFwWorkPointSketch> wp(workPoint(25, 25));
        hole = install(new TsFwHoleFeat(DbRef__TsFwPart(part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, wp, 1,
                                        sizes(s), tapped, 0));
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow. The same goes for the helpers below that return a value.
        EXPECT_EQ(update(), Fw::eOk);
    }
    ~ThreadPlate() { TsKdStandard::resetStandards(); }
    // The view's centre stands at sheet (200, 150) with the middle of the plate on it. In the top
    // view at scale 1 the hole, 25 to the left of the plate's middle at x 50, is therefore at
    // sheet (175, 150). The positions used in the broken view test rest on this.
    TsDbObjectId view(const TsGeVector3d& dir, double scale = 1)
    {
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, part, dir, scale, {200, 150, 0}, db->paperSpaceId(), {}, v, why), TsMe::eOk)
            << why;
        return v;
    }
    // Changes to the model or to a view's flags reach the annotations only through this update, so
    // tests call it after closing what they had open for write.
    void refresh(const TsDbObjectId& v)
    {
        std::string why;
        EXPECT_EQ(tskdUpdateView(v, why), TsMe::eOk) << why;
    }
    // Finds circle and line annotations alike, since both kinds are asked for by their common
    // class. It is static and needs no plate, so the shaft's tests use it too.
    static std::vector<TsDbObjectId> threads(const TsDbObjectId& v)
    {
        return tskdGetAllAnnotations(v, TsFwTapHoleDisp::desc());
    }
    // The depth is dropped because the annotations draw flat on the sheet: the z left over from
    // the view's projection would spoil a comparison with a circle's centre.
    TsGePoint3d onPaper(const TsDbObjectId& v, const TsGePoint3d& p) const
    {
        DbRef<TsKdDwgView> view(v, TsDb::kForRead);
        TsGePoint3d q = view->modelToPaper(p);
        q.z = 0;
        return q;
    }
};

// The visible entities of an annotation.
std::vector<TsDbObjectId> shown(const TsDbObjectId& annotation)
{
    // Keeps the order of the annotation's list, which the tests rely on: in a side view the thread
    // lines come first and the end line last. Slots emptied by an erased entity hold a null id, do
    // not open and are passed over, as are entities blanked by visibility. An annotation that
    // cannot be opened gives an empty list.
    std::vector<TsDbObjectId> out;
    DbRef<TsFwTapHoleDisp> a(annotation, TsDb::kForRead);
    if (!a.isOpen())
        return out;
    for (const TsDbObjectId& id : a->entities()) {
        DbRef<TsDbEntity> e(id, TsDb::kForRead);
        if (e.isOpen() && !e->isErased() && e->visibility() == TsDb::kVisible)
            out.push_back(id);
    }
    return out;
}

double lineLength(const TsDbObjectId& id)
{
    // -1 for anything that is not a line: no expected length is negative, so an arc or an erased
    // entity fails the comparison instead of matching by chance.
    DbRef<TsDbLine> l(id, TsDb::kForRead);
    return l.isOpen() ? l->startPoint().distanceTo(l->endPoint()) : -1;
}

} // namespace

TEST(ThreadViews, TheEndViewDrawsTheThreadCircleByTheDraftingStandard)
{
    ThreadPlate g;
    // Half scale, so that a radius that forgot the scale shows: the major diameter 10 gives 10 / 2
    // x 0.5 = 2.5 on the sheet.
    const TsDbObjectId top = g.view({0, 0, -1}, 0.5);
    ASSERT_EQ(ThreadPlate::threads(top).size(), 1u);
    const TsDbObjectId a = ThreadPlate::threads(top)[0];
    EXPECT_NE(TsFwTapHoleCircDisp::cast(DbRef<TsDbObject>(a, TsDb::kForRead).get()), nullptr);
    {
        const std::vector<TsDbObjectId> e = shown(a);
        ASSERT_EQ(e.size(), 1u);
        DbRef<TsDbCircle> c(e[0], TsDb::kForRead);
        ASSERT_TRUE(c.isOpen()) << "ANSI: a full circle";
        EXPECT_NEAR(c->radius(), 2.5, 1e-9);
        EXPECT_TRUE(c->center().isEqualTo(g.onPaper(top, {25, 25, 20})));
        EXPECT_NE(c->linetype(), kThreadHiddenLinetype) << "seen through the hole's rim: visible";
    }
    // Another standard: an open arc from 260 to 190 degrees whose radius follows the
    // thickness rule, (8.5 + 2) x 0.5 x 0.5 once the thickness takes it past 10.
    TsKdStandard::setStandard("ISO");
    // The first row has no thickness: 8.5 + 0 stays below the major diameter 10, so the radius
    // remains 10 x 0.5 x 0.5 = 2.5. The second has 8.5 + 2 = 10.5, which is past 10 and gives
    // 2.625.
    for (const auto& [thickness, radius] : {std::pair{0.0, 2.5}, std::pair{2.0, 2.625}}) {
        KlvxThreadLineStd std;
        std.Thickness = thickness;
        ASSERT_TRUE(TsKdStandard::setThreadStandard(std));
        g.refresh(top);
        // Still one annotation after the change of standard: the update replaces the circle by an
        // arc and must not leave the circle visible beside it, which the count of shown entities
        // checks.
        ASSERT_EQ(ThreadPlate::threads(top).size(), 1u);
        const std::vector<TsDbObjectId> e = shown(ThreadPlate::threads(top)[0]);
        ASSERT_EQ(e.size(), 1u) << thickness;
        DbRef<TsDbArc> arc(e[0], TsDb::kForRead);
        ASSERT_TRUE(arc.isOpen()) << thickness;
        EXPECT_NEAR(arc->radius(), radius, 1e-9);
        EXPECT_NEAR(arc->startAngle(), 260 * kPi / 180, 1e-9);
        // Counterclockwise from 260 through 360 to 190 the arc sweeps 290 degrees, leaving a gap
        // of 70 between 190 and 260. Exchanged angles would draw just the gap.
        EXPECT_NEAR(arc->endAngle(), 190 * kPi / 180, 1e-9);
    }
    KlvxThreadLineStd bad;
    // A thickness that is not a number has to be refused at the door, as it would pass into the
    // radius computed from it.
    bad.Thickness = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(TsKdStandard::setThreadStandard(bad));
}

TEST(ThreadViews, TheSideViewTracesTwoHiddenLinesCutAtTheThreadEndAndOneEndLine)
{
    ThreadPlate g;
    const TsDbObjectId front = g.view({0, 1, 0});
    ASSERT_EQ(ThreadPlate::threads(front).size(), 1u);
    const TsDbObjectId a = ThreadPlate::threads(front)[0];
    std::vector<TsDbObjectId> e = shown(a);
    ASSERT_EQ(e.size(), 3u);
    // The tap depth 12 is shorter than the drilled wall of 15, so the lines end at the thread's
    // end and not at the bottom of the hole.
    EXPECT_NEAR(lineLength(e[0]), 12, 1e-6);
    EXPECT_NEAR(lineLength(e[1]), 12, 1e-6);
    EXPECT_NEAR(lineLength(e[2]), 10, 1e-6) << "the end line across the major diameter";
    for (const TsDbObjectId& id : e)
        EXPECT_EQ(DbRef<TsDbEntity>(id, TsDb::kForRead)->linetype(), kThreadHiddenLinetype);
    {
        DbRef<TsFwTapHoleLineDisp> l(a, TsDb::kForRead);
        EXPECT_EQ(l->firstLineCount(), 1);
        EXPECT_EQ(l->hiddenBits(), 3);
        // The length of the drilled wall, not of the thread: it is the upper limit for the lines
        // when the tap depth is larger, as tried below.
        EXPECT_NEAR(l->threadFaceLength(), 15, 1e-6);
    }
    // The drawing got the hidden thread linetype with its first hidden line.
    {
        DbRef<TsDbLinetypeTable> table(g.db->linetypeTableId(), TsDb::kForRead);
        EXPECT_TRUE(table->has(kThreadHiddenLinetype));
    }
    // Longer than the face: the face's length (15) caps the lines.
    {
        // Reading the hole is enough to find its parameter; only the parameter itself is opened
        // for write. Both are closed at the end of the block, before the model update that works
        // with the new depth.
        DbRef<TsFwHoleFeat> h(g.hole, TsDb::kForRead);
        DbRef<TsFwParam> depth(h->rTapDepth().id(), TsDb::kForWrite);
        ASSERT_EQ(depth->setNewValue("30", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    g.refresh(front);
    ASSERT_EQ(ThreadPlate::threads(front).size(), 1u);
    EXPECT_EQ(ThreadPlate::threads(front)[0], a) << "the annotation is reused";
    e = shown(a);
    // Only the two thread lines are pinned here. The thread now runs to the bottom of the hole,
    // and the test leaves open whether an end line is still drawn there.
    ASSERT_GE(e.size(), 2u);
    EXPECT_NEAR(lineLength(e[0]), 15, 1e-6);
    EXPECT_NEAR(lineLength(e[1]), 15, 1e-6);
}

TEST(ThreadViews, UntappedHolesGiveNothingAndThreadsOffOrAHoleGoneEraseTheAnnotation)
{
    {
        // The hole carries the same major diameter and tap depth as a tapped one, so it is the
        // tapped flag alone that has to keep the thread away, both end-on and from the side.
        ThreadPlate plain("12", 0);
        EXPECT_TRUE(ThreadPlate::threads(plain.view({0, 0, -1})).empty());
        EXPECT_TRUE(ThreadPlate::threads(plain.view({0, 1, 0})).empty());
    }
    ThreadPlate g;
    const TsDbObjectId top = g.view({0, 0, -1});
    ASSERT_EQ(ThreadPlate::threads(top).size(), 1u);
    const TsDbObjectId a = ThreadPlate::threads(top)[0];
    TsDbObjectId circle = DbRef<TsFwTapHoleDisp>(a, TsDb::kForRead)->entities().at(0);
    // The person erases the circle: the reactor empties its slot; the update makes it again.
    {
        DbRef<TsDbEntity> c(circle, TsDb::kForWrite);
        c->erase();
    }
    // The slot stays in the list with a null id and is not removed, so the list keeps its length
    // and the next update can fill the same place with a new entity.
    EXPECT_TRUE(DbRef<TsFwTapHoleDisp>(a, TsDb::kForRead)->entities().at(0).isNull());
    g.refresh(top);
    ASSERT_EQ(shown(a).size(), 1u);
    EXPECT_NE(shown(a)[0], circle);
    // Threads off: erased with their entities.
    circle = shown(a)[0];
    {
        // The flag alone draws or erases nothing; the refresh after the block acts on it. The
        // circle's id was taken before, because once the annotation is gone its entities can no
        // longer be asked for through it.
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        v->setThreadDisplay(false);
    }
    g.refresh(top);
    EXPECT_TRUE(ThreadPlate::threads(top).empty());
    EXPECT_TRUE(circle.isErased());
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        v->setThreadDisplay(true);
    }
    g.refresh(top);
    ASSERT_EQ(ThreadPlate::threads(top).size(), 1u);
    // The hole erased: the thread is no longer seen and its annotation goes.
    {
        DbRef<TsDbObject> h(g.hole, TsDb::kForWrite);
        h->erase();
    }
    // The model is updated first so that the body no longer has the hole's faces; the view then
    // finds no thread to keep the annotation for.
    ASSERT_EQ(g.update(), Fw::eOk);
    g.refresh(top);
    EXPECT_TRUE(ThreadPlate::threads(top).empty());
}

// Once the drawing is open, an annotation drops its empty slots and watches its entities
// again; one of a drawing whose drawing manager kept no visible flag takes it from its
// entities unless it is suppressed; one left with no entity goes.
TEST(ThreadViews, ARestoredAnnotationWatchesItsEntitiesAndTakesOlderVisibilityFromThem)
{
    ThreadPlate g;
    const TsDbObjectId top = g.view({0, 0, -1});
    ASSERT_EQ(ThreadPlate::threads(top).size(), 1u);
    const TsDbObjectId a = ThreadPlate::threads(top)[0];
    const TsDbObjectId circle = DbRef<TsFwTapHoleDisp>(a, TsDb::kForRead)->entities().at(0);
    std::vector<TsDbObjectId> reactors;
    {
        DbRef<TsDbEntity> c(circle, TsDb::kForWrite);
        // Exactly one reactor, so its id can be kept and looked for again after the restore. The
        // circle is made invisible at the same time, which lets the later steps tell the
        // annotation's own flag from one taken from the entity.
        reactors = c->persistentReactors();
        ASSERT_EQ(reactors.size(), 1u);
        // Read from a drawing that lost the tie, and drawn invisible.
        ASSERT_EQ(c->removePersistentReactor(reactors[0]), Tsrn::eOk);
        ASSERT_EQ(c->setVisibility(TsDb::kInvisible), Tsrn::eOk);
    }
    // Runs the restore with the given suppression and returns the visible flag it leaves. The
    // suppression is lifted again before the annotation closes, so that each call starts alike;
    // the flag itself carries over from one call to the next, which makes the order of the calls
    // below matter.
    auto restore = [&](bool suppressed) {
        DbRef<TsFwTapHoleDisp> d(a, TsDb::kForWrite);
        d->hideSuppress(suppressed);
        d->postRestore();
        const bool visible = d->isVisible();
        d->hideSuppress(false);
        return visible;
    };
    ASSERT_EQ(tskdSchemaVersion(g.db), kTskdSchemaVersion);
    EXPECT_TRUE(restore(false)) << "a current drawing keeps the annotation's own flag";
    EXPECT_TRUE(DbRef<TsDbEntity>(circle, TsDb::kForRead)->hasPersistentReactor(reactors[0]));

    {
        // The views dictionary read back as a drawing manager of schema 40 filed it.
        DbRef<TsKdViewsDictionary> views(tskdFindViewsDictionary(g.db), TsDb::kForWrite);
        // Only the base dictionary's fields are written, by the qualified call, and the number 40
        // goes where the class would file its own schema version. Reading the whole back through
        // the class then leaves the open drawing with the older version.
        TsDbDwgFiler f(TsDb::kFileFiler, g.db);
        ASSERT_EQ(views->TsDbDictionary::dwgOutFields(&f), Tsrn::eOk);
        f.writeInt32(40);
        f.seek(0);
        ASSERT_EQ(views->dwgInFields(&f), Tsrn::eOk);
    }
    ASSERT_EQ(tskdSchemaVersion(g.db), 40);
    // This has to come before the unsuppressed call: the flag is still true from the start while
    // the circle is invisible, so a restore that took the entity's visibility would show. The next
    // call does take it and turns the flag false.
    EXPECT_TRUE(restore(true)) << "suppressed: the flag is left alone";
    EXPECT_FALSE(restore(false));
    {
        DbRef<TsDbEntity> c(circle, TsDb::kForWrite);
        ASSERT_EQ(c->setVisibility(TsDb::kVisible), Tsrn::eOk);
    }
    EXPECT_TRUE(restore(false));

    // The circle erased empties its slot; the restore drops the slot and, with nothing
    // left, the annotation.
    {
        DbRef<TsDbEntity> c(circle, TsDb::kForWrite);
        c->erase();
    }
    ASSERT_TRUE(DbRef<TsFwTapHoleDisp>(a, TsDb::kForRead)->entities().at(0).isNull());
    // The result is of no interest here. The erasure is checked by the id after the call has
    // closed the annotation.
    restore(false);
    EXPECT_TRUE(a.isErased());
}

TEST(ThreadViews, ThreadSizesThatAreNoUsableNumbersDrawNothingAndKeepTheView)
{
    // Both strings are proper numbers, so they get past parsing: 0 leaves no length to draw, and
    // 1e300 is finite but far beyond any length a drawing can hold. Neither may stop the view from
    // being made.
    for (const char* depth : {"0", "1e300"}) {
        SCOPED_TRACE(depth);
        ThreadPlate g(depth);
        TsRnOutput::instance().clear();
        const TsDbObjectId front = g.view({0, 1, 0});
        EXPECT_TRUE(ThreadPlate::threads(front).empty());
        DbRef<TsKdDwgView> v(front, TsDb::kForRead);
        ASSERT_TRUE(v.isOpen());
        std::vector<TsKdViewEntity*> curves;
        v->getDisplay()->getViewEntities(curves);
        EXPECT_FALSE(curves.empty()) << "the view itself is drawn";
    }
}

TEST(ThreadViews, TheFirstLinesCountIsWhatLineOnePlacedInAReusedLongerList)
{
    ThreadPlate g;
    const TsDbObjectId front = g.view({0, 1, 0});
    ASSERT_EQ(ThreadPlate::threads(front).size(), 1u);
    const TsDbObjectId a = ThreadPlate::threads(front)[0];
    // A longer list than this update needs (an older update's lines).
    {
        DbRef<TsFwTapHoleLineDisp> l(a, TsDb::kForWrite);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(l->addThreadEntity(new TsDbLine({0, 0, 0}, {1, 0, 0}), true));
    }
    g.refresh(front);
    DbRef<TsFwTapHoleLineDisp> l(a, TsDb::kForRead);
    EXPECT_EQ(l->entities().size(), 6u);
    EXPECT_EQ(l->firstLineCount(), 1) << "not the list's length when line 1 was done";
    EXPECT_EQ(shown(a).size(), 3u) << "the extra lines are hidden";
}

TEST(ThreadViews, BlankingFollowsTheSplitAndTheHiddenBits)
{
    ThreadPlate g;
    const TsDbObjectId front = g.view({0, 1, 0});
    const TsDbObjectId a = ThreadPlate::threads(front).at(0);
    // Held open for write during the whole test, so that the state can be set and the blanking
    // repeated without an update in between to compute the state anew. The result is read from
    // each entity and not from the annotation.
    DbRef<TsFwTapHoleLineDisp> l(a, TsDb::kForWrite);
    ASSERT_EQ(l->entities().size(), 3u);
    const auto visibleAt = [&](std::size_t i) {
        return DbRef<TsDbEntity>(l->entities()[i], TsDb::kForRead)->visibility() == TsDb::kVisible;
    };
    l->setLineState(2, 2);
    l->blankHiddenLines(true);
    EXPECT_TRUE(visibleAt(0));
    EXPECT_TRUE(visibleAt(1));
    EXPECT_FALSE(visibleAt(2));
    l->setLineState(-1, 2);
    l->blankHiddenLines(true);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(visibleAt(i)) << i;
    l->blankHiddenLines(false);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(visibleAt(i)) << i;
}

TEST(ThreadViews, ACircleTheViewportCutsShowsItsVisibleArcsOverAFullRange)
{
    ThreadPlate g;
    const TsDbObjectId top = g.view({0, 0, -1});
    const TsGePoint3d c = g.onPaper(top, {25, 25, 20});
    // A second annotation beside the one the view made itself, so that compute can be called
    // directly with ranges of the test's choice. It stays open after it is added to the view and
    // is closed at the end of the test.
    auto* a = new TsFwTapHoleCircDisp(top, TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(g.hole), 0),
                                      {g.part}, false);
    TsDbObjectId id;
    ASSERT_EQ(tskdAddAnnotation(top, a, id), Tsrn::eOk);
    // A viewport whose right edge runs through the circle's centre.
    VPClipper::Viewport vp;
    // 100 to the left, above and below leaves ample room around a circle of radius 5, so the right
    // edge through the centre is the only one that cuts.
    vp.x0 = c.x - 100, vp.y0 = c.y - 100, vp.x1 = c.x, vp.y1 = c.y + 100;
    // The viewports are set for the clipper as a whole and not for this view, so they have to be
    // cleared with terminate once the circle is computed.
    VPClipper::setViewports({vp});
    {
        FwObjectRead<TsFwHoleFeat> h(g.hole);
        // Made from the pointer of the open hole, and declared after it, so it is gone before the
        // hole is closed.
        const std::unique_ptr<FeaturePointSource> s = makeFeaturePointSource(h.operator->());
        // An empty range from 0 to 0 stands for the whole circle just as 0 to 2 pi does: both
        // leave the same half. The first pass starts without entities and makes one; the second
        // has to reuse that slot.
        for (const double range : {0.0, 2 * kPi}) {
            const double r[2] = {0, range};
            std::size_t before = a->entities().size();
            a->compute(*s, TsGeMatrix3d(), r);
            ASSERT_GT(a->entities().size(), 0u) << range;
            EXPECT_EQ(a->entities().size(), before == 0 ? 1u : before) << "the slot is reused";
        }
    }
    VPClipper::terminate();
    DbRef<TsDbArc> arc(a->entities()[0], TsDb::kForRead);
    ASSERT_TRUE(arc.isOpen()) << "the left half as an arc";
    EXPECT_NEAR(arc->radius(), 5, 1e-9);
    // The end angle may be smaller than the start angle, and fmod keeps the sign of its first
    // argument. Adding 4 pi makes it positive first: a difference of -pi becomes 3 pi, and the
    // remainder after 2 pi is pi, half a circle.
    EXPECT_NEAR(std::fmod(arc->endAngle() - arc->startAngle() + 4 * kPi, 2 * kPi), kPi, 1e-6);
    a->close();
}

// A broken view moves thread curves with their sub-views, as it moves centre marks.
// Top view at 200,150 (scale 1): the hole stands at sheet 175,150; taking out sheet
// x 190 to 220 (gap 10) leaves it in the left piece, moved with it. Front view: the
// thread, sheet y 148 to 160, broken across at y 152 to 155 (gap 1): each hidden
// thread line in two pieces, 4 (148-152) and 5 (155-160) long, the lower moved up 1
// and the upper down 1; the end line (10, at y 148) once, in the lower piece.
TEST(ThreadViews, ABrokenViewDrawsThreadsInThePiecesThatShowThem)
{
    ThreadPlate g;
    std::string why;
    const TsDbObjectId top = g.view({0, 0, -1});
    TsDbObjectId broken;
    ASSERT_EQ(tskdCreateBrokenView(top, {{{190, 150, 0}, {220, 145, 0}}}, 10, {200, 60, 0}, broken, why), TsMe::eOk)
        << why;
    ASSERT_EQ(ThreadPlate::threads(broken).size(), 1u);
    {
        const std::vector<TsDbObjectId> e = shown(ThreadPlate::threads(broken)[0]);
        ASSERT_EQ(e.size(), 1u);
        DbRef<TsDbCircle> c(e[0], TsDb::kForRead);
        ASSERT_TRUE(c.isOpen());
        DbRef<TsKdDwgView> b(broken, TsDb::kForRead);
        // Sub-view 0 is the left piece, where the hole stands. The second check compares with the
        // plain view transformation, which knows nothing of the break: if both gave the same
        // point, the first check would prove nothing about the moved piece.
        TsGePoint3d want = b->wcsToSubviewPsdcs({25, 25, 20}, 0);
        want.z = 0;
        EXPECT_TRUE(c->center().isEqualTo(want)) << c->center().x << "," << c->center().y;
        EXPECT_GT(want.distanceTo(g.onPaper(broken, {25, 25, 20})), 1) << "the piece moved";
    }
    const TsDbObjectId front = g.view({0, 1, 0});
    TsDbObjectId across;
    ASSERT_EQ(tskdCreateBrokenView(front, {{{175, 152, 0}, {175, 155, 0}}}, 1, {200, 60, 0}, across, why),
              TsMe::eOk)
        << why;
    // The first pass looks at what making the view drew, then updates it; the second expects the
    // same from the update. Pieces added again instead of reused would raise the count above 5.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "made" : "updated");
        ASSERT_EQ(ThreadPlate::threads(across).size(), 1u);
        const TsDbObjectId a = ThreadPlate::threads(across)[0];
        const std::vector<TsDbObjectId> e = shown(a);
        ASSERT_EQ(e.size(), 5u);
        std::vector<double> ys;
        for (std::size_t i = 0; i < e.size(); ++i) {
            DbRef<TsDbLine> l(e[i], TsDb::kForRead);
            // The lower end of each line, whichever way it was drawn. Two pieces of one line are
            // told apart by it.
            ys.push_back(std::min(l->startPoint().y, l->endPoint().y));
        }
        for (std::size_t i : {0u, 2u}) {
            const double a = lineLength(e[i]), b = lineLength(e[i + 1]);
            EXPECT_NEAR(std::min(a, b), 4, 1e-6) << i;
            EXPECT_NEAR(std::max(a, b), 5, 1e-6) << i;
        }
        EXPECT_NEAR(lineLength(e[4]), 10, 1e-6);
        // Before the break the pieces start at y 148 and 155, 7 apart. The lower moves up to 149
        // and the upper down to 154, which leaves 5.
        EXPECT_NEAR(std::fabs(ys[1] - ys[0]), 5, 1e-6) << "the pieces closed up from 7 apart to 5";
        DbRef<TsFwTapHoleLineDisp> l(a, TsDb::kForRead);
        EXPECT_EQ(l->firstLineCount(), 2) << "both pieces of line 1";
        // Closed by hand, since the update that follows rewrites this annotation and the reference
        // would otherwise live to the end of the pass.
        l.release();
        ASSERT_EQ(tskdUpdateView(across, why), TsMe::eOk) << why;
    }
}

TEST(ThreadViews, AnnotationsWithoutAFeatureOrAnOccurrenceAreErasedByTheNextUpdate)
{
    ThreadPlate g;
    const TsDbObjectId top = g.view({0, 0, -1});
    const struct {
        const char* what;
        TsFwFeatureId id;
        std::vector<TsDbObjectId> path;
    } rows[] = {
        {"no feature", TsFwFeatureId(), {g.part}},
        {"no instance ids", TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(g.hole), 0), {}},
    };
    // Each row adds an annotation the update cannot match to any thread, with a circle of its own
    // so that the erasure of the entities shows as well. The plate's own annotation has to survive
    // both rows, hence the count of 1.
    for (const auto& row : rows) {
        auto* a = new TsFwTapHoleCircDisp(top, row.id, row.path, false);
        TsDbObjectId id;
        ASSERT_EQ(tskdAddAnnotation(top, a, id), Tsrn::eOk);
        ASSERT_TRUE(a->addThreadEntity(new TsDbCircle({1, 1, 0}, {0, 0, 1}, 1), false));
        const TsDbObjectId circle = a->entities()[0];
        a->close();
        g.refresh(top);
        EXPECT_TRUE(id.isErased()) << row.what;
        EXPECT_TRUE(circle.isErased()) << row.what;
        EXPECT_EQ(ThreadPlate::threads(top).size(), 1u) << row.what;
    }
}

TEST(ThreadRecords, AngularRangesMergeByTheirRules)
{
    const double full = 2 * kPi;
    struct Row {
        const char* what;
        // cur is both input and result, since the merge writes into it; this is why the loop takes
        // the rows by a reference that is not const.
        double cur[2], add[2], want[2];
    } rows[] = {
        {"empty new range", {1, 2}, {0, 0}, {1, 2}},
        {"degenerate current taken over", {1, 1}, {0.5, 2}, {0.5, 2}},
        {"same range", {1, 2}, {1, 2}, {1, 2}},
        {"full current kept", {0, full}, {1, 2}, {0, full}},
        {"full new range", {1, 2}, {3, 3 + full}, {-kPi, kPi}},
        {"meets at the start", {1, 2}, {0.5, 1}, {0.5, 2}},
        {"meets at the end", {1, 2}, {2, 3}, {1, 3}},
        {"apart", {1, 2}, {3, 4}, {1, 2}},
    };
    // A new range is joined only where it touches: {0.5, 1} meets {1, 2} at 1 and gives {0.5, 2},
    // while {3, 4} leaves a gap after 2 and is dropped. A new range of a full turn is brought to
    // -pi to pi whatever its own ends, and a full current one stays as it is.
    for (Row& r : rows) {
        mergeAngularRange(r.cur, r.add);
        EXPECT_NEAR(r.cur[0], r.want[0], 1e-9) << r.what;
        EXPECT_NEAR(r.cur[1], r.want[1], 1e-9) << r.what;
    }
}

TEST(ThreadRecords, OneRecordPerFeatureAndOccurrenceAVisibleSightingWins)
{
    ThreadPlate g;
    // There is one registry for the process, so the test empties it before and after; otherwise
    // the count of 2 could include records of other tests.
    TsFwThreadViewRegistry& r = TsFwThreadViewRegistry::instance();
    r.clear();
    const TsFwFeatureId id(TsFwParentFeatureIdList(), DbRef__TsFwFeature(g.hole), 0);
    // First seen hidden. The same path and feature seen visible then find this very record and
    // clear its hidden flag, and a later hidden sighting does not set it again.
    TsFwThreadViewRecord* a = findOrAddThreadRecord({g.part}, id, true);
    ASSERT_NE(a, nullptr);
    a->hasGeometry = true;
    EXPECT_EQ(findOrAddThreadRecord({g.part}, id, false), a);
    EXPECT_FALSE(a->hidden);
    EXPECT_EQ(findOrAddThreadRecord({g.part}, id, true), a);
    EXPECT_FALSE(a->hidden);
    EXPECT_NE(findOrAddThreadRecord({g.plate, g.part}, id, true), a) << "another occurrence";
    EXPECT_EQ(findOrAddThreadRecord({g.part}, TsFwFeatureId(), false), nullptr) << "no leaf feature";
    // The record for {part} and the one for {plate, part}. The repeated sightings made no new
    // ones, and the id without a leaf feature got a null pointer and no record.
    EXPECT_EQ(r.size(), 2u);
    EXPECT_TRUE(r.hasPathEnd(g.part));
    r.clear();
}

TEST(ThreadRecords, TheHoleSourceReadsAMissingDrillDiameterAsZeroWithItsMessage)
{
    // A hole outside any drawing that was given no sizes, so its drill diameter cannot be read.
    // The output is emptied first, so the message found at the end comes from the calls in this
    // test.
    TsFwHoleFeat hole;
    TsRnOutput::instance().clear();
    const std::unique_ptr<FeaturePointSource> s = makeFeaturePointSource(&hole);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->threadMinorDiameter(), 0.0);
    EXPECT_NE(TsRnOutput::instance().text().find("Unable to get hole dia value"), std::string::npos);
}

TEST(ThreadFiling, BothKindsComeBackForEveryFilerAndADamagedRecordFails)
{
    ThreadPlate g;
    TsFwTapHoleLineDisp line(TsDbObjectId(), TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(g.hole), 0),
                             {g.plate, g.part}, true);
    // Two different values, so that a reader that exchanged the count and the bits would be
    // noticed.
    line.setLineState(1, 2);
    for (TsDb::FilerType type : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        TsDbDwgFiler f(type);
        ASSERT_EQ(line.dwgOutFields(&f), Tsrn::eOk);
        f.seek(0);
        TsFwTapHoleLineDisp back;
        ASSERT_EQ(back.dwgInFields(&f), Tsrn::eOk) << type;
        EXPECT_EQ(back.firstLineCount(), 1);
        EXPECT_EQ(back.hiddenBits(), 2);
        EXPECT_TRUE(back.hidden());
        EXPECT_EQ(back.getInstanceIds(), (std::vector<TsDbObjectId>{g.plate, g.part}));
    }
    TsDbDwgFiler f(TsDb::kFileFiler);
    ASSERT_EQ(line.dwgOutFields(&f), Tsrn::eOk);
    const std::vector<std::uint8_t> all = f.buffer();
    // Cuts the record after 0, 5, 10 and so on bytes, short of its full length, so every prefix
    // tried lacks something at the end. Each has to report an error and not return a half-filled
    // annotation as good.
    for (std::size_t n = 0; n < all.size(); n += 5) {
        TsDbDwgFiler cut(TsDb::kFileFiler);
        cut.setBuffer(std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)));
        TsFwTapHoleLineDisp partial;
        EXPECT_NE(partial.dwgInFields(&cut), Tsrn::eOk) << n;
    }
}

// Older drawings filed the annotations in layouts of their own; a file filer reads
// the layout of the drawing's version, every other filer the current one.
namespace {
struct OldRecord {
    TsFwVersion version;
    std::int32_t instance = 0; // written as the version files it
    bool lineState = true;     // hiddenBits and firstLineCount follow
};

// Writes an old line record: the view annotation's fields, one entity, the old
// base fields, the old references and the line state.
void writeOldLine(TsDbDwgFiler& f, const OldRecord& r, const TsDbObjectId& feature, const TsDbObjectId& array,
                  const TsDbObjectId& part, const TsDbObjectId& entity)
{
    // Serves only to write the fields of the view annotation's base, by the qualified call; its
    // own current layout must not get into an old record.
    TsFwTapHoleLineDisp blank;
    ASSERT_EQ(blank.TsKdViewAnnotation::dwgOutFields(&f), Tsrn::eOk);
    f.writeInt32(1);
    f.writeSoftPointerId(entity);
    const TsFwVersion& v = r.version;
    f.writeSoftPointerId(feature);
    if (!(v < TsFwVersion(1, 0, 0, 5))) {
        f.writeSoftPointerId(array);
        f.writeInt32(2);
        f.writeInt32(7);
        f.writeInt32(8);
    }
    f.writeSoftPointerId(part);
    if (!(v < TsFwVersion(1, 0, 0, 6)))
        f.writeBool(true);
    if (!(v < TsFwVersion(3, 0, 0, 9))) {
        if (v < TsFwVersion(4, 0, 0, 10)) {
            f.writeBoolean(1);
            f.writeBoolean(0);
        } else {
            f.writeUInt32(static_cast<std::uint32_t>(r.instance));
            f.writeUInt32(99);
        }
    }
    TsRfPoint ref;
    const int scope = v < TsFwVersion(4, 0, 0, 0) ? 1 : TsRfGeom::kCurrentScopeVersion;
    if (v < TsFwVersion(4, 0, 0, 5))
        for (int k = 0; k < 2; ++k) {
            if (!(v < TsFwVersion(1, 0, 0, 4)))
                f.writeBoolean(k == 0 ? 1 : 0);
            if (v < TsFwVersion(1, 0, 0, 4) || k == 0)
                ASSERT_EQ(ref.write(&f, scope), Tsrn::eOk);
        }
    if (r.lineState) {
        f.writeUInt32(2);
        f.writeUInt32(1);
    }
}
} // namespace

TEST(ThreadFiling, OlderLayoutsAreReadByTheirVersionGates)
{
    ThreadPlate g;
    const TsDbObjectId entity = g.plate; // any id stands for the drawn entity
    struct Case {
        const char* name;
        OldRecord record;
        int parents;       // array links of the rebuilt feature id, -1: no feature id
        std::int32_t bits; // hiddenBits read
        bool hidden;
    } cases[] = {
        {"1.0.0.3: feature and part only, two bare references", {TsFwVersion(1, 0, 0, 3), 0, false}, -1, 0, false},
        {"1.0.0.5: array and set, flagged references", {TsFwVersion(1, 0, 0, 5), 0, false}, -1, 0, false},
        {"3.0.0.9: two dropped booleans, no instance", {TsFwVersion(3, 0, 0, 9), 0, false}, -1, 0, true},
        {"3.0.0.11: no line state yet", {TsFwVersion(3, 0, 0, 11), 0, false}, -1, 0, true},
        {"3.0.0.12: the line state is read", {TsFwVersion(3, 0, 0, 12), 0, true}, -1, 2, true},
        {"4.0.0.10: instance 3", {TsFwVersion(4, 0, 0, 10), 3, true}, 1, 2, true},
        {"4.0.0.10: instance -1 filed unsigned", {TsFwVersion(4, 0, 0, 10), -1, true}, 0, 2, true},
        {"5.0.0.6: signed instance 0", {TsFwVersion(5, 0, 0, 6), 0, true}, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler f(TsDb::kFileFiler);
        writeOldLine(f, c.record, g.hole, g.plate, g.part, entity);
        f.seek(0);
        TsFwTapHoleLineDisp back;
        // The base's fields are read first, in the order they were written; dwgInFieldsAt then
        // goes on from the same place with the version given by the row.
        ASSERT_EQ(back.TsKdViewAnnotation::dwgInFields(&f), Tsrn::eOk);
        ASSERT_EQ(back.dwgInFieldsAt(&f, c.record.version), Tsrn::eOk);
        // A gate that left out the last fields would still return success and fill the rest
        // correctly, so the place reached in the record is compared with its length.
        EXPECT_EQ(f.tell(), static_cast<std::int64_t>(f.buffer().size())) << "every field read";
        EXPECT_EQ(back.entities(), std::vector<TsDbObjectId>{entity});
        EXPECT_EQ(back.getInstanceIds(), std::vector<TsDbObjectId>{g.part});
        EXPECT_EQ(back.feature(), g.hole);
        EXPECT_EQ(back.hidden(), c.hidden);
        EXPECT_EQ(back.hiddenBits(), c.bits);
        EXPECT_EQ(back.firstLineCount(), c.record.lineState ? 1 : 0);
        if (c.parents < 0) {
            EXPECT_TRUE(back.featureId().leafFeature().id().isNull()) << "the feature id keeps its default";
        } else {
            EXPECT_EQ(back.featureId().leafFeature().id(), g.hole);
            EXPECT_EQ(back.featureId().parentFeatures().nbrParents(), c.parents);
            if (c.parents == 1) {
                // The plate's id stands for the array in the written record, so the link has to
                // lead back to it and carry the instance from the table.
                const auto* link = dynamic_cast<const TsFwArrayParentFeatureId*>(back.featureId().parentFeatures().start());
                ASSERT_NE(link, nullptr);
                EXPECT_EQ(link->instanceId(), c.record.instance);
                EXPECT_EQ(link->feature().id(), g.plate);
            }
        }
    }
    // The same bytes under another filer are read as the current layout: they do not fit.
    TsDbDwgFiler f(TsDb::kUndoFiler);
    writeOldLine(f, {TsFwVersion(4, 0, 0, 10), 3, true}, g.hole, g.plate, g.part, entity);
    f.seek(0);
    TsFwTapHoleLineDisp back;
    EXPECT_NE(back.dwgInFields(&f), Tsrn::eOk);
    // A current record under a file filer of the current version reads as written.
    TsFwTapHoleCircDisp circle(TsDbObjectId(), TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(g.hole), 0),
                               {g.part}, true);
    TsDbDwgFiler cur(TsDb::kFileFiler);
    ASSERT_EQ(circle.dwgOutFields(&cur), Tsrn::eOk);
    cur.seek(0);
    TsFwTapHoleCircDisp again;
    // Read by the same two steps as the old records above, this time from what the class itself
    // wrote, so the newest gates are checked against the writer.
    ASSERT_EQ(again.TsKdViewAnnotation::dwgInFields(&cur), Tsrn::eOk);
    ASSERT_EQ(again.dwgInFieldsAt(&cur, TsFwVersion(5, 0, 0, 7)), Tsrn::eOk);
    EXPECT_EQ(again.feature(), g.hole);
    EXPECT_TRUE(again.hidden());
}

TEST(ThreadFiling, ACopyTakesCopiesOfItsEntitiesUnlessTheDrawingForbidsIt)
{
    ThreadPlate g;
    const TsDbObjectId front = g.view({0, 1, 0});
    ASSERT_EQ(ThreadPlate::threads(front).size(), 1u);
    const TsDbObjectId a = ThreadPlate::threads(front)[0];
    std::vector<TsDbObjectId> drawn;
    {
        DbRef<TsFwTapHoleDisp> src(a, TsDb::kForRead);
        drawn = src->entities();
    }
    ASSERT_EQ(drawn.size(), 3u);
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // Being forbidden is no error: deepClone still returns success, but gives no clone and
        // maps none of the drawn entities. The drawing keeps this setting, so it is put back to
        // true after the loop, before the entities are to be written out.
        tskdSetDeepCloneValid(g.db, allowed);
        TsDbIdMapping map(g.db, g.db, TsDb::kDcCopy);
        TsDbObject* clone = nullptr;
        {
            DbRef<TsFwTapHoleDisp> src(a, TsDb::kForRead);
            EXPECT_EQ(src->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
        }
        EXPECT_EQ(clone != nullptr, allowed);
        for (const TsDbObjectId& e : drawn)
            EXPECT_EQ(!map.lookup(e).isNull(), allowed);
        if (clone == nullptr)
            continue;
        // The id is taken while the clone is still open. The clone is then closed before
        // translateClones, which changes the ids held by the copies from the originals to their
        // counterparts in the map.
        const TsDbObjectId copy = clone->objectId();
        clone->close();
        ASSERT_EQ(g.db->translateClones(map), Tsrn::eOk);
        DbRef<TsFwTapHoleDisp> c(copy, TsDb::kForRead);
        ASSERT_TRUE(c.isOpen());
        ASSERT_EQ(c->entities().size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(c->entities()[i], map.lookup(drawn[i])) << "the copy draws with its own entities";
            EXPECT_NE(c->entities()[i], drawn[i]);
        }
    }
    tskdSetDeepCloneValid(g.db, true);
    // Written out to another drawing: the entities go along, into their layout's
    // counterpart there.
    TsDbDatabase other;
    TsDbIdMapping wmap;
    // Only the annotation is listed, not its lines, so that their arrival in the other drawing
    // shows that the annotation takes them along.
    ASSERT_EQ(g.db->wblockCloneObjects({a}, other.namedObjectsDictionaryId(), wmap, TsDb::kDrcIgnore), Tsrn::eOk);
    const TsDbObjectId written = wmap.lookup(a);
    ASSERT_FALSE(written.isNull());
    DbRef<TsFwTapHoleDisp> w(written, TsDb::kForRead);
    ASSERT_TRUE(w.isOpen());
    ASSERT_EQ(w->entities().size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(w->entities()[i], wmap.lookup(drawn[i]));
        EXPECT_EQ(w->entities()[i].database(), &other) << "the entity went along";
    }
}

TEST(ThreadViews, OnlyAThreadSeenEndOnWithinTheToleranceGetsItsCircle)
{
    ThreadPlate g;
    // |A.z| of 0.999999 is end-on, 0.9999 is neither end-on nor side-on.
    for (const auto& [cosine, count] : {std::pair{0.999999, 1u}, std::pair{0.9999, 0u}}) {
        // Keeps the direction at unit length. A cosine of 0.999999 tilts the view by about 0.08
        // degrees and 0.9999 by about 0.8, so the limit for a circle lies between the two.
        const double sine = std::sqrt(1 - cosine * cosine);
        const TsDbObjectId v = g.view({0, sine, -cosine});
        EXPECT_EQ(ThreadPlate::threads(v).size(), count) << cosine;
    }
}

TEST(ThreadViews, ACounterboredTappedHoleEndOnIsOneThreadCircle)
{
    ThreadPlate g;
    HoleSizes s;
    s.dia = "8.5";
    s.depth = "15";
    s.pointAngle = "118";
    s.ctDia = "18";
    s.ctDepth = "5";
    s.majorDia = "10";
    s.tapDepth = "8";
    // 50 away from the plate's first hole, so that the counterbore of radius 9 touches neither
    // that hole nor the plate's edge.
    const DbRef<TsFwWorkPointSketch> wp(g.workPoint(75, 25));
    g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kBlind, wp, 1,
                               g.sizes(s), 1, 0));
    ASSERT_EQ(g.update(), Fw::eOk);
    const TsDbObjectId top = g.view({0, 0, -1});
    ASSERT_EQ(ThreadPlate::threads(top).size(), 2u);
    std::vector<double> radii;
    for (const TsDbObjectId& a : ThreadPlate::threads(top)) {
        const std::vector<TsDbObjectId> e = shown(a);
        ASSERT_EQ(e.size(), 1u) << "one circle for all of a hole's faces";
        radii.push_back(DbRef<TsDbCircle>(e[0], TsDb::kForRead)->radius());
    }
    // The tap's radius 10 / 2 for both holes, neither the counterbore's 9 nor the drill's 4.25.
    // The counterbore, the drilled wall and the conical tip share an axis, and each could
    // otherwise bring a circle of its own.
    EXPECT_EQ(radii, (std::vector<double>{5, 5}));
}

TEST(ThreadViews, ADamagedHiddenLinetypeIsMadeAgain)
{
    ThreadPlate g;
    {
        DbRef<TsDbLinetypeTable> table(g.db->linetypeTableId(), TsDb::kForWrite);
        // The linetype is put in under the name the threads look for, before any view exists, so
        // the first hidden line meets it. It has 3 dashes, one of them infinite; finding 2 finite
        // ones afterwards shows that it was made again and not merely accepted because the name
        // was there.
        auto* lt = new TsDbLinetypeTableRecord;
        lt->setName(kThreadHiddenLinetype);
        lt->setNumDashes(3);
        lt->setDashLengthAt(0, std::numeric_limits<double>::infinity());
        TsDbObjectId id;
        ASSERT_EQ(table->add(id, lt), Tsrn::eOk);
        lt->close();
    }
    const TsDbObjectId front = g.view({0, 1, 0});
    ASSERT_EQ(ThreadPlate::threads(front).size(), 1u);
    DbRef<TsDbLinetypeTable> table(g.db->linetypeTableId(), TsDb::kForRead);
    TsDbSymbolTableRecord* rec = nullptr;
    ASSERT_EQ(table->getAt(kThreadHiddenLinetype, rec, TsDb::kForRead), Tsrn::eOk);
    const auto* lt = TsDbLinetypeTableRecord::cast(rec);
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->numDashes(), 2);
    EXPECT_TRUE(std::isfinite(lt->dashLengthAt(0)));
    // getAt hands the record over open, so it is closed by hand.
    rec->close();
}

namespace {

// A shaft of radius 5, 30 high, with an external M10 cosmetic thread from 2 to 12
// above its foot.
struct ThreadShaft : HolePlate {
    TsDbObjectId shaft, thread;
    TsFwDrawAppXProtocol protocol;
    ScopedExtension scoped{TsFwPart::desc(), TsKdDrawAppXProtocol::desc(), &protocol};
    ThreadShaft() : HolePlate(10, 10)
    {
        // The comma expression runs once in the process, at the first shaft. The three classes
        // have to be known before tsrxBuildClassHierarchy links them, and that before the first
        // feature of theirs is made.
        static const bool registered = (KlvxExternalThreadFeat::desc(), TsFwThreadDisplay::desc(),
                                        KlvxExternalThreadTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        // On the plate's top at z 20. The shaft is joined there and rises by 30, so its foot is at
        // z 20 and its end at z 50.
        std::vector<TsDbObjectId> curves{add(new TsDbCircle(TsGePoint3d(5, 5, 20), TsGeVector3d(0, 0, 1), 5))};
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(TsFwVolFeatWithTrim::kBlind);
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        traits.setDepth("30");
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, feature), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        shaft = feature.id();
    }
    TsDbObjectId view(const TsGeVector3d& dir)
    {
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, part, dir, 1, {200, 150, 0}, db->paperSpaceId(), {}, v, why), TsMe::eOk)
            << why;
        return v;
    }
    // The circular edge of the shaft's wall at height z.
    EDGE* rim(double z)
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST edges;
        // A circle is an ellipse with equal axes in the kernel, so circles are found by
        // ellipse_type. The length of the major axis is the radius, which keeps out circles of
        // other sizes at the same height. The edge belongs to the part's body, and null means that
        // there is none at this height.
        api_get_edges(p->getBody(), edges);
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            if (e->geometry() && e->geometry()->equation().type() == ellipse_type) {
                const auto& el = static_cast<const ellipse&>(e->geometry()->equation());
                if (std::fabs(el.centre.z() - z) < 1e-6 && std::fabs(el.major_axis.len() - 5) < 1e-6)
                    return e;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST(ThreadViews, AnExternalThreadIsDrawnOnItsMinorDiameterWithoutATrace)
{
    ThreadShaft g;
    KlvxExternalThreadTraits t{DbRef__TsFwPart(g.part)};
    t.threadStandard = "Metric";
    t.units = 1;
    t.nominalSize = "M10";
    t.majorDiameter = "10";
    t.minorDiameter = "8.376";
    t.pitchSeries = "1.5";
    t.pitch = 1.5;
    t.fitClass = "6g";
    t.threadType = 1;
    t.offset = "2";
    t.threadLength = "10";
    // The edge at the shaft's foot, from which the offset is measured: 2 up and 10 long puts the
    // thread between z 22 and z 32.
    t.edge0 = g.rim(20);
    ASSERT_NE(t.edge0, nullptr);
    DbRef<KlvxExternalThreadFeat> thread;
    ASSERT_EQ(KlvxExternalThreadFeat::make(t, thread), Fw::eOk);
    // From the side: the two lines on the minor diameter over the threaded piece, and
    // the end line across the major diameter.
    const TsDbObjectId front = g.view({0, 1, 0});
    ASSERT_EQ(ThreadPlate::threads(front).size(), 1u);
    const std::vector<TsDbObjectId> e = shown(ThreadPlate::threads(front)[0]);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR(lineLength(e[0]), 10, 1e-6);
    EXPECT_NEAR(lineLength(e[1]), 10, 1e-6);
    // All three lengths are 10, but for different reasons: the first two are the thread's length,
    // this one the major diameter. The lengths alone therefore cannot tell the lines apart, and
    // the spacing below is what proves the minor diameter.
    EXPECT_NEAR(lineLength(e[2]), 10, 1e-6);
    {
        DbRef<TsDbLine> a(e[0], TsDb::kForRead), b(e[1], TsDb::kForRead);
        // Both lines run along the shaft and upright on the sheet, so the distance of their x is
        // the diameter they stand for. Which of them is the left one is not fixed.
        EXPECT_NEAR(std::fabs(a->startPoint().x - b->startPoint().x), 8.376, 1e-6) << "on the minor diameter";
    }
    // End-on from above: one thread circle at the minor diameter.
    const TsDbObjectId top = g.view({0, 0, -1});
    ASSERT_EQ(ThreadPlate::threads(top).size(), 1u);
    const std::vector<TsDbObjectId> c = shown(ThreadPlate::threads(top)[0]);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(DbRef<TsDbCircle>(c[0], TsDb::kForRead)->radius(), 8.376 / 2, 1e-9);
}

// Benchmark (run with --gtest_also_run_disabled_tests): the 200 x 100 x 20 plate with N
// tapped M10 holes, top and front views. The thread pass is a view update with threads
// on less one with them off; beside it the kernel-only time of the same ray and
// point-in-body calls (two rays a hole from the top, two containment tests a ray: its
// start and its segment's middle).
// FW_THREAD_BENCH_N lists other counts (say "1000 10000"): the holes then stand in a
// square grid on a plate grown to take them.
TEST(ThreadViewsBench, DISABLED_ThreadPassBesideItsKernelCalls)
{
    std::vector<int> counts{10, 50, 100};
    if (const char* env = std::getenv("FW_THREAD_BENCH_N")) {
        // The variable replaces the usual counts and does not add to them. Reading stops at the
        // first thing that is not a number, and counts outside 1 to 100000 are left out, so a
        // value without a usable count runs nothing.
        counts.clear();
        std::istringstream in(env);
        for (int n = 0; in >> n;)
            if (n > 0 && n <= 100000)
                counts.push_back(n);
    }
    for (const int n : counts) {
        // For 1000 holes this is the root 31.6 rounded up to 32 columns, then (1000 + 31) / 32 =
        // 32 rows, and a plate of 430 x 320.
        const int cols = n <= 100 ? 10 : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        const int rows = (n + cols - 1) / cols;
        const auto start = std::chrono::steady_clock::now();
        // The plate's own hole is left untapped, so that exactly the n holes below have threads.
        ThreadPlate g("12", 0, std::max(200, 10 * cols + 110), std::max(100, 10 * rows));
        HoleSizes s;
        s.dia = "8.5";
        s.depth = "15";
        s.pointAngle = "180";
        s.majorDia = "10";
        s.tapDepth = "12";
        for (int i = 0; i < n; ++i) {
            // A pitch of 10 leaves 1.5 of material between holes of 8.5. The grid starts at x 105,
            // well clear of the plate's own hole at (25, 25).
            const DbRef<TsFwWorkPointSketch> wp(g.workPoint(105 + 10 * (i % cols), 5 + 10 * (i / cols)));
            g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, wp, 1,
                                       g.sizes(s), 1, 0));
        }
        ASSERT_EQ(g.update(), Fw::eOk);
        const double model = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto viewsStart = std::chrono::steady_clock::now();
        const TsDbObjectId top = g.view({0, 0, -1}), front = g.view({0, 1, 0});
        std::printf("N %d: model made in %.1f s, both views made in %.1f s\n", n, model,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - viewsStart).count());
        std::fflush(stdout);
        // Sets the flag on both views before the clock starts, so that only the two updates are
        // measured.
        const auto time = [&](bool threads) {
            for (const TsDbObjectId& v : {top, front}) {
                DbRef<TsKdDwgView> view(v, TsDb::kForWrite);
                view->setThreadDisplay(threads);
            }
            const auto t0 = std::chrono::steady_clock::now();
            for (const TsDbObjectId& v : {top, front})
                g.refresh(v);
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        };
        // The best of three runs, or a single one above 1000 holes, to keep disturbances out. Each
        // starts at a value that any real time undercuts. Runs without and with threads alternate,
        // so a slow spell does not fall on one kind alone.
        double on = 1e300, off = 1e300;
        for (int k = 0; k < (n > 1000 ? 1 : 3); ++k) {
            off = std::min(off, time(false));
            on = std::min(on, time(true));
        }
        BODY* body = nullptr;
        {
            DbRef<TsFwPart> p(g.part, TsDb::kForRead);
            body = p->getBody();
        }
        double kernel = 1e300;
        for (int k = 0; k < (n > 1000 ? 1 : 3); ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i)
                for (const double dx : {-5.0, 5.0}) {
                    const position q(105 + 10 * (i % cols) + dx, 5 + 10 * (i / cols), 20);
                    std::vector<ray_hit> hits;
                    api_ray_test_body(q, unit_vector(0, 0, -1), 1e-6, 0, body, hits);
                    point_containment c;
                    // 20 is the ray's start on the plate's top, and 14 = 20 - 12 / 2 the middle of
                    // a thread 12 deep.
                    for (const double z : {20.0, 14.0})
                        api_point_in_body(position(q.x(), q.y(), z), body, c);
                }
            kernel = std::min(kernel, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::printf("N %3d: thread pass %.1f ms (view updates %.1f with threads, %.1f without), kernel calls %.1f ms, "
                    "ratio %.2f\n",
                    n, on - off, on, off, kernel, (on - off) / kernel);
    }
}
