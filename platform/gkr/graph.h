#pragma once
// A reference-counted graph of kernel entities: what the cellular operations
// hand out (the cells of a split body and their adjacency). Whoever holds a
// graph holds one reference; remove() gives it back and the last one frees the
// graph. Only the reference counting is offered so far: operations that make
// graphs with cells come with those operations.
#pragma GCC visibility push(default)

class generic_graph {
public:
    generic_graph() = default;
    generic_graph(const generic_graph&) = delete;
    generic_graph& operator=(const generic_graph&) = delete;

    void add_ref() { ++refs_; }
    // Gives back one reference; the graph is freed with the last.
    void remove();
    int ref_count() const { return refs_; }

private:
    ~generic_graph() = default;
    int refs_ = 1;
};

#pragma GCC visibility pop
