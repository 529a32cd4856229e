#pragma once
#include <memory>
#include <vector>

#include <gkr/box.h>
#include <gkr/entity.h>
#include <gkr/geometry.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

class LUMP;
class SHELL;
class WIRE;
class FACE;
class LOOP;
class COEDGE;
class EDGE;
class VERTEX;

enum REVBIT { FORWARD = 0, REVERSED = 1 };
enum FACE_SIDES { SINGLE_SIDED = 0, DOUBLE_SIDED = 1 };

// Engine-side types: known to clients by name only, they stay inside the library.
#pragma GCC visibility push(hidden)
struct gkr_body_geom;    // engine shapes of a body (immutable, shared by backups)
struct gkr_shape_ref;    // one engine sub-shape
#pragma GCC visibility pop

// Kinds of entities a body keeps, in the order they are listed and saved.
enum gkr_kind { GK_LUMP, GK_SHELL, GK_WIRE, GK_FACE, GK_LOOP, GK_COEDGE, GK_EDGE, GK_VERTEX,
                GK_SURFACE, GK_CURVE, GK_POINT, GK_COUNT };

// Common part of the topology entities below BODY: the owning body and the engine sub-shape.
class gkr_topology : public ENTITY {
public:
    BODY* body() const { return body_; }
    const std::shared_ptr<const gkr_shape_ref>& shape_ref() const { return shape_; }
    void gkr_bind(BODY* b, std::shared_ptr<const gkr_shape_ref> s) { body_ = b; shape_ = std::move(s); }
    void roll_swap(ENTITY* other) override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    int gkr_restore_index() const { return restore_index_; }
    int gkr_restore_orient() const { return restore_orient_; }
    void gkr_set_restore(BODY* b, int index, int orient) { body_ = b; restore_index_ = index; restore_orient_ = orient; }

protected:
    void save_topology(const char* name, ENTITY_LIST& list, const std::vector<COEDGE*>* coedges = nullptr) const;
    BODY* body_ = nullptr;
    std::shared_ptr<const gkr_shape_ref> shape_;
    int restore_index_ = -1;
    int restore_orient_ = 0;
};

class BODY : public ENTITY {
public:
    BODY();
    ~BODY() override;
    int identity(int level = 0) const override;
    const char* type_name() const override { return "body"; }
    int size() const override { return sizeof(BODY); }
    ENTITY* make_copy() const override;
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    void lose() override;  // with everything below it

    LUMP* lump() const;
    WIRE* wire() const;
    const transf* transform() const { return has_transf_ ? &transf_ : nullptr; }
    // Entities of one kind in the body's deterministic order.
    const std::vector<ENTITY*>& entities(gkr_kind k) const { return ents_[k]; }
    box bound() const;  // in model space (body transform applied)
    box bound_unguarded() const;

    // Internal.
    const std::shared_ptr<const gkr_body_geom>& geom() const { return geom_; }
    void gkr_set_state(std::shared_ptr<const gkr_body_geom> g, std::vector<ENTITY*> ents[GK_COUNT]);
    void gkr_set_transf(const transf* t);
    void gkr_set_transf_raw(const transf& t) { transf_ = t; has_transf_ = true; }
    // Exchanges shapes, entities below the body and transforms with the other body,
    // pointing every entity at its new body (attributes stay).
    void gkr_swap_contents(BODY* other);
    static const gkr_type_info& body_type_info();

protected:
    const gkr_type_info& type_info() const override { return body_type_info(); }

private:
    std::shared_ptr<const gkr_body_geom> geom_;
    std::vector<ENTITY*> ents_[GK_COUNT];
    transf transf_;
    bool has_transf_ = false;
};

class LUMP : public gkr_topology {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "lump"; }
    ENTITY* make_copy() const override { return new LUMP(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("lump", list); }
    LUMP* next() const;
    SHELL* shell() const;
    static const gkr_type_info& lump_type_info();

protected:
    const gkr_type_info& type_info() const override { return lump_type_info(); }
};

class SHELL : public gkr_topology {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "shell"; }
    ENTITY* make_copy() const override { return new SHELL(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("shell", list); }
    SHELL* next() const;
    LUMP* lump() const;
    FACE* face() const;
    static const gkr_type_info& shell_type_info();

protected:
    const gkr_type_info& type_info() const override { return shell_type_info(); }
};

class FACE : public gkr_topology {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "face"; }
    ENTITY* make_copy() const override { return new FACE(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("face", list); }
    FACE* next() const;   // next face of its shell
    SHELL* shell() const;
    LOOP* loop() const;   // first loop (the outer one)
    SURFACE* geometry() const;
    REVBIT sense() const;  // REVERSED when the face normal opposes the surface normal
    FACE_SIDES sides() const { return SINGLE_SIDED; }
    box bound() const;
    static const gkr_type_info& face_type_info();

protected:
    const gkr_type_info& type_info() const override { return face_type_info(); }
};

// Topology that owns a chain of coedges: loops (in faces) and wires (free).
class gkr_coedge_chain : public gkr_topology {
public:
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    void roll_swap(ENTITY* other) override;
    const std::vector<COEDGE*>& coedges() const { return coedges_; }
    void gkr_set_coedges(std::vector<COEDGE*> c) { coedges_ = std::move(c); }

protected:
    COEDGE* first_coedge() const { return coedges_.empty() ? nullptr : coedges_[0]; }
    std::vector<COEDGE*> coedges_;
};

class LOOP : public gkr_coedge_chain {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "loop"; }
    ENTITY* make_copy() const override { return new LOOP(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("loop", list, &coedges_); }
    LOOP* next() const;
    FACE* face() const;
    COEDGE* start() const { return first_coedge(); }
    static const gkr_type_info& loop_type_info();

protected:
    const gkr_type_info& type_info() const override { return loop_type_info(); }
};

class WIRE : public gkr_coedge_chain {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "wire"; }
    ENTITY* make_copy() const override { return new WIRE(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("wire", list, &coedges_); }
    WIRE* next() const;
    COEDGE* coedge() const { return first_coedge(); }
    static const gkr_type_info& wire_type_info();

protected:
    const gkr_type_info& type_info() const override { return wire_type_info(); }
};

// A use of an edge by a loop or a wire. It has no engine shape of its own.
class COEDGE : public ENTITY {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "coedge"; }
    int size() const override { return sizeof(COEDGE); }
    ENTITY* make_copy() const override { return new COEDGE(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    COEDGE* next() const;
    COEDGE* previous() const;
    COEDGE* partner() const;  // another coedge of the same edge, null when none
    ENTITY* owner() const { return owner_; }  // LOOP or WIRE
    LOOP* loop() const;
    WIRE* wire() const;
    EDGE* edge() const { return edge_; }
    REVBIT sense() const { return sense_; }
    VERTEX* start() const;
    VERTEX* end() const;
    // Parameter-space curve of the edge on the loop's face (null for a wire's coedge). It is
    // derived from the shapes and made again when they change; it is not saved.
    PCURVE* geometry() const;
    BODY* body() const { return body_; }
    void gkr_set(BODY* b, ENTITY* owner, EDGE* e, REVBIT s, int index) { body_ = b; owner_ = owner; edge_ = e; sense_ = s; index_ = index; }
    int gkr_index() const { return index_; }
    static const gkr_type_info& coedge_type_info();

protected:
    const gkr_type_info& type_info() const override { return coedge_type_info(); }

private:
    BODY* body_ = nullptr;
    ENTITY* owner_ = nullptr;
    EDGE* edge_ = nullptr;
    REVBIT sense_ = FORWARD;
    int index_ = 0;
    mutable std::shared_ptr<PCURVE> pcurve_;
};

class EDGE : public gkr_topology {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "edge"; }
    ENTITY* make_copy() const override { return new EDGE(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("edge", list); }
    VERTEX* start() const;
    VERTEX* end() const;
    COEDGE* coedge() const;  // first coedge using the edge
    CURVE* geometry() const;  // null for a degenerate edge
    REVBIT sense() const { return FORWARD; }  // edges run along their curve
    double start_param() const;
    double end_param() const;
    interval param_range() const;
    position start_pos() const;
    position end_pos() const;
    position mid_pos() const;
    double length() const;
    bool closed() const;
    box bound() const;
    static const gkr_type_info& edge_type_info();

protected:
    const gkr_type_info& type_info() const override { return edge_type_info(); }
};

class VERTEX : public gkr_topology {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "vertex"; }
    ENTITY* make_copy() const override { return new VERTEX(*this); }
    void save(ENTITY_LIST& list) const override { save_topology("vertex", list); }
    EDGE* edge() const;  // first edge at the vertex
    APOINT* geometry() const;
    position coords() const;
    static const gkr_type_info& vertex_type_info();

protected:
    const gkr_type_info& type_info() const override { return vertex_type_info(); }
};

// Navigation helpers.
void edge_manifold_faces(EDGE* e, FACE*& f1, FACE*& f2);
// Start point and unit direction of a coedge along its own sense.
position coedge_start_pos(COEDGE* c);
unit_vector coedge_start_dir(COEDGE* c);
position edge_mid_pos(EDGE* e);
// Unit direction of the edge at its middle, along the edge's own sense (0 for no curve).
unit_vector edge_mid_dir(EDGE* e);
// Middle of a coedge's edge (the same point whichever way the coedge runs).
position coedge_mid_pos(COEDGE* c);
BODY* get_owning_body(ENTITY* e);  // climbs from any topology, geometry or attribute
#pragma GCC visibility pop
