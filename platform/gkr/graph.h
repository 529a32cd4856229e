#pragma once
// A reference-counted graph of kernel entities: what the cellular operations
// hand out (the cells of a split body and their adjacency). Whoever holds a
// graph holds one reference; remove() gives it back and the last one frees the
// graph. A vertex is an entity (a cell) with kind bits (bit 0: inside the tool,
// bit 1: inside the blank of a selective boolean) and an order (-1 until the
// graph is ordered). Edges are undirected. Every operation that makes a graph
// answers a new graph holding one reference for the caller.
#include <unordered_map>
#include <vector>

#include <gkr/entity_list.h>
#pragma GCC visibility push(default)

class ENTITY;

class generic_graph {
public:
    generic_graph() = default;
    generic_graph(const generic_graph&) = delete;
    generic_graph& operator=(const generic_graph&) = delete;

    void add_ref() { ++refs_; }
    void add() { add_ref(); }
    // Gives back one reference; the graph is freed with the last.
    void remove();
    int ref_count() const { return refs_; }

    // Building. add_vertex keeps an existing vertex (its kind bits are or-ed in);
    // add_edge adds both ends when missing and ignores a loop or a repeated edge.
    void add_vertex(ENTITY* e, unsigned kind = 0);
    void add_edge(ENTITY* a, ENTITY* b);

    int number_of_vertices() const { return (int)verts_.size(); }
    int number_of_edges() const { return (int)edges_.size(); }
    bool vertex_exists(const ENTITY* e) const { return index_of(e) >= 0; }
    // Vertices in insertion order.
    void get_entities(ENTITY_LIST& out) const;
    std::vector<ENTITY*> get_vertices() const;
    // The neighbours of a vertex (empty when it is not in the graph).
    std::vector<ENTITY*> get_adjacent(const ENTITY* e) const;
    unsigned kind_of(const ENTITY* e) const;
    bool has_kind(const ENTITY* e, int bit) const { return (kind_of(e) >> bit) & 1u; }

    // Sub-graph of the vertices whose kind bit k is on (on true) or off, with the
    // edges between them.
    generic_graph* kind(int k, bool on) const;
    // This graph less the vertices of other (and their edges).
    generic_graph* subtract(const generic_graph& other) const;
    // The connected components, each a new graph.
    std::vector<generic_graph*> components() const;
    // The shortest path from a to b (breadth first, neighbours in insertion
    // order), ordered 0 at a; null when there is none or either is missing.
    generic_graph* find_shortest_path(const ENTITY* a, const ENTITY* b) const;

    // Orders: get_order answers -1 for a vertex without one or not in the graph.
    int get_order(const ENTITY* e) const;
    void set_order(const ENTITY* e, int order);
    int min_order() const;
    int max_order() const;
    // Numbers the vertices by their distance (in edges) from the vertices of
    // start, which get order 0; unreachable vertices keep -1.
    void order_from(const generic_graph& start);
    // Takes the orders other gives the same entities (-1 where it has none).
    void order_with(const generic_graph& other);
    // Vertices whose order lies in [from, to], with their orders and edges.
    generic_graph* subset(int from, int to) const;
    // The part of this graph that hangs off path at the path's vertex of the given
    // order: the vertices reachable from it without passing a vertex of path,
    // the path's vertices excluded. Null when the path has no vertex of that order.
    generic_graph* branch(const generic_graph& path, int order) const;

private:
    ~generic_graph() = default;
    int index_of(const ENTITY* e) const;
    generic_graph* induced(const std::vector<bool>& keep) const;
    struct vertex {
        ENTITY* ent;
        unsigned kind;
        int order;
    };
    std::vector<vertex> verts_;
    std::vector<std::pair<int, int>> edges_;
    std::vector<std::vector<int>> adj_;
    std::unordered_map<const ENTITY*, int> index_;
    int refs_ = 1;
};

#pragma GCC visibility pop
