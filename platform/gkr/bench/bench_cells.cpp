// A cylinder through a plate with N holes (N = 10, 100): the selective boolean's
// two stages (the cut's cells kept) timed beside a plain subtract of the same
// bodies. Prints the times; not a test.
#include <gkr/api.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

BODY* placed(BODY* b, double x, double y, double z)
{
    api_apply_transf(b, translate_transf(vector(x, y, z)));
    api_change_body_trans(b, nullptr);
    return b;
}

// A 100 x 100 x 10 plate with n holes of radius 2 in a grid.
BODY* plateWithHoles(int n)
{
    BODY* plate = nullptr;
    api_make_cuboid(100, 100, 10, plate);
    placed(plate, 50, 50, 0);
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i) {
        BODY* c = nullptr;
        api_make_frustum(20, 2, 2, 2, c);
        api_subtract(placed(c, 5 + 90.0 * (i % side) / side, 5 + 90.0 * (i / side) / side, -10), plate);
    }
    return plate;
}

BODY* cylinder()
{
    BODY* c = nullptr;
    api_make_frustum(40, 30, 30, 30, c);
    return placed(c, 50, 50, -20);
}

double volume(BODY* b)
{
    double v = 0, acc = 0, pm[3];
    position c;
    tensor inertia;
    unit_vector pa[3];
    return api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), MASS_PROPS_VOLUME, 1e-6, v, c, inertia, pm, pa,
                            acc)
                   .ok()
               ? v
               : -1;
}

} // namespace

int main()
{
    for (int n : {10, 100}) {
        BODY* a = plateWithHoles(n);
        BODY* b = nullptr;
        api_copy_body(a, b);
        double t0 = now();
        generic_graph* g = nullptr;
        const bool ok1 = api_selective_boolean_stage1(a, cylinder(), g).ok();
        double t1 = now();
        ENTITY_LIST keep;
        if (ok1)
            for (ENTITY* c : g->get_vertices())
                if (g->kind_of(c) == 2u)
                    keep.add(c);
        const bool ok2 = ok1 && api_selective_boolean_stage2(a, keep).ok();
        double t2 = now();
        const bool ok3 = api_subtract(cylinder(), b).ok();
        double t3 = now();
        std::printf("N=%3d cells %d: stage 1 %.3f s, stage 2 %.3f s, plain subtract %.3f s; volumes %.3f %.3f%s\n", n,
                    g ? g->number_of_vertices() : 0, t1 - t0, t2 - t1, t3 - t2, volume(a), volume(b),
                    ok1 && ok2 && ok3 ? "" : " (a call failed)");
        if (g)
            g->remove();
        api_del_entity(a);
        api_del_entity(b);
    }
    return 0;
}
