// Statuses from the solved parts, and the report of what moved.
#include "DcmEquations.h"
#include "DcmForms.h"
#include "DcmGeometryIO.h"
#include "DcmPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dcm
{

namespace
{

void setG(g_node* g, g_node_status st)
{
    g->hasNew = true;
    g->newStatus = st;
}

void setD(d_node* d, d_node_status st)
{
    d->hasNew = true;
    d->newStatus = st;
}

bool radiusChanged(double a, double b, double L) { return std::fabs(a - b) > 1e-13 * std::max(1.0, L); }

} // namespace

namespace {
// The lines the point lies on through point-on-line dimensions.
std::vector<g_node*> linesUnder(const g_node* p)
{
    std::vector<g_node*> out;
    for (const d_node* d : p->dims)
        if (d->kind == K_PL_ON && d->ng == 2)
            out.push_back(d->g[0] == p ? d->g[1] : d->g[0]);
    return out;
}

// Whether the symmetry's two points lie on two lines that another dimension
// holds symmetric about the same axis, one point on each.
bool pointsOnMirroredLines(const d_node* sym)
{
    const g_node* axis = sym->g[2];
    const std::vector<g_node*> a = linesUnder(sym->g[0]), b = linesUnder(sym->g[1]);
    const auto has = [](const std::vector<g_node*>& v, const g_node* g) {
        return std::find(v.begin(), v.end(), g) != v.end();
    };
    for (const d_node* d : axis->dims)
        if (d != sym && d->kind == K_SYM_LL && d->ng == 3 && d->g[2] == axis &&
            ((has(a, d->g[0]) && has(b, d->g[1])) || (has(a, d->g[1]) && has(b, d->g[0]))))
            return true;
    return false;
}
} // namespace

void EvalPass::decide()
{
    decideHeld();
    for (int c = 0; c < static_cast<int>(comps_.size()); ++c)
        if (results_[c].ran) decidePart(c);
    if (req_.drag && !moveFollowed_) allOk_ = false;
}

void EvalPass::decideHeld()
{
    for (d_node* d : heldOnly_) {
        // A dry pass answers for the dimension it tries alone.
        if (req_.dry && d != req_.extra) continue;
        if (d->bad) {
            setD(d, D_NOT_CONSISTENT);
            continue;
        }
        // No geometry can move: the dimension is either already met or cannot
        // be. Only its own contact parameters, if it has any, may vary.
        Component alone;
        alone.dims.push_back(d);
        alone.L = lengthScale(d->g, static_cast<std::size_t>(d->ng));
        alone.build();
        setD(d, alone.run(true, false).converged ? D_OVER_DEFINED : D_NOT_CONSISTENT);
    }
}

void EvalPass::decidePart(int c)
{
    Component& comp = comps_[c];
    const ComponentResult& r = results_[c].r;
    if (compBad_[c]) {
        for (d_node* d : comp.dims) {
            setD(d, d->bad ? D_NOT_CONSISTENT : D_NOT_CHANGED);
            if (d->bad)
                for (int i = 0; i < d->ng; ++i) d->g[i]->contradicted = true;
        }
        for (g_node* g : members_[c])
            setG(g, (!g->start.valid || g->contradicted) ? G_NOT_CONSISTENT
                    : g->fixed                           ? G_FIXED
                                                         : G_NOT_CHANGED);
        return;
    }
    const double tol = comp.tolerance();
    for (const Block& b : comp.blocks()) {
        bool red = false, viol = false;
        int redRows = 0;
        for (int k = 0; k < b.nrows; ++k) {
            red = red || r.redundant[b.row0 + k];
            redRows += r.redundant[b.row0 + k] ? 1 : 0;
            viol = viol || std::fabs(r.residual[b.row0 + k]) > tol * 10;
        }
        // Two points on lines already mirrored about the axis are mirrored
        // once their joining line crosses the axis square: the symmetry's
        // other equation repeats what the lines imply. Met (the pass
        // converged), that one repeat does not make the symmetry over-defined.
        if (b.kind == Block::Dimension && b.dn->kind == K_SYM_PP && redRows == 1 && b.nrows == 2 &&
            pointsOnMirroredLines(b.dn))
            red = false;
        if (b.kind == Block::Dimension) {
            d_node_status s;
            if (r.aborted)
                s = D_NOT_CHANGED;
            else if (r.converged)
                s = red ? D_OVER_DEFINED : D_SOLVED;
            else
                s = viol ? D_NOT_CONSISTENT : D_NOT_CHANGED;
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
            if (allRed && b.nrows > 0 && req_.drag) moveFollowed_ = false;
        }
    }
    for (g_node* g : members_[c]) {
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

EvalOutcome EvalPass::dryAnswer() const
{
    EvalOutcome out;
    if (req_.extra)
        out.extraStatus = req_.extra->bad      ? D_NOT_CONSISTENT
                          : req_.extra->hasNew ? req_.extra->newStatus
                                               : D_UNKNOWN;
    out.result = allOk_ ? 1 : 0;
    return out;
}

EvalOutcome EvalPass::apply()
{
    EvalOutcome out;
    // A failed drag step changes nothing at all, and leaves nothing to undo.
    if (req_.drag && !allOk_) return out;
    auto& geos = sys_.geos;
    auto& dims = sys_.dims;
    UndoRecord rec;
    rec.valid = true;
    rec.g.reserve(geos.size());
    rec.d.reserve(dims.size());
    for (auto& gp : geos) rec.g.push_back({gp.get(), gp->status, gp->dirty, gp->solved, gp->solvedValid});
    for (auto& dp : dims) {
        d_node* d = dp.get();
        rec.d.push_back({d,
                         d->status,
                         d->solvedValid,
                         d->solvedType,
                         d->solvedValue,
                         d->solvedDirected,
                         {d->solvedDir[0], d->solvedDir[1]}});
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
        if (g->hasFinal)
            to = g->final;
        else if (g->moved && !g->asVariable)
            to = g->start; // held geometry goes where it was sent
        else
            continue;
        const double L = g->comp >= 0 ? g->L : lengthScale(&g, 1);
        Report rp{g, false, {}, to};
        const Move* mv = static_cast<const Move*>(g->move);
        if (mv && !g->asVariable) {
            // Held geometry gets exactly the motion it was given.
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

    // Each part solved keeps its counts (its first geometry holds them); with
    // every other part unchanged since it did, a count right after needs no pass.
    bool every = true;
    int second = 0, third = 0;
    for (int c = 0; c < static_cast<int>(comps_.size()); ++c) {
        if (!results_[c].ran) {
            if (const PartShare* kept = keptShare(c)) {
                second += kept->second;
                third += kept->third;
            } else {
                every = false;
            }
            continue;
        }
        g_node* head = members_[c].front();
        rec.shares.emplace_back(head, head->share);
        head->share = PartShare{};
        // A part solved toward a move ranked its targets with its dimensions: its
        // count is not the dimensions' own.
        if (results_[c].r.converged && !compBad_[c] && !comps_[c].hasTargets && comps_[c].keyable()) {
            PartShare& s = head->share;
            partBalance(c, s.second, s.third);
            s.valid = true;
            s.geos = members_[c].size();
            s.dims = comps_[c].dims.size();
            second += s.second;
            third += s.third;
        } else {
            every = false;
        }
    }
    if (every) sys_.applied = AppliedBalance{true, sys_.changes, second, third};
    sys_.undo = std::move(rec);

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
        if (g->comp < 0 || results_[g->comp].ran) {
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

    for (Report& rp : reports) {
        g_node* g = rp.g;
        if (rp.move) cb_.transform(rp.T, g->obj);
        const double L = g->comp >= 0 ? g->L : 1.0;
        if (g->read.type == DCM_CIRCLE && radiusChanged(g->read.r, rp.to.r, L))
            cb_.set_radius(rp.to.r, g->obj);
        if (g->read.type == DCM_ELLIPSE) {
            if (radiusChanged(g->read.a, rp.to.a, L)) cb_.set_major_radius(rp.to.a, g->obj);
            if (radiusChanged(g->read.b, rp.to.b, L)) cb_.set_minor_radius(rp.to.b, g->obj);
        }
    }
    if (cb_.g_status)
        for (auto& [g, old] : gChanged) cb_.g_status(old, g->status, g->obj);
    if (cb_.d_status)
        for (auto& [d, old] : dChanged) cb_.d_status(old, d->status, d->obj);

    out.result = allOk_ ? 1 : 0;
    return out;
}

} // namespace dcm
