// Sketches read from older drawings: after reading, the group is brought to the
// current form by the drawing's version. Each fixture builds a group as an older
// release left it (polyline segments naming their polyline and vertices only, a
// container over a lightweight polyline, a datum point without a fix) and checks
// what the restore made of it.
#include "PartTestSupport.h"
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwVersion.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwVirtualTsrn.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/TsFwVirtualPlineTsrn.h"
#include "sketch/TsFwDistanceConstr.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsDbRotatedDimension.h>

#include <tsrn/TsEdDisplay.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>

class TestOlderSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(TestOlderSketch);

public:
    TestOlderSketch() = default;
    TestOlderSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
    void consumeNow() { setFlagBitOn(kConsumed); }
};
TSRX_DXF_DEFINE_MEMBERS(TestOlderSketch, TsFwConstrainedSketch, 25, 0, 0, "FWTESTOLDERSKETCH", "FwSketchTests");

namespace {

using P = TsGePoint3d;

void setDrawingVersion(TsDbDatabase* db, const TsFwVersion& v)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    ASSERT_NE(info, nullptr);
    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
    record->version = v;
    record->close();
    info->clearAppl();
}

struct OlderSketch : PartFixture {
    TsDbObjectId plane, group, sketch, datum;

    OlderSketch()
    {
        static const bool registered = (TestOlderSketch::desc(), TestSketchPoint::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        plane = addFeature(p, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        sketch = addFeature(new TestOlderSketch(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group)),
                            "Sketch1");
        // A datum point as older releases left it: stored, not fixed.
        datum = addNode(new TestSketchPoint, false);
        DbRef<TsFwConstraintGroup>(group, TsDb::kForWrite)->setStoredDatumPoint(datum);
    }
    TsDbObjectId addNode(TsFwVirtualGeometry* record, bool line)
    {
        TsDbObjectId rid, nid;
        db->addTsDbObject(rid, record);
        record->close();
        TsFwConstrainedGeometry* n = line ? static_cast<TsFwConstrainedGeometry*>(
                                                new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(rid)))
                                          : new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db->addTsDbObject(nid, n);
        n->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid)), Fw::eOk);
        return nid;
    }
    // A straight segment with its ends cached as the older drawing saved them.
    template <class Segment>
    Segment* straight(const P& s, const P& e)
    {
        auto* l = new Segment;
        l->setStartPoint(s);
        l->setEndPoint(e);
        l->setLine(s, e - s);
        return l;
    }
    void restore()
    {
        with<TsFwConstrainedSketch>(sketch, [](TsFwConstrainedSketch* s) {
            s->postRestore();
            return 0;
        });
    }
    std::string recordClass(const TsDbObjectId& node) const
    {
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        const TsDbObject* r = tsmePeekObject(g->refTsFwVirtualGeometry().id());
        return r != nullptr ? r->isA()->name() : "";
    }
    std::pair<P, P> ends(const TsDbObjectId& node) const
    {
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        DbRef<TsFwVirtualBoundedLine> l(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return {l->startPoint(), l->endPoint()};
    }
    int containerCount() const
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        return g->containers().length();
    }
    // Visible entities of model space of the class (with the colour when given).
    int visibleInModelSpace(const char* className, short color = -1) const
    {
        DbRef<TsDbBlockTableRecord> ms(db->modelSpaceId(), TsDb::kForRead);
        int n = 0;
        for (const TsDbObjectId& id : ms->entityIds()) {
            DbRef<TsDbEntity> e(id, TsDb::kForRead);
            if (e.isOpen() && std::string(e->isA()->name()) == className && e->visibility() == TsDb::kVisible &&
                (color < 0 || e->colorIndex() == color))
                ++n;
        }
        return n;
    }
    bool datumFixed() const
    {
        DbRef<TsFwConstrainedGeometry> d(datum, TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray cs;
        d->getConnectedConstraints(cs);
        for (int i = 0; i < cs.length(); ++i)
            if (TsFwFixedConstraint::cast(tsmePeekObject(cs[i].id())) != nullptr)
                return true;
        return false;
    }
};

// A heavy polyline (0,0) (4,0) (4,3) in model space.
TsDbObjectId heavyPolyline(TsDbDatabase* db, std::vector<TsDbObjectId>& vertices)
{
    auto* pl = new TsDb2dPolyline;
    pl->setColorIndex(3);
    const TsDbObjectId id = addToModelSpace(db, pl);
    DbRef<TsDb2dPolyline> h(id, TsDb::kForWrite);
    for (const P& p : {P(0, 0, 0), P(4, 0, 0), P(4, 3, 0)}) {
        auto* v = new TsDb2dVertex(p, 0.0);
        TsDbObjectId vid;
        EXPECT_EQ(h->appendVertex(vid, v), Tsrn::eOk);
        v->close();
        vertices.push_back(vid);
    }
    return id;
}

} // namespace

// Each older form ends as lines of the current kind with the ends it was saved
// with, no containers and host lines in place of the polyline; the datum point
// is fixed. From 3.0.0.0 the segments stay; from 4.0.0.0 nothing changes.
TEST(OlderSketchRestore, EachOlderFormIsConvertedByItsVersion)
{
    struct Case {
        const char* name;
        TsFwVersion version;
        // Builds the two segments' records of the older form.
        std::function<std::pair<TsFwVirtualGeometry*, TsFwVirtualGeometry*>(OlderSketch&)> build;
        bool converted;
        bool fixed;
        bool consumed = false;
        short color = 3; // the polyline's colour the new lines take
    };
    // Before 1.2.0.15: segments name a heavy polyline and its vertices only.
    const auto namesOnly = [](OlderSketch& f) {
        std::vector<TsDbObjectId> v;
        const TsDbObjectId pl = heavyPolyline(f.db, v);
        auto* a = f.straight<TsFwVirtualLinePlineTsrn>(P(0, 0, 0), P(4, 0, 0));
        a->setVertexIds(tdsIdOf(v[0]), tdsIdOf(v[1]));
        a->setPolylineId(tdsIdOf(pl));
        auto* b = f.straight<TsFwVirtualLinePlineTsrn>(P(4, 0, 0), P(4, 3, 0));
        b->setVertexIds(tdsIdOf(v[1]), tdsIdOf(v[2]));
        b->setPolylineId(tdsIdOf(pl));
        return std::pair<TsFwVirtualGeometry*, TsFwVirtualGeometry*>(a, b);
    };
    // Before 1.2.0.15 with the polyline gone: each segment gets one of its own.
    const auto polylineGone = [](OlderSketch& f) {
        auto* a = f.straight<TsFwVirtualLinePlineTsrn>(P(0, 0, 0), P(4, 0, 0));
        auto* b = f.straight<TsFwVirtualLinePlineTsrn>(P(4, 0, 0), P(4, 3, 0));
        return std::pair<TsFwVirtualGeometry*, TsFwVirtualGeometry*>(a, b);
    };
    // From 1.2.0.15: a container over a lightweight polyline, segments bound to it.
    const auto inContainer = [](OlderSketch& f) {
        auto* pl = new TsDbPolyline;
        pl->setColorIndex(3);
        for (unsigned int i = 0; i < 3; ++i)
            pl->addVertexAt(i, i == 0 ? TsGePoint2d(0, 0) : i == 1 ? TsGePoint2d(4, 0) : TsGePoint2d(4, 3), 0.0);
        const TsDbObjectId c = TsFwVirtualContainer::make(addToModelSpace(f.db, pl));
        EXPECT_FALSE(c.isNull());
        {
            DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
            g->addContainer(DbRef<TsMeObject>(c));
        }
        std::vector<TsDbObjectId> v;
        DbRef<TsFwVirtualContainer>(c, TsDb::kForRead)->virtualVertices(v);
        auto* a = new TsFwVirtualLinePlineTsrn(c, v[0], v[1]);
        auto* b = new TsFwVirtualLinePlineTsrn(c, v[1], v[2]);
        EXPECT_EQ(a->initCache(TsGeMatrix3d(), TsGeMatrix3d()), 1);
        EXPECT_EQ(b->initCache(TsGeMatrix3d(), TsGeMatrix3d()), 1);
        return std::pair<TsFwVirtualGeometry*, TsFwVirtualGeometry*>(a, b);
    };
    const Case cases[] = {
        {"names only", TsFwVersion(1, 1, 0, 0), namesOnly, true, true},
        {"names only, consumed", TsFwVersion(1, 1, 0, 0), namesOnly, true, true, true},
        {"polyline gone", TsFwVersion(1, 1, 0, 0), polylineGone, true, true, false, -1},
        // 2.0.0.2 is the newer branch's 1.2.0.15.
        {"container 2.0", TsFwVersion(2, 0, 0, 5), inContainer, true, true},
        {"container 2.5", TsFwVersion(2, 5, 0, 0), inContainer, true, true},
        {"segments kept", TsFwVersion(3, 5, 0, 0), inContainer, false, true},
        {"current", TsFwVersion(4, 0, 0, 0), inContainer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderSketch f;
        auto [ra, rb] = c.build(f);
        const TsDbObjectId a = f.addNode(ra, true);
        const TsDbObjectId b = f.addNode(rb, true);
        if (c.consumed)
            f.with<TestOlderSketch>(f.sketch, [](TestOlderSketch* s) {
                s->consumeNow();
                return 0;
            });
        setDrawingVersion(f.db, c.version);
        f.restore();
        const char* kind = c.converted ? "TsFwVirtualBoundedLineTsrn" : "TsFwVirtualLinePlineTsrn";
        EXPECT_EQ(f.recordClass(a), kind);
        EXPECT_EQ(f.recordClass(b), kind);
        EXPECT_EQ(f.ends(a), std::make_pair(P(0, 0, 0), P(4, 0, 0)));
        EXPECT_EQ(f.ends(b), std::make_pair(P(4, 0, 0), P(4, 3, 0)));
        if (c.converted) {
            EXPECT_EQ(f.containerCount(), 0);
            EXPECT_EQ(f.visibleInModelSpace("TsFwLine", c.color), c.consumed ? 0 : 2);
            EXPECT_EQ(f.visibleInModelSpace("TsDbPolyline") + f.visibleInModelSpace("TsDb2dPolyline"), 0);
        }
        EXPECT_EQ(f.datumFixed(), c.fixed);
        // The converted group solves and keeps the saved geometry.
        {
            DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
            g->solve();
            g->commitUpdate();
        }
        EXPECT_EQ(f.ends(b), std::make_pair(P(4, 0, 0), P(4, 3, 0)));
    }
}

// A current drawing's profile in the active part shows its host entities as
// temporary graphics after reading; a consumed one, or one of a part that is
// not active, does not. Shown or not, they stay the drawing's own: never marked
// to be left out of the next save.
TEST(OlderSketchRestore, ACurrentProfileOfTheActivePartShowsItsEntities)
{
    struct Case {
        const char* name;
        bool consumed, active, shown;
    };
    for (const Case& c : {Case{"free, active", false, true, true}, Case{"consumed", true, true, false},
                          Case{"part not active", false, false, false}}) {
        SCOPED_TRACE(c.name);
        OlderSketch f;
        TsDbObjectId group;
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(f.db, group), Tsrn::eOk);
        g->close();
        const TsDbObjectId host = addToModelSpace(f.db, new TsDbLine(P(0, 0, 0), P(5, 0, 0)));
        {
            const TsDbObjectId record = addRecord<TsFwVirtualBoundedLineTsrn>(f.db, host, group);
            auto* n = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(record));
            TsDbObjectId node;
            f.db->addTsDbObject(node, n);
            n->close();
            DbRef<TsFwConstraintGroup>(group, TsDb::kForWrite)->addGeometryNode(DbRef<TsFwConstrainedGeometry>(node));
        }
        const TsDbObjectId profile =
            f.addFeature(new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(group),
                                                 TsFwProfileDescriptorTsMePtrList()),
                         "Profile1");
        if (c.consumed)
            f.with<TsFwConstrainedSketch>(profile, [](TsFwConstrainedSketch* s) {
                s->consume();
                return 0;
            });
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->setActivePart(c.active ? DbRef<TsFwPart>(f.part) : DbRef<TsFwPart>());
        }
        setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 0));
        TsEdDisplay::instance().reset();
        TsEdDisplay::instance().setLogOn(true);
        f.with<TsFwConstrainedSketch>(profile, [](TsFwConstrainedSketch* s) {
            s->postRestore();
            return 0;
        });
        const std::vector<std::string>& events = TsEdDisplay::instance().events();
        const std::string line = "graphics temp add TsDbLine " + host.handle().toString();
        const bool logged = std::any_of(events.begin(), events.end(),
                                        [&](const std::string& e) { return e.rfind(line, 0) == 0; });
        TsEdDisplay::instance().setLogOn(false);
        TsEdDisplay::instance().reset();
        EXPECT_EQ(logged, c.shown);
        EXPECT_FALSE(DbUtil::isEntTempGraphic(host));
    }
}

// Dimensions of a drawing older than 1.2.0.15 get their host dimensions
// repaired: a hidden one is given up, one that was lost is made again when
// its parameter still drives the sketch's part (and the sketch is not
// consumed), one whose parameter drives nothing stays without.
TEST(OlderSketchRestore, DimensionsOfTheOldestDrawingsGetTheirHostDimensionsRepaired)
{
    struct Case {
        const char* name;
        bool host, hidden, driving, consumed;
        bool hostAfter; // the dimension names a host dimension afterwards
        int madeInModelSpace; // host dimensions made in model space
    } const cases[] = {
        {"shown host kept", true, false, true, false, true, 0},
        {"hidden host given up", true, true, true, false, false, 0},
        {"lost host made again", false, false, true, false, true, 1},
        {"lost host of a consumed sketch", false, false, true, true, false, 0},
        {"lost host whose parameter drives nothing", false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderSketch f;
        setDrawingVersion(f.db, TsFwVersion(1, 2, 0, 10));
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(f.db).id()));
        DbRef<TsFwParam> p;
        ASSERT_EQ(TsFwParam::make(p, "d0", mgr->globalScope(), "4"), Fw::eOk);
        if (c.driving)
            f.with<TsFwConstrainedSketch>(f.sketch, [&](TsFwConstrainedSketch* s) {
                return s->connectDepNode(DbRef__TsFwDepNode(p.id()));
            });
        if (c.consumed)
            f.with<TestOlderSketch>(f.sketch, [](TestOlderSketch* s) {
                s->consumeNow();
                return 0;
            });
        TdsName name = {0, 0};
        TsDbObjectId host;
        if (c.host) {
            auto* h = new TsDbRotatedDimension;
            if (c.hidden)
                h->setVisibility(TsDb::kInvisible);
            host = addToModelSpace(f.db, h);
            ASSERT_EQ(tsdbGetTdsName(name, host), Tsrn::eOk);
        }
        const TsDbObjectId a = f.addNode(new TestSketchPoint, false), b = f.addNode(new TestSketchPoint, false);
        auto* d = new TsFwHorizontalDistanceConstr(p, name);
        TsDbObjectId dim;
        f.db->addTsDbObject(dim, d);
        d->close();
        {
            DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
            ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(dim), DbRef<TsFwConstrainedGeometry>(a),
                                           DbRef<TsFwConstrainedGeometry>(b), nullptr, true),
                      Fw::eOk);
        }
        const int before = f.visibleInModelSpace("TsDbRotatedDimension");
        f.restore();
        TdsName after = {0, 0};
        {
            DbRef<TsFwGeomConstraint> cd(dim, TsDb::kForRead);
            ASSERT_TRUE(cd.isOpen());
            cd->getTdsName(after);
        }
        EXPECT_EQ(!tdsNameNull(after), c.hostAfter);
        if (c.host)
            EXPECT_EQ(host.isErased(), c.hidden);
        EXPECT_EQ(f.visibleInModelSpace("TsDbRotatedDimension"), before + c.madeInModelSpace);
    }
}
