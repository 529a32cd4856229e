// Counts and checks answered from what earlier evaluations kept must equal the
// answers of a system that never evaluated: the same calls replayed on a fresh
// solver, its geometry put where the first one's is.
#include "TestSketch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

using namespace dcmtest;

namespace
{

enum Eval { kNone, kRe, kFull };

struct Step {
    const char* name;
    std::function<void(Sketch&)> op;
    bool replayed; // a change of the sketch, not only of the solver (undo)
    Eval eval;
};

struct Counts {
    int first = -1, second = -1, third = -1;
    bool operator==(const Counts&) const = default;
};

Counts counts(Sketch& s)
{
    Counts c;
    s.ds.DCM_constraint_balance(&c.first, &c.second, &c.third);
    return c;
}

void PrintTo(const Counts& c, std::ostream* os) { *os << c.first << "/" << c.second << "/" << c.third; }

void placeLike(Sketch& to, const Sketch& from)
{
    ASSERT_EQ(to.geos.size(), from.geos.size());
    for (std::size_t i = 0; i < to.geos.size(); ++i) {
        Geo& t = to.geos[i];
        const Geo& f = from.geos[i];
        std::copy(f.p, f.p + 2, t.p);
        std::copy(f.d, f.d + 2, t.d);
        t.r = f.r, t.a = f.a, t.b = f.b;
    }
}

// A held corner a, and b, d tied to it and to each other by three distances.
void triangle(Sketch& s, double x, double y)
{
    Geo& a = s.point(x, y);
    Geo& b = s.point(x + 5, y);
    Geo& d = s.point(x + 3, y + 4);
    s.fix(a);
    s.dim(DCM_DISTANCE, 5, a, b);
    s.dim(DCM_DISTANCE, 5, a, d);
    s.dim(DCM_DISTANCE, std::sqrt(20.0), b, d);
}

// Circles in a row, each with its radius and a centre, the centres a fixed
// horizontal distance apart.
void row(Sketch& s, int n)
{
    addDatums(s);
    std::vector<Geo*> centres;
    for (int i = 0; i < n; ++i) {
        Geo& c = s.circle(10.0 * i, 0, 2);
        Geo& p = s.point(10.0 * i, 0);
        s.dim(DCM_CONCENTRIC, 0, p, c);
        s.radius(DCM_RADIUS, 2, c);
        if (i > 0) s.directed(10, 1, 0, *centres.back(), p);
        centres.push_back(&p);
    }
}

struct Probe {
    const char* name;
    int type;
    double value;
    std::vector<int> geos; // indices into the sketch's geometry
    DCM_check_result want;
};

struct Case {
    const char* name;
    std::function<void(Sketch&)> build;
    std::vector<Step> steps;
    std::vector<Probe> probes; // checked after the last step
};

DCM_check_result check(Sketch& s, const Probe& p, Dim& d)
{
    d.type = p.type;
    d.value = p.value;
    g_node* n[4]{};
    for (std::size_t i = 0; i < p.geos.size(); ++i) n[i] = s.geos[static_cast<std::size_t>(p.geos[i])].node;
    return s.ds.DCM_check_dimension(&d, n[0], n[1], n[2], n[3]);
}

void run(const Case& c)
{
    SCOPED_TRACE(c.name);
    Sketch s;
    c.build(s);
    ASSERT_EQ(s.evaluate() >= 0, true);
    std::vector<const Step*> done;
    const auto reference = [&](bool evaluated, Sketch& r) {
        c.build(r);
        for (const Step* d : done)
            if (d->replayed) d->op(r);
        placeLike(r, s);
        if (evaluated) r.evaluate();
    };
    for (const Step& st : c.steps) {
        SCOPED_TRACE(st.name);
        st.op(s);
        if (st.eval == kRe) s.reEvaluate();
        if (st.eval == kFull) s.evaluate();
        done.push_back(&st);
        // Asked twice: the second answer comes from what the first kept.
        const Counts got = counts(s), again = counts(s);
        Sketch r;
        reference(false, r);
        const Counts want = counts(r);
        EXPECT_EQ(got, want);
        EXPECT_EQ(again, want);
    }
    Sketch r;
    reference(true, r);
    for (const Probe& p : c.probes) {
        SCOPED_TRACE(p.name);
        Dim trial, trial2;
        const DCM_check_result want = check(r, p, trial2);
        EXPECT_EQ(check(s, p, trial), want);
        EXPECT_EQ(want, p.want);
        // A check changes nothing: the counts stay.
        EXPECT_EQ(counts(s), counts(r));
    }
}

// As a sketch makes a row of circles: every circle first, then their centres,
// then one dimension at a time, each checked, added and solved (circle i is
// geometry 2 + i, its centre 2 + n + i).
Case madeLikeASketch(int n)
{
    Case c{"a row made as a sketch makes it",
           [n](Sketch& s) {
               addDatums(s);
               for (int i = 0; i < n; ++i) s.circle(10.0 * i, 0, 2);
               for (int i = 0; i < n; ++i) s.point(10.0 * i, 0);
               for (int i = 0; i < n; ++i) s.dim(DCM_CONCENTRIC, 0, s.geos[2 + n + i], s.geos[2 + i]);
           },
           {},
           {{"a spacing again", DCM_DISTANCE, 10, {2 + n, 3 + n}, DCM_CHECK_NOT_POSSIBLE}}};
    for (int i = 0; i < n; ++i) {
        c.steps.push_back({"a radius",
                           [i](Sketch& s) {
                               Dim probe{DCM_RADIUS, 2};
                               s.ds.DCM_check_dimension(&probe, s.geos[2 + i].node, nullptr, nullptr, nullptr);
                               s.radius(DCM_RADIUS, 2, s.geos[2 + i]);
                           },
                           true, kRe});
        if (i == 0) continue;
        c.steps.push_back({"a spacing",
                           [n, i](Sketch& s) {
                               Geo &a = s.geos[1 + n + i], &b = s.geos[2 + n + i];
                               Dim probe{DCM_DISTANCE, 10, 1, {1, 0}};
                               s.ds.DCM_check_dimension(&probe, a.node, b.node, nullptr, nullptr);
                               s.directed(10, 1, 0, a, b);
                           },
                           true, kRe});
    }
    return c;
}

} // namespace

TEST(DcmKeptAnswers, CountsAndChecksAfterChangesAnswerAsAFreshSolver)
{
    const double kLine = 10; // b - d made this long puts the three points in line
    const Case cases[] = {
        {"independent parts",
         [](Sketch& s) {
             triangle(s, 0, 0);   // geos 0-2, dims 0-2: well defined
             triangle(s, 20, 0);  // geos 3-5, dims 3-5
             Geo& p = s.point(40, 0); // 6, 7: a free segment
             Geo& q = s.point(45, 0);
             s.dim(DCM_DISTANCE, 5, p, q);
         },
         {
             {"a value putting one part in line", [=](Sketch& s) { s.dims[5].value = kLine; }, true, kRe},
             {"a value changed without evaluating", [](Sketch& s) { s.dims[6].value = 7; }, true, kNone},
             {"evaluated again", [](Sketch&) {}, true, kRe},
             {"a point of another part moved by its owner in line",
              [](Sketch& s) {
                  s.geos[2].p[0] = -5;
                  s.geos[2].p[1] = 0;
              },
              true, kNone},
             {"a dimension erased", [](Sketch& s) { s.ds.DCM_erase_d(s.dims[6].node); }, true, kRe},
             {"a free point fixed", [](Sketch& s) { s.fix(s.geos[6]); }, true, kRe},
             {"a full evaluation", [](Sketch&) {}, true, kFull},
         },
         {
             {"joining two parts", DCM_DISTANCE, 13, {4, 7}, DCM_CHECK_POSSIBLE},
             // The part put in line by its owner is left unsolved.
             {"repeating a side", DCM_DISTANCE, 5, {0, 1}, DCM_CHECK_UNKNOWN},
             {"a segment's length again", DCM_DISTANCE, 3, {6, 7}, DCM_CHECK_POSSIBLE},
             {"among held points only", DCM_DISTANCE, 20, {0, 3}, DCM_CHECK_NOT_POSSIBLE},
             {"among held points, not met", DCM_DISTANCE, 21, {0, 3}, DCM_CHECK_NOT_POSSIBLE},
             {"a form not solved", DCM_PATTERNED, 0, {6, 7}, DCM_CHECK_NOT_POSSIBLE},
         }},
        {"a chain",
         [](Sketch& s) { row(s, 5); }, // datums 0, 1; circle 2 + 2i, its centre 3 + 2i
         {
             {"a centre fixed late", [](Sketch& s) { s.fix(s.geos[3]); }, true, kRe},
             {"a distance changed", [](Sketch& s) { s.dims[4].value = 12; }, true, kRe},
             {"a radius erased", [](Sketch& s) { s.ds.DCM_erase_r(s.dims[1].rnode); }, true, kRe},
             {"a circle moved by its owner", [](Sketch& s) { s.geos[10].r = 3; }, true, kRe},
             {"the centre freed", [](Sketch& s) { s.fix(s.geos[3]); }, true, kRe},
         },
         {
             {"the last centre's height", DCM_DISTANCE, 0, {0, 11}, DCM_CHECK_POSSIBLE},
             // Square to the spacing already there where the centres stand.
             {"a centre's spacing again", DCM_DISTANCE, 12, {5, 7}, DCM_CHECK_NOT_POSSIBLE},
             {"a radius again", DCM_RADIUS, 2, {4}, DCM_CHECK_NOT_POSSIBLE},
             {"the erased radius", DCM_RADIUS, 2, {2}, DCM_CHECK_POSSIBLE},
         }},
        {"an over-defined part beside a well-defined one",
         [](Sketch& s) {
             triangle(s, 0, 0);
             s.dim(DCM_DISTANCE, 5, s.geos[0], s.geos[1]); // repeats dims[0]
             triangle(s, 20, 0);
         },
         {
             {"nothing", [](Sketch&) {}, true, kRe},
             {"the repeat erased", [](Sketch& s) { s.ds.DCM_erase_d(s.dims[3].node); }, true, kRe},
             {"the other part in line", [=](Sketch& s) { s.dims[6].value = kLine; }, true, kRe},
         },
         {
             {"joining the two", DCM_DISTANCE, 20, {1, 4}, DCM_CHECK_POSSIBLE},
             {"joining them where they cannot meet", DCM_DISTANCE, 1, {0, 3}, DCM_CHECK_NOT_POSSIBLE},
         }},
        // Held again with nothing put on it since it was let go: its hold comes
        // back among the dimensions, before the one that repeats it.
        {"a point held again",
         [](Sketch& s) {
             Datums d = addDatums(s);
             Geo& p = s.point(0, 5);
             s.dim(DCM_DISTANCE, 4, p, s.point(4, 5));
             s.fix(p);
             s.dim(DCM_DISTANCE, 5, p, *d.h);
             // Parts solved after it, so that nothing of its first solve is kept.
             for (int i = 0; i < 4; ++i) {
                 Geo& anchor = s.point(20.0 * (i + 1), 0);
                 s.fix(anchor);
                 s.dim(DCM_DISTANCE, 3, anchor, s.point(20.0 * (i + 1), 3));
             }
         },
         {
             {"let go", [](Sketch& s) { s.fix(s.geos[2]); }, true, kRe},
             {"held again", [](Sketch& s) { s.fix(s.geos[2]); }, true, kRe},
         },
         {}},
        madeLikeASketch(5),
    };
    for (const Case& c : cases) run(c);
}

// A move that makes two dimensions repeat each other, then taken back: the
// counts of before return. What a move asks for never counts as a dimension.
TEST(DcmKeptAnswers, AnUndoneMoveTakesItsCountsBack)
{
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        std::function<void(Sketch&, std::vector<g_node*>&, std::vector<std::array<double, 9>>&)> build;
    };
    const Case cases[] = {
        {"a held line turned onto the other a point lies on",
         [h](Sketch& s, std::vector<g_node*>& moved, std::vector<std::array<double, 9>>& T) {
             Geo& l1 = s.line(0, 0, 1, 0);
             Geo& l2 = s.line(0, 0, h, h);
             s.fix(l1);
             s.fix(l2);
             Geo& d = s.point(0, 0);
             s.dim(DCM_COINCIDENT, 0, d, l1);
             s.dim(DCM_COINCIDENT, 0, d, l2);
             moved = {l2.node};
             T = {{h, h, 0, -h, h, 0, 0, 0, 1}};
         }},
        {"a held and a free point moved so that two distances lie in line",
         [](Sketch& s, std::vector<g_node*>& moved, std::vector<std::array<double, 9>>& T) {
             Geo& a = s.point(0, 0);
             Geo& c = s.point(6, 0);
             Geo& d = s.point(3, 4);
             s.fix(a);
             s.fix(c);
             s.dim(DCM_DISTANCE, 5, a, d);
             s.dim(DCM_DISTANCE, 5, c, d);
             moved = {c.node, d.node};
             T = {{1, 0, 4, 0, 1, 0, 0, 0, 1}, {1, 0, 2, 0, 1, -4, 0, 0, 1}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s;
        std::vector<g_node*> moved;
        std::vector<std::array<double, 9>> T;
        c.build(s, moved, T);
        ASSERT_EQ(s.evaluate(), 1);
        const Counts before = counts(s);
        EXPECT_EQ(before, (Counts{2, 2, 0}));
        ASSERT_EQ(s.ds.DCM_move_and_evaluate(static_cast<int>(moved.size()), moved.data(), T.data()->data(), nullptr,
                                             nullptr, 0),
                  1);
        EXPECT_EQ(counts(s), (Counts{2, 1, 1}));
        ASSERT_EQ(s.ds.DCM_undo_evaluation(0), 1);
        EXPECT_EQ(counts(s), before);
    }
}

// Counting before the first solve chooses nothing for it: a point its owner
// moves across the line before that solve is kept on the side it is on then.
TEST(DcmKeptAnswers, ACountBeforeTheFirstSolveChoosesNoSide)
{
    Sketch s;
    Datums d = addDatums(s);
    Geo& p = s.point(0, 3);
    s.dim(DCM_DISTANCE, 5, p, *d.h);
    EXPECT_EQ(counts(s), (Counts{2, 1, 0}));
    p.p[1] = -3;
    ASSERT_EQ(s.evaluate(), 1);
    EXPECT_NEAR(p.p[1], -5, 1e-9);
}

// What a solve decides at the place it reaches (which dimensions repeat or
// contradict others, which geometry is fixed by them) must be what a fresh
// solver decides when it starts there and has nothing to move.
TEST(DcmKeptAnswers, ASolveDecidesAsAFreshSolverStartedWhereItEnds)
{
    struct Case {
        const char* name;
        std::function<void(Sketch&)> build; // geometry off where its dimensions put it
        std::vector<d_node_status> want;    // of each dimension, in order
        std::vector<g_node_status> wantG;   // of each geometry
    };
    const auto triangle = [](Sketch& s, double bd) {
        Geo& a = s.point(0, 0);
        Geo& b = s.point(6, 1);
        Geo& d = s.point(2, 5);
        s.fix(a);
        s.dim(DCM_DISTANCE, 5, a, b);
        s.dim(DCM_DISTANCE, 5, a, d);
        s.dim(DCM_DISTANCE, bd, b, d);
    };
    const Case cases[] = {
        {"a triangle pulled into shape", [&](Sketch& s) { triangle(s, std::sqrt(20.0)); },
         {D_SOLVED, D_SOLVED, D_SOLVED},
         {G_FIXED, G_UNDER_DEFINED, G_UNDER_DEFINED}},
        {"a triangle pulled into shape and held level",
         [&](Sketch& s) {
             triangle(s, std::sqrt(20.0));
             Datums d = addDatums(s);
             s.dim(DCM_COINCIDENT, 0, s.geos[1], *d.h);
         },
         {D_SOLVED, D_SOLVED, D_SOLVED, D_SOLVED},
         {G_FIXED, G_WELL_DEFINED, G_WELL_DEFINED, G_FIXED, G_FIXED}},
        {"a side given twice",
         [&](Sketch& s) {
             triangle(s, std::sqrt(20.0));
             s.dim(DCM_DISTANCE, 5, s.geos[0], s.geos[1]);
         },
         {D_SOLVED, D_SOLVED, D_SOLVED, D_OVER_DEFINED},
         {G_FIXED, G_OVER_DEFINED, G_UNDER_DEFINED}},
        {"a side given twice, apart",
         [&](Sketch& s) {
             triangle(s, std::sqrt(20.0));
             s.dim(DCM_DISTANCE, 7, s.geos[0], s.geos[1]);
         },
         {D_NOT_CHANGED, D_NOT_CHANGED, D_NOT_CHANGED, D_NOT_CONSISTENT},
         {G_FIXED, G_NOT_CONSISTENT, G_NOT_CHANGED}},
        {"a point held to a datum at a distance, free along it",
         [](Sketch& s) {
             Datums d = addDatums(s);
             Geo& p = s.point(3, 2);
             Geo& q = s.point(9, 7);
             s.dim(DCM_DISTANCE, 5, p, *d.h);
             s.dim(DCM_DISTANCE, 4, p, q);
         },
         {D_SOLVED, D_SOLVED},
         {G_FIXED, G_FIXED, G_UNDER_DEFINED, G_UNDER_DEFINED}},
        {"circles in a row, the row free to slide",
         [](Sketch& s) {
             row(s, 3);
             for (Geo& g : s.geos)
                 if (g.type == DCM_CIRCLE) g.p[1] += 1.5, g.r += 0.7;
             s.geos[4].p[0] += 2;
         },
         {D_SOLVED, D_SOLVED, D_SOLVED, D_SOLVED, D_SOLVED, D_SOLVED, D_SOLVED, D_SOLVED},
         {G_FIXED, G_FIXED, G_UNDER_DEFINED, G_UNDER_DEFINED, G_UNDER_DEFINED, G_UNDER_DEFINED, G_UNDER_DEFINED,
          G_UNDER_DEFINED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s, r;
        c.build(s);
        c.build(r);
        const Counts before = counts(s);
        ASSERT_EQ(s.evaluate() >= 0, true);
        std::vector<d_node_status> got;
        for (const Dim& d : s.dims) got.push_back(s.status(d));
        EXPECT_EQ(got, c.want);
        std::vector<g_node_status> gotG;
        for (const Geo& g : s.geos) gotG.push_back(s.status(g));
        EXPECT_EQ(gotG, c.wantG);
        placeLike(r, s);
        ASSERT_EQ(r.evaluate() >= 0, true);
        for (std::size_t i = 0; i < s.geos.size(); ++i) {
            EXPECT_EQ(s.status(s.geos[i]), r.status(r.geos[i])) << "geometry " << i;
            EXPECT_NEAR(r.geos[i].p[0], s.geos[i].p[0], 1e-9) << "geometry " << i;
            EXPECT_NEAR(r.geos[i].p[1], s.geos[i].p[1], 1e-9) << "geometry " << i;
        }
        for (std::size_t i = 0; i < s.dims.size(); ++i) EXPECT_EQ(s.status(s.dims[i]), r.status(r.dims[i])) << "dimension " << i;
        EXPECT_EQ(counts(s), counts(r));
        EXPECT_EQ(counts(s), before);
    }
}

// A check solves with the values its part has now: an owner may change a value
// and check before evaluating again.
TEST(DcmKeptAnswers, ACheckTakesValuesChangedSinceTheLastSolve)
{
    Sketch s;
    Geo& a = s.point(0, 0);
    Geo& b = s.point(3, 4);
    Geo& l = s.line(8, 0, 0, 1);
    s.fix(a);
    s.fix(l);
    Dim& ab = s.dim(DCM_DISTANCE, 5, a, b);
    ASSERT_EQ(s.evaluate(), 1);
    Dim onL{DCM_COINCIDENT, 0};
    const auto check = [&] { return s.ds.DCM_check_dimension(&onL, b.node, l.node, nullptr, nullptr); };
    EXPECT_EQ(check(), DCM_CHECK_NOT_POSSIBLE); // 5 from a never reaches the line
    ab.value = 10;
    EXPECT_EQ(check(), DCM_CHECK_POSSIBLE);
    ab.value = 7;
    EXPECT_EQ(check(), DCM_CHECK_NOT_POSSIBLE);
}
