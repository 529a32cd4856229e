// Times this solver against libslvs on closed staircase chains of N segments:
// coincident joints, horizontal and vertical segments in turn, a length on every
// segment but the last two, the first point fixed. A fresh solve from a perturbed
// start, then a re-solve after one length changed. Prints both times and ratios.
#include <dcm/dimension_system.h>

#include <algorithm>
#include <cstring>

#include <slvs.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

namespace
{

// One program object serves points and lines alike: p is the position or a point on the line, d
// the line's direction. Points carry a filler d, which the transform turns along with p. The
// solver holds these by address.
struct Geo {
    int type;
    double p[2];
    double d[2];
};
struct Dim {
    int type;
    double value;
    int directed;
    double dir[2];
};

// The cast is unchecked: ag must be the very Geo address given to DCM_add_g, just as ad below must
// be the Dim given to DCM_add_d.
Geo& G(void* ag) { return *static_cast<Geo*>(ag); }
Dim& Dm(void* ad) { return *static_cast<Dim*>(ad); }

// Seconds on a clock that never runs backwards, so differences are valid durations; main
// multiplies them by 1e3 for milliseconds.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Both solvers read one instance, so they get the same start and the same target. n must be even
// and at least 4: segment n-2 closes the outline horizontally and must have an even index. For n =
// 6 the lengths are 10, 12, 14, 11 and the joints (0,0), (10,0), (10,12), (24,12), (24,23),
// (0,23).
struct Staircase {
    int n;
    std::vector<double> x, y;   // exact joint positions
    std::vector<double> len;    // segment lengths
    std::vector<double> sx, sy; // perturbed start
    explicit Staircase(int n_) : n(n_), x(n_), y(n_), len(n_), sx(n_), sy(n_)
    {
        double cx = 0, cy = 0, sumH = 0, sumV = 0;
        for (int i = 0; i < n - 2; ++i) {
            x[i] = cx;
            y[i] = cy;
            len[i] = 10 + (i * 7 % 5);
            if (i % 2 == 0) {
                cx += len[i];
                sumH += len[i];
            } else {
                cy += len[i];
                sumV += len[i];
            }
        }
        x[n - 2] = cx;
        y[n - 2] = cy;
        // The closing segments run back over the whole width and down the whole height (24 and 23
        // for n = 6). No solver is given these two lengths, because closing the chain already
        // fixes them.
        len[n - 2] = sumH;
        x[n - 1] = 0;
        y[n - 1] = cy;
        len[n - 1] = sumV;
        // A fixed seed makes the perturbation the same in every run. The generator relies on
        // unsigned wrap-around; the shift drops its weak low bits, and the result lies in [-0.5,
        // 0.5), so a joint moves by at most 0.3 per axis.
        unsigned s = 12345;
        auto rnd = [&] {
            s = s * 1103515245u + 12345u;
            return ((s >> 8) % 10000) / 10000.0 - 0.5;
        };
        for (int i = 0; i < n; ++i) {
            // Joint 0 stays exact because both solvers hold it fixed where it starts; a shifted
            // one would offset the whole solution from x and y.
            sx[i] = x[i] + (i ? 0.6 * rnd() : 0);
            sy[i] = y[i] + (i ? 0.6 * rnd() : 0);
        }
    }
};

// ---- this solver ----
struct DcmRun {
    dimension_system ds;
    // Deques, because the solver and lengths keep addresses of the elements: emplace_back on a
    // deque leaves existing elements in place, where a growing vector would move them.
    std::deque<Geo> geos;
    std::deque<Dim> dims;
    std::vector<Dim*> lengths;
    double fresh = 0, resolve = 0;
    double err = 0;
    int ok = 0;

    // `chains` copies of the staircase, apart from each other; lengths[] lists
    // the first chain's lengths first.
    explicit DcmRun(const Staircase& st, int chains = 1)
    {
        // The clock starts before the model is built, so the fresh time covers adding nodes and
        // dimensions as well as solving. SlvsRun does the same.
        const double t0 = now();
        ds.DCM_set_non_algebraic(1);
        // Two fixed lines stand for the axes: a segment is made horizontal or vertical by a
        // parallel dimension to one of them.
        Geo& h = geos.emplace_back(Geo{DCM_LINE, {0, 0}, {1, 0}});
        Geo& v = geos.emplace_back(Geo{DCM_LINE, {0, 0}, {0, 1}});
        g_node* hn = ds.DCM_add_g(&h);
        g_node* vn = ds.DCM_add_g(&v);
        ds.DCM_fix(hn);
        ds.DCM_fix(vn);
        const int n = st.n;
        std::vector<g_node*> first;
        for (int c = 0; c < chains; ++c) {
            // The offset is far more than the height of a chain: at n = 1000 that is 499 vertical
            // segments of at most 14, under 7000.
            const double dy = c * 1e5;
            std::vector<g_node*> pts(n), lines(n);
            for (int i = 0; i < n; ++i) {
                Geo& p = geos.emplace_back(Geo{DCM_POINT, {st.sx[i], st.sy[i] + dy}, {1, 0}});
                pts[i] = ds.DCM_add_g(&p);
            }
            ds.DCM_fix(pts[0]);
            for (int i = 0; i < n; ++i) {
                // The index wraps, so the last segment ends at joint 0 and the chain closes.
                const int j = (i + 1) % n;
                // The line starts through both perturbed joints, so the coincidences hold at the
                // start while directions and lengths are still off. Its direction is not of unit
                // length.
                Geo& l = geos.emplace_back(
                    Geo{DCM_LINE, {st.sx[i], st.sy[i] + dy}, {st.sx[j] - st.sx[i], st.sy[j] - st.sy[i]}});
                lines[i] = ds.DCM_add_g(&l);
            }
            for (int i = 0; i < n; ++i) {
                const int j = (i + 1) % n;
                // The dimensions match the freedoms exactly. Points and lines have two each, less
                // the fixed point: 4n - 2. Against that stand 2n coincidences, n parallels and n -
                // 2 lengths. For n = 50 both sides are 198; a further length would over-define the
                // chain.
                Dim& a = dims.emplace_back(Dim{DCM_COINCIDENT, 0, 0, {0, 0}});
                ds.DCM_add_d(&a, pts[i], lines[i]);
                Dim& b = dims.emplace_back(Dim{DCM_COINCIDENT, 0, 0, {0, 0}});
                ds.DCM_add_d(&b, pts[j], lines[i]);
                Dim& hv = dims.emplace_back(Dim{DCM_PARALLEL, 0, 0, {0, 0}});
                ds.DCM_add_d(&hv, lines[i], i % 2 == 0 ? hn : vn);
                if (i < n - 2) {
                    Dim& d = dims.emplace_back(Dim{DCM_DISTANCE, st.len[i], 0, {0, 0}});
                    ds.DCM_add_d(&d, pts[i], pts[j]);
                    lengths.push_back(&d);
                }
            }
            if (c == 0) first = pts;
        }
        ok = ds.DCM_evaluate(0, nullptr, 1);
        fresh = now() - t0;
        // The two axis lines come first in geos, then the n points of chain 0, so joint i is
        // geos[2 + i]. The checks run after the clock has stopped.
        for (int i = 0; i < n; ++i)
            err = std::max(err, std::hypot(geos[2 + i].p[0] - st.x[i], geos[2 + i].p[1] - st.y[i]));
        // A successful evaluation is not enough: each joint of the first chain must also be
        // reported well defined, and the fixed one as fixed.
        for (int i = 0; i < n; ++i)
            if (ds.DCM_status_g(first[i]) != (i ? G_WELL_DEFINED : G_FIXED)) ok = 0;
    }

    // Storing the value is all the solver needs, since it asks for it through DCM_dimension_value.
    // k below n - 2 names a segment of the first chain. If the fresh solve failed, the re-solve is
    // skipped and ok stays 0.
    void change(int k, double value)
    {
        lengths[k]->value = value;
        const double t0 = now();
        ok = ok && ds.DCM_re_evaluate(0, nullptr, 1, 1);
        resolve = now() - t0;
    }
};

// ---- libslvs ----
struct SlvsRun {
    std::vector<Slvs_Param> param;
    std::vector<Slvs_Entity> entity;
    std::vector<Slvs_Constraint> constraint;
    std::vector<Slvs_hConstraint> failed;
    // Positions in constraint, not pointers, because that vector still grows while they are
    // collected.
    std::vector<int> lengthCons;
    Slvs_System sys{};
    double fresh = 0, resolve = 0;
    double err = 0;
    int ok = 0;

    explicit SlvsRun(const Staircase& st, int chains = 1)
    {
        const double t0 = now();
        const int n = st.n;
        // Slvs_Solve changes only the parameters of the group it is given; those of group 1 are
        // held as known values.
        const Slvs_hGroup g1 = 1, g2 = 2;
        // Handles count from 1, as 0 means "none" to libslvs. Parameter handle h therefore sits at
        // param[h - 1].
        int hp = 1, he = 1, hc = 1;
        // Workplane in group 1.
        param.push_back(Slvs_MakeParam(hp++, g1, 0));
        param.push_back(Slvs_MakeParam(hp++, g1, 0));
        param.push_back(Slvs_MakeParam(hp++, g1, 0));
        entity.push_back(Slvs_MakePoint3d(he++, g1, 1, 2, 3));
        double qw, qx, qy, qz;
        // The axes (1,0,0) and (0,1,0) give the XY plane, so workplane coordinates equal the
        // sketch coordinates of Staircase.
        Slvs_MakeQuaternion(1, 0, 0, 0, 1, 0, &qw, &qx, &qy, &qz);
        param.push_back(Slvs_MakeParam(hp++, g1, qw));
        param.push_back(Slvs_MakeParam(hp++, g1, qx));
        param.push_back(Slvs_MakeParam(hp++, g1, qy));
        param.push_back(Slvs_MakeParam(hp++, g1, qz));
        entity.push_back(Slvs_MakeNormal3d(he++, g1, 4, 5, 6, 7));
        const Slvs_hEntity wp = he++;
        entity.push_back(Slvs_MakeWorkplane(wp, g1, 1, 2));
        // Two end points per segment; the first point of a chain is fixed (group 1).
        for (int c = 0; c < chains; ++c) {
            const double dy = c * 1e5;
            std::vector<Slvs_hEntity> a(n), b(n), seg(n);
            for (int i = 0; i < n; ++i) {
                const int j = (i + 1) % n;
                const Slvs_hGroup ga = i == 0 ? g1 : g2;
                param.push_back(Slvs_MakeParam(hp++, ga, st.sx[i]));
                param.push_back(Slvs_MakeParam(hp++, ga, st.sy[i] + dy));
                a[i] = he++;
                // hp - 2 and hp - 1 are the x and y parameters pushed just above; nothing may take
                // a handle in between.
                entity.push_back(Slvs_MakePoint2d(a[i], ga, wp, hp - 2, hp - 1));
                param.push_back(Slvs_MakeParam(hp++, g2, st.sx[j]));
                param.push_back(Slvs_MakeParam(hp++, g2, st.sy[j] + dy));
                b[i] = he++;
                entity.push_back(Slvs_MakePoint2d(b[i], g2, wp, hp - 2, hp - 1));
                seg[i] = he++;
                entity.push_back(Slvs_MakeLineSegment(seg[i], g2, wp, a[i], b[i]));
            }
            for (int i = 0; i < n; ++i) {
                const int j = (i + 1) % n;
                // Each segment has its own end points, so the joints need this tie. The count
                // again balances: 4n - 2 free parameters against 2n equations from the ties, n
                // from the directions and n - 2 lengths.
                constraint.push_back(
                    Slvs_MakeConstraint(hc++, g2, SLVS_C_POINTS_COINCIDENT, wp, 0, b[i], a[j], 0, 0));
                constraint.push_back(Slvs_MakeConstraint(
                    hc++, g2, i % 2 == 0 ? SLVS_C_HORIZONTAL : SLVS_C_VERTICAL, wp, 0, 0, 0, seg[i], 0));
                if (i < n - 2) {
                    // Taken before the push, so the size is the index the length constraint is
                    // about to get.
                    lengthCons.push_back(static_cast<int>(constraint.size()));
                    constraint.push_back(Slvs_MakeConstraint(hc++, g2, SLVS_C_PT_PT_DISTANCE, wp, st.len[i],
                                                             a[i], b[i], 0, 0));
                }
            }
        }
        failed.resize(constraint.size());
        solve(g2);
        fresh = now() - t0;
        // Joint i of the first chain is the start point of its segment i.
        for (int i = 0; i < n; ++i)
            err = std::max(err, std::hypot(param[7 + 4 * i].val - st.x[i], param[8 + 4 * i].val - st.y[i]));
    }

    // The pointers are set anew on each call because the vectors may have moved while growing.
    // Solved values are written back into param, so a re-solve starts from the last solution.
    void solve(Slvs_hGroup g)
    {
        sys.param = param.data();
        sys.params = static_cast<int>(param.size());
        sys.entity = entity.data();
        sys.entities = static_cast<int>(entity.size());
        sys.constraint = constraint.data();
        sys.constraints = static_cast<int>(constraint.size());
        sys.failed = failed.data();
        // Set on each call as well: it goes in as the capacity of failed and comes back as a
        // count.
        sys.faileds = static_cast<int>(failed.size());
        // Leaves out the search for the constraints to blame, which would add to the measured time
        // of a failed solve.
        sys.calculateFaileds = 0;
        Slvs_Solve(&sys, g);
        ok = sys.result == SLVS_RESULT_OKAY;
    }

    void change(int k, double value)
    {
        constraint[lengthCons[k]].valA = value;
        const double t0 = now();
        solve(2);
        resolve = now() - t0;
    }
};

} // namespace

// ---- callbacks of this solver, for the points and lines above ----
int DCM_g_identify(void* ag) { return G(ag).type; }
void DCM_point_point(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
void DCM_line_point(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
void DCM_line_direction(double dir[2], void* ag) { dir[0] = G(ag).d[0], dir[1] = G(ag).d[1]; }
void DCM_circle_center(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
// Only points and lines are given to the solver here, so the circle, ellipse and curve callbacks
// return neutral values.
double DCM_circle_radius(void*) { return 0; }
void DCM_ellipse_center(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
void DCM_ellipse_direction(double dir[2], void* ag) { dir[0] = G(ag).d[0], dir[1] = G(ag).d[1]; }
double DCM_ellipse_major_radius(void*) { return 0; }
double DCM_ellipse_minor_radius(void*) { return 0; }
int DCM_parametric_limits(double* s, double* e, void*) { return *s = *e = 0, 0; }
double DCM_parametric_period(void*) { return 0; }
void DCM_parametric_evaluator(double*, double*, double*, void*, double) {}
void DCM_transform(double m[3][3], void* ag)
{
    Geo& g = G(ag);
    // The old values are copied first, since the new y still needs the old x. The direction takes
    // the rotation but not the translation: with rows (0, -1, 5) and (1, 0, 0), point (2, 3) goes
    // to (2, 2) and direction (1, 0) to (0, 1).
    const double x = g.p[0], y = g.p[1], dx = g.d[0], dy = g.d[1];
    g.p[0] = m[0][0] * x + m[0][1] * y + m[0][2];
    g.p[1] = m[1][0] * x + m[1][1] * y + m[1][2];
    g.d[0] = m[0][0] * dx + m[0][1] * dy;
    g.d[1] = m[1][0] * dx + m[1][1] * dy;
}
void DCM_set_radius(double, void*) {}
void DCM_set_major_radius(double, void*) {}
void DCM_set_minor_radius(double, void*) {}
int DCM_dimension_type(void* ad) { return Dm(ad).type; }
double DCM_dimension_value(void* ad) { return Dm(ad).value; }
int DCM_directed_distance(void*, double*, void** ref) { return *ref = nullptr, 0; }
void DCM_g_status(g_node_status, g_node_status, void*) {}
void DCM_d_status(d_node_status, d_node_status, void*) {}
int DCM_abort() { return 0; }

int main()
{
    // Must come before the first DcmRun, whose evaluation would otherwise fail.
    DCM_register_named_callbacks();
    std::printf("Closed staircase chains; best of several runs of each solver.\n");
    std::printf("%6s  %-8s %12s %14s %8s   %s\n", "N", "solve", "dcm [ms]", "libslvs [ms]", "ratio",
                "both solved");
    for (int n : {50, 200, 1000}) {
        const Staircase st(n);
        const int runs = n >= 1000 ? 3 : 7;
        // A segment midway along the dimensioned ones, such as 24 for n = 50. Lengthening it by 1
        // stays solvable because the closing segment parallel to it has no length of its own and
        // takes up the difference.
        const int k = (n - 2) / 2;
        double bestMine[2]{1e9, 1e9}, bestRef[2]{1e9, 1e9};
        bool ok[2]{true, true};
        for (int r = 0; r < runs; ++r) {
            DcmRun mine(st);
            SlvsRun ref(st);
            // Positions are compared only after the fresh solve: st describes the chain before the
            // length change, so the re-solve is judged by solver status alone.
            ok[0] = ok[0] && mine.ok && ref.ok && mine.err < 1e-6 && ref.err < 1e-6;
            mine.change(k, st.len[k] + 1);
            ref.change(k, st.len[k] + 1);
            ok[1] = ok[1] && mine.ok && ref.ok;
            // The minimum is kept because interruptions by other work can only make a run slower.
            bestMine[0] = std::min(bestMine[0], mine.fresh);
            bestMine[1] = std::min(bestMine[1], mine.resolve);
            bestRef[0] = std::min(bestRef[0], ref.fresh);
            bestRef[1] = std::min(bestRef[1], ref.resolve);
        }
        const char* names[2]{"fresh", "re-solve"};
        // A ratio below 1 means this solver was faster than libslvs.
        for (int i = 0; i < 2; ++i)
            std::printf("%6d  %-8s %12.2f %14.2f %8.3f   %s\n", n, names[i], bestMine[i] * 1e3,
                        bestRef[i] * 1e3, bestMine[i] / bestRef[i], ok[i] ? "yes" : "NO");
    }
    // Only the part of the sketch a change reaches is solved again: a second,
    // unconnected chain of the same size leaves the re-solve time as it was.
    std::printf("\nTwo unconnected chains of N segments, one length of the first changed:\n");
    std::printf("%6s  %-8s %12s %14s %8s   %s\n", "N", "solve", "dcm [ms]", "libslvs [ms]", "ratio",
                "both solved");
    for (int n : {200, 1000}) {
        const Staircase st(n);
        const int k = (n - 2) / 2;
        double bestMine = 1e9, bestRef = 1e9;
        bool ok = true;
        for (int r = 0; r < 3; ++r) {
            // The change goes to the first chain, whose lengths come first in both runs; the
            // second chain is only there as untouched load.
            DcmRun mine(st, 2);
            SlvsRun ref(st, 2);
            mine.change(k, st.len[k] + 1);
            ref.change(k, st.len[k] + 1);
            ok = ok && mine.ok && ref.ok;
            bestMine = std::min(bestMine, mine.resolve);
            bestRef = std::min(bestRef, ref.resolve);
        }
        std::printf("%6d  %-8s %12.2f %14.2f %8.3f   %s\n", n, "re-solve", bestMine * 1e3, bestRef * 1e3,
                    bestMine / bestRef, ok ? "yes" : "NO");
    }
    // A row marked NO does not alter the exit code; the table has to be read.
    return 0;
}
