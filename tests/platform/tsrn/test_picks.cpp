// A point pick on a body gives the selection marker of what lies under it (the edge
// within the pick box nearest the viewer, else the first face the view meets), also
// through block references that rotate, scale and mirror it.
#include "HostTestUtil.h"

#include <gkr/api.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPoint.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

class Picks : public HostTest {
protected:
    void SetUp() override
    {
        gkrbridge_install_host_hooks();
        HostTest::SetUp();
    }

    static TsRnCommandRunner::Outcome run(const std::string& line)
    {
        std::string err;
        TsRnInput::instance().loadScript(line, &err);
        TsRnInputItem item;
        TsRnInput::instance().next(item);
        return TsRnCommandRunner::run(item.text);
    }

    // The box 0,0,0 10,20,30 as block B (model space emptied), seen from above.
    static void makeBlockB()
    {
        ASSERT_EQ(run("BOX 0,0,0 10,20,30"), TsRnCommandRunner::kEnded) << output();
        ASSERT_EQ(run("BLOCK B 0,0 L \"\""), TsRnCommandRunner::kEnded) << output();
    }

    struct Picked {
        TsDbObjectId hit;
        std::vector<TsDbObjectId> containers; // innermost first
        std::intptr_t marker = 0;
        bool ok = false;
    };

    static Picked pickAt(const std::string& point)
    {
        Picked p;
        answers(point + "\n");
        tds_name ent{};
        double pt[3], xform[4][4];
        resbuf* refs = nullptr;
        p.ok = tsedNEntSelP("Select: ", ent, pt, 0, xform, &refs, &p.marker) == TSRT_NORM;
        if (p.ok)
            tsdbGetObjectId(p.hit, ent);
        for (const resbuf* rb = refs; rb != nullptr; rb = rb->rbnext) {
            TsDbObjectId c;
            tsdbGetObjectId(c, rb->resval.rlname);
            p.containers.push_back(c);
        }
        tsutRelRb(refs);
        return p;
    }
};

struct MarkerCase {
    const char* label;
    std::vector<const char*> setup;
    const char* pick;
    size_t depth;   // block references between model space and the solid
    bool edge;      // an edge (else a face)
    position local; // in the box's own coordinates: the edge's middle, or a point of the face
};

TEST_F(Picks, MarkersOfEdgesAndFacesDirectlyAndThroughBlockReferences)
{
    // The box x 0..10, y 0..20, z 0..30 made block B; where each reference shows it was
    // worked out by hand. The view looks down, so the top (z 30) is nearest. Edge picks
    // lie just inside the top face: the edge within the pick box wins over the face.
    const char* box = "BOX 0,0,0 10,20,30";
    const char* blockB = "BLOCK B 0,0 L \"\"";
    // rotated 90 about 100,0: (x,y) -> (100-y, x)
    const std::vector<const char*> rotated = {box, blockB, "INSERT B 100,0 1 \"\" 90"};
    // scaled 2 at 200,0: (x,y,z) -> (200+2x, 2y, 2z)
    const std::vector<const char*> scaled = {box, blockB, "INSERT B 200,0 2 \"\" 0"};
    // mirrored at 300,0: (x,y) -> (300+x, -y)
    const std::vector<const char*> mirrored = {box, blockB, "INSERT B 300,0 1 -1 0"};
    // C holds B turned 90, (x,y) -> (-y,x); C at 500,0 scaled 2 and turned 90,
    // (u,v) -> (500-2v, 2u): together (x,y) -> (500-2x, -2y)
    const std::vector<const char*> twice = {box, blockB, "INSERT B 0,0 1 \"\" 90", "BLOCK C 0,0 L \"\"",
                                            "INSERT C 500,0 2 \"\" 90"};
    const MarkerCase cases[] = {
        {"edge: the top edge along y=0", {box}, "5,0.01", 0, true, position(5, 0, 30)},
        {"face: the top", {box}, "5,10", 0, false, position(5, 10, 30)},
        {"rotated: edge x=0", rotated, "90,0.01", 1, true, position(0, 10, 30)},
        {"rotated: face", rotated, "90,5", 1, false, position(5, 10, 30)},
        {"scaled: edge y=0", scaled, "210,0.01", 1, true, position(5, 0, 30)},
        {"scaled: face", scaled, "210,20", 1, false, position(5, 10, 30)},
        {"mirrored: edge x=10", mirrored, "309.99,-10", 1, true, position(10, 10, 30)},
        {"mirrored: face", mirrored, "305,-10", 1, false, position(5, 10, 30)},
        {"two references: edge x=0", twice, "499.99,-20", 2, true, position(0, 10, 30)},
        {"two references: face", twice, "490,-20", 2, false, position(5, 10, 30)},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.label);
        tsrnReset();
        TsApDocManager::instance().newDocument();
        for (const char* line : c.setup)
            ASSERT_EQ(run(line), TsRnCommandRunner::kEnded) << line << "\n" << output();
        const Picked p = pickAt(c.pick);
        ASSERT_TRUE(p.ok) << output();
        ASSERT_EQ(p.containers.size(), c.depth);
        ASSERT_EQ(c.edge, p.marker > 0) << "marker " << p.marker;
        TsDb3dSolid* solid = nullptr;
        ASSERT_EQ(tsdbOpenObject(solid, p.hit, TsDb::kForRead), Tsrn::eOk);
        auto* body = dynamic_cast<BODY*>(solid->body());
        ASSERT_NE(body, nullptr);
        if (c.edge) {
            const std::vector<ENTITY*>& edges = body->entities(GK_EDGE);
            ASSERT_LE(p.marker, static_cast<std::intptr_t>(edges.size()));
            position mid = static_cast<EDGE*>(edges[static_cast<size_t>(p.marker - 1)])->mid_pos();
            if (body->transform() != nullptr)
                mid = mid * *body->transform(); // body to model space
            EXPECT_LT((mid - c.local).len(), 1e-6) << mid.x() << "," << mid.y() << "," << mid.z();
        } else {
            const std::vector<ENTITY*>& faces = body->entities(GK_FACE);
            ASSERT_LE(-p.marker, static_cast<std::intptr_t>(faces.size()));
            point_face_containment in = point_unknown_face;
            ASSERT_TRUE(
                api_point_in_face(c.local, static_cast<FACE*>(faces[static_cast<size_t>(-p.marker - 1)]), in).ok());
            EXPECT_EQ(in, point_inside_face);
        }
        // The paths at the marker run from the outermost reference in to the solid.
        std::vector<TsDbObjectId> stack{p.hit};
        stack.insert(stack.end(), p.containers.begin(), p.containers.end());
        int n = 0;
        TsDbFullSubentPath* paths = nullptr;
        const TsDb::SubentType type = c.edge ? TsDb::kEdgeSubentType : TsDb::kFaceSubentType;
        ASSERT_EQ(solid->getSubentPathsAtGsMarker(type, p.marker, TsGePoint3d(), TsGeMatrix3d(), n, paths,
                                                  static_cast<int>(c.depth), stack.data()),
                  Tsrn::eOk);
        ASSERT_EQ(n, 1);
        const std::vector<TsDbObjectId> want(stack.rbegin(), stack.rend());
        EXPECT_EQ(paths[0].objectIds(), want);
        EXPECT_EQ(paths[0].subentId().index(), c.edge ? p.marker : -p.marker);
        delete[] paths;
        // A face marker has no edge of its own.
        if (!c.edge)
            EXPECT_NE(solid->getSubentPathsAtGsMarker(TsDb::kEdgeSubentType, p.marker, TsGePoint3d(), TsGeMatrix3d(), n,
                                                      paths),
                      Tsrn::eOk);
        solid->close();
    }
}

TEST_F(Picks, ASelectionSetMemberTellsMarkerPickAndReferences)
{
    makeBlockB();
    ASSERT_EQ(run("INSERT B 100,0 1 \"\" 90"), TsRnCommandRunner::kEnded);
    tds_name ref;
    ASSERT_EQ(tsdbEntLast(ref), TSRT_NORM);
    answers("90,5\n\"\"\n");
    tds_name ss;
    ASSERT_EQ(tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss), TSRT_NORM);
    resbuf* info = nullptr;
    ASSERT_EQ(tsedSSNameXEx(&info, ss, 0), TSRT_NORM);
    std::vector<const resbuf*> items;
    for (const resbuf* rb = info; rb != nullptr; rb = rb->rbnext)
        items.push_back(rb);
    // LB, method, the solid hit, marker, LB, 0, point, direction, LE, the reference, LE
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[1]->resval.rint, 1);
    TsDbObjectId hit, holder, refId;
    tsdbGetObjectId(hit, items[2]->resval.rlname);
    TsDb3dSolid* solid = nullptr;
    ASSERT_EQ(tsdbOpenObject(solid, hit, TsDb::kForRead), Tsrn::eOk) << "the solid inside the reference";
    solid->close();
    EXPECT_LT(items[3]->resval.rint, 0); // a face
    EXPECT_EQ(items[6]->restype, TSRT_3DPOINT);
    EXPECT_DOUBLE_EQ(items[6]->resval.rpoint[0], 90);
    EXPECT_DOUBLE_EQ(items[7]->resval.rpoint[2], -1); // looking down
    ASSERT_EQ(items[9]->restype, TSRT_ENAME);
    tsdbGetObjectId(holder, items[9]->resval.rlname);
    tsdbGetObjectId(refId, ref);
    EXPECT_EQ(holder, refId);
    tsutRelRb(info);
    // The set itself holds the reference.
    tds_name member;
    ASSERT_EQ(tsedSSName(ss, 0, member), TSRT_NORM);
    TsDbObjectId memberId;
    tsdbGetObjectId(memberId, member);
    EXPECT_EQ(memberId, refId);
    tsedSSFree(ss);
}

TEST_F(Picks, BadPicksGiveNoMarker)
{
    ASSERT_EQ(run("BOX 0,0,0 10,20,30"), TsRnCommandRunner::kEnded);
    tds_name n;
    ASSERT_EQ(tsdbEntLast(n), TSRT_NORM);
    TsDbObjectId box;
    tsdbGetObjectId(box, n);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TsDbObjectId picked;
    std::intptr_t marker = 7;
    const double good[3] = {5, 10, 0};
    ASSERT_TRUE(tsrnPickAt(good, picked, nullptr, &marker));
    EXPECT_LT(marker, 0);
    for (const std::vector<double>& p : {std::vector<double>{nan, 0, 0}, {1e300, 0, 0}, {0, 0, -1e300}}) {
        EXPECT_FALSE(tsrnPickAt(p.data(), picked, nullptr, &marker));
        EXPECT_EQ(marker, 0);
        EXPECT_EQ(tsrnMarkerAt(box, TsGeMatrix3d::kIdentity, p.data()), 0);
    }
    // Nothing under the cursor.
    const double off[3] = {50, 50, 0};
    EXPECT_FALSE(tsrnPickAt(off, picked, nullptr, &marker));
    EXPECT_EQ(tsrnMarkerAt(box, TsGeMatrix3d::kIdentity, off), 0);

    // A view direction or pick the kernel cannot use is refused by the body.
    TsDb3dSolid* solid = nullptr;
    ASSERT_EQ(tsdbOpenObject(solid, box, TsDb::kForRead), Tsrn::eOk);
    TsGePoint3d at;
    const TsGeVector3d down(0, 0, -1);
    EXPECT_EQ(solid->markerAtPick(TsGePoint3d(5, 10, 0), down, 0.1, marker, at), Tsrn::eOk);
    EXPECT_EQ(solid->markerAtPick(TsGePoint3d(5, 10, 0), TsGeVector3d(nan, 0, -1), 0.1, marker, at),
              Tsrn::eInvalidInput);
    EXPECT_EQ(solid->markerAtPick(TsGePoint3d(5, 10, 0), TsGeVector3d(0, 0, 1e300), 0.1, marker, at),
              Tsrn::eInvalidInput);
    EXPECT_EQ(solid->markerAtPick(TsGePoint3d(5, 10, 0), TsGeVector3d(0, 0, 0), 0.1, marker, at), Tsrn::eInvalidInput);
    EXPECT_EQ(solid->markerAtPick(TsGePoint3d(1e300, 10, 0), down, 0.1, marker, at), Tsrn::eInvalidInput);
    EXPECT_EQ(solid->markerAtPick(TsGePoint3d(5, 10, 0), down, -1, marker, at), Tsrn::eInvalidInput);
    EXPECT_EQ(marker, 0);
    solid->close();

    // A solid without a body, and an erased one, give nothing.
    auto* empty = new TsDb3dSolid;
    TsDbObjectId emptyId;
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, tsrnCurrentDatabase()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(ms->appendTsDbEntity(emptyId, empty), Tsrn::eOk);
    ms->close();
    empty->close();
    EXPECT_EQ(tsrnMarkerAt(emptyId, TsGeMatrix3d::kIdentity, good), 0);
    ASSERT_EQ(run("ERASE " + box.handle().toString() + " \"\""), TsRnCommandRunner::kEnded) << output();
    EXPECT_EQ(tsrnMarkerAt(box, TsGeMatrix3d::kIdentity, good), 0);
    EXPECT_FALSE(tsrnPickAt(good, picked, nullptr, &marker));
}

// Green lines stand for reference graphics ranked behind the others.
bool greenIsBehind(const TsDbEntity* e) { return TsDbLine::cast(e) != nullptr && e->colorIndex() == 3; }

TsDbObjectId addToModelSpace(TsDbEntity* e)
{
    TsDbObjectId id;
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, tsrnCurrentDatabase()->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk) {
        delete e;
        return id;
    }
    if (ms->appendTsDbEntity(id, e) == Tsrn::eOk)
        e->close();
    else
        delete e;
    ms->close();
    return id;
}

// Picks skip the exact test of entities their bound puts out of reach: the answers
// (entity, nested path, marker) are those of the full scan for a table of picks over
// curves of every bounded kind, a tilted and a thick one, a reference that scales
// and turns its block, a body and a line ranked behind, seen from above and askew.
TEST_F(Picks, BoundedPicksAnswerAsTheFullScanAndTestFewerEntities)
{
    TsEdPickBehind::add(&greenIsBehind);
    makeBlockB(); // a body, shown below through a reference
    // Block C: a circle, shown twice as big and turned a quarter.
    ASSERT_EQ(run("CIRCLE 10,0 2"), TsRnCommandRunner::kEnded) << output();
    ASSERT_EQ(run("BLOCK C 0,0 L \"\""), TsRnCommandRunner::kEnded) << output();
    ASSERT_EQ(run("INSERT B 200,0 2 \"\" 90"), TsRnCommandRunner::kEnded) << output();
    constexpr int kRow = 30;
    for (int i = 0; i < kRow; ++i)
        addToModelSpace(new TsDbCircle(TsGePoint3d(i * 10.0, 0, 0), TsGeVector3d(0, 0, 1), 3));
    addToModelSpace(new TsDbCircle(TsGePoint3d(0, 50, 5), TsGeVector3d(1, 0, 1), 4)); // tilted, above the plane
    addToModelSpace(new TsDbArc(TsGePoint3d(50, 50, 0), 5, 0, 1.5));
    addToModelSpace(new TsDbLine(TsGePoint3d(0, 30, 0), TsGePoint3d(100, 30, 0)));
    auto* thick = new TsDbLine(TsGePoint3d(120, 30, 0), TsGePoint3d(130, 40, 0));
    thick->setThickness(20);
    addToModelSpace(thick);
    auto* behind = new TsDbLine(TsGePoint3d(0, 29.9, 0), TsGePoint3d(100, 29.9, 0));
    behind->setColorIndex(3);
    addToModelSpace(behind);
    addToModelSpace(new TsDbPoint(TsGePoint3d(70, 60, 0)));
    // Dimensions answer no point pick, and do not hide the circle under them.
    for (int i = 0; i < 10; ++i)
        addToModelSpace(new TsDbAlignedDimension(TsGePoint3d(i * 10.0 - 3, 0, 0), TsGePoint3d(i * 10.0 + 3, 0, 0),
                                                 TsGePoint3d(i * 10.0, 1, 0)));
    ASSERT_EQ(run("INSERT C 300,100 2 \"\" 90"), TsRnCommandRunner::kEnded) << output();
    for (int i = 0; i < kRow; ++i) // the row again, so that the inserts are not last
        addToModelSpace(new TsDbCircle(TsGePoint3d(i * 10.0, -40, 0), TsGeVector3d(0, 0, 1), 3));

    const std::vector<std::vector<double>> picks = {
        {3, 0, 0},      {13.02, 0, 0},   {290, 3, 0},     {5, 0, 0},      {0, 54, 0},    {2.83, 50, 0},
        {55, 50, 0},    {53, 54, 0},     {50, 30, 0},     {50, 29.95, 0}, {50, 29.9, 0}, {125, 35, 0},
        {125.05, 35, 0}, {70, 60, 0},    {70.02, 60, 0},  {300, 120, 0},  {300, 124, 0}, {300, 116, 0},
        {190, 10, 0},   {180, 5, 0},     {150, -40, 0},   {153, -40, 0},  {500, 500, 0}, {-3, 0, 0},
        {40, 1, 0},     {43, 1, 0}};
    struct View {
        const char* label;
        double toViewer[3];
    };
    TsRnSysVars& vars = TsRnSysVars::instance();
    const TsRnSysVars::Var* v = vars.find("VIEWDIR");
    ASSERT_NE(v, nullptr);
    const TsRnVarValue before = v->value;
    int hits = 0;
    std::size_t boundedTests = 0, fullTests = 0;
    for (const View& view : {View{"from above", {0, 0, 1}}, View{"askew", {1, -1, 2}}}) {
        TsRnVarValue dir = before;
        std::copy(std::begin(view.toViewer), std::end(view.toViewer), dir.point);
        vars.setInternal("VIEWDIR", dir);
        for (const std::vector<double>& p : picks) {
            SCOPED_TRACE(std::string(view.label) + " at " + std::to_string(p[0]) + "," + std::to_string(p[1]));
            TsDbObjectId picked[2];
            std::vector<TsDbObjectId> nested[2];
            std::intptr_t marker[2] = {0, 0};
            bool ok[2];
            std::size_t tests[2], past[2];
            for (int full = 0; full < 2; ++full) {
                tsrnPickBounds(full == 0);
                ok[full] = tsrnPickAt(p.data(), picked[full], &nested[full], &marker[full]);
                tests[full] = tsrnPickExactTests();
                past[full] = tsrnPickPastBounds();
            }
            tsrnPickBounds(true);
            EXPECT_EQ(ok[0], ok[1]);
            EXPECT_EQ(picked[0], picked[1]);
            EXPECT_EQ(nested[0], nested[1]);
            EXPECT_EQ(marker[0], marker[1]);
            hits += ok[1] ? 1 : 0;
            boundedTests += tests[0];
            fullTests += tests[1];
            // Only what lies near the pick is tested exactly: not the rows of
            // circles, nor dimensions, nor references (their own entities are).
            EXPECT_LE(tests[0], 3u);
            // Nor are the rows opened past their spheres: that, not the exact test,
            // is what a far circle costs (its near point is asked cheaply).
            EXPECT_LT(past[0] + 2 * kRow, past[1]);
        }
    }
    vars.setInternal("VIEWDIR", before);
    EXPECT_GE(hits, 20);       // the table is mostly hits, so it compares answers
    EXPECT_LT(hits, int(2 * picks.size())); // and has misses
    EXPECT_GE(fullTests, 2 * picks.size() * 2 * kRow);
    EXPECT_LT(boundedTests * 5, fullTests);
}

// A pick keeps each entity's bound from pick to pick: entities it put beyond the pick
// box are not opened again while unchanged, however many there are.
TEST_F(Picks, UnchangedEntitiesBeyondThePickAreNotOpenedAgain)
{
    const double at[3] = {3, 0, 0};
    const TsDbObjectId near = addToModelSpace(new TsDbCircle(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 3));
    std::vector<std::size_t> again;
    int far = 0;
    for (int rows : {20, 200}) {
        const int added = rows - far;
        for (; far < rows; ++far)
            addToModelSpace(new TsDbCircle(TsGePoint3d(100 + far * 10.0, 0, 0), TsGeVector3d(0, 0, 1), 3));
        TsDbObjectId picked;
        ASSERT_TRUE(tsrnPickAt(at, picked, nullptr, nullptr));
        EXPECT_GT(tsrnPickOpens(), std::size_t(added)) << "the new circles are read once";
        ASSERT_TRUE(tsrnPickAt(at, picked, nullptr, nullptr));
        EXPECT_EQ(picked, near);
        again.push_back(tsrnPickOpens());
    }
    EXPECT_EQ(again[0], again[1]);
    EXPECT_LE(again[1], 1u); // the circle under the pick
}

// A kept bound goes with every change of its entity: a circle beyond the pick, its
// bound kept, then brought under the pick by each way an entity changes, is found.
TEST_F(Picks, AnEntityBroughtUnderThePickIsFoundAfterEachKindOfChange)
{
    const TsGePoint3d under(47, 0, 0), away(100, 0, 0);
    const double at[3] = {50, 0, 0};
    auto moveTo = [](const TsDbObjectId& id, const TsGePoint3d& c) {
        TsDbCircle* circle = nullptr;
        ASSERT_EQ(tsdbOpenObject(circle, id, TsDb::kForWrite, true), Tsrn::eOk);
        circle->setCenter(c);
        circle->close();
    };
    struct Row {
        const char* label;
        bool startsUnder;
        std::function<void(TsDbDatabase*, const TsDbObjectId&)> before; // ends with the circle away
        std::function<void(TsDbDatabase*, const TsDbObjectId&)> change; // brings it under
    };
    auto step = [](TsDbDatabase* db, const std::function<void()>& f) {
        db->beginUndoStep();
        f();
        db->endUndoStep();
    };
    const std::vector<Row> rows = {
        {"moved", false, nullptr, [&](TsDbDatabase*, const TsDbObjectId& id) { moveTo(id, under); }},
        {"moved, the open cancelled", false, nullptr,
         [&](TsDbDatabase*, const TsDbObjectId& id) {
             TsDbCircle* c = nullptr;
             ASSERT_EQ(tsdbOpenObject(c, id, TsDb::kForWrite), Tsrn::eOk);
             c->setCenter(under);
             c->cancel();
         }},
        {"moved, the open downgraded", false, nullptr,
         [&](TsDbDatabase*, const TsDbObjectId& id) {
             TsDbCircle* c = nullptr;
             ASSERT_EQ(tsdbOpenObject(c, id, TsDb::kForWrite), Tsrn::eOk);
             c->setCenter(under);
             c->downgradeOpen();
             TsDbObjectId picked;
             EXPECT_TRUE(tsrnPickAt(at, picked, nullptr, nullptr)) << "still open for read";
             EXPECT_EQ(picked, id);
             c->close();
         }},
        {"undone", true, [&](TsDbDatabase* db, const TsDbObjectId& id) { step(db, [&] { moveTo(id, away); }); },
         [&](TsDbDatabase* db, const TsDbObjectId&) { ASSERT_EQ(db->undo(), Tsrn::eOk); }},
        {"redone", false,
         [&](TsDbDatabase* db, const TsDbObjectId& id) {
             step(db, [&] { moveTo(id, under); });
             ASSERT_EQ(db->undo(), Tsrn::eOk);
         },
         [&](TsDbDatabase* db, const TsDbObjectId&) { ASSERT_EQ(db->redo(), Tsrn::eOk); }},
        {"transaction aborted", true,
         [&](TsDbDatabase* db, const TsDbObjectId& id) {
             ASSERT_EQ(db->startTransaction(), Tsrn::eOk);
             moveTo(id, away);
         },
         [&](TsDbDatabase* db, const TsDbObjectId&) { ASSERT_EQ(db->abortTransaction(), Tsrn::eOk); }},
    };
    // An erase and its undo leave the bound as it was; an erased entity is not picked
    // whether its bound is kept or not.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        tsrnReset();
        TsApDocManager::instance().newDocument();
        TsDbDatabase* db = tsrnCurrentDatabase();
        const TsDbObjectId id =
            addToModelSpace(new TsDbCircle(row.startsUnder ? under : away, TsGeVector3d(0, 0, 1), 3));
        TsDbObjectId picked;
        EXPECT_EQ(tsrnPickAt(at, picked, nullptr, nullptr), row.startsUnder);
        if (row.before)
            row.before(db, id);
        // With the circle away, a pick opens it and keeps its bound.
        EXPECT_FALSE(tsrnPickAt(at, picked, nullptr, nullptr));
        EXPECT_FALSE(tsrnPickAt(at, picked, nullptr, nullptr));
        EXPECT_EQ(tsrnPickOpens(), 0u) << "the bound is kept";
        row.change(db, id);
        ASSERT_TRUE(tsrnPickAt(at, picked, nullptr, nullptr));
        EXPECT_EQ(picked, id);
    }
}

// A block's entities keep their bounds in the block's coordinates: a reference moved
// over the pick shows its circle there.
TEST_F(Picks, ABlockEntityIsFoundWhenItsReferenceIsMovedUnderThePick)
{
    ASSERT_EQ(run("CIRCLE 0,0 3"), TsRnCommandRunner::kEnded) << output();
    ASSERT_EQ(run("BLOCK C 0,0 L \"\""), TsRnCommandRunner::kEnded) << output();
    ASSERT_EQ(run("INSERT C 100,0 1 \"\" 0"), TsRnCommandRunner::kEnded) << output();
    const double at[3] = {50, 0, 0};
    TsDbObjectId picked;
    std::vector<TsDbObjectId> nested;
    EXPECT_FALSE(tsrnPickAt(at, picked, &nested, nullptr));
    EXPECT_FALSE(tsrnPickAt(at, picked, &nested, nullptr));
    EXPECT_EQ(tsrnPickOpens(), 1u) << "the reference, not its circle";
    tds_name last{};
    ASSERT_EQ(tsdbEntLast(last), TSRT_NORM);
    TsDbObjectId refId;
    ASSERT_EQ(tsdbGetObjectId(refId, last), Tsrn::eOk);
    TsDbBlockReference* ref = nullptr;
    ASSERT_EQ(tsdbOpenObject(ref, refId, TsDb::kForWrite), Tsrn::eOk);
    ref->setPosition(TsGePoint3d(47, 0, 0));
    ref->close();
    ASSERT_TRUE(tsrnPickAt(at, picked, &nested, nullptr));
    EXPECT_EQ(picked, refId);
    EXPECT_EQ(nested.size(), 1u);
}

TEST_F(Picks, ReferencesNestedAHundredDeepEndTheSearchWithoutAMarker)
{
    makeBlockB();
    ASSERT_EQ(run("INSERT B 0,0 1 \"\" 0"), TsRnCommandRunner::kEnded);
    for (int i = 0; i < 100; ++i) {
        const std::string name = "N" + std::to_string(i);
        ASSERT_EQ(run("BLOCK " + name + " 0,0 L \"\""), TsRnCommandRunner::kEnded) << output();
        ASSERT_EQ(run("INSERT " + name + " 0,0 1 \"\" 0"), TsRnCommandRunner::kEnded) << output();
    }
    TsDbObjectId picked;
    std::vector<TsDbObjectId> below;
    std::intptr_t marker = 7;
    const double p[3] = {5, 10, 0};
    EXPECT_FALSE(tsrnPickAt(p, picked, &below, &marker));
    EXPECT_EQ(marker, 0);
}

} // namespace
