// Outlines of curved faces in parallel and perspective views, checked against
// the outlines worked out by hand; the faces next to an edge; the outer loop of
// a face with a hole.
#include <gkr/api.h>
#include <gkr/edge_faces.h>
#include <gkr/loops.h>
#include <gkr/sheets.h>
#include <gkr/silhouette.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

BODY* made(const std::function<outcome(BODY*&)>& make)
{
    BODY* b = nullptr;
    EXPECT_TRUE(make(b).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

FACE* faceOfType(BODY* b, int type)
{
    for (ENTITY* f : b->entities(GK_FACE))
        if (static_cast<FACE*>(f)->geometry()->equation().type() == type)
            return static_cast<FACE*>(f);
    return nullptr;
}

// A ring-shaped bump on a plate: a Bezier arch from (2,0,0) over (3,0,2) and
// (4,0,2) to (5,0,0) turned about z, united with a 16 x 16 x 2 plate below z = 0.
// Its crest is a free-form face.
BODY* bumpOnPlate(FACE*& crest)
{
    EDGE *arch = nullptr, *base = nullptr;
    EXPECT_TRUE(
        api_curve_bezier(position(2, 0, 0), position(3, 0, 2), position(4, 0, 2), position(5, 0, 0), arch).ok());
    EXPECT_TRUE(api_curve_line(position(5, 0, 0), position(2, 0, 0), base).ok());
    EDGE* edges[2] = {arch, base};
    BODY* profile = nullptr;
    EXPECT_TRUE(api_make_ewire(2, edges, profile).ok());
    EXPECT_TRUE(api_cover_wires(profile).ok());
    BODY* bump = nullptr;
    EXPECT_TRUE(api_revolve_profile(profile, position(0, 0, 0), vector(0, 0, 1), 2 * M_PI, bump).ok());
    for (BODY* b : {arch->body(), base->body(), profile})
        api_del_entity(b);
    BODY* plate = made([](BODY*& b) { return api_make_cuboid(16, 16, 2, b); });
    EXPECT_TRUE(api_apply_transf(plate, translate_transf(vector(0, 0, -1))).ok());
    EXPECT_TRUE(api_change_body_trans(plate, nullptr).ok());
    EXPECT_TRUE(api_unite(bump, plate).ok());
    crest = faceOfType(plate, spline_type);
    return plate;
}

// How far a point lies from the true outline, worked out for each case; each
// answer is a distance, or a distance from the surface combined with the cosine
// of the angle between its normal and the line of sight.
using OffOutline = std::function<double(const position&)>;

// A torus about z through the origin: distance from it and the normal's cosine
// with the line of sight from the eye (or along the view).
double offTorus(const position& p, double R, double r, const vector& sight)
{
    const double rho = std::hypot(p.x(), p.y());
    const vector fromTube = p - position(R * p.x() / rho, R * p.y() / rho, 0);
    return std::hypot(fromTube.len() - r, normalise(fromTube) % normalise(sight));
}

// Seen along (0,1,-1), the torus of radii 5 and 1 about z shows the outline
// cos v sin u = sin v (its normal (cos v cos u, cos v sin u, sin v) across the
// view): v = atan(sin u) outside and that plus pi inside. Their length for u
// from u0 to u1, summed over fine chords.
double obliqueTorusOutlineLength(double u0, double u1)
{
    const auto at = [](double u, double shift) {
        const double v = std::atan(std::sin(u)) + shift;
        return position((5 + std::cos(v)) * std::cos(u), (5 + std::cos(v)) * std::sin(u), std::sin(v));
    };
    constexpr int kChords = 100000;
    double length = 0;
    for (double shift : {0.0, M_PI})
        for (int i = 0; i < kChords; ++i)
            length += (at(u0 + (u1 - u0) * (i + 1) / kChords, shift) - at(u0 + (u1 - u0) * i / kChords, shift)).len();
    return length;
}

// A free-form face: distance from its surface and the surface normal's cosine
// with the line of sight; a point below the plate is off the face.
double offSurface(FACE* face, const position& p, const vector& sight)
{
    position foot;
    unit_vector normal;
    face->geometry()->equation().point_perp(p, foot, &normal);
    if (p.z() < -1e-6)
        return 1;
    return std::hypot((foot - p).len(), normal % normalise(sight));
}

struct OutlineCase {
    const char* name;
    FACE* face;
    int projection;
    position eye, target;
    int curveType; // every edge's curve: straight_type, ellipse_type, or intcurve_type (fitted)
    int count;     // edges expected, -1 unchecked
    double length; // their whole length, -1 unchecked
    OffOutline off;
};

TEST(Silhouettes, EveryEdgeLiesOnTheTrueOutlineAndNamesItsFace)
{
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    BODY* cone = made([](BODY*& b) { return api_make_frustum(10, 4, 4, 1, b); });
    BODY* ball = made([](BODY*& b) { return api_make_sphere(3, b); });
    BODY* ring = made([](BODY*& b) { return api_make_torus(5, 1, b); });
    FACE* crest = nullptr;
    BODY* plate = bumpOnPlate(crest);
    ASSERT_NE(crest, nullptr);
    // A ball and a ring with their y > 0 halves cut away.
    BODY* halfBall = made([](BODY*& b) { return api_make_sphere(3, b); });
    BODY* halfRing = made([](BODY*& b) { return api_make_torus(5, 1, b); });
    for (BODY* half : {halfBall, halfRing}) {
        BODY* cutter = made([](BODY*& b) { return api_make_cuboid(20, 20, 20, b); });
        ASSERT_TRUE(api_apply_transf(cutter, translate_transf(vector(0, 10, 0))).ok());
        ASSERT_TRUE(api_change_body_trans(cutter, nullptr).ok());
        ASSERT_TRUE(api_subtract(cutter, half).ok());
    }
    // A ring placed 10 up by its body's transform: outlines lie in model space.
    BODY* raised = made([](BODY*& b) { return api_make_torus(5, 1, b); });
    ASSERT_TRUE(api_apply_transf(raised, translate_transf(vector(0, 0, 10))).ok());
    ASSERT_NE(raised->transform(), nullptr);
    FACE* wall = faceOfType(cylinder, cone_type);
    FACE* cap = faceOfType(cone, cone_type);
    FACE* globe = faceOfType(ball, sphere_type);
    FACE* tube = faceOfType(ring, torus_type);
    const position o(0, 0, 0);
    const vector oblique = normalise(vector(0, 1, -1));
    const vector down = normalise(vector(1, 0, -1));
    const position bumpEye(3, -30, 20);
    // The cone's radius at height z is 4 - 0.3 z; its apex lies at z = 40/3. Seen
    // from a point level with the apex, the outline is the one seen along the line
    // from the eye to the apex (the tangent planes along a generator hold the apex).
    const auto coneRadius = [](double z) { return 4 - 0.3 * z; };
    const OutlineCase cases[] = {
        // From the side along x: the lines y = +-2, x = 0, the wall's height long.
        {"cylinder across", wall, 0, position(-1, 0, 5), position(0, 0, 5), straight_type, 2, 20,
         [](const position& p) { return std::hypot(p.x(), std::fabs(p.y()) - 2); }},
        // Eye at (10,0,5): tangency x^2 + y^2 = 10 x on the circle of radius 2, so x = 0.4.
        {"cylinder, perspective eye", wall, 1, position(10, 0, 5), position(0, 0, 5), straight_type, 2, 20,
         [](const position& p) { return std::hypot(p.x() - 0.4, std::fabs(p.y()) - std::sqrt(3.84)); }},
        // Along y: the generators in the plane y = 0, each sqrt(10^2 + 3^2) long.
        {"cone across", cap, 0, position(0, -1, 0), o, straight_type, 2, 2 * std::sqrt(109.0),
         [&](const position& p) { return std::hypot(p.y(), std::fabs(p.x()) - coneRadius(p.z())); }},
        {"cone, perspective eye level with its apex", cap, 1, position(20, 0, 40.0 / 3), o, straight_type, 2,
         2 * std::sqrt(109.0),
         [&](const position& p) { return std::hypot(p.x(), std::fabs(p.y()) - coneRadius(p.z())); }},
        // Along (1,1,0): the great circle in the plane x + y = 0, cut at the seam.
        {"sphere", globe, 0, position(-1, -1, 0), o, ellipse_type, 2, 6 * M_PI,
         [](const position& p) {
             return std::hypot((p - position(0, 0, 0)).len() - 3, (p.x() + p.y()) / std::sqrt(2.0));
         }},
        // Eye at (10,0,0): |p|^2 = p . eye, so x = 0.9 on a circle of radius sqrt(9 - 0.81).
        {"sphere, perspective eye", globe, 1, position(10, 0, 0), o, ellipse_type, 2, 2 * M_PI * std::sqrt(8.19),
         [](const position& p) { return std::hypot((p - position(0, 0, 0)).len() - 3, p.x() - 0.9); }},
        // Along y: the tube's circles at x = +-5 and the rims z = +-1 of radius 5.
        {"half sphere, perspective eye", faceOfType(halfBall, sphere_type), 1, position(10, 0, 0), o, ellipse_type, -1,
         M_PI * std::sqrt(8.19),
         [](const position& p) { return std::max(p.y(), std::hypot((p - position(0, 0, 0)).len() - 3, p.x() - 0.9)); }},
        {"half torus oblique", faceOfType(halfRing, torus_type), 0, position(0, 0, 0) - oblique, o, intcurve_type, -1,
         obliqueTorusOutlineLength(M_PI, 2 * M_PI),
         [&](const position& p) { return std::max(p.y(), offTorus(p, 5, 1, oblique)); }},
        {"torus across", tube, 0, position(0, -1, 0), o, ellipse_type, 4, 2 * M_PI * (1 + 1 + 5 + 5),
         [](const position& p) { return offTorus(p, 5, 1, vector(0, 1, 0)); }},
        {"torus along its axis", tube, 0, position(0, 0, 1), o, ellipse_type, 2, 2 * M_PI * (6 + 4),
         [](const position& p) { return offTorus(p, 5, 1, vector(0, 0, 1)); }},
        {"torus oblique", tube, 0, position(0, 0, 0) - oblique, o, intcurve_type, -1,
         obliqueTorusOutlineLength(0, 2 * M_PI), [&](const position& p) { return offTorus(p, 5, 1, oblique); }},
        {"torus, perspective eye", tube, 1, position(0, -20, 12), o, intcurve_type, -1, -1,
         [](const position& p) { return offTorus(p, 5, 1, p - position(0, -20, 12)); }},
        {"torus placed 10 up, perspective eye", faceOfType(raised, torus_type), 1, position(0, -20, 22),
         position(0, 0, 10), intcurve_type, -1, -1,
         [](const position& p) { return offTorus(p - vector(0, 0, 10), 5, 1, p - position(0, -20, 22)); }},
        {"bump seen from above at 45 degrees", crest, 0, position(0, 0, 0) - down, o, intcurve_type, -1, -1,
         [&](const position& p) { return offSurface(crest, p, down); }},
        {"bump, perspective eye", crest, 1, bumpEye, o, intcurve_type, -1, -1,
         [&](const position& p) { return offSurface(crest, p, p - bumpEye); }},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, nullptr);
        ENTITY_LIST edges;
        const outcome r = api_silhouette_edges(c.face, nullptr, c.projection, c.eye, c.target, edges);
        ASSERT_TRUE(r.ok()) << r.error_number();
        ASSERT_GT(edges.count(), 0);
        if (c.count >= 0)
            EXPECT_EQ(edges.count(), c.count);
        // No piece is missing: each end meets another end or the face's boundary.
        std::vector<position> ends;
        for (ENTITY* x = edges.first(); x; x = edges.next())
            for (const position& p : {static_cast<EDGE*>(x)->start_pos(), static_cast<EDGE*>(x)->end_pos()})
                ends.push_back(p);
        for (size_t i = 0; i < ends.size(); ++i) {
            ENTITY* on = nullptr;
            ASSERT_TRUE(sg_point_on_boundary(ends[i], c.face, on).ok());
            bool met = on != nullptr;
            for (size_t j = 0; j < ends.size() && !met; ++j)
                met = j != i && same_point(ends[i], ends[j], 1e-6);
            EXPECT_TRUE(met) << ends[i].x() << "," << ends[i].y() << "," << ends[i].z();
        }
        double length = 0;
        for (ENTITY* x = edges.first(); x; x = edges.next()) {
            auto* e = static_cast<EDGE*>(x);
            EXPECT_EQ(silhouette_face(e), c.face);
            ASSERT_NE(e->geometry(), nullptr);
            const curve& k = e->geometry()->equation();
            EXPECT_EQ(k.type(), c.curveType);
            length += e->length();
            constexpr int kSamples = 40;
            double worst = 0;
            for (int i = 0; i <= kSamples; ++i)
                worst = std::max(worst, c.off(k.eval_position(e->start_param() +
                                                              (e->end_param() - e->start_param()) * i / kSamples)));
            EXPECT_LT(worst, 1e-6);
            EXPECT_TRUE(api_del_entity(get_owning_body(e)).ok());
        }
        if (c.length >= 0)
            EXPECT_NEAR(length, c.length, 1e-6);
    }
    for (BODY* b : {cylinder, cone, ball, ring, plate, halfBall, halfRing, raised})
        api_del_entity(b);
}

// Copies of an outline edge, of its body or chained into a wire, still name the face.
TEST(Silhouettes, CopiesOfAnOutlineEdgeNameItsFace)
{
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    FACE* wall = faceOfType(cylinder, cone_type);
    ENTITY_LIST edges;
    ASSERT_TRUE(api_silhouette_edges(wall, nullptr, 0, position(-1, 0, 0), position(0, 0, 0), edges).ok());
    ASSERT_EQ(edges.count(), 2);
    auto* outline = static_cast<EDGE*>(edges[0]);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(get_owning_body(outline), copy).ok());
    ASSERT_EQ(copy->entities(GK_EDGE).size(), 1u);
    EXPECT_EQ(silhouette_face(static_cast<EDGE*>(copy->entities(GK_EDGE)[0])), wall);
    BODY* wire = nullptr;
    EDGE* chain[1] = {outline};
    ASSERT_TRUE(api_make_ewire(1, chain, wire).ok());
    EXPECT_EQ(silhouette_face(static_cast<EDGE*>(wire->entities(GK_EDGE)[0])), wall);
    EXPECT_EQ(silhouette_face(nullptr), nullptr);
    for (BODY* b : {copy, wire, get_owning_body(edges[0]), get_owning_body(edges[1]), cylinder})
        api_del_entity(b);
}

// No outline is told as such, apart from failures; bad views are refused where
// they enter. Nothing is handed out either way.
TEST(Silhouettes, NoOutlineAndBadViewsAreTold)
{
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    BODY* cone = made([](BODY*& b) { return api_make_frustum(10, 4, 4, 1, b); });
    FACE* wall = faceOfType(cylinder, cone_type);
    const double nan = std::nan("");
    const transf turned = rotate_transf(1, vector(0, 0, 1));
    struct Case {
        const char* name;
        FACE* face;
        const transf* faceTransf;
        int projection;
        position eye, target;
        int error;
    };
    const Case cases[] = {
        {"top of the cylinder", faceOfType(cylinder, plane_type), nullptr, 0, position(1, 0, 0), position(0, 0, 0),
         GKR_EMPTY_RESULT},
        {"top of the cylinder, perspective", faceOfType(cylinder, plane_type), nullptr, 1, position(1, 0, 30),
         position(0, 0, 0), GKR_EMPTY_RESULT},
        {"cylinder along its axis", wall, nullptr, 0, position(0, 0, 1), position(0, 0, 0), GKR_EMPTY_RESULT},
        {"cone along its axis", faceOfType(cone, cone_type), nullptr, 0, position(0, 0, 1), position(0, 0, 0),
         GKR_EMPTY_RESULT},
        {"eye inside the cylinder", wall, nullptr, 1, position(0, 0, 5), position(1, 0, 5), GKR_EMPTY_RESULT},
        {"NaN eye", wall, nullptr, 0, position(nan, 0, 0), position(0, 0, 0), GKR_BAD_ARGUMENT},
        {"target at 1e300", wall, nullptr, 1, position(10, 0, 0), position(1e300, 0, 0), GKR_BAD_ARGUMENT},
        {"eye at the target", wall, nullptr, 0, position(1, 2, 3), position(1, 2, 3), GKR_BAD_ARGUMENT},
        {"unknown projection", wall, nullptr, 2, position(10, 0, 0), position(0, 0, 0), GKR_BAD_ARGUMENT},
        {"face transform", wall, &turned, 0, position(10, 0, 0), position(0, 0, 0), GKR_NOT_SUPPORTED},
        {"no face", nullptr, nullptr, 0, position(10, 0, 0), position(0, 0, 0), GKR_NULL_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST edges;
        EXPECT_EQ(api_silhouette_edges(c.face, c.faceTransf, c.projection, c.eye, c.target, edges).error_number(),
                  c.error);
        EXPECT_EQ(edges.iteration_count(), 0);
    }
    for (BODY* b : {cylinder, cone})
        api_del_entity(b);
}

// The faces next to an edge: two inside a solid, one along a seam or a sheet's
// open edge, none for a wire's edge.
TEST(Silhouettes, TheFacesNextToAnEdgeAreListed)
{
    BODY* block = made([](BODY*& b) { return api_make_cuboid(10, 10, 10, b); });
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    FACE* sheet = nullptr;
    ASSERT_TRUE(api_make_plface(position(0, 0, 0), position(0, 1, 0), position(1, 0, 0), sheet).ok());
    EDGE* line = nullptr;
    ASSERT_TRUE(api_curve_line(position(0, 0, 0), position(1, 0, 0), line).ok());
    EDGE* seam = nullptr;
    for (ENTITY* e : cylinder->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->geometry()->equation().type() == straight_type)
            seam = static_cast<EDGE*>(e);
    ASSERT_NE(seam, nullptr);
    const auto facesOf = [](ENTITY* e) {
        ENTITY_LIST faces;
        EXPECT_TRUE(api_edge_faces(static_cast<EDGE*>(e), faces).ok());
        return faces;
    };
    for (ENTITY* e : block->entities(GK_EDGE)) {
        ENTITY_LIST faces = facesOf(e);
        ASSERT_EQ(faces.count(), 2);
        EXPECT_NE(faces[0], faces[1]);
        // Both faces hold the edge: each has a coedge on it.
        for (ENTITY* f = faces.first(); f; f = faces.next()) {
            ENTITY_LIST around;
            ASSERT_TRUE(api_get_edges(f, around).ok());
            EXPECT_GE(around.lookup(e), 0);
        }
    }
    ENTITY_LIST seamFaces = facesOf(seam);
    ASSERT_EQ(seamFaces.count(), 1);
    EXPECT_EQ(seamFaces[0], faceOfType(cylinder, cone_type));
    EXPECT_EQ(facesOf(sheet->loop()->start()->edge()).count(), 1);
    EXPECT_EQ(facesOf(line).count(), 0);
    ENTITY_LIST none;
    EXPECT_EQ(api_edge_faces(nullptr, none).error_number(), GKR_NULL_ARGUMENT);
    for (BODY* b : {block, cylinder, get_owning_body(sheet), line->body()})
        api_del_entity(b);
}

TEST(Silhouettes, TheOuterLoopOfAFaceIsTold)
{
    BODY* block = made([](BODY*& b) { return api_make_cuboid(10, 10, 10, b); });
    BODY* tool = made([](BODY*& b) { return api_make_frustum(40, 1, 1, 1, b); });
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(vector(0, 0, -20))).ok());
    ASSERT_TRUE(api_change_body_trans(tool, nullptr).ok());
    ASSERT_TRUE(api_subtract(tool, block).ok());
    int outer = 0, inner = 0;
    for (ENTITY* f : block->entities(GK_FACE)) {
        if (std::fabs(static_cast<FACE*>(f)->bound().mid().z() - 5) > 1e-6)
            continue;
        for (LOOP* l = static_cast<FACE*>(f)->loop(); l != nullptr; l = l->next()) {
            logical external = 0;
            ASSERT_TRUE(api_loop_external(l, &external).ok());
            (external ? outer : inner) += 1;
        }
    }
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    logical external = 0;
    EXPECT_FALSE(api_loop_external(nullptr, &external).ok());
    api_del_entity(block);
}

// The boundary of a cylinder's side face: its seam vertex, a point on its
// bottom circle and one in the middle of the face; a body placed by a
// transform answers for model coordinates.
TEST(Silhouettes, APointIsPlacedOnTheBoundaryOfAFace)
{
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    ASSERT_TRUE(api_change_body_trans(cylinder, nullptr).ok());
    FACE* side = faceOfType(cylinder, cone_type);
    ASSERT_NE(side, nullptr);
    VERTEX* seamEnd = nullptr;
    for (ENTITY* v : cylinder->entities(GK_VERTEX))
        if (std::fabs(static_cast<VERTEX*>(v)->coords().z()) < 1e-9)
            seamEnd = static_cast<VERTEX*>(v);
    ASSERT_NE(seamEnd, nullptr);
    const position onCircle = seamEnd->coords() * rotate_transf(M_PI / 2, vector(0, 0, 1));
    ENTITY* on = nullptr;
    ASSERT_TRUE(sg_point_on_boundary(seamEnd->coords(), side, on).ok());
    EXPECT_EQ(on, seamEnd);
    ASSERT_TRUE(sg_point_on_boundary(onCircle, side, on).ok());
    ASSERT_NE(dynamic_cast<COEDGE*>(on), nullptr);
    EXPECT_EQ(static_cast<COEDGE*>(on)->loop()->face(), side);
    EXPECT_NEAR(static_cast<COEDGE*>(on)->edge()->start_pos().z(), 0, 1e-9);
    ASSERT_TRUE(sg_point_on_boundary(onCircle + vector(0, 0, 5), side, on).ok());
    EXPECT_EQ(on, nullptr);
    // Moved up by 100: the same places, given in model coordinates.
    const transf up = translate_transf(vector(0, 0, 100));
    ASSERT_TRUE(api_apply_transf(cylinder, up).ok());
    ASSERT_NE(cylinder->transform(), nullptr);
    ASSERT_TRUE(sg_point_on_boundary(onCircle + vector(0, 0, 100), side, on).ok());
    EXPECT_NE(dynamic_cast<COEDGE*>(on), nullptr);
    ASSERT_TRUE(sg_point_on_boundary(onCircle, side, on).ok());
    EXPECT_EQ(on, nullptr);
    EXPECT_FALSE(sg_point_on_boundary(position(0, 0, 0), nullptr, on).ok());
    api_del_entity(cylinder);
}

// Edges made along a curve between two points: a piece of a line, a piece
// of a circle across its seam, the whole circle, a line run backwards.
TEST(Silhouettes, AnEdgeIsMadeAlongACurveBetweenTwoPoints)
{
    const straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    const ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
    struct Case {
        const curve* c;
        position a, b;
        double length;
    } cases[] = {
        {&line, position(1, 0, 0), position(4, 0, 0), 3},
        {&circle, position(0, -2, 0), position(0, 2, 0), 2 * M_PI},  // half, across the seam
        {&circle, position(2, 0, 0), position(2, 0, 0), 4 * M_PI},
        {&line, position(4, 0, 0), position(1, 0, 0), 3},
    };
    for (const Case& k : cases) {
        EDGE* e = nullptr;
        ASSERT_TRUE(api_make_edge_from_curve(*k.c, k.a, k.b, e).ok());
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->length(), k.length, 1e-6);
        EXPECT_TRUE(same_point(e->start_pos(), k.a, 1e-6));
        EXPECT_TRUE(same_point(e->end_pos(), k.b, 1e-6));
        api_del_entity(get_owning_body(e));
    }
    EDGE* e = nullptr;
    EXPECT_FALSE(api_make_edge_from_curve(line, position(4, 0, 0), position(4, 0, 0), e).ok());
    EXPECT_EQ(e, nullptr);
}

} // namespace
