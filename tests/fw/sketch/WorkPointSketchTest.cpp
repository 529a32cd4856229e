// Sketched work points: the work point's own point in its sketch, the same
// work point seen from another sketch, the display that draws and picks it,
// the redraw after a solve, filing and erasing.
#include "PartFixture.h"
#include "PartTestSupport.h"
#include "SketchGeomSupport.h"

#include "app/FwDeleteFeature.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwWorkPointDisplay.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using P = TsGePoint3d;

// A quarter turn about z, moved to (10, 20, 30); the other sketch's plane
// lies one unit further along x and y.
TsGeMatrix3d placed(double dx = 0)
{
    TsGeMatrix3d m;
    m.entry[0][0] = 0, m.entry[0][1] = -1, m.entry[1][0] = 1, m.entry[1][1] = 0;
    m.entry[0][3] = 10 + dx, m.entry[1][3] = 20 + dx, m.entry[2][3] = 30;
    return m;
}

class ModifiedLog : public TsDbObjectReactor {
public:
    void modified(const TsDbObject*) override { ++count; }
    int count = 0;
};

// The display's visibility each time it was changed.
class VisibilityLog : public TsDbObjectReactor {
public:
    void modified(const TsDbObject* obj) override
    {
        seen.push_back(static_cast<const TsDbEntity*>(obj)->visibility());
    }
    std::vector<TsDb::Visibility> seen;
};

class UpdateLog : public TsImAppReactor {
public:
    void onUpdatePart(TsDbDatabase*, const Id& part, ImReactorContext) override { parts.push_back(part); }
    std::vector<TsDbObjectId> parts;
};

class WorkPointSketch : public PartFixture {
protected:
    DbRef__TsFwPart part;

    struct Made {
        TsDbObjectId sketch, group, point;
    };

    void SetUp() override
    {
        PartFixture::SetUp();
        part = boxPart("0,0,0", "10,10,10");
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    TsDbObjectId install(TsFwFeature* f, const char* name)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        f->setName(name);
        const TsDbObjectId id = f->objectId();
        f->close();
        return id;
    }
    TsDbObjectId node(TsFwVirtualPoint* record, const TsDbObjectId& group)
    {
        TsDbObjectId rid, nid;
        db()->addTsDbObject(rid, record);
        record->close();
        auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db()->addTsDbObject(nid, n);
        n->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid)), Fw::eOk);
        return nid;
    }
    // A work point at (x, y) of a sketch on a plane placed by m, with its display.
    Made workPoint(const TsGeMatrix3d& m, double x, double y, const char* name)
    {
        Made out;
        auto* p = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        const TsDbObjectId plane = install(p, "SketchPlane");
        auto* g = new TsFwConstraintGroup(m, TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), out.group), Tsrn::eOk);
        g->close();
        out.sketch = install(new TsFwWorkPointSketch(part, plane, DbRef<TsFwConstraintGroup>(out.group)), name);
        out.point = node(new TsFwVirtualPointWorkPointFree(workPtId(out.sketch), P(x, y, 7)), out.group);
        DbRef<TsFwWorkPointSketch> w(out.sketch, TsDb::kForWrite);
        EXPECT_EQ(w->makeDisplay(), Fw::eOk);
        return out;
    }
    static TsFwWorkPtRefId workPtId(const TsDbObjectId& sketch)
    {
        return TsFwWorkPtRefId(DbRef__TsFwFeature(sketch));
    }
    static P pointOf(const TsDbObjectId& sketch)
    {
        DbRef<TsFwWorkPointSketch> w(sketch, TsDb::kForRead);
        position p;
        EXPECT_TRUE(w.isOpen() && w->getPoint(p));
        return P(p.x(), p.y(), p.z());
    }
    static TsDbObjectId displayOf(const TsDbObjectId& sketch)
    {
        DbRef<TsFwWorkPointSketch> w(sketch, TsDb::kForRead);
        return w->display().id();
    }
    // The centre of the cross the display draws (a far point when it draws none).
    static P drawnAt(const TsDbObjectId& display)
    {
        DbRef<TsDbEntity> d(display, TsDb::kForRead);
        TsGiRecordingDraw draw;
        draw.drawEntity(d.get());
        if (draw.primitives().size() != 2)
            return P(1e9, 1e9, 1e9);
        const auto& arm = draw.primitives()[0].points;
        return P((arm[0].x + arm[1].x) / 2, (arm[0].y + arm[1].y) / 2, (arm[0].z + arm[1].z) / 2);
    }
};

void expectNear(const P& a, const P& b)
{
    EXPECT_NEAR(a.distanceTo(b), 0, 1e-9) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << ","
                                          << b.z;
}

} // namespace

// The work point's own point lies flat in its sketch; the work point gives
// it in part coordinates and its display draws it there.
TEST_F(WorkPointSketch, ThePointIsTakenToThePartThroughItsSketchPlane)
{
    const Made a = workPoint(placed(), 2, 3, "WorkPoint1");
    const P expected = placed() * P(2, 3, 0); // the record keeps no z
    expectNear(pointOf(a.sketch), expected);
    expectNear(drawnAt(displayOf(a.sketch)), expected);
    const auto* w = TsFwWorkPointSketch::cast(tsmePeekObject(a.sketch));
    EXPECT_EQ(w->maskBit(), TsFwWorkPointSketch::kWorkPointMask);
    EXPECT_EQ(w->workPointNode().id(), a.point);
}

// A second work point held on the first through a fixed record: the solve of
// its sketch reads the first one's place, moves the second there, redraws its
// display and tells the application that the part was updated.
TEST_F(WorkPointSketch, ASolvedWorkPointFollowsAnotherAndRedraws)
{
    const Made a = workPoint(placed(), 2, 3, "WorkPoint1");
    const Made b = workPoint(placed(1), 5, 5, "WorkPoint2");
    const TsDbObjectId fixed = node(new TsFwVirtualPointWorkPointFixed(workPtId(a.sketch), P()), b.group);
    {
        auto* c = new TsFwPointCoincidenceConstr;
        TsDbObjectId cid;
        db()->addTsDbObject(cid, c);
        c->close();
        DbRef<TsFwConstraintGroup> g(b.group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(cid), DbRef<TsFwConstrainedGeometry>(b.point),
                                       DbRef<TsFwConstrainedGeometry>(fixed), nullptr, true),
                  Fw::eOk);
    }
    ModifiedLog redraws;
    {
        DbRef<TsDbEntity> d(displayOf(b.sketch), TsDb::kForRead);
        d->addReactor(&redraws);
    }
    UpdateLog updates;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->attachAppReactor(&updates);
    }
    // The logs leave the display and the application however the test ends.
    struct Detach {
        TsDbObjectId display;
        TsDbDatabase* db;
        ModifiedLog* redraws;
        UpdateLog* updates;
        ~Detach()
        {
            DbRef<TsDbEntity> d(display, TsDb::kForRead);
            if (d.isOpen())
                d->removeReactor(redraws);
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
                appl->removeAppReactor(updates);
        }
    } detach{displayOf(b.sketch), db(), &redraws, &updates};
    const P target = placed() * P(2, 3, 0);
    EXPECT_EQ(solveConstraintGroups(DbRef<TsFwConstrainedSketch>(b.sketch), 0), Fw::eOk);
    expectNear(pointOf(b.sketch), target);
    expectNear(drawnAt(displayOf(b.sketch)), target);
    EXPECT_GE(redraws.count, 1) << "the write-back redraws the display";
    {
        // Seen from the other sketch (turned a quarter, one unit further on) the
        // first work point sits at (1, 4).
        DbRef<TsFwConstrainedGeometry> n(fixed, TsDb::kForRead);
        DbRef<TsFwVirtualPoint> r(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        expectNear(r->thePoint(), P(1, 4, 0));
        EXPECT_EQ(r->isReadOnly(), 1);
    }
    // The single solve of the work point's sketch tells the application.
    EXPECT_TRUE(updates.parts.empty());
    EXPECT_EQ(solveConstraintGroup(DbRef<TsFwConstrainedSketch>(b.sketch), 1, true), Fw::eOk);
    ASSERT_EQ(updates.parts.size(), 1u);
    EXPECT_EQ(updates.parts[0], part.id());
}

// A pick of the display is a pick of the sketched work point, in the sketch
// items stage of the feature picker; the pick point is the work point's place.
TEST_F(WorkPointSketch, APickOfItsDisplayPicksTheWorkPoint)
{
    const Made a = workPoint(placed(), 2, 3, "WorkPoint1");
    TsFwPickList picks;
    TsFwPickInfo record;
    record.entity = displayOf(a.sketch);
    picks.records.push_back(record);
    picks.pickPoint = P(50, 50, 50);

    DbRef__TsFwFeature found;
    TsFwPartInstance instance;
    ASSERT_EQ(getWorkPointFromPick(picks, found, instance, 1), Fw::eOk);
    EXPECT_EQ(found.id(), a.sketch);
    EXPECT_EQ(instance.part().id(), part.id());
    EXPECT_NE(getDatumPointFromPick(picks, found, instance, 0), Fw::eOk) << "not a work feature's display";
    EXPECT_NE(getPath3dFeatFromPick(picks, found, instance, 0), Fw::eOk);

    struct Case {
        const char* name;
        int sketchItems;
        Fw::Status status;
    };
    for (const Case& c : {Case{"sketch items looked at", 1, Fw::eOk},
                          Case{"sketch items left out", 0, Fw::eGenericError}}) {
        SCOPED_TRACE(c.name);
        TsRnOutput::instance().clear();
        P point(7, 7, 7);
        TsFwPickOwnerFeature picker(1, c.sketchItems, 1, nullptr, nullptr, nullptr, &point);
        EXPECT_EQ(picker.getFeatureFromPick(picks), c.status);
        if (c.status != Fw::eOk) {
            EXPECT_NE(TsRnOutput::instance().text().find("Invalid selection"), std::string::npos);
            continue;
        }
        EXPECT_EQ(picker.pickedFeature().id(), a.sketch);
        expectNear(point, placed() * P(2, 3, 0));
    }
}

// Hidden with the sketch, consumed out of sight until released; erasing the
// work point takes its display along.
TEST_F(WorkPointSketch, VisibilityFollowsTheWorkPointAndItsDisplayGoesWithIt)
{
    const Made a = workPoint(placed(), 2, 3, "WorkPoint1");
    const TsDbObjectId display = displayOf(a.sketch);
    auto visible = [&] {
        DbRef<TsDbEntity> d(display, TsDb::kForRead);
        return d->visibility() == TsDb::kVisible;
    };
    auto with = [&](auto f) {
        DbRef<TsFwWorkPointSketch> w(a.sketch, TsDb::kForWrite);
        f(w.get());
    };
    EXPECT_TRUE(visible());
    with([](TsFwWorkPointSketch* w) { w->blank(); });
    EXPECT_FALSE(visible());
    {
        // The display's own show goes through the work point.
        DbRef<TsFwFeatureDisplay> d(display, TsDb::kForWrite);
        d->makeVisible();
    }
    EXPECT_TRUE(visible());
    with([](TsFwWorkPointSketch* w) { w->consume(); });
    EXPECT_FALSE(visible());
    with([](TsFwWorkPointSketch* w) { EXPECT_TRUE(w->isConsumed()); });
    with([](TsFwWorkPointSketch* w) { w->unconsume(); });
    EXPECT_TRUE(visible());
    DbRefTsMeValSet<TsDbEntity> shown;
    with([&](TsFwWorkPointSketch* w) { w->collectDisplayEntities(shown); });
    EXPECT_EQ(shown.length(), 1);

    with([](TsFwWorkPointSketch* w) { EXPECT_EQ(w->erase(), Tsrn::eOk); });
    EXPECT_TRUE(display.isErased());
}

// The part shows and hides its sketched work points with its other work
// points; one that a feature consumed is left as it is, and one whose display
// lies on a frozen layer is shown but reported.
TEST_F(WorkPointSketch, ThePartShowsAndHidesTheWorkPointsNoFeatureUses)
{
    const Made free = workPoint(placed(), 2, 3, "WorkPoint1");
    const Made used = workPoint(placed(), 4, 3, "WorkPoint2");
    {
        DbRef<TsFwWorkPointSketch> w(used.sketch, TsDb::kForWrite);
        w->consume();
    }
    auto visible = [&](const Made& m) {
        DbRef<TsDbEntity> d(displayOf(m.sketch), TsDb::kForRead);
        return d->visibility() == TsDb::kVisible;
    };
    auto set = [&](TsDb::Visibility v) {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        return p->setWorkPointVisibility(v);
    };
    EXPECT_EQ(set(TsDb::kInvisible), Fw::eOk);
    EXPECT_FALSE(visible(free));
    EXPECT_EQ(set(TsDb::kVisible), Fw::eOk);
    EXPECT_TRUE(visible(free));
    EXPECT_FALSE(visible(used)) << "a consumed work point stays hidden";

    const TsDbObjectId frozen = addSymbolRecord<TsDbLayerTableRecord>(*db(), &TsDbDatabase::getLayerTable, "FROZEN");
    {
        TsDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(tsdbOpenObject(layer, frozen, TsDb::kForWrite), Tsrn::eOk);
        layer->setIsFrozen(true);
        layer->close();
        DbRef<TsDbEntity> d(displayOf(free.sketch), TsDb::kForWrite);
        d->setLayer(frozen);
    }
    EXPECT_EQ(set(TsDb::kInvisible), Fw::eOk);
    EXPECT_EQ(set(TsDb::kVisible), Fw::eWorkPointsFrozen);
    EXPECT_TRUE(visible(free));
}

// Deleting a hidden work point shows it while the user is asked; a no hides
// it again and keeps it, a yes erases it with its display. A model that
// still needs its update erases nothing: the command says so and keeps all.
TEST_F(WorkPointSketch, DeletingAHiddenWorkPointShowsItWhileAsking)
{
    struct Case {
        const char* answer;
        bool updated, erased;
    };
    int n = 0;
    for (const Case& c : {Case{"No", true, false}, Case{"Yes", true, true}, Case{"Yes", false, false}}) {
        SCOPED_TRACE(std::string(c.answer) + (c.updated ? " after an update" : " before the update"));
        const char* answer = c.answer;
        const bool yes = c.erased;
        const Made a = workPoint(placed(), 2, 3, ("WorkPoint" + std::to_string(++n)).c_str());
        if (c.updated) {
            DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
            ASSERT_EQ(mgr->updateModel(1, 0, nullptr), Fw::eOk);
        }
        const TsDbObjectId display = displayOf(a.sketch);
        {
            DbRef<TsFwWorkPointSketch> w(a.sketch, TsDb::kForWrite);
            w->blank();
        }
        VisibilityLog log;
        {
            DbRef<TsDbEntity> d(display, TsDb::kForRead);
            d->addReactor(&log);
        }
        TsRnInput::instance().clear();
        TsRnOutput::instance().clear();
        TsRnInput::instance().push(answer);
        TsMeTransactionMgr* tm = TsMeTransactionMgr::of(db());
        tm->openTransaction();
        const int depth = tm->depth();
        onDeleteFeat(DbRef<TsFwFeature>(a.sketch), 1);
        if (tm->depth() == depth)
            tm->closeTransaction();
        TsRnInput::instance().clear();
        EXPECT_EQ(a.sketch.isErased(), yes) << TsRnOutput::instance().text();
        EXPECT_EQ(display.isErased(), yes);
        EXPECT_NE(TsRnOutput::instance().text().find("will be deleted"), std::string::npos);
        EXPECT_EQ(TsRnOutput::instance().text().find("Model requires") != std::string::npos, !c.updated)
            << TsRnOutput::instance().text();
        EXPECT_FALSE(log.seen.empty());
        if (!log.seen.empty())
            EXPECT_EQ(log.seen.front(), TsDb::kVisible) << "shown for the question";
        if (!yes) {
            DbRef<TsDbEntity> d(display, TsDb::kForRead);
            EXPECT_EQ(d->visibility(), TsDb::kInvisible) << "hidden again";
        }
        TsDbObject* d = nullptr;
        ASSERT_EQ(tsdbOpenObject(d, display, TsDb::kForRead, true), Tsrn::eOk);
        d->removeReactor(&log);
        d->close();
    }
}

// Both records file their work point and position (flat) and are read back;
// a position that is not finite is refused when read and when set.
TEST_F(WorkPointSketch, RecordsFileTheirWorkPointAndRefuseBadPositions)
{
    const Made a = workPoint(placed(), 2, 3, "WorkPoint1");
    const Made b = workPoint(placed(1), 5, 5, "WorkPoint2");
    const TsDbObjectId fixed = node(new TsFwVirtualPointWorkPointFixed(workPtId(a.sketch), P(4, 6, 9)), b.group);
    TsDbObjectId freeRecord, fixedRecord;
    {
        DbRef<TsFwConstrainedGeometry> n(a.point, TsDb::kForRead);
        freeRecord = n->refTsFwVirtualGeometry().id();
        DbRef<TsFwConstrainedGeometry> m(fixed, TsDb::kForRead);
        fixedRecord = m->refTsFwVirtualGeometry().id();
    }
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        DbRef<TsFwVirtualPoint> r(freeRecord, TsDb::kForWrite);
        EXPECT_EQ(r->setPoint(P(nan, 1, 0)), Tsrn::eInvalidInput);
        EXPECT_EQ(r->setPoint(P(1e300 * 1e10, 1, 0)), Tsrn::eInvalidInput);
        EXPECT_EQ(r->setPoint(P(4, 5, 6)), Tsrn::eOk);
        expectNear(r->thePoint(), P(4, 5, 0));
    }
    const std::string path = file("workpoint.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    const TsDbObjectId freeBack = readBack(back, path, freeRecord);
    TsDbObjectId fixedBack, sketchBack;
    back.getTsDbObjectId(fixedBack, false, fixedRecord.handle());
    back.getTsDbObjectId(sketchBack, false, a.sketch.handle());
    ASSERT_FALSE(freeBack.isNull());
    ASSERT_FALSE(fixedBack.isNull());
    DbRef<TsFwVirtualPointWorkPointFree> f(freeBack, TsDb::kForRead);
    DbRef<TsFwVirtualPointWorkPointFixed> x(fixedBack, TsDb::kForRead);
    ASSERT_TRUE(f.isOpen() && x.isOpen());
    expectNear(f->thePoint(), P(4, 5, 0));
    expectNear(x->thePoint(), P(4, 6, 0));
    EXPECT_EQ(f->workPointId().ref().id(), sketchBack);
    EXPECT_EQ(x->workPointId().ref().id(), sketchBack);
    DbRef<TsFwWorkPointSketch> w(sketchBack, TsDb::kForRead);
    ASSERT_TRUE(w.isOpen());
    EXPECT_FALSE(w->display().isNull());
    EXPECT_TRUE(TsFwWorkPointDisplay::cast(tsmePeekObject(w->display().id())) != nullptr);
}

// Highlighting the point of a work point, its own or another sketch's, lights
// up the work point's display; the audit reports a record that names no work
// point and passes one that does.
TEST_F(WorkPointSketch, RecordsHighlightTheirWorkPointAndAuditTheirReference)
{
    const Made a = workPoint(placed(), 2, 3, "WorkPoint1");
    const Made b = workPoint(placed(1), 5, 5, "WorkPoint2");
    const TsDbObjectId fixed = node(new TsFwVirtualPointWorkPointFixed(workPtId(a.sketch), P()), b.group);
    auto recordOf = [](const TsDbObjectId& node) {
        DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
        return n->refTsFwVirtualGeometry().id();
    };
    auto lit = [&](const Made& m) {
        DbRef<TsDbEntity> d(displayOf(m.sketch), TsDb::kForRead);
        return d->isHighlighted();
    };
    for (const TsDbObjectId& node : {a.point, fixed}) {
        DbRef<TsFwVirtualPoint> r(recordOf(node), TsDb::kForWrite);
        r->highlight(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_TRUE(lit(a));
        EXPECT_FALSE(lit(b));
        r->unhighlight(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_FALSE(lit(a));
    }

    {
        DbRef<TsFwVirtualPointWorkPoint> r(recordOf(fixed), TsDb::kForRead);
        TsMeAuditContext context;
        EXPECT_EQ(r->audit(context), 1);
        EXPECT_EQ(context.numErrors(), 0);
    }
    auto* orphan = new TsFwVirtualPointWorkPointFree(TsFwWorkPtRefId(), P(1, 1, 0));
    TsDbObjectId orphanId;
    db()->addTsDbObject(orphanId, orphan);
    TsMeAuditContext context;
    EXPECT_EQ(orphan->audit(context), 0);
    EXPECT_EQ(context.numErrors(), 1);
    EXPECT_EQ(context.numFixes(), 1);
    TsDbAuditInfo info(true);
    orphan->audit(&info);
    EXPECT_EQ(info.numErrors(), 1);
    orphan->erase();
    orphan->close();
}
