// Staged blending: blend attributes, blend graphs, the blend sheet computed by the
// engine's fillet and chamfer builders on a copy of the body, and the completion that
// puts the result in place of the body through the builders' history.
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Pnt2d.hxx>
#include <Message_ProgressRange.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <gkr/blend.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

// ---- attribute and annotation classes
const gkr_type_info& ATTRIB_BLEND::blend_type_info()
{
    static const gkr_type_info t{ATTRIB_BLEND_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "blend"};
    return t;
}
int ATTRIB_BLEND::identity(int level) const { return gkr_identity(type_info(), level); }
const gkr_type_info& ATTRIB_FFBLEND::ffblend_type_info()
{
    static const gkr_type_info t{ATTRIB_FFBLEND_TYPE, 4, &ATTRIB_BLEND::blend_type_info(), "ffblend"};
    return t;
}
int ATTRIB_FFBLEND::identity(int level) const { return gkr_identity(type_info(), level); }
const gkr_type_info& ATTRIB_CONST_ROUND::const_round_type_info()
{
    static const gkr_type_info t{ATTRIB_CONST_ROUND_TYPE, 5, &ATTRIB_FFBLEND::ffblend_type_info(), "const_round"};
    return t;
}
int ATTRIB_CONST_ROUND::identity(int level) const { return gkr_identity(type_info(), level); }
void ATTRIB_CONST_ROUND::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    std::swap(radius_, static_cast<ATTRIB_CONST_ROUND*>(other)->radius_);
}
const gkr_type_info& ATTRIB_CONST_CHAMFER::const_chamfer_type_info()
{
    static const gkr_type_info t{ATTRIB_CONST_CHAMFER_TYPE, 5, &ATTRIB_FFBLEND::ffblend_type_info(), "const_chamfer"};
    return t;
}
int ATTRIB_CONST_CHAMFER::identity(int level) const { return gkr_identity(type_info(), level); }
void ATTRIB_CONST_CHAMFER::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    auto* o = static_cast<ATTRIB_CONST_CHAMFER*>(other);
    std::swap(left_, o->left_);
    std::swap(right_, o->right_);
}
ATTRIB_VAR_BLEND::ATTRIB_VAR_BLEND(ENTITY* owner, const var_radius& left, const var_radius* right, int form,
                                   const position& chain_start, const position& chain_end)
    : ATTRIB_FFBLEND(owner), left_(left), right_(right ? *right : left), form_(form), start_(chain_start),
      end_(chain_end)
{}
const gkr_type_info& ATTRIB_VAR_BLEND::var_blend_type_info()
{
    static const gkr_type_info t{ATTRIB_VAR_BLEND_TYPE, 5, &ATTRIB_FFBLEND::ffblend_type_info(), "var_blend"};
    return t;
}
int ATTRIB_VAR_BLEND::identity(int level) const { return gkr_identity(type_info(), level); }
void ATTRIB_VAR_BLEND::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    auto* o = static_cast<ATTRIB_VAR_BLEND*>(other);
    std::swap(left_, o->left_);
    std::swap(right_, o->right_);
    std::swap(form_, o->form_);
    std::swap(start_, o->start_);
    std::swap(end_, o->end_);
}
const gkr_type_info& ATTRIB_VBLEND::vblend_type_info()
{
    static const gkr_type_info t{ATTRIB_VBLEND_TYPE, 4, &ATTRIB_BLEND::blend_type_info(), "vblend"};
    return t;
}
int ATTRIB_VBLEND::identity(int level) const { return gkr_identity(type_info(), level); }
void ATTRIB_VBLEND::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    auto* o = static_cast<ATTRIB_VBLEND*>(other);
    std::swap(bulge_, o->bulge_);
    std::swap(continuity_, o->continuity_);
    std::swap(property_, o->property_);
    std::swap(auto_, o->auto_);
}

BLEND_ANNO_EDGE::BLEND_ANNO_EDGE(ENTITY* edge_tag, ENTITY* face) { members_ = {edge_tag, face}; }
const gkr_type_info& BLEND_ANNO_EDGE::blend_edge_type_info()
{
    static const gkr_type_info t{BLEND_ANNO_EDGE_TYPE, 2, &ANNOTATION::annotation_type_info(), "blend_anno_edge"};
    return t;
}
int BLEND_ANNO_EDGE::identity(int level) const { return gkr_identity(type_info(), level); }
BLEND_ANNO_VERTEX::BLEND_ANNO_VERTEX(ENTITY* vertex_tag, ENTITY* face) { members_ = {vertex_tag, face}; }
const gkr_type_info& BLEND_ANNO_VERTEX::blend_vertex_type_info()
{
    static const gkr_type_info t{BLEND_ANNO_VERTEX_TYPE, 2, &ANNOTATION::annotation_type_info(), "blend_anno_vertex"};
    return t;
}
int BLEND_ANNO_VERTEX::identity(int level) const { return gkr_identity(type_info(), level); }
BLEND_ANNO_ENTITY::BLEND_ANNO_ENTITY(ENTITY* face, const std::vector<ENTITY*>& support_tags)
{
    members_ = {face};
    members_.insert(members_.end(), support_tags.begin(), support_tags.end());
}
const gkr_type_info& BLEND_ANNO_ENTITY::blend_entity_type_info()
{
    static const gkr_type_info t{BLEND_ANNO_ENTITY_TYPE, 2, &ANNOTATION::annotation_type_info(), "blend_anno_entity"};
    return t;
}
int BLEND_ANNO_ENTITY::identity(int level) const { return gkr_identity(type_info(), level); }

namespace {

// What a blend sheet was made from: the engine's result for the whole body, its history
// from the body's shapes, and the state of the body it was made for.
struct blend_result {
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    std::shared_ptr<const gkr_body_geom> source;
    BODY* body = nullptr;
};

constexpr int kBlendSheetType = 86;
// The sheet's record of its blend (working data: not saved, rolled back with the board).
class ATTRIB_BLEND_SHEET : public ATTRIB_SYS {
public:
    ATTRIB_BLEND_SHEET(ENTITY* owner, std::shared_ptr<const blend_result> r) : ATTRIB_SYS(owner), data(std::move(r)) {}
    int identity(int level = 0) const override { return gkr_identity(type_info(), level); }
    const char* type_name() const override { return "blend_sheet"; }
    ENTITY* make_copy() const override { return new ATTRIB_BLEND_SHEET(*this); }
    logical savable() const override { return 0; }
    void roll_swap(ENTITY* other) override
    {
        ATTRIB::roll_swap(other);
        auto* o = static_cast<ATTRIB_BLEND_SHEET*>(other);
        std::swap(data, o->data);
        std::swap(wire, o->wire);
    }
    void set_wire(BODY* w)
    {
        backup();
        wire = w;
    }
    static const gkr_type_info& sheet_type_info()
    {
        static const gkr_type_info t{kBlendSheetType, 3, &ATTRIB_SYS::sys_type_info(), "blend_sheet"};
        return t;
    }
    std::shared_ptr<const blend_result> data;
    BODY* wire = nullptr;

protected:
    const gkr_type_info& type_info() const override { return sheet_type_info(); }
};

ATTRIB_BLEND_SHEET* sheet_record(BODY* sheet)
{
    return static_cast<ATTRIB_BLEND_SHEET*>(find_attrib(sheet, ATTRIB_SYS_TYPE, kBlendSheetType));
}

bool live(const ENTITY* e) { return e && !e->is_deleted(); }

// An edge of a body's solid: two faces meet at it.
outcome check_blend_edge(ENTITY* e)
{
    if (!e)
        return outcome(GKR_NULL_ARGUMENT);
    auto* edge = gkr_cast<EDGE>(e);
    if (!edge)
        return outcome(GKR_WRONG_TYPE);
    if (edge->is_deleted() || !edge->body() || gkr_shape(edge).IsNull())
        return outcome(GKR_NOT_IN_BODY);
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    if (!f1 || !f2 || f1 == f2 || !edge->geometry())
        return outcome(GKR_BAD_ARGUMENT);
    return outcome();
}
outcome check_edges(const ENTITY_LIST& edges)
{
    if (edges.iteration_count() == 0)
        return outcome(GKR_NULL_ARGUMENT);
    BODY* body = nullptr;
    for (int i = 0; i < edges.count(); ++i) {
        ENTITY* e = edges[i];
        if (!e)
            continue;
        if (outcome r = check_blend_edge(e); !r.ok())
            return r;
        BODY* b = static_cast<EDGE*>(e)->body();
        if (body && b != body)
            return outcome(GKR_BAD_ARGUMENT);
        body = b;
    }
    return outcome();
}
bool size_ok(double v) { return gkr_finite(v) && v > resabs; }
// Setbacks, stop angles and setback differences are not offered: all must be 0.
outcome check_no_setbacks(double a, double b, double c, double d, double e, double f)
{
    if (!gkr_all_finite(a, b, c, d, e, f))
        return outcome(GKR_BAD_ARGUMENT);
    if (a != 0 || b != 0 || c != 0 || d != 0 || e != 0 || f != 0)
        return outcome(GKR_NOT_SUPPORTED);
    return outcome();
}
void drop_edge_blends(EDGE* e)
{
    for (ATTRIB* a = find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE); a;) {
        ATTRIB* next = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE);
        a->lose();
        a = next;
    }
}
ATTRIB_FFBLEND* edge_blend(const EDGE* e)
{
    return static_cast<ATTRIB_FFBLEND*>(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE));
}

// The face left of an edge: the face of its forward coedge (a face's loops run with the
// face on their left seen from outside).
FACE* left_face(EDGE* e)
{
    COEDGE* c = e->coedge();
    for (COEDGE* k = c; k; k = k->partner()) {
        if (k->sense() == FORWARD && k->loop())
            return k->loop()->face();
        if (k->partner() == c)
            break;
    }
    return nullptr;
}

// Outward normal of a face near a point.
bool face_normal(FACE* f, const position& p, unit_vector& n)
{
    if (!f || !f->geometry())
        return false;
    position foot;
    f->geometry()->equation().point_perp(p, foot, &n);
    if (f->sense() == REVERSED)
        n = -n;
    return true;
}

// Unit tangent of an edge at one of its vertices, pointing into the edge.
bool tangent_into(EDGE* e, VERTEX* v, vector& dir)
{
    CURVE* c = e->geometry();
    if (!c)
        return false;
    const bool at_start = e->start() == v;
    const double t = at_start ? e->start_param() : e->end_param();
    vector d = c->equation().eval_direction(t);
    if (d.len() < resabs)
        return false;
    dir = normalise(at_start ? d : -d);
    return true;
}

// The chain's far vertex of an edge seen from one of its vertices.
VERTEX* other_end(EDGE* e, VERTEX* v) { return e->start() == v ? e->end() : e->start(); }

// The next edge of a tangent chain leaving `from` at vertex v: the only other edge there
// whose direction continues the chain's.
EDGE* tangent_successor(EDGE* from, VERTEX* v)
{
    vector in;
    if (!v || !tangent_into(from, v, in))
        return nullptr;
    ENTITY_LIST around;
    api_q_edges_around_vertex(v, around);
    EDGE* found = nullptr;
    int n = 0;
    for (ENTITY* x = around.first(); x; x = around.next()) {
        auto* e = static_cast<EDGE*>(x);
        if (e == from || e->start() == e->end())
            continue;
        vector out;
        if (!tangent_into(e, v, out))
            continue;
        if ((in % out) < -1 + 1e-6)
            found = e, ++n;
    }
    return n == 1 ? found : nullptr;
}

// The edges of a list in chain order (ends joined), and whether they make one chain.
bool order_chain(const ENTITY_LIST& edges, std::vector<EDGE*>& chain, std::vector<bool>& reversed)
{
    std::vector<EDGE*> rest;
    for (int i = 0; i < edges.count(); ++i)
        if (auto* e = gkr_cast<EDGE>(edges[i]))
            rest.push_back(e);
    if (rest.empty())
        return false;
    auto count_at = [&](VERTEX* v) {
        int n = 0;
        for (EDGE* e : rest)
            n += (e->start() == v) + (e->end() == v);
        return n;
    };
    // Start at a free end when there is one (an open chain), else anywhere.
    EDGE* first = rest[0];
    bool first_rev = false;
    for (EDGE* e : rest) {
        if (count_at(e->start()) == 1) {
            first = e, first_rev = false;
            break;
        }
        if (count_at(e->end()) == 1) {
            first = e, first_rev = true;
            break;
        }
    }
    chain = {first};
    reversed = {first_rev};
    rest.erase(std::find(rest.begin(), rest.end(), first));
    VERTEX* at = first_rev ? first->start() : first->end();
    while (!rest.empty()) {
        auto it = std::find_if(rest.begin(), rest.end(), [&](EDGE* e) { return e->start() == at || e->end() == at; });
        if (it == rest.end())
            return false;
        EDGE* e = *it;
        const bool rev = e->end() == at;
        chain.push_back(e);
        reversed.push_back(rev);
        at = rev ? e->start() : e->end();
        rest.erase(it);
    }
    return true;
}

// A user break asked for through the progress poll.
bool break_asked() { return gkr_progress_range().UserBreak() || gkr_interrupted(); }

// The tracking tag the annotations hold for an entity (one per entity and operation).
ENTITY* tracking_tag(ENTITY* e, std::map<ENTITY*, ENTITY*>& made)
{
    auto it = made.find(e);
    if (it != made.end())
        return it->second;
    auto* t = new ATTRIB_TAG(e, e, 0);
    made[e] = t;
    return t;
}

} // namespace

// ---- radius objects
outcome api_make_radius_two_ends(double start_radius, double end_radius, var_radius*& radius)
{
    radius = nullptr;
    if (!size_ok(start_radius) || !size_ok(end_radius))
        return outcome(GKR_BAD_ARGUMENT);
    radius = new var_radius(var_radius::TWO_ENDS, start_radius, end_radius);
    return outcome();
}
var_radius::var_radius(form_type f, std::vector<double> params, std::vector<position> positions,
                       std::vector<double> radii)
    : form_(f), start_(radii.empty() ? 0 : radii.front()), end_(radii.empty() ? 0 : radii.back()),
      params_(std::move(params)), positions_(std::move(positions)), radii_(std::move(radii))
{}
double var_radius::largest_value() const
{
    double m = std::max(start_, end_);
    for (double r : radii_)
        m = std::max(m, r);
    return m;
}

namespace {
// Points of a law: 2 to the most taken, each radius a size.
bool law_radii_ok(int n, const double* radii)
{
    if (n < 2 || n > var_radius_max_points || !radii)
        return false;
    for (int i = 0; i < n; ++i)
        if (!size_ok(radii[i]))
            return false;
    return true;
}
// Parameters from 0 to 1, each clearly past the one before.
constexpr double law_param_gap = 1e-6;
bool law_params_ok(const std::vector<double>& u)
{
    if (u.size() < 2 || std::fabs(u.front()) > 1e-9 || std::fabs(u.back() - 1) > 1e-9)
        return false;
    for (size_t i = 0; i < u.size(); ++i)
        if (!gkr_finite(u[i]) || (i > 0 && !(u[i] - u[i - 1] > law_param_gap)))
            return false;
    return true;
}
} // namespace

outcome api_make_radius_param_rads(int n, const double* params, const double* radii, var_radius*& radius)
{
    radius = nullptr;
    if (!law_radii_ok(n, radii) || !params)
        return outcome(GKR_BAD_ARGUMENT);
    std::vector<double> u(params, params + n);
    if (!law_params_ok(u))
        return outcome(GKR_BAD_ARGUMENT);
    u.front() = 0;
    u.back() = 1;
    radius = new var_radius(var_radius::PARAM_RADS, std::move(u), {}, std::vector<double>(radii, radii + n));
    return outcome();
}
outcome api_make_radius_param_rads_tan(int n, const double* params, const double* radii, double start_slope,
                                       double end_slope, var_radius*& radius)
{
    radius = nullptr;
    if (!gkr_finite(start_slope) || !gkr_finite(end_slope))
        return outcome(GKR_BAD_ARGUMENT);
    if (outcome r = api_make_radius_param_rads(n, params, radii, radius); !r.ok())
        return r;
    // The engine's law interpolates the points alone: only a flat law meets 0 end slopes.
    const bool flat = std::all_of(radii, radii + n, [&](double v) { return v == radii[0]; });
    if (start_slope != 0 || end_slope != 0 || !flat) {
        delete radius;
        radius = nullptr;
        return outcome(GKR_NOT_SUPPORTED);
    }
    return outcome();
}
outcome api_make_radius_pos_rads(int n, const position* positions, const double* radii, var_radius*& radius)
{
    radius = nullptr;
    if (!law_radii_ok(n, radii) || !positions)
        return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!gkr_all_finite(positions[i]))
            return outcome(GKR_BAD_ARGUMENT);
    radius = new var_radius(var_radius::POS_RADS, {}, std::vector<position>(positions, positions + n),
                            std::vector<double>(radii, radii + n));
    return outcome();
}
outcome api_make_radius_fixed_width(double width, var_radius*& radius)
{
    radius = nullptr;
    if (!size_ok(width))
        return outcome(GKR_BAD_ARGUMENT);
    radius = new var_radius(var_radius::FIXED_WIDTH, width, width);
    return outcome();
}
outcome api_make_radius_rnd_chamfer(double left_start, double left_end, double right_start, double right_end,
                                    var_radius*& left, var_radius*& right)
{
    left = right = nullptr;
    if (!size_ok(left_start) || !size_ok(left_end) || !size_ok(right_start) || !size_ok(right_end))
        return outcome(GKR_BAD_ARGUMENT);
    // The engine's chamfer keeps its distances along a contour.
    if (left_start != left_end || right_start != right_end)
        return outcome(GKR_NOT_SUPPORTED);
    left = new var_radius(var_radius::CONSTANT, left_start, left_end);
    right = new var_radius(var_radius::CONSTANT, right_start, right_end);
    return outcome();
}

// ---- setting blends
outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, double start_setback, double end_setback,
                             double start_stop_angle, double end_stop_angle, logical, logical,
                             double start_setback_diff, double end_setback_diff, int)
{
    if (outcome r = check_edges(edges); !r.ok())
        return r;
    if (!size_ok(radius))
        return outcome(GKR_BAD_ARGUMENT);
    if (outcome r = check_no_setbacks(start_setback, end_setback, start_stop_angle, end_stop_angle, start_setback_diff,
                                      end_setback_diff);
        !r.ok())
        return r;
    return gkr_api_block([&]() -> outcome {
        for (int i = 0; i < edges.count(); ++i)
            if (auto* e = gkr_cast<EDGE>(edges[i])) {
                drop_edge_blends(e);
                new ATTRIB_CONST_ROUND(e, radius);
            }
        return outcome();
    });
}

outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range, double start_setback,
                               double end_setback, double start_stop_angle, double end_stop_angle, logical, logical,
                               double start_setback_diff, double end_setback_diff)
{
    if (outcome r = check_edges(edges); !r.ok())
        return r;
    if (!size_ok(left_range) || !size_ok(right_range))
        return outcome(GKR_BAD_ARGUMENT);
    if (outcome r = check_no_setbacks(start_setback, end_setback, start_stop_angle, end_stop_angle, start_setback_diff,
                                      end_setback_diff);
        !r.ok())
        return r;
    return gkr_api_block([&]() -> outcome {
        for (int i = 0; i < edges.count(); ++i)
            if (auto* e = gkr_cast<EDGE>(edges[i])) {
                drop_edge_blends(e);
                new ATTRIB_CONST_CHAMFER(e, left_range, right_range);
            }
        return outcome();
    });
}

namespace {
// The radii at positions as radii at relative parameters of the chain (its length from
// the start): each position must lie on the chain, in order from its start to its end.
outcome positions_along_chain(const ENTITY_LIST& edges, const position& start, const var_radius& in, var_radius& out)
{
    std::vector<EDGE*> chain;
    std::vector<bool> rev;
    if (!order_chain(edges, chain, rev))
        return outcome(GKR_BAD_ARGUMENT);
    const position first = rev.front() ? chain.front()->end_pos() : chain.front()->start_pos();
    if ((first - start).len() > 10 * resabs) {
        std::reverse(chain.begin(), chain.end());
        std::reverse(rev.begin(), rev.end());
        rev.flip();
    }
    std::vector<double> lengths;
    double total = 0;
    for (EDGE* e : chain) {
        if (!e->geometry())
            return outcome(GKR_BAD_ARGUMENT);
        lengths.push_back(e->length());
        total += lengths.back();
    }
    if (!(total > resabs) || !gkr_finite(total))
        return outcome(GKR_BAD_ARGUMENT);
    std::vector<double> u;
    for (const position& p : in.positions()) {
        double best = -1, along = 0, before = 0;
        for (size_t i = 0; i < chain.size(); ++i) {
            const curve& c = chain[i]->geometry()->equation();
            const double t0 = chain[i]->start_param(), t1 = chain[i]->end_param();
            position foot;
            double t = t0;
            c.point_perp(p, foot, &t);
            t = std::clamp(t, std::min(t0, t1), std::max(t0, t1));
            foot = c.eval_position(t);
            const double d = (foot - p).len();
            if (best < 0 || d < best) {
                best = d;
                along = before + (rev[i] ? c.length(t, t1) : c.length(t0, t));
            }
            before += lengths[i];
        }
        if (!(best >= 0) || best > 10 * resabs)
            return outcome(GKR_BAD_ARGUMENT);
        u.push_back(along / total);
    }
    if (!law_params_ok(u))
        return outcome(GKR_BAD_ARGUMENT);
    u.front() = 0;
    u.back() = 1;
    out = var_radius(var_radius::PARAM_RADS, std::move(u), {}, in.radii());
    return outcome();
}
} // namespace

outcome api_set_abh_blends(const ENTITY_LIST& edges, var_radius* left, var_radius* right, var_cross_section* section,
                           curve* calibration, EDGE* start_edge, EDGE* end_edge, double start_setback,
                           double end_setback, double start_stop_angle, double end_stop_angle, logical, logical,
                           double start_setback_diff, double end_setback_diff)
{
    if (outcome r = check_edges(edges); !r.ok())
        return r;
    if (!left)
        return outcome(GKR_NULL_ARGUMENT);
    if (outcome r = check_no_setbacks(start_setback, end_setback, start_stop_angle, end_stop_angle, start_setback_diff,
                                      end_setback_diff);
        !r.ok())
        return r;
    const int form = section ? section->form() : var_cross_section::ROUND;
    if (form != var_cross_section::ROUND && form != var_cross_section::CHAMFER)
        return outcome(GKR_NOT_SUPPORTED);
    if (form == var_cross_section::CHAMFER &&
        (!right || left->form() != var_radius::CONSTANT || right->form() != var_radius::CONSTANT))
        return outcome(GKR_NOT_SUPPORTED);
    if (form == var_cross_section::ROUND && (right || left->form() == var_radius::CONSTANT))
        return outcome(GKR_NOT_SUPPORTED);
    for (const var_radius* r : {left, right})
        if (r && (!size_ok(r->start_value()) || !size_ok(r->end_value())))
            return outcome(GKR_BAD_ARGUMENT);
    if (left->form() == var_radius::PARAM_RADS && !law_params_ok(left->params()))
        return outcome(GKR_BAD_ARGUMENT);
    // The chain's ends: the calibration curve's, else the ends of the edges joined in order.
    position s, e;
    if (calibration) {
        const interval range = calibration->param_range();
        if (!range.finite())
            return outcome(GKR_BAD_ARGUMENT);
        s = calibration->eval_position(range.start_pt());
        e = calibration->eval_position(range.end_pt());
    } else {
        std::vector<EDGE*> chain;
        std::vector<bool> rev;
        if (!order_chain(edges, chain, rev))
            return outcome(GKR_BAD_ARGUMENT);
        s = rev.front() ? chain.front()->end_pos() : chain.front()->start_pos();
        e = rev.back() ? chain.back()->start_pos() : chain.back()->end_pos();
        if (start_edge && chain.back() == start_edge && chain.front() != start_edge)
            std::swap(s, e);
    }
    (void)end_edge;
    if (!gkr_all_finite(s, e))
        return outcome(GKR_BAD_ARGUMENT);
    var_radius law = *left;
    if (left->form() == var_radius::POS_RADS) {
        // The positions run from the chain's start: the first one names it.
        if (!calibration && (left->positions().front() - e).len() < (left->positions().front() - s).len())
            std::swap(s, e);
        if (outcome r = positions_along_chain(edges, s, *left, law); !r.ok())
            return r;
    }
    return gkr_api_block([&]() -> outcome {
        for (int i = 0; i < edges.count(); ++i)
            if (auto* edge = gkr_cast<EDGE>(edges[i])) {
                drop_edge_blends(edge);
                new ATTRIB_VAR_BLEND(edge, law, right, form, s, e);
            }
        return outcome();
    });
}

namespace {
outcome set_vertex_blend(VERTEX* v, double bulge, int continuity, int property, bool autoblend)
{
    if (!v)
        return outcome(GKR_NULL_ARGUMENT);
    if (v->is_deleted() || !v->body())
        return outcome(GKR_NOT_IN_BODY);
    if (!gkr_finite(bulge) || bulge <= 0)
        return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        for (ATTRIB* a = find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE); a;) {
            ATTRIB* next = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE);
            a->lose();
            a = next;
        }
        new ATTRIB_VBLEND(v, bulge, continuity, property, autoblend);
        return outcome();
    });
}
} // namespace

outcome api_set_vblend(VERTEX* vertex, double bulge, double setback, int continuity, int property)
{
    if (!gkr_finite(setback))
        return outcome(GKR_BAD_ARGUMENT);
    if (setback != 0)
        return outcome(GKR_NOT_SUPPORTED);
    return set_vertex_blend(vertex, bulge, continuity, property, false);
}
outcome api_set_vblend_autoblend(VERTEX* vertex, double bulge, int continuity, int property)
{
    return set_vertex_blend(vertex, bulge, continuity, property, true);
}

// ---- chains
outcome api_smooth_edge_seq(EDGE* edge, ENTITY_LIST& chain)
{
    if (!edge)
        return outcome(GKR_NULL_ARGUMENT);
    if (!live(edge) || !edge->body())
        return outcome(GKR_NOT_IN_BODY);
    chain.add(edge);
    if (edge->start() == edge->end())
        return outcome();
    // Forward from the end, then backward from the start; a closed chain stops where it began.
    for (VERTEX* from : {edge->end(), edge->start()}) {
        EDGE* cur = edge;
        VERTEX* v = from;
        while (EDGE* next = tangent_successor(cur, v)) {
            if (chain.lookup(next) >= 0)
                break;
            chain.add(next);
            v = other_end(next, v);
            cur = next;
        }
    }
    return outcome();
}

outcome api_smooth_edges_to_curve(const ENTITY_LIST& edges, curve*& chain_curve, EDGE*& start_edge, EDGE*& end_edge)
{
    chain_curve = nullptr;
    start_edge = end_edge = nullptr;
    std::vector<EDGE*> chain;
    std::vector<bool> rev;
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] && (!gkr_cast<EDGE>(edges[i]) || !static_cast<EDGE*>(edges[i])->body() || !live(edges[i])))
            return outcome(GKR_WRONG_TYPE);
    if (!order_chain(edges, chain, rev))
        return outcome(edges.iteration_count() ? GKR_BAD_ARGUMENT : GKR_NULL_ARGUMENT);
    Handle(Geom_BSplineCurve) joined;
    int e = gkr_guard([&] {
        GeomConvert_CompCurveToBSplineCurve join;
        for (size_t i = 0; i < chain.size(); ++i) {
            double a = 0, b = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(gkr_shape(chain[i])), a, b);
            if (c.IsNull())
                return;
            Handle(Geom_BSplineCurve) piece =
                GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, std::min(a, b), std::max(a, b)));
            // An edge runs along its curve; one joined at its end runs against the chain.
            if (rev[i])
                piece->Reverse();
            if (!join.Add(piece, 10 * resabs, Standard_True))
                return;
        }
        joined = join.BSplineCurve();
    });
    if (e)
        return outcome(e);
    if (joined.IsNull())
        return outcome(GKR_BAD_ARGUMENT);
    chain_curve = gkr_curve_from(joined.get());
    if (!chain_curve)
        return outcome(GKR_GEOMETRY_FAILED);
    start_edge = chain.front();
    end_edge = chain.back();
    return outcome();
}

// ---- the blend graph
outcome api_blend_graph(EDGE* edge, ENTITY_LIST& graph)
{
    if (!edge)
        return outcome(GKR_NULL_ARGUMENT);
    if (!live(edge) || !edge->body())
        return outcome(GKR_NOT_IN_BODY);
    if (!edge_blend(edge))
        return outcome();
    std::vector<EDGE*> queue{edge};
    graph.add(edge);
    for (size_t i = 0; i < queue.size(); ++i)
        for (VERTEX* v : {queue[i]->start(), queue[i]->end()}) {
            if (!v)
                continue;
            ENTITY_LIST around;
            api_q_edges_around_vertex(v, around);
            for (ENTITY* x = around.first(); x; x = around.next())
                if (edge_blend(static_cast<EDGE*>(x)) && graph.lookup(x) < 0) {
                    graph.add(x);
                    queue.push_back(static_cast<EDGE*>(x));
                }
        }
    return outcome();
}

// ---- the blend sheet
namespace {
outcome make_blend_sheet(const ENTITY_LIST& graph, BODY*& sheet)
{
    sheet = nullptr;
    if (outcome r = check_edges(graph); !r.ok())
        return r;
    std::vector<EDGE*> edges;
    for (int i = 0; i < graph.count(); ++i)
        if (auto* e = gkr_cast<EDGE>(graph[i]))
            edges.push_back(e);
    BODY* body = edges.front()->body();
    bool rounds = false, chamfers = false;
    // A size beyond the body's extent can never fit (and sends the engine far afield).
    const box extent = body->bound_unguarded();
    const double reach = (extent.high() - extent.low()).len();
    for (EDGE* e : edges) {
        ATTRIB_FFBLEND* a = edge_blend(e);
        if (!a)
            return outcome(GKR_BAD_ARGUMENT);
        double size = 0;
        if (auto* r = dynamic_cast<ATTRIB_CONST_ROUND*>(a))
            rounds = true, size = r->radius();
        else if (auto* c = dynamic_cast<ATTRIB_CONST_CHAMFER*>(a))
            chamfers = true, size = std::max(c->left_range(), c->right_range());
        else if (auto* v = dynamic_cast<ATTRIB_VAR_BLEND*>(a)) {
            (v->cross_section_form() == var_cross_section::CHAMFER ? chamfers : rounds) = true;
            size = std::max(v->left_radius().largest_value(), v->right_radius().largest_value());
        }
        if (!(size < reach))
            return outcome(GKR_GEOMETRY_FAILED);
    }
    if (rounds && chamfers)
        return outcome(GKR_NOT_SUPPORTED);
    if (break_asked())
        return outcome(GKR_INTERRUPT);

    const TopoDS_Shape root = gkr_body_root(body);
    // Radii and the left faces are read from the entities before the engine runs.
    struct edge_input {
        double r1 = 0, r2 = 0; // round: radius at the chain's start and end; chamfer: left, right
        bool two_ends = false;
        // A radius law along the chain: (relative parameter, radius) from the chain's start.
        std::vector<std::pair<double, double>> law;
        position chain_start, chain_end;
        TopoDS_Shape left;
    };
    std::vector<edge_input> in(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        ATTRIB_FFBLEND* a = edge_blend(edges[i]);
        edge_input& x = in[i];
        if (auto* r = dynamic_cast<ATTRIB_CONST_ROUND*>(a))
            x.r1 = x.r2 = r->radius();
        else if (auto* c = dynamic_cast<ATTRIB_CONST_CHAMFER*>(a))
            x.r1 = c->left_range(), x.r2 = c->right_range();
        else if (auto* v = dynamic_cast<ATTRIB_VAR_BLEND*>(a)) {
            x.chain_start = v->chain_start();
            x.chain_end = v->chain_end();
            if (v->cross_section_form() == var_cross_section::CHAMFER) {
                x.r1 = v->left_radius().start_value();
                x.r2 = v->right_radius().start_value();
            } else if (v->left_radius().form() == var_radius::PARAM_RADS) {
                const var_radius& r = v->left_radius();
                for (size_t k = 0; k < r.params().size(); ++k)
                    x.law.emplace_back(r.params()[k], r.radii()[k]);
            } else if (v->left_radius().form() == var_radius::TWO_ENDS) {
                x.r1 = v->left_radius().start_value();
                x.r2 = v->left_radius().end_value();
                x.two_ends = true;
            } else {
                // Fixed width: the round whose contact lines are that far apart, from the
                // angle between the faces at the edge's middle.
                FACE *f1 = nullptr, *f2 = nullptr;
                edge_manifold_faces(edges[i], f1, f2);
                const position m = edges[i]->mid_pos();
                unit_vector n1, n2;
                if (!face_normal(f1, m, n1) || !face_normal(f2, m, n2))
                    return outcome(GKR_GEOMETRY_FAILED);
                const double turn = std::acos(std::clamp(n1 % n2, -1.0, 1.0));
                if (turn < 1e-6)
                    return outcome(GKR_GEOMETRY_FAILED);
                x.r1 = x.r2 = v->left_radius().start_value() / (2 * std::sin(turn / 2));
            }
        }
        if (chamfers) {
            FACE* lf = left_face(edges[i]);
            if (!lf)
                return outcome(GKR_BAD_ARGUMENT);
            x.left = gkr_shape(lf);
        }
    }

    auto res = std::make_shared<blend_result>();
    res->body = body;
    res->source = body->geom();
    // New faces of the result, and which body edge or vertex each was made from.
    std::vector<TopoDS_Shape> new_faces;
    std::vector<std::pair<EDGE*, TopTools_ListOfShape>> from_edges;
    std::vector<std::pair<VERTEX*, TopTools_ListOfShape>> from_vertices;
    bool failed = false;
    // A radius law on a chain the engine does not take as one contour.
    bool law_refused = false;
    TopoDS_Shape copy;
    int err = gkr_guard([&] {
        // The engine works on a copy sharing the geometry, so the body's shapes stay as
        // they are; the copy's images lead from the body's shapes to the result.
        BRepBuilderAPI_Copy copier(root, Standard_False, Standard_False);
        copy = copier.Shape();
        auto image = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
            const TopTools_ListOfShape& l = copier.Modified(s);
            return l.IsEmpty() ? s : l.First();
        };
        std::unique_ptr<BRepFilletAPI_LocalOperation> op;
        if (chamfers) {
            auto mc = std::make_unique<BRepFilletAPI_MakeChamfer>(copy);
            for (size_t i = 0; i < edges.size(); ++i) {
                const TopoDS_Edge ce = TopoDS::Edge(image(gkr_shape(edges[i])));
                if (mc->Contour(ce) == 0)
                    mc->Add(in[i].r1, in[i].r2, ce, TopoDS::Face(image(in[i].left)));
            }
            op = std::move(mc);
        } else {
            auto mf = std::make_unique<BRepFilletAPI_MakeFillet>(copy);
            for (size_t i = 0; i < edges.size(); ++i) {
                const TopoDS_Edge ce = TopoDS::Edge(image(gkr_shape(edges[i])));
                const edge_input& x = in[i];
                if (int ic = mf->Contour(ce)) {
                    if (!x.two_ends && x.law.empty())
                        mf->SetRadius(x.r1, ic, ce);
                    continue;
                }
                if (!x.law.empty()) {
                    // The law runs along the engine's contour, which must be the chain the
                    // law was set on, started from either end.
                    const auto add_law = [&](bool flip) {
                        TColgp_Array1OfPnt2d points(1, static_cast<int>(x.law.size()));
                        for (size_t k = 0; k < x.law.size(); ++k) {
                            const auto& [u, r] = flip ? x.law[x.law.size() - 1 - k] : x.law[k];
                            points.SetValue(static_cast<int>(k) + 1, gp_Pnt2d(flip ? 1 - u : u, r));
                        }
                        mf->Add(points, ce);
                    };
                    add_law(false);
                    const int ic = mf->Contour(ce);
                    int on_chain = 0;
                    for (size_t k = 0; k < edges.size(); ++k)
                        on_chain += in[k].law == x.law && (in[k].chain_start - x.chain_start).len() < resabs &&
                                    (in[k].chain_end - x.chain_end).len() < resabs;
                    if (ic == 0 || mf->NbEdges(ic) != on_chain) {
                        law_refused = true;
                        return;
                    }
                    const gp_Pnt first = BRep_Tool::Pnt(mf->FirstVertex(ic));
                    const position p(first.X(), first.Y(), first.Z());
                    if ((p - x.chain_end).len() < (p - x.chain_start).len()) {
                        mf->Remove(ce);
                        add_law(true);
                    }
                    continue;
                }
                if (!x.two_ends) {
                    mf->Add(x.r1, ce);
                    continue;
                }
                // The engine runs its contour from a vertex of its choosing: the radius
                // must grow from the chain's start.
                mf->Add(x.r1, x.r2, ce);
                const int ic = mf->Contour(ce);
                const gp_Pnt first = BRep_Tool::Pnt(mf->FirstVertex(ic));
                const position p(first.X(), first.Y(), first.Z());
                if ((p - x.chain_end).len() < (p - x.chain_start).len()) {
                    mf->Remove(ce);
                    mf->Add(x.r2, x.r1, ce);
                }
            }
            op = std::move(mf);
        }
        op->Build(gkr_progress_range());
        if (!op->IsDone()) {
            failed = true;
            return;
        }
        res->result = op->Shape();
        TopTools_IndexedMapOfShape result_faces, result_edges, result_vertices, kept;
        TopExp::MapShapes(res->result, TopAbs_FACE, result_faces);
        TopExp::MapShapes(res->result, TopAbs_EDGE, result_edges);
        TopExp::MapShapes(res->result, TopAbs_VERTEX, result_vertices);
        // The history from the body's own shapes to the result.
        res->history = new BRepTools_History;
        for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
            const TopTools_IndexedMapOfShape& in_result = t == TopAbs_FACE   ? result_faces
                                                          : t == TopAbs_EDGE ? result_edges
                                                                             : result_vertices;
            TopTools_IndexedMapOfShape olds;
            TopExp::MapShapes(root, t, olds);
            for (int i = 1; i <= olds.Extent(); ++i) {
                const TopoDS_Shape c = image(olds(i));
                if (in_result.Contains(c)) {
                    res->history->AddModified(olds(i), c);
                    if (t == TopAbs_FACE)
                        kept.Add(c);
                    continue;
                }
                // The engine hands back one list it refills: take what it holds at once.
                const TopTools_ListOfShape mods = op->Modified(c);
                bool any = false;
                for (const TopoDS_Shape& m : mods)
                    if (in_result.Contains(m)) {
                        res->history->AddModified(olds(i), m);
                        any = true;
                        if (t == TopAbs_FACE)
                            kept.Add(m);
                    }
                if (!any)
                    res->history->Remove(olds(i));
            }
        }
        for (int i = 1; i <= result_faces.Extent(); ++i)
            if (!kept.Contains(result_faces(i)))
                new_faces.push_back(result_faces(i));
        std::vector<VERTEX*> vertices;
        for (EDGE* e : edges) {
            const TopTools_ListOfShape gen = op->Generated(image(gkr_shape(e)));
            from_edges.push_back({e, gen});
            for (VERTEX* v : {e->start(), e->end()})
                if (v && std::find(vertices.begin(), vertices.end(), v) == vertices.end())
                    vertices.push_back(v);
        }
        for (VERTEX* v : vertices) {
            const TopTools_ListOfShape gen = op->Generated(image(gkr_shape(v)));
            if (!gen.IsEmpty())
                from_vertices.push_back({v, gen});
        }
        // The result must still be the solid it was, of faces the engine could check.
        TopTools_IndexedMapOfShape solids_before, solids_after;
        TopExp::MapShapes(copy, TopAbs_SOLID, solids_before);
        TopExp::MapShapes(res->result, TopAbs_SOLID, solids_after);
        if (solids_before.Extent() != solids_after.Extent() || new_faces.empty())
            failed = true;
    });
    if (gkr_interrupted())
        return outcome(GKR_INTERRUPT);
    if (err)
        return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
    if (law_refused)
        return outcome(GKR_NOT_SUPPORTED);
    if (failed)
        return outcome(GKR_GEOMETRY_FAILED);
    // Faces the engine passed on from the copy unchanged need no check.
    if (int c = gkr_check_new_faces(res->result, {copy}))
        return outcome(c == GKR_INVALID_RESULT ? GKR_GEOMETRY_FAILED : c);
    // Only faces the engine made or trimmed can hold what it computed.
    TopoDS_Compound changed;
    if (int e = gkr_guard([&] {
            TopTools_IndexedMapOfShape before;
            TopExp::MapShapes(copy, TopAbs_FACE, before);
            BRep_Builder bb;
            bb.MakeCompound(changed);
            for (TopExp_Explorer ex(res->result, TopAbs_FACE); ex.More(); ex.Next())
                if (!before.Contains(ex.Current()))
                    bb.Add(changed, ex.Current());
        }))
        return outcome(e);
    if (int c = gkr_check_finite(changed))
        return outcome(c);

    return gkr_api_block([&]() -> outcome {
        TopoDS_Shell shell;
        int e = gkr_guard([&] {
            BRep_Builder bb;
            bb.MakeShell(shell);
            for (const TopoDS_Shape& f : new_faces)
                bb.Add(shell, f);
        });
        if (e)
            return outcome(e);
        sheet = gkr_make_body(shell);
        if (!sheet)
            return outcome(GKR_GEOMETRY_FAILED);
        sheet->gkr_set_transf(body->transform());
        new ATTRIB_BLEND_SHEET(sheet, res);
        option_header* annotations = find_option("annotations");
        if (!annotations || annotations->count() == 0)
            return outcome();
        // Edge faces first (graph order), then corner faces, then the faces made for
        // neither, each with the faces of the body it rests on.
        std::map<ENTITY*, ENTITY*> tags;
        std::vector<ENTITY*> annotated;
        auto sheet_face = [&](const TopoDS_Shape& s) { return gkr_entity_of(sheet, s); };
        for (auto& [edge, gen] : from_edges)
            for (const TopoDS_Shape& g : gen)
                if (ENTITY* f = sheet_face(g); f && g.ShapeType() == TopAbs_FACE) {
                    gkr_annotate_by_kernel(f, new BLEND_ANNO_EDGE(tracking_tag(edge, tags), f));
                    annotated.push_back(f);
                }
        for (auto& [vertex, gen] : from_vertices)
            for (const TopoDS_Shape& g : gen)
                if (ENTITY* f = sheet_face(g); f && g.ShapeType() == TopAbs_FACE) {
                    gkr_annotate_by_kernel(f, new BLEND_ANNO_VERTEX(tracking_tag(vertex, tags), f));
                    annotated.push_back(f);
                }
        TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
        e = gkr_guard([&] { TopExp::MapShapesAndAncestors(res->result, TopAbs_EDGE, TopAbs_FACE, edge_faces); });
        if (e)
            return outcome(e);
        // The body's face each result face came from.
        std::map<int, ENTITY*> body_face_of;
        const auto& body_faces = body->entities(GK_FACE);
        TopTools_IndexedMapOfShape result_faces;
        TopExp::MapShapes(res->result, TopAbs_FACE, result_faces);
        for (ENTITY* bf : body_faces)
            for (const TopoDS_Shape& m : res->history->Modified(gkr_shape(bf)))
                if (int k = result_faces.FindIndex(m))
                    body_face_of[k] = bf;
        for (const TopoDS_Shape& s : new_faces) {
            ENTITY* f = sheet_face(s);
            if (!f || std::find(annotated.begin(), annotated.end(), f) != annotated.end())
                continue;
            std::vector<ENTITY*> supports;
            TopTools_IndexedMapOfShape face_edges;
            TopExp::MapShapes(s, TopAbs_EDGE, face_edges);
            for (int i = 1; i <= face_edges.Extent(); ++i) {
                const TopTools_ListOfShape* around = edge_faces.Seek(face_edges(i));
                if (!around)
                    continue;
                for (const TopoDS_Shape& n : *around) {
                    auto it = body_face_of.find(result_faces.FindIndex(n));
                    if (it == body_face_of.end())
                        continue;
                    ENTITY* t = tracking_tag(it->second, tags);
                    if (std::find(supports.begin(), supports.end(), t) == supports.end())
                        supports.push_back(t);
                }
            }
            gkr_annotate_by_kernel(f, new BLEND_ANNO_ENTITY(f, supports));
        }
        return outcome();
    });
}
} // namespace

// A stage runs in its own board, so that a user break asked before it and already
// answered does not stop it.
outcome api_make_blend_sheet(const ENTITY_LIST& graph, BODY*& sheet)
{
    outcome r = gkr_api_block([&] { return make_blend_sheet(graph, sheet); });
    if (!r.ok())
        sheet = nullptr;
    return r;
}

namespace {
outcome make_blend_wire(BODY* sheet, BODY* body, BODY*& wire)
{
    wire = nullptr;
    if (!sheet || !body)
        return outcome(GKR_NULL_ARGUMENT);
    ATTRIB_BLEND_SHEET* rec = sheet_record(sheet);
    if (!live(sheet) || !rec || rec->data->body != body)
        return outcome(GKR_BAD_ARGUMENT);
    if (body->geom() != rec->data->source)
        return outcome(GKR_BAD_ARGUMENT);
    if (break_asked())
        return outcome(GKR_INTERRUPT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Compound root;
        int e = gkr_guard([&] {
            // Edges of the sheet's faces that a face of the rest of the result shares.
            TopTools_IndexedMapOfShape sheet_faces;
            TopExp::MapShapes(gkr_body_root(sheet), TopAbs_FACE, sheet_faces);
            TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
            TopExp::MapShapesAndAncestors(rec->data->result, TopAbs_EDGE, TopAbs_FACE, edge_faces);
            TopoDS_Compound edges;
            BRep_Builder bb;
            bb.MakeCompound(edges);
            TopTools_IndexedMapOfShape seen;
            for (int i = 1; i <= sheet_faces.Extent(); ++i) {
                TopTools_IndexedMapOfShape face_edges;
                TopExp::MapShapes(sheet_faces(i), TopAbs_EDGE, face_edges);
                for (int k = 1; k <= face_edges.Extent(); ++k) {
                    const TopTools_ListOfShape* around = edge_faces.Seek(face_edges(k));
                    if (!around || seen.Contains(face_edges(k)))
                        continue;
                    for (const TopoDS_Shape& f : *around)
                        if (!sheet_faces.Contains(f)) {
                            seen.Add(face_edges(k));
                            bb.Add(edges, face_edges(k));
                            break;
                        }
                }
            }
            const TopoDS_Shape copies = BRepBuilderAPI_Copy(edges).Shape();
            bb.MakeCompound(root);
            for (TopoDS_Iterator it(copies); it.More(); it.Next()) {
                TopoDS_Wire w;
                bb.MakeWire(w);
                bb.Add(w, it.Value());
                bb.Add(root, w);
            }
        });
        if (e)
            return outcome(e);
        wire = gkr_make_body(root);
        if (!wire)
            return outcome(GKR_GEOMETRY_FAILED);
        wire->gkr_set_transf(body->transform());
        rec->set_wire(wire);
        return outcome();
    });
}
} // namespace

outcome api_make_blend_wire(BODY* sheet, BODY* body, BODY*& wire)
{
    outcome r = gkr_api_block([&] { return make_blend_wire(sheet, body, wire); });
    if (!r.ok())
        wire = nullptr;
    return r;
}

namespace {
outcome complete_blends(BODY* wire, BODY* sheet, BODY* body)
{
    if (!wire || !sheet || !body)
        return outcome(GKR_NULL_ARGUMENT);
    ATTRIB_BLEND_SHEET* rec = sheet_record(sheet);
    if (!live(sheet) || !live(wire) || !live(body) || !rec || rec->data->body != body || rec->wire != wire)
        return outcome(GKR_BAD_ARGUMENT);
    // The result was made from the body's shapes as they were then.
    if (body->geom() != rec->data->source)
        return outcome(GKR_BAD_ARGUMENT);
    if (break_asked())
        return outcome(GKR_INTERRUPT);
    const std::shared_ptr<const blend_result> data = rec->data;
    return gkr_api_block([&]() -> outcome {
        if (int u = gkr_update_body(body, data->result, data->history.get(), {body, sheet}, GKR_MODIFY))
            return outcome(u);
        wire->lose();
        return outcome();
    });
}
} // namespace

outcome api_complete_blends(BODY* wire, BODY* sheet, BODY* body)
{
    return gkr_api_block([&] { return complete_blends(wire, sheet, body); });
}
