// Laws and edges along them.
#include "engine.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Wire.hxx>

#include <gkr/api.h>
#include <gkr/law.h>
#include <gkr/path_sweep.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// ---- base ----

law::law(const law* a, const law* b, const law* c)
{
    // Null arguments are skipped and the rest close up, so the first n_ entries of sub_ have no
    // gaps. Each holds one reference, which the destructor gives back.
    for (const law* s : {a, b, c})
        if (s) {
            s->add();
            sub_[n_++] = s;
        }
}

law::~law()
{
    for (unsigned i = 0; i < n_; ++i)
        sub_[i]->remove();
}

void law::remove() const
{
    if (--refs_ == 0)
        delete this;
}

double law::evaluateR_R(double t) const
{
    // The buffer is zeroed because a scalar law need only write its first component.
    double a[3] = {0, 0, 0};
    evaluate(t, a);
    return a[0];
}
vector law::evaluateR_V(double t) const
{
    double a[3] = {0, 0, 0};
    evaluate(t, a);
    // A scalar law comes out as a vector along x: the value 2 gives (2, 0, 0).
    return return_size() == 3 ? vector(a[0], a[1], a[2]) : vector(a[0], 0, 0);
}
position law::evaluateR_P(double t) const
{
    vector v = evaluateR_V(t);
    return position(v.x(), v.y(), v.z());
}

bool law::domain(interval& out) const
{
    // The domain is the intersection of the bounded sub-laws' domains: [0, 5] and [2, 8] give [2,
    // 5]. When no sub-law is bounded, the result is false and out is left untouched.
    bool bounded = false;
    for (unsigned i = 0; i < n_; ++i) {
        interval s;
        if (!sub_[i]->domain(s))
            continue;
        if (bounded)
            out &= s;
        else
            out = s;
        bounded = true;
    }
    return bounded;
}

bool law::is_constant() const
{
    // Without sub-laws this answers true, so a leaf that varies with t has to override it.
    for (unsigned i = 0; i < n_; ++i)
        if (!sub_[i]->is_constant())
            return false;
    return true;
}

bool law::linear() const { return is_constant(); }

namespace {
// Takes over the maker's reference of each argument: builds the composite, then
// drops the references the composite now holds twice.
template <class L, class... A>
law* adopt(A*... parts)
{
    // The constructor adds its reference before the maker's is dropped, so a fresh part goes from
    // 1 to 2 and back to 1; the other order would delete it. A part passed twice must bring two
    // references.
    law* l = new L(parts...);
    (parts->remove(), ...);
    return l;
}
} // namespace

// ---- pieces ----

vector_law::vector_law(const vector& v) : law(new constant_law(v.x()), new constant_law(v.y()), new constant_law(v.z()))
{
    // The parts belong to this law alone.
    for (int i = 0; i < 3; ++i)
        sublaw(i)->remove();
}
bool vector_law::linear() const { return sublaw(0)->linear() && sublaw(1)->linear() && sublaw(2)->linear(); }
void vector_law::evaluate(double t, double* a) const
{
    for (int i = 0; i < 3; ++i)
        a[i] = sublaw(i)->evaluateR_R(t);
}
law* vector_law::derivative() const
{
    return adopt<vector_law>(sublaw(0)->derivative(), sublaw(1)->derivative(), sublaw(2)->derivative());
}

void negate_law::evaluate(double t, double* a) const
{
    sublaw(0)->evaluate(t, a);
    for (int i = 0; i < return_size(); ++i)
        a[i] = -a[i];
}
law* negate_law::derivative() const { return adopt<negate_law>(sublaw(0)->derivative()); }

law* domain_law::derivative() const
{
    // The constructor takes a range besides the law, which adopt() cannot pass on, so the maker's
    // reference is dropped by hand.
    law* d = sublaw(0)->derivative();
    law* r = new domain_law(d, range_);
    d->remove();
    return r;
}

void sin_law::evaluate(double t, double* a) const { a[0] = std::sin(sublaw(0)->evaluateR_R(t)); }
law* sin_law::derivative() const
{ // cos(f) f'
    // The new cosine takes its own reference to the inner law, so that law needs no add() here;
    // only the freshly made parts go through adopt().
    return adopt<times_law>(static_cast<law*>(new cos_law(sublaw(0))), sublaw(0)->derivative());
}
void cos_law::evaluate(double t, double* a) const { a[0] = std::cos(sublaw(0)->evaluateR_R(t)); }
law* cos_law::derivative() const
{ // -sin(f) f'
    law* s = new sin_law(sublaw(0));
    return adopt<times_law>(adopt<negate_law>(s), sublaw(0)->derivative());
}

int times_law::return_size() const { return std::max(sublaw(0)->return_size(), sublaw(1)->return_size()); }
void times_law::evaluate(double t, double* a) const
{
    double x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
    sublaw(0)->evaluate(t, x);
    sublaw(1)->evaluate(t, y);
    // The scalar factor may stand on either side: 2 times (1, 0, 3) and (1, 0, 3) times 2 both
    // give (2, 0, 6).
    if (sublaw(0)->return_size() == 1)
        for (int i = 0; i < return_size(); ++i)
            a[i] = x[0] * y[i];
    else
        for (int i = 0; i < 3; ++i)
            a[i] = x[i] * y[0];
}
law* times_law::derivative() const
{ // a'b + ab'
    // adopt() drops a reference to every argument, but sublaw(1) belongs to this law. The extra
    // add() pays for that drop, and the same holds for sublaw(0) below.
    sublaw(1)->add();
    law* l = adopt<times_law>(sublaw(0)->derivative(), const_cast<law*>(sublaw(1)));
    sublaw(0)->add();
    law* r = adopt<times_law>(const_cast<law*>(sublaw(0)), sublaw(1)->derivative());
    return adopt<plus_law>(l, r);
}
bool times_law::linear() const
{
    const law* a = sublaw(0);
    const law* b = sublaw(1);
    // A product stays linear only if one factor is constant: t times t fails although both factors
    // are linear.
    return (a->is_constant() && b->linear()) || (b->is_constant() && a->linear());
}

void plus_law::evaluate(double t, double* a) const
{
    double y[3] = {0, 0, 0};
    sublaw(0)->evaluate(t, a);
    sublaw(1)->evaluate(t, y);
    for (int i = 0; i < return_size(); ++i)
        a[i] += y[i];
}
law* plus_law::derivative() const { return adopt<plus_law>(sublaw(0)->derivative(), sublaw(1)->derivative()); }

void dot_law::evaluate(double t, double* a) const { a[0] = sublaw(0)->evaluateR_V(t) % sublaw(1)->evaluateR_V(t); }
law* dot_law::derivative() const
{ // a'.b + a.b'
    sublaw(1)->add();
    law* l = adopt<dot_law>(sublaw(0)->derivative(), const_cast<law*>(sublaw(1)));
    sublaw(0)->add();
    law* r = adopt<dot_law>(const_cast<law*>(sublaw(0)), sublaw(1)->derivative());
    return adopt<plus_law>(l, r);
}

void cross_law::evaluate(double t, double* a) const
{
    vector v = sublaw(0)->evaluateR_V(t) * sublaw(1)->evaluateR_V(t);
    for (int i = 0; i < 3; ++i)
        a[i] = v.component(i);
}
law* cross_law::derivative() const
{ // a' x b + a x b'
    // As in times_law, the shared operands get a reference for adopt() to use up. The operands
    // must keep their sides, since swapping them flips the sign of a cross product.
    sublaw(1)->add();
    law* l = adopt<cross_law>(sublaw(0)->derivative(), const_cast<law*>(sublaw(1)));
    sublaw(0)->add();
    law* r = adopt<cross_law>(const_cast<law*>(sublaw(0)), sublaw(1)->derivative());
    return adopt<plus_law>(l, r);
}

void normalize_law::evaluate(double t, double* a) const
{
    vector v = sublaw(0)->evaluateR_V(t);
    double n = v.len();
    // A vector no longer than resabs has no usable direction and gives the zero vector instead of
    // a division by almost nothing.
    for (int i = 0; i < 3; ++i)
        a[i] = n > resabs ? v.component(i) / n : 0;
}
law* normalize_law::derivative() const
{ // (f' - n (n.f')) / |f|
    const law* f = sublaw(0);
    law* df = f->derivative();
    law* n = new normalize_law(f);
    // n and df each go into two composites, and each adopt() uses up one reference, so both need
    // one more than the one they were made with.
    n->add();
    df->add();
    law* along = adopt<times_law>(adopt<dot_law>(n, df), n);
    law* across = adopt<plus_law>(df, adopt<negate_law>(along));
    return adopt<times_law>(static_cast<law*>(new inverse_length_law(f)), across);
}

void inverse_length_law::evaluate(double t, double* a) const { a[0] = 1.0 / sublaw(0)->evaluateR_V(t).len(); }
law* inverse_length_law::derivative() const
{ // -(f.f') r^3
    const law* f = sublaw(0);
    law* r = new inverse_length_law(f);
    // r is used three times in the cube and starts with one reference, so two are added. For f =
    // (3, 4, 0) and f' = (1, 0, 0), r is 0.2 and the result is -3 * 0.008 = -0.024.
    r->add();
    r->add();
    law* r3 = adopt<times_law>(adopt<times_law>(r, r), r);
    f->add();
    law* ff = adopt<dot_law>(const_cast<law*>(f), f->derivative());
    return adopt<negate_law>(adopt<times_law>(ff, r3));
}

// The law works on its own copy of the curve, so the caller's curve may go away first.
curve_law::curve_law(const curve& c, int order) : c_(c.make_copy()), order_(order) {}
curve_law::~curve_law() { delete c_; }
bool curve_law::domain(interval& out) const
{
    out = c_->param_range();
    return out.finite();
}
bool curve_law::linear() const { return c_->type() == straight_type && order_ == 0; }
void curve_law::evaluate(double t, double* a) const
{
    interval r = c_->param_range();
    // On a bounded curve, parameters outside the range are held at the nearer end.
    if (r.finite())
        t = std::clamp(t, r.start_pt(), r.end_pt());
    position p;
    vector d1, d2;
    if (order_ <= 2) {
        c_->eval(t, p, &d1, &d2);
        // Order 0 is the point itself, taken as a vector from the origin; orders 1 and 2 are the
        // curve's derivatives.
        vector v = order_ == 0 ? p - position() : order_ == 1 ? d1 : d2;
        for (int i = 0; i < 3; ++i)
            a[i] = v.component(i);
        return;
    }
    // Beyond the curve's own derivatives: the difference quotient of the one below.
    curve_law below(*c_, order_ - 1);
    // The step grows with the parameter so that it is not lost in rounding: 1e-4 up to |t| = 1,
    // and 0.005 at t = 50. Each order above 2 doubles the number of curve evaluations, so order 4
    // costs four.
    double h = 1e-4 * std::max(1.0, std::fabs(t));
    vector v = (below.evaluateR_V(t + h) - below.evaluateR_V(t - h)) / (2 * h);
    for (int i = 0; i < 3; ++i)
        a[i] = v.component(i);
}
law* curve_law::derivative() const { return new curve_law(*c_, order_ + 1); }

// ---- simplification ----

namespace {
bool is_value(const law* l, double v) { return l->return_size() == 1 && l->is_constant() && l->evaluateR_R(0) == v; }

law* fold(const law* f)
{
    // A constant composite collapses to its value, and the parameter 0 is as good as another.
    // Constant leaves are excluded here and are shared at the end instead of being rebuilt.
    if (f->is_constant() && f->sublaw_count() > 0) {
        if (f->return_size() == 1)
            return new constant_law(f->evaluateR_R(0));
        return new vector_law(f->evaluateR_V(0));
    }
    std::string k = f->type_name();
    int n = f->sublaw_count();
    law* s[3] = {nullptr, nullptr, nullptr};
    // The sub-laws are simplified first, so the rules below see folded operands. For (1 * f) + 0
    // the product has already become f, and the sum then reduces to f. Every path returns one
    // reference that the caller owns, and must use up or release each s[i].
    for (int i = 0; i < n; ++i)
        s[i] = fold(f->sublaw(i));
    // Passes on the reference to s[i] and releases the others.
    auto keep = [&](int i) {
        for (int j = 0; j < n; ++j)
            if (j != i)
                s[j]->remove();
        return s[i];
    };
    if (k == "plus") {
        if (is_value(s[0], 0) && s[1]->return_size() == 1)
            return keep(1);
        if (is_value(s[1], 0))
            return keep(0);
        return adopt<plus_law>(s[0], s[1]);
    }
    if (k == "times") {
        if (is_value(s[0], 1))
            return keep(1);
        if (is_value(s[1], 1) && s[0]->return_size() >= s[1]->return_size())
            return keep(0);
        // The product collapses only when its result is scalar, because the constant 0 put in its
        // place is a scalar and would change the size of a vector result.
        if ((is_value(s[0], 0) || is_value(s[1], 0)) && f->return_size() == 1) {
            keep(0)->remove();
            return new constant_law(0);
        }
        return adopt<times_law>(s[0], s[1]);
    }
    if (k == "negate") {
        if (std::string(s[0]->type_name()) == "negate") {
            law* inner = const_cast<law*>(s[0]->sublaw(0));
            // The inner law may be held by the negation alone, so it gets its reference before the
            // negation is released.
            inner->add();
            s[0]->remove();
            return inner;
        }
        return adopt<negate_law>(s[0]);
    }
    if (k == "vector")
        return adopt<vector_law>(s[0], s[1], s[2]);
    if (k == "sin")
        return adopt<sin_law>(s[0]);
    if (k == "cos")
        return adopt<cos_law>(s[0]);
    if (k == "dot")
        return adopt<dot_law>(s[0], s[1]);
    if (k == "cross")
        return adopt<cross_law>(s[0], s[1]);
    if (k == "normalize")
        return adopt<normalize_law>(s[0]);
    if (k == "inverse_length")
        return adopt<inverse_length_law>(s[0]);
    // A leaf, or a law of a kind this does not know: kept as it is.
    for (int i = 0; i < n; ++i)
        s[i]->remove();
    // The folded sub-laws are dropped and the original is shared, so the caller gets a reference
    // to release just as with a new law.
    f->add();
    return const_cast<law*>(f);
}
} // namespace

// The result carries a reference the caller must remove(), even when it is f itself.
law* law_simplify(const law* f) { return f ? fold(f) : nullptr; }

// ---- edges along laws ----

namespace {
// The attribute by which an edge made along a law keeps it (not saved).
class ATTRIB_GKR_LAW : public ATTRIB_SYS {
public:
    ATTRIB_GKR_LAW(ENTITY* owner, const law* l) : ATTRIB_SYS(owner), law_(l) { law_->add(); }
    ATTRIB_GKR_LAW(const ATTRIB_GKR_LAW& o) : ATTRIB_SYS(o), law_(o.law_)
    {
        if (law_)
            law_->add();
    }
    ~ATTRIB_GKR_LAW() override
    {
        if (law_)
            law_->remove();
    }
    int identity(int level = 0) const override { return gkr_identity(law_type_info(), level); }
    const char* type_name() const override { return "law_attrib"; }
    ENTITY* make_copy() const override { return new ATTRIB_GKR_LAW(*this); }
    logical savable() const override { return 0; }
    void roll_swap(ENTITY* other) override
    {
        ATTRIB::roll_swap(other);
        // Only the pointers change places; each object still holds exactly one reference, so no
        // counts change.
        std::swap(law_, static_cast<ATTRIB_GKR_LAW*>(other)->law_);
    }
    static const gkr_type_info& law_type_info()
    {
        // The 3 is the level at which edge_law() asks for the identity; the two have to agree for
        // the attribute to be found.
        static const gkr_type_info t{kType, 3, &ATTRIB_SYS::sys_type_info(), "law_attrib"};
        return t;
    }
    static constexpr int kType = 7;
    const law* law_;

protected:
    const gkr_type_info& type_info() const override { return law_type_info(); }
};

// A C1 cubic through the law's points with its derivative's tangents at n + 1 even
// parameters (each span a Hermite cubic in Bezier form, so the inner knots are triple
// while the tangents still agree across them), as a B-spline of degree 3.
Handle(Geom_BSplineCurve) hermite(const law* l, const law* d, double t0, double t1, int n)
{
    // Neighbouring spans share their end pole. With n = 2 there are 7 poles and multiplicities 4,
    // 3, 4, whose sum 11 is poles + degree + 1, as a B-spline requires.
    TColgp_Array1OfPnt poles(1, 3 * n + 1);
    TColStd_Array1OfReal knots(1, n + 1);
    TColStd_Array1OfInteger mults(1, n + 1);
    double h = (t1 - t0) / n;
    for (int i = 0; i <= n; ++i) {
        // The last knot is t1 itself, since t0 + n * h may miss it by rounding.
        double t = i == n ? t1 : t0 + i * h;
        position p = l->evaluateR_P(t);
        // The inner poles of a cubic Bezier span lie a third of the span's length times the end
        // derivative away from its ends.
        vector v = d->evaluateR_V(t) * (h / 3);
        knots(i + 1) = t;
        mults(i + 1) = (i == 0 || i == n) ? 4 : 3;
        if (i > 0)
            poles(3 * i) = gp_Pnt(p.x() - v.x(), p.y() - v.y(), p.z() - v.z());
        poles(3 * i + 1) = gp_Pnt(p.x(), p.y(), p.z());
        if (i < n)
            poles(3 * i + 2) = gp_Pnt(p.x() + v.x(), p.y() + v.y(), p.z() + v.z());
    }
    return new Geom_BSplineCurve(poles, knots, mults, 3);
}

// The largest distance between curve and law halfway between and at a third of the
// way between its parameters.
double fit_error(const Handle(Geom_BSplineCurve) & c, const law* l, double t0, double t1, int n)
{
    // Curve and law agree at the knots by construction, so only points inside the spans are
    // measured. The result is a sampled estimate, not a bound.
    double worst = 0, h = (t1 - t0) / n;
    for (int i = 0; i < n; ++i)
        for (double f : {1.0 / 3, 0.5, 2.0 / 3}) {
            double t = t0 + (i + f) * h;
            gp_Pnt q = c->Value(t);
            position p = l->evaluateR_P(t);
            worst = std::max(worst, std::hypot(q.X() - p.x(), q.Y() - p.y(), q.Z() - p.z()));
        }
    return worst;
}
} // namespace

outcome api_edge_law(const law* l, double start, double end, EDGE*& edge)
{
    edge = nullptr;
    // The law must give 3-vectors, and the range must be finite and longer than resabs; a reversed
    // range is refused below rather than swapped.
    if (!l || l->return_size() != 3 || !gkr_all_finite(start, end) || std::fabs(end - start) <= resabs)
        return outcome(GKR_BAD_ARGUMENT);
    if (start > end)
        return outcome(GKR_BAD_ARGUMENT);
    law* d = l->derivative();
    BODY* body = nullptr;
    // The returns inside the lambda leave only the block, so d is still released after it whatever
    // the outcome.
    outcome r = gkr_api_block([&]() -> outcome {
        // Spans doubled until the fit holds; the law's points and tangents must be
        // finite where they are sampled.
        const int kMaxSpans = 1 << 16;
        // The spans run 8, 16, up to 65536, which is 14 attempts. For a smooth law each doubling
        // cuts the error about sixteenfold: 1e-3 at 8 spans becomes about 6e-5 at 16 and 4e-6 at
        // 32.
        for (int n = 8; n <= kMaxSpans; n *= 2) {
            for (int i = 0; i <= n; ++i) {
                double t = start + (end - start) * i / n;
                if (!gkr_all_finite(l->evaluateR_P(t), d->evaluateR_V(t)))
                    return outcome(GKR_BAD_ARGUMENT);
            }
            Handle(Geom_BSplineCurve) c;
            TopoDS_Wire wire;
            double err = 0;
            if (int e = gkr_guard([&] {
                    c = hermite(l, d, start, end, n);
                    err = fit_error(c, l, start, end, n);
                    // The wire is built only once the fit holds, so rejected attempts cost no
                    // topology.
                    if (err <= resfit)
                        wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
                }))
                return outcome(e == GKR_SIGNAL ? e : GKR_GEOMETRY_FAILED);
            if (err > resfit)
                continue;
            if (int e = gkr_check(wire))
                return outcome(e);
            body = gkr_make_body(wire);
            if (!body || body->entities(GK_EDGE).empty())
                return outcome(GKR_GEOMETRY_FAILED);
            // The attribute hangs itself on the edge through its owner argument, so the pointer is
            // not kept here; edge_law() finds it in the edge's attribute chain.
            new ATTRIB_GKR_LAW(body->entities(GK_EDGE)[0], l);
            return outcome(0);
        }
        return outcome(GKR_GEOMETRY_FAILED);
    });
    d->remove();
    // body was filled in by the lambda and is known to have an edge when the outcome is ok; on
    // failure edge stays null.
    if (r.ok())
        edge = static_cast<EDGE*>(body->entities(GK_EDGE)[0]);
    return r;
}

const law* edge_law(const EDGE* edge)
{
    if (!edge)
        return nullptr;
    // The law is returned without a new reference, so a caller that keeps it beyond the life of
    // the attribute must add() its own. An edge not made along a law gives null.
    for (ATTRIB* a = edge->attrib(); a; a = a->next())
        if (a->identity(3) == ATTRIB_GKR_LAW::kType)
            return static_cast<ATTRIB_GKR_LAW*>(a)->law_;
    return nullptr;
}

// ---- options of a sweep along a path ----

path_sweep_options::path_sweep_options(const path_sweep_options& o)
    : sweep_options(o), rail_(o.rail_), cut_end_off_(o.cut_end_off_), miter_(o.miter_), rigid_(o.rigid_)
{
    if (rail_)
        rail_->add();
}
path_sweep_options& path_sweep_options::operator=(const path_sweep_options& o)
{
    if (this != &o) {
        sweep_options::operator=(o);
        // Goes through the setter so that the old rail is released and the new one gains a
        // reference; copying the pointer alone would upset both counts.
        set_rail_law(o.rail_);
        cut_end_off_ = o.cut_end_off_;
        miter_ = o.miter_;
        rigid_ = o.rigid_;
    }
    return *this;
}
path_sweep_options::~path_sweep_options()
{
    if (rail_)
        rail_->remove();
}
void path_sweep_options::set_rail_law(const law* rail)
{
    // The new rail is added before the old one is removed. If both are the same law with a single
    // reference, the count goes 1, 2, 1; the other order would delete it before it is stored
    // again. Null clears the rail.
    if (rail)
        rail->add();
    if (rail_)
        rail_->remove();
    rail_ = rail;
}
