// Calls with numbers the kernel cannot use, sweeps that make no volume, and booleans
// whose result is empty.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/hooks.h>

#include <cmath>
#include <functional>
#include <limits>

#include "test_bodies.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double volume(BODY* b) {
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}
int lumps(BODY* b) {
    ENTITY_LIST l;
    api_get_lumps(b, l);
    return l.iteration_count();
}
// Square profile [x0,x1]x[y0,y1] at z = 0 as a wire body.
BODY* square(double x0, double y0, double x1, double y1) {
    position p[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    return w;
}
int g_polls = 0;
int ask_to_stop() {
    ++g_polls;
    return 1;
}
}  // namespace

// Each call gets one bad number (NaN, +inf, -inf) among good ones: an error, and no body
// made or changed.
TEST(GkrBadInput, NonFiniteNumbersAnswerErrorsAndChangeNothing) {
    BODY* b = block(0, 0, 0, 2, 2, 2);
    BODY* profile = square(0, 0, 1, 1);
    ASSERT_TRUE(api_cover_wires(profile).ok());
    FACE* face = static_cast<FACE*>(b->entities(GK_FACE)[0]);
    BODY* made = nullptr;
    EDGE* edge = nullptr;
    std::vector<ray_hit> hits;
    point_containment pc;
    point_face_containment pfc;
    mass_props mp;
    double area = 0, est = 0;
    const position pts[3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    auto spline = [&](int bad_at, double v) {
        position p[3] = {pts[0], pts[1], pts[2]};
        double k[6], w[3] = {1, 1, 1};
        std::copy(knots, knots + 6, k);
        if (bad_at == 0) p[1] = position(1, v, 0);
        if (bad_at == 1) k[3] = v;
        if (bad_at == 2) w[1] = v;
        return api_mk_ed_int_ctrlpts(2, 1, 0, 0, 3, p, w, 1e-6, 6, k, 1e-10, edge);
    };
    struct Case {
        const char* name;
        std::function<outcome(double)> call;
    };
    const Case cases[] = {
        {"cuboid", [&](double v) { return api_make_cuboid(1, v, 1, made); }},
        {"frustum", [&](double v) { return api_make_frustum(1, 1, 1, v, made); }},
        {"sphere", [&](double v) { return api_make_sphere(v, made); }},
        {"torus", [&](double v) { return api_make_torus(v, 1, made); }},
        {"line", [&](double v) { return api_curve_line(position(0, 0, 0), position(1, v, 0), edge); }},
        {"arc", [&](double v) { return api_curve_arc(position(0, 0, 0), 1, 0, v, edge); }},
        {"ellipse", [&](double v) {
             return api_mk_ed_ellipse(position(0, 0, v), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0, 1, edge);
         }},
        {"spline point", [&](double v) { return spline(0, v); }},
        {"spline knot", [&](double v) { return spline(1, v); }},
        {"spline weight", [&](double v) { return spline(2, v); }},
        {"wire", [&](double v) {
             position p[3] = {{0, 0, 0}, {v, 1, 0}, {2, 0, 0}};
             return api_make_wire(nullptr, 3, p, made);
         }},
        {"translation", [&](double v) { return api_apply_transf(b, translate_transf(vector(v, 0, 0))); }},
        {"rotation", [&](double v) { return api_apply_transf(b, rotate_transf(v, vector(0, 0, 1))); }},
        {"body transform", [&](double v) {
             transf t = translate_transf(vector(0, v, 0));
             return api_change_body_trans(b, &t);
         }},
        {"extrude path", [&](double v) { return api_extrude_profile(profile, vector(0, v, 1), 0, made); }},
        {"extrude draft", [&](double v) { return api_extrude_profile(profile, vector(0, 0, 1), v, made); }},
        {"revolve root", [&](double v) {
             return api_revolve_profile(profile, position(v, 0, 0), vector(0, 1, 0), 1, made);
         }},
        {"revolve axis", [&](double v) {
             return api_revolve_profile(profile, position(-1, 0, 0), vector(0, 1, v), 1, made);
         }},
        {"revolve angle", [&](double v) {
             return api_revolve_profile(profile, position(-1, 0, 0), vector(0, 1, 0), v, made);
         }},
        {"ray root", [&](double v) {
             return api_ray_test_body(position(v, 1, 1), unit_vector(1, 0, 0), 0, 0, b, hits);
         }},
        {"ray radius", [&](double v) {
             return api_ray_test_body(position(-1, 1, 1), unit_vector(1, 0, 0), v, 0, b, hits);
         }},
        {"point in body", [&](double v) { return api_point_in_body(position(1, v, 1), b, pc); }},
        {"point in face", [&](double v) { return api_point_in_face(position(1, 1, v), face, pfc); }},
        {"mass accuracy", [&](double v) { return api_body_mass_pr(b, mp, v); }},
        {"area accuracy", [&](double v) { return api_ent_area(face, v, area, est); }},
    };
    box before = get_body_box(b);
    size_t faces_before = b->entities(GK_FACE).size();
    gkr_set_progress_poll(ask_to_stop);  // a poll asking to stop must not be needed to return
    for (const Case& c : cases)
        for (double bad : {kNaN, kInf, -kInf}) {
            made = nullptr;
            edge = nullptr;
            EXPECT_EQ(c.call(bad).error_number(), GKR_BAD_ARGUMENT) << c.name << " " << bad;
            EXPECT_EQ(made, nullptr) << c.name;
            EXPECT_EQ(edge, nullptr) << c.name;
        }
    gkr_set_progress_poll(nullptr);
    // the body kept its place, shape and entities
    EXPECT_EQ(b->transform(), nullptr);
    EXPECT_TRUE(same_point(get_body_box(b).low(), before.low(), 1e-12));
    EXPECT_TRUE(same_point(get_body_box(b).high(), before.high(), 1e-12));
    EXPECT_EQ(b->entities(GK_FACE).size(), faces_before);
    EXPECT_NEAR(volume(b), 8, 1e-9);
    // the same calls with good numbers work
    ASSERT_TRUE(api_extrude_profile(profile, vector(0, 0.5, 1), 0, made).ok());
    EXPECT_NEAR(volume(made), 1, 1e-9);
    api_del_entity(made);
    ASSERT_TRUE(spline(-1, 0).ok());
    api_del_entity(edge);
    api_del_entity(profile);
    api_del_entity(b);
}

// Equations answer without calling on the engine for a number it cannot use.
TEST(GkrBadInput, EquationsGivenNonFiniteNumbersReturn) {
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    position foot;
    double t = 7;
    circle.point_perp(position(kNaN, 0, 0), foot, &t);
    EXPECT_EQ(t, 7);
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    par_pos uv(5, 5);
    pl.point_perp(position(0, kInf, 0), foot, nullptr, &uv);
    EXPECT_EQ(uv.u, 5);
    // an equation with a non-finite field has no engine geometry
    straight bad(position(kNaN, 0, 0), unit_vector(1, 0, 0));
    EXPECT_EQ(bad.handle(), nullptr);
    sphere s(position(0, 0, 0), kInf);
    EXPECT_EQ(s.handle(), nullptr);
}

// A sweep that makes no volume is an error: a path in the profile's own plane, an axis
// normal to the profile.
TEST(GkrBadInput, DegenerateSweepsAnswerErrors) {
    BODY* profile = square(2, 0, 3, 1);
    BODY* made = nullptr;
    for (vector path : {vector(1, 0, 0), vector(1, 1, 0), vector(0, -3, 0)}) {
        EXPECT_EQ(api_extrude_profile(profile, path, 0, made).error_number(), GKR_EMPTY_RESULT) << path.x() << path.y();
        EXPECT_EQ(made, nullptr);
    }
    // the profile's normal is z: an axis along z sweeps the profile within its own plane
    for (position root : {position(0, 0, 0), position(2.5, 0.5, 0), position(0, 0, 5)}) {
        EXPECT_EQ(api_revolve_profile(profile, root, vector(0, 0, 1), M_PI / 2, made).error_number(), GKR_EMPTY_RESULT);
        EXPECT_EQ(made, nullptr);
    }
    // nearly in the plane still sweeps volume
    ASSERT_TRUE(api_extrude_profile(profile, vector(1, 0, 0.01), 0, made).ok());
    EXPECT_NEAR(volume(made), 0.01, 1e-9);
    api_del_entity(made);
    api_del_entity(profile);
}

// An empty boolean result is an answer: the call succeeds and the blank has no lumps.
TEST(GkrBadInput, BooleansWithEmptyResultsLeaveAnEmptyBlank) {
    struct Case {
        const char* name;
        BOOL_TYPE type;
        double tool[6];
    };
    const Case cases[] = {
        {"intersect of disjoint bodies", INTERSECTION, {5, 5, 5, 6, 6, 6}},
        {"subtract of an enclosing tool", SUBTRACTION, {-1, -1, -1, 3, 3, 3}},
        {"subtract of an equal tool", SUBTRACTION, {0, 0, 0, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        BODY* blank = block(0, 0, 0, 2, 2, 2);
        const double* t = c.tool;
        BODY* tool = block(t[0], t[1], t[2], t[3], t[4], t[5]);
        ASSERT_TRUE(api_boolean(tool, blank, c.type).ok()) << c.name;
        EXPECT_TRUE(tool->is_deleted()) << c.name;
        EXPECT_FALSE(blank->is_deleted()) << c.name;
        EXPECT_EQ(lumps(blank), 0) << c.name;
        EXPECT_TRUE(blank->entities(GK_FACE).empty()) << c.name;
        EXPECT_NEAR(volume(blank), 0, 1e-12) << c.name;
        // an empty blank still takes part in later calls
        BODY* more = block(0, 0, 0, 1, 1, 1);
        ASSERT_TRUE(api_unite(more, blank).ok()) << c.name;
        EXPECT_NEAR(volume(blank), 1, 1e-9) << c.name;
        api_del_entity(blank);
    }
}
