#pragma once
// The staged boolean: what a boolean finds before it changes anything.
#include <gkr/api.h>

#include <string>
#include <vector>

#pragma GCC visibility push(default)

// The first stage of a boolean: the curves where the two bodies' boundaries meet, found
// without changing either body, as a new wire body in model space (`graph`, the caller's to
// delete; `graph->wire()` is null when the bodies do not meet).
outcome bool_stage_one(BODY* tool, BODY* blank, BODY*& graph);

#pragma GCC visibility pop

#pragma GCC visibility push(default)

// Type codes of the staged boolean's marks on its intersection graph, and of the generic
// integer attribute (level 3, under ATTRIB_SYS).
enum : int {
    ATTRIB_INTEDGE_TYPE = 8,
    ATTRIB_INTVERT_TYPE = 9,
    ATTRIB_GEN_INTEGER_TYPE = 10,
};

// The staged boolean's mark on an edge of its intersection graph: the tool face and the
// body face whose crossing made the edge. Both belong to other bodies, so saves do not
// carry them (the mark restores as a plain system attribute) and the kernel's
// notifications leave the mark alone.
class ATTRIB_INTEDGE : public ATTRIB_SYS {
public:
    ATTRIB_INTEDGE() = default;
    ATTRIB_INTEDGE(ENTITY* owner, FACE* tool_face, FACE* body_face)
        : ATTRIB_SYS(owner), tool_face(tool_face), body_face(body_face) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "intedge"; }
    int size() const override { return sizeof(ATTRIB_INTEDGE); }
    ENTITY* make_copy() const override { return new ATTRIB_INTEDGE(*this); }
    void roll_swap(ENTITY* other) override;
    static const gkr_type_info& intedge_type_info();
    // Whether the edge lies on the tool face (1) or the body face (2) given.
    bool HasAncestorFaceOn1(FACE* f) const { return f && f == tool_face; }
    bool HasAncestorFaceOn2(FACE* f) const { return f && f == body_face; }

    FACE* tool_face = nullptr;
    FACE* body_face = nullptr;

protected:
    const gkr_type_info& type_info() const override { return intedge_type_info(); }
};

// The staged boolean's mark on a vertex of its intersection graph: the body's vertex the
// graph vertex stands on, else the body's edge it lies on. A vertex inside a face has none.
class ATTRIB_INTVERT : public ATTRIB_SYS {
public:
    ATTRIB_INTVERT() = default;
    ATTRIB_INTVERT(ENTITY* owner, ENTITY* on) : ATTRIB_SYS(owner), on(on) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "intvert"; }
    int size() const override { return sizeof(ATTRIB_INTVERT); }
    ENTITY* make_copy() const override { return new ATTRIB_INTVERT(*this); }
    void roll_swap(ENTITY* other) override;
    static const gkr_type_info& intvert_type_info();

    ENTITY* on = nullptr;  // a VERTEX or an EDGE of the body

protected:
    const gkr_type_info& type_info() const override { return intvert_type_info(); }
};

// The generic integer attribute: a name (may be empty) and a value, with what happens to
// it when its owner is split, merged, transformed or copied. Split and copy action 2
// put a copy on the new piece or copy, 1 loses the attribute, 0 does nothing; merge
// action 1 loses it when its owner is the one deleted, others keep it; transform actions
// keep it. Saves do not carry the name and value (it restores as a system attribute).
class ATTRIB_GEN_INTEGER : public ATTRIB_SYS {
public:
    ATTRIB_GEN_INTEGER() = default;
    ATTRIB_GEN_INTEGER(ENTITY* owner, const char* name, int value, int split_action, int merge_action,
                       int trans_action, int copy_action);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "gen_integer"; }
    int size() const override { return sizeof(ATTRIB_GEN_INTEGER); }
    ENTITY* make_copy() const override { return new ATTRIB_GEN_INTEGER(*this); }
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical delete_owner) override;
    void copy_owner(ENTITY* copy) override;
    static const gkr_type_info& gen_integer_type_info();
    int value() const { return value_; }
    const char* name() const { return name_.c_str(); }

private:
    const gkr_type_info& type_info() const override { return gen_integer_type_info(); }
    std::string name_;
    int value_ = 0;
    int split_ = 0, merge_ = 0, trans_ = 0, copy_ = 0;
};
// The first generic integer attribute of the entity with the value, or null.
ATTRIB_GEN_INTEGER* find_gen_integer(const ENTITY* owner, int value);

// The staged boolean of a tool with a body, in steps. The kernel holds one boolean
// context at a time (not rolled back by bulletin boards):
// - api_boolean_start(tool, body) opens it for the two bodies (a context left open is
//   dropped, its graph deleted);
// - api_selectively_intersect(n, tool_faces, body_faces) finds where the listed pairs of
//   faces (tool face i with body face i) cross, and only those;
// - sg_bool1_end(tool, body, graph) makes the intersection graph, a wire body in the
//   body's coordinates and placement, kept in the context (`graph` points at it; the
//   context owns it): each edge carries an ATTRIB_INTEDGE naming its two faces, each
//   vertex standing on the body's boundary an ATTRIB_INTVERT naming the body's vertex or
//   edge there, each coedge an ATTRIB_INTCOED naming its body face, whose value is 2 on
//   the first coedge of a chain that starts inside a face and on the last coedge of a
//   chain that ends inside one (an open end);
// - api_imprint_complete(tool, body) imprints the graph's edges on the body (faces split,
//   the solid not; untouched faces keep their entities, split ones tell `split_owner`),
//   deletes the graph and closes the context. The tool is left as it was.
// api_boolean_clear() closes the context and deletes its graph: a caller that stops
// before the imprint calls it in the board that made the graph.
outcome api_boolean_start(BODY* tool, BODY* body);
outcome api_selectively_intersect(int n, FACE* tool_faces[], FACE* body_faces[]);
outcome sg_bool1_end(BODY* tool, BODY* body, BODY*& graph);
outcome api_imprint_complete(BODY* tool, BODY* body);
// As api_imprint_complete, imprinting only the edges of the listed wires of the graph (a
// graph pruned to the loops that matter); the other wires go with the context.
outcome api_imprint_complete(BODY* tool, BODY* body, const std::vector<WIRE*>& wires);
outcome api_boolean_clear();
// The graph of the open boolean context (null when none).
BODY* bool_context_graph();
// Imprints where the tool's faces cross the body's faces on the body (the tool stays as
// it was). Bodies that do not meet leave the body as it was.
outcome api_imprint(BODY* tool, BODY* body);

#pragma GCC visibility pop
