#pragma once
#include <memory>

#include <gkr/box.h>
#include <gkr/entity.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

// ---- Equations: geometry as values (curves and surfaces). Evaluation runs on
// the geometry engine behind an opaque handle shared between copies.
struct gkr_geom_handle;

typedef struct gkr_bs3_curve_s* bs3_curve;  // B-spline form of a curve (owned by its intcurve)

enum curve_type_code { straight_type = 1, ellipse_type = 2, intcurve_type = 11 };
enum surface_type_code { plane_type = 1, cone_type = 2, sphere_type = 3, torus_type = 4, spline_type = 10 };

// The engine geometry behind a curve or surface equation: made from the equation's fields
// on first use (internal use); refresh() remakes it after the fields were changed.
class gkr_engine_backed {
public:
    const std::shared_ptr<gkr_geom_handle>& handle() const;
    void set_handle(std::shared_ptr<gkr_geom_handle> h) { h_ = std::move(h); }
    void refresh() { h_ = build_handle(); }

protected:
    virtual ~gkr_engine_backed() = default;
    virtual std::shared_ptr<gkr_geom_handle> build_handle() const { return nullptr; }
    mutable std::shared_ptr<gkr_geom_handle> h_;
};

class curve : public gkr_engine_backed {
public:
    virtual ~curve() = default;
    virtual int type() const = 0;
    virtual const char* type_name() const = 0;
    virtual curve* make_copy() const = 0;
    position eval_position(double t) const;
    void eval(double t, position& p, vector* d1 = nullptr, vector* d2 = nullptr) const;
    vector eval_direction(double t) const;
    double param(const position& p) const;
    // Foot of the perpendicular from p on the curve (nearest point) and its parameter.
    void point_perp(const position& p, position& foot, double* t = nullptr) const;
    interval param_range() const;
    bool periodic() const;
    bool closed() const;
    double param_period() const;
    double length(double t0, double t1) const;
    bool operator==(const curve& o) const;
    // Transforms the curve in place, keeping its parameter running the same way
    // along the transformed points (also under a reflection).
    virtual curve& operator*=(const transf& t);
};

class straight : public curve {
public:
    straight() = default;
    straight(const position& root, const unit_vector& dir, double param_scale = 1.0);
    int type() const override { return straight_type; }
    const char* type_name() const override { return "straight"; }
    curve* make_copy() const override { return new straight(*this); }
    std::shared_ptr<gkr_geom_handle> build_handle() const override;
    curve& operator*=(const transf& t) override;
    position root_point;
    unit_vector direction;
    double param_scale = 1.0;
};

class ellipse : public curve {
public:
    ellipse() = default;
    // centre, normal, major axis (its length is the major radius), ratio minor/major (1 = circle)
    ellipse(const position& centre, const unit_vector& normal, const vector& major_axis, double radius_ratio, double param_off = 0);
    int type() const override { return ellipse_type; }
    const char* type_name() const override { return "ellipse"; }
    curve* make_copy() const override { return new ellipse(*this); }
    std::shared_ptr<gkr_geom_handle> build_handle() const override;
    curve& operator*=(const transf& t) override;
    position centre;
    unit_vector normal;
    vector major_axis;
    double radius_ratio = 1.0;
    double param_off = 0;
};

class intcurve : public curve {
public:
    intcurve() = default;
    int type() const override { return intcurve_type; }
    const char* type_name() const override { return "intcurve"; }
    curve* make_copy() const override { return new intcurve(*this); }
    // The B-spline form (owned by this curve; valid while the curve lives).
    bs3_curve cur(double tol = -1) const;
    // Whether the curve holds its B-spline form now: a curve read back from a
    // save gets it at its first cur().
    logical cur_present() const;
};

class surface : public gkr_engine_backed {
public:
    virtual ~surface() = default;
    virtual int type() const = 0;
    virtual const char* type_name() const = 0;
    virtual surface* make_copy() const = 0;
    position eval_position(const par_pos& uv) const;
    unit_vector eval_normal(const par_pos& uv) const;
    par_pos param(const position& p) const;
    void point_perp(const position& p, position& foot, unit_vector* normal = nullptr, par_pos* uv = nullptr) const;
    par_box param_range() const;
    interval param_range_u() const;
    interval param_range_v() const;
};

class plane : public surface {
public:
    plane() = default;
    plane(const position& root, const unit_vector& normal);
    int type() const override { return plane_type; }
    const char* type_name() const override { return "plane"; }
    surface* make_copy() const override { return new plane(*this); }
    std::shared_ptr<gkr_geom_handle> build_handle() const override;
    position root_point;
    unit_vector normal;
    vector u_deriv;  // parameter direction u
    bool reverse_v = false;
};

// A cone on an elliptical base; a cylinder is a cone of zero half-angle (sine 0, cosine 1).
class cone : public surface {
public:
    cone() = default;
    cone(const ellipse& base, double sine_angle, double cosine_angle);
    int type() const override { return cone_type; }
    const char* type_name() const override { return "cone"; }
    surface* make_copy() const override { return new cone(*this); }
    std::shared_ptr<gkr_geom_handle> build_handle() const override;
    bool cylinder() const { return sine_angle == 0.0 || std::fabs(sine_angle) < resnor; }
    bool circular() const { return std::fabs(base.radius_ratio - 1.0) < resnor; }
    ellipse base;
    double sine_angle = 0;
    double cosine_angle = 1;
};

class sphere : public surface {
public:
    sphere() = default;
    sphere(const position& centre, double radius);
    int type() const override { return sphere_type; }
    const char* type_name() const override { return "sphere"; }
    surface* make_copy() const override { return new sphere(*this); }
    std::shared_ptr<gkr_geom_handle> build_handle() const override;
    position centre;
    double radius = 0;
    unit_vector uv_oridir{1, 0, 0};
    unit_vector pole_dir{0, 0, 1};
    bool reverse_v = false;
};

class torus : public surface {
public:
    torus() = default;
    torus(const position& centre, const unit_vector& normal, double major_radius, double minor_radius);
    int type() const override { return torus_type; }
    const char* type_name() const override { return "torus"; }
    surface* make_copy() const override { return new torus(*this); }
    std::shared_ptr<gkr_geom_handle> build_handle() const override;
    position centre;
    unit_vector normal;
    double major_radius = 0;
    double minor_radius = 0;
    unit_vector uv_oridir{1, 0, 0};
    bool reverse_v = false;
};

class spline : public surface {
public:
    int type() const override { return spline_type; }
    const char* type_name() const override { return "spline"; }
    surface* make_copy() const override { return new spline(*this); }
};

// B-spline arrays of a curve: control points, weights (null when not rational), knots.
// The arrays are allocated with new[]; the caller frees them with delete[].
void bs3_curve_to_array(bs3_curve c, int& dim, int& degree, logical& rational, int& num_ctrlpts,
                        position*& ctrlpts, double*& weights, int& num_knots, double*& knots);
int bs3_curve_closed(bs3_curve c);    // 1 closed, 0 open
int bs3_curve_periodic(bs3_curve c);  // 1 periodic
double bs3_curve_knottol();

// ---- Geometry entities. Faces share their SURFACE and edges their CURVE.

// What SURFACE and CURVE have in common: the body they belong to, the equation shared
// with the engine's face or edge, their record in a save file and, while one is restored,
// the index of the face or edge that uses them.
template <class Self, class Equation>
class gkr_bound_geometry : public ENTITY {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override;
    int size() const override { return sizeof(Self); }
    ENTITY* make_copy() const override;
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    // An empty equation (spline, intcurve) when there is none.
    const Equation& equation() const;
    BODY* body() const { return body_; }

    // Internal: the body binding (a face or edge using the geometry).
    void gkr_bind(BODY* b, std::shared_ptr<const Equation> eq) { body_ = b; eq_ = std::move(eq); }
    void gkr_set_body(BODY* b) { body_ = b; }

protected:
    const gkr_type_info& type_info() const override;
    void restore_bound();

    BODY* body_ = nullptr;
    std::shared_ptr<const Equation> eq_;
    int user_index_ = -1;
};

class SURFACE : public gkr_bound_geometry<SURFACE, surface> {
public:
    static const gkr_type_info& surface_type_info();
    int gkr_restore_face_index() const { return user_index_; }

private:
    friend ENTITY* gkr_restore_surface();
};

class CURVE : public gkr_bound_geometry<CURVE, curve> {
public:
    static const gkr_type_info& curve_type_info();
    int gkr_restore_edge_index() const { return user_index_; }

private:
    friend ENTITY* gkr_restore_curve();
};

extern template class gkr_bound_geometry<SURFACE, surface>;
extern template class gkr_bound_geometry<CURVE, curve>;

class APOINT : public ENTITY {
public:
    APOINT() = default;
    explicit APOINT(const position& p) : pos_(p) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "point"; }
    int size() const override { return sizeof(APOINT); }
    ENTITY* make_copy() const override { return new APOINT(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    const position& coords() const { return pos_; }
    void gkr_set(const position& p) { pos_ = p; }
    static const gkr_type_info& point_type_info();

protected:
    const gkr_type_info& type_info() const override { return point_type_info(); }

private:
    position pos_;
};

// Parameter-space curve of a coedge (a copy of the engine's 2d curve, read only).
class PCURVE : public ENTITY {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "pcurve"; }
    ENTITY* make_copy() const override { return new PCURVE(*this); }
    par_pos eval(double t) const;
    interval param_range() const { return range_; }
    const std::shared_ptr<gkr_geom_handle>& handle() const { return h_; }
    // Internal: the curve, its range, and the engine edge and face it was made from.
    void gkr_set(std::shared_ptr<gkr_geom_handle> h, const interval& range, const void* edge_key, const void* face_key) {
        h_ = std::move(h);
        range_ = range;
        edge_key_ = edge_key;
        face_key_ = face_key;
    }
    bool gkr_made_from(const void* edge_key, const void* face_key) const { return edge_key_ == edge_key && face_key_ == face_key; }
    static const gkr_type_info& pcurve_type_info();

protected:
    const gkr_type_info& type_info() const override { return pcurve_type_info(); }

private:
    std::shared_ptr<gkr_geom_handle> h_;
    interval range_;
    const void* edge_key_ = nullptr;
    const void* face_key_ = nullptr;
};
#pragma GCC visibility pop
