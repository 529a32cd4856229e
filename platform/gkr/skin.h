#pragma once
// Skinning: a body through a row of sections (closed wires, a point at either end),
// with the annotations that tell which edges and faces of the result came from
// which section. Not included by gkr/api.h.
#include <gkr/annotation.h>
#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/vector.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// Type codes of the skinning annotations (after those of gkr/annotation.h).
enum gkr_skin_annotation_type {
    SKIN_ANNO_START_EDGE_TYPE = 57,
    SKIN_ANNO_END_EDGE_TYPE = 58,
    SKIN_ANNO_LAT_EDGE_TYPE = 59,
    SKIN_ANNO_START_FACE_TYPE = 60,
    SKIN_ANNO_END_FACE_TYPE = 61,
};

// An edge of the first section's boundary in the result: member 0 the section
// edge it came from, member 1 the edge of the result (or an EE_LIST of them when
// the section edge gave several). Attached to the result's edge.
class SKIN_ANNO_START_EDGE : public ANNOTATION {
public:
    SKIN_ANNO_START_EDGE(ENTITY* input, ENTITY* output);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "skin_anno_start_edge"; }
    ENTITY* make_copy() const override { return new SKIN_ANNO_START_EDGE(*this); }
    static const gkr_type_info& start_edge_type_info();

protected:
    const gkr_type_info& type_info() const override { return start_edge_type_info(); }
};
// The same for the last section.
class SKIN_ANNO_END_EDGE : public ANNOTATION {
public:
    SKIN_ANNO_END_EDGE(ENTITY* input, ENTITY* output);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "skin_anno_end_edge"; }
    ENTITY* make_copy() const override { return new SKIN_ANNO_END_EDGE(*this); }
    static const gkr_type_info& end_edge_type_info();

protected:
    const gkr_type_info& type_info() const override { return end_edge_type_info(); }
};
// A lateral edge of the result: member 0 an EE_LIST of the two ends of the run of
// lateral edges it belongs to, from the first section to the last (the vertex on the
// first section first; a point section's vertex where the skin starts or ends at a
// point), member 1 the edge. Attached to the edge.
class SKIN_ANNO_LAT_EDGE : public ANNOTATION {
public:
    SKIN_ANNO_LAT_EDGE(ENTITY* vertices, ENTITY* edge);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "skin_anno_lat_edge"; }
    ENTITY* make_copy() const override { return new SKIN_ANNO_LAT_EDGE(*this); }
    static const gkr_type_info& lat_edge_type_info();

protected:
    const gkr_type_info& type_info() const override { return lat_edge_type_info(); }
};
// The cap of a solid skin on its first (last) section: member 0 the section's wire
// body, member 1 the cap face. Attached to the face. A point section has no cap.
class SKIN_ANNO_START_FACE : public ANNOTATION {
public:
    SKIN_ANNO_START_FACE(ENTITY* input, ENTITY* face);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "skin_anno_start_face"; }
    ENTITY* make_copy() const override { return new SKIN_ANNO_START_FACE(*this); }
    static const gkr_type_info& start_face_type_info();

protected:
    const gkr_type_info& type_info() const override { return start_face_type_info(); }
};
class SKIN_ANNO_END_FACE : public ANNOTATION {
public:
    SKIN_ANNO_END_FACE(ENTITY* input, ENTITY* face);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "skin_anno_end_face"; }
    ENTITY* make_copy() const override { return new SKIN_ANNO_END_FACE(*this); }
    static const gkr_type_info& end_face_type_info();

protected:
    const gkr_type_info& type_info() const override { return end_face_type_info(); }
};

// Sections of a skin: wire bodies (one wire each, closed for a solid skin; in model
// space through their transforms) in order, with an optional point before the first and after
// the last. At least two sections in all.
struct skin_sections {
    int count = 0;
    BODY* const* wires = nullptr;
    const position* start_point = nullptr;
    const position* end_point = nullptr;
    // Set: the wires are joined as given, each one's first vertex to the next one's
    // (a twist is kept); else the engine lines them up.
    logical as_given = 0;
    // Set: the last section joins the first again (a ring of at least three wire
    // sections, no points, solid; no caps). Unless as_given, each wire is begun at
    // the vertex and run the way that lie nearest the wire before it.
    logical closed = 0;
    // End derivatives: the lateral surfaces leave the first wire's vertex at `at`
    // with derivative `d` (start), or reach the last wire's (end); a vertex of a
    // constrained end without one leaves along the straight line to its partner.
    // Given for either end, the skin is two or more wire sections of straight
    // edges, as many on each, solid and open: each lateral face straight across
    // and cubic along the skin (through more sections each vertex runs along
    // cubic spans joined with one tangent: the derivative given at a constrained
    // end, the chord at a free one, half the chord between the neighbours
    // inside). Sections with a curved edge need the end's law below instead.
    struct derivative {
        position at;
        vector d;
    };
    const derivative* start_derivatives = nullptr;
    int start_derivative_count = 0;
    const derivative* end_derivatives = nullptr;
    int end_derivative_count = 0;
    // End laws, for sections with curved edges (straight ones take the derivatives
    // above): at each point p of the end wire d(p) = magnitude (cos angle N(p) +
    // sin angle toward), N(p) the unit normal across the wire in its plane, out of
    // the loop; the skin leaves the first wire with d, reaches the last with -d.
    // The sections then have as many edges each (a closed one-edge section is begun
    // at its point nearest the previous one's start unless as_given; beside sections
    // of more edges it is cut where their vertices fall along them); each lateral face is
    // fitted through the sections' edges, cubic along the skin with the tangents
    // of the straight case, its derivative across an end within 1e-4 of the law.
    // GKR_NOT_SUPPORTED for curved edges without a law or other edge counts.
    struct tangent_law {
        vector toward;    // the normal of the end wire's plane, towards its neighbour
        double angle = 0; // radians
        double magnitude = 0;
    };
    const tangent_law* start_law = nullptr;
    const tangent_law* end_law = nullptr;
};

// Skins the sections into a new body: ruled (each lateral face runs from one
// section straight to the next) or smooth (lateral faces through all sections);
// solid closes the ends with planar caps (the result a solid), else the result is
// the open sheet of the lateral faces. The engine chooses how the sections' vertices
// line up. The sections are not changed. With the option "annotations" on, the
// result carries SKIN_ANNO_START_EDGE / _END_EDGE for the edges of the first and
// last wire sections, SKIN_ANNO_LAT_EDGE for the lateral edges leaving the first
// wire section's vertices, and, for a solid, SKIN_ANNO_START_FACE / _END_FACE on its
// caps; they last until api_clear_annotations. A closed skin has neither caps nor
// end edges (its first section's edges are annotated as start edges).
// Fails with GKR_BAD_ARGUMENT for fewer than two sections (a closed skin: fewer
// than three, a point, or not solid), a point not finite or a
// body that is not one wire (open for a solid skin; GKR_NULL_ARGUMENT for a missing one), GKR_SWEEP_FAILED when the
// engine cannot skin them or the result fails the check; nothing is made then.
outcome api_skin_wires(const skin_sections& sections, logical ruled, logical solid, BODY*& result);

#pragma GCC visibility pop
