/*
 * Attaches annotations, small entities whose members point at the entities they describe, to
 * entities by way of an attribute, and finds them again. An annotation made by a kernel operation
 * is also entered in two process-wide lists, one of attributes and one of annotations, which
 * api_find_annotations searches and api_clear_annotations empties. Destructors take freed objects
 * out of these lists, so the lists hold no pointer to freed memory. Changes to members call backup
 * first, and roll_swap exchanges the data with another copy of the entity.
 */
#include <gkr/annotation.h>
#include <gkr/bulletin.h>
#include <gkr/sweep.h>

#include "engine.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
class ATTRIB_ANNOTATION;
// Attributes by which the kernel's own operations attached annotations; an attribute
// leaves the list when it is freed (a rolled-back creation frees it).
std::vector<ATTRIB_ANNOTATION*>& kernel_made()
{
    static std::vector<ATTRIB_ANNOTATION*> v;
    return v;
}
// Runs from the destructor, so it only compares the pointer and never reads through it. An
// attribute that was never listed leaves the list as it was.
void forget(ATTRIB_ANNOTATION* a)
{
    auto& v = kernel_made();
    v.erase(std::remove(v.begin(), v.end(), a), v.end());
}
// The annotations themselves: their attribute may go with the entity it was on
// before the annotations are cleared.
std::vector<ANNOTATION*>& kernel_annotations()
{
    static std::vector<ANNOTATION*> v;
    return v;
}

// The attribute by which an entity holds an annotation about it.
class ATTRIB_ANNOTATION : public ATTRIB_SYS {
public:
    ATTRIB_ANNOTATION(ENTITY* owner, ANNOTATION* a) : ATTRIB_SYS(owner), annotation(a) {}
    // The copy points at the same annotation, which is not duplicated, and the copy is not entered
    // in kernel_made.
    ATTRIB_ANNOTATION(const ATTRIB_ANNOTATION& o) : ATTRIB_SYS(o), annotation(o.annotation) {}
    ~ATTRIB_ANNOTATION() override { forget(this); }
    int identity(int level = 0) const override { return gkr_identity(anno_attrib_type_info(), level); }
    const char* type_name() const override { return "annotation_attrib"; }
    ENTITY* make_copy() const override { return new ATTRIB_ANNOTATION(*this); }
    logical savable() const override { return 0; }
    // The cast is unchecked: other must be an ATTRIB_ANNOTATION too. A field added to this class
    // needs its own swap here, or it would keep its value when the rest is exchanged.
    void roll_swap(ENTITY* other) override
    {
        ATTRIB::roll_swap(other);
        std::swap(annotation, static_cast<ATTRIB_ANNOTATION*>(other)->annotation);
    }
    static const gkr_type_info& anno_attrib_type_info()
    {
        // The 3 is the level at which the find functions ask for identity before they cast an
        // attribute to this class; the two must stay equal.
        static const gkr_type_info t{ATTRIB_ANNOTATION_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "annotation_attrib"};
        return t;
    }
    ANNOTATION* annotation;

protected:
    const gkr_type_info& type_info() const override { return anno_attrib_type_info(); }
};
} // namespace

const gkr_type_info& ANNOTATION::annotation_type_info()
{
    static const gkr_type_info t{ANNOTATION_TYPE, 1, &ENTITY::entity_type_info(), "annotation"};
    return t;
}
void gkr_forget_kernel_annotation(ANNOTATION* a)
{
    auto& v = kernel_annotations();
    v.erase(std::remove(v.begin(), v.end(), a), v.end());
}
namespace {
// A copy is made as the plain base class and is not entered in the kernel's list, so clearing does
// not reach it through that list.
class KernelEndCaps : public SWEEP_ANNO_END_CAPS {
public:
    KernelEndCaps(ENTITY* start, ENTITY* end) : SWEEP_ANNO_END_CAPS(start, end) {}
    ~KernelEndCaps() override { gkr_forget_kernel_annotation(this); }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_END_CAPS(*this); }
};
class KernelEdgeLat : public SWEEP_ANNO_EDGE_LAT {
public:
    KernelEdgeLat(ENTITY* profile, ENTITY* path) : SWEEP_ANNO_EDGE_LAT(profile, path) {}
    ~KernelEdgeLat() override { gkr_forget_kernel_annotation(this); }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_EDGE_LAT(*this); }
};
} // namespace
ANNOTATION* gkr_kernel_end_caps(ENTITY* start_face, ENTITY* end_face)
{
    return new KernelEndCaps(start_face, end_face);
}
ANNOTATION* gkr_kernel_edge_lat(ENTITY* profile_edge, ENTITY* path_edge)
{
    return new KernelEdgeLat(profile_edge, path_edge);
}
// type_info is virtual, so the answer follows the object's real class.
int ANNOTATION::identity(int level) const { return gkr_identity(type_info(), level); }
void ANNOTATION::roll_swap(ENTITY* other)
{
    ENTITY::roll_swap(other);
    std::swap(members_, static_cast<ANNOTATION*>(other)->members_);
}
// An EE_LIST member is lost along with the annotation that holds it. Other members, such as faces
// and edges, are only referred to and stay. The early return makes a second call harmless.
void ANNOTATION::lose()
{
    if (is_deleted())
        return;
    for (ENTITY* m : members_)
        if (m && m->identity(1) == EE_LIST_TYPE && !m->is_deleted())
            m->lose();
    ENTITY::lose();
}
ENTITY* ANNOTATION::member(int i) const
{
    return i >= 0 && i < static_cast<int>(members_.size()) ? members_[static_cast<std::size_t>(i)] : nullptr;
}
void ANNOTATION::set_member(int i, ENTITY* e)
{
    if (i < 0)
        return;
    // The backup must come before the resize and the assignment, so that it holds the old members.
    backup();
    // Grows the list as needed and fills the gap with null: setting index 3 on two members gives
    // four, with index 2 null.
    if (static_cast<std::size_t>(i) >= members_.size())
        members_.resize(static_cast<std::size_t>(i) + 1, nullptr);
    members_[static_cast<std::size_t>(i)] = e;
}

SWEEP_ANNO_EDGE_LAT::SWEEP_ANNO_EDGE_LAT(ENTITY* profile, ENTITY* path) { members_ = {profile, path}; }
const gkr_type_info& SWEEP_ANNO_EDGE_LAT::lat_type_info()
{
    static const gkr_type_info t{SWEEP_ANNO_EDGE_LAT_TYPE, 2, &ANNOTATION::annotation_type_info(), "sweep_anno_edge_lat"};
    return t;
}
int SWEEP_ANNO_EDGE_LAT::identity(int level) const { return gkr_identity(type_info(), level); }

SPLIT_ANNOTATION::SPLIT_ANNOTATION(ENTITY* from, ENTITY* piece) { members_ = {from, piece}; }
const gkr_type_info& SPLIT_ANNOTATION::split_type_info()
{
    static const gkr_type_info t{SPLIT_ANNOTATION_TYPE, 2, &ANNOTATION::annotation_type_info(), "split_annotation"};
    return t;
}
int SPLIT_ANNOTATION::identity(int level) const { return gkr_identity(type_info(), level); }

const gkr_type_info& EE_LIST::ee_list_type_info()
{
    static const gkr_type_info t{EE_LIST_TYPE, 1, &ENTITY::entity_type_info(), "ee_list"};
    return t;
}
int EE_LIST::identity(int level) const { return gkr_identity(type_info(), level); }
void EE_LIST::roll_swap(ENTITY* other)
{
    ENTITY::roll_swap(other);
    std::swap(items_, static_cast<EE_LIST*>(other)->items_);
}
void EE_LIST::add(ENTITY* e)
{
    backup();
    items_.push_back(e);
}
ENTITY* EE_LIST::operator[](int i) const
{
    return i >= 0 && i < count() ? items_[static_cast<std::size_t>(i)] : nullptr;
}

// Enters nothing in the kernel's lists, so an annotation attached only here is neither found by
// api_find_annotations nor lost by api_clear_annotations.
void annotate(ENTITY* about, ANNOTATION* annotation)
{
    if (about != nullptr && annotation != nullptr)
        new ATTRIB_ANNOTATION(about, annotation);
}

void find_annotations(const ENTITY* about, int type_code, ENTITY_LIST& out)
{
    if (about == nullptr)
        return;
    for (ATTRIB* a = about->attrib(); a != nullptr; a = a->next()) {
        if (a->identity(3) != ATTRIB_ANNOTATION_TYPE)
            continue;
        ANNOTATION* n = static_cast<ATTRIB_ANNOTATION*>(a)->annotation;
        if (n == nullptr)
            continue;
        // Trying several levels lets a code name either the annotation's own class or a base such
        // as ANNOTATION. The break stops at the first match.
        for (int level = 0; level <= 2; ++level)
            if (n->identity(level) == type_code) {
                out.add(n);
                break;
            }
    }
}

SWEEP_ANNO_END_CAPS::SWEEP_ANNO_END_CAPS(ENTITY* start_face, ENTITY* end_face) { members_ = {start_face, end_face}; }
const gkr_type_info& SWEEP_ANNO_END_CAPS::caps_type_info()
{
    static const gkr_type_info t{SWEEP_ANNO_END_CAPS_TYPE, 2, &ANNOTATION::annotation_type_info(), "sweep_anno_end_caps"};
    return t;
}
int SWEEP_ANNO_END_CAPS::identity(int level) const { return gkr_identity(type_info(), level); }

void gkr_annotate_by_kernel(ENTITY* about, ANNOTATION* annotation)
{
    if (about == nullptr || annotation == nullptr)
        return;
    // The board owns the annotation as it owns any entity the operation made: a
    // roll-back frees it, and once lost it goes with the board.
    gkr_note_created(annotation);
    // The annotation is listed apart from its attribute, so it can still be found and cleared
    // after that attribute is gone.
    kernel_annotations().push_back(annotation);
    kernel_made().push_back(new ATTRIB_ANNOTATION(about, annotation));
}

outcome api_clear_annotations()
{
    return gkr_api_block([&]() -> outcome {
        std::vector<ATTRIB_ANNOTATION*> made;
        // The lists are swapped into locals before the loops, because a destructor run meanwhile
        // erases from the shared lists and would upset a loop over them. The swap also leaves the
        // shared lists empty for the next operation.
        made.swap(kernel_made());
        std::vector<ANNOTATION*> annotations;
        annotations.swap(kernel_annotations());
        for (ATTRIB_ANNOTATION* a : made)
            if (!a->is_deleted())
                a->lose();
        for (ANNOTATION* n : annotations)
            if (!n->is_deleted())
                n->lose();
        return outcome(0);
    });
}

// Any annotation a kernel operation made leaves the clearing list when it is freed
// (a rolled-back board frees it), whatever its class.
ANNOTATION::~ANNOTATION() { gkr_forget_kernel_annotation(this); }

// Holds a single member, at index 0; member(1) answers null.
SWEEP_ANNO_EDGE_TOP::SWEEP_ANNO_EDGE_TOP(ENTITY* output) { members_ = {output}; }
const gkr_type_info& SWEEP_ANNO_EDGE_TOP::edge_top_type_info()
{
    static const gkr_type_info t{SWEEP_ANNO_EDGE_TOP_TYPE, 2, &ANNOTATION::annotation_type_info(), "sweep_anno_edge_top"};
    return t;
}
int SWEEP_ANNO_EDGE_TOP::identity(int level) const { return gkr_identity(type_info(), level); }

SWEEP_ANNO_VERTEX_TOP::SWEEP_ANNO_VERTEX_TOP(ENTITY* output) { members_ = {output}; }
const gkr_type_info& SWEEP_ANNO_VERTEX_TOP::vertex_top_type_info()
{
    static const gkr_type_info t{SWEEP_ANNO_VERTEX_TOP_TYPE, 2, &ANNOTATION::annotation_type_info(),
                                 "sweep_anno_vertex_top"};
    return t;
}
int SWEEP_ANNO_VERTEX_TOP::identity(int level) const { return gkr_identity(type_info(), level); }

// Unlike find_annotations it takes annotations of every type, and it adds to out without clearing
// it first.
void find_all_annotations(const ENTITY* about, ENTITY_LIST& out)
{
    if (about == nullptr)
        return;
    for (ATTRIB* a = about->attrib(); a != nullptr; a = a->next())
        if (a->identity(3) == ATTRIB_ANNOTATION_TYPE && static_cast<ATTRIB_ANNOTATION*>(a)->annotation != nullptr)
            out.add(static_cast<ATTRIB_ANNOTATION*>(a)->annotation);
}

// Searches the kernel's list rather than one entity's attributes.
outcome api_find_annotations(ENTITY_LIST& out, int type_code)
{
    for (ANNOTATION* n : kernel_annotations()) {
        if (n->is_deleted())
            continue;
        // A negative type_code, such as -1, matches at once and skips the level loop, so every
        // listed annotation not yet lost is added.
        bool match = type_code < 0;
        for (int level = 0; level <= 2 && !match; ++level)
            match = n->identity(level) == type_code;
        if (match)
            out.add(n);
    }
    return outcome();
}
