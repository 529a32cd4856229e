// Equations over engine geometry, and the SURFACE, CURVE, APOINT and PCURVE entities.
#include "engine.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Elips.hxx>

#include <BRep_Tool.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <gkr/savres.h>

#include <cmath>

// Reference-counted holder for engine geometry. The makers in this file fill one of c, s or p and
// leave the other two null, so a reader must test the one it wants.
struct gkr_geom_handle {
    Handle(Geom_Curve) c;
    Handle(Geom_Surface) s;
    Handle(Geom2d_Curve) p;
    mutable Handle(Geom_BSplineCurve) bs;  // B-spline form, made on demand
    // For the equation of a shape placed by a location: the geometry the shape holds,
    // by which its entity is known (c and s are the placed copies).
    Handle(Geom_Curve) held_c;
    Handle(Geom_Surface) held_s;
};

struct gkr_bs3_curve_s {};

// Builds engine geometry under the guard; a construction error gives no geometry.
template <class F>
static std::shared_ptr<gkr_geom_handle> gkr_guard_value(F f) {
    std::shared_ptr<gkr_geom_handle> r;
    if (gkr_guard([&] { r = f(); })) return nullptr;
    return r;
}  // opaque tag: a bs3_curve points at a Geom_BSplineCurve

namespace {
gp_Pnt P(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
// gp_Dir normalises its input and raises an error on a zero vector, which is why the build_handle
// methods test the length of an axis before they convert it.
gp_Dir D(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
position pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }
vector vec(const gp_Vec& v) { return vector(v.X(), v.Y(), v.Z()); }
vector vec(const gp_Dir& v) { return vector(v.X(), v.Y(), v.Z()); }
std::shared_ptr<gkr_geom_handle> hc(const Handle(Geom_Curve)& c) {
    auto h = std::make_shared<gkr_geom_handle>();
    h->c = c;
    return h;
}
std::shared_ptr<gkr_geom_handle> hs(const Handle(Geom_Surface)& s) {
    auto h = std::make_shared<gkr_geom_handle>();
    h->s = s;
    return h;
}
const Geom_Curve* C(const curve& c) { return c.handle() ? c.handle()->c.get() : nullptr; }
const Geom_Surface* S(const surface& s) { return s.handle() ? s.handle()->s.get() : nullptr; }
// A direction usable as an axis: the given one, else any perpendicular to n.
gp_Dir x_dir(const vector& x, const gp_Dir& n) {
    gp_Vec v(x.x(), x.y(), x.z());
    // Removes the part of x along n, so the result is square to the axis. With x = (1,0,1) and n =
    // (0,0,1) the dot product is 1 and (1,0,0) remains. With x = (0,0,2) nothing remains, and
    // normalising that would raise an error, hence the length test and the fallback.
    v -= gp_Vec(n) * v.Dot(gp_Vec(n));
    if (v.Magnitude() > 1e-12) return gp_Dir(v);
    return gp_Ax2(gp::Origin(), n).XDirection();
}
}  // namespace

const Geom_Curve* gkr_engine_curve(const curve& c) { return C(c); }
const Geom_Surface* gkr_engine_surface(const surface& s) { return S(s); }
// Address that identifies the underlying geometry, for comparison. A placed curve is a fresh copy
// each time gkr_curve_of_edge makes it, so its own address would differ between calls; the held
// curve's address does not.
const void* gkr_curve_key(const curve& c)
{
    const auto& h = c.handle();
    if (!h)
        return nullptr;
    return h->held_c.IsNull() ? static_cast<const void*>(h->c.get()) : h->held_c.get();
}
const void* gkr_surface_key(const surface& s)
{
    const auto& h = s.handle();
    if (!h)
        return nullptr;
    return h->held_s.IsNull() ? static_cast<const void*>(h->s.get()) : h->held_s.get();
}

// ---- curve
position curve::eval_position(double t) const {
    position r;
    // A missing curve, a non-finite parameter or an engine error leaves r as a default position.
    if (C(*this) && gkr_finite(t)) gkr_guard([&] { r = pos(C(*this)->Value(t)); });
    return r;
}
void curve::eval(double t, position& p, vector* d1, vector* d2) const {
    if (!C(*this) || !gkr_finite(t)) return;
    gkr_guard([&] {
        gp_Pnt q;
        gp_Vec v1, v2;
        // D2 fills locals first, so an engine error leaves the caller's outputs untouched. They
        // are equally untouched on the early return above, so callers must initialise them.
        C(*this)->D2(t, q, v1, v2);
        p = pos(q);
        if (d1) *d1 = vec(v1);
        if (d2) *d2 = vec(v2);
    });
}
vector curve::eval_direction(double t) const {
    position p;
    vector d;
    eval(t, p, &d);
    return normalise(d);
}
// Finds the nearest perpendicular foot. When the point is not finite or the projection finds
// nothing, foot becomes p itself and t is not written; without a curve neither output is written.
void curve::point_perp(const position& p, position& foot, double* t) const {
    if (!C(*this)) return;
    if (!gkr_finite(p)) {
        foot = p;
        return;
    }
    // Engine handles count references inside the object, so wrapping the raw pointer again joins
    // the existing owners instead of starting a second count. The const_cast is there because the
    // handle type wants a non-const object.
    Handle(Geom_Curve) c(const_cast<Geom_Curve*>(C(*this)));
    GeomAPI_ProjectPointOnCurve pr;
    // A bounded curve may have no perpendicular foot for a given point, so a successful call can
    // still yield no solutions, and NearestPoint must not be asked then.
    if (gkr_guard([&] { pr.Init(P(p), c); }) || pr.NbPoints() == 0) {
        foot = p;
        return;
    }
    foot = pos(pr.NearestPoint());
    if (t) *t = pr.LowerDistanceParameter();
}
double curve::param(const position& p) const {
    position f;
    // Stays 0 when point_perp finds no foot, so a result of 0 does not by itself prove that a
    // projection succeeded.
    double t = 0;
    point_perp(p, f, &t);
    return t;
}
interval curve::param_range() const {
    if (!C(*this)) return interval();
    double a = C(*this)->FirstParameter(), b = C(*this)->LastParameter();
    // One infinite end is enough to give the default interval; a finite other end is dropped.
    if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) return interval();
    return interval(a, b);
}
bool curve::periodic() const { return C(*this) && C(*this)->IsPeriodic(); }
bool curve::closed() const { return C(*this) && C(*this)->IsClosed(); }
// The engine raises an error when a non-periodic curve is asked for its period, so the test comes
// first.
double curve::param_period() const { return periodic() ? C(*this)->Period() : 0; }
double curve::length(double t0, double t1) const {
    if (!C(*this) || !gkr_all_finite(t0, t1)) return 0;
    GeomAdaptor_Curve a(Handle(Geom_Curve)(const_cast<Geom_Curve*>(C(*this))));
    double r = 0;
    // The bounds are put in order, so length(5, 2) equals length(2, 5) and the result carries no
    // sign. An engine error leaves 0.
    gkr_guard([&] { r = GCPnts_AbscissaPoint::Length(a, std::min(t0, t1), std::max(t0, t1)); });
    return r;
}
bool curve::operator==(const curve& o) const {
    if (type() != o.type()) return false;
    // Copies that share one engine curve compare equal here without any projection. Two missing
    // curves of the same type also match.
    if (C(*this) == C(o)) return true;
    // Same shape of curve: compare a few points.
    interval r = param_range();
    double a = r.finite() ? r.start_pt() : 0, b = r.finite() ? r.end_pt() : 1;
    // Takes five evenly spaced points of this curve and projects them onto the other. A range of 0
    // to 8 is sampled at 0, 2, 4, 6 and 8; a curve without a finite range is sampled between 0 and
    // 1.
    for (int i = 0; i <= 4; ++i) {
        position p = eval_position(a + (b - a) * i / 4), q;
        o.point_perp(p, q);
        if (!same_point(p, q)) return false;
    }
    return true;
}

curve& curve::operator*=(const transf& t) {
    // A curve known only by its engine geometry (an intcurve) is moved as it stands.
    const Geom_Curve* c = C(*this);
    if (!c) return *this;
    Handle(Geom_Curve) moved;
    if (gkr_guard([&] { moved = Handle(Geom_Curve)::DownCast(c->Transformed(gkr_trsf(t))); }) || moved.IsNull())
        return *this;
    // Transformed returns a new object, so others sharing the old handle keep the unmoved curve.
    // The new handle starts without a B-spline form, which cur() makes again on demand, and
    // without held_c, so the curve's key changes too.
    set_handle(hc(moved));
    return *this;
}
curve& straight::operator*=(const transf& t) {
    root_point *= t;
    direction = direction * t;
    // handle() keeps the geometry it once built, so both fields must have their new values before
    // refresh() is called.
    refresh();
    return *this;
}
curve& ellipse::operator*=(const transf& t) {
    centre *= t;
    major_axis *= t;
    // A reflection turns the sense of rotation about the transformed normal round:
    // the opposite normal keeps the parameter running the same way.
    normal = t.reflect() ? -(normal * t) : normal * t;
    refresh();
    return *this;
}

const std::shared_ptr<gkr_geom_handle>& gkr_engine_backed::handle() const {
    // Builds the engine geometry from the equation's fields on first use and keeps it. A failed
    // build leaves h_ null, so the next call tries again, for instance after the fields have been
    // filled in.
    if (!h_) h_ = gkr_guard_value([&] { return build_handle(); });
    return h_;
}

straight::straight(const position& root, const unit_vector& dir, double scale)
    : root_point(root), direction(dir), param_scale(scale) {}
std::shared_ptr<gkr_geom_handle> straight::build_handle() const {
    // A proper unit vector has length 1, so 0.5 separates it cleanly from a zero one without
    // depending on rounding.
    if (!gkr_all_finite(root_point, direction, param_scale) || direction.len() < 0.5) return nullptr;
    return hc(new Geom_Line(P(root_point), D(direction)));
}
ellipse::ellipse(const position& c, const unit_vector& n, const vector& major, double ratio, double off)
    : centre(c), normal(n), major_axis(major), radius_ratio(ratio), param_off(off) {}
// Turns the centre, normal and major axis into an engine circle or ellipse. The length of
// major_axis is the major radius and its direction is where the engine's parameter 0 lies; values
// that describe no ellipse give null.
std::shared_ptr<gkr_geom_handle> ellipse::build_handle() const {
    double R = major_axis.len();
    if (!gkr_all_finite(centre, normal, major_axis, radius_ratio, param_off)) return nullptr;
    if (R <= 0 || normal.len() < 0.5 || radius_ratio <= 0 || radius_ratio > 1 + resnor) return nullptr;
    gp_Ax2 ax(P(centre), D(normal), x_dir(major_axis, D(normal)));
    // A ratio within resnor of 1 becomes a circle. This also catches a ratio just above 1 that
    // passed the check before, which as an ellipse would have a minor radius larger than the
    // major, something the engine refuses. Otherwise a major radius of 10 and a ratio of 0.4 give
    // a minor radius of 4.
    if (std::fabs(radius_ratio - 1.0) < resnor) return hc(new Geom_Circle(ax, R));
    return hc(new Geom_Ellipse(ax, R, R * radius_ratio));
}
// Returns the curve in B-spline form: the geometry itself if it already is one, else a conversion
// made once and kept in bs. The caller borrows the pointer and must not free it, since bs owns the
// object. A failed conversion returns null and is tried again on the next call.
bs3_curve intcurve::cur(double) const {
    if (!h_) return nullptr;
    if (h_->bs.IsNull()) {
        Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(h_->c);
        if (b.IsNull()) gkr_guard([&] { b = GeomConvert::CurveToBSplineCurve(h_->c); });
        h_->bs = b;
    }
    return reinterpret_cast<bs3_curve>(h_->bs.get());
}
// Reports whether the B-spline form is already cached; unlike cur(), it does not make one.
logical intcurve::cur_present() const { return h_ && !h_->bs.IsNull(); }
static const Geom_BSplineCurve* BS(bs3_curve c) { return reinterpret_cast<const Geom_BSplineCurve*>(c); }
// Copies a B-spline into plain arrays that the caller then owns and must release with delete[].
// Outputs are cleared first, so a null curve gives zero counts and null arrays, and weights stays
// null for a non-rational curve.
void bs3_curve_to_array(bs3_curve c, int& dim, int& degree, logical& rational, int& n, position*& pts,
                        double*& weights, int& nk, double*& knots) {
    dim = 3;
    degree = 0;
    rational = 0;
    n = nk = 0;
    pts = nullptr;
    weights = knots = nullptr;
    const Geom_BSplineCurve* b = BS(c);
    if (!b) return;
    degree = b->Degree();
    rational = b->IsRational() ? 1 : 0;
    n = b->NbPoles();
    pts = new position[n];
    // Engine poles are numbered from 1, the output array from 0.
    for (int i = 1; i <= n; ++i) pts[i - 1] = pos(b->Pole(i));
    if (rational) {
        weights = new double[n];
        for (int i = 1; i <= n; ++i) weights[i - 1] = b->Weight(i);
    }
    // Flat knot sequence (each knot repeated by its multiplicity).
    nk = b->NbPoles() + b->Degree() + 1;
    if (b->IsPeriodic()) nk = b->KnotSequence().Length();
    // A cubic with 4 poles and knots 0 and 1, both of multiplicity 4, has the flat sequence
    // 0,0,0,0,1,1,1,1 and so nk = 8. The length of the sequence itself decides the count, which
    // also holds for periodic curves.
    const TColStd_Array1OfReal& seq = b->KnotSequence();
    nk = seq.Length();
    knots = new double[nk];
    for (int i = seq.Lower(); i <= seq.Upper(); ++i) knots[i - seq.Lower()] = seq(i);
}
int bs3_curve_closed(bs3_curve c) { return BS(c) && BS(c)->IsClosed() ? 1 : 0; }
int bs3_curve_periodic(bs3_curve c) { return BS(c) && BS(c)->IsPeriodic() ? 1 : 0; }
double bs3_curve_knottol() { return 1e-10; }

// Makes the equation that matches an engine curve, which the caller then owns. Trimming is peeled
// off just to recognise the type and read the fields, so a trimmed line becomes a straight;
// anything other than a line, circle or ellipse becomes an intcurve.
curve* gkr_curve_from(const Geom_Curve* gc) {
    if (!gc) return nullptr;
    Handle(Geom_Curve) h(const_cast<Geom_Curve*>(gc));
    Handle(Geom_Curve) base = h;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(base)) base = t->BasisCurve();
    curve* out = nullptr;
    if (auto l = Handle(Geom_Line)::DownCast(base)) {
        auto* s = new straight;
        s->root_point = pos(l->Position().Location());
        s->direction = unit_vector(vec(l->Position().Direction()));
        out = s;
    } else if (auto c = Handle(Geom_Circle)::DownCast(base)) {
        auto* e = new ellipse;
        e->centre = pos(c->Location());
        e->normal = unit_vector(vec(c->Axis().Direction()));
        e->major_axis = vec(c->XAxis().Direction()) * c->Radius();
        e->radius_ratio = 1.0;
        out = e;
    } else if (auto el = Handle(Geom_Ellipse)::DownCast(base)) {
        auto* e = new ellipse;
        e->centre = pos(el->Location());
        e->normal = unit_vector(vec(el->Axis().Direction()));
        e->major_axis = vec(el->XAxis().Direction()) * el->MajorRadius();
        // The inverse of what ellipse::build_handle does: radii 10 and 4 are stored as a major
        // axis of length 10 and a ratio of 0.4.
        e->radius_ratio = el->MinorRadius() / el->MajorRadius();
        out = e;
    } else {
        out = new intcurve;
    }
    // Attaches the original curve, not the peeled base, so param_range() still reports the trimmed
    // bounds. It also spares handle() from building new geometry out of the fields.
    out->set_handle(hc(h));
    return out;
}

// A sweep's far cap and its edges are the profile's shapes moved by a location: their
// equations are the placed copies, so that they read back where they lie.
curve* gkr_curve_of_edge(const TopoDS_Edge& e)
{
    TopLoc_Location loc;
    double a, b;
    // This overload returns the stored curve and its location separately, without applying the
    // location. The range in a and b is not used.
    Handle(Geom_Curve) held = BRep_Tool::Curve(e, loc, a, b);
    // Without a location no copy is needed: held_c stays null and gkr_curve_key falls back to c,
    // which is the held curve itself. A null curve passes through and gives a null result.
    if (held.IsNull() || loc.IsIdentity())
        return gkr_curve_from(held.get());
    Handle(Geom_Curve) placed = Handle(Geom_Curve)::DownCast(held->Transformed(loc.Transformation()));
    curve* out = gkr_curve_from(placed.get());
    // Must come after gkr_curve_from, which installs the handle that this writes to.
    if (out)
        out->handle()->held_c = held;
    return out;
}

// ---- surface
position surface::eval_position(const par_pos& uv) const {
    position r;
    if (S(*this) && gkr_all_finite(uv.u, uv.v)) gkr_guard([&] { r = pos(S(*this)->Value(uv.u, uv.v)); });
    return r;
}
unit_vector surface::eval_normal(const par_pos& uv) const {
    unit_vector r;
    if (!S(*this) || !gkr_all_finite(uv.u, uv.v)) return r;
    gkr_guard([&] {
        GeomLProp_SLProps pr(Handle(Geom_Surface)(const_cast<Geom_Surface*>(S(*this))), uv.u, uv.v, 1, 1e-9);
        // Some points have no normal, such as the apex of a cone; r then stays a default vector.
        if (pr.IsNormalDefined()) r = unit_vector(vec(pr.Normal()));
    });
    return r;
}
void surface::point_perp(const position& p, position& foot, unit_vector* n, par_pos* uv) const {
    // Set before any test, so every early return leaves foot at p. The optional n and uv are
    // written just when a foot was found.
    foot = p;
    if (!S(*this) || !gkr_finite(p)) return;
    GeomAPI_ProjectPointOnSurf pr;
    if (gkr_guard([&] { pr.Init(P(p), Handle(Geom_Surface)(const_cast<Geom_Surface*>(S(*this)))); }) || pr.NbPoints() == 0) return;
    foot = pos(pr.NearestPoint());
    double u, v;
    pr.LowerDistanceParameters(u, v);
    if (uv) *uv = par_pos(u, v);
    if (n) *n = eval_normal(par_pos(u, v));
}
par_pos surface::param(const position& p) const {
    position f;
    par_pos uv;
    point_perp(p, f, nullptr, &uv);
    return uv;
}
interval surface::param_range_u() const {
    if (!S(*this)) return interval();
    double a, b, c, d;
    S(*this)->Bounds(a, b, c, d);
    // The two directions are judged separately: a cylinder gives 0 to 2*pi in u but the default
    // interval in v, where it has no ends.
    return Precision::IsInfinite(a) || Precision::IsInfinite(b) ? interval() : interval(a, b);
}
interval surface::param_range_v() const {
    if (!S(*this)) return interval();
    double a, b, c, d;
    S(*this)->Bounds(a, b, c, d);
    return Precision::IsInfinite(c) || Precision::IsInfinite(d) ? interval() : interval(c, d);
}
par_box surface::param_range() const { return par_box(param_range_u(), param_range_v()); }

plane::plane(const position& root, const unit_vector& n) : root_point(root), normal(n) {
    // The engine picks an X direction perpendicular to n, which gives the plane a definite u
    // direction even though the caller named none.
    u_deriv = vec(gp_Ax2(gp::Origin(), D(n)).XDirection());
}
std::shared_ptr<gkr_geom_handle> plane::build_handle() const {
    if (!gkr_all_finite(root_point, normal, u_deriv) || normal.len() < 0.5) return nullptr;
    // x_dir squares u_deriv to the normal first, so a u direction that leans out of the plane
    // still gives valid axes.
    gp_Ax3 ax(P(root_point), D(normal), x_dir(u_deriv, D(normal)));
    // Flips the Y axis alone, which makes the frame left-handed while X and the main direction
    // stay put. That needs gp_Ax3, since gp_Ax2 is right-handed by definition. gkr_surface_from
    // reads the same fact back through Direct().
    if (reverse_v) ax.YReverse();
    return hs(new Geom_Plane(ax));
}
cone::cone(const ellipse& b, double s, double c) : base(b), sine_angle(s), cosine_angle(c) {}
// Serves cylinders as well as cones. The length of the base's major axis is the radius at the base
// centre, and its direction sets where u starts.
std::shared_ptr<gkr_geom_handle> cone::build_handle() const {
    double R = base.major_axis.len();
    if (!gkr_all_finite(base.centre, base.normal, base.major_axis, base.radius_ratio, sine_angle, cosine_angle)) return nullptr;
    if (R <= 0 || base.normal.len() < 0.5) return nullptr;
    gp_Ax3 ax(P(base.centre), D(base.normal), x_dir(base.major_axis, D(base.normal)));
    // The engine refuses a cone with a zero half-angle, so a sine close to 0 has to become a
    // cylinder.
    if (std::fabs(sine_angle) < resnor) return hs(new Geom_CylindricalSurface(ax, R));
    // atan2 keeps the sign of the sine, which tells whether the cone opens or narrows along the
    // normal. A sine of 0.6 and a cosine of 0.8 give about 0.6435 radians.
    return hs(new Geom_ConicalSurface(ax, std::atan2(sine_angle, cosine_angle), R));
}
sphere::sphere(const position& c, double r) : centre(c), radius(r) {}
std::shared_ptr<gkr_geom_handle> sphere::build_handle() const {
    if (!gkr_all_finite(centre, radius, uv_oridir, pole_dir)) return nullptr;
    if (radius <= 0 || pole_dir.len() < 0.5) return nullptr;
    // pole_dir is the main axis, so the poles lie along it, and uv_oridir, squared to it, marks
    // where u is 0.
    gp_Ax3 ax(P(centre), D(pole_dir), x_dir(uv_oridir, D(pole_dir)));
    if (reverse_v) ax.YReverse();
    return hs(new Geom_SphericalSurface(ax, radius));
}
torus::torus(const position& c, const unit_vector& n, double R, double r)
    : centre(c), normal(n), major_radius(R), minor_radius(r) {
    uv_oridir = unit_vector(vec(gp_Ax2(gp::Origin(), D(n)).XDirection()));
}
std::shared_ptr<gkr_geom_handle> torus::build_handle() const {
    if (!gkr_all_finite(centre, normal, uv_oridir, major_radius, minor_radius)) return nullptr;
    if (minor_radius <= 0 || major_radius <= 0 || normal.len() < 0.5) return nullptr;
    gp_Ax3 ax(P(centre), D(normal), x_dir(uv_oridir, D(normal)));
    if (reverse_v) ax.YReverse();
    return hs(new Geom_ToroidalSurface(ax, major_radius, minor_radius));
}

// Surface counterpart of gkr_curve_from: the caller owns the result, trimming is peeled off to
// find the type, and unrecognised surfaces become a spline.
surface* gkr_surface_from(const Geom_Surface* gs) {
    if (!gs) return nullptr;
    Handle(Geom_Surface) h(const_cast<Geom_Surface*>(gs));
    Handle(Geom_Surface) base = h;
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(base)) base = t->BasisSurface();
    surface* out = nullptr;
    if (auto p = Handle(Geom_Plane)::DownCast(base)) {
        auto* s = new plane;
        s->root_point = pos(p->Location());
        s->normal = unit_vector(vec(p->Axis().Direction()));
        s->u_deriv = vec(p->Position().XDirection());
        s->reverse_v = !p->Position().Direct();
        out = s;
    } else if (auto c = Handle(Geom_CylindricalSurface)::DownCast(base)) {
        auto* s = new cone;
        const gp_Ax3& a = c->Position();
        s->base.centre = pos(a.Location());
        s->base.normal = unit_vector(vec(a.Direction()));
        s->base.major_axis = vec(a.XDirection()) * c->Radius();
        s->base.radius_ratio = 1;
        // A cylinder is stored as a cone with sine 0 and cosine 1, the case that
        // cone::build_handle turns back into a cylinder.
        s->sine_angle = 0;
        s->cosine_angle = 1;
        out = s;
    } else if (auto k = Handle(Geom_ConicalSurface)::DownCast(base)) {
        auto* s = new cone;
        const gp_Ax3& a = k->Position();
        s->base.centre = pos(a.Location());
        s->base.normal = unit_vector(vec(a.Direction()));
        s->base.major_axis = vec(a.XDirection()) * k->RefRadius();
        s->base.radius_ratio = 1;
        // The angle is split into sine and cosine, from which build_handle recovers it with atan2,
        // sign included.
        s->sine_angle = std::sin(k->SemiAngle());
        s->cosine_angle = std::cos(k->SemiAngle());
        out = s;
    } else if (auto sp = Handle(Geom_SphericalSurface)::DownCast(base)) {
        auto* s = new sphere;
        s->centre = pos(sp->Location());
        s->radius = sp->Radius();
        s->uv_oridir = unit_vector(vec(sp->Position().XDirection()));
        s->pole_dir = unit_vector(vec(sp->Position().Direction()));
        s->reverse_v = !sp->Position().Direct();
        out = s;
    } else if (auto t = Handle(Geom_ToroidalSurface)::DownCast(base)) {
        auto* s = new torus;
        s->centre = pos(t->Location());
        s->normal = unit_vector(vec(t->Axis().Direction()));
        s->major_radius = t->MajorRadius();
        s->minor_radius = t->MinorRadius();
        s->uv_oridir = unit_vector(vec(t->Position().XDirection()));
        s->reverse_v = !t->Position().Direct();
        out = s;
    } else {
        out = new spline;
    }
    // Keeps the surface as it was given, including any trimming, so the parameter ranges are those
    // of the trimmed surface.
    out->set_handle(hs(h));
    return out;
}

surface* gkr_surface_of_face(const TopoDS_Face& f)
{
    TopLoc_Location loc;
    Handle(Geom_Surface) held = BRep_Tool::Surface(f, loc);
    if (held.IsNull() || loc.IsIdentity())
        return gkr_surface_from(held.get());
    // Transformed makes a new surface for each call, so the copy's address cannot serve as an
    // identity; held_s, set below, supplies the one that gkr_surface_key returns.
    Handle(Geom_Surface) placed = Handle(Geom_Surface)::DownCast(held->Transformed(loc.Transformation()));
    surface* out = gkr_surface_from(placed.get());
    if (out)
        out->handle()->held_s = held;
    return out;
}

// ---- entities
int gkr_save_face_of_surface(const SURFACE* s);
int gkr_save_edge_of_curve(const CURVE* c);
surface* gkr_restored_surface(int shape_index);
curve* gkr_restored_curve(int shape_index);

// Static locals are created on first call, so the parent's record exists before its address is
// taken, whatever order the files are initialised in.
const gkr_type_info& SURFACE::surface_type_info() { static const gkr_type_info t{SURFACE_TYPE, 1, &ENTITY::entity_type_info(), "surface"}; return t; }
const gkr_type_info& CURVE::curve_type_info() { static const gkr_type_info t{CURVE_TYPE, 1, &ENTITY::entity_type_info(), "curve"}; return t; }
const gkr_type_info& APOINT::point_type_info() { static const gkr_type_info t{APOINT_TYPE, 1, &ENTITY::entity_type_info(), "point"}; return t; }
const gkr_type_info& PCURVE::pcurve_type_info() { static const gkr_type_info t{PCURVE_TYPE, 1, &ENTITY::entity_type_info(), "pcurve"}; return t; }

// Subtypes at level 2: CONE, PLANE, SPHERE, TORUS, SPLINE and STRAIGHT, ELLIPSE, INTCURVE.
static int surface_subtype(const surface* s) {
    if (!s) return -1;
    switch (s->type()) {
    case plane_type: return PLANE_TYPE;
    case cone_type: return CONE_TYPE;
    case sphere_type: return SPHERE_TYPE;
    case torus_type: return TORUS_TYPE;
    // Any type not named above counts as a spline, so a new surface type needs its own case here.
    default: return SPLINE_TYPE;
    }
}
static int curve_subtype(const curve* c) {
    if (!c) return -1;
    switch (c->type()) {
    case straight_type: return STRAIGHT_TYPE;
    case ellipse_type: return ELLIPSE_TYPE;
    default: return INTCURVE_TYPE;
    }
}
namespace {
// What tells a SURFACE from a CURVE.
template <class Self>
struct bound_traits;
// Supplies what differs between the two entity kinds, so that one set of template methods below
// serves both.
template <>
struct bound_traits<SURFACE> {
    static constexpr const char* name = "surface";
    static int type_code() { return SURFACE_TYPE; }
    static int subtype(const surface* s) { return surface_subtype(s); }
    static const gkr_type_info& info() { return SURFACE::surface_type_info(); }
    static int user_index(const SURFACE* s) { return gkr_save_face_of_surface(s); }
    // An empty equation to refer to, because equation() returns a reference and needs an object
    // even before one is bound.
    static const surface& none() {
        static const spline n;
        return n;
    }
};
template <>
struct bound_traits<CURVE> {
    static constexpr const char* name = "curve";
    static int type_code() { return CURVE_TYPE; }
    static int subtype(const curve* c) { return curve_subtype(c); }
    static const gkr_type_info& info() { return CURVE::curve_type_info(); }
    static int user_index(const CURVE* c) { return gkr_save_edge_of_curve(c); }
    static const curve& none() {
        static const intcurve n;
        return n;
    }
};
}  // namespace

template <class Self, class Equation>
const gkr_type_info& gkr_bound_geometry<Self, Equation>::type_info() const { return bound_traits<Self>::info(); }
// Answers by hand because the level 2 type depends on the bound equation, which the static type
// record cannot know. With a plane bound, levels 0 and 2 give PLANE_TYPE, 1 and -1 give
// SURFACE_TYPE, -2 and below give ENTITY_TYPE, and 3 gives -1. With no equation, levels 0 and 2
// give -1.
template <class Self, class Equation>
int gkr_bound_geometry<Self, Equation>::identity(int level) const {
    using T = bound_traits<Self>;
    if (level == 1) return T::type_code();
    if (level == 0 || level == 2) return T::subtype(eq_.get());
    if (level < 0) return level == -1 ? T::type_code() : ENTITY_TYPE;
    return -1;
}
template <class Self, class Equation>
const char* gkr_bound_geometry<Self, Equation>::type_name() const {
    return eq_ ? eq_->type_name() : bound_traits<Self>::name;
}
template <class Self, class Equation>
ENTITY* gkr_bound_geometry<Self, Equation>::make_copy() const {
    return new Self(static_cast<const Self&>(*this));
}
template <class Self, class Equation>
const Equation& gkr_bound_geometry<Self, Equation>::equation() const {
    return eq_ ? *eq_ : bound_traits<Self>::none();
}
template <class Self, class Equation>
void gkr_bound_geometry<Self, Equation>::roll_swap(ENTITY* other) {
    ENTITY::roll_swap(other);
    // The cast is unchecked, so other must be an entity of the same kind as this one.
    auto* o = static_cast<gkr_bound_geometry*>(other);
    std::swap(body_, o->body_);
    std::swap(eq_, o->eq_);
}
template <class Self, class Equation>
void gkr_bound_geometry<Self, Equation>::fix_pointers(ENTITY* array[], SCAN_TYPE) {
    fix_entity_common(array);
    // Until this runs, body_ holds the raw value from read_ptr and must not be followed.
    body_ = gkr_cast<BODY>(read_array(array, body_));
}
template <class Self, class Equation>
void gkr_bound_geometry<Self, Equation>::save(ENTITY_LIST& list) const {
    save_begin(0);
    write_id_level(bound_traits<Self>::name, 1);
    save_entity_common(list);
    write_ptr(body_, list);
    // The record holds no equation, just the index of a face or edge that carries the geometry.
    // After a restore, gkr_geometry_post_restore uses that index to find the equation again.
    write_int(bound_traits<Self>::user_index(static_cast<const Self*>(this)));
    save_end(list);
}
template <class Self, class Equation>
void gkr_bound_geometry<Self, Equation>::restore_bound() {
    // Reads in the order save() wrote: common part, body, index. A change to one method has to be
    // matched in the other.
    restore_entity_common();
    body_ = reinterpret_cast<BODY*>(read_ptr());
    user_index_ = read_int();
}
// The template bodies live in this file, so these two lines create the code that other files link
// against.
template class gkr_bound_geometry<SURFACE, surface>;
template class gkr_bound_geometry<CURVE, curve>;

ENTITY* gkr_restore_surface() {
    auto* s = new SURFACE;
    s->restore_bound();
    return s;
}
ENTITY* gkr_restore_curve() {
    auto* c = new CURVE;
    c->restore_bound();
    return c;
}

int APOINT::identity(int level) const { return gkr_identity(point_type_info(), level); }
void APOINT::roll_swap(ENTITY* other) {
    ENTITY::roll_swap(other);
    // Exchanges the coordinates as well as the common part, so rolling back moves the point to its
    // earlier place; other must be an APOINT.
    std::swap(pos_, static_cast<APOINT*>(other)->pos_);
}
void APOINT::save(ENTITY_LIST& list) const {
    save_begin(0);
    write_id_level("point", 1);
    save_entity_common(list);
    write_position(pos_);
    save_end(list);
}
ENTITY* gkr_restore_point() {
    auto* p = new APOINT;
    p->restore_entity_common();
    position at = read_position();
    // Bad coordinates mark the restore as failed, but the point is still filled in and returned.
    if (!gkr_finite(at)) restore_mark_failed();
    p->gkr_set(at);
    return p;
}
int PCURVE::identity(int level) const { return gkr_identity(pcurve_type_info(), level); }
par_pos PCURVE::eval(double t) const {
    // Without a parameter curve the result is a default par_pos.
    if (!h_ || h_->p.IsNull()) return par_pos();
    gp_Pnt2d p = h_->p->Value(t);
    return par_pos(p.X(), p.Y());
}

// After a restore, once the save's shapes are read: the equation comes from the face
// (edge) the record named.
void gkr_geometry_post_restore(ENTITY* e) {
    // Run this after fix_pointers, because body() is passed on to gkr_bind and before that holds a
    // raw value. If no equation is found for the index, the entity stays as it is; otherwise the
    // shared pointer takes ownership of the new equation.
    if (auto* s = gkr_cast<SURFACE>(e)) {
        if (surface* eq = gkr_restored_surface(s->gkr_restore_face_index())) s->gkr_bind(s->body(), std::shared_ptr<const surface>(eq));
    } else if (auto* c = gkr_cast<CURVE>(e)) {
        if (curve* eq = gkr_restored_curve(c->gkr_restore_edge_index())) c->gkr_bind(c->body(), std::shared_ptr<const curve>(eq));
    }
}

// Parameter-space curve of an edge on a face, as the engine has or computes it.
std::shared_ptr<gkr_geom_handle> gkr_pcurve_handle(const TopoDS_Edge& e, const TopoDS_Face& f, double& a, double& b) {
    auto h = std::make_shared<gkr_geom_handle>();
    // The engine writes the curve's parameter range into a and b. An engine error and an edge
    // without a curve on this face both give null, so test the result before using the range.
    if (gkr_guard([&] { h->p = BRep_Tool::CurveOnSurface(e, f, a, b); }) || h->p.IsNull()) return nullptr;
    return h;
}
