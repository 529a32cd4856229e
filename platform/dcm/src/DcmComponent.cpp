#include "DcmComponent.h"

#include "DcmEquations.h"
#include "DcmForms.h"
#include "DcmRegistry.h"

#include <Eigen/OrderingMethods>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <climits>
#include <cmath>

namespace dcm
{

namespace
{

using SpMat = Eigen::SparseMatrix<double>;
using Triplets = std::vector<Eigen::Triplet<double>>;

// Relative size below which a pivot counts as zero: well above the noise of a
// converged solve, well below any real geometric difference.
constexpr double kRankTol = 1e-8;
constexpr int kMaxIterations = 100;
constexpr int kMaxEvaluations = 300;

double maxAbs(const std::vector<double>& v, const std::vector<char>* active = nullptr)
{
    double m = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (!active || (*active)[i]) m = std::max(m, std::fabs(v[i]));
    return m;
}

double sumSq(const std::vector<double>& v, const std::vector<char>& active)
{
    double s = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (active[i]) s += v[i] * v[i];
    return s;
}

bool shapesValid(const std::vector<g_node*>& geos, const std::vector<double>& x)
{
    for (g_node* g : geos) {
        const double* v = &x[g->var0];
        if (g->start.type == DCM_CIRCLE && !(v[2] > 0)) return false;
        if (g->start.type == DCM_ELLIPSE && !(v[3] > 0 && v[4] > 0)) return false;
    }
    return true;
}

} // namespace

void Component::reset()
{
    geos.clear();
    dims.clear();
    L = 1;
    hasTargets = false;
    echelons = nullptr;
    n_ = m_ = 0;
    blocks_.clear();
    x0_.clear();
}

void Component::build()
{
    n_ = 0;
    x0_.clear();
    for (g_node* g : geos) {
        g->owner = this;
        g->var0 = n_;
        const int k = varCount(g->start.type);
        n_ += k;
        x0_.resize(n_);
        initialVars(g->start, &x0_[g->var0]);
    }
    for (d_node* d : dims) {
        d->owner = this;
        d->help0 = n_;
        for (int i = 0; i < d->nhelp; ++i) x0_.push_back(d->help[i]);
        n_ += d->nhelp;
    }
    blocks_.clear();
    for (d_node* d : dims) {
        Block b;
        b.kind = Block::Dimension;
        b.dn = d;
        b.seq = d->seq;
        b.nrows = d->nrows;
        blocks_.push_back(b);
    }
    for (g_node* g : geos)
        if (g->fixed || g->frozen) {
            Block b;
            b.kind = Block::Fix;
            b.gn = g;
            b.seq = g->fixSeq;
            b.nrows = varCount(g->start.type);
            blocks_.push_back(b);
        }
    // Dimensions come in adding order: without late fixes the blocks are in order already.
    const auto bySeq = [](const Block& a, const Block& b) { return a.seq < b.seq; };
    if (!std::is_sorted(blocks_.begin(), blocks_.end(), bySeq))
        std::stable_sort(blocks_.begin(), blocks_.end(), bySeq);
    hasTargets = false;
    for (g_node* g : geos)
        if (g->target) {
            Block b;
            b.kind = Block::Target;
            b.gn = g;
            b.seq = 0;
            b.nrows = varCount(g->start.type);
            blocks_.push_back(b);
            hasTargets = true;
        }
    m_ = 0;
    for (Block& b : blocks_) {
        b.row0 = m_;
        m_ += b.nrows;
        if (b.dn) b.dn->row0 = b.row0;
    }
}

bool Component::keyable() const
{
    for (const g_node* g : geos)
        if (g->start.type == DCM_PARAMETRIC)
            return false;
    for (const Block& b : blocks_) {
        if (!b.dn)
            continue;
        if (b.dn->kind == K_TAN_AT_POINT)
            return false;
        for (int i = 0; i < b.dn->ng; ++i)
            if (b.dn->g[i]->start.type == DCM_PARAMETRIC)
                return false;
    }
    return true;
}

template <class Sink> void Component::walkKey(Sink& sink) const
{
    auto state = [&](const g_node* g) {
        const GeoState& s = g->start;
        for (double v : {double(s.type), s.p[0], s.p[1], s.d[0], s.d[1], s.r, s.a, s.b})
            sink.num(v);
    };
    sink.num(L);
    for (double v : x0_)
        sink.num(v);
    for (const g_node* g : geos) {
        sink.ptr(g);
        // Unknowns of a line or curve count from where it starts.
        state(g);
    }
    for (const Block& b : blocks_) {
        if (!sink.going())
            return;
        for (double v : {double(b.kind), double(b.nrows), double(b.seq)})
            sink.num(v);
        sink.ptr(b.gn);
        if (!b.dn)
            continue;
        const d_node& d = *b.dn;
        for (double v : {double(d.type), d.value, double(d.kind), double(d.ng), double(d.nhelp), d.helpScale[0],
                         d.helpScale[1], d.branch[0], d.branch[1], double(d.directed), d.dir[0], d.dir[1]})
            sink.num(v);
        for (int i = 0; i < d.ng; ++i) {
            const g_node* g = d.g[d.order[i]];
            sink.ptr(g);
            // Held geometry enters the equations by where it is.
            if (g->owner != this)
                state(g);
        }
    }
}

namespace
{

// Appends the walk to a key.
struct KeyMaker {
    std::vector<double>& nums;
    std::vector<const void*>& ptrs;
    void num(double v) { nums.push_back(v); }
    void ptr(const void* p) { ptrs.push_back(p); }
    bool going() const { return true; }
};

// Compares with a kept key as the walk goes: no copy of the state is made.
struct KeyComparer {
    const Component::Key& k;
    std::size_t n = 0, p = 0;
    bool same = true;
    void num(double v)
    {
        if (same)
            same = n < k.nums.size() && k.nums[n++] == v;
    }
    void ptr(const void* q)
    {
        if (same)
            same = p < k.ptrs.size() && k.ptrs[p++] == q;
    }
    bool going() const { return same; }
};

} // namespace

bool Component::key(bool solve, Key& out) const
{
    if (!keyable())
        return false;
    out.solve = solve;
    std::size_t nums = 1 + x0_.size() + 8 * geos.size(), ptrs = geos.size();
    for (const Block& b : blocks_) {
        nums += 3;
        ptrs += 1;
        if (b.dn) {
            nums += 12 + 8 * static_cast<std::size_t>(b.dn->ng);
            ptrs += static_cast<std::size_t>(b.dn->ng);
        }
    }
    // Room for the most a key can hold, so the walk appends without growing.
    out.nums.clear();
    out.ptrs.clear();
    out.nums.reserve(nums);
    out.ptrs.reserve(ptrs);
    KeyMaker m{out.nums, out.ptrs};
    walkKey(m);
    return true;
}

bool Component::hasKey(const Key& k) const
{
    KeyComparer c{k};
    walkKey(c);
    return c.same && c.n == k.nums.size() && c.p == k.ptrs.size();
}

const ComponentResult* RunMemo::find(const Component& c, bool solve) const
{
    // Each kept key is compared as the part is walked, up to where it differs:
    // the part's state is not copied out to be looked up.
    if (entries_.empty() || !c.keyable())
        return nullptr;
    for (const auto& e : entries_)
        if (e.first.solve == solve && c.hasKey(e.first))
            return &e.second;
    return nullptr;
}

void RunMemo::keep(Component::Key k, const ComponentResult& r)
{
    // The latest result for a key replaces the one before.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == k; }),
                   entries_.end());
    if (entries_.size() >= kEntries)
        entries_.pop_front();
    entries_.emplace_back(std::move(k), r);
}

void Component::evaluate(const std::vector<double>& x, std::vector<double>& F, void* jac) const
{
    auto* J = static_cast<Triplets*>(jac);
    F.assign(m_, 0.0);
    if (J) J->clear();
    for (const Block& b : blocks_) {
        if (b.kind != Block::Dimension) {
            const int v0 = b.gn->var0;
            for (int k = 0; k < b.nrows; ++k) {
                F[b.row0 + k] = x[v0 + k] - x0_[v0 + k];
                if (J) J->emplace_back(b.row0 + k, v0 + k, 1.0);
            }
            continue;
        }
        const d_node& dn = *b.dn;
        // The geometry the rows read: the dimension's own, and a contact point.
        g_node* gs[5];
        int ngs = 0;
        for (int i = 0; i < dn.ng; ++i) gs[ngs++] = dn.g[i];
        if (dn.kind == K_TAN_AT_POINT) gs[ngs++] = dn.contact;
        const d_node* contactDims[2]{nullptr, nullptr};
        if (dn.kind == K_TAN_AT_POINT)
            for (int i = 0; i < 2; ++i) contactDims[i] = dn.contactDim[i];
        int slots = dn.nhelp;
        for (int i = 0; i < ngs; ++i)
            if (gs[i]->owner == this) slots += varCount(gs[i]->start.type);
        for (const d_node* cd : contactDims)
            if (cd && cd->owner == this) ++slots;
        if (slots > kMaxLocal) {
            // Cannot happen with the supported forms; an unmet row keeps it visible.
            for (int k = 0; k < b.nrows; ++k) F[b.row0 + k] = 1.0;
            continue;
        }
        ActiveSlots active(J ? slots : 0);
        int slotVar[kMaxLocal];
        slots = 0;
        GeoD geo[5];
        const GeoD* gp[5];
        for (int i = 0; i < ngs; ++i) {
            g_node* g = gs[i];
            if (g->owner == this) {
                const int k = varCount(g->start.type);
                D vars[5];
                for (int j = 0; j < k; ++j) {
                    vars[j] = D::var(x[g->var0 + j], slots);
                    slotVar[slots++] = g->var0 + j;
                }
                variableGeo(g->start, vars, L, g->frame, g->obj, geo[i]);
            } else {
                constantGeo(g->start, g->frame, g->obj, geo[i]);
            }
            gp[i] = &geo[i];
        }
        D help[2];
        for (int i = 0; i < dn.nhelp; ++i) {
            help[i] = D::var(x[dn.help0 + i], slots);
            slotVar[slots++] = dn.help0 + i;
        }
        // The parameter of the contact point on a parametric curve belongs to
        // the coincidence that puts the point there.
        D contactHelp[2]{D(0.0), D(0.0)};
        for (int i = 0; i < 2; ++i) {
            const d_node* cd = contactDims[i];
            if (!cd) continue;
            if (cd->owner == this) {
                contactHelp[i] = D::var(x[cd->help0], slots) * (1.0 / cd->helpScale[0]);
                slotVar[slots++] = cd->help0;
            } else {
                contactHelp[i] = D(cd->help[0] / cd->helpScale[0]);
            }
        }
        D out[5];
        evalDimension(dn, gp, help, L, out, contactHelp);
        for (int k = 0; k < b.nrows; ++k) {
            F[b.row0 + k] = out[k].v;
            if (J)
                for (int s = 0; s < slots; ++s) J->emplace_back(b.row0 + k, slotVar[s], out[k].g[s]);
        }
    }
}

bool Component::newton(std::vector<double>& x, const std::vector<char>& active, bool abortable, bool& aborted,
                       std::vector<double>* Fat, void* jacobianAt) const
{
    const DCM_callbacks* cb = registeredCallbacks();
    const double tol = tolerance();
    std::vector<int> rowMap(m_, -1);
    int ma = 0;
    for (int i = 0; i < m_; ++i)
        if (active[i]) rowMap[i] = ma++;

    std::vector<double> F, Fn;
    Triplets trip, tripN, tripA;
    // What the caller goes on with at the x reached: the last evaluation there.
    const auto handBack = [&] {
        if (Fat) Fat->swap(F);
        if (jacobianAt) static_cast<Triplets*>(jacobianAt)->swap(trip);
        return true;
    };
    evaluate(x, F, &trip);
    if (maxAbs(F, &active) <= tol) return handBack();
    if (ma == 0 || n_ == 0) return false;

    double f2 = sumSq(F, active);
    double lambda = -1;
    int evaluations = 0;
    int slow = 0; // steps in a row that hardly reduced the residual
    Eigen::SimplicialLDLT<SpMat> ldlt;
    bool analysed = false; // the pattern of J J^T + lambda I does not change
    SpMat J(ma, n_), A, Areg;
    SpMat I(ma, ma);
    I.setIdentity();
    Eigen::VectorXd f(ma);
    std::vector<double> xn;
    for (int it = 0; it < kMaxIterations && evaluations < kMaxEvaluations; ++it) {
        if (abortable && cb && cb->abort && cb->abort()) {
            aborted = true;
            return false;
        }
        tripA.clear();
        for (const auto& t : trip)
            if (rowMap[t.row()] >= 0) tripA.emplace_back(rowMap[t.row()], t.col(), t.value());
        J.setFromTriplets(tripA.begin(), tripA.end());
        for (int i = 0; i < m_; ++i)
            if (rowMap[i] >= 0) f[rowMap[i]] = F[i];
        A = J * J.transpose();
        if (lambda < 0) {
            double dmax = 0;
            for (int i = 0; i < ma; ++i) dmax = std::max(dmax, A.coeff(i, i));
            lambda = 1e-16 * std::max(dmax, 1e-300);
        }
        bool stepped = false;
        while (evaluations < kMaxEvaluations) {
            Areg = A + lambda * I;
            if (!analysed) {
                ldlt.analyzePattern(Areg);
                analysed = true;
            }
            ldlt.factorize(Areg);
            if (ldlt.info() != Eigen::Success) {
                lambda *= 100;
                ++evaluations;
                continue;
            }
            const Eigen::VectorXd y = ldlt.solve(-f);
            const Eigen::VectorXd dx = J.transpose() * y;
            xn = x;
            for (int i = 0; i < n_; ++i) xn[i] += dx[i];
            // The Jacobian comes along: most steps are taken.
            evaluate(xn, Fn, &tripN);
            ++evaluations;
            const double fn2 = sumSq(Fn, active);
            if (std::isfinite(fn2) && (fn2 < f2 || maxAbs(Fn, &active) <= tol)) {
                slow = fn2 > 0.99 * f2 ? slow + 1 : 0;
                x.swap(xn);
                F.swap(Fn);
                trip.swap(tripN);
                f2 = fn2;
                lambda = std::max(lambda * 0.1, 1e-300);
                stepped = true;
                break;
            }
            lambda *= 100;
            if (!(lambda < 1e30)) break;
        }
        if (!stepped) return false;
        if (maxAbs(F, &active) <= tol) return handBack();
        // Creeping towards a residual that is not zero: no solution here.
        if (slow >= 8) return false;
    }
    return false;
}

// A column-pivoting sparse QR fills in nearly dense on a long under-defined
// chain, at a cost growing with the cube of its length; rows rotated into a
// fill-reducing order of the unknowns keep the factor as sparse as the chain.
Echelon::Echelon(std::vector<int> position, double tol)
    : position_(std::move(position)), tol_(tol), rows_(position_.size())
{}

bool Echelon::add(std::span<const Entry> row)
{
    a_.clear();
    for (const auto& [col, v] : row)
        if (v != 0)
            a_.push_back({position_[col], v});
    std::sort(a_.begin(), a_.end());
    size_t s = 0;
    while (true) {
        // A lead too small for a pivot of its own counts as nothing.
        while (s < a_.size() && (a_[s].second == 0 || (rows_[a_[s].first].empty() && std::fabs(a_[s].second) <= tol_)))
            ++s;
        if (s == a_.size())
            return false;
        std::vector<Entry>& r = rows_[a_[s].first];
        if (r.empty()) {
            r.assign(a_.begin() + static_cast<std::ptrdiff_t>(s), a_.end());
            smallestPivot_ = std::min(smallestPivot_, std::fabs(r[0].second));
            ++rank_;
            return true;
        }
        rotate(r, s);
        s = 0;
    }
}

// Rotates a_ (from s on, leading where r leads) against r: r takes the rotated
// pivot row, a_ what is left of the row, without its lead.
void Echelon::rotate(std::vector<Entry>& r, size_t s)
{
    const double x = r[0].second, y = a_[s].second;
    const double h = std::hypot(x, y);
    const double c = x / h, sn = y / h;
    const int lead = r[0].first;
    merged_.clear();
    rest_.clear();
    size_t i = 0, j = s;
    while (i < r.size() || j < a_.size()) {
        const int pi = i < r.size() ? r[i].first : INT_MAX;
        const int pj = j < a_.size() ? a_[j].first : INT_MAX;
        const int p = std::min(pi, pj);
        const double u = pi == p ? r[i++].second : 0.0;
        const double w = pj == p ? a_[j++].second : 0.0;
        merged_.push_back({p, c * u + sn * w});
        if (p != lead)
            rest_.push_back({p, c * w - sn * u});
    }
    work_ += merged_.size();
    r.swap(merged_);
    a_.swap(rest_);
}

void Echelon::carryOn(const std::vector<int>& from, int unknowns, double tol)
{
    tol_ = tol;
    work_ = 0;
    std::vector<int> position(static_cast<std::size_t>(unknowns), -1);
    for (std::size_t i = 0; i < from.size(); ++i)
        position[static_cast<std::size_t>(from[i])] = position_[i];
    int next = static_cast<int>(position_.size());
    for (int& p : position)
        if (p < 0)
            p = next++;
    position_.swap(position);
    rows_.resize(position_.size());
}

Eigen::MatrixXd Echelon::nullCombinations(const Eigen::MatrixXd& probes) const
{
    const int n = static_cast<int>(rows_.size());
    Eigen::MatrixXd x = Eigen::MatrixXd::Zero(n, probes.cols());
    int free = 0;
    for (int p = 0; p < n; ++p)
        if (rows_[p].empty())
            x.row(p) = probes.row(free++);
    Eigen::RowVectorXd sum(probes.cols());
    for (int p = n - 1; p >= 0; --p) {
        const std::vector<Entry>& r = rows_[p];
        if (r.empty())
            continue;
        sum.setZero();
        for (size_t k = 1; k < r.size(); ++k)
            sum += r[k].second * x.row(r[k].first);
        x.row(p) = -sum / r[0].second;
    }
    Eigen::MatrixXd out(n, probes.cols());
    for (int i = 0; i < n; ++i)
        out.row(i) = x.row(position_[i]);
    return out;
}

EchelonCache::Entry* EchelonCache::find(const Echelon::Rows& rows,
                                        const std::vector<UnknownId>& ids, double tol, std::vector<int>& at,
                                        std::vector<int>& from)
{
    // The longest that fits leaves the fewest rows to add.
    Entry* best = nullptr;
    std::vector<int> pos, tr;
    std::vector<char> touched;
    for (Entry& e : entries_) {
        if (e.rows.size() > rows.size() || e.ids.size() > ids.size() || !e.echelon.sameStepsAt(tol) ||
            (best && best->rows.size() >= e.rows.size()))
            continue;
        // Every unknown it has is still one. Geometry keeps its order among the
        // system's and dimensions theirs, so the two lists run alike; one whose
        // order differs is not carried on.
        tr.assign(e.ids.size(), -1);
        bool fits = true;
        for (std::size_t i = 0, k = 0; i < e.ids.size() && fits; ++i) {
            while (k < ids.size() && ids[k] != e.ids[i])
                ++k;
            fits = k < ids.size();
            if (fits)
                tr[i] = static_cast<int>(k++);
        }
        if (!fits)
            continue;
        touched.assign(ids.size(), 0);
        for (std::size_t i = 0; i < e.ids.size(); ++i)
            touched[static_cast<std::size_t>(tr[i])] = e.touched[i];
        const auto same = [&](std::span<const Echelon::Entry> r, std::span<const Echelon::Entry> old) {
            if (r.size() != old.size())
                return false;
            for (std::size_t k = 0; k < r.size(); ++k)
                if (r[k].first != tr[static_cast<std::size_t>(old[k].first)] || r[k].second != old[k].second)
                    return false;
            return true;
        };
        // Its rows in order, with none between them that meets them.
        pos.clear();
        for (std::size_t i = 0; i < rows.size() && pos.size() < e.rows.size() && fits; ++i) {
            if (same(rows[i], e.rows[pos.size()])) {
                pos.push_back(static_cast<int>(i));
                continue;
            }
            for (const Echelon::Entry& x : rows[i])
                if (touched[static_cast<std::size_t>(x.first)])
                    fits = false;
        }
        if (fits && pos.size() == e.rows.size()) {
            best = &e;
            at = pos;
            from = tr;
        }
    }
    return best;
}

void EchelonCache::keep(Entry e)
{
    e.touched.assign(static_cast<std::size_t>(e.echelon.unknowns()), 0);
    for (const Echelon::Entry& x : e.rows.entries)
        if (x.first < static_cast<int>(e.touched.size()))
            e.touched[x.first] = 1;
    if (entries_.size() >= kEntries)
        entries_.pop_front();
    entries_.push_back(std::move(e));
}

namespace {

// A few fixed pseudo-random combinations (entries of either sign, in size
// [0.5, 1.5)): an unknown that some null vector moves is moved by each
// combination except by a fluke, and four independent flukes do not happen.
Eigen::MatrixXd probes(int k)
{
    constexpr int kProbes = 4;
    Eigen::MatrixXd W(k, kProbes);
    unsigned state = 0x9e3779b9u;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < kProbes; ++j) {
            state = state * 1664525u + 1013904223u;
            W(i, j) = 0.5 + (state >> 8) / double(1u << 24);
            if (state & 0x80)
                W(i, j) = -W(i, j);
        }
    return W;
}

} // namespace

void Component::classify(const std::vector<double>& x, ComponentResult& out, std::vector<double>* Fat,
                         void* jacobianAt) const
{
    std::vector<double> F;
    Triplets trip;
    if (Fat && jacobianAt) {
        F.swap(*Fat);
        trip.swap(*static_cast<Triplets*>(jacobianAt));
    } else {
        trip.reserve(static_cast<size_t>(m_) * 8);
        evaluate(x, F, &trip);
    }
    out.residual = std::move(F);
    out.redundant.assign(m_, 0);
    out.determined.assign(n_, 0);
    out.rank = 0;
    if (n_ == 0) {
        // Only held geometry: a row is redundant by nature.
        for (int i = 0; i < m_; ++i) out.redundant[i] = 1;
        return;
    }
    if (m_ == 0) return;
    // The rows, each in order of unknowns with repeated entries summed in the
    // order given, and the column norms, as the sparse matrix of the triplets
    // would hold them; that matrix is made only for a fresh order.
    Echelon::Rows rows;
    {
        std::vector<int>& start = rows.start;
        start.assign(static_cast<std::size_t>(m_) + 1, 0);
        for (const auto& t : trip)
            ++start[static_cast<std::size_t>(t.row()) + 1];
        for (int i = 0; i < m_; ++i)
            start[i + 1] += start[i];
        std::vector<int> at(start.begin(), start.end() - 1);
        rows.entries.resize(trip.size());
        for (const auto& t : trip)
            rows.entries[static_cast<std::size_t>(at[t.row()]++)] = {static_cast<int>(t.col()), t.value()};
        std::size_t out = 0;
        for (int i = 0; i < m_; ++i) {
            const auto b = rows.entries.begin() + start[i], e = rows.entries.begin() + start[i + 1];
            // Stable, in place: a row names a few unknowns.
            for (auto it = b; it != e; ++it)
                for (auto j = it; j != b && (j - 1)->first > j->first; --j)
                    std::iter_swap(j - 1, j);
            start[i] = static_cast<int>(out);
            for (auto it = b; it != e; ++it) {
                if (out > static_cast<std::size_t>(start[i]) && rows.entries[out - 1].first == it->first)
                    rows.entries[out - 1].second += it->second;
                else
                    rows.entries[out++] = *it;
            }
        }
        start[m_] = static_cast<int>(out);
        rows.entries.resize(out);
    }
    double colMax = 0;
    {
        std::vector<double> sq(static_cast<std::size_t>(n_), 0.0);
        for (const Echelon::Entry& x : rows.entries)
            sq[static_cast<std::size_t>(x.first)] += x.second * x.second;
        for (double v : sq)
            colMax = std::max(colMax, std::sqrt(v));
    }
    const double tol = kRankTol * (colMax > 0 ? colMax : 1.0);
    // Rows already brought in by an earlier classification are taken as they
    // were; only the rest are added.
    EchelonCache::Entry done;
    const auto fresh = [&] {
        SpMat J(m_, n_);
        J.setFromTriplets(trip.begin(), trip.end());
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
        Eigen::COLAMDOrdering<int>()(J, order);
        done.echelon = Echelon(std::vector<int>(order.indices().data(), order.indices().data() + n_), tol);
        done.redundant.assign(m_, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            done.redundant[i] = done.echelon.add(rows[i]) ? 0 : 1;
    };
    // Each unknown by its node: a geometry's values, then a dimension's helpers
    // (one tag bit apart; nodes lie further apart than the values they have).
    std::vector<EchelonCache::UnknownId> ids;
    ids.reserve(static_cast<std::size_t>(n_));
    for (const g_node* g : geos)
        for (int k = 0; k < varCount(g->start.type); ++k)
            ids.push_back(reinterpret_cast<std::uintptr_t>(g) * 16 + static_cast<std::uintptr_t>(k));
    for (const d_node* d : dims)
        for (int k = 0; k < d->nhelp; ++k)
            ids.push_back(reinterpret_cast<std::uintptr_t>(d) * 16 + 8 + static_cast<std::uintptr_t>(k));
    std::vector<int> at, from;
    if (EchelonCache::Entry* kept = echelons && static_cast<int>(ids.size()) == n_ ? echelons->find(rows, ids, tol, at, from) : nullptr) {
        done.echelon = kept->echelon;
        done.echelon.carryOn(from, n_, tol);
        done.redundant.assign(m_, 0);
        std::vector<char> taken(m_, 0);
        for (std::size_t j = 0; j < at.size(); ++j) {
            done.redundant[at[j]] = kept->redundant[j];
            taken[at[j]] = 1;
        }
        // The order was chosen for the rows kept: many rows added after them
        // (a long polyline's parallels, all tied to its first line) can fill
        // the factor in with the square of their number. Past a few times the
        // entries of the whole matrix, the rows start over in an order chosen
        // for all of them.
        const size_t budget = 8 * rows.entries.size() + 4096;
        bool spent = false;
        for (size_t i = 0; i < rows.size() && !spent; ++i) {
            if (taken[i])
                continue;
            done.redundant[i] = done.echelon.add(rows[i]) ? 0 : 1;
            spent = done.echelon.work() > budget;
        }
        if (spent)
            fresh();
    } else {
        fresh();
    }
    Echelon& e = done.echelon;
    for (int i = 0; i < m_; ++i)
        out.redundant[i] = done.redundant[i];
    const int r = e.rank();
    out.rank = r;
    if (r >= n_) {
        out.determined.assign(n_, 1);
    } else {
        // An unknown is determined when every null vector of J leaves it alone.
        const Eigen::MatrixXd Z = e.nullCombinations(probes(n_ - r));
        for (int i = 0; i < n_; ++i)
            out.determined[i] = Z.row(i).cwiseAbs().maxCoeff() <= 1e-7 ? 1 : 0;
    }
    if (echelons) {
        done.rows = std::move(rows);
        done.ids = std::move(ids);
        echelons->keep(std::move(done));
    }
}

ComponentResult Component::run(bool solve, bool abortable)
{
    ComponentResult res;
    res.x = x0_;
    if (!solve) {
        classify(x0_, res);
        res.converged = maxAbs(res.residual) <= tolerance();
        return res;
    }
    std::vector<char> all(m_, 1);
    std::vector<double> x = x0_;
    bool aborted = false;
    std::vector<double> Fx;
    Triplets Jx;
    // A dragged node usually asks for more than its dimensions allow: sort
    // that out first instead of chasing an unreachable target.
    if (!hasTargets && newton(x, all, abortable, aborted, &Fx, &Jx) && shapesValid(geos, x)) {
        classify(x, res, &Fx, &Jx);
        res.x = x;
        res.converged = true;
        return res;
    }
    if (aborted) {
        res.aborted = true;
        classify(x0_, res);
        return res;
    }
    // Leave out the rows that repeat earlier ones and solve the rest; the rows
    // left out then tell whether they were merely redundant or contradictory.
    ComponentResult first;
    classify(x0_, first);
    std::vector<char> active(m_, 1);
    for (int i = 0; i < m_; ++i) active[i] = first.redundant[i] ? 0 : 1;
    x = x0_;
    const bool ok = newton(x, active, abortable, aborted, &Fx, &Jx) && shapesValid(geos, x);
    if (aborted) {
        res = first;
        res.x = x0_;
        res.aborted = true;
        return res;
    }
    if (!ok) {
        res = first;
        res.x = x0_;
        // Rows left unmet at the best point found are the contradictory ones.
        std::vector<double> F;
        evaluate(x, F, nullptr);
        res.residual = F;
        res.converged = false;
        return res;
    }
    const std::vector<double>& F = Fx;
    const double tol = tolerance();
    bool violated = false;
    for (const Block& b : blocks_) {
        if (b.kind == Block::Target) continue;
        for (int k = 0; k < b.nrows; ++k)
            if (!active[b.row0 + k] && std::fabs(F[b.row0 + k]) > tol * 10) violated = true;
    }
    if (violated) {
        res = first;
        res.residual = F;
        res.x = x0_;
        res.converged = false;
        return res;
    }
    classify(x, res, &Fx, &Jx);
    res.x = x;
    res.converged = true;
    return res;
}

} // namespace dcm
