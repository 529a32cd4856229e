#pragma once
// Annotations: what a modelling operation records of how its result came about,
// as entities that point at the entities involved (their members). An
// annotation is attached to the entity it is about through an annotation
// attribute and found again by class. The operations that make them (the sweep,
// the split) come with those operations; tests build them by hand. Annotations
// are working data: they are not saved.
#include <gkr/attrib.h>
#include <gkr/entity.h>
#include <gkr/entity_list.h>
#include <gkr/outcome.h>

#include <vector>
#pragma GCC visibility push(default)

// Type codes of the annotation classes (beside the kernel's entity codes).
enum gkr_annotation_type {
    ATTRIB_ANNOTATION_TYPE = 6,
    ANNOTATION_TYPE = 50,
    SWEEP_ANNO_EDGE_LAT_TYPE = 51,
    SPLIT_ANNOTATION_TYPE = 52,
    EE_LIST_TYPE = 53,
    SWEEP_ANNO_END_CAPS_TYPE = 54,
    SWEEP_ANNO_EDGE_TOP_TYPE = 55,
    SWEEP_ANNO_VERTEX_TOP_TYPE = 56,
    WARP_ANNO_FACE_TYPE = 57,
};

class ANNOTATION : public ENTITY {
public:
    ~ANNOTATION() override;
    int identity(int level = 0) const override;
    const char* type_name() const override { return "annotation"; }
    ENTITY* make_copy() const override { return new ANNOTATION(*this); }
    void roll_swap(ENTITY* other) override;
    // Loses the lists among its members too: a kernel operation makes each list for
    // the one annotation that holds it.
    void lose() override;
    logical savable() const override { return 0; }
    // Member i (0 first), null when unset.
    ENTITY* member(int i) const;
    void set_member(int i, ENTITY* e);
    static const gkr_type_info& annotation_type_info();

protected:
    const gkr_type_info& type_info() const override { return annotation_type_info(); }
    std::vector<ENTITY*> members_;
};

// A lateral face of a sweep: member 0 what was swept (the profile entity),
// member 1 what it was swept along (the path entity or a list of them). The sweep
// along a path makes one on each lateral face while the option "annotations" is on
// (its profile edge and path edge).
class SWEEP_ANNO_EDGE_LAT : public ANNOTATION {
public:
    SWEEP_ANNO_EDGE_LAT(ENTITY* profile, ENTITY* path);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "sweep_anno_edge_lat"; }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_EDGE_LAT(*this); }
    static const gkr_type_info& lat_type_info();

protected:
    const gkr_type_info& type_info() const override { return lat_type_info(); }
};

// A split: member 0 the entity the split started from, member 1 the new piece.
class SPLIT_ANNOTATION : public ANNOTATION {
public:
    SPLIT_ANNOTATION(ENTITY* from, ENTITY* piece);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "split_annotation"; }
    ENTITY* make_copy() const override { return new SPLIT_ANNOTATION(*this); }
    static const gkr_type_info& split_type_info();

protected:
    const gkr_type_info& type_info() const override { return split_type_info(); }
};

// A list of entities as one entity (an annotation member standing for several).
class EE_LIST : public ENTITY {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "ee_list"; }
    ENTITY* make_copy() const override { return new EE_LIST(*this); }
    void roll_swap(ENTITY* other) override;
    logical savable() const override { return 0; }
    void add(ENTITY* e);
    int count() const { return static_cast<int>(items_.size()); }
    ENTITY* operator[](int i) const;
    static const gkr_type_info& ee_list_type_info();

protected:
    const gkr_type_info& type_info() const override { return ee_list_type_info(); }

private:
    std::vector<ENTITY*> items_;
};

// The caps of a sweep: member 0 the start face (on the profile), member 1 the
// end face; either may be null. Made by the sweeps while the option
// "annotations" is on, attached to the start face (the end face when there is
// none). Clear them (api_clear_annotations) before deleting the result.
class SWEEP_ANNO_END_CAPS : public ANNOTATION {
public:
    SWEEP_ANNO_END_CAPS(ENTITY* start_face, ENTITY* end_face);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "sweep_anno_end_caps"; }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_END_CAPS(*this); }
    ENTITY* start_face() const { return member(0); }
    ENTITY* end_face() const { return member(1); }
    static const gkr_type_info& caps_type_info();

protected:
    const gkr_type_info& type_info() const override { return caps_type_info(); }
};

// The far end of a sweep that has no end face: member 0 the top edge (or an
// EE_LIST of edges), or the top vertex (or a list of vertices). No operation
// makes them yet; tests build them.
class SWEEP_ANNO_EDGE_TOP : public ANNOTATION {
public:
    explicit SWEEP_ANNO_EDGE_TOP(ENTITY* output);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "sweep_anno_edge_top"; }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_EDGE_TOP(*this); }
    ENTITY* output() const { return member(0); }
    static const gkr_type_info& edge_top_type_info();

protected:
    const gkr_type_info& type_info() const override { return edge_top_type_info(); }
};
class SWEEP_ANNO_VERTEX_TOP : public ANNOTATION {
public:
    explicit SWEEP_ANNO_VERTEX_TOP(ENTITY* output);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "sweep_anno_vertex_top"; }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_VERTEX_TOP(*this); }
    ENTITY* output() const { return member(0); }
    static const gkr_type_info& vertex_top_type_info();

protected:
    const gkr_type_info& type_info() const override { return vertex_top_type_info(); }
};

// Attaches the annotation to the entity it is about.
void annotate(ENTITY* about, ANNOTATION* annotation);
// The annotations of the class (its type code, at any level) attached to the entity.
void find_annotations(const ENTITY* about, int type_code, ENTITY_LIST& out);
// Every annotation attached to the entity, of any class.
void find_all_annotations(const ENTITY* about, ENTITY_LIST& out);
// Loses every annotation the kernel's operations left (with the attributes that
// attach them): the end of a stretch of annotated modelling. Annotations built by
// a caller stay.
outcome api_clear_annotations();
// The annotations the kernel's operations made and api_clear_annotations has not cleared,
// in the order they were made; with a type code only those of that class (at any level).
outcome api_find_annotations(ENTITY_LIST& out, int type_code = -1);
#pragma GCC visibility pop
