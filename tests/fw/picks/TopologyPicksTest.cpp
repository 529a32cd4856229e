// Picks of faces, edges, vertices and outlines of a part's body, of work
// features and of paths, answered as a user answers the prompts, on the
// 40 x 40 x 10 plate (centred on the origin) seen from above.
#include "ProfileTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/path3d/TsFwHelixPath3dTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPlaneOffset.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwPathPick.h"
#include "profile/TsFwPath2d.h"
#include "select/FwPlaneSelSet.h"
#include "select/FwSketchedFeatPick.h"
#include "select/FwTopologyPick.h"
#include "select/FwWorkFeaturePick.h"
#include "sketch/FwDimensionPick.h"
#include "sketch/FwSketchDimXdata.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/CommandData.h>
#include <tsme/TsMeSilhouette.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbText.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

struct Picks : ProfileFixture, ::testing::Test {
    Picks()
    {
        static const bool registered =
            (TsFwDatumPlaneAbs::desc(), TsFwDatumAxisAbs::desc(), TsFwDatumPlaneOffset::desc(), TsFwPath2d::desc(),
             tsrxBuildClassHierarchy(), true);
        (void)registered;
        activate(part);
        TsRnInput::instance().clear();
        TsRnInput::instance().setExhausted(false);
        TsRnOutput::instance().clear();
    }
    ~Picks()
    {
        TsRnInput::instance().clear();
        TsRnInput::instance().setExhausted(false);
        tsedSetCurrentUCS(TsGeMatrix3d());
    }
    void activate(const TsDbObjectId& p)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(p)), 0);
    }
    static void answers(std::initializer_list<const char*> list)
    {
        for (const char* a : list)
            TsRnInput::instance().push(a);
    }
    static TsFwPickList picksOf(const char* answer)
    {
        answers({answer});
        TsFwPickList picks;
        readPickList("\nPick: ", picks);
        return picks;
    }
    static int count(const std::string& what)
    {
        const std::string& text = TsRnOutput::instance().text();
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Another part in model space on the body.
    TsDbObjectId otherPart(BODY* body)
    {
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        const TsDbObjectId id = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
        withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
        return id;
    }
    // A shown fixed work plane of the part; its display's handle.
    std::string workPlane(const TsDbObjectId& of, const position& root, const unit_vector& normal,
                          TsDbObjectId* id = nullptr)
    {
        const TsDbObjectId made =
            addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(of), ::plane(root, normal), 4, 1, 1));
        if (id != nullptr)
            *id = made;
        DbRef<TsFwDatumPlane> p(made, TsDb::kForRead);
        return p->datumDisplay().id().handle().toString();
    }
    static void expectVector(const vector& got, const vector& want, const std::string& what)
    {
        EXPECT_NEAR(got.x(), want.x(), 1e-9) << what;
        EXPECT_NEAR(got.y(), want.y(), 1e-9) << what;
        EXPECT_NEAR(got.z(), want.z(), 1e-9) << what;
    }
    static void expectPlane(const TsDbObjectId& id, const TsDbObjectId& of, double offset, const vector& normal,
                            const std::string& what)
    {
        DbRef<TsFwDatumPlane> p(id, TsDb::kForRead);
        ASSERT_TRUE(p.isOpen()) << what;
        EXPECT_EQ(p->partId(), of) << what;
        ::plane pl;
        ASSERT_TRUE(p->getPlane(pl)) << what;
        expectVector(pl.normal, normal, what);
        const position& r = pl.root_point;
        EXPECT_NEAR(r.x() * normal.x() + r.y() * normal.y() + r.z() * normal.z(), offset, 1e-9) << what;
    }
};

// Which kinds of faces and edges the masks let through.
TEST(PickMasks, FacesAndEdgesPassByTheirKind)
{
    struct Shape {
        const char* name;
        BODY* body;
    };
    BODY *box = nullptr, *cylinder = nullptr, *cone = nullptr, *ball = nullptr, *ring = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, box).ok());
    ASSERT_TRUE(api_make_frustum(4, 1, 1, 1, cylinder).ok());
    ASSERT_TRUE(api_make_frustum(4, 2, 2, 1, cone).ok());
    ASSERT_TRUE(api_make_sphere(1, ball).ok());
    ASSERT_TRUE(api_make_torus(3, 1, ring).ok());
    // Per shape: the mask bits its curved face passes and its first curved edge passes.
    const struct {
        Shape shape;
        int faceBits;
        int edgeBits;
    } cases[] = {{{"box", box}, 1, 1},
                 {{"cylinder", cylinder}, 2, 2},
                 {{"cone", cone}, 2, 2},
                 {{"sphere", ball}, 4, 0},
                 {{"torus", ring}, 8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.name);
        FACE* curved = nullptr;
        for (ENTITY* f : c.shape.body->entities(GK_FACE))
            if (curved == nullptr || static_cast<FACE*>(f)->geometry()->equation().type() != plane_type)
                curved = static_cast<FACE*>(f);
        for (int bit : {1, 2, 4, 8, 16})
            EXPECT_EQ(faceMatchesTypeMask(curved, bit), bit == c.faceBits) << "face bit " << bit;
        EXPECT_TRUE(faceMatchesTypeMask(curved, 255));
        EXPECT_FALSE(faceMatchesTypeMask(nullptr, 255));
        EDGE* edge = nullptr;
        for (ENTITY* e : c.shape.body->entities(GK_EDGE))
            if (static_cast<EDGE*>(e)->geometry() != nullptr && edge == nullptr)
                edge = static_cast<EDGE*>(e);
        if (c.edgeBits == 0)
            continue;
        ASSERT_NE(edge, nullptr);
        for (int bit : {1, 2, 4, 8, 16})
            EXPECT_EQ(edgeMatchesTypeMask(edge, bit), bit == c.edgeBits) << "edge bit " << bit;
    }
    for (BODY* b : {box, cylinder, cone, ball, ring})
        api_del_entity(b);
}

// A pick near an end of the plate's top front edge (y -20, z 5) gives that
// end; one at its middle none; the start and end choices ignore where.
TEST_F(Picks, AVertexIsTheEndOfThePickedEdgeNearestThePick)
{
    struct Case {
        double x;
        int choice;
        Fw::Status status;
        double wantX; // of the vertex (y -20, z 5)
    };
    const Case cases[] = {{-19, 0, Fw::eOk, -20},
                          {18, 0, Fw::eOk, 20},
                          {0, 0, Fw::eGenericError, 0},
                          {-19, 3, Fw::eGenericError, 0},
                          {-19, 4, Fw::eGenericError, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " choice " + std::to_string(c.choice));
        TsFwPickList picks;
        picks.pickPoint = TsGePoint3d(c.x, -20, 0);
        VERTEX* v = nullptr;
        TsFwPartInstance instance;
        ASSERT_EQ(getVertexFromPick(picks, v, instance, 1, c.choice), c.status);
        if (c.status != Fw::eOk)
            continue;
        ASSERT_NE(v, nullptr);
        expectVector(v->coords() - position(0, 0, 0), vector(c.wantX, -20, 5), "vertex");
        EXPECT_EQ(instance.part().id(), part);
    }
    // The start and the end choices give the two ends wherever the edge is picked.
    TsFwPickList middle;
    middle.pickPoint = TsGePoint3d(0, -20, 0);
    VERTEX *start = nullptr, *end = nullptr;
    TsFwPartInstance instance;
    ASSERT_EQ(getVertexFromPick(middle, start, instance, 1, 1), Fw::eOk);
    ASSERT_EQ(getVertexFromPick(middle, end, instance, 1, 2), Fw::eOk);
    EXPECT_NE(start, end);
    EXPECT_NEAR(std::fabs(start->coords().x() - end->coords().x()), 40, 1e-9);
    // Points that are no usable pick.
    for (double bad : {std::nan(""), 1e300, -HUGE_VAL}) {
        TsFwPickList picks;
        picks.pickPoint = TsGePoint3d(bad, -20, 0);
        VERTEX* v = nullptr;
        EXPECT_EQ(getVertexFromPick(picks, v, instance, 1, 0), Fw::eGenericError) << bad;
    }
}

// The edge under the cursor, seen from above and askew: picks beside the plate's
// box, or just off a corner where the view line grazes the box's sphere, still
// find their edge; a view line that passes the plate by finds none.
TEST_F(Picks, AnEdgeBesideThePlateIsFoundAndALineBesideItFindsNone)
{
    const double reach = getPickBoxSize();
    ASSERT_GT(reach, 0);
    ASSERT_LT(reach, 1);
    // The corner (20, 20, 5) lies on the sphere round the plate's box; seen along
    // (-1, 1, 0), a pick pushed out from it by half the reach passes that far from it.
    const vector out = vector(20, 20, 5) / vector(20, 20, 5).len();
    const double half = reach / 2;
    struct Case {
        const char* what;
        vector toViewer;
        TsGePoint3d at;
        bool found;
        double distance;
        position mid; // of the edge found
    };
    const Case cases[] = {
        {"top, right edge", {0, 0, 1}, {20, 0, 0}, true, 0, {20, 0, 5}},
        {"top, beside the corner", {0, 0, 1}, {20 + half, 20 + half, 0}, true, half * std::sqrt(2.0), {}},
        {"top, past the plate", {0, 0, 1}, {60, 0, 0}, false, 0, {}},
        {"askew, through the right top edge", {1, 0, 1}, {30, 0, 15}, true, 0, {20, 0, 5}},
        {"askew, past the plate", {1, 0, 1}, {60, 0, 15}, false, 0, {}},
        {"grazing the corner",
         {1, -1, 0},
         {20 + out.x() * half, 20 + out.y() * half, 5 + out.z() * half},
         true,
         half,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TsRnSysVars::instance().setInternal("VIEWDIR", TsRnVarValue::ofPoint(c.toViewer.x(), c.toViewer.y(), c.toViewer.z()));
        EDGE* edge = nullptr;
        double distance = -1;
        const Fw::Status s = getEdgeUnderCursor(edge, TsFwPartInstance(DbRef__TsFwPart(part)), 255, c.at, distance);
        ASSERT_EQ(s, c.found ? Fw::eOk : Fw::eGenericError);
        if (!c.found)
            continue;
        ASSERT_NE(edge, nullptr);
        EXPECT_NEAR(distance, c.distance, 1e-6);
        if (c.mid.x() == 0 && c.mid.y() == 0 && c.mid.z() == 0)
            continue;
        position mid = edge->mid_pos();
        if (BODY* body = get_owning_body(edge); body != nullptr && body->transform() != nullptr)
            mid = mid * *body->transform();
        expectVector(mid - c.mid, vector(0, 0, 0), "edge middle");
    }
    TsRnSysVars::instance().setInternal("VIEWDIR", TsRnVarValue::ofPoint(0, 0, 1));
}

// A point answer on the part reads the part with the marker of what lies under
// it (an edge within the pick box, else the face the view meets first); a point
// over nothing stays a pick over the model, and a word a pick of nothing.
TEST_F(Picks, APointOnThePartIsReadWithTheMarkerUnderIt)
{
    struct Case {
        const char* answer;
        int records;
        int markerSign; // 1 an edge, -1 a face
    };
    const Case cases[] = {{"5,5", 1, -1}, {"0,-20", 1, 1}, {"100,100", 0, 0}, {"abc", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answers({c.answer});
        TsFwPickList picks;
        ASSERT_EQ(readPickList("\nPick: ", picks), TSRT_NORM);
        ASSERT_EQ(picks.length(), c.records);
        EXPECT_TRUE(isModelPick(picks));
        if (c.records == 0) {
            EXPECT_EQ(std::isfinite(picks.pickPoint.x), std::string(c.answer) != "abc");
            continue;
        }
        EXPECT_EQ(picks[0].entity, part);
        EXPECT_EQ(picks[0].marker > 0 ? 1 : picks[0].marker < 0 ? -1 : 0, c.markerSign);
    }
    // Inside a face the faces the view ray crosses are offered, nearest
    // first (top, then the hidden bottom at z -5): Next passes on to it.
    answers({"5,5", "Next", ""});
    FACE* face = nullptr;
    TsFwPartInstance instance;
    ASSERT_EQ(pickFace(face, instance, nullptr, 255, 1, nullptr), Fw::eOk);
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR(get_face_box(face).high().z(), -5, 1e-9);
    EXPECT_EQ(count("Enter an option"), 2);
    EXPECT_TRUE(isPickInsideFaces(picksOf("5,5")));
    EXPECT_FALSE(isPickInsideFaces(picksOf("0,-20"))) << "an edge's marker";
    // The edge marker names the straight edge; a circle is asked for there, so
    // the pick is refused and asked again (the answers run out).
    answers({"0,-20"});
    EDGE* edge = nullptr;
    ASSERT_EQ(pickEdge(edge, instance, nullptr, 1, 1, nullptr, 0), Fw::eOk);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->geometry()->equation().type(), straight_type);
    answers({"0,-20"});
    EXPECT_EQ(pickEdge(edge, instance, nullptr, 2, 1, nullptr, 0), Fw::eCancelled);
    EXPECT_EQ(count("Invalid selection. Keep trying."), 1);
}

// The vertex prompt asks again once per unusable answer and ends at Enter or
// when the answers run out.
TEST_F(Picks, TheVertexPromptAsksAgainAfterEachUnusableAnswer)
{
    answers({"abc", "0,-20", "1e300,0", "-19,-20"});
    VERTEX* v = nullptr;
    TsFwPartInstance instance;
    ASSERT_EQ(pickVertex(v, instance, nullptr, 1, nullptr, 0), Fw::eOk);
    ASSERT_NE(v, nullptr);
    expectVector(v->coords() - position(0, 0, 0), vector(-20, -20, 5), "vertex");
    EXPECT_EQ(count("Select vertex: "), 4);
    answers({"0,-20"});
    EXPECT_EQ(pickVertex(v, instance, nullptr, 1, nullptr, 0), Fw::eCancelled) << "no answer left";
    answers({""});
    EXPECT_EQ(pickVertex(v, instance, nullptr, 1, nullptr, 0), Fw::eNoInput);
}

// Outlines as the view from above shows them: a sphere's rim is one, a
// cylinder or cone seen along its axis and a plane face have none.
TEST_F(Picks, AnOutlineIsFoundOnlyWhereTheViewShowsOne)
{
    resbuf on{};
    on.restype = TSRT_SHORT;
    on.resval.rint = 1;
    ASSERT_EQ(tsedSetVar("DISPSILH", &on), TSRT_NORM);
    struct Case {
        const char* name;
        int shape; // 0 sphere r 5, 1 cylinder r 5, 2 cone r 5 to 0, 3 the plate
        double x;
        Fw::Status status;
    };
    const Case cases[] = {{"sphere rim", 0, 5, Fw::eOk},
                          {"sphere middle", 0, 0, Fw::eGenericError},
                          {"cylinder along its axis", 1, 5, Fw::eGenericError},
                          {"cone along its axis", 2, 2.5, Fw::eGenericError},
                          {"plane faces", 3, 20, Fw::eGenericError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* body = nullptr;
        if (c.shape == 0) {
            ASSERT_TRUE(api_make_sphere(5, body).ok());
        } else if (c.shape == 1) {
            ASSERT_TRUE(api_make_frustum(10, 5, 5, 5, body).ok());
        } else if (c.shape == 2) {
            ASSERT_TRUE(api_make_frustum(10, 5, 5, 0, body).ok());
        }
        const TsDbObjectId shown = body != nullptr ? otherPart(body) : part;
        activate(shown);
        TsFwPickList picks;
        picks.pickPoint = TsGePoint3d(c.x, 0, 0);
        TsFwPartInstance instance;
        FACE* face = nullptr;
        EDGE* edge = nullptr;
        ENTITY_LIST outline;
        EXPECT_EQ(getSilhouetteFromPick(picks, 255, instance, face, edge, outline), c.status);
        if (c.status == Fw::eOk) {
            ASSERT_NE(edge, nullptr);
            EXPECT_EQ(instance.part().id(), shown);
            EXPECT_TRUE(edgeMatchesTypeMask(edge, 2)) << "the rim is a circle";
            EXPECT_NEAR(edge->start_pos().x() * edge->start_pos().x() + edge->start_pos().y() * edge->start_pos().y(),
                        25, 1e-6);
            for (int i = 0; i < outline.count(); ++i)
                loseSilhouetteEdge(static_cast<EDGE*>(outline[i]));
        } else {
            EXPECT_EQ(edge, nullptr);
            EXPECT_EQ(outline.count(), 0) << "nothing left to release";
        }
    }
    on.resval.rint = 0;
    tsedSetVar("DISPSILH", &on);
}

// The plane and axis keywords make fixed work features of the active part
// where the world planes, axes and the UCS lie.
TEST_F(Picks, PickOrMakeKeywordsMakeWorkFeaturesOfTheActivePart)
{
    const struct {
        const char* keyword;
        vector normal;
        double offset;
    } planes[] = {{"worldXy", vector(0, 0, 1), 0},
                  {"worldYz", vector(1, 0, 0), 0},
                  {"worldZx", vector(0, 1, 0), 0},
                  {"Ucs", vector(0, -1, 0), 7}};
    // The UCS: origin 3,-7,2, x along the world x, y along the world z (its z along -y).
    TsGeMatrix3d ucs;
    ucs.entry[0][0] = 1;
    ucs.entry[1][1] = 0, ucs.entry[2][1] = 1;
    ucs.entry[1][2] = -1, ucs.entry[2][2] = 0;
    ucs.entry[0][3] = 3, ucs.entry[1][3] = -7, ucs.entry[2][3] = 2;
    ASSERT_EQ(tsedSetCurrentUCS(ucs), Tsrn::eOk);
    for (const auto& c : planes) {
        SCOPED_TRACE(c.keyword);
        answers({c.keyword});
        DbRef<TsFwDatumPlane> made;
        ASSERT_EQ(pickOrMakeDatumPlane(made, nullptr), Fw::eOk);
        EXPECT_NE(TsFwDatumPlaneAbs::cast(tsmePeekObject(made.id())), nullptr);
        expectPlane(made.id(), part, c.offset, c.normal, c.keyword);
    }
    const struct {
        const char* keyword;
        vector dir;
    } axes[] = {{"worldX", vector(1, 0, 0)}, {"worldY", vector(0, 1, 0)}, {"worldZ", vector(0, 0, 1)}};
    for (const auto& c : axes) {
        SCOPED_TRACE(c.keyword);
        answers({c.keyword});
        DbRef<TsFwDatumAxis> made;
        ASSERT_EQ(pickOrMakeDatumAxis(made, nullptr, 0), Fw::eOk);
        DbRef<TsFwDatumAxis> a(made.id(), TsDb::kForRead);
        ASSERT_TRUE(a.isOpen());
        EXPECT_EQ(a->partId(), part);
        straight line;
        ASSERT_TRUE(a->getAxis(line));
        expectVector(line.direction, c.dir, "direction");
        expectVector(line.root_point - position(0, 0, 0), vector(0, 0, 0), "root");
    }
}

// A planar face picked makes a work plane on it, a straight edge a work axis
// along it; garbage, points over nothing and faces of the wrong kind are told
// and asked again, once per answer.
TEST_F(Picks, PickOrMakeOnAFaceOrAnEdgeOfTheActivePart)
{
    // 5,5 from above crosses the top face, then the bottom one: the first is taken.
    answers({"abc", "nan,0", "1e300,0", "100,100", "5,5", ""});
    DbRef<TsFwDatumPlane> plane;
    ASSERT_EQ(pickOrMakeDatumPlane(plane, nullptr), Fw::eOk);
    EXPECT_NE(TsFwDatumPlaneOffset::cast(tsmePeekObject(plane.id())), nullptr) << "it follows the face";
    expectPlane(plane.id(), part, 5, vector(0, 0, 1), "top face");
    EXPECT_EQ(count("\nSelect plane or ["), 5);
    EXPECT_EQ(count("Invalid selection."), 4);

    answers({"0,-20"});
    DbRef<TsFwDatumAxis> axis;
    ASSERT_EQ(pickOrMakeDatumAxis(axis, nullptr, 0), Fw::eOk);
    DbRef<TsFwDatumAxis> a(axis.id(), TsDb::kForRead);
    ASSERT_TRUE(a.isOpen());
    EXPECT_EQ(a->partId(), part);
    straight line;
    ASSERT_TRUE(a->getAxis(line));
    EXPECT_NEAR(std::fabs(line.direction.x()), 1, 1e-9);
    EXPECT_NEAR(line.root_point.y(), -20, 1e-9);
    EXPECT_NEAR(line.root_point.z(), 5, 1e-9);
    a.release();

    // A vertex makes no work point in this build: told, and the script ends it.
    TsRnOutput::instance().clear();
    answers({"-19,-20"});
    DbRef<TsFwDatumPoint> point;
    EXPECT_EQ(pickOrMakeDatumPoint(point, nullptr, 0), Fw::eCancelled);
    EXPECT_EQ(count("not available in this build"), 1);
    EXPECT_TRUE(point.isNull());
}

// A work plane of another part is refused where only the active part's
// count, and taken where any part's do.
TEST_F(Picks, AWorkPlaneOfAnotherPartCountsOnlyWhereAnyPartMayBePicked)
{
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 4, 4, body).ok());
    const TsDbObjectId other = otherPart(body);
    TsDbObjectId id;
    const std::string handle = workPlane(other, position(0, 0, 30), unit_vector(0, 0, 1), &id);
    DbRef<TsFwDatumPlane> plane;
    answers({handle.c_str(), ""});
    EXPECT_EQ(pickDatumPlane(plane, nullptr, 1, nullptr, 0), Fw::eNoInput);
    EXPECT_EQ(count(TsFwAppl::getMessage(1103)), 1) << TsRnOutput::instance().text();
    answers({handle.c_str()});
    ASSERT_EQ(pickDatumPlane(plane, nullptr, 0, nullptr, 0), Fw::eOk);
    EXPECT_EQ(plane.id(), id);

    // Faces count for the active part only, work planes of any part here.
    FACE* face = nullptr;
    answers({handle.c_str()});
    ASSERT_EQ(pickDatumPlaneOrFace(face, plane, nullptr, 0, nullptr), Fw::eOk);
    EXPECT_EQ(plane.id(), id);
    EXPECT_EQ(face, nullptr);
    answers({"5,5", ""});
    TsFwPartInstance instance;
    ASSERT_EQ(pickDatumPlaneOrFace(face, plane, nullptr, 0, nullptr, &instance), Fw::eOk);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(plane.isNull());
    EXPECT_EQ(instance.part().id(), part);
}

// A mirrored part shows its model body reflected in z = 0: faces under the
// cursor are those of the body shown; what is made on them stands on the model
// body's, and the world planes are mirrored into the part while axes are not.
TEST_F(Picks, AMirroredPartIsPickedOnTheBodyItShowsAndBuiltOnItsModelBody)
{
    BODY *model = nullptr, *shown = nullptr;
    {
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        p->setMirrored(true);
        model = p->getBody();
        shown = static_cast<BODY*>(p->toLogical(model));
    }
    ASSERT_NE(model, shown);
    ENTITY_LIST faces;
    ASSERT_EQ(getFacesUnderCursor(faces, TsFwPartInstance(DbRef__TsFwPart(part)), 255, TsGePoint3d(5, 5, 0)), Fw::eOk);
    ASSERT_EQ(faces.count(), 2);
    for (int i = 0; i < faces.count(); ++i)
        EXPECT_EQ(get_owning_body(faces[i]), shown) << "face " << i;

    // The top face shown is the model body's bottom face (z -5, normal -z).
    answers({"5,5", ""});
    DbRef<TsFwDatumPlane> plane;
    ASSERT_EQ(pickOrMakeDatumPlane(plane, nullptr), Fw::eOk);
    expectPlane(plane.id(), part, 5, vector(0, 0, -1), "face shown on top");
    answers({"worldXy"});
    ASSERT_EQ(pickOrMakeDatumPlane(plane, nullptr), Fw::eOk);
    expectPlane(plane.id(), part, 0, vector(0, 0, -1), "world XY mirrored");
    answers({"worldZ"});
    DbRef<TsFwDatumAxis> axis;
    ASSERT_EQ(pickOrMakeDatumAxis(axis, nullptr, 0), Fw::eOk);
    DbRef<TsFwDatumAxis> a(axis.id(), TsDb::kForRead);
    straight line;
    ASSERT_TRUE(a.isOpen() && a->getAxis(line));
    expectVector(line.direction, vector(0, 0, 1), "world z not mirrored");
}

// A plane selection gives the normal of the face or work plane picked.
TEST_F(Picks, APlaneSelectionGivesTheNormalOfAFaceOrAWorkPlane)
{
    {
        FwPlaneSelSet set("\nSelect a plane: ", "PLANE");
        expectVector(set.normal(), vector(0, 0, 0), "empty set");
        answers({"100,100", "5,5"});
        ASSERT_EQ(set.input(), 1);
        expectVector(set.normal(), vector(0, 0, 1), "top face");
        EXPECT_EQ(count(TsFwAppl::getMessage(1128)), 1) << TsRnOutput::instance().text();
    }
    {
        const std::string handle = workPlane(part, position(0, 0, 0), unit_vector(1, 0, 0));
        FwPlaneSelSet set("\nSelect a plane: ", "PLANE");
        answers({handle.c_str()});
        ASSERT_EQ(set.input(), 1);
        expectVector(set.normal(), vector(1, 0, 0), "work plane");
    }
    {
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_cuboid(4, 4, 4, body).ok());
        const std::string handle = workPlane(otherPart(body), position(0, 0, 0), unit_vector(0, 1, 0));
        FwPlaneSelSet set("\nSelect a plane: ", "PLANE");
        answers({handle.c_str(), ""});
        EXPECT_EQ(set.input(), 0);
        EXPECT_EQ(count(TsFwAppl::getMessage(1127)), 1) << TsRnOutput::instance().text();
    }
}

// The path to consume: the only one without asking, else the one picked; a
// pick of anything else is told and asked again.
TEST_F(Picks, ThePathToConsumeIsTheOnlyOneOrTheOnePicked)
{
    DbRef__TsFwFeature found;
    EXPECT_EQ(getPathToConsume(DbRef<TsFwPart>(part), found, nullptr, 0), static_cast<Fw::Status>(5034));
    const TsMeUGrNodeTsMeDbRefArray chain = this->chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain)};
    const TsDbObjectId path2d =
        addFeature(new TsFwPath2d(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), "Path1");
    EXPECT_EQ(getPathToConsume(DbRef<TsFwPart>(part), found, nullptr, 0), Fw::eOk);
    EXPECT_EQ(found.id(), path2d);
    EXPECT_EQ(count("Select path"), 0) << "one path: no question";

    // A helix about a work axis on the z axis makes a 3D path.
    const DbRef<TsFwDatumAxis> axis(addFeature(
        new TsFwDatumAxisAbs(DbRef__TsFwPart(part), straight(position(0, 0, -5), unit_vector(0, 0, 1)), 0, 0)));
    TsFwHelixPath3dTraits t(DbRef__TsFwPart(part), 0);
    t.setAxis(axis);
    t.setSketchPlane(DbRef<TsFwDatumOrientedPlane>(plane));
    t.setHelixDefinitionType(TsFwHelixPath3dTraits::kPitchRevolutions);
    t.setHelixShapeType(TsFwHelixPath3dTraits::kOneDiameter);
    t.setClockWise(0);
    t.setHelixMajorDiam("20");
    t.setPitch("2"), t.setRevolutions("3");
    DbRef<TsFwPath3dFeat> helix;
    ASSERT_EQ(TsFwPath3dFeat::make(t, helix), Fw::eOk);
    std::string display;
    {
        DbRef<TsFwPath3dFeat> h(helix.id(), TsDb::kForRead);
        display = h->displayId().handle().toString();
    }
    // Nothing, then the helix's display.
    answers({"100,100", display.c_str()});
    ASSERT_EQ(getPathToConsume(DbRef<TsFwPart>(part), found, nullptr, 0), Fw::eOk);
    EXPECT_EQ(found.id(), helix.id());
    EXPECT_EQ(count("was not a sketched work axis on the active part or a path"), 1);
    // A line of the 2D path's sketch, picked by a point on it.
    answers({"5,0"});
    ASSERT_EQ(getPathToConsume(DbRef<TsFwPart>(part), found, nullptr, 0), Fw::eOk);
    EXPECT_EQ(found.id(), path2d);
    answers({""});
    EXPECT_EQ(getPathToConsume(DbRef<TsFwPart>(part), found, nullptr, 0), Fw::eNoInput);
}

// A feature the browser chose is taken with its parents, in their order,
// without asking; else the user picks one.
TEST_F(Picks, ASketchedFeatureComesFromTheBrowserOrAPick)
{
    TsDbObjectId a, b, c;
    workPlane(part, position(0, 0, 1), unit_vector(0, 0, 1), &a);
    workPlane(part, position(0, 0, 2), unit_vector(0, 0, 1), &b);
    const std::string handle = workPlane(part, position(0, 0, 3), unit_vector(0, 0, 1), &c);
    for (const TsDbObjectId& id : {c, a, b})
        CommandData::cmdData().addObjectId("KVBROWSERACTION", id);
    TsFwFeatureId id;
    DbRef<TsFwFeature> feature;
    TsFwPartInstance instance;
    ASSERT_EQ(Klvx::Fw::pickSketchedFeat("\nSelect feature: ", {}, {}, id, feature, instance), Fw::eOk);
    EXPECT_EQ(feature.id(), c);
    EXPECT_EQ(id.leafFeature().id(), c);
    ASSERT_EQ(id.parentFeatures().nbrParents(), 2);
    EXPECT_EQ(id.parentFeatures().start()->feature().id(), a);
    EXPECT_EQ(id.parentFeatures().start()->next()->feature().id(), b);
    EXPECT_EQ(instance.part().id(), part);
    EXPECT_EQ(count("Select feature"), 0) << "no question";
    EXPECT_FALSE(CommandData::cmdData().has("KVBROWSERACTION")) << "taken";

    answers({handle.c_str()});
    ASSERT_EQ(Klvx::Fw::pickSketchedFeat("\nSelect feature: ", {}, {}, id, feature, instance), Fw::eOk);
    EXPECT_EQ(feature.id(), c);
    EXPECT_EQ(count("Select feature"), 1);
    answers({""});
    EXPECT_NE(Klvx::Fw::pickSketchedFeat("\nSelect feature: ", {}, {}, id, feature, instance), Fw::eOk);
}

// The plain feature picks give the owner feature with its instance (and, when
// asked, the face and the point picked on it); a pick the switches or class
// lists refuse is asked again and leaves the outputs as they were.
TEST_F(Picks, AFeaturePickGivesTheOwnerFeatureWithItsInstance)
{
    TsDbObjectId plane;
    const std::string handle = workPlane(part, position(0, 0, 3), unit_vector(0, 0, 1), &plane);
    DbRef<TsFwFeature> feature;
    TsFwPartInstance instance;
    answers({handle.c_str()});
    ASSERT_EQ(pickFeature(feature, instance, nullptr, nullptr, nullptr, 1, 0, nullptr, nullptr, 1), Fw::eOk);
    EXPECT_EQ(feature.id(), plane);
    EXPECT_EQ(instance.part().id(), part);
    EXPECT_EQ(count("Select feature: "), 1);

    // The same pick resolved without asking.
    TsFwPickList picks;
    TsFwPickInfo record;
    record.entity = DbRef<TsFwDatumPlane>(plane, TsDb::kForRead)->datumDisplay().id();
    picks.records = {record};
    DbRef<TsFwFeature> resolved;
    ASSERT_EQ(getFeatureFromPick(picks, resolved, instance, nullptr, nullptr, 1, 0, nullptr, nullptr, 1), Fw::eOk);
    EXPECT_EQ(resolved.id(), plane);

    TsRxClassTsMePtrArray planes{TsFwDatumPlane::desc()}, axes{TsFwDatumAxis::desc()};
    const struct {
        const char* name;
        int workFeatures;
        TsRxClassTsMePtrArray* include;
        TsRxClassTsMePtrArray* exclude;
        Fw::Status status;
    } cases[] = {
        {"planes asked for", 1, &planes, nullptr, Fw::eOk},
        {"only axes asked for", 1, &axes, nullptr, Fw::eNoInput},
        {"planes excluded", 1, nullptr, &planes, Fw::eNoInput},
        {"no work features", 0, nullptr, nullptr, Fw::eNoInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TsRnOutput::instance().clear();
        answers({handle.c_str(), ""});
        // Outputs that hold something, to see them kept.
        DbRef<TsFwFeature> got(plane);
        TsFwPartInstance in = instance;
        ASSERT_EQ(pickFeature(got, in, "\nPick: ", nullptr, nullptr, c.workFeatures, 0, c.include, c.exclude, 1),
                  c.status);
        if (c.status == Fw::eOk) {
            EXPECT_EQ(got.id(), plane);
            TsRnInput::instance().clear();
            continue;
        }
        EXPECT_EQ(count("\nPick: "), 2) << "asked again after the refusal";
        EXPECT_EQ(got.id(), plane) << "outputs untouched";
        EXPECT_TRUE(in == instance);
    }

    // A point over the plate's top face: the part's base feature, with the
    // face and the point where the view ray meets it.
    answers({"5,5"});
    FACE* face = nullptr;
    TsGePoint3d at(0, 0, -100);
    ASSERT_EQ(pickFeature(feature, instance, nullptr, &face, &at, 1, 0, nullptr, nullptr, 1), Fw::eOk);
    EXPECT_FALSE(feature.isNull());
    EXPECT_NE(feature.id(), plane);
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR(at.z, 5, 1e-9);
}

// A dimension pick: the first host text or dimension picked; with the active
// part only, one whose sketch-dimension data names the active part.
TEST_F(Picks, ADimensionPickTakesTheFirstDimensionOfTheActivePart)
{
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 4, 4, body).ok());
    const TsDbObjectId other = otherPart(body);
    auto text = [&](const TsDbObjectId& of) {
        const TsDbObjectId id = add(new TsDbText(TsGePoint3d(0, 0, 0), "10"));
        TsDbObject* o = nullptr;
        EXPECT_EQ(tsdbOpenObject(o, id, TsDb::kForWrite), Tsrn::eOk);
        ResBufList data = o->xData(kSketchDimApp);
        EXPECT_EQ(setSketchDimXdata(of, "d0", db, data), Fw::eOk);
        EXPECT_EQ(o->setXData(data), Tsrn::eOk);
        o->close();
        return id;
    };
    const TsDbObjectId line = add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    const TsDbObjectId ofOther = text(other), ofActive = text(part);
    TsFwPickList picks;
    for (const TsDbObjectId& id : {line, ofOther, ofActive}) {
        TsFwPickInfo record;
        record.entity = id;
        picks.records.push_back(record);
    }
    TdsName name{};
    TsDbObjectId got;
    ASSERT_EQ(getDimensionFromPick(picks, name, 0), Fw::eOk);
    ASSERT_EQ(tsdbGetObjectId(got, name), Tsrn::eOk);
    EXPECT_EQ(got, ofOther) << "any part's";
    ASSERT_EQ(getDimensionFromPick(picks, name, 1), Fw::eOk);
    ASSERT_EQ(tsdbGetObjectId(got, name), Tsrn::eOk);
    EXPECT_EQ(got, ofActive) << "the active part's";
    picks.records.pop_back();
    EXPECT_EQ(getDimensionFromPick(picks, name, 1), Fw::eNoInput);
    EXPECT_TRUE(tdsNameNull(name));
}

} // namespace
