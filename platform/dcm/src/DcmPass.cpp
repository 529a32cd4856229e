#include "DcmPass.h"

#include "DcmEquations.h"
#include "DcmForms.h"
#include "DcmGeometryIO.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dcm
{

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

// Where it was solved, give or take what changes no verdict: geometry its owner
// wrote back and read again comes back a little apart (a line's reference
// point on the end its owner keeps, met within the solve's tolerance). A
// change under a hundredth of the tolerance of the part (of size partL) it
// belongs to is none.
bool sameState(const GeoState& a, const GeoState& b, double L, double partL)
{
    if (a.type != b.type || a.valid != b.valid) return false;
    const double eps = std::max(1e-11 * std::max(1.0, L), 1e-12 * partL);
    auto close = [&](double x, double y) { return std::fabs(x - y) <= eps; };
    return close(a.p[0], b.p[0]) && close(a.p[1], b.p[1]) && std::fabs(a.d[0] - b.d[0]) <= 1e-11 &&
           std::fabs(a.d[1] - b.d[1]) <= 1e-11 && close(a.r, b.r) && close(a.a, b.a) && close(a.b, b.b);
}

// A fixed node whose fix came after a dimension on it: the fix is then one more
// equation, so it can turn out redundant or contradictory. Only dimensions to
// geometry that can move make such a fix matter; a node held among held
// geometry stays a plain held node (released and fixed again by its owner, it
// must not turn into a repeated hold).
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

bool participates(const g_node* g) { return g->asVariable || (!g->start.valid && !g->fixed && !g->frozen); }

// A dimension's part: that of its first geometry in one; -1 among held geometry only.
int partOf(const d_node* d)
{
    int c = -1;
    for (int i = 0; i < d->ng && c < 0; ++i) c = d->g[i]->comp;
    return c;
}

} // namespace

double lengthScale(g_node* const* geos, std::size_t n)
{
    // One geometry spans no diagonal: no hypot for each node a pass compares.
    if (n == 1 && std::isfinite(geos[0]->start.p[0]) && std::isfinite(geos[0]->start.p[1]))
        return std::max(1.0, 2 * std::max({0.0, geos[0]->start.r, geos[0]->start.a}));
    double lo[2]{1e300, 1e300}, hi[2]{-1e300, -1e300}, size = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const g_node* g = geos[i];
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], g->start.p[k]);
            hi[k] = std::max(hi[k], g->start.p[k]);
        }
        size = std::max({size, g->start.r, g->start.a});
    }
    const double diag = n == 0 ? 0 : std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
    return std::max(1.0, diag + 2 * size);
}

EvalPass::EvalPass(dimension_system::Impl& sys, const EvalRequest& req, const DCM_callbacks& cb)
    : sys_(sys), req_(req), cb_(cb)
{
    all_.reserve(sys_.dims.size() + 1);
    for (auto& dp : sys_.dims) all_.push_back(dp.get());
    if (req_.extra) all_.push_back(req_.extra);
    comps_.swap(sys_.spareParts);
}

EvalPass::~EvalPass()
{
    comps_.swap(sys_.spareParts);
    for (const Branch& b : branches_) {
        b.d->branchSet = b.set;
        b.d->branch[0] = b.b0;
        b.d->branch[1] = b.b1;
    }
}

bool EvalPass::read()
{
    for (auto& gp : sys_.geos) {
        g_node* g = gp.get();
        g->read = readGeometry(cb_, g->obj, g->frame);
        g->start = g->read;
        g->moved = g->target = g->asVariable = false;
        g->var0 = g->comp = -1;
        g->hasNew = g->hasFinal = g->over = g->contradicted = false;
        g->L = 1;
        g->move = nullptr;
        g->owner = nullptr;
    }
    for (const Move& mv : req_.moves) {
        g_node* g = mv.g;
        if (!g->read.valid) return false;
        if (req_.drag && (g->fixed || g->frozen)) return false;
        GeoState st = applyTransform(g->read, mv.T);
        if (mv.radiusKind) {
            if (!(mv.radius > 0)) return false;
            if (g->read.type == DCM_CIRCLE && mv.radiusKind == 2)
                st.r = mv.radius;
            else if (g->read.type == DCM_ELLIPSE && mv.radiusKind == 3)
                st.a = mv.radius;
            else if (g->read.type == DCM_ELLIPSE && mv.radiusKind == 4)
                st.b = mv.radius;
            else
                return false;
        }
        if (!st.valid) return false;
        g->start = st;
        g->moved = true;
        g->move = &mv;
        g->target = !(g->fixed || g->frozen);
    }
    for (auto& gp : sys_.geos) {
        g_node* g = gp.get();
        g->asVariable = g->start.valid && !g->frozen && (!g->fixed || lateFix(g));
    }
    return true;
}

namespace
{

bool isCoincidence(const d_node* d)
{
    return d->ng == 2 && (d->type == DCM_COINCIDENT || d->type == DCM_IDENTICAL);
}

g_node* otherOf(const d_node* d, const g_node* g)
{
    return d->g[0] == g ? d->g[1] : d->g[1] == g ? d->g[0] : nullptr;
}

// A point that a coincidence puts on `a` and another on `b`, with those two
// coincidences; null when the curves share no point.
g_node* sharedPoint(g_node* a, g_node* b, d_node*& onA, d_node*& onB)
{
    for (d_node* e : a->dims) {
        if (!isCoincidence(e)) continue;
        g_node* p = otherOf(e, a);
        if (!p || p->start.type != DCM_POINT) continue;
        for (d_node* f : p->dims)
            if (f != e && isCoincidence(f) && otherOf(f, p) == b) {
                onA = e;
                onB = f;
                return p;
            }
    }
    return nullptr;
}

} // namespace

void EvalPass::readDimensions()
{
    if (dimensionsRead_) return;
    dimensionsRead_ = true;
    const bool later = valuesLater();
    for (d_node* d : all_) {
        d->type = cb_.dimension_type(d->obj);
        d->bad = d->hasNew = false;
        d->owner = nullptr;
        d->contact = nullptr;
        d->contactDim[0] = d->contactDim[1] = nullptr;
        if (!later)
            readValue(d);
    }
}

bool EvalPass::valuesLater() const { return req_.dry && !req_.classifyOnly; }

void EvalPass::readValue(d_node* d)
{
    d->value = cb_.dimension_value(d->obj);
    d->dir[0] = d->dir[1] = 0;
    void* ref = nullptr;
    d->directed = d->radiusForm || d->ng != 2 ? 0 : (cb_.directed_distance(d->obj, d->dir, &ref) ? 1 : 0);
}

bool EvalPass::appliedStillHolds()
{
    const AppliedBalance& a = sys_.applied;
    if (!a.valid || a.changes != sys_.changes || req_.extra || !req_.moves.empty()) return false;
    std::vector<g_node*> all;
    all.reserve(sys_.geos.size());
    for (auto& gp : sys_.geos) all.push_back(gp.get());
    const double size = lengthScale(all.data(), all.size());
    for (g_node* g : all) {
        if (g->dirty || !g->solvedValid || g->status == G_UNKNOWN || g->start.type == DCM_PARAMETRIC ||
            !sameState(g->start, g->solved, lengthScale(&g, 1), size))
            return false;
    }
    readDimensions();
    for (const d_node* d : all_)
        if (!d->solvedValid || d->status == D_UNKNOWN || d->type != d->solvedType || d->value != d->solvedValue ||
            d->directed != d->solvedDirected ||
            (d->directed && (d->dir[0] != d->solvedDir[0] || d->dir[1] != d->solvedDir[1])))
            return false;
    return true;
}

EvalOutcome EvalPass::appliedBalance() const
{
    EvalOutcome out = balance();
    out.second = std::max(0, std::min(sys_.applied.second, out.first));
    out.third = sys_.applied.third;
    out.result = 1;
    return out;
}

void EvalPass::findContacts()
{
    readDimensions();
    for (d_node* d : all_) {
        if (d->type != DCM_TANGENT || d->ng != 2) continue;
        d_node *onA = nullptr, *onB = nullptr;
        d->contact = sharedPoint(d->g[0], d->g[1], onA, onB);
        if (!d->contact) continue;
        if (d->g[0]->start.type == DCM_PARAMETRIC) d->contactDim[0] = onA;
        if (d->g[1]->start.type == DCM_PARAMETRIC) d->contactDim[1] = onB;
    }
}

void EvalPass::prepare()
{
    // What a dry pass prepares: the parts it solves, and dimensions among
    // held geometry only when it decides them (the dimension it tries). Its
    // choices of branch are put back afterwards, so what it leaves alone is as
    // an applied pass would leave it.
    std::vector<d_node*> some;
    if (req_.dry) {
        for (int c = 0; c < static_cast<int>(comps_.size()); ++c)
            if (solveIt_[c] && !(req_.classifyOnly && keptShare(c)))
                some.insert(some.end(), comps_[c].dims.begin(), comps_[c].dims.end());
        if (req_.extra && !req_.classifyOnly &&
            std::find(heldOnly_.begin(), heldOnly_.end(), req_.extra) != heldOnly_.end())
            some.push_back(req_.extra);
        // The coincidences a tangency takes its contact from, wherever they are.
        for (std::size_t i = 0, n = some.size(); i < n; ++i)
            for (d_node* cd : some[i]->contactDim)
                if (cd) some.push_back(cd);
    }
    const std::vector<d_node*>& dims = req_.dry ? some : all_;
    // A check reads the values of only the dimensions it solves and decides.
    if (valuesLater())
        for (d_node* d : some)
            readValue(d);
    // A dry pass may choose branches for dimensions never solved; it must not keep them.
    if (req_.dry) {
        branches_.reserve(dims.size());
        for (d_node* d : dims) branches_.push_back({d, d->branchSet, d->branch[0], d->branch[1]});
    }
    for (d_node* d : dims) {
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
        if (d->contact && !d->contact->start.valid) ok = false;
        // Only the forms that sample a curve read the length scale.
        bool curve = false;
        for (int i = 0; i < d->ng; ++i) curve = curve || isCurve(st[i]->type);
        if (ok)
            ok = prepareDimension(*d, st, fr, objs,
                                  curve ? lengthScale(d->g, static_cast<std::size_t>(d->ng)) : 1.0);
        if (!ok) d->bad = true;
    }
    // A contact read from a coincidence that cannot be solved is no contact.
    for (d_node* d : dims)
        for (d_node* cd : d->contactDim)
            if (cd && (cd->bad || cd->nhelp < 1)) d->bad = true;
    for (d_node* d : dims)
        if (const int c = partOf(d); c >= 0 && d->bad) compBad_[c] = 1;
}

void EvalPass::partition()
{
    auto& geos = sys_.geos;
    const int ng = static_cast<int>(geos.size());
    for (int i = 0; i < ng; ++i) geos[i]->idx = i;
    UnionFind uf(ng);
    for (d_node* d : all_) {
        int first = -1;
        auto link = [&](g_node* g) {
            if (!participates(g)) return;
            if (first < 0)
                first = g->idx;
            else
                uf.join(first, g->idx);
        };
        for (int i = 0; i < d->ng; ++i) link(d->g[i]);
        if (first < 0) {
            heldOnly_.push_back(d);
            continue;
        }
        if (d->contact) link(d->contact);
    }
    // Many small parts (geometry not yet dimensioned) are usual: each part's
    // lists are sized before they are filled, and its members are a slice of
    // one list.
    std::vector<int> compOf(ng, -1);
    std::vector<int> variables, count;
    for (int i = 0; i < ng; ++i) {
        g_node* g = geos[i].get();
        if (!participates(g)) continue;
        const int root = uf.find(i);
        if (compOf[root] < 0) {
            compOf[root] = static_cast<int>(count.size());
            count.push_back(0);
            variables.push_back(0);
        }
        g->comp = compOf[root];
        ++count[g->comp];
        if (g->asVariable) ++variables[g->comp];
    }
    const std::size_t nc = count.size();
    std::vector<int> dimCount(nc, 0);
    for (d_node* d : all_)
        if (const int c = partOf(d); c >= 0) ++dimCount[c];
    comps_.resize(nc);
    for (Component& c : comps_)
        c.reset();
    memberList_.resize(static_cast<std::size_t>(std::accumulate(count.begin(), count.end(), 0)));
    members_.resize(nc);
    for (std::size_t c = 0, at = 0; c < nc; at += static_cast<std::size_t>(count[c]), ++c) {
        comps_[c].geos.reserve(static_cast<std::size_t>(variables[c]));
        comps_[c].dims.reserve(static_cast<std::size_t>(dimCount[c]));
        members_[c] = {memberList_.data() + at, 0};
    }
    compBad_.assign(nc, 0);
    changed_.assign(nc, -1);
    for (auto& gp : geos) {
        g_node* g = gp.get();
        if (g->comp < 0) continue;
        std::span<g_node*>& m = members_[g->comp];
        m = {m.data(), m.size() + 1};
        m.back() = g;
        if (g->asVariable) comps_[g->comp].geos.push_back(g);
        if (!g->start.valid) compBad_[g->comp] = 1;
    }
    for (d_node* d : all_)
        if (const int c = partOf(d); c >= 0) comps_[c].dims.push_back(d);
}

void EvalPass::choose()
{
    const int nc = static_cast<int>(comps_.size());
    solveIt_.assign(nc, 0);
    const int extraComp = req_.extra ? partOf(req_.extra) : -1;
    for (int c = 0; c < nc; ++c) {
        if (req_.classifyOnly) {
            solveIt_[c] = 1;
            continue;
        }
        if (req_.dry) {
            solveIt_[c] = c == extraComp;
            continue;
        }
        bool wanted = req_.filter.empty();
        for (g_node* f : req_.filter)
            if (f->comp == c) wanted = true;
        if (!wanted) continue;
        solveIt_[c] = req_.full || changed(c);
    }
}

bool EvalPass::changed(int c)
{
    if (changed_[c] < 0) changed_[c] = changedSinceSolved(c) ? 1 : 0;
    return changed_[c] != 0;
}

const PartShare* EvalPass::keptShare(int c)
{
    const PartShare& s = members_[c].front()->share;
    if (!s.valid || s.geos != members_[c].size() || s.dims != comps_[c].dims.size() || compBad_[c] || changed(c))
        return nullptr;
    return &s;
}

bool EvalPass::changedSinceSolved(int c) const
{
    bool changed = false;
    const double size = lengthScale(members_[c].data(), members_[c].size());
    {
        // A parametric curve is known only through its evaluator: its shape may
        // have changed where its reference point and tangent did not, so its
        // part is always solved again.
        for (g_node* g : members_[c]) {
            if (changed) break;
            if (g->dirty || g->moved || !g->solvedValid || g->status == G_UNKNOWN || g->start.type == DCM_PARAMETRIC ||
                !sameState(g->start, g->solved, lengthScale(&g, 1), size))
                changed = true;
        }
        for (d_node* d : comps_[c].dims) {
            if (changed) break;
            // Held geometry that was moved, here or by its owner, moves the part.
            for (int i = 0; i < d->ng && !changed; ++i) {
                g_node* g = d->g[i];
                if (g->comp < 0 && (g->moved || !g->solvedValid || g->start.type == DCM_PARAMETRIC ||
                                    !sameState(g->start, g->solved, lengthScale(&g, 1), size)))
                    changed = true;
            }
            if (!d->solvedValid || d->status == D_UNKNOWN || d->type != d->solvedType ||
                d->value != d->solvedValue || d->directed != d->solvedDirected ||
                (d->directed && (d->dir[0] != d->solvedDir[0] || d->dir[1] != d->solvedDir[1])))
                changed = true;
        }
    }
    return changed;
}

void EvalPass::solve()
{
    const int nc = static_cast<int>(comps_.size());
    results_.assign(nc, {});
    // A drag succeeds or fails with the part it drags; other parts that happen
    // to be solved in the same pass do not decide it.
    std::vector<char> counts(nc, req_.drag ? 0 : 1);
    for (const Move& mv : req_.moves)
        if (mv.g->comp >= 0) counts[mv.g->comp] = 1;
    for (int c = 0; c < nc; ++c) {
        if (!solveIt_[c]) continue;
        Component& comp = comps_[c];
        results_[c].ran = true;
        // Counting what a solved sketch still lacks: a part unchanged since it
        // was solved counts as it did then.
        if (req_.classifyOnly)
            if (const PartShare* kept = keptShare(c)) {
                second_ += kept->second;
                third_ += kept->third;
                results_[c].ok = true;
                continue;
            }
        if (compBad_[c]) {
            if (counts[c]) allOk_ = false;
            continue;
        }
        comp.L = lengthScale(comp.geos);
        comp.echelons = &sys_.echelons;
        comp.build();
        if (const ComponentResult* kept = sys_.memo.find(comp, !req_.classifyOnly)) {
            results_[c].r = *kept;
        } else {
            // The key is taken before the run, of the part as the run finds it.
            Component::Key key;
            const bool keyed = comp.key(!req_.classifyOnly, key);
            results_[c].r = comp.run(!req_.classifyOnly, !req_.dry);
            if (keyed && !results_[c].r.aborted)
                sys_.memo.keep(std::move(key), results_[c].r);
        }
        results_[c].ok = results_[c].r.converged;
        if (!results_[c].ok && counts[c]) allOk_ = false;
        if (req_.classifyOnly) partBalance(c, second_, third_);
    }
}

void EvalPass::partBalance(int c, int& second, int& third) const
{
    const Component& comp = comps_[c];
    int helpers = 0, fixRows = 0;
    for (const d_node* d : comp.dims) helpers += d->nhelp;
    for (const Block& b : comp.blocks()) {
        if (b.kind == Block::Fix) fixRows += b.nrows;
        if (b.kind == Block::Dimension)
            for (int k = 0; k < b.nrows; ++k) third += results_[c].r.redundant[b.row0 + k];
    }
    second += results_[c].r.rank - helpers - fixRows;
}

EvalOutcome EvalPass::balance() const
{
    EvalOutcome out;
    for (auto& gp : sys_.geos)
        if (gp->start.valid && !gp->fixed && !gp->frozen) out.first += varCount(gp->start.type);
    out.second = std::max(0, std::min(second_, out.first));
    out.third = third_;
    out.result = allOk_ ? 1 : 0;
    return out;
}

} // namespace dcm
