// Object snaps on a part's edges, the last edge snap it remembers, the host's
// sub-entity ids of its body, and the feature displays it refreshes.
#include "PartFixture.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwFeatureDisplay.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <gkr/topology.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnCodes.h>

#include <algorithm>

// A feature that sweeps along a 3D path, as far as its kind bit goes.
class FwSweepTestFeature : public FwPartTestFeature {
    TSRX_DECLARE_MEMBERS(FwSweepTestFeature);
    unsigned long maskBit() const override { return 0x800; }
};
TSRX_DXF_DEFINE_MEMBERS(FwSweepTestFeature, FwPartTestFeature, 25, 0, 0, "FWSWEEPTESTFEATURE", "FwPartTests");

namespace {

// A point of the body's own space in model space (a placed body keeps its transform).
BODY* gBody = nullptr;
// Maps through the transform of whatever body gBody last pointed to, and returns the point
// unchanged when gBody is null or has no transform. edges() sets gBody; a test that maps points
// before that must set it itself, because the pointer outlives the test that stored it.
TsGePoint3d host(const position& local)
{
    const position p = gBody != nullptr && gBody->transform() != nullptr ? local * *gBody->transform() : local;
    return TsGePoint3d(p.x(), p.y(), p.z());
}

class PartSnap : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        if (!tsrxClassByName("FwSweepTestFeature"))
            FwSweepTestFeature::rxInit();
        part = boxPart("0,0,0", "10,10,10");
        ASSERT_FALSE(part.isNull());
    }

    // The marker of the shown body's edge (its place among the body's edges).
    std::intptr_t marker(ENTITY* edge) const
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        // The index counts from 1, as the sub-entity test below shows (third edge, index 3), which
        // leaves 0 free to mean no edge.
        return p->internalSubentId(edge).index();
    }
    // Also points gBody at the body, so host() can be used on the returned edges. The pointers are
    // borrowed from the body and the part is closed again on return, so they hold as long as the
    // part keeps that body.
    std::vector<EDGE*> edges() const
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        gBody = p->getBody();
        std::vector<EDGE*> out;
        for (ENTITY* e : static_cast<BODY*>(p->getBody())->entities(GK_EDGE))
            out.push_back(static_cast<EDGE*>(e));
        return out;
    }
    // The pick is passed for both point arguments, and the sub-entity ids are dropped. points is
    // not cleared here, so a caller that reuses a vector clears it first.
    Tsrn::ErrorStatus snap(TsDb::OsnapMode mode, std::intptr_t gsMarker, const TsGePoint3d& pick,
                           std::vector<TsGePoint3d>& points) const
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        std::vector<int> ids;
        return p->getOsnapPoints(mode, gsMarker, pick, pick, TsGeMatrix3d::kIdentity, points, ids);
    }
    // Reading uses up the remembered snap: a second call gives -1 until another snap on an edge
    // succeeds. mode may be null when just the marker matters.
    std::int32_t lastSnap(std::int32_t* mode = nullptr) const
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        return p->lastEdgeSnapGsMarker(mode);
    }

    DbRef__TsFwPart part;
};


TEST_F(PartSnap, SnapsOnAnEdgeGiveItsPointsAndAreRememberedUntilRead)
{
    const std::vector<EDGE*> all = edges();
    ASSERT_EQ(all.size(), 12u);
    EDGE* edge = all[4];
    const std::intptr_t m = marker(edge);
    ASSERT_GT(m, 0);
    const TsGePoint3d start = host(edge->start_pos()), end = host(edge->end_pos()), mid = host(edge->mid_pos());
    // A pick beside the edge's middle, off the body.
    TsGeVector3d out = mid - TsGePoint3d(5, 5, 5);
    // The offset from the cube's centre to an edge's middle is perpendicular to the edge, so the
    // edge point nearest the pick is the middle itself. For a middle at (10,10,5) the offset
    // (5,5,0) shrinks to about (0.35,0.35,0), giving the pick (10.35,10.35,5).
    const TsGePoint3d beside = mid + out.normalize() * 0.5;
    struct Case {
        const char* what;
        TsDb::OsnapMode mode;
        std::vector<TsGePoint3d> expected;
    } cases[] = {
        {"end", TsDb::kOsModeEnd, {start, end}},
        {"mid", TsDb::kOsModeMid, {mid}},
        {"nearest", TsDb::kOsModeNear, {mid}},
        {"centre of a line", TsDb::kOsModeCen, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TsGePoint3d> points;
        ASSERT_EQ(snap(c.mode, m, beside, points), Tsrn::eOk);
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_LT(points[i].distanceTo(c.expected[i]), 1e-9);
        std::int32_t mode = 0;
        // This holds for the centre case as well: a straight edge has no centre, yet the call
        // succeeds with no points and is remembered.
        EXPECT_EQ(lastSnap(&mode), m);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(lastSnap(), -1) << "read once";
    }
    // Without a marker the body offers no edge: no point, and the last snap is forgotten.
    std::vector<TsGePoint3d> none;
    // A good snap first, left unread, so there is something for the call with marker 0 to forget.
    EXPECT_EQ(snap(TsDb::kOsModeEnd, m, beside, none), Tsrn::eOk);
    none.clear();
    EXPECT_EQ(snap(TsDb::kOsModeEnd, 0, beside, none), Tsrn::eOk);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(lastSnap(), -1);
    // A marker naming no edge fails and is not remembered.
    EXPECT_EQ(snap(TsDb::kOsModeEnd, 99, beside, none), Tsrn::eInvalidInput);
    EXPECT_EQ(lastSnap(), -1);
}

TEST_F(PartSnap, NearestGivesNoPointOnTheEdgesOfASweepAlongA3dPath)
{
    // The sweep made the top face: its edges are the sweep's.
    auto* f = new FwSweepTestFeature;
    f->mPart = part;
    TsDbObjectId id;
    ASSERT_EQ(f->addToDatabase(TsMeDatabaseContext(db(), db()->namedObjectsDictionaryId()), id), Tsrn::eOk);
    f->close();
    installAtEnd(part, id);
    FACE* top = nullptr;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        // host() is needed before edges() has run in this test, so gBody is set by hand.
        gBody = p->getBody();
        for (ENTITY* e : gBody->entities(GK_FACE)) {
            auto* f = static_cast<FACE*>(e);
            // The lowest point of the face must be at the top: of the six faces only the one at z
            // = 10 passes, since the side faces start at z = 0.
            if (host(f->bound().low()).z > 9.999)
                top = f;
        }
    }
    ASSERT_NE(top, nullptr);
    // The tag goes on the face's surface and names the feature as its leaf, with no parents.
    // getFeatureEdges() below depends on it, so it has to exist first.
    new ATTRIB_STAG(top->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(id), -1);
    ENTITY_LIST swept;
    ASSERT_GT(getFeatureEdges(DbRef__TsFwFeature(id), swept), 0);

    EDGE* sweptEdge = static_cast<EDGE*>(swept[0]);
    EDGE* bottomEdge = nullptr;
    // An edge whose highest point is at z = 0 lies wholly in the bottom; upright edges reach z =
    // 10. Of the four that match, the last one found is kept.
    for (EDGE* e : edges())
        if (host(e->bound().high()).z < 1e-9)
            bottomEdge = e;
    ASSERT_NE(bottomEdge, nullptr);
    ASSERT_LT(swept.lookup(bottomEdge), 0);

    std::vector<TsGePoint3d> points;
    const TsGePoint3d nearSwept = host(sweptEdge->mid_pos()) + TsGeVector3d(0, 0, 0.1);
    EXPECT_EQ(snap(TsDb::kOsModeNear, marker(sweptEdge), nearSwept, points), static_cast<Tsrn::ErrorStatus>(1));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(snap(TsDb::kOsModeEnd, marker(sweptEdge), nearSwept, points), Tsrn::eOk) << "only nearest is refused";
    EXPECT_EQ(points.size(), 2u);
    // Uses up the memory of the end snap, so the marker read at the end can come from the bottom
    // edge's snap alone.
    lastSnap();
    points.clear();
    const TsGePoint3d nearBottom = host(bottomEdge->mid_pos()) + TsGeVector3d(0, 0, -0.1);
    ASSERT_EQ(snap(TsDb::kOsModeNear, marker(bottomEdge), nearBottom, points), Tsrn::eOk);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_LT(points[0].distanceTo(host(bottomEdge->mid_pos())), 1e-9);
    EXPECT_EQ(lastSnap(), marker(bottomEdge));
}

TEST_F(PartSnap, TheHostSnapFindsTheEdgeUnderThePick)
{
    // The host's snap asks the part with the marker of the edge drawn nearest the pick.
    const double nearCorner[3] = {10.05, 10.02, 9.97};
    double r[3] = {0, 0, 0};
    ASSERT_EQ(tsedOsnap(nearCorner, "_end", r), TSRT_NORM);
    EXPECT_LT(TsGePoint3d(r[0], r[1], r[2]).distanceTo(TsGePoint3d(10, 10, 10)), 1e-9);
    const double nearEdge[3] = {3.0, 10.02, 10.01};
    ASSERT_EQ(tsedOsnap(nearEdge, "_nea", r), TSRT_NORM);
    EXPECT_LT(TsGePoint3d(r[0], r[1], r[2]).distanceTo(TsGePoint3d(3, 10, 10)), 1e-9);
    // A remembered marker shows that the host's snap went through the part's own getOsnapPoints().
    EXPECT_GT(lastSnap(), 0);
    const double inside[3] = {5, 5, 5};
    EXPECT_EQ(tsedOsnap(inside, "_end", r), TSRT_ERROR) << "no edge within the aperture";
}

TEST_F(PartSnap, SubentityIdsNumberTheShownBodysEntitiesByKind)
{
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    auto* body = static_cast<BODY*>(p->getBody());
    struct Case {
        gkr_kind kind;
        TsDb::SubentType type;
    } cases[] = {{GK_FACE, TsDb::kFaceSubentType}, {GK_EDGE, TsDb::kEdgeSubentType}, {GK_VERTEX, TsDb::kVertexSubentType}};
    for (const Case& c : cases) {
        const std::vector<ENTITY*>& all = body->entities(c.kind);
        ASSERT_GT(all.size(), 2u);
        // Index 2 in the list is the third entity, hence id 3; the count starts again at 1 for
        // each kind.
        EXPECT_EQ(p->internalSubentId(all[2]), TsDbSubentId(c.type, 3));
    }
    EXPECT_EQ(p->internalSubentId(body), TsDbSubentId()) << "the body itself is no sub-entity";
    EXPECT_EQ(p->internalSubentId(nullptr), TsDbSubentId());
}

// Counts the modified notifications of the objects it watches.
struct ModifiedCounter : TsDbObjectReactor {
    void modified(const TsDbObject*) override { ++count; }
    int count = 0;
};

TEST_F(PartSnap, UpdatingFeatureDisplaysRewritesOnlyTheDisplaysInThePartsBlock)
{
    const DbRef__TsFwFeature feature = addFeature(part, "Work1");
    auto* display = new TsFwFeatureDisplay(feature, 1);
    const TsDbObjectId displayId = append(db()->modelSpaceId(), display);
    ASSERT_TRUE(command({"LINE", "0,0,20", "5,5,20", ""}));
    const TsDbObjectId line = lastEntity();
    ModifiedCounter counter;
    for (const TsDbObjectId& id : {displayId, line}) {
        TsDbObject* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForWrite), Tsrn::eOk);
        o->addReactor(&counter);
        o->close();
    }
    // Adding the reactors under write access may already have notified the counter, so it starts
    // from zero just before the update.
    counter.count = 0;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        EXPECT_EQ(p->updateFeatureDisplays(), Fw::eOk);
    }
    EXPECT_EQ(counter.count, 1) << "the display, not the line";
    // The counter lives on this test's stack, so both objects must let go of it before it is
    // destroyed.
    for (const TsDbObjectId& id : {displayId, line}) {
        TsDbObject* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForWrite), Tsrn::eOk);
        o->removeReactor(&counter);
        o->close();
    }
    // A part in no block has none to update.
    TsFwPart loose;
    EXPECT_EQ(loose.updateFeatureDisplays(), Fw::eGenericError);
}

} // namespace
