// One evaluation: read, split into independent parts, solve what changed,
// classify, report.
#include "DcmEquations.h"
#include "DcmGeometryIO.h"
#include "DcmRegistry.h"
#include "DcmSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace dcm;

namespace
{

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int i)
    {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) { parent[find(a)] = find(b); }
};

bool sameState(const GeoState& a, const GeoState& b, double L)
{
    if (a.type != b.type || a.valid != b.valid) return false;
    const double eps = 1e-11 * std::max(1.0, L);
    auto close = [&](double x, double y) { return std::fabs(x - y) <= eps; };
    return close(a.p[0], b.p[0]) && close(a.p[1], b.p[1]) && std::fabs(a.d[0] - b.d[0]) <= 1e-11 &&
           std::fabs(a.d[1] - b.d[1]) <= 1e-11 && close(a.r, b.r) && close(a.a, b.a) && close(a.b, b.b);
}

double lengthScale(const std::vector<g_node*>& geos)
{
    double lo[2]{1e300, 1e300}, hi[2]{-1e300, -1e300}, size = 0;
    for (g_node* g : geos) {
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], g->start.p[k]);
            hi[k] = std::max(hi[k], g->start.p[k]);
        }
        size = std::max({size, g->start.r, g->start.a});
    }
    double diag = geos.empty() ? 0 : std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
    return std::max(1.0, diag + 2 * size);
}

// A fixed node whose fix came after a dimension on it: the fix is then one more
// equation, so it can turn out redundant or contradictory.
// Only dimensions to geometry that can move make such a fix matter; a node held
// among held geometry stays a plain held node (released and fixed again by its
// owner, it must not turn into a repeated hold).
bool lateFix(const g_node* g)
{
    if (!g->fixed || g->frozen) return false;
    for (const d_node* d : g->dims) {
        if (d->seq > g->fixSeq) continue;
        for (int i = 0; i < d->ng; ++i)
            if (d->g[i] != g && !d->g[i]->fixed && !d->g[i]->frozen) return true;
    }
    return false;
}

bool radiusChanged(double a, double b, double L) { return std::fabs(a - b) > 1e-13 * std::max(1.0, L); }

} // namespace

EvalOutcome dimension_system::Impl::evaluate(const EvalRequest& req)
{
    EvalOutcome out;
    // Whatever happens below, the evaluation before this one can no longer be
    // undone: a failed evaluation leaves nothing to undo.
    if (!req.dry) undo = UndoRecord{};
    const DCM_callbacks* cb = registeredCallbacks();
    if (!cb) return out;

    // ---- read geometry and requested moves ----
    for (auto& gp : geos) {
        g_node* g = gp.get();
        g->read = readGeometry(*cb, g->obj, g->frame);
        g->start = g->read;
        g->moved = g->target = g->asVariable = false;
        g->var0 = g->comp = -1;
        g->hasNew = g->hasFinal = g->over = g->contradicted = false;
        g->L = 1;
        g->move = nullptr;
    }
    for (const Move& mv : req.moves) {
        g_node* g = mv.g;
        if (!g->read.valid) return out;
        if (req.drag && (g->fixed || g->frozen)) return out;
        GeoState st = applyTransform(g->read, mv.T);
        if (mv.radiusKind) {
            if (!(mv.radius > 0)) return out;
            if (g->read.type == DCM_CIRCLE && mv.radiusKind == 2)
                st.r = mv.radius;
            else if (g->read.type == DCM_ELLIPSE && mv.radiusKind == 3)
                st.a = mv.radius;
            else if (g->read.type == DCM_ELLIPSE && mv.radiusKind == 4)
                st.b = mv.radius;
            else
                return out;
        }
        if (!st.valid) return out;
        g->start = st;
        g->moved = true;
        g->move = &mv;
        g->target = !(g->fixed || g->frozen);
    }
    for (auto& gp : geos) {
        g_node* g = gp.get();
        g->asVariable = g->start.valid && !g->frozen && (!g->fixed || lateFix(g));
    }

    // ---- read and prepare dimensions ----
    std::vector<d_node*> all;
    for (auto& dp : dims) all.push_back(dp.get());
    if (req.extra) all.push_back(req.extra);
    // A dry run may choose branches for dimensions never solved; it must not keep them.
    struct Branch {
        d_node* d;
        bool set;
        double b0, b1;
    };
    std::vector<Branch> branches;
    if (req.dry)
        for (d_node* d : all) branches.push_back({d, d->branchSet, d->branch[0], d->branch[1]});
    struct RestoreBranches {
        std::vector<Branch>& v;
        ~RestoreBranches()
        {
            for (const Branch& b : v) {
                b.d->branchSet = b.set;
                b.d->branch[0] = b.b0;
                b.d->branch[1] = b.b1;
            }
        }
    } restoreBranches{branches};
    for (d_node* d : all) {
        d->type = cb->dimension_type(d->obj);
        d->value = cb->dimension_value(d->obj);
        d->dir[0] = d->dir[1] = 0;
        d->bad = d->hasNew = false;
        void* ref = nullptr;
        d->directed = d->radiusForm || d->ng != 2 ? 0 : (cb->directed_distance(d->obj, d->dir, &ref) ? 1 : 0);
        bool ok = std::isfinite(d->value);
        const GeoState* st[4];
        const CurveFrame* fr[4];
        void* objs[4];
        for (int i = 0; i < d->ng; ++i) {
            st[i] = &d->g[i]->start;
            fr[i] = &d->g[i]->frame;
            objs[i] = d->g[i]->obj;
            if (!d->g[i]->start.valid) ok = false;
        }
        double L = 1;
        {
            std::vector<g_node*> mine(d->g, d->g + d->ng);
            L = lengthScale(mine);
        }
        if (ok) ok = prepareDimension(*d, st, fr, objs, L);
        if (!ok) d->bad = true;
    }

    // ---- independent parts ----
    const int ng = static_cast<int>(geos.size());
    for (int i = 0; i < ng; ++i) geos[i]->idx = i;
    auto participates = [](const g_node* g) {
        return g->asVariable || (!g->start.valid && !g->fixed && !g->frozen);
    };
    UnionFind uf(ng);
    std::vector<d_node*> heldOnly;
    for (d_node* d : all) {
        int first = -1;
        for (int i = 0; i < d->ng; ++i)
            if (participates(d->g[i])) {
                const int k = d->g[i]->idx;
                if (first < 0)
                    first = k;
                else
                    uf.join(first, k);
            }
        if (first < 0) heldOnly.push_back(d);
    }
    std::vector<int> compOf(ng, -1);
    std::vector<Component> comps;
    for (int i = 0; i < ng; ++i) {
        g_node* g = geos[i].get();
        if (!participates(g)) continue;
        const int root = uf.find(i);
        if (compOf[root] < 0) {
            compOf[root] = static_cast<int>(comps.size());
            comps.emplace_back();
        }
        g->comp = compOf[root];
        if (g->asVariable) comps[g->comp].geos.push_back(g);
    }
    std::vector<char> compBad(comps.size(), 0);
    std::vector<std::vector<g_node*>> members(comps.size());
    for (auto& gp : geos)
        if (gp->comp >= 0) {
            members[gp->comp].push_back(gp.get());
            if (!gp->start.valid) compBad[gp->comp] = 1;
        }
    for (d_node* d : all) {
        int c = -1;
        for (int i = 0; i < d->ng && c < 0; ++i) c = d->g[i]->comp;
        if (c < 0) continue;
        comps[c].dims.push_back(d);
        if (d->bad) compBad[c] = 1;
    }

    // ---- which parts to solve ----
    const int nc = static_cast<int>(comps.size());
    std::vector<char> solveIt(nc, 0);
    int extraComp = -1;
    if (req.extra)
        for (int i = 0; i < req.extra->ng && extraComp < 0; ++i) extraComp = req.extra->g[i]->comp;
    for (int c = 0; c < nc; ++c) {
        Component& comp = comps[c];
        if (req.dry && !req.classifyOnly) {
            solveIt[c] = c == extraComp;
            continue;
        }
        if (req.classifyOnly) {
            solveIt[c] = 1;
            continue;
        }
        bool wanted = req.filter.empty();
        for (g_node* f : req.filter)
            if (f->comp == c) wanted = true;
        if (!wanted) continue;
        bool changed = req.full;
        for (g_node* g : members[c]) {
            if (changed) break;
            if (g->dirty || g->moved || !g->solvedValid || g->status == G_UNKNOWN ||
                !sameState(g->start, g->solved, lengthScale({g})))
                changed = true;
        }
        for (d_node* d : comp.dims) {
            if (changed) break;
            // Held geometry that was moved, here or by its owner, moves the part.
            for (int i = 0; i < d->ng && !changed; ++i) {
                const g_node* g = d->g[i];
                if (g->comp < 0 &&
                    (g->moved || !g->solvedValid || !sameState(g->start, g->solved, lengthScale({d->g[i]}))))
                    changed = true;
            }
            if (!d->solvedValid || d->status == D_UNKNOWN || d->type != d->solvedType ||
                d->value != d->solvedValue || d->directed != d->solvedDirected ||
                (d->directed && (d->dir[0] != d->solvedDir[0] || d->dir[1] != d->solvedDir[1])))
                changed = true;
        }
        solveIt[c] = changed;
    }

    // ---- solve ----
    struct PartResult {
        bool ran = false;
        bool ok = false;
        ComponentResult r;
    };
    std::vector<PartResult> results(nc);
    bool allOk = true;
    bool moveFollowed = true;
    for (int c = 0; c < nc; ++c) {
        if (!solveIt[c]) continue;
        Component& comp = comps[c];
        results[c].ran = true;
        if (compBad[c]) {
            results[c].ok = false;
            allOk = false;
            continue;
        }
        comp.L = lengthScale(comp.geos);
        comp.build();
        results[c].r = comp.run(!req.classifyOnly, !req.dry);
        results[c].ok = results[c].r.converged;
        if (!results[c].ok) allOk = false;
        if (req.classifyOnly) {
            int helpers = 0, fixRows = 0, redundant = 0;
            for (d_node* d : comp.dims) helpers += d->nhelp;
            for (const Block& b : comp.blocks()) {
                if (b.kind == Block::Fix) fixRows += b.nrows;
                if (b.kind == Block::Dimension)
                    for (int k = 0; k < b.nrows; ++k) redundant += results[c].r.redundant[b.row0 + k];
            }
            out.second += results[c].r.rank - helpers - fixRows;
            out.third += redundant;
        }
    }
    if (req.classifyOnly) {
        for (auto& gp : geos)
            if (gp->start.valid && !gp->fixed && !gp->frozen) out.first += varCount(gp->start.type);
        out.second = std::max(0, std::min(out.second, out.first));
        out.result = allOk ? 1 : 0;
        return out;
    }

    // ---- new statuses and places ----
    auto setG = [](g_node* g, g_node_status st) {
        g->hasNew = true;
        g->newStatus = st;
    };
    auto setD = [](d_node* d, d_node_status st) {
        d->hasNew = true;
        d->newStatus = st;
    };

    for (d_node* d : heldOnly) {
        if (d->bad) {
            setD(d, D_NOT_CONSISTENT);
            continue;
        }
        // No geometry can move: the dimension is either already met or cannot
        // be. Only its own contact parameters, if it has any, may vary.
        std::vector<g_node*> mine(d->g, d->g + d->ng);
        Component alone;
        alone.dims.push_back(d);
        alone.L = lengthScale(mine);
        alone.build();
        const bool met = alone.run(true, false).converged;
        setD(d, met ? D_OVER_DEFINED : D_NOT_CONSISTENT);
    }

    for (int c = 0; c < nc; ++c) {
        if (!results[c].ran) continue;
        Component& comp = comps[c];
        const ComponentResult& r = results[c].r;
        const double tol = comp.tolerance();
        if (compBad[c]) {
            for (d_node* d : comp.dims) {
                setD(d, d->bad ? D_NOT_CONSISTENT : D_NOT_CHANGED);
                if (d->bad)
                    for (int i = 0; i < d->ng; ++i) d->g[i]->contradicted = true;
            }
            for (g_node* g : members[c]) {
                setG(g, (!g->start.valid || g->contradicted) ? G_NOT_CONSISTENT
                        : g->fixed                           ? G_FIXED
                                                             : G_NOT_CHANGED);
            }
            continue;
        }
        for (const Block& b : comp.blocks()) {
            bool red = false, viol = false;
            for (int k = 0; k < b.nrows; ++k) {
                red = red || r.redundant[b.row0 + k];
                viol = viol || std::fabs(r.residual[b.row0 + k]) > tol * 10;
            }
            if (b.kind == Block::Dimension) {
                d_node_status s;
                if (r.converged)
                    s = red ? D_OVER_DEFINED : D_SOLVED;
                else
                    s = viol ? D_NOT_CONSISTENT : D_NOT_CHANGED;
                if (r.aborted) s = D_NOT_CHANGED;
                setD(b.dn, s);
                for (int i = 0; i < b.dn->ng; ++i) {
                    if (s == D_OVER_DEFINED) b.dn->g[i]->over = true;
                    if (s == D_NOT_CONSISTENT) b.dn->g[i]->contradicted = true;
                }
            } else if (b.kind == Block::Fix) {
                if (r.converged && red) b.gn->over = true;
                if (!r.converged && viol && !r.aborted) b.gn->contradicted = true;
            } else if (b.kind == Block::Target) {
                // A drag that its dimensions do not let the node follow at all fails.
                bool allRed = true;
                for (int k = 0; k < b.nrows; ++k) allRed = allRed && r.redundant[b.row0 + k];
                if (allRed && b.nrows > 0 && req.drag) moveFollowed = false;
            }
        }
        for (g_node* g : members[c]) {
            g_node_status s;
            if (!r.converged) {
                s = g->contradicted ? G_NOT_CONSISTENT : (g->fixed ? G_FIXED : G_NOT_CHANGED);
            } else if (g->over) {
                s = G_OVER_DEFINED;
            } else if (g->fixed) {
                s = G_FIXED;
            } else {
                bool det = true;
                for (int k = 0; k < varCount(g->start.type); ++k) det = det && r.determined[g->var0 + k];
                s = det ? G_WELL_DEFINED : G_UNDER_DEFINED;
            }
            setG(g, s);
            g->L = comp.L;
            if (r.converged && g->asVariable) {
                g->final = stateFromVars(g->start, &r.x[g->var0], comp.L, g->frame);
                g->hasFinal = true;
            }
        }
    }

    if (req.drag && !moveFollowed) allOk = false;
    const bool commit = allOk || !req.drag;

    if (req.dry) {
        if (req.extra) {
            out.extraStatus = req.extra->bad      ? D_NOT_CONSISTENT
                              : req.extra->hasNew ? req.extra->newStatus
                                                  : D_UNKNOWN;
        }
        out.result = allOk ? 1 : 0;
        return out;
    }

    // ---- remember how to undo, then apply ----
    if (!commit) {
        // A failed drag step changes nothing at all, and leaves nothing to undo.
        out.result = 0;
        return out;
    }

    UndoRecord rec;
    rec.valid = true;
    rec.g.reserve(geos.size());
    rec.d.reserve(dims.size());
    for (auto& gp : geos) rec.g.push_back({gp.get(), gp->status, gp->dirty, gp->solved, gp->solvedValid});
    for (auto& dp : dims) {
        d_node* d = dp.get();
        SavedD s{d,
                 d->status,
                 d->solvedValid,
                 d->solvedType,
                 d->solvedValue,
                 d->solvedDirected,
                 {d->solvedDir[0], d->solvedDir[1]}};
        rec.d.push_back(s);
    }

    struct Report {
        g_node* g;
        bool move;
        double T[3][3];
        GeoState to;
    };
    std::vector<Report> reports;
    for (auto& gp : geos) {
        g_node* g = gp.get();
        GeoState to;
        bool have = false;
        if (g->hasFinal) {
            to = g->final;
            have = true;
        } else if (g->moved && !g->asVariable) {
            to = g->start; // held geometry goes where it was sent
            have = true;
        }
        if (!have) continue;
        const double L = g->comp >= 0 ? g->L : lengthScale({g});
        Report rp{g, false, {}, to};
        const Move* mv = static_cast<const Move*>(g->move);
        if (mv && !g->asVariable) {
            std::copy(&mv->T[0][0], &mv->T[0][0] + 9, &rp.T[0][0]);
            bool identity = true;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 3; ++j)
                    if (rp.T[i][j] != (i == j ? 1.0 : 0.0)) identity = false;
            rp.move = !identity;
        } else {
            rp.move = movedApart(g->read, to, L);
            if (rp.move) rigidTransform(g->read, to, rp.T);
        }
        const bool sized = radiusChanged(g->read.r, to.r, L) || radiusChanged(g->read.a, to.a, L) ||
                           radiusChanged(g->read.b, to.b, L);
        if (rp.move || sized) reports.push_back(rp);
    }

    for (const Report& rp : reports) rec.before.emplace_back(rp.g, rp.g->read);
    undo = std::move(rec);

    // Statuses and caches first, so callbacks that ask see the new state.
    std::vector<std::pair<g_node*, g_node_status>> gChanged;
    std::vector<std::pair<d_node*, d_node_status>> dChanged;
    for (auto& gp : geos) {
        g_node* g = gp.get();
        g_node_status s = g->status;
        if (g->hasNew)
            s = g->newStatus;
        else if (g->frozen)
            s = G_FROZEN;
        else if (g->fixed)
            s = g->start.valid ? G_FIXED : G_NOT_CONSISTENT;
        if (s != g->status) gChanged.emplace_back(g, g->status);
        g->status = s;
        const bool solvedHere = g->comp >= 0 && results[g->comp].ran;
        if (solvedHere || g->comp < 0) {
            g->solved = g->hasFinal ? g->final : g->start;
            g->solvedValid = true;
            g->dirty = false;
        }
    }
    for (auto& dp : dims) {
        d_node* d = dp.get();
        if (!d->hasNew) continue;
        if (d->newStatus != d->status) dChanged.emplace_back(d, d->status);
        d->status = d->newStatus;
        d->solvedValid = true;
        d->solvedType = d->type;
        d->solvedValue = d->value;
        d->solvedDirected = d->directed;
        d->solvedDir[0] = d->dir[0];
        d->solvedDir[1] = d->dir[1];
    }

    for (const Report& rp : reports) {
        g_node* g = rp.g;
        if (rp.move) {
            double T[3][3];
            std::copy(&rp.T[0][0], &rp.T[0][0] + 9, &T[0][0]);
            cb->transform(T, g->obj);
        }
        const double L = g->comp >= 0 ? g->L : 1.0;
        if (g->read.type == DCM_CIRCLE && radiusChanged(g->read.r, rp.to.r, L))
            cb->set_radius(rp.to.r, g->obj);
        if (g->read.type == DCM_ELLIPSE) {
            if (radiusChanged(g->read.a, rp.to.a, L)) cb->set_major_radius(rp.to.a, g->obj);
            if (radiusChanged(g->read.b, rp.to.b, L)) cb->set_minor_radius(rp.to.b, g->obj);
        }
    }
    if (cb->g_status)
        for (auto& [g, old] : gChanged) cb->g_status(old, g->status, g->obj);
    if (cb->d_status)
        for (auto& [d, old] : dChanged) cb->d_status(old, d->status, d->obj);

    out.result = allOk ? 1 : 0;
    return out;
}
