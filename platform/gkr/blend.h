#pragma once
// Staged blending: fillets (rounds) and chamfers of a body's edges. A caller first
// marks edges and vertices with blend attributes (constant round, radius objects with a
// cross section, constant chamfer, vertex blend), then, graph by graph, has the kernel
// make the blend sheet (the new faces, computed on a copy of the body), the wire where
// the sheet meets the body, and completes the blends into the body. Setbacks, stop
// angles and cross sections other than round and flat are not offered (refused). The
// engine's corner where blends meet is its own rolling-ball patch whatever the vertex
// attribute says; a setback blend would cut the corner further back along each edge.
// Not included by gkr/api.h.
#include <gkr/annotation.h>
#include <gkr/api.h>

#include <vector>

#pragma GCC visibility push(default)

// Type codes of the blend attributes (beside ATTRIB_SYS) and annotations.
enum gkr_blend_type {
    ATTRIB_BLEND_TYPE = 80,
    ATTRIB_FFBLEND_TYPE = 81,
    ATTRIB_CONST_ROUND_TYPE = 82,
    ATTRIB_CONST_CHAMFER_TYPE = 83,
    ATTRIB_VAR_BLEND_TYPE = 84,
    ATTRIB_VBLEND_TYPE = 85,
    BLEND_ANNO_EDGE_TYPE = 70,
    BLEND_ANNO_VERTEX_TYPE = 71,
    BLEND_ANNO_ENTITY_TYPE = 72,
};

// A radius along a chain of edges (its calibration curve runs from the chain's start to
// its end). Plain values owned by the caller; the blend attributes keep copies.
class var_radius {
public:
    enum form_type {
        CONSTANT,
        TWO_ENDS,
        FIXED_WIDTH,
        // Radii at parameters of the chain, 0 at its start and 1 at its end (by length),
        // interpolated between them by the engine's law.
        PARAM_RADS,
        // Radii at positions on the chain; they become PARAM_RADS when set on the chain.
        POS_RADS
    };
    var_radius(form_type f, double start, double end) : form_(f), start_(start), end_(end) {}
    var_radius(form_type f, std::vector<double> params, std::vector<position> positions, std::vector<double> radii);
    form_type form() const { return form_; }
    // The radius (or distance) at the chain's start and end; the chord width for FIXED_WIDTH.
    double start_value() const { return start_; }
    double end_value() const { return end_; }
    // PARAM_RADS: the parameters, in increasing order; POS_RADS: the positions. One radius each.
    const std::vector<double>& params() const { return params_; }
    const std::vector<position>& positions() const { return positions_; }
    const std::vector<double>& radii() const { return radii_; }
    double largest_value() const;

private:
    form_type form_;
    double start_, end_;
    std::vector<double> params_;
    std::vector<position> positions_;
    std::vector<double> radii_;
};
// The radius at the chain's ends; between them it runs by the engine's law, close to linear.
outcome api_make_radius_two_ends(double start_radius, double end_radius, var_radius*& radius);
// Radii at n parameters of the chain (relative, 0 its start and 1 its end by length),
// strictly increasing from 0 to 1, n from 2 to var_radius_max_points; every radius above
// resabs. Refused (bad argument) otherwise.
outcome api_make_radius_param_rads(int n, const double* params, const double* radii, var_radius*& radius);
// The same with the law's slope (radius per unit of relative parameter) given at both
// ends; the engine's law takes no end slopes: only 0 slopes at a constant radius, which
// need none, are taken, others are refused (not supported).
outcome api_make_radius_param_rads_tan(int n, const double* params, const double* radii, double start_slope,
                                       double end_slope, var_radius*& radius);
// Radii at n positions on the chain (the chain's two ends among them, each position
// within 1e-5 of the chain); set on a chain, each position's relative parameter is
// found by its distance along the chain from the start. Set without a calibration
// curve, the chain starts at the end the first position names.
outcome api_make_radius_pos_rads(int n, const position* positions, const double* radii, var_radius*& radius);
// The most radius points a law takes.
constexpr int var_radius_max_points = 256;
// The chord between the blend's two contact lines: each edge gets the radius giving that
// width between its faces (measured at the edge's middle).
outcome api_make_radius_fixed_width(double width, var_radius*& radius);
// The two distances of a flat (chamfer) cross section: left measured on the face left of
// the edge (the face of its forward coedge), right on the other; each constant along the
// chain when its start and end are equal (the only form offered).
outcome api_make_radius_rnd_chamfer(double left_start, double left_end, double right_start, double right_end,
                                    var_radius*& left, var_radius*& right);

// Cross section of a blend: form 0 a circular round, form 3 flat (a chamfer). Other forms
// are refused when set.
class var_cross_section {
public:
    enum {
        ROUND = 0,
        CHAMFER = 3
    };
    explicit var_cross_section(int form = ROUND, double a = 0, double b = 0) : form_(form), a_(a), b_(b) {}
    int form() const { return form_; }
    double first_value() const { return a_; }
    double second_value() const { return b_; }

private:
    int form_;
    double a_, b_;
};

// ---- Blend attributes (rolled back with the board; not saved).
class ATTRIB_BLEND : public ATTRIB_SYS {
public:
    ATTRIB_BLEND() = default;
    explicit ATTRIB_BLEND(ENTITY* owner) : ATTRIB_SYS(owner) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "blend"; }
    logical savable() const override { return 0; }
    static const gkr_type_info& blend_type_info();

protected:
    const gkr_type_info& type_info() const override { return blend_type_info(); }
};

// A blend of the two faces of an edge.
class ATTRIB_FFBLEND : public ATTRIB_BLEND {
public:
    ATTRIB_FFBLEND() = default;
    explicit ATTRIB_FFBLEND(ENTITY* owner) : ATTRIB_BLEND(owner) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "ffblend"; }
    static const gkr_type_info& ffblend_type_info();

protected:
    const gkr_type_info& type_info() const override { return ffblend_type_info(); }
};

class ATTRIB_CONST_ROUND : public ATTRIB_FFBLEND {
public:
    ATTRIB_CONST_ROUND(ENTITY* owner, double radius) : ATTRIB_FFBLEND(owner), radius_(radius) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "const_round"; }
    ENTITY* make_copy() const override { return new ATTRIB_CONST_ROUND(*this); }
    void roll_swap(ENTITY* other) override;
    double radius() const { return radius_; }
    static const gkr_type_info& const_round_type_info();

protected:
    const gkr_type_info& type_info() const override { return const_round_type_info(); }

private:
    double radius_;
};

class ATTRIB_CONST_CHAMFER : public ATTRIB_FFBLEND {
public:
    ATTRIB_CONST_CHAMFER(ENTITY* owner, double left, double right) : ATTRIB_FFBLEND(owner), left_(left), right_(right)
    {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "const_chamfer"; }
    ENTITY* make_copy() const override { return new ATTRIB_CONST_CHAMFER(*this); }
    void roll_swap(ENTITY* other) override;
    double left_range() const { return left_; }
    double right_range() const { return right_; }
    static const gkr_type_info& const_chamfer_type_info();

protected:
    const gkr_type_info& type_info() const override { return const_chamfer_type_info(); }

private:
    double left_, right_;
};

// Radius objects with a cross section along a chain (start and end at the chain's ends).
class ATTRIB_VAR_BLEND : public ATTRIB_FFBLEND {
public:
    ATTRIB_VAR_BLEND(ENTITY* owner, const var_radius& left, const var_radius* right, int form,
                     const position& chain_start, const position& chain_end);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "var_blend"; }
    ENTITY* make_copy() const override { return new ATTRIB_VAR_BLEND(*this); }
    void roll_swap(ENTITY* other) override;
    const var_radius& left_radius() const { return left_; }
    // The second radius object of a flat cross section (the first one again otherwise).
    const var_radius& right_radius() const { return right_; }
    int cross_section_form() const { return form_; }
    const position& chain_start() const { return start_; }
    const position& chain_end() const { return end_; }
    static const gkr_type_info& var_blend_type_info();

protected:
    const gkr_type_info& type_info() const override { return var_blend_type_info(); }

private:
    var_radius left_, right_;
    int form_;
    position start_, end_;
};

// A vertex where blends meet: bulge, setback, continuity and the vertex property;
// autoblend when the radii of its edges differ.
class ATTRIB_VBLEND : public ATTRIB_BLEND {
public:
    ATTRIB_VBLEND(ENTITY* owner, double bulge, int continuity, int property, bool autoblend)
        : ATTRIB_BLEND(owner), bulge_(bulge), continuity_(continuity), property_(property), auto_(autoblend)
    {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "vblend"; }
    ENTITY* make_copy() const override { return new ATTRIB_VBLEND(*this); }
    void roll_swap(ENTITY* other) override;
    double bulge() const { return bulge_; }
    int continuity() const { return continuity_; }
    int property() const { return property_; }
    bool autoblend() const { return auto_; }
    static const gkr_type_info& vblend_type_info();

protected:
    const gkr_type_info& type_info() const override { return vblend_type_info(); }

private:
    double bulge_;
    int continuity_, property_;
    bool auto_;
};

// ---- Setting blends. Every edge must belong to a body and have two faces; an edge's
// earlier blend attribute is replaced. Numbers must be finite and sizes above resabs.
// Setbacks, stop angles and setback differences must be 0 (others are not offered).
outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, double start_setback = 0, double end_setback = 0,
                             double start_stop_angle = 0, double end_stop_angle = 0, logical start_setback_diff_set = 1,
                             logical end_setback_diff_set = 1, double start_setback_diff = 0,
                             double end_setback_diff = 0, int blend_mode = 0);
outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range,
                               double start_setback = 0, double end_setback = 0, double start_stop_angle = 0,
                               double end_stop_angle = 0, logical start_setback_diff_set = 1,
                               logical end_setback_diff_set = 1, double start_setback_diff = 0,
                               double end_setback_diff = 0);
// Radius objects along a chain: the calibration curve (or, without one, the start and end
// edges) gives the chain's start and end. A null cross section is a round; a flat one
// (form 3) needs both radius objects, constant.
outcome api_set_abh_blends(const ENTITY_LIST& edges, var_radius* left, var_radius* right, var_cross_section* section,
                           curve* calibration, EDGE* start_edge, EDGE* end_edge, double start_setback = 0,
                           double end_setback = 0, double start_stop_angle = 0, double end_stop_angle = 0,
                           logical start_setback_diff_set = 1, logical end_setback_diff_set = 1,
                           double start_setback_diff = 0, double end_setback_diff = 0);
outcome api_set_vblend(VERTEX* vertex, double bulge, double setback, int continuity, int property);
outcome api_set_vblend_autoblend(VERTEX* vertex, double bulge, int continuity, int property);

// ---- Chains.
// The tangent-continuous chain through the edge: the edge first, then the chain forward
// from its end, then backward from its start. At a vertex the chain goes on only along the
// one other edge whose direction continues the current one.
outcome api_smooth_edge_seq(EDGE* edge, ENTITY_LIST& chain);
// One curve along a chain of edges (listed in any order, joined end to end), running from
// the chain's start edge to its end edge; the caller deletes the curve.
outcome api_smooth_edges_to_curve(const ENTITY_LIST& edges, curve*& chain_curve, EDGE*& start_edge, EDGE*& end_edge);

// ---- Making the blends.
// The edges carrying blend attributes connected to the edge through shared vertices (the
// edge first, then breadth first in the body's order). An edge without one gives none.
outcome api_blend_graph(EDGE* edge, ENTITY_LIST& graph);
// The blend faces of the graph as a new sheet body (the body's coordinates and transform);
// the body is not changed. With the option "annotations" on, each sheet face is annotated:
// BLEND_ANNO_EDGE or BLEND_ANNO_VERTEX (the blended edge or vertex), else BLEND_ANNO_ENTITY
// with the faces it rests on. Rounds and chamfers cannot be mixed in one graph. A blend the
// engine cannot make (a radius that does not fit) fails with GKR_GEOMETRY_FAILED.
outcome api_make_blend_sheet(const ENTITY_LIST& graph, BODY*& sheet);
// A wire body of the edges where the sheet meets the rest of the body (one wire per edge).
outcome api_make_blend_wire(BODY* sheet, BODY* body, BODY*& wire);
// The blended result in place of the body: faces, edges and vertices the blend trimmed keep
// their entities (split and merge told as booleans do), the sheet's faces become the body's
// blend faces with their attributes, the blended edges are lost. The wire and the sheet are
// consumed. The body must be as it was when the sheet was made.
outcome api_complete_blends(BODY* wire, BODY* sheet, BODY* body);

// ---- Annotations of the blend sheet (members hold ATTRIB_TAG tracking tags: the tag's
// origin is the entity it tracks, put on that entity; flags 0).
class BLEND_ANNO_EDGE : public ANNOTATION {
public:
    BLEND_ANNO_EDGE(ENTITY* edge_tag, ENTITY* face);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "blend_anno_edge"; }
    ENTITY* make_copy() const override { return new BLEND_ANNO_EDGE(*this); }
    static const gkr_type_info& blend_edge_type_info();

protected:
    const gkr_type_info& type_info() const override { return blend_edge_type_info(); }
};
class BLEND_ANNO_VERTEX : public ANNOTATION {
public:
    BLEND_ANNO_VERTEX(ENTITY* vertex_tag, ENTITY* face);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "blend_anno_vertex"; }
    ENTITY* make_copy() const override { return new BLEND_ANNO_VERTEX(*this); }
    static const gkr_type_info& blend_vertex_type_info();

protected:
    const gkr_type_info& type_info() const override { return blend_vertex_type_info(); }
};
// A sheet face made for no one edge or vertex: member 0 the face, then its supports.
class BLEND_ANNO_ENTITY : public ANNOTATION {
public:
    BLEND_ANNO_ENTITY(ENTITY* face, const std::vector<ENTITY*>& support_tags);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "blend_anno_entity"; }
    ENTITY* make_copy() const override { return new BLEND_ANNO_ENTITY(*this); }
    int num_blend_supports() const { return static_cast<int>(members_.size()) - 1; }
    ENTITY* blend_support(int i) const { return member(i + 1); }
    static const gkr_type_info& blend_entity_type_info();

protected:
    const gkr_type_info& type_info() const override { return blend_entity_type_info(); }
};
#pragma GCC visibility pop
