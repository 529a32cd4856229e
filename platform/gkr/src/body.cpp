// Body state over engine shapes: building the entities of a root shape and rebinding
// them after an operation from its history (split, merge, lose notifications).
#include "engine.h"
#include <gkr/empty_body.h>

#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_GTrsf.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <gkr/api.h>
#include <gkr/edge_faces.h>
#include <gkr/attrib.h>
#include <gkr/cut_effect.h>
#include <gkr/bulletin.h>
#include <gkr/geom_queries.h>
#include <gkr/savres.h>

#include <sstream>

#include <algorithm>
#include <unordered_set>
#include <cmath>
#include <map>
#include <type_traits>
#include <unordered_map>

// Lookups over one state of a body's entities, each made at its first use: a walk over
// every face or coedge asked each of them once. A state's shapes and entities are set
// together and never changed, so the lookups live as long as the shapes.
struct gkr_body_index {
    // The has_ flags tell a lookup not yet made from one that is made but empty. This one can fall
    // back to false: geometry_of clears it when it finds an entity rebound since the lookup was
    // filled.
    bool has_geometry = false;
    std::unordered_map<const void*, ENTITY*> surface_of, curve_of; // engine geometry -> entity
    bool has_coedges = false;
    std::unordered_map<const ENTITY*, COEDGE*> first_coedge; // edge -> its first coedge
    std::unordered_map<const ENTITY*, COEDGE*> partner;      // coedge -> the next of its edge's ring
    bool has_positions = false;
    std::unordered_map<const ENTITY*, size_t> position; // lump or wire -> its place in its list
    bool has_vertex_edges = false;
    // An edge whose two ends are the same vertex is entered once there, not twice.
    std::unordered_map<const ENTITY*, std::vector<EDGE*>> edges_at; // vertex -> its edges in body order
};

// Engine shapes of a body, indexed in the deterministic order of the body's entities.
struct gkr_body_geom {
    explicit gkr_body_geom(const TopoDS_Shape& r);
    TopoDS_Shape root;
    // The maps count from 1 and the body's entity lists from 0: the entity of shape i stands at i
    // - 1 of the list of its kind. gkr_entity_of and the restore checks rest on this pairing, so
    // shapes and entities must be set together.
    TopTools_IndexedMapOfShape solids, shells, faces, wires, edges, vertices, lumps;
    std::vector<bool> wire_is_loop;  // by wire index (1-based)
    const TopTools_IndexedMapOfShape& map(gkr_kind k) const;
    const TopTools_IndexedDataMapOfShapeListOfShape& ancestors(TopAbs_ShapeEnum sub, TopAbs_ShapeEnum anc) const;
    // The child after `child` among the children of `parent` that `order` lists (a null
    // shape when it is the last or not there); the list is made once per parent.
    TopoDS_Shape next_child(const TopoDS_Shape& parent, const TopoDS_Shape& child,
                            std::vector<TopoDS_Shape> (*order)(const TopoDS_Shape&)) const;

    // The box in model space under one body transform, worked out on first use: a new
    // shape is a new geometry, so a change of the body drops its box with it.
    const box* world_box(const transf* t) const;
    void keep_world_box(const transf* t, const box& b) const;
    // Mass properties under one body transform at one requested accuracy, kept as the box
    // is; a few accuracies are kept (callers ask at their own).
    const mass_props* kept_mass(const transf* t, double accy) const;
    void keep_mass(const transf* t, double accy, const mass_props& m) const;
    // A later state with the very same faces has the very same mass properties.
    void carry_masses_to(const gkr_body_geom& later) const { later.masses_ = masses_; }
    // What the subtraction that made these shapes did to its blank.
    mutable cut_effect made_by_cut = CUT_EFFECT_NONE;
    mutable double volume_before_cut = 0;
    // Made by a boolean that merged its same-domain neighbours: none are left to merge.
    mutable bool merged = false;
    mutable gkr_body_index index;

private:
    mutable std::map<int, std::unique_ptr<TopTools_IndexedDataMapOfShapeListOfShape>> anc_;
    // box_moved_ tells a box worked out without a transform from one worked out under an identity
    // transform; the two are not exchanged for each other.
    mutable bool has_box_ = false, box_moved_ = false;
    mutable transf box_transf_;
    mutable box box_;
    struct kept_mass_props {
        bool moved;
        transf t;
        double accy;
        mass_props m;
    };
    mutable std::vector<kept_mass_props> masses_;
    // Each parent shape maps to a place in siblings_, where the map of child to next child lives.
    mutable TopTools_DataMapOfShapeInteger sibling_slot_;
    mutable std::vector<std::unique_ptr<TopTools_DataMapOfShapeShape>> siblings_;
};

gkr_shape_ref::gkr_shape_ref(const TopoDS_Shape& s) : s_(std::make_unique<TopoDS_Shape>(s)) {}
gkr_shape_ref::~gkr_shape_ref() = default;

static const TopoDS_Shape& null_shape() {
    static const TopoDS_Shape s;
    return s;
}

const TopoDS_Shape& gkr_shape(const ENTITY* e) {
    if (!e) return null_shape();
    // A topology entity that has not been bound yet, for instance while a restore is running,
    // answers the shared null shape, so callers test IsNull rather than a pointer.
    if (auto* t = gkr_cast<gkr_topology>(e))
        return t->shape_ref() ? t->shape_ref()->shape() : null_shape();
    if (auto* b = gkr_cast<BODY>(e))
        return gkr_body_root(b);
    return null_shape();
}
const TopoDS_Shape& gkr_body_root(const BODY* b) {
    return b && b->geom() ? b->geom()->root : null_shape();
}
TopoDS_Shape gkr_body_world(const BODY* b, int* err) {
    if (err) *err = 0;
    const TopoDS_Shape& r = gkr_body_root(b);
    // Without a transform the stored shape already stands in world space and is returned as it is;
    // err stays 0 for a body without shapes.
    if (!b || !b->transform() || r.IsNull()) return r;
    return gkr_placed(r, *b->transform(), err);
}

// Entry (row r, column c; column 3 the translation) of the engine matrix of a transform.
// Row-vector convention: column c of the engine matrix is affine column c.
static double engine_entry(const transf& t, int r, int c) {
    // Rows and columns change places between the two conventions: row 0, column 1 of the engine
    // matrix is affine(1, 0) times the scale. The translation is taken as it stands and is not
    // scaled.
    if (c == 3) return r == 0 ? t.translation().x() : r == 1 ? t.translation().y() : t.translation().z();
    return t.affine(c, r) * t.scaling();
}

// The scale may miss 1 by up to 1e-12 and still count as rigid. Shear and reflection are judged by
// the flags of the transform, not by looking at its matrix.
bool gkr_rigid(const transf& t) { return !t.shear() && !t.reflect() && std::fabs(t.scaling() - 1.0) <= 1e-12; }

int gkr_transform_shape(const TopoDS_Shape& s, const transf& t, TopoDS_Shape& out, Handle(BRepTools_History)* hist) {
    return gkr_guard([&] {
        // Both engine builders offer the same result and history interface, so one generic lambda
        // takes either. The history is built just when the caller asked for one.
        auto take = [&](auto& x) {
            out = x.Shape();
            if (!hist) return;
            TopTools_ListOfShape args;
            args.Append(s);
            *hist = new BRepTools_History(args, x);
        };
        if (!t.shear()) {
            // Rotation, reflection and uniform scale: the engine's similarity transform.
            BRepBuilderAPI_Transform x(s, gkr_trsf(t), Standard_True);
            take(x);
        } else {
            // The similarity form cannot hold a shear: the general form takes the matrix as it is.
            gp_GTrsf g;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) g.SetValue(r + 1, c + 1, engine_entry(t, r, c));
            BRepBuilderAPI_GTransform x(s, g, Standard_True);
            take(x);
        }
    });
}

TopoDS_Shape gkr_placed(const TopoDS_Shape& s, const transf& t, int* err) {
    if (err) *err = 0;
    if (s.IsNull()) return s;
    // A location may only move rigidly; anything else is placed as a transformed copy.
    if (gkr_rigid(t)) return s.Moved(TopLoc_Location(gkr_trsf(t)));
    TopoDS_Shape out;
    // A failure gives a null shape along with the code, so a caller that passes no err can still
    // tell by IsNull.
    int e = gkr_transform_shape(s, t, out, nullptr);
    if (err) *err = e;
    return e ? TopoDS_Shape() : out;
}

gp_Trsf gkr_trsf(const transf& t) {
    gp_Trsf g;
    // This form holds a rotation, a reflection and one uniform scale. A transform with shear must
    // not come here; gkr_transform_shape sends those through the general matrix.
    g.SetValues(engine_entry(t, 0, 0), engine_entry(t, 0, 1), engine_entry(t, 0, 2), engine_entry(t, 0, 3),
                engine_entry(t, 1, 0), engine_entry(t, 1, 1), engine_entry(t, 1, 2), engine_entry(t, 1, 3),
                engine_entry(t, 2, 0), engine_entry(t, 2, 1), engine_entry(t, 2, 2), engine_entry(t, 2, 3));
    return g;
}

// ---- geometry of a body
static gkr_kind gkr_kind_of(TopAbs_ShapeEnum t) {
    switch (t) {
    case TopAbs_SOLID: return GK_LUMP;
    case TopAbs_SHELL: return GK_SHELL;
    case TopAbs_FACE: return GK_FACE;
    case TopAbs_WIRE: return GK_LOOP;
    case TopAbs_EDGE: return GK_EDGE;
    case TopAbs_VERTEX: return GK_VERTEX;
    // Compounds and other shape types without an entity answer GK_COUNT, which gkr_entity_of takes
    // to mean that there is none.
    default: return GK_COUNT;
    }
}

gkr_body_geom::gkr_body_geom(const TopoDS_Shape& r) : root(r) {
    if (r.IsNull()) return;
    // The order in which the engine walks the root fixes the indices, and through them the order
    // of the entity lists. A sub-shape reached more than once keeps the index of its first visit.
    TopExp::MapShapes(r, TopAbs_SOLID, solids);
    TopExp::MapShapes(r, TopAbs_SHELL, shells);
    TopExp::MapShapes(r, TopAbs_FACE, faces);
    TopExp::MapShapes(r, TopAbs_WIRE, wires);
    TopExp::MapShapes(r, TopAbs_EDGE, edges);
    TopExp::MapShapes(r, TopAbs_VERTEX, vertices);
    // Lumps: the solids, then shells that belong to no solid.
    for (int i = 1; i <= solids.Extent(); ++i) lumps.Add(solids(i));
    // Shells inside solids are collected first so that the remaining ones can be told apart. A
    // root with two solids and one loose shell gives three lumps, the loose shell being the third,
    // and that shell is listed among the shells as well.
    TopTools_IndexedMapOfShape in_solids;
    for (int i = 1; i <= solids.Extent(); ++i) TopExp::MapShapes(solids(i), TopAbs_SHELL, in_solids);
    for (int i = 1; i <= shells.Extent(); ++i)
        if (!in_solids.Contains(shells(i))) lumps.Add(shells(i));
    // Wires that bound faces are loops; the others are free wires.
    TopTools_IndexedMapOfShape face_wires;
    for (int i = 1; i <= faces.Extent(); ++i) TopExp::MapShapes(faces(i), TopAbs_WIRE, face_wires);
    // One slot more than there are wires, since the index starts at 1 and slot 0 stays unused.
    wire_is_loop.assign(wires.Extent() + 1, false);
    for (int i = 1; i <= wires.Extent(); ++i) wire_is_loop[i] = face_wires.Contains(wires(i));
}
const TopTools_IndexedMapOfShape& gkr_body_geom::map(gkr_kind k) const {
    switch (k) {
    case GK_LUMP: return lumps;
    case GK_SHELL: return shells;
    case GK_FACE: return faces;
    case GK_LOOP: return wires;
    case GK_EDGE: return edges;
    default: return vertices;
    }
}
const TopTools_IndexedDataMapOfShapeListOfShape& gkr_body_geom::ancestors(TopAbs_ShapeEnum sub, TopAbs_ShapeEnum anc) const {
    // Both enumeration values are below 16, so the key is unique for a pair. Edges to faces gives
    // 6 * 16 + 4 = 100, faces to edges would give 4 * 16 + 6 = 70.
    int key = sub * 16 + anc;
    auto it = anc_.find(key);
    if (it != anc_.end()) return *it->second;
    auto m = std::make_unique<TopTools_IndexedDataMapOfShapeListOfShape>();
    if (!root.IsNull()) TopExp::MapShapesAndUniqueAncestors(root, sub, anc, *m);
    // The reference is taken before the pointer moves into the map. The table itself stays where
    // it is on the heap, so the reference remains good after later insertions.
    auto& ref = *m;
    anc_.emplace(key, std::move(m));
    return ref;
}

static bool same_transf(const transf& a, const transf& b)
{
    // The comparison is exact, without a tolerance: a kept box or mass is reused just for the very
    // same numbers, and the slightest move makes it a miss.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.affine(r, c) != b.affine(r, c))
                return false;
    return a.translation().x() == b.translation().x() && a.translation().y() == b.translation().y() &&
           a.translation().z() == b.translation().z() && a.scaling() == b.scaling() && a.reflect() == b.reflect() &&
           a.shear() == b.shear();
}
const box* gkr_body_geom::world_box(const transf* t) const
{
    // Three things must agree: a box was kept, it was kept with or without a transform as now
    // asked, and a transform if given has the same numbers. Null means that the caller has to work
    // it out and keep it.
    if (!has_box_ || box_moved_ != (t != nullptr) || (t && !same_transf(*t, box_transf_)))
        return nullptr;
    return &box_;
}
void gkr_body_geom::keep_world_box(const transf* t, const box& b) const
{
    has_box_ = true;
    box_moved_ = t != nullptr;
    // Without a transform a default one is stored, which world_box does not look at because
    // box_moved_ is false.
    box_transf_ = t ? *t : transf();
    box_ = b;
}

const mass_props* gkr_body_geom::kept_mass(const transf* t, double accy) const
{
    // The accuracy has to be equal, not merely better: a result kept for 0.001 does not answer a
    // request for 0.01.
    for (const kept_mass_props& k : masses_)
        if (k.accy == accy && k.moved == (t != nullptr) && (!t || same_transf(*t, k.t)))
            return &k.m;
    return nullptr;
}
void gkr_body_geom::keep_mass(const transf* t, double accy, const mass_props& m) const
{
    constexpr size_t kKept = 4;
    // Four results are held and the oldest goes first. After requests at five different
    // accuracies, the first one asked has to be worked out again.
    if (masses_.size() >= kKept)
        masses_.erase(masses_.begin());
    masses_.push_back({t != nullptr, t ? *t : transf(), accy, m});
}

const mass_props* gkr_kept_mass(const BODY* b, double accy)
{
    // The body's present transform is part of the question, so moving the body makes the kept
    // results miss without having to be cleared.
    return b && b->geom() ? b->geom()->kept_mass(b->transform(), accy) : nullptr;
}
void gkr_keep_mass(const BODY* b, double accy, const mass_props& m)
{
    if (b && b->geom())
        b->geom()->keep_mass(b->transform(), accy, m);
}
void gkr_note_cut(const BODY* b, const gkr_body_geom* before, cut_effect effect, double volume_before)
{
    if (!b || !b->geom())
        return;
    // These notes are written on the body's current geometry. The next change of state brings new
    // geometry with it, which starts without them.
    b->geom()->made_by_cut = effect;
    b->geom()->volume_before_cut = volume_before;
    // A cut that removed nothing left the same faces, so the masses already worked out for the
    // earlier state are taken over instead of being computed again.
    if (effect == CUT_EFFECT_NOTHING && before)
        before->carry_masses_to(*b->geom());
}
bool gkr_merged(const BODY* b) { return b && b->geom() && b->geom()->merged; }
void gkr_note_merged(const BODY* b)
{
    if (b && b->geom())
        b->geom()->merged = true;
}
cut_effect gkr_cut_effect(const BODY* b, double& volume_before)
{
    volume_before = 0;
    if (!b || !b->geom())
        return CUT_EFFECT_NONE;
    volume_before = b->geom()->volume_before_cut;
    return b->geom()->made_by_cut;
}

TopoDS_Shape gkr_body_geom::next_child(const TopoDS_Shape& parent, const TopoDS_Shape& child,
                                       std::vector<TopoDS_Shape> (*order)(const TopoDS_Shape&)) const
{
    if (parent.IsNull() || child.IsNull())
        return TopoDS_Shape();
    // The children are ordered once for each parent and then linked pairwise. For a, b, c the map
    // holds a to b and b to c; c has no entry, which comes out as a null shape. With no child or
    // one child the loop does not run and the map stays empty.
    const int* slot = sibling_slot_.Seek(parent);
    if (!slot) {
        auto next = std::make_unique<TopTools_DataMapOfShapeShape>();
        std::vector<TopoDS_Shape> v = order(parent);
        // From the end, so that a child listed twice answers from its first place.
        for (size_t i = v.size(); i-- > 1;)
            next->Bind(v[i - 1], v[i]);
        siblings_.push_back(std::move(next));
        slot = sibling_slot_.Bound(parent, (int)siblings_.size() - 1);
    }
    // The key is compared without regard to orientation, so a child is found whichever way round
    // the caller holds it.
    const TopoDS_Shape* n = siblings_[*slot]->Seek(child);
    return n ? *n : TopoDS_Shape();
}

ENTITY* gkr_entity_of(const BODY* b, const TopoDS_Shape& s) {
    if (!b || !b->geom() || s.IsNull()) return nullptr;
    gkr_kind k = gkr_kind_of(s.ShapeType());
    if (k == GK_COUNT) return nullptr;
    const gkr_body_geom& g = *b->geom();
    // A free shell has an entity in both lists, and the shape type alone cannot say which is
    // meant. Lump code that needs the LUMP of such a shell has to go through the lumps map itself,
    // as SHELL::lump does.
    if (k == GK_SHELL || k == GK_LUMP) {
        // A free shell is both a lump and a shell; the shell map answers for TopAbs_SHELL.
        int i = (s.ShapeType() == TopAbs_SHELL ? g.shells : g.lumps).FindIndex(s);
        const auto& v = b->entities(s.ShapeType() == TopAbs_SHELL ? GK_SHELL : GK_LUMP);
        return i > 0 && i <= (int)v.size() ? v[i - 1] : nullptr;
    }
    // The lookup ignores orientation. A shape that is not in this state gives index 0 and so null,
    // and the check against the list size covers entity lists shorter than the map.
    int i = g.map(k).FindIndex(s);
    const auto& v = b->entities(k);
    return i > 0 && i <= (int)v.size() ? v[i - 1] : nullptr;
}

// ---- building and rebinding
namespace {

ENTITY* new_entity(gkr_kind k, bool free_wire) {
    ENTITY* e = nullptr;
    switch (k) {
    case GK_LUMP: e = new LUMP; break;
    case GK_SHELL: e = new SHELL; break;
    case GK_FACE: e = new FACE; break;
    // Engine wires make two entity classes: one that bounds a face becomes a LOOP, a free one a
    // WIRE. For the other kinds the flag has no effect.
    case GK_LOOP: e = free_wire ? static_cast<ENTITY*>(new WIRE) : new LOOP; break;
    case GK_EDGE: e = new EDGE; break;
    case GK_VERTEX: e = new VERTEX; break;
    default: return nullptr;
    }
    gkr_note_created(e);
    return e;
}

void bind(gkr_topology* e, BODY* b, const TopoDS_Shape& s) {
    const TopoDS_Shape& cur = gkr_shape(e);
    // An entity that already has this body and this shape, orientation included, is left alone, so
    // untouched entities get no backup. cur refers to the old shape and must not be used after the
    // bind below replaces it.
    if (e->body() == b && !cur.IsNull() && cur.IsEqual(s)) return;
    e->backup();
    e->gkr_bind(b, std::make_shared<const gkr_shape_ref>(s));
}

double measure(const TopoDS_Shape& s) {
    GProp_GProps p;
    // Sizes compare like with like: area for faces, length for edges, volume for solids. The
    // volume is taken without its sign, since an inside-out solid yields a negative one. Vertices
    // measure 0.
    switch (s.ShapeType()) {
    case TopAbs_FACE: BRepGProp::SurfaceProperties(s, p); return p.Mass();
    case TopAbs_EDGE: BRepGProp::LinearProperties(s, p); return p.Mass();
    case TopAbs_SOLID: BRepGProp::VolumeProperties(s, p); return std::fabs(p.Mass());
    default: return 0;
    }
}

struct OldEnt {
    ENTITY* e;
    TopoDS_Shape s;
    BODY* body;
};

// Members of a container shape (faces of a lump or shell, edges of a wire).
TopAbs_ShapeEnum member_type(gkr_kind k) { return k == GK_LOOP ? TopAbs_EDGE : TopAbs_FACE; }

void lose_entity(ENTITY* e) {
    if (e && !e->is_deleted()) e->lose();
}

// While merges are told: the old geometry of the faces and edges being lost.
const std::unordered_map<const ENTITY*, ENTITY*>* g_retired_geometry = nullptr;
ENTITY* retired_geometry(const ENTITY* e) {
    // Outside the short stretch in update_body where merges are told, the pointer is null and a
    // lost entity has no geometry to answer.
    if (!g_retired_geometry) return nullptr;
    auto it = g_retired_geometry->find(e);
    return it == g_retired_geometry->end() ? nullptr : it->second;
}

const void* geom_key(const TopoDS_Face& f) {
    // The address of the shared engine surface serves as its identity. Asking with a location
    // gives the stored surface rather than a moved copy, so faces placed differently over one
    // surface have the same key.
    TopLoc_Location loc;
    return BRep_Tool::Surface(f, loc).get();
}
const void* geom_key(const TopoDS_Edge& e) {
    TopLoc_Location loc;
    double a, b;
    // An edge without a 3D curve, such as a degenerate one, gives null. Callers check for that
    // before using the key.
    return BRep_Tool::Curve(e, loc, a, b).get();
}

// The geometry entity of an engine face or edge: the old one sharing its engine geometry,
// moved to the target body, or a new one bound to the equation make_equation gives.
template <class Geom, class Equation, class Make>
ENTITY* reuse_or_bind(const std::unordered_map<const void*, ENTITY*>& old, const void* key, BODY* target,
                      Make make_equation) {
    auto it = old.find(key);
    if (it != old.end()) {
        auto* geom = static_cast<Geom*>(it->second);
        // A reused entity coming from another body is recorded and moved over; one that is already
        // at home gets no backup. Its equation is left as it is, because the key says that the
        // engine geometry is the same.
        if (geom->body() != target) {
            geom->backup();
            geom->gkr_set_body(target);
        }
        return geom;
    }
    auto* geom = new Geom;
    gkr_note_created(geom);
    geom->gkr_bind(target, std::shared_ptr<const Equation>(make_equation()));
    return geom;
}
}  // namespace

// The image of a split entity that the operation asked to keep the entity, if any.
static bool preferred_image(const std::vector<int>& images, const TopTools_IndexedMapOfShape& nm,
                            const std::vector<TopoDS_Shape>* preferred, int& out) {
    if (!preferred) return false;
    // The images are tried in their own order, so when several of them are preferred the first
    // image wins, not the first entry of the preferred list.
    for (int i : images)
        for (const TopoDS_Shape& p : *preferred)
            if (p.IsSame(nm(i))) {
                out = i;
                return true;
            }
    return false;
}

// Works from small to large. Vertices, edges and faces are matched through the history, then
// lumps, shells, loops and wires by the members they kept, then coedges, and last the geometry.
// The new lists gather in ents while the sources still hold their old state, which later steps
// read. Near the end the target takes the new state, merges of faces and edges are told, and what
// found no place is lost. Source bodies other than the target end up empty and deleted.
static void update_body(BODY* target, const TopoDS_Shape& root, const BRepTools_History* hist,
                        const std::vector<BODY*>& sources, gkr_change_kind kind,
                        const std::vector<TopoDS_Shape>* preferred) {
    auto g = std::make_shared<gkr_body_geom>(root);
    std::vector<ENTITY*> ents[GK_COUNT];
    std::unordered_map<const ENTITY*, ENTITY*> new_of_old_member;  // old entity -> itself when it lives on
    std::vector<ENTITY*> losers;
    // Faces: the old face each split piece came from, and merged pairs (survivor, lost).
    std::unordered_map<const ENTITY*, ENTITY*> face_split_from;
    std::vector<std::pair<ENTITY*, ENTITY*>> face_merges;
    std::vector<std::pair<ENTITY*, ENTITY*>> cell_merges;  // faces and edges, told last

    // Cells (vertices, edges, faces) through the history.
    for (gkr_kind k : {GK_VERTEX, GK_EDGE, GK_FACE}) {
        const TopTools_IndexedMapOfShape& nm = g->map(k);
        std::vector<OldEnt> old;
        for (BODY* b : sources)
            if (b && b->geom()) {
                const auto& v = b->entities(k);
                const TopTools_IndexedMapOfShape& om = b->geom()->map(k);
                // The shape is taken from the old state rather than from the entity, and i + 1
                // steps from the list's count to the map's.
                for (int i = 0; i < (int)v.size(); ++i) old.push_back({v[i], om(i + 1), b});
            }
        // images and primary image of every old entity
        std::vector<std::vector<int>> images(old.size());
        // 0 stands for no image: such an entity has vanished and joins the losers further down.
        std::vector<int> primary(old.size(), 0);
        std::vector<std::vector<int>> claim(nm.Extent() + 1);  // new index -> old entities (primary)
        std::vector<int> split_from(nm.Extent() + 1, -1);       // new index -> old entity it was split from
        for (size_t j = 0; j < old.size(); ++j) {
            // A shape that occurs unchanged in the new root is its own image, and the history is
            // not asked. Without a history this is the sole way for an entity to live on.
            int same = nm.FindIndex(old[j].s);
            if (same) {
                images[j].push_back(same);
                primary[j] = same;
            } else if (hist) {
                for (const TopoDS_Shape& m : hist->Modified(old[j].s)) {
                    int i = nm.FindIndex(m);
                    if (i && std::find(images[j].begin(), images[j].end(), i) == images[j].end()) images[j].push_back(i);
                }
                // With several images one has to keep the entity: the one the operation asked for,
                // else the largest.
                if (images[j].size() == 1) primary[j] = images[j][0];
                else if (images[j].size() > 1 && preferred_image(images[j], nm, preferred, primary[j])) {
                } else if (images[j].size() > 1) {
                    double best = -1;
                    for (int i : images[j]) {
                        double m = measure(nm(i));
                        // The margin makes near ties go to the earlier image. With areas 2, 5 and
                        // 5 the second piece keeps the face. Vertices measure 0, so their first
                        // image wins.
                        if (m > best + 1e-9) best = m, primary[j] = i;
                    }
                }
            }
            if (primary[j]) claim[primary[j]].push_back((int)j);
            // The other images are pieces split off. Where two old entities share such an image,
            // the first to reach it counts as its origin.
            for (int i : images[j])
                if (i != primary[j] && split_from[i] < 0) split_from[i] = (int)j;
        }
        ents[k].assign(nm.Extent(), nullptr);
        std::vector<std::pair<ENTITY*, ENTITY*>> merges, splits;
        for (int i = 1; i <= nm.Extent(); ++i) {
            auto& c = claim[i];
            ENTITY* e = nullptr;
            if (!c.empty()) {
                // Several old entities claiming one new shape are a merge. The first in source
                // order survives, unless one of them already stands on this very shape, in which
                // case that one is preferred.
                int surv = c[0];
                for (int j : c)
                    if (old[j].s.IsSame(nm(i))) { surv = j; break; }
                e = old[surv].e;
                for (int j : c)
                    if (j != surv) merges.push_back({e, old[j].e});
            } else {
                e = new_entity(k, false);
                // An unclaimed shape gets a new entity. It is told as a split when some old entity
                // had this shape as a secondary image; otherwise it is simply new and no attribute
                // hears of it.
                if (split_from[i] >= 0) splits.push_back({old[split_from[i]].e, e});
            }
            bind(static_cast<gkr_topology*>(e), target, nm(i));
            ents[k][i - 1] = e;
        }
        for (size_t j = 0; j < old.size(); ++j)
            if (!primary[j]) losers.push_back(old[j].e);
        // Told after the loop, when the entities of this kind have their new shapes, so that
        // attributes do not meet half-bound pieces.
        for (auto& [from, piece] : splits) split_attrib(from, piece);
        for (auto& [surv, other] : merges) {
            // Merged faces and edges are told once their survivors' geometry is in place,
            // so that attributes can read the geometry of both entities.
            if (k == GK_VERTEX) merge_attrib(surv, other);
            else cell_merges.push_back({surv, other});
            losers.push_back(other);
        }
        if (k == GK_FACE) {
            // Kept for the geometry step, where a split piece looks for the surface of the face it
            // came from and merged faces decide whether their surfaces merge too.
            for (auto& [from, piece] : splits) face_split_from[piece] = from;
            face_merges = merges;
        }
    }

    // Containers (lumps, shells, loops/wires) follow the majority of their members.
    std::unordered_map<const ENTITY*, int> new_member_index[GK_COUNT];
    for (gkr_kind k : {GK_FACE, GK_EDGE})
        for (int i = 0; i < (int)ents[k].size(); ++i) new_member_index[k][ents[k][i]] = i;
    std::vector<bool> wire_unchanged(g->wires.Extent() + 1, false);
    for (gkr_kind k : {GK_LUMP, GK_SHELL, GK_LOOP}) {
        gkr_kind mk = k == GK_LOOP ? GK_EDGE : GK_FACE;
        TopAbs_ShapeEnum mt = member_type(k);
        // old member entity -> old container entity
        const auto& nm = g->map(k);
        // Containers whose engine shape did not change keep their entity directly.
        std::vector<ENTITY*> direct(nm.Extent() + 1, nullptr);
        std::unordered_map<const ENTITY*, bool> directly_kept;
        for (int i = 1; i <= nm.Extent(); ++i) {
            bool free_wire = k == GK_LOOP && !g->wire_is_loop[i];
            for (BODY* b : sources) {
                if (!b || !b->geom()) continue;
                // The same engine shape in an old body settles the matter without a vote. Sources
                // are tried in order and the first usable match ends the search.
                int oi = b->geom()->map(k).FindIndex(nm(i));
                if (!oi || oi > (int)b->entities(k).size()) continue;
                ENTITY* o = b->entities(k)[oi - 1];
                // A loop entity cannot serve a free wire, nor a wire entity a loop. Such a change
                // is left to the vote below, which replaces the entity and tells its attributes.
                if (k == GK_LOOP && (gkr_cast<WIRE>(o) != nullptr) != free_wire)
                    continue;
                if (!directly_kept.count(o)) {
                    direct[i] = o;
                    directly_kept[o] = true;
                    // Being the same shape does not include the orientation, which decides the
                    // senses of the coedges. So a wire counts as unchanged just when the
                    // orientation agrees as well.
                    if (k == GK_LOOP) wire_unchanged[i] = b->geom()->map(k)(oi).IsEqual(nm(i));
                }
                break;
            }
        }
        // The others vote: old member entity -> old container entity.
        std::unordered_map<const ENTITY*, ENTITY*> owner_of;
        std::vector<ENTITY*> old_containers;
        for (BODY* b : sources)
            if (b && b->geom()) {
                const auto& v = b->entities(k);
                const auto& om = b->geom()->map(k);
                for (int i = 0; i < (int)v.size(); ++i) {
                    old_containers.push_back(v[i]);
                    // Containers already placed do not take part in the vote. A member shared by
                    // two of the others counts for the first one met, because emplace does not
                    // overwrite.
                    if (directly_kept.count(v[i])) continue;
                    TopTools_IndexedMapOfShape mem;
                    TopExp::MapShapes(om(i + 1), mt, mem);
                    for (int m = 1; m <= mem.Extent(); ++m)
                        if (ENTITY* me = gkr_entity_of(b, mem(m))) owner_of.emplace(me, v[i]);
                }
            }
        ents[k].assign(nm.Extent(), nullptr);
        std::unordered_map<const ENTITY*, int> taken;  // old container -> new index it kept
        // The values mean: 0 kept directly, a positive number the new index it went to, -1 merged
        // away or replaced. An old container missing from the map found no use at all. Both of the
        // last two cases are lost below.
        for (auto& [o, yes] : directly_kept) taken[o] = 0;
        std::vector<std::pair<ENTITY*, ENTITY*>> splits, merges, replaces;
        for (int i = 1; i <= nm.Extent(); ++i) {
            if (direct[i]) {
                bind(static_cast<gkr_topology*>(direct[i]), target, nm(i));
                ents[k][i - 1] = direct[i];
                continue;
            }
            bool free_wire = k == GK_LOOP && !g->wire_is_loop[i];
            TopTools_IndexedMapOfShape mem;
            TopExp::MapShapes(nm(i), mt, mem);
            std::map<ENTITY*, int> votes;
            // votes is keyed by address, whose order changes from run to run. This list keeps the
            // order in which the candidates were met, so the outcome is repeatable.
            std::vector<ENTITY*> order;
            for (int m = 1; m <= mem.Extent(); ++m) {
                int mi = g->map(mk).FindIndex(mem(m));
                if (!mi) continue;
                // Members that lived on are the old entities themselves and so lead to their old
                // container. Newly made members are not in owner_of and cast no vote.
                auto it = owner_of.find(ents[mk][mi - 1]);
                if (it == owner_of.end()) continue;
                if (!votes[it->second]++) order.push_back(it->second);
            }
            ENTITY* best = nullptr;
            int bv = 0;
            // The comparison is strict, so a tie goes to the container met first: with three faces
            // each from A and B, and a face of A visited first, A wins.
            for (ENTITY* o : order)
                if (votes[o] > bv) bv = votes[o], best = o;
            // A wire that became a loop (covering) or the reverse changes its class: the new
            // entity replaces the old one.
            ENTITY* e;
            if (best && k == GK_LOOP && (gkr_cast<WIRE>(best) != nullptr) != free_wire) {
                e = new_entity(k, free_wire);
                if (!taken.count(best)) {
                    taken[best] = -1;
                    replaces.push_back({best, e});
                }
            } else if (best && !taken.count(best)) {
                // The winner is still free and carries on here. If an earlier new container has
                // already taken it, this one becomes a piece split off from it: a shell falling
                // into two keeps its entity for the first and gets a new one for the second.
                e = best;
                taken[best] = i;
            } else {
                e = new_entity(k, free_wire);
                if (best) splits.push_back({best, e});
            }
            // The remaining voters are absorbed. Once marked they are no longer available to a
            // later container, which makes the order of the new containers matter when old ones
            // compete.
            for (ENTITY* o : order)
                if (o != best && !taken.count(o)) {
                    taken[o] = -1;
                    merges.push_back({e, o});
                }
            bind(static_cast<gkr_topology*>(e), target, nm(i));
            ents[k][i - 1] = e;
        }
        for (ENTITY* o : old_containers)
            if (!taken.count(o)) losers.push_back(o);
            else if (taken[o] < 0) losers.push_back(o);
        for (auto& [from, piece] : splits) split_attrib(from, piece);
        for (auto& [surv, other] : merges) merge_attrib(surv, other);
        for (auto& [old_e, new_e] : replaces) replace_attrib(old_e, new_e, 1);
    }
    // Wires sit in the list of the engine's wires, so that it stays parallel to the map, and again
    // in a list of their own, which body and wire navigation use.
    for (ENTITY* e : ents[GK_LOOP])
        if (gkr_cast<WIRE>(e))
            ents[GK_WIRE].push_back(e);

    // Coedges: one per edge use in each wire, kept when loop, edge and sense agree.
    std::map<std::tuple<ENTITY*, ENTITY*, int, int>, COEDGE*> old_co;  // (owner, edge, sense, nth) -> coedge
    for (BODY* b : sources)
        if (b) {
            // Counts repeated uses of one edge in one sense by the same owner, so that they have
            // separate keys. A seam used once forward and once reversed already differs by its
            // sense, and both uses get 0.
            std::map<std::tuple<ENTITY*, ENTITY*, int>, int> nth;
            for (ENTITY* c : b->entities(GK_COEDGE)) {
                auto* co = static_cast<COEDGE*>(c);
                int n = nth[{co->owner(), co->edge(), co->sense()}]++;
                old_co.emplace(std::make_tuple(co->owner(), (ENTITY*)co->edge(), (int)co->sense(), n), co);
            }
        }
    std::unordered_map<COEDGE*, bool> co_used;
    std::vector<int> face_of_wire(g->wires.Extent() + 1, 0);
    // A wire that bounds no face keeps 0 and is explored below without a face.
    for (int f = 1; f <= g->faces.Extent(); ++f)
        for (TopoDS_Iterator it(g->faces(f)); it.More(); it.Next())
            if (int wi = g->wires.FindIndex(it.Value())) face_of_wire[wi] = f;
    for (int i = 1; i <= g->wires.Extent(); ++i) {
        ENTITY* owner = ents[GK_LOOP][i - 1];
        const TopoDS_Wire& w = TopoDS::Wire(g->wires(i));
        // An unchanged wire keeps its coedges as they are.
        const std::vector<COEDGE*>* kept = nullptr;
        if (auto* chain = gkr_cast<gkr_coedge_chain>(owner))
            kept = &chain->coedges();
        if (kept && !kept->empty() && wire_unchanged[i]) {
            // The shortcut holds just if the coedges still name this owner and none has been
            // handed out already. Otherwise the wire is walked like a changed one.
            bool same = true;
            for (COEDGE* co : *kept) same = same && co->owner() == owner && !co_used.count(co);
            if (same) {
                for (COEDGE* co : *kept) {
                    co_used[co] = true;
                    if (co->body() != target) {
                        co->backup();
                        co->gkr_set(target, owner, co->edge(), co->sense(), co->gkr_index());
                    }
                    ents[GK_COEDGE].push_back(co);
                }
                continue;
            }
        }
        std::vector<TopoDS_Edge> order;
        // Connected order where the wire allows it.
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(w, TopAbs_EDGE, all);
        int nocc = 0;
        for (TopoDS_Iterator it(w); it.More(); it.Next()) ++nocc;
        // With the face given, the engine can use the edges' curves on it to find the right order
        // where edges meet themselves, as at a seam.
        if (face_of_wire[i]) {
            for (BRepTools_WireExplorer ex(w, TopoDS::Face(g->faces(face_of_wire[i]))); ex.More(); ex.Next()) order.push_back(ex.Current());
        } else {
            for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) order.push_back(ex.Current());
        }
        // The explorer follows connections and stops where the wire is broken, leaving edges out.
        // Fewer visits than stored uses means that, and the stored order is taken so that no edge
        // use goes missing.
        if ((int)order.size() != nocc) {
            order.clear();
            for (TopoDS_Iterator it(w); it.More(); it.Next()) order.push_back(TopoDS::Edge(it.Value()));
        }
        std::vector<COEDGE*> cos;
        std::map<std::tuple<ENTITY*, ENTITY*, int>, int> nth;
        for (const TopoDS_Edge& ed : order) {
            int ei = g->edges.FindIndex(ed);
            if (!ei) continue;
            auto* edge = static_cast<EDGE*>(ents[GK_EDGE][ei - 1]);
            int sense = ed.Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD;
            // The same count as for the old coedges makes the keys match: the second forward use
            // of an edge in a loop finds the coedge that was second before. An owner or edge that
            // was replaced finds nothing and gets a new coedge.
            int n = nth[{owner, edge, sense}]++;
            auto it = old_co.find({owner, edge, sense, n});
            COEDGE* co;
            if (it != old_co.end() && !co_used[it->second]) {
                co = it->second;
            } else {
                co = new COEDGE;
                gkr_note_created(co);
            }
            co_used[co] = true;
            int idx = (int)cos.size();
            // A coedge that needs no change gets no backup. The index must equal its place in the
            // chain, since next and previous step through the chain by it.
            if (co->body() != target || co->owner() != owner || co->edge() != edge || co->sense() != sense || co->gkr_index() != idx) {
                co->backup();
                co->gkr_set(target, owner, edge, (REVBIT)sense, idx);
            }
            cos.push_back(co);
            ents[GK_COEDGE].push_back(co);
        }
        if (auto* chain = gkr_cast<gkr_coedge_chain>(owner); chain && chain->coedges() != cos) {
            chain->backup();
            chain->gkr_set_coedges(cos);
        }
    }
    // Coedges that no wire took up again are lost.
    for (auto& [key, co] : old_co)
        if (!co_used.count(co)) losers.push_back(co);

    // Geometry: shared by handle; a face whose surface changed is told so.
    std::unordered_map<const void*, ENTITY*> old_surf, old_curve;
    std::unordered_map<const ENTITY*, ENTITY*> old_point_of_vertex;
    std::vector<ENTITY*> old_geoms;
    for (BODY* b : sources)
        if (b && b->geom()) {
            for (ENTITY* s : b->entities(GK_SURFACE)) {
                // Noted even without an equation handle: such a surface cannot be found by key but
                // still has to be lost when nothing uses it.
                old_geoms.push_back(s);
                if (auto* se = static_cast<SURFACE*>(s); se->equation().handle())
                    old_surf.emplace(gkr_surface_key(se->equation()), s);
            }
            for (ENTITY* c : b->entities(GK_CURVE)) {
                old_geoms.push_back(c);
                if (auto* ce = static_cast<CURVE*>(c); ce->equation().handle())
                    old_curve.emplace(gkr_curve_key(ce->equation()), c);
            }
            for (int i = 0; i < (int)b->entities(GK_VERTEX).size(); ++i)
                if (i < (int)b->entities(GK_POINT).size())
                    old_point_of_vertex[b->entities(GK_VERTEX)[i]] = b->entities(GK_POINT)[i];
        }
    std::unordered_map<const void*, ENTITY*> new_geom;
    std::unordered_map<const ENTITY*, bool> geom_used;
    // A face's old surface entity: the one its engine surface was bound to.
    std::unordered_map<const ENTITY*, ENTITY*> old_surface_of_face;
    std::unordered_map<const void*, bool> new_surf_keys;
    for (BODY* b : sources)
        if (b && b->geom())
            for (int i = 0; i < (int)b->entities(GK_FACE).size(); ++i) {
                // Read from the old state's shapes, because the entities themselves may already be
                // bound to their new ones.
                auto it = old_surf.find(geom_key(TopoDS::Face(b->geom()->faces(i + 1))));
                if (it != old_surf.end()) old_surface_of_face[b->entities(GK_FACE)[i]] = it->second;
            }
    // Collected before surfaces are handed out, so that an old entity whose engine surface lives
    // on is not rebound to another one.
    for (int i = 1; i <= g->faces.Extent(); ++i) new_surf_keys[geom_key(TopoDS::Face(g->faces(i)))] = true;
    std::vector<std::pair<ENTITY*, ENTITY*>> surface_splits;  // (old surface, new surface of a piece)
    for (int i = 1; i <= g->faces.Extent(); ++i) {
        const void* key = geom_key(TopoDS::Face(g->faces(i)));
        // Faces sharing an engine surface share one entity, made at the first of them.
        if (!key || new_geom.count(key)) continue;
        auto make_eq = [&] { return gkr_surface_of_face(TopoDS::Face(g->faces(i))); };
        ENTITY* s = nullptr;
        if (!old_surf.count(key)) {
            // A new engine surface. The face's old surface entity (or, for a split piece, the
            // surface of the face it came from) takes it when nothing else keeps that entity,
            // so that the surface and its attributes live on; otherwise the new surface is a
            // piece split off the old one.
            ENTITY* face = ents[GK_FACE][i - 1];
            auto from = face_split_from.find(face);
            auto os = old_surface_of_face.find(from == face_split_from.end() ? face : from->second);
            if (os != old_surface_of_face.end()) {
                auto* old = static_cast<SURFACE*>(os->second);
                const void* old_key = old->equation().handle() ? gkr_surface_key(old->equation()) : nullptr;
                // Say a face moves from engine surface S1 to S2. If no new face uses S1, its
                // entity is rebound to S2 and keeps its attributes. If another face still stands
                // on S1, or the entity is already in use, S2 gets its own entity and is told as a
                // split.
                if (!geom_used.count(old) && !(old_key && new_surf_keys.count(old_key))) {
                    old->backup();
                    old->gkr_bind(target, std::shared_ptr<const surface>(make_eq()));
                    s = old;
                } else {
                    s = reuse_or_bind<SURFACE, surface>(old_surf, key, target, make_eq);
                    surface_splits.push_back({old, s});
                }
            }
        }
        if (!s) s = reuse_or_bind<SURFACE, surface>(old_surf, key, target, make_eq);
        new_geom[key] = s;
        geom_used[s] = true;
        ents[GK_SURFACE].push_back(s);
    }
    for (auto& [from, piece] : surface_splits) split_attrib(from, piece);
    // Merged faces merge their surfaces when the lost face's surface is not kept.
    for (auto& [surv, lost] : face_merges) {
        // The survivor's surface takes over the lost one's attributes. Nothing is told when the
        // lost face's surface is still in use, for then it has not gone, nor when both are the
        // same entity.
        auto ls = old_surface_of_face.find(lost);
        int si = g->faces.FindIndex(gkr_shape(surv));
        if (ls == old_surface_of_face.end() || !si || geom_used.count(ls->second)) continue;
        auto ns = new_geom.find(geom_key(TopoDS::Face(g->faces(si))));
        if (ns != new_geom.end() && ns->second != ls->second) merge_attrib(ns->second, ls->second);
    }
    for (int i = 1; i <= g->edges.Extent(); ++i) {
        const void* key = geom_key(TopoDS::Edge(g->edges(i)));
        // Edges without a 3D curve are left out, so the curve list can be shorter than the edge
        // list and must not be indexed by edge.
        if (!key || new_geom.count(key)) continue;
        ENTITY* c = reuse_or_bind<CURVE, curve>(old_curve, key, target,
                                                [&] { return gkr_curve_of_edge(TopoDS::Edge(g->edges(i))); });
        new_geom[key] = c;
        geom_used[c] = true;
        ents[GK_CURVE].push_back(c);
    }
    for (int i = 1; i <= g->vertices.Extent(); ++i) {
        ENTITY* v = ents[GK_VERTEX][i - 1];
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(g->vertices(i)));
        position pos(p.X(), p.Y(), p.Z());
        APOINT* ap;
        auto it = old_point_of_vertex.find(v);
        // A surviving vertex keeps its point entity and moves it if need be. The tolerance of 0
        // lets a change of position through however small, so the point does not drift from its
        // vertex.
        if (it != old_point_of_vertex.end() && !geom_used.count(it->second)) {
            ap = static_cast<APOINT*>(it->second);
            if (!same_point(ap->coords(), pos, 0.0)) {
                ap->backup();
                ap->gkr_set(pos);
            }
        } else {
            ap = new APOINT(pos);
            gkr_note_created(ap);
        }
        geom_used[ap] = true;
        // One point is added per vertex, in the same order. VERTEX::geometry finds its point by
        // index and relies on that.
        ents[GK_POINT].push_back(ap);
    }
    for (BODY* b : sources)
        if (b)
            for (ENTITY* p : b->entities(GK_POINT)) old_geoms.push_back(p);
    // Faces and edges whose geometry entity changed.
    if (kind == GKR_MODIFY || kind == GKR_LOCAL_OP) {
        for (BODY* b : sources) {
            if (!b || !b->geom()) continue;
            for (int i = 0; i < (int)b->entities(GK_FACE).size(); ++i) {
                ENTITY* f = b->entities(GK_FACE)[i];
                if (f->is_deleted()) continue;
                // Live faces already carry their new shape, while b still holds the old one at the
                // same index. Comparing the two shows whether the engine surface changed. A face
                // merged away still has its old shape, is not found here and is skipped.
                int ni = g->faces.FindIndex(gkr_shape(f));
                if (!ni) continue;
                const void* ok = geom_key(TopoDS::Face(b->geom()->faces(i + 1)));
                const void* nk = geom_key(TopoDS::Face(g->faces(ni)));
                if (ok == nk) continue;
                if (kind == GKR_LOCAL_OP) lop_change_attrib(f);
                else replace_geometry_attrib(f, new_geom[nk]);
            }
        }
    }
    for (ENTITY* o : old_geoms)
        if (!geom_used.count(o)) losers.push_back(o);

    // A lost face or edge keeps answering its old geometry while its merge is told.
    std::unordered_map<const ENTITY*, ENTITY*> retired;
    for (auto& [surv, lost] : cell_merges) {
        ENTITY* geom = nullptr;
        if (auto* f = gkr_cast<FACE>(lost))
            geom = f->geometry();
        else if (auto* e = gkr_cast<EDGE>(lost))
            geom = e->geometry();
        if (geom) retired[lost] = geom;
    }
    // The order matters: the old state is recorded, the new one set, then merges are told with
    // both entities still alive, and just then are the losers deleted.
    target->backup();
    target->gkr_set_state(g, ents);
    g_retired_geometry = &retired;
    for (auto& [surv, lost] : cell_merges) merge_attrib(surv, lost);
    // Cleared at once, since the map it points to is local to this call.
    g_retired_geometry = nullptr;
    for (ENTITY* e : losers) lose_entity(e);
    for (BODY* b : sources)
        if (b && b != target) {
            // The body is emptied before it is lost. BODY::lose deletes everything in its lists,
            // and many of those entities now live in the target.
            std::vector<ENTITY*> none[GK_COUNT];
            b->backup();
            b->gkr_set_state(nullptr, none);
            lose_entity(b);
        }
}

int gkr_update_body(BODY* target, const TopoDS_Shape& root, const BRepTools_History* hist,
                    const std::vector<BODY*>& sources, gkr_change_kind kind,
                    const std::vector<TopoDS_Shape>* preferred) {
    // An engine failure half way leaves the changes recorded so far in the board, which
    // the caller's failed outcome rolls back.
    return gkr_guard([&] { update_body(target, root, hist, sources, kind, preferred); });
}

BODY* gkr_make_empty_body() {
    auto* b = new BODY;
    gkr_note_created(b);
    return b;
}

BODY* gkr_make_body(const TopoDS_Shape& root) {
    auto* b = new BODY;
    gkr_note_created(b);
    // The body is its own source but has no geometry yet, so nothing is matched and new entities
    // are made throughout. On failure null is returned.
    if (gkr_update_body(b, root, nullptr, {b}, GKR_MODIFY)) return nullptr;
    return b;
}

// Shape table of one save: every engine shape the records refer to, written once as a
// single compound so that shared sub-shapes stay shared (backups in saved history included).
namespace {
// Filled while one save runs; gkr_save_shapes_end turns it into data and empties it. The list
// below is its counterpart during a restore.
TopTools_IndexedMapOfShape g_save_shapes;
std::vector<TopoDS_Shape> g_restored_shapes;
// Records count from 0, the map from 1. A shape entered again gets its earlier number, whatever
// its orientation, which is why orientation is written beside the index. A null shape is written
// as -1.
int save_shape(const TopoDS_Shape& s) { return s.IsNull() ? -1 : g_save_shapes.Add(s) - 1; }
TopoDS_Shape restored_shape(int i, int orient) {
    // An index out of range, including the -1 of a null shape, gives a null shape instead of
    // reading outside the list.
    if (i < 0 || i >= (int)g_restored_shapes.size()) return TopoDS_Shape();
    return g_restored_shapes[i].Oriented(orient ? TopAbs_REVERSED : TopAbs_FORWARD);
}
int orient_of(const TopoDS_Shape& s) { return s.Orientation() == TopAbs_REVERSED ? 1 : 0; }
}  // namespace

// ---- navigation
// Queries on entities run guarded too: an engine failure answers the fallback value.
template <class T, class F>
static T guarded(T fallback, F f) {
    T r = fallback;
    // If f fails half way, whatever it may have left in r is dropped and the fallback is returned.
    if (gkr_guard([&] { r = f(); })) return fallback;
    return r;
}
namespace {
const gkr_body_geom* geom_of(const gkr_topology* e) { return e && e->body() ? e->body()->geom().get() : nullptr; }
ENTITY* ent(const BODY* b, const TopoDS_Shape& s) { return gkr_entity_of(b, s); }
template <class T>
T* first_ancestor(const gkr_topology* e, TopAbs_ShapeEnum sub, TopAbs_ShapeEnum anc) {
    const gkr_body_geom* g = geom_of(e);
    if (!g) return nullptr;
    const auto& m = g->ancestors(sub, anc);
    int i = m.FindIndex(gkr_shape(e));
    // With several parents the first in the engine's order is taken. A face shared by two shells
    // therefore answers the first one, and the other is not reachable this way.
    if (!i || m(i).IsEmpty()) return nullptr;
    return gkr_cast<T>(ent(e->body(), m(i).First()));
}
// Children of a shape of one type, in the shape's own order.
std::vector<TopoDS_Shape> children(const TopoDS_Shape& s, TopAbs_ShapeEnum t) {
    std::vector<TopoDS_Shape> v;
    if (s.IsNull()) return v;
    // Looks one level down, not through the whole shape: the faces of a solid are not found here,
    // those of a shell are.
    for (TopoDS_Iterator it(s); it.More(); it.Next())
        if (it.Value().ShapeType() == t) v.push_back(it.Value());
    return v;
}
std::vector<TopoDS_Shape> shell_children(const TopoDS_Shape& s) { return children(s, TopAbs_SHELL); }
std::vector<TopoDS_Shape> face_children(const TopoDS_Shape& s) { return children(s, TopAbs_FACE); }
template <class T>
T* next_sibling(const gkr_topology* e, const TopoDS_Shape& parent,
                std::vector<TopoDS_Shape> (*order)(const TopoDS_Shape&))
{
    const gkr_body_geom* g = geom_of(e);
    // The children are listed by order just at the first question about a parent; walking a
    // shell's faces does not list them anew at each step.
    return g ? gkr_cast<T>(ent(e->body(), g->next_child(parent, gkr_shape(e), order))) : nullptr;
}
std::vector<TopoDS_Shape> face_wires(const TopoDS_Shape& f) {
    auto v = children(f, TopAbs_WIRE);
    if (v.size() > 1) {
        TopoDS_Wire outer = BRepTools::OuterWire(TopoDS::Face(f));
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].IsSame(outer)) {
                // The outer wire moves to the front and the others keep their order: a, b, outer,
                // c becomes outer, a, b, c. FACE::loop takes the first entry, so it answers the
                // outer loop.
                std::rotate(v.begin(), v.begin() + i, v.begin() + i + 1);
                break;
            }
    }
    return v;
}
}  // namespace

void gkr_topology::roll_swap(ENTITY* other) {
    ENTITY::roll_swap(other);
    auto* o = static_cast<gkr_topology*>(other);
    // Contents are exchanged, not copied, so what was current goes into the backup and the same
    // step works in the other direction too.
    std::swap(body_, o->body_);
    std::swap(shape_, o->shape_);
}
void gkr_topology::fix_pointers(ENTITY* array[], SCAN_TYPE) {
    fix_entity_common(array);
    body_ = gkr_cast<BODY>(read_array(array, body_));
}
void gkr_topology::save_topology(const char* name, ENTITY_LIST& list, const std::vector<COEDGE*>* coedges) const {
    save_begin(0);
    write_id_level(name, 1);
    save_entity_common(list);
    write_ptr(body_, list);
    // The order of the fields is that read by gkr_restore_topology. The coedge list is written
    // just for loops and wires, with its length first, so the reader has to know the kind.
    write_int(save_shape(gkr_shape(this)));
    write_int(orient_of(gkr_shape(this)));
    if (coedges) {
        write_int((int)coedges->size());
        for (COEDGE* c : *coedges) write_ptr(c, list);
    }
    save_end(list);
}
static void fix_coedges(std::vector<COEDGE*>& v, ENTITY* array[]) {
    for (COEDGE*& c : v) {
        ENTITY* e = read_array(array, reinterpret_cast<ENTITY*>(c));
        // Up to here the entries are placeholders from the record. One that does not lead to a
        // coedge is left null and fails the restore.
        c = gkr_cast<COEDGE>(e);
        if (!c) restore_mark_failed();
    }
}
void gkr_coedge_chain::fix_pointers(ENTITY* array[], SCAN_TYPE scan) {
    gkr_topology::fix_pointers(array, scan);
    fix_coedges(coedges_, array);
}
void gkr_coedge_chain::roll_swap(ENTITY* other) {
    gkr_topology::roll_swap(other);
    std::swap(coedges_, static_cast<gkr_coedge_chain*>(other)->coedges_);
}
// After a restore: the entity takes its shape from the save's shape table.
void gkr_topology_post_restore(ENTITY* e) {
    auto* t = gkr_cast<gkr_topology>(e);
    if (!t) return;
    // This needs the shape table read by gkr_restore_shapes. If the index finds nothing, the
    // entity stays unbound, and the body's own check then refuses it.
    TopoDS_Shape s = restored_shape(t->gkr_restore_index(), t->gkr_restore_orient());
    if (!s.IsNull()) t->gkr_bind(t->body(), std::make_shared<const gkr_shape_ref>(s));
}

const gkr_type_info& BODY::body_type_info() { static const gkr_type_info t{BODY_TYPE, 1, &ENTITY::entity_type_info(), "body"}; return t; }
const gkr_type_info& LUMP::lump_type_info() { static const gkr_type_info t{LUMP_TYPE, 1, &ENTITY::entity_type_info(), "lump"}; return t; }
const gkr_type_info& SHELL::shell_type_info() { static const gkr_type_info t{SHELL_TYPE, 1, &ENTITY::entity_type_info(), "shell"}; return t; }
const gkr_type_info& WIRE::wire_type_info() { static const gkr_type_info t{WIRE_TYPE, 1, &ENTITY::entity_type_info(), "wire"}; return t; }
const gkr_type_info& FACE::face_type_info() { static const gkr_type_info t{FACE_TYPE, 1, &ENTITY::entity_type_info(), "face"}; return t; }
const gkr_type_info& LOOP::loop_type_info() { static const gkr_type_info t{LOOP_TYPE, 1, &ENTITY::entity_type_info(), "loop"}; return t; }
const gkr_type_info& COEDGE::coedge_type_info() { static const gkr_type_info t{COEDGE_TYPE, 1, &ENTITY::entity_type_info(), "coedge"}; return t; }
const gkr_type_info& EDGE::edge_type_info() { static const gkr_type_info t{EDGE_TYPE, 1, &ENTITY::entity_type_info(), "edge"}; return t; }
const gkr_type_info& VERTEX::vertex_type_info() { static const gkr_type_info t{VERTEX_TYPE, 1, &ENTITY::entity_type_info(), "vertex"}; return t; }
int BODY::identity(int l) const { return gkr_identity(body_type_info(), l); }
int LUMP::identity(int l) const { return gkr_identity(lump_type_info(), l); }
int SHELL::identity(int l) const { return gkr_identity(shell_type_info(), l); }
int WIRE::identity(int l) const { return gkr_identity(wire_type_info(), l); }
int FACE::identity(int l) const { return gkr_identity(face_type_info(), l); }
int LOOP::identity(int l) const { return gkr_identity(loop_type_info(), l); }
int COEDGE::identity(int l) const { return gkr_identity(coedge_type_info(), l); }
int EDGE::identity(int l) const { return gkr_identity(edge_type_info(), l); }
int VERTEX::identity(int l) const { return gkr_identity(vertex_type_info(), l); }

BODY::BODY() = default;
BODY::~BODY() = default;
ENTITY* BODY::make_copy() const { return new BODY(*this); }
void BODY::roll_swap(ENTITY* other) {
    ENTITY::roll_swap(other);
    auto* o = static_cast<BODY*>(other);
    std::swap(geom_, o->geom_);
    for (int k = 0; k < GK_COUNT; ++k) std::swap(ents_[k], o->ents_[k]);
    std::swap(transf_, o->transf_);
    std::swap(has_transf_, o->has_transf_);
}
void BODY::gkr_swap_contents(BODY* o) {
    // Both bodies are recorded before anything moves, so one roll-back puts both right.
    backup();
    o->backup();
    std::swap(geom_, o->geom_);
    for (int k = 0; k < GK_COUNT; ++k) std::swap(ents_[k], o->ents_[k]);
    std::swap(transf_, o->transf_);
    std::swap(has_transf_, o->has_transf_);
    // Each entity that changed hands names its new body, coedges included: a save
    // follows these pointers, so a stale one would write the other body along. The
    // change is recorded so that a roll-back names the old body again.
    for (BODY* b : {this, o})
        for (int k = 0; k < GK_COUNT; ++k)
            for (ENTITY* e : b->ents_[k]) {
                if (auto* t = gkr_cast<gkr_topology>(e)) {
                    if (t->body() == b) continue;
                    t->backup();
                    // The shape reference is passed on as it is; what changes is the body's name,
                    // not the geometry.
                    t->gkr_bind(b, t->shape_ref());
                } else if (auto* co = gkr_cast<COEDGE>(e)) {
                    if (co->body() == b) continue;
                    co->backup();
                    co->gkr_set(b, co->owner(), co->edge(), co->sense(), co->gkr_index());
                } else if (auto* sf = gkr_cast<SURFACE>(e)) {
                    if (sf->body() == b) continue;
                    sf->backup();
                    sf->gkr_set_body(b);
                } else if (auto* c = gkr_cast<CURVE>(e)) {
                    if (c->body() == b) continue;
                    c->backup();
                    c->gkr_set_body(b);
                }
            }
}
void BODY::gkr_set_state(std::shared_ptr<const gkr_body_geom> g, std::vector<ENTITY*> ents[GK_COUNT]) {
    gkr_note_model_change();
    geom_ = std::move(g);
    // The lists are moved out of the caller's arrays, which are not to be used afterwards. No
    // backup is made here: a caller changing a recorded body has to call backup() first, as
    // update_body does.
    for (int k = 0; k < GK_COUNT; ++k) ents_[k] = std::move(ents[k]);
}
void BODY::gkr_set_transf(const transf* t) {
    backup();
    has_transf_ = t != nullptr;
    // Without a transform the stored one goes back to the default, so a save does not write
    // leftover numbers.
    transf_ = t ? *t : transf();
}
void BODY::lose() {
    if (is_deleted()) return;
    for (int k = 0; k < GK_COUNT; ++k)
        for (ENTITY* e : std::vector<ENTITY*>(ents_[k]))
            if (!e->is_deleted()) e->lose();
    ENTITY::lose();
}
namespace {
// Null for a body without geometry. The lookups below use the result unchecked, so callers test
// index_of first.
gkr_body_index* index_of(const BODY* b) { return b && b->geom() ? &b->geom()->index : nullptr; }
const gkr_body_index& geometry_index(const BODY* b)
{
    gkr_body_index& x = *index_of(b);
    if (!x.has_geometry) {
        for (ENTITY* e : b->entities(GK_SURFACE))
            x.surface_of.emplace(gkr_surface_key(static_cast<SURFACE*>(e)->equation()), e);
        for (ENTITY* e : b->entities(GK_CURVE))
            x.curve_of.emplace(gkr_curve_key(static_cast<CURVE*>(e)->equation()), e);
        x.has_geometry = true;
    }
    return x;
}
const gkr_body_index& coedge_index(const BODY* b)
{
    gkr_body_index& x = *index_of(b);
    if (!x.has_coedges) {
        // The coedges of one edge form a ring in body order.
        std::unordered_map<const ENTITY*, std::vector<COEDGE*>> of_edge;
        for (ENTITY* c : b->entities(GK_COEDGE))
            of_edge[static_cast<COEDGE*>(c)->edge()].push_back(static_cast<COEDGE*>(c));
        for (auto& [edge, ring] : of_edge) {
            x.first_coedge.emplace(edge, ring.front());
            // With three coedges c0, c1, c2 the partners run c0 to c1, c1 to c2 and c2 back to c0.
            // An edge used once has no partner, stored as null.
            for (size_t i = 0; i < ring.size(); ++i)
                x.partner.emplace(ring[i], ring.size() > 1 ? ring[(i + 1) % ring.size()] : nullptr);
        }
        x.has_coedges = true;
    }
    return x;
}
const gkr_body_index& position_index(const BODY* b)
{
    gkr_body_index& x = *index_of(b);
    if (!x.has_positions) {
        // Lumps and wires can share one map because they are different entities. next_listed
        // checks that the place it finds really holds the entity in the list asked for.
        for (gkr_kind k : {GK_LUMP, GK_WIRE})
            for (size_t i = 0; i < b->entities(k).size(); ++i)
                x.position.emplace(b->entities(k)[i], i);
        x.has_positions = true;
    }
    return x;
}
const gkr_body_index& vertex_edge_index(const BODY* b)
{
    gkr_body_index& x = *index_of(b);
    if (!x.has_vertex_edges) {
        for (ENTITY* e : b->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(e);
            VERTEX* s = edge->start();
            VERTEX* t = edge->end();
            if (s != nullptr)
                x.edges_at[s].push_back(edge);
            if (t != nullptr && t != s)
                x.edges_at[t].push_back(edge);
        }
        x.has_vertex_edges = true;
    }
    return x;
}
// The entity after e in the body's list of kind k (null when last or not listed).
ENTITY* next_listed(const BODY* b, const ENTITY* e, gkr_kind k)
{
    if (!index_of(b))
        return nullptr;
    const auto& pos = position_index(b).position;
    auto it = pos.find(e);
    const auto& v = b->entities(k);
    // The step forward is checked against the list's size, so the last entry gives null rather
    // than running over the end.
    return it != pos.end() && it->second + 1 < v.size() && v[it->second] == e ? v[it->second + 1] : nullptr;
}
// The geometry entity bound to an engine surface or curve. An entity rebound since the
// lookup was made (while a restore binds the equations read) sends it to the list itself.
template <class Geom, class Engine>
ENTITY* geometry_of(const BODY* b, const void* key, std::unordered_map<const void*, ENTITY*> gkr_body_index::*map,
                    Engine engine_of)
{
    if (!index_of(b))
        return nullptr;
    const auto& m = geometry_index(b).*map;
    auto it = m.find(key);
    // The entity found must still carry the key, since its equation may have been bound anew after
    // the lookup was filled.
    if (it != m.end() && engine_of(static_cast<Geom*>(it->second)->equation()) == key)
        return it->second;
    for (ENTITY* e : b->entities(std::is_same_v<Geom, SURFACE> ? GK_SURFACE : GK_CURVE))
        if (engine_of(static_cast<Geom*>(e)->equation()) == key) {
            // A hit in the list that the lookup missed shows the lookup to be out of date. It is
            // emptied here and filled again at the next question.
            index_of(b)->has_geometry = false;
            index_of(b)->surface_of.clear();
            index_of(b)->curve_of.clear();
            return e;
        }
    return nullptr;
}
} // namespace

LUMP* BODY::lump() const { return ents_[GK_LUMP].empty() ? nullptr : static_cast<LUMP*>(ents_[GK_LUMP][0]); }
WIRE* BODY::wire() const { return ents_[GK_WIRE].empty() ? nullptr : static_cast<WIRE*>(ents_[GK_WIRE][0]); }
box BODY::bound() const {
    return guarded(box(), [&] { return bound_unguarded(); });
}
// Through cuts size their tools from the part's box, so it is asked once a feature; the
// engine works it out over every face and edge.
box BODY::bound_unguarded() const {
    if (!geom_)
        return box();
    // The transform goes into the question, so a body moved since then gets a fresh box without
    // anything having to be cleared.
    if (const box* kept = geom_->world_box(transform()))
        return *kept;
    box result;
    TopoDS_Shape w = gkr_body_world(this);
    if (!w.IsNull()) {
        Bnd_Box bb;
        // The two flags leave out stored triangulations and shape tolerances, so the box follows
        // the geometry itself and is not widened by the tolerance.
        BRepBndLib::AddOptimal(w, bb, Standard_False, Standard_False);
        if (!bb.IsVoid()) {
            double a, b, c, d, e, f;
            bb.Get(a, b, c, d, e, f);
            result = box(position(a, b, c), position(d, e, f));
        }
    }
    // An empty result is kept as well; a body without extent is not measured again and again.
    geom_->keep_world_box(transform(), result);
    return result;
}

LUMP* LUMP::next() const { return static_cast<LUMP*>(next_listed(body_, this, GK_LUMP)); }
SHELL* LUMP::shell() const {
    const TopoDS_Shape& s = gkr_shape(this);
    if (s.IsNull()) return nullptr;
    // A lump made from a free shell stands on the shell itself and has no shell children, so the
    // same shape is looked up again as a shell.
    if (s.ShapeType() == TopAbs_SHELL)
        return gkr_cast<SHELL>(ent(body_, s));
    auto v = children(s, TopAbs_SHELL);
    return v.empty() ? nullptr : gkr_cast<SHELL>(ent(body_, v[0]));
}
SHELL* SHELL::next() const {
    // Just shells of a solid have siblings. A free shell is the one shell of its lump, so its
    // chain ends at once.
    if (LUMP* l = lump(); l && gkr_shape(l).ShapeType() == TopAbs_SOLID)
        return next_sibling<SHELL>(this, gkr_shape(l), shell_children);
    return nullptr;
}
LUMP* SHELL::lump() const {
    if (LUMP* l = first_ancestor<LUMP>(this, TopAbs_SHELL, TopAbs_SOLID)) return l;
    if (!body_ || !body_->geom()) return nullptr;
    // No solid above it means a free shell, which is listed as a lump in its own right. It has to
    // be found in the lumps map directly, because gkr_entity_of would answer the SHELL.
    int i = body_->geom()->lumps.FindIndex(gkr_shape(this));
    return i ? static_cast<LUMP*>(body_->entities(GK_LUMP)[i - 1]) : nullptr;
}
FACE* SHELL::face() const {
    auto v = children(gkr_shape(this), TopAbs_FACE);
    return v.empty() ? nullptr : gkr_cast<FACE>(ent(body_, v[0]));
}
FACE* FACE::next() const {
    SHELL* s = shell();
    return s ? next_sibling<FACE>(this, gkr_shape(s), face_children) : nullptr;
}
SHELL* FACE::shell() const { return first_ancestor<SHELL>(this, TopAbs_FACE, TopAbs_SHELL); }
LOOP* FACE::loop() const {
    return guarded<LOOP*>(nullptr, [&]() -> LOOP* {
        auto v = face_wires(gkr_shape(this));
        return v.empty() ? nullptr : gkr_cast<LOOP>(ent(body_, v[0]));
    });
}
SURFACE* FACE::geometry() const {
    const TopoDS_Shape& s = gkr_shape(this);
    if (s.IsNull() || !body_) return nullptr;
    const void* key = geom_key(TopoDS::Face(s));
    if (ENTITY* e = geometry_of<SURFACE>(body_, key, &gkr_body_index::surface_of,
                                         [](const surface& q) -> const void* { return gkr_surface_key(q); }))
        return static_cast<SURFACE*>(e);
    // Reached when the body no longer holds the surface. During the merge notifications a lost
    // face still finds its old surface here; at other times the answer is null.
    return static_cast<SURFACE*>(retired_geometry(this));
}
REVBIT FACE::sense() const { return gkr_shape(this).Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD; }
box FACE::bound() const {
    return guarded(box(), [&]() -> box {
        const TopoDS_Shape& s = gkr_shape(this);
        if (s.IsNull()) return box();
        Bnd_Box bb;
        BRepBndLib::AddOptimal(s, bb, Standard_False, Standard_False);
        double a, b, c, d, e, f;
        // Reading a box with nothing in it is an error for the engine, which the guard turns into
        // an empty box.
        bb.Get(a, b, c, d, e, f);
        return box(position(a, b, c), position(d, e, f));
    });
}
LOOP* LOOP::next() const {
    FACE* f = face();
    // Uses the same ordering as FACE::loop, so stepping from the first loop visits the outer one
    // and then the holes.
    return f ? guarded<LOOP*>(nullptr, [&] { return next_sibling<LOOP>(this, gkr_shape(f), face_wires); }) : nullptr;
}
FACE* LOOP::face() const { return first_ancestor<FACE>(this, TopAbs_WIRE, TopAbs_FACE); }
WIRE* WIRE::next() const { return static_cast<WIRE*>(next_listed(body_, this, GK_WIRE)); }

static const std::vector<COEDGE*>* owner_coedges(const ENTITY* owner) {
    auto* chain = gkr_cast<gkr_coedge_chain>(owner);
    return chain ? &chain->coedges() : nullptr;
}
void COEDGE::roll_swap(ENTITY* other) {
    ENTITY::roll_swap(other);
    auto* o = static_cast<COEDGE*>(other);
    std::swap(body_, o->body_);
    std::swap(owner_, o->owner_);
    std::swap(edge_, o->edge_);
    std::swap(sense_, o->sense_);
    std::swap(index_, o->index_);
}
static bool wire_closed(const std::vector<COEDGE*>& v) {
    // Compares vertex entities, not positions: ends that merely coincide in space leave the wire
    // open. A missing start vertex counts as open too.
    return !v.empty() && v.front()->start() && v.front()->start() == v.back()->end();
}
COEDGE* COEDGE::next() const {
    const auto* v = owner_coedges(owner_);
    if (!v || v->empty() || index_ >= (int)v->size()) return nullptr;
    if (index_ + 1 < (int)v->size()) return (*v)[index_ + 1];
    // After the last coedge a closed chain starts over, so a loop walk has to stop at the coedge
    // it began with; an open wire ends with null. previous mirrors this at the front.
    return wire_closed(*v) ? (*v)[0] : nullptr;
}
COEDGE* COEDGE::previous() const {
    const auto* v = owner_coedges(owner_);
    if (!v || v->empty() || index_ >= (int)v->size()) return nullptr;
    if (index_ > 0) return (*v)[index_ - 1];
    return wire_closed(*v) ? v->back() : nullptr;
}
COEDGE* COEDGE::partner() const {
    if (!index_of(body_))
        return nullptr;
    const auto& m = coedge_index(body_).partner;
    auto it = m.find(this);
    // The edge is compared again because the coedge may have been given another one since the ring
    // was worked out.
    return it != m.end() && it->second && it->second->edge_ == edge_ ? it->second : nullptr;
}
LOOP* COEDGE::loop() const { return gkr_cast<LOOP>(owner_); }
WIRE* COEDGE::wire() const { return gkr_cast<WIRE>(owner_); }
VERTEX* COEDGE::start() const { return edge_ ? (sense_ == FORWARD ? edge_->start() : edge_->end()) : nullptr; }
VERTEX* COEDGE::end() const { return edge_ ? (sense_ == FORWARD ? edge_->end() : edge_->start()) : nullptr; }
std::shared_ptr<gkr_geom_handle> gkr_pcurve_handle(const TopoDS_Edge& e, const TopoDS_Face& f, double& a, double& b);
PCURVE* COEDGE::geometry() const {
    LOOP* l = loop();
    FACE* f = l ? l->face() : nullptr;
    if (!f || !edge_ || gkr_shape(edge_).IsNull()) return nullptr;
    TopoDS_Edge e = TopoDS::Edge(gkr_shape(edge_).Oriented(sense_ == FORWARD ? TopAbs_FORWARD : TopAbs_REVERSED));
    // Made again when the edge or the face (or the sense, which orients the edge) changed.
    const void* ek = e.TShape().get();
    // The sense is folded into the address: a reversed coedge uses the face's address plus 1. The
    // two uses of a seam edge on one face thus have different keys, although edge and face are the
    // same.
    const void* fk = reinterpret_cast<const char*>(gkr_shape(f).TShape().get()) + (sense_ == REVERSED ? 1 : 0);
    if (pcurve_ && pcurve_->gkr_made_from(ek, fk)) return pcurve_.get();
    double a = 0, b = 0;
    auto h = gkr_pcurve_handle(e, TopoDS::Face(gkr_shape(f)), a, b);
    if (!h) return nullptr;
    auto p = std::make_shared<PCURVE>();
    p->gkr_set(h, interval(a, b), ek, fk);
    // The coedge holds on to the curve, and the plain pointer returned is good until a later call
    // has to make a new one.
    pcurve_ = p;
    return pcurve_.get();
}
position coedge_start_pos(COEDGE* c) {
    VERTEX* v = c ? c->start() : nullptr;
    return v ? v->coords() : position();
}
unit_vector coedge_start_dir(COEDGE* c) {
    if (!c || !c->edge() || gkr_shape(c->edge()).IsNull()) return unit_vector();
    return guarded(unit_vector(), [&]() -> unit_vector {
        BRepAdaptor_Curve ac(TopoDS::Edge(gkr_shape(c->edge()).Oriented(TopAbs_FORWARD)));
        gp_Pnt p;
        gp_Vec d;
        // The edge is taken forward and the sense applied by hand. On a range of 0 to 2 a forward
        // coedge starts at 0 with the tangent as it is, a reversed one at 2 with the tangent
        // turned round.
        double t = c->sense() == FORWARD ? ac.FirstParameter() : ac.LastParameter();
        ac.D1(t, p, d);
        if (d.Magnitude() < 1e-14) return unit_vector();
        if (c->sense() == REVERSED) d.Reverse();
        return unit_vector(d.X(), d.Y(), d.Z());
    });
}
unit_vector coedge_end_dir(COEDGE* c) {
    if (!c || !c->edge() || gkr_shape(c->edge()).IsNull()) return unit_vector();
    return guarded(unit_vector(), [&]() -> unit_vector {
        BRepAdaptor_Curve ac(TopoDS::Edge(gkr_shape(c->edge()).Oriented(TopAbs_FORWARD)));
        gp_Pnt p;
        gp_Vec d;
        // Mirrors coedge_start_dir: the other end of the range, with the same turn for a reversed
        // coedge, so the direction points along the coedge's travel.
        double t = c->sense() == FORWARD ? ac.LastParameter() : ac.FirstParameter();
        ac.D1(t, p, d);
        if (d.Magnitude() < 1e-14) return unit_vector();
        if (c->sense() == REVERSED) d.Reverse();
        return unit_vector(d.X(), d.Y(), d.Z());
    });
}
logical planar_face_normal(FACE* f, unit_vector& normal) {
    if (!f || f->is_deleted()) return 0;
    return guarded(0, [&]() -> logical {
        // The world shape is used, so the normal includes the body's transform. normal is written
        // just when 1 is returned.
        TopoDS_Shape s = gkr_world_shape(f);
        if (s.IsNull() || s.ShapeType() != TopAbs_FACE) return 0;
        BRepAdaptor_Surface sa(TopoDS::Face(s));
        if (sa.GetType() != GeomAbs_Plane) return 0;
        gp_Dir n = sa.Plane().Axis().Direction();
        // The plane's own axis knows nothing of the face; a reversed face has its normal on the
        // other side.
        if (s.Orientation() == TopAbs_REVERSED) n.Reverse();
        normal = unit_vector(n.X(), n.Y(), n.Z());
        return 1;
    });
}
void COEDGE::save(ENTITY_LIST& list) const {
    save_begin(0);
    write_id_level("coedge", 1);
    save_entity_common(list);
    write_ptr(body_, list);
    write_ptr(owner_, list);
    write_ptr(edge_, list);
    write_int(sense_);
    write_int(index_);
    save_end(list);
}
void COEDGE::fix_pointers(ENTITY* array[], SCAN_TYPE) {
    fix_entity_common(array);
    body_ = gkr_cast<BODY>(read_array(array, body_));
    owner_ = read_array(array, owner_);
    edge_ = gkr_cast<EDGE>(read_array(array, edge_));
}
ENTITY* gkr_restore_coedge() {
    auto* c = new COEDGE;
    c->restore_entity_common();
    // The three pointers are placeholders out of the record, hence the casts without a check. They
    // must not be followed before COEDGE::fix_pointers has replaced them. The order is that of
    // COEDGE::save.
    BODY* b = reinterpret_cast<BODY*>(read_ptr());
    ENTITY* o = read_ptr();
    EDGE* e = reinterpret_cast<EDGE*>(read_ptr());
    int s = read_int();
    int i = read_int();
    c->gkr_set(b, o, e, s ? REVERSED : FORWARD, i);
    return c;
}

static TopoDS_Edge fwd_edge(const gkr_topology* e) { return TopoDS::Edge(gkr_shape(e).Oriented(TopAbs_FORWARD)); }
VERTEX* EDGE::start() const {
    if (gkr_shape(this).IsNull()) return nullptr;
    // The edge is turned forward first, so start and end belong to the curve's direction and do
    // not depend on how the edge happens to be stored. Sense is the coedge's business.
    return gkr_cast<VERTEX>(ent(body_, TopExp::FirstVertex(fwd_edge(this))));
}
VERTEX* EDGE::end() const {
    if (gkr_shape(this).IsNull()) return nullptr;
    return gkr_cast<VERTEX>(ent(body_, TopExp::LastVertex(fwd_edge(this))));
}
const std::vector<EDGE*>* gkr_edges_at_vertex(const VERTEX* v)
{
    const BODY* b = v != nullptr ? v->body() : nullptr;
    if (!index_of(b))
        return nullptr;
    // Two empty answers differ: null means that there is no body state to ask, an empty list that
    // the vertex has no edges in it.
    static const std::vector<EDGE*> none;
    const auto& m = vertex_edge_index(b).edges_at;
    auto it = m.find(v);
    return it != m.end() ? &it->second : &none;
}
COEDGE* EDGE::coedge() const {
    if (!index_of(body_))
        return nullptr;
    const auto& m = coedge_index(body_).first_coedge;
    auto it = m.find(this);
    // Guards against an edge whose first coedge has been moved to another edge since the lookup
    // was made.
    return it != m.end() && it->second->edge() == this ? it->second : nullptr;
}
CURVE* EDGE::geometry() const {
    if (gkr_shape(this).IsNull() || !body_) return nullptr;
    const void* key = geom_key(fwd_edge(this));
    if (!key) return nullptr;
    if (ENTITY* e = geometry_of<CURVE>(body_, key, &gkr_body_index::curve_of,
                                       [](const curve& q) -> const void* { return gkr_curve_key(q); }))
        return static_cast<CURVE*>(e);
    return static_cast<CURVE*>(retired_geometry(this));
}
double EDGE::start_param() const { return param_range().start_pt(); }
double EDGE::end_param() const { return param_range().end_pt(); }
interval EDGE::param_range() const {
    return guarded(interval(), [&]() -> interval {
        if (gkr_shape(this).IsNull()) return interval();
        double a, b;
        BRep_Tool::Range(fwd_edge(this), a, b);
        return interval(a, b);
    });
}
position EDGE::start_pos() const { VERTEX* v = start(); return v ? v->coords() : position(); }
position EDGE::end_pos() const { VERTEX* v = end(); return v ? v->coords() : position(); }
position EDGE::mid_pos() const {
    return guarded(position(), [&]() -> position {
        // A degenerate edge has no 3D curve to evaluate. It is shrunk to one place, so its start
        // serves as the middle.
        if (gkr_shape(this).IsNull() || BRep_Tool::Degenerated(fwd_edge(this))) return start_pos();
        BRepAdaptor_Curve c(fwd_edge(this));
        // The middle is half way in parameter, which on an unevenly parametrised curve is not half
        // the length.
        gp_Pnt p = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
        return position(p.X(), p.Y(), p.Z());
    });
}
double EDGE::length() const {
    return guarded(0.0, [&]() -> double {
        if (gkr_shape(this).IsNull()) return 0;
        GProp_GProps p;
        BRepGProp::LinearProperties(fwd_edge(this), p);
        return p.Mass();
    });
}
// Means the same vertex entity at both ends. An edge without vertices is not reported as closed.
bool EDGE::closed() const { return start() && start() == end(); }
box EDGE::bound() const {
    return guarded(box(), [&]() -> box {
        if (gkr_shape(this).IsNull()) return box();
        Bnd_Box bb;
        BRepBndLib::AddOptimal(gkr_shape(this), bb, Standard_False, Standard_False);
        double a, b, c, d, e, f;
        bb.Get(a, b, c, d, e, f);
        return box(position(a, b, c), position(d, e, f));
    });
}
EDGE* VERTEX::edge() const { return first_ancestor<EDGE>(this, TopAbs_VERTEX, TopAbs_EDGE); }
APOINT* VERTEX::geometry() const {
    if (!body_ || !body_->geom()) return nullptr;
    // Rests on points and vertices being listed in the same order, as update_body builds them. The
    // size check covers a state whose point list is shorter.
    int i = body_->geom()->vertices.FindIndex(gkr_shape(this));
    const auto& p = body_->entities(GK_POINT);
    return i && i <= (int)p.size() ? static_cast<APOINT*>(p[i - 1]) : nullptr;
}
position VERTEX::coords() const {
    if (gkr_shape(this).IsNull()) return position();
    gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(gkr_shape(this)));
    return position(p.X(), p.Y(), p.Z());
}

void edge_manifold_faces(EDGE* e, FACE*& f1, FACE*& f2) {
    f1 = f2 = nullptr;
    const gkr_body_geom* g = geom_of(e);
    if (!g) return;
    const auto& m = g->ancestors(TopAbs_EDGE, TopAbs_FACE);
    int i = m.FindIndex(gkr_shape(e));
    // Each face counts once for an edge. A seam, with one face on both sides, has one entry, and
    // an edge where three faces meet has three: in both cases f1 and f2 stay null.
    if (!i || m(i).Extent() != 2) return;
    f1 = gkr_cast<FACE>(ent(e->body(), m(i).First()));
    f2 = gkr_cast<FACE>(ent(e->body(), m(i).Last()));
}
outcome api_edge_faces(EDGE* e, ENTITY_LIST& faces)
{
    if (!e || !e->body())
        return outcome(GKR_NULL_ARGUMENT);
    // An edge without a body is an error, but a body without geometry is a success with nothing
    // added.
    const gkr_body_geom* g = geom_of(e);
    if (!g)
        return outcome();
    return outcome(gkr_guard([&] {
        const auto& m = g->ancestors(TopAbs_EDGE, TopAbs_FACE);
        if (const int i = m.FindIndex(gkr_shape(e)))
            for (const TopoDS_Shape& f : m(i))
                if (FACE* face = gkr_cast<FACE>(ent(e->body(), f)))
                    faces.add(face);
    }));
}
position edge_mid_pos(EDGE* e) { return e ? e->mid_pos() : position(); }
unit_vector edge_mid_dir(EDGE* e) {
    if (!e) return unit_vector(0, 0, 0);
    return guarded(unit_vector(0, 0, 0), [&]() -> unit_vector {
        if (gkr_shape(e).IsNull() || BRep_Tool::Degenerated(fwd_edge(e))) return unit_vector(0, 0, 0);
        BRepAdaptor_Curve c(fwd_edge(e));
        gp_Pnt p;
        gp_Vec d;
        c.D1(0.5 * (c.FirstParameter() + c.LastParameter()), p, d);
        // A zero derivative has no direction, and normalising it would be an error. The zero
        // vector tells the caller so.
        if (d.Magnitude() <= 0) return unit_vector(0, 0, 0);
        d.Normalize();
        return unit_vector(d.X(), d.Y(), d.Z());
    });
}
position coedge_mid_pos(COEDGE* c) { return c ? edge_mid_pos(c->edge()) : position(); }
BODY* get_owning_body(ENTITY* e) {
    if (!e) return nullptr;
    // An attribute belongs where its owner belongs, so the question is passed on, through several
    // attributes if need be. One without an owner ends at the null check.
    if (auto* a = dynamic_cast<ATTRIB*>(e)) return get_owning_body(a->entity());
    if (auto* b = gkr_cast<BODY>(e))
        return b;
    if (auto* t = gkr_cast<gkr_topology>(e))
        return t->body();
    if (auto* c = gkr_cast<COEDGE>(e))
        return c->body();
    if (auto* s = gkr_cast<SURFACE>(e))
        return s->body();
    if (auto* c = gkr_cast<CURVE>(e))
        return c->body();
    return nullptr;
}

// ---- body save and restore
namespace {
// What a body record said, held until the entities it names are read and linked. ok stays false
// until gkr_body_post_restore has been through all its checks.
struct PendingBody {
    int root = -1, orient = 0;
    std::vector<ENTITY*> ents[GK_COUNT];
    bool ok = false;
};
std::unordered_map<const BODY*, PendingBody>& pending() {
    static std::unordered_map<const BODY*, PendingBody> p;
    return p;
}
}  // namespace


// Must come before the records are written, since they enter shapes as they go.
// gkr_save_shapes_end follows once the last record is done.
void gkr_save_shapes_begin() { g_save_shapes.Clear(); }
bool gkr_save_shapes_end(std::vector<uint8_t>& out, int& count) {
    count = g_save_shapes.Extent();
    TopoDS_Compound c;
    BRep_Builder bb;
    bb.MakeCompound(c);
    // The shapes go in by ascending index. The records refer to them by place, so this order is
    // part of the saved form.
    for (int i = 1; i <= count; ++i) bb.Add(c, g_save_shapes(i));
    g_save_shapes.Clear();
    std::string str;
    int e = gkr_guard([&] {
        std::ostringstream os(std::ios::binary);
        BinTools::Write(c, os);
        str = os.str();
    });
    // On an engine failure the data comes out empty and the function answers false, but count is
    // set either way and the table has been cleared.
    out.assign(str.begin(), str.end());
    return e == 0;
}
bool gkr_restore_shapes(const uint8_t* data, size_t n, int count) {
    g_restored_shapes.clear();
    TopoDS_Shape c;
    std::istringstream is(std::string(reinterpret_cast<const char*>(data), n), std::ios::binary);
    if (gkr_guard([&] { BinTools::Read(c, is); }) != 0 || c.IsNull() || c.ShapeType() != TopAbs_COMPOUND) return false;
    // Both flags are off, so the children come back as stored, without the compound's orientation
    // or location applied, and their order gives the indices used in the records.
    for (TopoDS_Iterator it(c, Standard_False, Standard_False); it.More(); it.Next()) g_restored_shapes.push_back(it.Value());
    // Engine data is checked as the records are: a damaged number must not reach a query.
    return (int)g_restored_shapes.size() == count && gkr_check_finite(c) == 0;
}

void BODY::save(ENTITY_LIST& list) const {
    const TopoDS_Shape& r = gkr_body_root(this);
    save_begin(0);
    write_id_level("body", 1);
    save_entity_common(list);
    write_logical(has_transf_);
    write_transf(transf_);
    // Root index and orientation come after the transform, then each kind's count and pointers.
    // gkr_restore_body reads them in the same order.
    write_int(save_shape(r));
    write_int(orient_of(r));
    for (int k = 0; k < GK_COUNT; ++k) {
        write_int((int)ents_[k].size());
        for (ENTITY* e : ents_[k]) write_ptr(e, list);
    }
    save_end(list);
}
ENTITY* gkr_restore_body() {
    auto* b = new BODY;
    b->restore_entity_common();
    int has = read_logical();
    transf t = read_transf();
    // A body keeps only rigid transforms of finite numbers.
    if (!gkr_finite(t) || (has && !gkr_rigid(t))) restore_mark_failed();
    else if (has) b->gkr_set_transf_raw(t);
    PendingBody& p = pending()[b];
    p = PendingBody{};
    p.root = read_int();
    p.orient = read_int();
    for (int k = 0; k < GK_COUNT && !restore_failed(); ++k) {
        int n = read_int();
        // A negative or absurdly large count is refused before the loop, so a damaged record
        // cannot make it run on and fill memory.
        if (n < 0 || n > 10000000) {
            restore_mark_failed();
            return b;
        }
        for (int i = 0; i < n && !restore_failed(); ++i) p.ents[k].push_back(read_ptr());
    }
    return b;
}
void BODY::fix_pointers(ENTITY* array[], SCAN_TYPE) {
    fix_entity_common(array);
    auto it = pending().find(this);
    if (it == pending().end()) return;
    for (auto& v : it->second.ents)
        for (ENTITY*& e : v) e = read_array(array, e);
}
void gkr_body_post_restore(ENTITY* e) {
    auto* b = static_cast<BODY*>(e);
    auto it = pending().find(b);
    if (it == pending().end()) return;
    PendingBody& p = it->second;
    TopoDS_Shape root = restored_shape(p.root, p.orient);
    // Each early return leaves ok false, which gkr_body_restore_ok reports later. A body saved
    // without shapes has root -1 and goes on with empty maps; an index that leads nowhere is
    // refused.
    if (p.root >= 0 && root.IsNull()) return;
    // Every body read, backups of a saved history included, must be valid.
    if (!root.IsNull() && gkr_check(root) != 0) return;
    auto g = std::make_shared<gkr_body_geom>(root);
    // Every entity must be of the right class, belong to the body and stand on the
    // sub-shape of its index (a backup kept by a saved history refers to entities that
    // have moved on since, so only its classes are checked).
    static const gkr_kind shaped[] = {GK_LUMP, GK_SHELL, GK_FACE, GK_LOOP, GK_EDGE, GK_VERTEX};
    for (gkr_kind k : shaped) {
        const auto& m = g->map(k);
        // The maps are rebuilt from the restored root, so the saved lists must fit them one to one
        // in number and order.
        if ((int)p.ents[k].size() != m.Extent()) return;
        for (int i = 0; i < m.Extent(); ++i) {
            auto* t = gkr_cast<gkr_topology>(p.ents[k][i]);
            if (!t || (k == GK_LUMP && !gkr_cast<LUMP>(t)))
                return;
            if (!b->is_backup() && (t->body() != b || !gkr_shape(t).IsSame(m(i + 1)))) return;
        }
    }
    for (ENTITY* c : p.ents[GK_COEDGE])
        if (!gkr_cast<COEDGE>(c))
            return;
    // A body in use holds entities in use: one marked deleted or a backup would be owned by
    // no one (no board keeps it) and outlive the body.
    if (!b->is_backup() && !b->is_deleted())
        for (const auto& v : p.ents)
            for (ENTITY* x : v)
                if (!x || x->is_deleted() || x->is_backup()) return;
    // A deleted body kept by a saved history (a boolean's tool) has handed its loops on:
    // its chains are those of the state the history rolls it back to, as a backup's are.
    if (!b->is_backup() && !b->is_deleted()) {
        // The loops' and wires' coedges are exactly the body's, each once.
        std::unordered_set<const ENTITY*> listed(p.ents[GK_COEDGE].begin(), p.ents[GK_COEDGE].end());
        size_t chained = 0;
        for (gkr_kind k : {GK_LOOP, GK_WIRE})
            for (ENTITY* x : p.ents[k]) {
                const std::vector<COEDGE*>* cos = nullptr;
                if (auto* chain = gkr_cast<gkr_coedge_chain>(x))
                    cos = &chain->coedges();
                if (!cos) return;
                for (size_t i = 0; i < cos->size(); ++i)
                    if ((*cos)[i]->owner() != x || (*cos)[i]->gkr_index() != (int)i || !listed.count((*cos)[i])) return;
                chained += cos->size();
            }
        if (chained != p.ents[GK_COEDGE].size() || listed.size() != chained) return;
    }
    for (ENTITY* s : p.ents[GK_SURFACE])
        if (!gkr_cast<SURFACE>(s))
            return;
    for (ENTITY* c : p.ents[GK_CURVE])
        if (!gkr_cast<CURVE>(c))
            return;
    // Coedges and geometry of a body in use name that body: one naming another would
    // bring that body along, read but owned by no one.
    if (!b->is_backup()) {
        for (ENTITY* c : p.ents[GK_COEDGE])
            if (static_cast<COEDGE*>(c)->body() != b) return;
        for (ENTITY* s : p.ents[GK_SURFACE])
            if (static_cast<SURFACE*>(s)->body() != b) return;
        for (ENTITY* c : p.ents[GK_CURVE])
            if (static_cast<CURVE*>(c)->body() != b) return;
    }
    for (ENTITY* x : p.ents[GK_POINT])
        if (!gkr_cast<APOINT>(x))
            return;
    // The points of a body in use stand where their vertices are.
    if (!b->is_backup()) {
        // Here the strict pairing of points and vertices is required, which the position check
        // below and VERTEX::geometry depend on.
        if ((int)p.ents[GK_POINT].size() != g->vertices.Extent()) return;
        for (int i = 0; i < g->vertices.Extent(); ++i) {
            gp_Pnt q = BRep_Tool::Pnt(TopoDS::Vertex(g->vertices(i + 1)));
            if (!same_point(static_cast<APOINT*>(p.ents[GK_POINT][i])->coords(), position(q.X(), q.Y(), q.Z()))) return;
        }
    }
    // No backup is made: the body has just been read and has no earlier state to go back to. The
    // lists are moved out of the waiting record.
    b->gkr_set_state(g, p.ents);
    p.ok = true;
}
void gkr_body_restore_cleanup() {
    pending().clear();
    g_restored_shapes.clear();
    g_save_shapes.Clear();
}
bool gkr_body_restore_ok(ENTITY* e) {
    auto it = pending().find(static_cast<BODY*>(e));
    bool ok = it != pending().end() && it->second.ok;
    // The answer can be had once; asking again for the same body gives false, because its record
    // is gone.
    if (it != pending().end()) pending().erase(it);
    return ok;
}
// A face (edge) of the body using a surface (curve), entered in the save's shape table.
int gkr_save_face_of_surface(const SURFACE* s) {
    BODY* b = s->body();
    if (!b || !b->geom() || !s->equation().handle()) return -1;
    // The surface itself is not written. Its record names a face of the body that lies on it, and
    // the restore takes the equation from that face. -1 says that there is none.
    const void* key = gkr_surface_key(s->equation());
    for (int i = 1; i <= b->geom()->faces.Extent(); ++i)
        if (geom_key(TopoDS::Face(b->geom()->faces(i))) == key) return save_shape(b->geom()->faces(i));
    return -1;
}
int gkr_save_edge_of_curve(const CURVE* c) {
    BODY* b = c->body();
    if (!b || !b->geom() || !c->equation().handle()) return -1;
    const void* key = gkr_curve_key(c->equation());
    // Edges without a 3D curve have a null key and so do not match a curve that has a handle.
    for (int i = 1; i <= b->geom()->edges.Extent(); ++i)
        if (geom_key(TopoDS::Edge(b->geom()->edges(i))) == key) return save_shape(b->geom()->edges(i));
    return -1;
}
surface* gkr_restored_surface(int shape_index) {
    // Taken forward, because the surface's equation belongs to the surface and not to the side the
    // face shows.
    TopoDS_Shape f = restored_shape(shape_index, 0);
    if (f.IsNull() || f.ShapeType() != TopAbs_FACE) return nullptr;
    return gkr_surface_of_face(TopoDS::Face(f));
}
curve* gkr_restored_curve(int shape_index) {
    TopoDS_Shape e = restored_shape(shape_index, 0);
    if (e.IsNull() || e.ShapeType() != TopAbs_EDGE) return nullptr;
    return gkr_curve_of_edge(TopoDS::Edge(e));
}
ENTITY* gkr_restore_topology(const char* kind) {
    std::string k(kind);
    gkr_topology* t = nullptr;
    if (k == "lump") t = new LUMP;
    else if (k == "shell") t = new SHELL;
    else if (k == "wire") t = new WIRE;
    else if (k == "face") t = new FACE;
    else if (k == "loop") t = new LOOP;
    else if (k == "edge") t = new EDGE;
    else t = new VERTEX;
    t->restore_entity_common();
    BODY* b = reinterpret_cast<BODY*>(read_ptr());
    int idx = read_int();
    int orient = read_int();
    // The body pointer is a placeholder and the shape just a number at this stage. fix_pointers
    // resolves the first, gkr_topology_post_restore the second.
    t->gkr_set_restore(b, idx, orient);
    if (k == "loop" || k == "wire") {
        int n = read_int();
        if (n < 0 || n > 10000000) {
            restore_mark_failed();
            return t;
        }
        std::vector<COEDGE*> cos;
        // Stops at the first failed read, so a count larger than the data does not lead to a long
        // run of empty entries.
        for (int i = 0; i < n && !restore_failed(); ++i) cos.push_back(reinterpret_cast<COEDGE*>(read_ptr()));
        if (auto* l = gkr_cast<LOOP>(t))
            l->gkr_set_coedges(cos);
        else static_cast<WIRE*>(t)->gkr_set_coedges(cos);
    }
    return t;
}
