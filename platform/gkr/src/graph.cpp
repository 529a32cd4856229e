/*
 * Keeps an undirected graph of entities as a vertex list, neighbour lists and an edge list that
 * share one set of indices, with a map from entity to index. Queries that cut out a part build a
 * keep mask over those indices and hand it to induced(), which copies the part into a new graph
 * with its own numbering. Breadth-first walks give components, shortest paths, distances and
 * branches. A vertex's order is -1 until something assigns one, and subset() and branch() select
 * by it.
 */
#include <gkr/graph.h>

#include <algorithm>
#include <deque>

void generic_graph::remove()
{
    if (--refs_ <= 0)
        delete this;
}

int generic_graph::index_of(const ENTITY* e) const
{
    auto it = index_.find(e);
    return it == index_.end() ? -1 : it->second;
}

void generic_graph::add_vertex(ENTITY* e, unsigned kind)
{
    if (!e) return;
    const int i = index_of(e);
    if (i >= 0) {
        // Adding a known entity merges its kind bits and leaves its index alone: kind 1 and then
        // kind 4 give 5.
        verts_[i].kind |= kind;
        return;
    }
    // The index is the size before the push. verts_ and adj_ grow together, so one index addresses
    // the same vertex in both.
    index_[e] = (int)verts_.size();
    verts_.push_back({e, kind, -1});
    adj_.emplace_back();
}

void generic_graph::add_edge(ENTITY* a, ENTITY* b)
{
    if (!a || !b || a == b) return;
    add_vertex(a);
    add_vertex(b);
    const int i = index_of(a), j = index_of(b);
    // Both directions are written together below, so searching one list is enough to find a
    // duplicate edge.
    if (std::find(adj_[i].begin(), adj_[i].end(), j) != adj_[i].end()) return;
    adj_[i].push_back(j);
    adj_[j].push_back(i);
    edges_.emplace_back(std::min(i, j), std::max(i, j));
}

void generic_graph::get_entities(ENTITY_LIST& out) const
{
    for (const vertex& v : verts_) out.add(v.ent);
}

std::vector<ENTITY*> generic_graph::get_vertices() const
{
    std::vector<ENTITY*> out;
    out.reserve(verts_.size());
    for (const vertex& v : verts_) out.push_back(v.ent);
    return out;
}

std::vector<ENTITY*> generic_graph::get_adjacent(const ENTITY* e) const
{
    std::vector<ENTITY*> out;
    const int i = index_of(e);
    if (i >= 0)
        for (int j : adj_[i]) out.push_back(verts_[j].ent);
    return out;
}

unsigned generic_graph::kind_of(const ENTITY* e) const
{
    const int i = index_of(e);
    return i < 0 ? 0u : verts_[i].kind;
}

generic_graph* generic_graph::induced(const std::vector<bool>& keep) const
{
    // keep must have one entry per vertex. Edges are added again by entity, not by index, because
    // the copy numbers its vertices afresh: keeping 0 and 2 of three makes them 0 and 1.
    auto* g = new generic_graph;
    for (size_t i = 0; i < verts_.size(); ++i)
        if (keep[i]) {
            g->add_vertex(verts_[i].ent, verts_[i].kind);
            // add_vertex() starts a vertex at order -1, so the order has to be carried over
            // separately.
            g->verts_.back().order = verts_[i].order;
        }
    for (const auto& [a, b] : edges_)
        if (keep[a] && keep[b]) g->add_edge(verts_[a].ent, verts_[b].ent);
    return g;
}

generic_graph* generic_graph::kind(int k, bool on) const
{
    std::vector<bool> keep(verts_.size());
    // k is a bit number, not a mask: a vertex of kind 4 has bit 2 set, so k = 2 keeps it when on
    // is true and drops it when on is false.
    for (size_t i = 0; i < verts_.size(); ++i) keep[i] = (((verts_[i].kind >> k) & 1u) != 0) == on;
    return induced(keep);
}

generic_graph* generic_graph::subtract(const generic_graph& other) const
{
    std::vector<bool> keep(verts_.size());
    for (size_t i = 0; i < verts_.size(); ++i) keep[i] = !other.vertex_exists(verts_[i].ent);
    return induced(keep);
}

std::vector<generic_graph*> generic_graph::components() const
{
    std::vector<generic_graph*> out;
    std::vector<int> comp(verts_.size(), -1);
    int n = 0;
    for (size_t s = 0; s < verts_.size(); ++s) {
        // Only a vertex no earlier walk reached starts a new component; an isolated vertex becomes
        // a component of its own.
        if (comp[s] >= 0) continue;
        std::deque<int> q{(int)s};
        comp[s] = n;
        while (!q.empty()) {
            const int i = q.front();
            q.pop_front();
            for (int j : adj_[i])
                if (comp[j] < 0) {
                    comp[j] = n;
                    q.push_back(j);
                }
        }
        std::vector<bool> keep(verts_.size());
        for (size_t i = 0; i < verts_.size(); ++i) keep[i] = comp[i] == n;
        out.push_back(induced(keep));
        ++n;
    }
    return out;
}

generic_graph* generic_graph::find_shortest_path(const ENTITY* a, const ENTITY* b) const
{
    const int s = index_of(a), t = index_of(b);
    if (s < 0 || t < 0) return nullptr;
    // -2 marks a vertex not reached yet and -1 the start. For a path 5, 2, 7 the entries are
    // prev[7] = 2, prev[2] = 5 and prev[5] = -1, so the walk back from 7 stops after 5.
    std::vector<int> prev(verts_.size(), -2);
    std::deque<int> q{s};
    prev[s] = -1;
    while (!q.empty() && prev[t] == -2) {
        const int i = q.front();
        q.pop_front();
        for (int j : adj_[i])
            if (prev[j] == -2) {
                prev[j] = i;
                q.push_back(j);
            }
    }
    if (prev[t] == -2) return nullptr;
    std::vector<int> chain;
    for (int i = t; i >= 0; i = prev[i]) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    auto* g = new generic_graph;
    for (size_t k = 0; k < chain.size(); ++k) {
        g->add_vertex(verts_[chain[k]].ent, verts_[chain[k]].kind);
        // Orders count from 0 at a, which lets branch() pick a vertex of the path by its position.
        g->verts_.back().order = (int)k;
        if (k > 0) g->add_edge(verts_[chain[k - 1]].ent, verts_[chain[k]].ent);
    }
    return g;
}

int generic_graph::get_order(const ENTITY* e) const
{
    const int i = index_of(e);
    return i < 0 ? -1 : verts_[i].order;
}

void generic_graph::set_order(const ENTITY* e, int order)
{
    const int i = index_of(e);
    if (i >= 0) verts_[i].order = order;
}

int generic_graph::min_order() const
{
    int m = -1;
    // Vertices without an order are skipped, so -1 comes back only when none has one.
    for (const vertex& v : verts_)
        if (v.order >= 0 && (m < 0 || v.order < m)) m = v.order;
    return m;
}

int generic_graph::max_order() const
{
    int m = -1;
    for (const vertex& v : verts_) m = std::max(m, v.order);
    return m;
}

void generic_graph::order_from(const generic_graph& start)
{
    std::deque<int> q;
    for (vertex& v : verts_) v.order = -1;
    for (size_t i = 0; i < verts_.size(); ++i)
        if (start.vertex_exists(verts_[i].ent)) {
            verts_[i].order = 0;
            q.push_back((int)i);
        }
    while (!q.empty()) {
        const int i = q.front();
        q.pop_front();
        for (int j : adj_[i])
            if (verts_[j].order < 0) {
                // The queue hands out vertices by rising distance, so the first order given is the
                // shortest distance to the start set; unreachable vertices stay at -1.
                verts_[j].order = verts_[i].order + 1;
                q.push_back(j);
            }
    }
}

void generic_graph::order_with(const generic_graph& other)
{
    for (vertex& v : verts_) v.order = other.get_order(v.ent);
}

generic_graph* generic_graph::subset(int from, int to) const
{
    std::vector<bool> keep(verts_.size());
    // A negative from also lets in the vertices that have no order.
    for (size_t i = 0; i < verts_.size(); ++i) keep[i] = verts_[i].order >= from && verts_[i].order <= to;
    return induced(keep);
}

generic_graph* generic_graph::branch(const generic_graph& path, int order) const
{
    int s = -1;
    for (size_t i = 0; i < path.verts_.size(); ++i)
        if (path.verts_[i].order == order) s = index_of(path.verts_[i].ent);
    if (s < 0) return nullptr;
    std::vector<bool> keep(verts_.size(), false), seen(verts_.size(), false);
    std::deque<int> q{s};
    seen[s] = true;
    while (!q.empty()) {
        const int i = q.front();
        q.pop_front();
        // Vertices of the path block the walk, so it cannot leak into another branch. The starting
        // vertex itself is left out of the result.
        for (int j : adj_[i])
            if (!seen[j] && !path.vertex_exists(verts_[j].ent)) {
                seen[j] = keep[j] = true;
                q.push_back(j);
            }
    }
    return induced(keep);
}
