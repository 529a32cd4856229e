// Laws against their closed forms, edges along laws, and wires of copied edges that
// keep their edges' and vertices' attributes.
#include "test_attribs.h"

#include <gkr/api.h>
#include <gkr/law.h>
#include <gkr/path_sweep.h>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Checks the law classes, and what is built on them, against answers worked out by hand. The law
// tests build expressions from small pieces, differentiate or simplify them, and compare values at
// a few parameters with the closed form. Each of these tests passes its new laws through a local
// Laws object, which drops the references when the test returns. The edge tests turn a law into a
// curve and measure how far it strays, and the last two tests cover sweep options that hold a law
// and wires made from tagged edges.
constexpr double kPi = 3.14159265358979323846;

// Takes the references of the laws made in a test and drops them at its end.
struct Laws {
    // One entry for each reference to drop, so a law entered twice would be released twice.
    std::vector<const law*> held;
    template <class L>
    L* operator()(L* l)
    {
        held.push_back(l);
        return l;
    }
    // Runs in order of entry. Inner laws are entered before the laws built on them, so they are
    // let go first and the outer laws must hold references of their own.
    ~Laws()
    {
        for (const law* l : held)
            l->remove();
    }
};

// P(t) = (r cos t, r sin t, k t), built from the pieces.
const law* helix(Laws& L, double r, double k)
{
    law* t = L(new identity_law);
    law* x = L(new times_law(L(new constant_law(r)), L(new cos_law(t))));
    law* y = L(new times_law(L(new constant_law(r)), L(new sin_law(t))));
    law* z = L(new times_law(L(new constant_law(k)), t));
    return L(new vector_law(x, y, z));
}

// The tolerance applies to each component, not to the length of the difference. Failures are
// reported at these lines, so the label and t are what identify the caller.
void expectNear(const vector& got, const vector& want, double tol, const char* what, double t)
{
    EXPECT_NEAR(got.x(), want.x(), tol) << what << " at t=" << t;
    EXPECT_NEAR(got.y(), want.y(), tol) << what << " at t=" << t;
    EXPECT_NEAR(got.z(), want.z(), tol) << what << " at t=" << t;
}

TEST(Laws, HelixValueAndDerivativesMatchTheClosedForm)
{
    Laws L;
    // The rise is 2 per turn: k times 2 pi gives 2.
    const double r = 10, k = 2 / (2 * kPi);
    const law* p = helix(L, r, k);
    const law* d1 = L(p->derivative());
    const law* d2 = L(d1->derivative());
    const law* d3 = L(d2->derivative());
    // Includes a negative parameter and one beyond a full turn (9.0 > 2 pi).
    for (double t : {0.0, 0.3, 1.7, -2.5, 9.0}) {
        expectNear(p->evaluateR_V(t), vector(r * cos(t), r * sin(t), k * t), 1e-12, "P", t);
        expectNear(d1->evaluateR_V(t), vector(-r * sin(t), r * cos(t), k), 1e-12, "P'", t);
        expectNear(d2->evaluateR_V(t), vector(-r * cos(t), -r * sin(t), 0), 1e-12, "P''", t);
        expectNear(d3->evaluateR_V(t), vector(r * sin(t), -r * cos(t), 0), 1e-12, "P'''", t);
    }
}

TEST(Laws, CrossNegatePlusAndNormalizeMatchTheClosedForm)
{
    Laws L;
    law* t = L(new identity_law);
    law* one = L(new constant_law(1));
    law* zero = L(new constant_law(0));
    // f = (t, 1, 0); n = f/|f|, n' = (1, -t, 0) / (t^2 + 1)^(3/2).
    law* f = L(new vector_law(t, one, zero));
    // The second component of f is 1, so its length is at least 1 and the division is defined at
    // every t.
    law* n = L(new normalize_law(f));
    law* dn = L(n->derivative());
    // c = f x (0, 0, 1) = (1, -t, 0); c' = (0, -1, 0).
    law* c = L(new cross_law(f, L(new vector_law(vector(0, 0, 1)))));
    law* dc = L(c->derivative());
    // s = -f + (1, 1, 1) t^2; s' = -(1, 0, 0) + 2t (1, 1, 1).
    law* t2 = L(new times_law(t, t));
    // A scalar law times a vector law scales the vector. At t = 4: -(4, 1, 0) + 16 (1, 1, 1) =
    // (12, 15, 16).
    law* s = L(new plus_law(L(new negate_law(f)), L(new times_law(t2, L(new vector_law(vector(1, 1, 1)))))));
    law* ds = L(s->derivative());
    for (double x : {-3.0, -0.5, 0.0, 0.25, 4.0}) {
        double m = std::sqrt(x * x + 1);
        expectNear(n->evaluateR_V(x), vector(x / m, 1 / m, 0), 1e-12, "n", x);
        expectNear(dn->evaluateR_V(x), vector(1, -x, 0) / (m * m * m), 1e-12, "n'", x);
        expectNear(c->evaluateR_V(x), vector(1, -x, 0), 1e-12, "c", x);
        expectNear(dc->evaluateR_V(x), vector(0, -1, 0), 1e-12, "c'", x);
        expectNear(s->evaluateR_V(x), vector(x * x - x, x * x - 1, x * x), 1e-12, "s", x);
        expectNear(ds->evaluateR_V(x), vector(2 * x - 1, 2 * x, 2 * x), 1e-12, "s'", x);
    }
}

TEST(Laws, LinearityConstancyAndDomain)
{
    Laws L;
    law* t = L(new identity_law);
    law* two = L(new constant_law(2));
    struct Case {
        const char* name;
        const law* l;
        // Linear here allows a constant term, so -t + 2 counts, and so do constants. A product is
        // linear when one factor is constant, and sin 2 is constant because its argument is.
        bool constant, linear;
    } cases[] = {
        {"constant", two, true, true},
        {"identity", t, false, true},
        {"2t", L(new times_law(two, t)), false, true},
        {"-t + 2", L(new plus_law(L(new negate_law(t)), two)), false, true},
        {"t t", L(new times_law(t, t)), false, false},
        {"sin t", L(new sin_law(t)), false, false},
        {"sin 2", L(new sin_law(two)), true, true},
        {"(t, 2, 2t)", L(new vector_law(t, two, L(new times_law(two, t)))), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.l->is_constant(), c.constant) << c.name;
        EXPECT_EQ(c.l->linear(), c.linear) << c.name;
    }
    interval d;
    EXPECT_FALSE(cases[3].l->domain(d)) << "no part bounds -t + 2";
    // A circle of radius 2: a curve law is bounded by its curve's range.
    EDGE* e = nullptr;
    ASSERT_TRUE(api_curve_arc(position(0, 0, 0), 2, 0, kPi, e).ok());
    law* cl = L(new curve_law(e->geometry()->equation()));
    // The constant vector sets no bounds, so the sum's domain has to come from the circle alone.
    law* sum = L(new plus_law(cl, L(new vector_law(vector(0, 1, 0)))));
    ASSERT_TRUE(sum->domain(d));
    EXPECT_NEAR(d.start_pt(), 0, 1e-12);
    // The edge covers only half a turn, but the law is made from the edge's underlying curve, so
    // its range is the whole circle.
    EXPECT_NEAR(d.end_pt(), 2 * kPi, 1e-12);
    // The circle is at (0, 2, 0) a quarter turn in, and the constant adds 1 in y.
    expectNear(sum->evaluateR_V(kPi / 2), vector(0, 3, 0), 1e-9, "circle + (0,1,0)", kPi / 2);
    expectNear(L(cl->derivative())->evaluateR_V(0), vector(0, 2, 0), 1e-9, "circle'", 0);
    expectNear(L(L(cl->derivative())->derivative())->evaluateR_V(0), vector(-2, 0, 0), 1e-9, "circle''", 0);
    api_del_entity(e->body());
}

TEST(Laws, SimplifyFoldsConstantPartsAndKeepsTheValues)
{
    Laws L;
    law* t = L(new identity_law);
    law *k2 = L(new constant_law(2)), *k3 = L(new constant_law(3)), *k1 = L(new constant_law(1));
    struct Case {
        const char* name;
        const law* l;
        // Folding works from the inside out: in t + 0*t the product becomes zero first, and then
        // the sum drops it and leaves t. A vector of constants remains a vector law.
        const char* type; // of the simplified law
    } cases[] = {
        {"2 + 3", L(new plus_law(k2, k3)), "constant"},
        {"1 * t", L(new times_law(k1, t)), "identity"},
        {"--t", L(new negate_law(L(new negate_law(t)))), "identity"},
        {"t + 0*t", L(new plus_law(t, L(new times_law(L(new constant_law(0)), t)))), "identity"},
        {"sin(2 + 3) * t", L(new times_law(L(new sin_law(L(new plus_law(k2, k3)))), t)), "times"},
        {"(2, 3, 1) constant", L(new vector_law(k2, k3, k1)), "vector"},
    };
    for (const Case& c : cases) {
        const law* s = L(law_simplify(c.l));
        EXPECT_STREQ(s->type_name(), c.type) << c.name;
        for (double x : {-1.5, 0.0, 2.0})
            expectNear(s->evaluateR_V(x), c.l->evaluateR_V(x), 1e-12, c.name, x);
    }
    // The folded product holds a constant factor, not the sine of a sum.
    const law* folded = L(law_simplify(cases[4].l));
    // Sublaw 0 is the first factor, sin(2 + 3), which needs two folds: the sum to 5, then its sine
    // to a number.
    EXPECT_STREQ(folded->sublaw(0)->type_name(), "constant");
}

TEST(EdgeLaw, HelixEdgeStaysWithinResfitOfItsLaw)
{
    Laws L;
    const double revs = 3, r = 10, k = 2 / (2 * kPi);
    const law* p = helix(L, r, k);
    EDGE* e = nullptr;
    outcome made = api_edge_law(p, 0, revs * 2 * kPi, e);
    ASSERT_TRUE(made.ok()) << made.error_number();
    ASSERT_NE(e, nullptr);
    // Compares pointers: the edge must give back the very law it was made from, not an equal one.
    EXPECT_EQ(edge_law(e), p);
    const curve& c = e->geometry()->equation();
    // The same t goes to both sides, so this checks the curve's parametrisation as well as its
    // shape. The 101 samples are about 0.19 radians apart.
    for (int i = 0; i <= 100; ++i) {
        double t = revs * 2 * kPi * i / 100;
        EXPECT_LE((c.eval_position(t) - p->evaluateR_P(t)).len(), resfit) << "t=" << t;
    }
    EXPECT_NEAR(e->start_param(), 0, 1e-9);
    EXPECT_NEAR(e->end_param(), revs * 2 * kPi, 1e-9);
    // Length of n turns: n sqrt((2 pi r)^2 + p^2).
    EXPECT_NEAR(c.length(e->start_param(), e->end_param()), revs * std::hypot(2 * kPi * r, 2.0), 1e-2);
    // The edge's reference keeps the law alive after the makers let go.
    api_del_entity(e->body());
}

TEST(EdgeLaw, BadArgumentsMakeNoEdge)
{
    Laws L;
    const law* p = helix(L, 1, 1);
    const law* scalar = L(new identity_law);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    law* t = L(new identity_law);
    // The third component is 1/|(t, t, t)|, which is finite at both ends of [-1, 1] but infinite
    // at t = 0. Evaluating only the ends would not reveal it.
    const law* blowsUp = L(new vector_law(t, t, L(new inverse_length_law(L(new vector_law(t, t, t))))));
    struct Case {
        const char* name;
        const law* l;
        double a, b;
    } cases[] = {{"null law", nullptr, 0, 1},        {"one component", scalar, 0, 1}, {"NaN start", p, nan, 1},
                 {"infinite end", p, 0, INFINITY},   {"empty range", p, 1, 1},        {"reversed range", p, 2, 1},
                 {"infinite inside", blowsUp, -1, 1}};
    for (const Case& c : cases) {
        // Starts as a non-null dummy, never dereferenced, so the null check below proves that a
        // failed call clears the output.
        EDGE* e = reinterpret_cast<EDGE*>(1);
        EXPECT_FALSE(api_edge_law(c.l, c.a, c.b, e).ok()) << c.name;
        EXPECT_EQ(e, nullptr) << c.name;
    }
}

TEST(PathSweepOptions, RecordTheirSettingsAndHoldTheRailLaw)
{
    path_sweep_options o;
    EXPECT_EQ(o.get_rail_law(), nullptr);
    // Kept out of a Laws holder because the test gives up its reference by hand two lines down.
    law* rail = new vector_law(vector(0, 0, 1));
    o.set_rail_law(rail);
    rail->remove(); // the options' reference keeps it
    o.set_cut_end_off(false);
    o.set_miter(2);
    o.set_rigid(true);
    o.set_draft_repair_level(3);
    path_sweep_options copy(o);
    // Clearing the original must leave the copy's law alive, which requires the copy to hold its
    // own reference.
    o.set_rail_law(nullptr);
    ASSERT_NE(copy.get_rail_law(), nullptr);
    EXPECT_NEAR(copy.get_rail_law()->evaluateR_V(5).z(), 1, 0);
    EXPECT_FALSE(copy.get_cut_end_off());
    EXPECT_EQ(copy.get_miter(), 2);
    EXPECT_TRUE(copy.get_rigid());
    EXPECT_EQ(copy.get_draft_repair_level(), 3);
}

TEST(MakeEwire, CopiesKeepTheAttributesOfTheirEdgesAndVertices)
{
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 4, 6, box).ok());
    ENTITY_LIST edges;
    api_get_edges(box, edges);
    // Three edges that chain around the +z face's corner: pick by shared vertices.
    EDGE* first = static_cast<EDGE*>(edges[0]);
    std::vector<EDGE*> chain{first};
    // The free end of the chain, where the next edge has to attach.
    VERTEX* at = first->end();
    // Each pass adds the first unused edge that touches the free end, then moves to that edge's
    // other end. Three edges of a cuboid cannot close a loop, so the chain stays open and has four
    // distinct vertices.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < edges.count(); ++i) {
            EDGE* e = static_cast<EDGE*>(edges[i]);
            if (std::find(chain.begin(), chain.end(), e) != chain.end())
                continue;
            if (e->start() == at || e->end() == at) {
                chain.push_back(e);
                at = e->start() == at ? e->end() : e->start();
                break;
            }
        }
    ASSERT_EQ(chain.size(), 3u);
    // Edge tags are 3, 6 and 9. Vertex tags run 2, 5, 8, 11 and are never multiples of 3, so a tag
    // copied to the wrong kind of entity would show.
    for (int i = 0; i < 3; ++i)
        new REC_ATTRIB(chain[i], 3 * (i + 1));
    int vtag = 2;
    std::vector<VERTEX*> verts;
    for (EDGE* e : chain)
        for (VERTEX* v : {e->start(), e->end()})
            if (std::find(verts.begin(), verts.end(), v) == verts.end()) {
                // Neighbouring edges share a vertex, so without the search above it would be
                // tagged twice.
                verts.push_back(v);
                new REC_ATTRIB(v, vtag);
                vtag += 3;
            }
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_ewire(3, chain.data(), wire).ok());
    ENTITY_LIST wedges, wverts;
    api_get_edges(wire, wedges);
    api_get_vertices(wire, wverts);
    ASSERT_EQ(wedges.count(), 3);
    ASSERT_EQ(wverts.count(), 4);
    std::vector<int> etags, vtags;
    for (int i = 0; i < wedges.count(); ++i) {
        auto* a = static_cast<REC_ATTRIB*>(find_attrib(wedges[i], REC_ATTRIB_TYPE));
        // A copy that lost its attribute is recorded as 0, which makes the comparison below fail
        // instead of dereferencing null.
        etags.push_back(a ? a->tag() : 0);
    }
    for (int i = 0; i < wverts.count(); ++i) {
        auto* a = static_cast<REC_ATTRIB*>(find_attrib(wverts[i], REC_ATTRIB_TYPE));
        vtags.push_back(a ? a->tag() : 0);
    }
    // Sorted because the order in which the wire lists its copies is not part of what is tested.
    std::sort(etags.begin(), etags.end());
    std::sort(vtags.begin(), vtags.end());
    EXPECT_EQ(etags, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(vtags, (std::vector<int>{2, 5, 8, 11}));
    // The part body is unchanged: its edges are still its own.
    ENTITY_LIST after;
    api_get_edges(box, after);
    EXPECT_EQ(after.count(), 12);
    EXPECT_EQ(chain[0]->body(), box);
    api_del_entity(wire);
    api_del_entity(box);
}

} // namespace
