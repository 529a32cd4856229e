// Random small sketches with any dimension type on any geometry: the solver
// must answer, keep the geometry finite, and undo what it did.
#include "TestSketch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace dcmtest;

// Builds 300 seeded random sketches and puts each through one cycle: solve, drag, undo, then
// query. Even rounds combine geometry and dimension types freely, while odd rounds use only listed
// combinations on more geometry. Whether a sketch can be solved is left open; what is checked is
// finite values, an undo that restores the state before the drag, and answers within range. The
// snapshot must come between the solve and the drag, since the undo is compared with it.
TEST(DcmRandom, AnySketchIsAnsweredAndUndone)
{
    std::mt19937 rng(20261213);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // Both bounds are inclusive, so the result is 0 to n - 1 and n must be at least 1.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const bool structured = round % 2 == 1;
        Sketch s;
        addDatums(s);
        const int ng = 3 + pick(structured ? 20 : 6);
        for (int i = 0; i < ng; ++i) {
            switch (pick(5)) {
            case 0:
                s.point(uni(-10, 10), uni(-10, 10));
                break;
            case 1:
                s.line(uni(-10, 10), uni(-10, 10), uni(-1, 1), uni(-1, 1));
                break;
            case 2:
                s.circle(uni(-10, 10), uni(-10, 10), uni(0.5, 4));
                break;
            case 3:
                // The ranges do not overlap, so the first radius (3 to 5) stays larger than the
                // second (1 to 2.5).
                s.ellipse(uni(-10, 10), uni(-10, 10), uni(-1, 1), uni(-1, 1), uni(3, 5), uni(1, 2.5));
                break;
            default:
                s.cubic(uni(-10, 10), uni(-10, 10), uni(-0.3, 0.3), -2, 2);
                break;
            }
            if (pick(4) == 0) s.fix(s.geos.back());
        }
        // With ng = 3 this gives 0 to 8 dimensions, so sketches range from unconstrained to
        // heavily over-constrained.
        const int nd = pick(3 * ng);
        if (structured) {
            // Dimensions the solver has, on the geometry they take.
            std::vector<Geo*> kinds[5];
            // The type is used directly as an index, so it must stay below 5. Pointers are
            // collected only once the geometry is complete.
            for (Geo& g : s.geos) kinds[g.type].push_back(&g);
            auto any = [&](int type) -> Geo* {
                auto& v = kinds[type];
                return v.empty() ? nullptr : v[pick(static_cast<int>(v.size()))];
            };
            const struct {
                int type, g1, g2;
            } forms[] = {{DCM_DISTANCE, DCM_POINT, DCM_POINT},    {DCM_COINCIDENT, DCM_POINT, DCM_LINE},
                         {DCM_TANGENT, DCM_LINE, DCM_CIRCLE},     {DCM_PARALLEL, DCM_LINE, DCM_LINE},
                         {DCM_PERPENDICULAR, DCM_LINE, DCM_LINE}, {DCM_COINCIDENT, DCM_POINT, DCM_CIRCLE},
                         {DCM_TANGENT, DCM_CIRCLE, DCM_CIRCLE},   {DCM_COINCIDENT, DCM_POINT, DCM_ELLIPSE},
                         {DCM_TANGENT, DCM_LINE, DCM_PARAMETRIC}, {DCM_CONCENTRIC, DCM_CIRCLE, DCM_ELLIPSE},
                         {DCM_DISTANCE, DCM_LINE, DCM_CIRCLE},    {DCM_TANGENT, DCM_CIRCLE, DCM_ELLIPSE}};
            for (int i = 0; i < nd; ++i) {
                const auto& f = forms[pick(sizeof forms / sizeof forms[0])];
                Geo* a = any(f.g1);
                Geo* b = any(f.g2);
                // Forms such as line to line draw both ends from one list, so the same geometry
                // can come up twice and is skipped.
                if (a && b && a != b) s.dim(f.type, uni(0.5, 8), *a, *b);
                // The emptiness test keeps any() from returning null, which is dereferenced here.
                if (pick(6) == 0 && !kinds[DCM_CIRCLE].empty())
                    s.radius(DCM_RADIUS, uni(0.5, 4), *any(DCM_CIRCLE));
            }
        } else {
            for (int i = 0; i < nd; ++i) {
                // The three draws are independent, so a dimension may name one geometry repeatedly
                // or a type it does not suit.
                Geo& a = s.geos[pick(static_cast<int>(s.geos.size()))];
                Geo& b = s.geos[pick(static_cast<int>(s.geos.size()))];
                Geo& c = s.geos[pick(static_cast<int>(s.geos.size()))];
                const int type = pick(17);
                const double value = type == DCM_ANGLE ? uni(0, 3) : uni(0, 8);
                if (type == DCM_RADIUS || type == DCM_MAJOR_RADIUS || type == DCM_MINOR_RADIUS)
                    s.radius(type, value, a);
                else if (type == DCM_SYMMETRIC || type == DCM_MIDPOINT)
                    s.dim3(type, value, a, b, c);
                else
                    s.dim(type, value, a, b);
            }
        }
        // The result is ignored because random dimensions may contradict each other.
        s.evaluate();
        for (const Geo& g : s.geos)
            for (double v : {g.p[0], g.p[1], g.d[0], g.d[1], g.r, g.a, g.b, g.M[0][2], g.M[1][2]})
                ASSERT_TRUE(std::isfinite(v));
        struct Copy {
            double v[9];
        };
        std::vector<Copy> before;
        for (const Geo& g : s.geos)
            before.push_back({{g.p[0], g.p[1], g.d[0], g.d[1], g.r, g.a, g.b, g.M[0][2], g.M[1][2]}});
        // Skips the two datums at the front: with ng = 3 the index is 2 to 4.
        Geo& dragged = s.geos[2 + pick(ng)];
        double T[3][3]{{1, 0, uni(-1, 1)}, {0, 1, uni(-1, 1)}, {0, 0, 1}};
        // A drag may be refused, for instance on fixed geometry, so undo is tested only after a
        // result of 1.
        if (s.ds.DCM_old_transform_and_evaluate_mode(1, &dragged.node, T, nullptr, 0, nullptr, 0) == 1) {
            EXPECT_EQ(s.ds.DCM_undo_evaluation(1), 1);
            for (size_t i = 0; i < s.geos.size(); ++i) {
                const Geo& g = s.geos[i];
                const double now[9]{g.p[0], g.p[1], g.d[0], g.d[1], g.r, g.a, g.b, g.M[0][2], g.M[1][2]};
                for (int k = 0; k < 9; ++k) EXPECT_NEAR(now[k], before[i].v[k], 1e-9) << i << " " << k;
            }
        }
        int f = 0, sd = 0, t = 0;
        s.ds.DCM_constraint_balance(&f, &sd, &t);
        // The first count less the second is the freedom left, which cannot be negative.
        EXPECT_GE(f, sd);
        Dim probe{pick(14), uni(0, 5)};
        // Indices 2 and 3 exist because ng is at least 3.
        const DCM_check_result r =
            s.ds.DCM_check_dimension(&probe, s.geos[2].node, s.geos[3].node, nullptr, nullptr);
        EXPECT_TRUE(r >= DCM_CHECK_POSSIBLE && r <= DCM_CHECK_NOT_EVALUATED);
    }
}
