#pragma once
// Laws: functions of one parameter t whose value has one component (a number) or
// three (a vector or a position), built from a few pieces whose derivatives are laws
// of the same pieces; and edges that follow a law.
#include <gkr/interval.h>
#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)

class curve;
class EDGE;

// Reference counted: a new law holds one reference for its maker; add() takes
// another and remove() drops one, deleting the law at zero. A law built from other
// laws takes its own reference on each, so the maker removes its own afterwards.
class law {
public:
    law(const law&) = delete;
    law& operator=(const law&) = delete;
    void add() const { ++refs_; }
    void remove() const;

    virtual const char* type_name() const = 0;
    virtual int return_size() const = 0; // 1 or 3
    int take_size() const { return 1; }
    // answer holds return_size() values. Outside the domain the value is what the
    // formula gives (a curve law clamps to its curve's range).
    virtual void evaluate(double t, double* answer) const = 0;
    double evaluateR_R(double t) const;
    vector evaluateR_V(double t) const;
    position evaluateR_P(double t) const;
    // The first derivative, as a new law (a reference for the caller).
    virtual law* derivative() const = 0;
    // Where the law is defined: false for every t (no part bounds it), else true
    // with the intersection of its bounded parts' domains (a curve law's range).
    virtual bool domain(interval& out) const;
    // Whether the value does not depend on t; whether it changes by a fixed amount
    // per unit of t (a constant law is linear).
    virtual bool is_constant() const;
    virtual bool linear() const;

    int sublaw_count() const { return (int)n_; }
    const law* sublaw(int i) const { return sub_[i]; }

protected:
    law() = default;
    law(const law* a, const law* b = nullptr, const law* c = nullptr);
    virtual ~law();

private:
    mutable int refs_ = 1;
    const law* sub_[3] = {nullptr, nullptr, nullptr};
    unsigned n_ = 0;
};

class constant_law : public law {
public:
    explicit constant_law(double value) : v_(value) {}
    const char* type_name() const override { return "constant"; }
    int return_size() const override { return 1; }
    void evaluate(double, double* a) const override { a[0] = v_; }
    law* derivative() const override { return new constant_law(0); }
    bool is_constant() const override { return true; }
    double value() const { return v_; }

private:
    double v_;
};

// (x(t), y(t), z(t)) from three laws of one component, or a constant vector.
class vector_law : public law {
public:
    vector_law(const law* x, const law* y, const law* z) : law(x, y, z) {}
    explicit vector_law(const vector& v);
    const char* type_name() const override { return "vector"; }
    int return_size() const override { return 3; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
    bool linear() const override;
};

// t itself.
class identity_law : public law {
public:
    identity_law() = default;
    const char* type_name() const override { return "identity"; }
    int return_size() const override { return 1; }
    void evaluate(double t, double* a) const override { a[0] = t; }
    law* derivative() const override { return new constant_law(1); }
    bool is_constant() const override { return false; }
    bool linear() const override { return true; }
};

class negate_law : public law {
public:
    explicit negate_law(const law* f) : law(f) {}
    const char* type_name() const override { return "negate"; }
    int return_size() const override { return sublaw(0)->return_size(); }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
    bool linear() const override { return sublaw(0)->linear(); }
};

// sin and cos of a law of one component.
class sin_law : public law {
public:
    explicit sin_law(const law* f) : law(f) {}
    const char* type_name() const override { return "sin"; }
    int return_size() const override { return 1; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
};

class cos_law : public law {
public:
    explicit cos_law(const law* f) : law(f) {}
    const char* type_name() const override { return "cos"; }
    int return_size() const override { return 1; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
};

// A product where at least one factor has one component (a number times a number
// or a vector); two vectors multiply with dot_law or cross_law.
class times_law : public law {
public:
    times_law(const law* a, const law* b) : law(a, b) {}
    const char* type_name() const override { return "times"; }
    int return_size() const override;
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
    bool linear() const override;
};

// The sum of two laws of the same size.
class plus_law : public law {
public:
    plus_law(const law* a, const law* b) : law(a, b) {}
    const char* type_name() const override { return "plus"; }
    int return_size() const override { return sublaw(0)->return_size(); }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
    bool linear() const override { return sublaw(0)->linear() && sublaw(1)->linear(); }
};

class dot_law : public law {
public:
    dot_law(const law* a, const law* b) : law(a, b) {}
    const char* type_name() const override { return "dot"; }
    int return_size() const override { return 1; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
};

class cross_law : public law {
public:
    cross_law(const law* a, const law* b) : law(a, b) {}
    const char* type_name() const override { return "cross"; }
    int return_size() const override { return 3; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
};

// f / |f| of a vector law; zero where f is shorter than resabs.
class normalize_law : public law {
public:
    explicit normalize_law(const law* f) : law(f) {}
    const char* type_name() const override { return "normalize"; }
    int return_size() const override { return 3; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
};

// 1 / |f| of a vector law (infinite where f is zero): the piece of normalize's
// derivative.
class inverse_length_law : public law {
public:
    explicit inverse_length_law(const law* f) : law(f) {}
    const char* type_name() const override { return "inverse_length"; }
    int return_size() const override { return 1; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
};

// The points of a copy of a curve (order 0) or its derivatives (order 1 and 2; the
// third is the second's difference quotient). Parameters outside the curve's range
// are clamped to it; the domain is that range.
class curve_law : public law {
public:
    explicit curve_law(const curve& c, int order = 0);
    ~curve_law() override;
    const char* type_name() const override { return "curve"; }
    int return_size() const override { return 3; }
    void evaluate(double t, double* a) const override;
    law* derivative() const override;
    bool domain(interval& out) const override;
    bool is_constant() const override { return false; }
    bool linear() const override;

private:
    curve* c_;
    int order_;
};

// The values of f, defined on the given range whatever f's own domain (a law made
// along part of a curve, or of an angle over one turn).
class domain_law : public law {
public:
    domain_law(const law* f, const interval& range) : law(f), range_(range) {}
    const char* type_name() const override { return "domain"; }
    int return_size() const override { return sublaw(0)->return_size(); }
    void evaluate(double t, double* a) const override { sublaw(0)->evaluate(t, a); }
    law* derivative() const override;
    bool domain(interval& out) const override
    {
        out = range_;
        return true;
    }
    bool is_constant() const override { return sublaw(0)->is_constant(); }
    bool linear() const override { return sublaw(0)->linear(); }

private:
    interval range_;
};

// A law of the same values with constant parts folded (sums and products of
// constants, adding zero, multiplying by one or zero, double negation, functions of
// constants). A new reference; f keeps its own.
law* law_simplify(const law* f);

// A free edge (in a wire body of its own) along the law of three components from
// t = start to t = end: a B-spline whose parameter is t and which stays within resfit
// of the law. The edge keeps a reference on the law (edge_law). A law of another
// size, a null law, non-finite or equal ends or a law that is not finite over the
// range: a bad argument.
outcome api_edge_law(const law* l, double start, double end, EDGE*& edge);
// The law an edge was made along by api_edge_law, or null (a borrowed reference; the
// law is not saved with the edge).
const law* edge_law(const EDGE* edge);

#pragma GCC visibility pop
