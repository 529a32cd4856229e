#pragma once
// Internal bridge between the entity layer and the geometry engine. This header names
// engine types only by forward declaration; the .cpp files that use them include the
// engine headers themselves.
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/vector.h>

// The entity as one of the kernel's own classes, or null: its class code compared (the
// codes at level 1 name the kernel class; no client class derives from these).
template <int... Codes>
inline bool gkr_code_in(const ENTITY* e)
{
    if (!e)
        return false;
    const int c = e->identity(1);
    return ((c == Codes) || ...);
}
template <class T>
struct gkr_class_codes;
#define GKR_CLASS_CODES(T, ...)                                                                                        \
    template <>                                                                                                        \
    struct gkr_class_codes<T> {                                                                                        \
        static bool is(const ENTITY* e) { return gkr_code_in<__VA_ARGS__>(e); }                                        \
    };
GKR_CLASS_CODES(BODY, BODY_TYPE)
GKR_CLASS_CODES(LUMP, LUMP_TYPE)
GKR_CLASS_CODES(SHELL, SHELL_TYPE)
GKR_CLASS_CODES(WIRE, WIRE_TYPE)
GKR_CLASS_CODES(FACE, FACE_TYPE)
GKR_CLASS_CODES(LOOP, LOOP_TYPE)
GKR_CLASS_CODES(COEDGE, COEDGE_TYPE)
GKR_CLASS_CODES(EDGE, EDGE_TYPE)
GKR_CLASS_CODES(VERTEX, VERTEX_TYPE)
GKR_CLASS_CODES(SURFACE, SURFACE_TYPE)
GKR_CLASS_CODES(CURVE, CURVE_TYPE)
GKR_CLASS_CODES(APOINT, APOINT_TYPE)
GKR_CLASS_CODES(gkr_coedge_chain, LOOP_TYPE, WIRE_TYPE)
GKR_CLASS_CODES(gkr_topology, LUMP_TYPE, SHELL_TYPE, WIRE_TYPE, FACE_TYPE, LOOP_TYPE, EDGE_TYPE, VERTEX_TYPE)
#undef GKR_CLASS_CODES
template <class T>
T* gkr_cast(ENTITY* e)
{
    return gkr_class_codes<T>::is(e) ? static_cast<T*>(e) : nullptr;
}
template <class T>
const T* gkr_cast(const ENTITY* e)
{
    return gkr_class_codes<T>::is(e) ? static_cast<const T*>(e) : nullptr;
}

// Numbers entering the kernel must be finite: the engine loops without end or builds
// shapes of NaN volume on NaN or infinite input.
inline bool gkr_finite(double v) { return std::isfinite(v); }
inline bool gkr_finite(const position& p) { return gkr_finite(p.x()) && gkr_finite(p.y()) && gkr_finite(p.z()); }
inline bool gkr_finite(const vector& v) { return gkr_finite(v.x()) && gkr_finite(v.y()) && gkr_finite(v.z()); }
inline bool gkr_finite(const transf& t) {
    return gkr_finite(t.affine_row(0)) && gkr_finite(t.affine_row(1)) && gkr_finite(t.affine_row(2)) &&
           gkr_finite(t.translation()) && gkr_finite(t.scaling());
}
template <class... T>
bool gkr_all_finite(const T&... v) { return (gkr_finite(v) && ...); }

class TopoDS_Shape;
class BRepTools_History;
class Geom_Curve;
class Geom_Surface;
class gp_Trsf;
class TopoDS_Wire;
class TopoDS_Edge;
class TopoDS_Face;
class gp_Dir;

gp_Trsf gkr_trsf(const transf& t);
namespace opencascade { template <class T> class handle; }

// True when the transform only rotates and translates: the engine places shapes by such
// transforms alone (a location that scales, mirrors or shears is refused).
bool gkr_rigid(const transf& t);
// A transformed copy of a shape (any affine transform), with the history of every
// sub-shape when hist is given. Returns 0 or the engine error.
int gkr_transform_shape(const TopoDS_Shape& s, const transf& t, TopoDS_Shape& out,
                        opencascade::handle<BRepTools_History>* hist);
// A shape placed by a transform: moved when rigid, else a transformed copy (whose
// sub-shapes are then new). A null shape when the engine fails, its error in *err.
TopoDS_Shape gkr_placed(const TopoDS_Shape& s, const transf& t, int* err = nullptr);

struct gkr_shape_ref {
    explicit gkr_shape_ref(const TopoDS_Shape& s);
    ~gkr_shape_ref();
    const TopoDS_Shape& shape() const { return *s_; }

private:
    std::unique_ptr<TopoDS_Shape> s_;
};

// Engine shape of a topology entity (a null shape when it has none).
const TopoDS_Shape& gkr_shape(const ENTITY* e);
// Root shape of a body in its own coordinates, and in model space (body transform applied).
const TopoDS_Shape& gkr_body_root(const BODY* b);
// A placement the engine fails leaves a null shape and its error in *err (else 0).
TopoDS_Shape gkr_body_world(const BODY* b, int* err = nullptr);
// The entity a body keeps for a sub-shape (null when the body has none).
ENTITY* gkr_entity_of(const BODY* b, const TopoDS_Shape& s);
// The edges at a vertex in the body's order, from a lookup made once per state of its
// body; null when the vertex's body has no shapes.
const std::vector<EDGE*>* gkr_edges_at_vertex(const VERTEX* v);

// Mass properties kept with a body's present shapes under its present transform, at one
// requested accuracy (null when not measured yet); a change of shapes drops them.
struct mass_props;
const mass_props* gkr_kept_mass(const BODY* b, double accy);
void gkr_keep_mass(const BODY* b, double accy, const mass_props& m);
// Records on the body's present shapes what the subtraction that made them did (its
// former shapes `before`: with CUT_EFFECT_NOTHING they pass their mass properties on).
struct gkr_body_geom;
enum cut_effect : int;
void gkr_note_cut(const BODY* b, const gkr_body_geom* before, cut_effect effect, double volume_before);
cut_effect gkr_cut_effect(const BODY* b, double& volume_before);
// The body's mass properties at a requested accuracy, kept with its shapes. 0 or the error.
int gkr_body_mass(BODY* b, double accy, mass_props& m);

// A new body over a root shape, with new entities for every sub-shape (null when the
// engine fails; the caller's board then holds what to roll back).
BODY* gkr_make_body(const TopoDS_Shape& root);

// MODIFY tells faces whose surface was replaced; LOCAL_OP tells them as a local-operation
// change; BOOLEAN and TRANSFORM tell nothing about geometry.
enum gkr_change_kind { GKR_MODIFY, GKR_TRANSFORM, GKR_BOOLEAN, GKR_LOCAL_OP };
// Rebinds target to a new root. Entities of the sources (target first) live on through
// the history (IsSame, Modified), split, merge or are lost, with their notifications.
// Sources other than the target are consumed (deleted).
// An entity split into several images keeps the one listed in preferred (when given),
// else its largest. Returns 0 or the engine error.
int gkr_update_body(BODY* target, const TopoDS_Shape& root, const BRepTools_History* history,
                    const std::vector<BODY*>& sources, gkr_change_kind kind,
                    const std::vector<TopoDS_Shape>* preferred = nullptr);

// Runs an engine computation with engine exceptions and signals turned into an error number.
int gkr_guard(const std::function<void()>& f);
// 0 when the shape is valid, else GKR_INVALID_RESULT.
int gkr_check(const TopoDS_Shape& s);
// The engine's validity check, linear in the edges of each face (throws as the engine does).
bool gkr_shape_valid(const TopoDS_Shape& s);
// 0 when every point, tolerance, curve and surface of s is finite where it is used (checked
// at the ends and middle of each edge and face), else GKR_INVALID_RESULT. Shapes read
// from outside go through this before the validity check, which NaN geometry can pass.
int gkr_check_finite(const TopoDS_Shape& s);
// The same check restricted to the faces of s that are not faces of the given old shapes.
int gkr_check_new_faces(const TopoDS_Shape& s, const std::vector<TopoDS_Shape>& old);

// Equations built from engine geometry.
curve* gkr_curve_from(const Geom_Curve* c);
surface* gkr_surface_from(const Geom_Surface* s);
const Geom_Curve* gkr_engine_curve(const curve& c);
const Geom_Surface* gkr_engine_surface(const surface& s);
// The equations of an engine edge and face where they lie: a shape placed by a location
// has the placed copy of its geometry as its equation.
curve* gkr_curve_of_edge(const TopoDS_Edge& e);
surface* gkr_surface_of_face(const TopoDS_Face& f);
// What a curve or surface entity is known by among a body's shapes: the geometry the
// edge or face holds (for a placed one, not the equation's own copy).
const void* gkr_curve_key(const curve& c);
const void* gkr_surface_key(const surface& s);

#include <gkr/hooks.h>

// The result of a finished boolean with coplanar and co-axial neighbours merged, as the
// kernel's booleans do; edges on free-form curves are never joined. hist becomes the
// boolean's history followed by the merge. merged_blank: the blank's shape when its own
// neighbours were merged already (the merge then runs only where the boolean made or
// changed a face or edge that could join a neighbour).
class BRepAlgoAPI_BuilderAlgo;
// sources: the bodies whose NO_MERGE_ATTRIB edges the merge keeps.
TopoDS_Shape gkr_simplify_result(BRepAlgoAPI_BuilderAlgo& op, opencascade::handle<BRepTools_History>& hist,
                                 const TopoDS_Shape* merged_blank = nullptr,
                                 const std::vector<const BODY*>& sources = {});
// Whether a body's present shapes came out of a boolean with their neighbours merged.
bool gkr_merged(const BODY* b);
void gkr_note_merged(const BODY* b);
// Stores on every edge of a planar face of s the edge's curve on that plane where the
// engine would otherwise project it at each use (engine exceptions pass through).
void gkr_store_plane_pcurves(const TopoDS_Shape& s);

// Progress range for a long engine operation; the engine asks it for a user break,
// which polls the registered progress callback (a break fails the operation with 12).
class Message_ProgressRange;
Message_ProgressRange gkr_progress_range();
// True after the poll asked to break off (the pending error is then GKR_INTERRUPT).
bool gkr_interrupted();

// A shell of planar faces covering closed wires (even/odd nesting); err is set on failure.
TopoDS_Shape gkr_cover(const std::vector<TopoDS_Wire>& wires, int& err);
// A copy in model space of a body's sub-shape (its transform applied; null when the
// placement fails), and the entities of the sub-shape's edges paired with the copy's
// edges, matched by their order in both.
TopoDS_Shape gkr_model_copy(BODY* owner, const TopoDS_Shape& local);
void gkr_pair_edges(BODY* owner, const TopoDS_Shape& local, const TopoDS_Shape& copy,
                    std::vector<std::pair<EDGE*, TopoDS_Shape>>& out);
// Engine shape of an entity placed in model space (its body's transform applied).
TopoDS_Shape gkr_world_shape(const ENTITY* e, int* err = nullptr);

// Attaches an annotation made by a kernel operation; api_clear_annotations loses it.
// The annotation's class calls gkr_forget_kernel_annotation when it is freed (a
// roll-back frees what the operation made).
class ANNOTATION;
void gkr_annotate_by_kernel(ENTITY* about, ANNOTATION* annotation);
// api_extrude_profile; without annotate the caps are not recorded, for an operation
// that sweeps as one step of its own and records the caps of its result itself.
struct sweep_naming;
outcome gkr_extrude_profile(BODY* profile, const vector& path, double draft, BODY*& result, sweep_naming* naming,
                            bool annotate);
void gkr_forget_kernel_annotation(ANNOTATION* annotation);
// The annotations the sweeps make, of classes that leave the kernel's list when freed.
ANNOTATION* gkr_kernel_end_caps(ENTITY* start_face, ENTITY* end_face);
ANNOTATION* gkr_kernel_edge_lat(ENTITY* profile_edge, ENTITY* path_edge);
// Whether a body holds a solid.
bool gkr_holds_solid(const BODY* b);

// Subtraction of a sheet from a solid body (blank coordinates): the pieces the sheet
// parts the solid into are kept on the side its faces' normals point to. 0 or the error.
int gkr_sheet_subtract(BODY* tool, BODY* blank);
// Splits the body's faces by edges lying on them (body coordinates); the solid stays whole.
int gkr_imprint_edges(BODY* body, const TopoDS_Shape& edges);

// The outline of a face seen along a direction in a parallel view, as api_silhouette_edges
// finds it (body coordinates, engine edges bounded by the face); none for a plane or a
// face that shows no outline. 0 or the engine error.
int gkr_outline_edges(const TopoDS_Face& face, const gp_Dir& view, std::vector<TopoDS_Edge>& out);
