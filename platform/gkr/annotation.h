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
};

class ANNOTATION : public ENTITY {
public:
    int identity(int level = 0) const override;
    const char* type_name() const override { return "annotation"; }
    ENTITY* make_copy() const override { return new ANNOTATION(*this); }
    void roll_swap(ENTITY* other) override;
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
// member 1 what it was swept along (the path entity or a list of them).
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

// Attaches the annotation to the entity it is about.
void annotate(ENTITY* about, ANNOTATION* annotation);
// The annotations of the class (its type code, at any level) attached to the entity.
void find_annotations(const ENTITY* about, int type_code, ENTITY_LIST& out);
#pragma GCC visibility pop
