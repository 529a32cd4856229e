/*
 * Keeps the solver's geometry nodes and dimensions and turns the public calls into edits or
 * evaluation requests. Node handles are looked up in the live set before they are used. Edits link
 * or unlink nodes, mark them dirty, reset statuses and raise the change counter, but solve
 * nothing; the evaluating calls fill an EvalRequest and hand it to evaluate. Erased nodes leave
 * the live set but stay owned in separate lists. Statuses read after an edit therefore stay
 * unknown, except on held geometry, until a pass sets them again.
 */
#include "DcmSystem.h"

#include <dcm/dimension_system.h>

#include <algorithm>
#include <cstdio>

using namespace dcm;

namespace
{

// No exception leaves the solver: an allocation failure (or one thrown by a
// callback) ends the call with its failure answer.
template <class R, class F> R guarded(R failure, F&& f)
{
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

// Each geometry once, except that the two pairs of an equal distance may share
// a point (two sides meeting at a corner). A pair of one point, or the same
// pair twice, measures nothing.
bool distinctEnough(g_node* const* g, int n)
{
    // For four nodes, A,B,B,C passes because the repeat is between slot 1 and slot 2, one in each
    // pair. A,A,B,C fails, since its repeat lies inside the first pair.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            if (g[i] == g[j] && !(n == 4 && j < 2 && i >= 2)) return false;
    // The pairs are compared in both directions, so A,B,B,A is refused just like A,B,A,B.
    if (n == 4 && ((g[0] == g[2] && g[1] == g[3]) || (g[0] == g[3] && g[1] == g[2]))) return false;
    return true;
}

// Lets loops over a dimension's slots handle a shared node once: for A,B,B,C, slots 0, 1 and 3
// count and slot 2 is skipped.
bool seenBefore(g_node* const* g, int i)
{
    for (int j = 0; j < i; ++j)
        if (g[j] == g[i]) return true;
    return false;
}

} // namespace

// Only the pointer value is compared and nothing is read through it, so the check works on a
// handle that has already been erased.
g_node* dimension_system::Impl::find(g_node* g) const { return g && live.count(g) ? g : nullptr; }

d_node* dimension_system::Impl::find(d_node* d) const { return d && live.count(d) ? d : nullptr; }

// A node whose dimensions changed must be evaluated again before its status
// means anything. Held geometry does not tie its neighbours together, so a new
// dimension on a datum line leaves the other geometry on it alone; a node that
// is fixed, freed or frozen (`spread`) changes its neighbours too.
void dimension_system::Impl::touch(g_node* g, bool spread)
{
    // An applied pass stores its balance together with this number, so raising it tells an
    // outdated balance from a current one.
    ++changes;
    g->dirty = true;
    // Held geometry keeps its fixed or frozen status, although it is dirty like the rest.
    if (!g->fixed && !g->frozen) g->status = G_UNKNOWN;
    if (!spread && (g->fixed || g->frozen)) return;
    // The neighbours were already marked under this value of marks, so building up many dimensions
    // on one node does not walk its list each time. A new dimension's other nodes are not missed,
    // because addDim touches each of them itself.
    if (g->markedAt == marks) return;
    // The walk reaches the nodes that share a dimension with this one and goes no further; it does
    // not recurse into their dimensions.
    for (d_node* d : g->dims) {
        d->status = D_UNKNOWN;
        for (int i = 0; i < d->ng; ++i) {
            g_node* o = d->g[i];
            o->dirty = true;
            if (!o->fixed && !o->frozen) o->status = G_UNKNOWN;
        }
    }
    g->markedAt = marks;
}

d_node* dimension_system::Impl::addDim(void* ad, g_node* const* g, int n, bool radius)
{
    // Both checks come before anything is linked, so a refused dimension leaves the system as it
    // was.
    for (int i = 0; i < n; ++i)
        if (!find(g[i])) return nullptr;
    if (!distinctEnough(g, n)) return nullptr;
    // The radius form must really be an r_node, because DCM_add_r and DCM_list_r_nodes cast the
    // pointer down to that type.
    std::unique_ptr<d_node> d = radius ? std::unique_ptr<d_node>(new r_node) : std::make_unique<d_node>();
    d->obj = ad;
    d->seq = ++seq;
    d->radiusForm = radius;
    d->ng = n;
    for (int i = 0; i < n; ++i) {
        d->g[i] = g[i];
        // A node holds one entry per dimension, even when it fills two slots.
        if (!seenBefore(g, i)) g[i]->dims.push_back(d.get());
    }
    ++changes;
    d_node* raw = d.get();
    live.insert(raw);
    dims.push_back(std::move(d));
    // Touching waits until the dimension is linked and owned.
    for (int i = 0; i < n; ++i)
        if (!seenBefore(g, i)) touch(g[i], false);
    return raw;
}

// The dimension must be live: callers either check it with find or take it from a live node's own
// list, and the search below relies on it being present.
void dimension_system::Impl::eraseDim(d_node* d)
{
    ++changes;
    for (int i = 0; i < d->ng; ++i) {
        if (seenBefore(d->g, i)) continue;
        auto& v = d->g[i]->dims;
        v.erase(std::remove(v.begin(), v.end(), d), v.end());
        // The dimension is already out of this node's list, so touch no longer reaches the other
        // ends through it; the loop touches those nodes in their own turn.
        touch(d->g[i], false);
    }
    // The undo record holds plain pointers to dimensions and geometries, so it is dropped when one
    // of them goes.
    undo = UndoRecord{};
    live.erase(d);
    auto it = std::find_if(dims.begin(), dims.end(), [d](const auto& p) { return p.get() == d; });
    // Ownership moves to the erased list instead of ending here, so the address cannot be given to
    // a new node while the old one is kept there.
    erasedDims.push_back(std::move(*it));
    dims.erase(it);
}

dimension_system::dimension_system() : m(std::make_unique<Impl>()) {}
dimension_system::~dimension_system() = default;

void dimension_system::DCM_set_non_algebraic(int on) { m->nonAlgebraic = on; }

void dimension_system::DCM_delete_dimension_system()
{
    m->dims.clear();
    m->geos.clear();
    m->erasedDims.clear();
    m->erasedGeos.clear();
    m->live.clear();
    m->undo = UndoRecord{};
    m->memo.clear();
    m->echelons.clear();
    m->spareParts.clear();
    // The counter goes up instead of back to zero, so a balance stored before the deletion does
    // not match the emptied system.
    ++m->changes;
}

g_node* dimension_system::DCM_add_g(void* ag)
{
    return guarded<g_node*>(nullptr, [&]() -> g_node* {
        auto g = std::make_unique<g_node>();
        g->obj = ag;
        // Geometries, dimensions, fixes and releases draw from one counter, so comparing two
        // numbers tells which came first.
        g->seq = ++m->seq;
        g_node* raw = g.get();
        m->live.insert(raw);
        m->geos.push_back(std::move(g));
        ++m->changes;
        return raw;
    });
}

// Dimensions go first, since each points at its nodes. eraseDim removes the entry from this node's
// list, which is what ends the loop.
void dimension_system::DCM_erase_g(g_node* gn)
{
    if (!m->find(gn)) return;
    while (!gn->dims.empty()) m->eraseDim(gn->dims.back());
    // eraseDim already drops the undo record, but a node without dimensions never gets there.
    m->undo = UndoRecord{};
    ++m->changes;
    m->live.erase(gn);
    auto it = std::find_if(m->geos.begin(), m->geos.end(), [gn](const auto& p) { return p.get() == gn; });
    m->erasedGeos.push_back(std::move(*it));
    m->geos.erase(it);
}

// Toggles the hold and answers the new state: 1 when now fixed, 0 when let go, -1 for a node that
// is not live.
int dimension_system::DCM_fix(g_node* gn)
{
    if (!m->find(gn)) return -1;
    ++m->changes;
    gn->fixed = !gn->fixed;
    // A new mark makes the touch below walk the neighbours even if an earlier edit had already
    // marked them.
    ++m->marks;
    if (!gn->fixed) {
        gn->freedSeq = ++m->seq;
    } else {
        // Held again with nothing put on it since it was let go (its owner
        // freed it to move what it carries): the hold it had comes back, not a
        // new fix checked against the dimensions already there.
        bool added = gn->fixSeq == 0;
        // For example, a node fixed at 5 and freed at 9 whose newest dimension is 7 keeps fixSeq
        // 5. Had a dimension numbered 10 been added meanwhile, the fix would count as new and take
        // 11.
        for (const d_node* d : gn->dims) added = added || d->seq > gn->freedSeq;
        if (added) gn->fixSeq = ++m->seq;
    }
    m->touch(gn, true);
    // touch leaves the status of held geometry alone, so it is set here; frozen takes precedence
    // over fixed.
    gn->status = gn->frozen ? G_FROZEN : gn->fixed ? G_FIXED : G_UNKNOWN;
    return gn->fixed ? 1 : 0;
}

void dimension_system::DCM_freeze(g_node* gn)
{
    if (!m->find(gn) || gn->frozen) return;
    ++m->changes;
    gn->frozen = true;
    ++m->marks;
    m->touch(gn, true);
    gn->status = G_FROZEN;
}

d_node* dimension_system::DCM_add_d(void* ad, g_node* g1, g_node* g2)
{
    // addDim copies the handles into the dimension, so a local array is enough. A null handle is
    // refused there, because find answers null for it.
    g_node* g[2]{g1, g2};
    return guarded<d_node*>(nullptr, [&] { return m->addDim(ad, g, 2, false); });
}

d_node* dimension_system::DCM_add_d3(void* ad, g_node* g1, g_node* g2, g_node* g3)
{
    g_node* g[3]{g1, g2, g3};
    return guarded<d_node*>(nullptr, [&] { return m->addDim(ad, g, 3, false); });
}

d_node* dimension_system::DCM_add_d4(void* ad, g_node* g1, g_node* g2, g_node* g3, g_node* g4)
{
    g_node* g[4]{g1, g2, g3, g4};
    return guarded<d_node*>(nullptr, [&] { return m->addDim(ad, g, 4, false); });
}

r_node* dimension_system::DCM_add_r(void* ad, g_node* gn)
{
    // The cast is valid because addDim creates an r_node when its last argument is true; a null
    // answer stays null.
    return guarded<r_node*>(nullptr, [&] { return static_cast<r_node*>(m->addDim(ad, &gn, 1, true)); });
}

void dimension_system::DCM_erase_d(d_node* dn)
{
    // find must come first, as radiusForm may be read only from a live dimension. A radius
    // dimension is left alone here and goes through DCM_erase_r.
    if (m->find(dn) && !dn->radiusForm) m->eraseDim(dn);
}

void dimension_system::DCM_erase_r(r_node* rn)
{
    d_node* d = rn;
    if (m->find(d) && d->radiusForm) m->eraseDim(d);
}

g_node_status dimension_system::DCM_status_g(g_node* gn) { return m->find(gn) ? gn->status : G_UNKNOWN; }

d_node_status dimension_system::DCM_status_d(d_node* dn)
{
    return m->find(dn) && !dn->radiusForm ? dn->status : D_UNKNOWN;
}

d_node_status dimension_system::DCM_status_r(r_node* rn)
{
    d_node* d = rn;
    return m->find(d) && d->radiusForm ? d->status : D_UNKNOWN;
}

namespace
{

// One bad node fails the whole request. With n at zero it succeeds and leaves the list empty, even
// when gn is null.
bool collect(dimension_system::Impl& s, int n, g_node** gn, std::vector<g_node*>& out)
{
    for (int i = 0; i < n; ++i) {
        if (!gn || !s.find(gn[i])) return false;
        out.push_back(gn[i]);
    }
    return true;
}

} // namespace

int dimension_system::DCM_evaluate(int n, g_node** gn, int)
{
    EvalRequest req;
    // This flag is the only difference from the request DCM_re_evaluate makes.
    req.full = true;
    if (!collect(*m, n, gn, req.filter)) return 0;
    return guarded(0, [&] { return m->evaluate(req).result; });
}

int dimension_system::DCM_re_evaluate(int n, g_node** gn, int, int)
{
    EvalRequest req;
    if (!collect(*m, n, gn, req.filter)) return 0;
    return guarded(0, [&] { return m->evaluate(req).result; });
}

int dimension_system::DCM_undo_evaluation(int level)
{
    // Levels 0 and 1 do the same thing, since the level is not passed on.
    if (level != 0 && level != 1) return 0;
    return guarded(0, [&] { return m->undoLast(); });
}

int dimension_system::DCM_move_and_evaluate(int n, g_node** gn, const double transforms[][3][3],
                                            const double*, void*, int flags)
{
    if (n <= 0 || !gn || !transforms || flags != 0) return 0;
    EvalRequest req;
    for (int i = 0; i < n; ++i) {
        // Every node is checked before evaluate runs, so a bad one late in the list means that
        // none of them moves.
        if (!m->find(gn[i])) return 0;
        Move mv;
        mv.g = gn[i];
        std::copy(&transforms[i][0][0], &transforms[i][0][0] + 9, &mv.T[0][0]);
        req.moves.push_back(mv);
    }
    return guarded(0, [&] { return m->evaluate(req).result; });
}

int dimension_system::DCM_move_and_evaluate(int n, g_node** gn, const double* transforms, const double* dist,
                                            void* options, int flags)
{
    // The flat array holds nine numbers per node: the second node's matrix takes elements 9 to 17.
    return DCM_move_and_evaluate(n, gn, reinterpret_cast<const double(*)[3][3]>(transforms), dist, options,
                                 flags);
}

int dimension_system::DCM_old_transform_and_evaluate_mode(int n, g_node** gn, const double mat[3][3],
                                                          const double* radius, int n_d, d_node** dn, int)
{
    if (n != 1 || !gn || !m->find(gn[0]) || n_d != 0 || dn) return 0;
    EvalRequest req;
    // A drag is all or nothing: when the pass fails, apply returns before it changes geometry,
    // statuses or the undo record.
    req.drag = true;
    Move mv;
    mv.g = gn[0];
    if (mat) std::copy(&mat[0][0], &mat[0][0] + 9, &mv.T[0][0]);
    if (radius) {
        mv.radiusKind = 2; // a geometry other than a circle fails the move
        mv.radius = *radius;
    }
    req.moves.push_back(mv);
    return guarded(0, [&] { return m->evaluate(req).result; });
}

int dimension_system::DCM_old_transform_and_evaluate3(int n, g_node** gn, const double mat[3][3],
                                                      double radius, int radius_kind, int n_d, d_node** dn,
                                                      int)
{
    if (n != 1 || !gn || !m->find(gn[0]) || n_d != 0 || dn) return 0;
    // Only these two kinds are accepted here; kind 2 belongs to the call above, which takes the
    // radius by pointer.
    if (radius_kind != 3 && radius_kind != 4) return 0;
    EvalRequest req;
    req.drag = true;
    Move mv;
    mv.g = gn[0];
    if (mat) std::copy(&mat[0][0], &mat[0][0] + 9, &mv.T[0][0]);
    mv.radiusKind = radius_kind;
    mv.radius = radius;
    req.moves.push_back(mv);
    return guarded(0, [&] { return m->evaluate(req).result; });
}

DCM_check_result dimension_system::DCM_check_dimension(void* ad, g_node* g1, g_node* g2, g_node* g3,
                                                       g_node* g4)
{
    g_node* given[4]{g1, g2, g3, g4};
    g_node* g[4];
    int n = 0;
    // Null slots are skipped and the rest packed together, so A,null,B,null is tried as a
    // dimension between A and B. A single node means a radius dimension.
    for (g_node* x : given) {
        if (!x) continue;
        if (!m->find(x)) return DCM_CHECK_NOT_POSSIBLE;
        g[n++] = x;
    }
    if (n == 0 || !distinctEnough(g, n)) return DCM_CHECK_NOT_POSSIBLE;
    // The trial is judged against an evaluated state, so a node edited since the last pass stops
    // the check here.
    for (int i = 0; i < n; ++i)
        if (g[i]->status == G_UNKNOWN) return DCM_CHECK_NOT_EVALUATED;
    std::unique_ptr<d_node> trial = n == 1 ? std::unique_ptr<d_node>(new r_node) : std::make_unique<d_node>();
    trial->obj = ad;
    trial->seq = m->seq + 1; // after everything present
    trial->radiusForm = n == 1;
    trial->ng = n;
    // The trial is not entered in the nodes' lists or in the system, so nothing needs unlinking
    // when it is destroyed on return.
    for (int i = 0; i < n; ++i) trial->g[i] = g[i];
    EvalRequest req;
    req.dry = true;
    req.extra = trial.get();
    const EvalOutcome o = guarded(EvalOutcome{}, [&] { return m->evaluate(req); });
    switch (o.extraStatus) {
    case D_SOLVED:
        return DCM_CHECK_POSSIBLE;
    // A dimension that agrees with the present geometry but adds nothing new is over-defined, and
    // is refused like a contradicting one.
    case D_OVER_DEFINED:
    case D_NOT_CONSISTENT:
        return DCM_CHECK_NOT_POSSIBLE;
    default:
        return DCM_CHECK_UNKNOWN;
    }
}

void dimension_system::DCM_constraint_balance(int* first, int* second, int* third)
{
    EvalRequest req;
    req.dry = true;
    req.classifyOnly = true;
    const EvalOutcome o = guarded(EvalOutcome{}, [&] { return m->evaluate(req); });
    // Callers may pass null for a count they do not need.
    if (first) *first = o.first;
    if (second) *second = o.second;
    if (third) *third = o.third;
}

int dimension_system::DCM_list_d_nodes(d_node** buffer, int capacity, int, int)
{
    // The answer is the number written, not the number present: with five matching dimensions and
    // capacity 2 it is 2, and with a null buffer it is 0.
    int n = 0;
    for (const auto& d : m->dims)
        if (!d->radiusForm && n < capacity && buffer) buffer[n++] = d.get();
    return n;
}

int dimension_system::DCM_list_r_nodes(r_node** buffer, int capacity, int, int)
{
    int n = 0;
    for (const auto& d : m->dims)
        if (d->radiusForm && n < capacity && buffer) buffer[n++] = static_cast<r_node*>(d.get());
    return n;
}

void dimension_system::Impl::writeDebug(std::FILE* f) const
{
    static const char* gNames[] = {"point", "line", "circle", "ellipse", "parametric"};
    std::fprintf(f, "dimension system: %zu geometries, %zu dimensions\n", geos.size(), dims.size());
    for (const auto& g : geos) {
        // The table has five names, so a type outside 0 to 4 must not index it. The values printed
        // are the stored solved state, not a fresh reading of the owner's geometry.
        const char* type = g->solved.type >= 0 && g->solved.type <= 4 ? gNames[g->solved.type] : "unread";
        std::fprintf(
            f, "g %ld %s status %d%s%s at (%.17g, %.17g) dir (%.17g, %.17g) r %.17g a %.17g b %.17g\n",
            g->seq, type, g->status, g->fixed ? " fixed" : "", g->frozen ? " frozen" : "", g->solved.p[0],
            g->solved.p[1], g->solved.d[0], g->solved.d[1], g->solved.r, g->solved.a, g->solved.b);
    }
    for (const auto& d : dims) {
        std::fprintf(f, "%c %ld type %d value %.17g status %d on", d->radiusForm ? 'r' : 'd', d->seq,
                     d->solvedType, d->solvedValue, d->status);
        // Nodes are named by the same sequence numbers as in the geometry lines, so the two lists
        // can be matched.
        for (int i = 0; i < d->ng; ++i) std::fprintf(f, " g%ld", d->g[i]->seq);
        std::fprintf(f, "\n");
    }
}

int dimension_system::DCM_debug_xmit(const char* file_name, int)
{
    if (!file_name || !*file_name) return 0;
    std::FILE* f = std::fopen(file_name, "w");
    if (!f) return 0;
    m->writeDebug(f);
    // Flushing shows write errors such as a full disk. The file is closed whatever the flush
    // returned, and both must succeed for the answer 1.
    const bool ok = std::fflush(f) == 0;
    return std::fclose(f) == 0 && ok ? 1 : 0;
}
