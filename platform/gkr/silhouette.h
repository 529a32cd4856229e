#pragma once
// Outlines of curved faces seen in a view.
#include <gkr/attrib.h>
#include <gkr/entity_list.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

// The edges along the outline of the face seen from the eye towards the
// target (projection 0: parallel, along target - eye; 1: perspective from
// the eye), each a new edge of a wire body of its own (the caller deletes
// the body, `get_owning_body`), bounded by the face and marked with an
// ATTRIB_SILHOUETTE naming the face. Lines and circles come as such, other
// outlines as B-splines within resabs of the true outline. A plane, or a
// view in which the face shows no outline (a cylinder seen along its axis),
// answers GKR_EMPTY_RESULT with no edges. A face transform other than the
// identity is not supported; non-finite or out-of-range eye and target
// points, an eye at the target and other projections are bad arguments.
outcome api_silhouette_edges(FACE* face, const transf* face_transf, int projection, const position& eye,
                             const position& target, ENTITY_LIST& edges);

// Type code of the outline mark at level 3 (after the kernel's own codes).
enum : int {
    ATTRIB_SILHOUETTE_TYPE = 7
};

// The mark on an outline edge naming the face it outlines. The face belongs to
// another body, so saves do not carry it (it restores null); pieces and copies
// of the edge are marked with the same face.
class ATTRIB_SILHOUETTE : public ATTRIB_SYS {
public:
    ATTRIB_SILHOUETTE() = default;
    ATTRIB_SILHOUETTE(ENTITY* owner, FACE* face) : ATTRIB_SYS(owner), face(face) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "silhouette"; }
    int size() const override { return sizeof(ATTRIB_SILHOUETTE); }
    ENTITY* make_copy() const override { return new ATTRIB_SILHOUETTE(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override;
    static const gkr_type_info& silhouette_type_info();

    FACE* face = nullptr;

protected:
    const gkr_type_info& type_info() const override { return silhouette_type_info(); }
};

// The face an outline edge was made for (its ATTRIB_SILHOUETTE), else null.
FACE* silhouette_face(const EDGE* edge);
#pragma GCC visibility pop
