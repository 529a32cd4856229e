// Face tapers about a neutral plane and about taper edges: volumes worked out by hand, the
// entities kept through the taper, the completion hook, and the tapers that are refused.
#include <gkr/api.h>
#include <gkr/stages.h>
#include <gkr/taper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;

// A 40 x 30 x 20 box centred at the origin: its bottom face lies at z = -10.
struct Box {
    BODY* body = nullptr;
    Box() { EXPECT_TRUE(api_make_cuboid(40, 30, 20, body).ok()); }
    ~Box() { api_del_entity(body); }
    // The face whose box middle lies at the point.
    FACE* face(const position& mid) const
    {
        for (ENTITY* e : body->entities(GK_FACE)) {
            FACE* f = static_cast<FACE*>(e);
            if (same_point(f->bound().mid(), mid, 1e-6))
                return f;
        }
        return nullptr;
    }
    FACE* plusX() const { return face({20, 0, 0}); }
    std::vector<FACE*> sides() const
    {
        return {face({20, 0, 0}), face({-20, 0, 0}), face({0, 15, 0}), face({0, -15, 0})};
    }
    // The edge whose middle lies at the point.
    EDGE* edge(const position& mid) const
    {
        for (ENTITY* e : body->entities(GK_EDGE)) {
            EDGE* ed = static_cast<EDGE*>(e);
            if (same_point(ed->mid_pos(), mid, 1e-6))
                return ed;
        }
        return nullptr;
    }
    double volume() const
    {
        mass_props m;
        EXPECT_TRUE(api_body_mass_pr(body, m).ok());
        return m.volume;
    }
};

const position kBottom(0, 0, -10);
const unit_vector kUp(0, 0, 1);
const position kZero(0, 0, 0);

int g_completions = 0;
BODY* g_completed = nullptr;
int completeWith(BODY* b, int answer)
{
    ++g_completions;
    g_completed = b;
    return answer;
}

} // namespace

TEST(TaperFaces, FourSidesAboutTheBottomFace)
{
    // a b h - (a + b) t h^2 + 4/3 t^2 h^3, t = tan 5 degrees.
    for (auto [a, b, want] : {std::tuple{40.0, 30.0, 21631.9629}, std::tuple{100.0, 50.0, 94832.3257}}) {
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_cuboid(a, b, 20, body).ok());
        std::vector<FACE*> faces;
        for (ENTITY* e : body->entities(GK_FACE)) {
            const position m = static_cast<FACE*>(e)->bound().mid();
            if (std::fabs(m.z()) < 1e-6)
                faces.push_back(static_cast<FACE*>(e));
        }
        ASSERT_EQ(faces.size(), 4u);
        const std::vector<ENTITY*> facesBefore = body->entities(GK_FACE), edgesBefore = body->entities(GK_EDGE);
        ASSERT_TRUE(api_taper_faces(4, faces.data(), kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(body, m).ok());
        EXPECT_NEAR(m.volume, want, 1e-3) << a << " x " << b;
        // Every face and edge keeps its entity.
        EXPECT_EQ(body->entities(GK_FACE), facesBefore);
        EXPECT_EQ(body->entities(GK_EDGE), edgesBefore);
        EXPECT_TRUE(api_check_entity(body).ok());
        api_del_entity(body);
    }
}

TEST(TaperFaces, OneSideAboutAPlaneOrItsBottomEdgeGivesTheSameVolume)
{
    // 24000 - h^2 t 30 / 2.
    const double want = 23475.0680;
    {
        Box box;
        FACE* f = box.plusX();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(api_taper_faces(1, &f, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
        EXPECT_NEAR(box.volume(), want, 1e-3);
        // The face keeps its entity and now leans inwards: its top edge moved to x < 20.
        EXPECT_EQ(box.face({20, 0, 0}), nullptr);
        EXPECT_LT(f->bound().low().x(), 20 - 1);
    }
    {
        Box box;
        FACE* f = box.plusX();
        ENTITY_LIST hinge;
        hinge.add(box.edge({20, 0, -10}));
        ASSERT_NE(hinge[0], nullptr);
        ASSERT_TRUE(api_edge_taper_faces(1, &f, &hinge, kUp, 5 * kDeg, kZero, kZero, 0).ok());
        EXPECT_NEAR(box.volume(), want, 1e-3);
    }
    {
        // About the top edge the face leans outwards below it: the box grows as much.
        Box box;
        FACE* f = box.plusX();
        ENTITY_LIST hinge;
        hinge.add(box.edge({20, 0, 10}));
        ASSERT_TRUE(api_edge_taper_faces(1, &f, &hinge, kUp, 5 * kDeg, kZero, kZero, 0).ok());
        EXPECT_NEAR(box.volume(), 24000 + (24000 - want), 1e-3);
    }
}

TEST(TaperFaces, RefusedTapersLeaveTheBodyAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double angle;
        position point;
        int error;
    };
    const Case cases[] = {
        {"90 degrees", 90 * kDeg, kBottom, GKR_BAD_ARGUMENT},
        {"-90 degrees", -90 * kDeg, kBottom, GKR_BAD_ARGUMENT},
        {"NaN angle", nan, kBottom, GKR_BAD_ARGUMENT},
        {"1e300", 1e300, kBottom, GKR_BAD_ARGUMENT},
        {"infinite point", 5 * kDeg, position(0, 0, inf), GKR_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        Box box;
        FACE* f = box.plusX();
        EXPECT_EQ(api_taper_faces(1, &f, c.point, kUp, c.angle, kZero, kZero).error_number(), c.error) << c.what;
        EXPECT_NEAR(box.volume(), 24000, 1e-6) << c.what;
    }
    Box box;
    FACE* twice[] = {box.plusX(), box.plusX()};
    EXPECT_EQ(api_taper_faces(2, twice, kBottom, kUp, 5 * kDeg, kZero, kZero).error_number(), GKR_BAD_ARGUMENT);
    FACE* none[] = {nullptr};
    EXPECT_EQ(api_taper_faces(1, none, kBottom, kUp, 5 * kDeg, kZero, kZero).error_number(), GKR_NULL_ARGUMENT);
    // The top face is parallel to the plane: nothing to turn it about.
    FACE* top[] = {box.face({0, 0, 10})};
    EXPECT_EQ(api_taper_faces(1, top, kBottom, kUp, 5 * kDeg, kZero, kZero).error_number(), GKR_GEOMETRY_FAILED);
    // Taper edges in no one plane (two skew lines).
    FACE* f = box.plusX();
    ENTITY_LIST skew;
    skew.add(box.edge({20, 0, -10}));
    skew.add(box.edge({-20, -15, 0}));
    EXPECT_EQ(api_edge_taper_faces(1, &f, &skew, kUp, 5 * kDeg, kZero, kZero, 0).error_number(), GKR_NOT_SUPPORTED);
    ENTITY_LIST empty;
    EXPECT_EQ(api_edge_taper_faces(1, &f, &empty, kUp, 5 * kDeg, kZero, kZero, 0).error_number(), GKR_BAD_ARGUMENT);
    // 60 degrees on all four sides: opposite sides would cross below the top; the
    // taper fails rather than hand back a body that cuts itself.
    {
        Box steep;
        std::vector<FACE*> all = steep.sides();
        EXPECT_FALSE(api_taper_faces(4, all.data(), kBottom, kUp, 60 * kDeg, kZero, kZero).ok());
        EXPECT_NEAR(steep.volume(), 24000, 1e-6);
    }
    // The shadow taper is not offered.
    EXPECT_EQ(api_shadow_taper_faces(1, &f, kUp, 5 * kDeg, kZero, kZero).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_NEAR(box.volume(), 24000, 1e-6);
}

// The box with its front face (y = -15) split at x = 0 into two faces of one plane.
struct SplitFrontBox : Box {
    SplitFrontBox()
    {
        FACE* sheet = nullptr;
        EXPECT_TRUE(api_make_plface(position(0, -20, -15), position(0, 20, -15), position(0, -20, 15), sheet).ok());
        EXPECT_TRUE(api_imprint(sheet->body(), body).ok());
        api_del_entity(sheet->body());
    }
};

std::vector<std::pair<EDGE*, FACE*>> g_vents;
int ventWith(EDGE* e, FACE* f, int answer)
{
    g_vents.emplace_back(e, f);
    return answer;
}

// The right half tilted 5 degrees about the bottom: a 20-long wedge of section h^2 t / 2
// leaves the body, and the gap at x = 0 is closed by a triangle (0,-15,-10), (0,-15,10),
// (0,-15 + 20 t,10) on the cut plane.
TEST(TaperFaces, AHalfOfASplitFaceIsTaperedWithAVentFace)
{
    const double t = std::tan(5 * kDeg);
    const double expected = 24000 - 20 * 400 * t / 2;  // 23650.0453
    struct Case {
        const char* name;
        bool edgeTaper;
    };
    for (const Case c : {Case{"plane", false}, Case{"edge", true}}) {
        SCOPED_TRACE(c.name);
        SplitFrontBox box;
        FACE* right = box.face({10, -15, 0});
        FACE* left = box.face({-10, -15, 0});
        EDGE* split = box.edge({0, -15, 0});
        ASSERT_NE(right, nullptr);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(right->geometry(), left->geometry());
        const std::vector<ENTITY*> facesBefore = box.body->entities(GK_FACE);
        g_vents.clear();
        AcisSetVentFaceFromEdgeHandler([](EDGE* e, FACE* f) { return ventWith(e, f, 1); });
        if (c.edgeTaper) {
            ENTITY_LIST hinge;
            hinge.add(box.edge({10, -15, -10}));
            ASSERT_NE(hinge[0], nullptr);
            ASSERT_TRUE(api_edge_taper_faces(1, &right, &hinge, kUp, 5 * kDeg, kZero, kZero, 0).ok());
        } else {
            ASSERT_TRUE(api_taper_faces(1, &right, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
        }
        AcisResetVentFaceFromEdgeHandler();
        EXPECT_NEAR(box.volume(), expected, 1e-3);
        EXPECT_TRUE(api_check_entity(box.body).ok());
        // Every face keeps its entity (the cut pieces merged again) and one face is new.
        const std::vector<ENTITY*> after = box.body->entities(GK_FACE);
        ASSERT_EQ(after.size(), facesBefore.size() + 1);
        for (ENTITY* f : facesBefore)
            EXPECT_FALSE(f->is_deleted());
        EXPECT_FALSE(left->is_deleted());
        EXPECT_EQ(left->body(), box.body);
        // The hook saw the split edge, still between the untapered half and the vent face,
        // and the vent triangle.
        ASSERT_EQ(g_vents.size(), 1u);
        EXPECT_EQ(g_vents[0].first, split);
        EXPECT_FALSE(split->is_deleted());
        FACE* vent = g_vents[0].second;
        EXPECT_EQ(std::count(facesBefore.begin(), facesBefore.end(), vent), 0);
        EXPECT_TRUE(same_point(vent->bound().low(), position(0, -15, -10), 1e-6));
        EXPECT_TRUE(same_point(vent->bound().high(), position(0, -15 + 20 * t, 10), 1e-6));
        EXPECT_TRUE(same_point(split->mid_pos(), position(0, -15, 0), 1e-6));
    }
}

// The right half tilted 5 degrees about the plane z = 0: it leans out below and in above,
// so the volume stays 24000 and the split edge opens on both sides of its middle. The
// lower vent face is the tilted half's cut left uncovered, the triangle (0,-15,0),
// (0,-15,-10), (0,-15 - 10 t,-10); the upper one the untapered half's, (0,-15,0),
// (0,-15,10), (0,-15 + 10 t,10). The split edge comes out as two pieces, each told with
// its own vent face.
TEST(TaperFaces, ATiltAcrossTheVentEdgeGivesAVentFaceOnEachPiece)
{
    const double t = std::tan(5 * kDeg);
    SplitFrontBox box;
    FACE* right = box.face({10, -15, 0});
    EDGE* split = box.edge({0, -15, 0});
    ASSERT_NE(right, nullptr);
    ASSERT_NE(split, nullptr);
    const std::vector<ENTITY*> facesBefore = box.body->entities(GK_FACE);
    g_vents.clear();
    AcisSetVentFaceFromEdgeHandler([](EDGE* e, FACE* f) { return ventWith(e, f, 1); });
    ASSERT_TRUE(api_taper_faces(1, &right, kZero, kUp, 5 * kDeg, kZero, kZero).ok());
    AcisResetVentFaceFromEdgeHandler();
    EXPECT_NEAR(box.volume(), 24000, 1e-6);
    EXPECT_TRUE(api_check_entity(box.body).ok());
    EXPECT_EQ(box.body->entities(GK_FACE).size(), facesBefore.size() + 2);
    ASSERT_EQ(g_vents.size(), 2u);
    // Both pieces on the line of the split edge, one below z = 0 and one above.
    std::sort(g_vents.begin(), g_vents.end(),
              [](const auto& a, const auto& b) { return a.first->mid_pos().z() < b.first->mid_pos().z(); });
    const double lowX[] = {-10, 0}, highZ[] = {0, 10};
    const double lowY[] = {-15 - 10 * t, -15}, highY[] = {-15, -15 + 10 * t};
    std::vector<EDGE*> pieces;
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        auto [edge, vent] = g_vents[k];
        pieces.push_back(edge);
        EXPECT_FALSE(edge->is_deleted());
        EXPECT_TRUE(same_point(edge->mid_pos(), position(0, -15, lowX[k] + 5), 1e-6));
        EXPECT_EQ(std::count(facesBefore.begin(), facesBefore.end(), vent), 0);
        EXPECT_TRUE(same_point(vent->bound().low(), position(0, lowY[k], lowX[k]), 1e-6));
        EXPECT_TRUE(same_point(vent->bound().high(), position(0, highY[k], highZ[k]), 1e-6));
    }
    EXPECT_NE(pieces[0], pieces[1]);
    EXPECT_TRUE(pieces[0] == split || pieces[1] == split);
    // Each vent face on a surface of its own (faces are named through their surfaces).
    EXPECT_NE(g_vents[0].second->geometry(), g_vents[1].second->geometry());
}

// The box with a 20 x 30 x 10 block on its left half (x -20 to 0, z 10 to 20): the block's
// right face lies on the plane x = 0 that cuts the body through the vent edge. The front
// face, split at x = 0, drafted on its right half as above: 30000 - 20 * 400 t / 2.
TEST(TaperFaces, AVentCutThroughAFaceOfTheBodyOnItsPlane)
{
    const double t = std::tan(5 * kDeg);
    Box box;
    BODY* block = nullptr;
    ASSERT_TRUE(api_make_cuboid(20, 30, 10, block).ok());
    ASSERT_TRUE(api_apply_transf(block, translate_transf(vector(-10, 0, 15))).ok());
    ASSERT_TRUE(api_unite(block, box.body).ok());
    ASSERT_TRUE(api_change_body_trans(box.body, nullptr).ok());
    FACE* sheet = nullptr;
    ASSERT_TRUE(api_make_plface(position(0, -20, -15), position(0, 20, -15), position(0, -20, 10), sheet).ok());
    ASSERT_TRUE(api_imprint(sheet->body(), box.body).ok());
    api_del_entity(sheet->body());
    ASSERT_NEAR(box.volume(), 30000, 1e-6);
    FACE* right = box.face({10, -15, 0});
    ASSERT_NE(right, nullptr);
    ASSERT_NE(box.face({0, 0, 15}), nullptr) << "the block's face on the cutting plane";
    const size_t facesBefore = box.body->entities(GK_FACE).size();
    g_vents.clear();
    AcisSetVentFaceFromEdgeHandler([](EDGE* e, FACE* f) { return ventWith(e, f, 1); });
    ASSERT_TRUE(api_taper_faces(1, &right, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
    AcisResetVentFaceFromEdgeHandler();
    EXPECT_NEAR(box.volume(), 30000 - 20 * 400 * t / 2, 1e-3);
    EXPECT_TRUE(api_check_entity(box.body).ok());
    EXPECT_EQ(box.body->entities(GK_FACE).size(), facesBefore + 1);
    ASSERT_EQ(g_vents.size(), 1u);
    EXPECT_TRUE(same_point(g_vents[0].second->bound().high(), position(0, -15 + 20 * t, 10), 1e-6));
    EXPECT_NE(box.face({0, 0, 15}), nullptr);
}

// The box's sides split at z = 0; the upper half of the front face turned 5 degrees about
// the split edge itself (as an edge taper, or about the plane z = 0): the edge is the hinge
// and does not open, so no vent face is made; a wedge 40 long of section 10^2 t / 2 leaves.
TEST(TaperFaces, AHalfTurnedAboutTheSplitEdgeNeedsNoVentFace)
{
    const double t = std::tan(5 * kDeg);
    for (bool edgeTaper : {true, false}) {
        SCOPED_TRACE(edgeTaper);
        Box box;
        FACE* sheet = nullptr;
        ASSERT_TRUE(api_make_plface(position(-25, -20, 0), position(25, -20, 0), position(-25, 20, 0), sheet).ok());
        ASSERT_TRUE(api_imprint(sheet->body(), box.body).ok());
        api_del_entity(sheet->body());
        FACE* upper = box.face({0, -15, 5});
        EDGE* hinge = box.edge({0, -15, 0});
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(hinge, nullptr);
        const std::vector<ENTITY*> facesBefore = box.body->entities(GK_FACE);
        g_vents.clear();
        AcisSetVentFaceFromEdgeHandler([](EDGE* e, FACE* f) { return ventWith(e, f, 1); });
        ENTITY_LIST edges;
        edges.add(hinge);
        const outcome r = edgeTaper ? api_edge_taper_faces(1, &upper, &edges, kUp, 5 * kDeg, kZero, kZero, 0)
                                    : api_taper_faces(1, &upper, kZero, kUp, 5 * kDeg, kZero, kZero);
        AcisResetVentFaceFromEdgeHandler();
        ASSERT_TRUE(r.ok()) << r.error_number();
        EXPECT_NEAR(box.volume(), 24000 - 40 * 100 * t / 2, 1e-3);
        EXPECT_TRUE(api_check_entity(box.body).ok());
        EXPECT_EQ(box.body->entities(GK_FACE), facesBefore);
        EXPECT_TRUE(g_vents.empty());
        EXPECT_FALSE(hinge->is_deleted());
    }
}

TEST(TaperFaces, AVentHookAnsweringNoRollsTheTaperBack)
{
    SplitFrontBox box;
    FACE* right = box.face({10, -15, 0});
    ASSERT_NE(right, nullptr);
    const std::vector<ENTITY*> facesBefore = box.body->entities(GK_FACE);
    g_vents.clear();
    AcisSetVentFaceFromEdgeHandler([](EDGE* e, FACE* f) { return ventWith(e, f, 0); });
    EXPECT_FALSE(api_taper_faces(1, &right, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
    AcisResetVentFaceFromEdgeHandler();
    EXPECT_EQ(g_vents.size(), 1u);
    EXPECT_NEAR(box.volume(), 24000, 1e-6);
    EXPECT_EQ(box.body->entities(GK_FACE), facesBefore);
    EXPECT_TRUE(api_check_entity(box.body).ok());
    // Both halves together need no vent face, but the engine does not join the tilted
    // halves across the split edge: a failure, the body as it was.
    FACE* both[] = {right, box.face({-10, -15, 0})};
    ASSERT_NE(both[1], nullptr);
    EXPECT_FALSE(api_taper_faces(2, both, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
    EXPECT_NEAR(box.volume(), 24000, 1e-6);
    EXPECT_EQ(box.body->entities(GK_FACE), facesBefore);
}

TEST(TaperFaces, CompletionHookSeesTheBodyAndCanRefuseTheTaper)
{
    Box box;
    FACE* f = box.plusX();
    g_completions = 0;
    AcisSetOnCompletionOfTweak([](BODY* b) { return completeWith(b, 0); });
    EXPECT_FALSE(api_taper_faces(1, &f, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
    EXPECT_EQ(g_completions, 1);
    EXPECT_EQ(g_completed, box.body);
    EXPECT_NEAR(box.volume(), 24000, 1e-6);
    AcisSetOnCompletionOfTweak([](BODY* b) { return completeWith(b, 1); });
    EXPECT_TRUE(api_taper_faces(1, &f, kBottom, kUp, 5 * kDeg, kZero, kZero).ok());
    EXPECT_EQ(g_completions, 2);
    EXPECT_NEAR(box.volume(), 23475.0680, 1e-3);
    AcisResetOnCompletionOfTweak();
    AcisSetVentFaceFromEdgeHandler([](EDGE*, FACE*) { return 1; });
    EXPECT_NE(gkr_vent_face_hook_set(), nullptr);
    AcisResetVentFaceFromEdgeHandler();
    EXPECT_EQ(gkr_vent_face_hook_set(), nullptr);
    EXPECT_EQ(gkr_tweak_completion_hook_set(), nullptr);
}
