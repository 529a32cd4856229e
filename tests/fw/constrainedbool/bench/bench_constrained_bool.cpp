// Not a test: a loft-like bar through a plate with N slots across its way, cut up
// to its crossing of the far wall of the last slot, by the constrained boolean,
// against the kernel alone (the section of the same bodies and a plain cut).
#include "feature/sweeploft/constrainedbool/CbHusk.h"
#include "feature/sweeploft/constrainedbool/ConstrainedBoolean.h"

#include <gkr/api.h>
#include <gkr/skin.h>
#include <gkr/stages.h>

#include "../../../platform/gkr/test_bodies.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
double seconds(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// The bar of side 4 along x, from x = -10 to 4 N + 10, at height 0.
BODY* bar(int n)
{
    BODY* w[2] = {square_wire(4, 0), square_wire(4, 0)};
    api_apply_transf(w[0], rotate_transf(std::acos(-1.0) / 2, vector(0, 1, 0)) * translate_transf(vector(-10, 0, 0)));
    api_apply_transf(w[1],
                     rotate_transf(std::acos(-1.0) / 2, vector(0, 1, 0)) * translate_transf(vector(4.0 * n + 10, 0, 0)));
    skin_sections s;
    s.count = 2;
    s.wires = w;
    BODY* tool = nullptr;
    api_skin_wires(s, 1, 1, tool);
    api_del_entity(w[0]);
    api_del_entity(w[1]);
    return tool;
}

// A plate x 0..4N, y -10..10, z -5..5 with N slots 2 wide across x, open over
// y -5..5 (the material beyond keeps it one piece).
BODY* plate(int n)
{
    BODY* p = block(0, -10, -5, 4.0 * n, 10, 5);
    for (int k = 0; k < n; ++k)
        api_subtract(block(4.0 * k + 1, -5, -6, 4.0 * k + 3, 5, 6), p);
    return p;
}

FACE* faceAtX(BODY* b, double x)
{
    for (ENTITY* e : b->entities(GK_FACE)) {
        ENTITY_LIST edges;
        api_get_edges(e, edges);
        bool all = edges.iteration_count() > 0;
        for (ENTITY* x1 = edges.first(); x1 && all; x1 = edges.next())
            all = std::fabs(edge_mid_pos(static_cast<EDGE*>(x1)).x() - x) < 1e-9;
        if (all)
            return static_cast<FACE*>(e);
    }
    return nullptr;
}
} // namespace

int main()
{
    registerConstrainedBooleanMessages();
    std::printf("%6s %14s %14s %8s\n", "slots", "constrained s", "kernel s", "ratio");
    // Each figure is the best of three runs on fresh bodies: the machine is shared.
    for (int n : {5, 20, 100}) {
        double cb = 1e300, kernel = 1e300;
        outcome r;
        for (int run = 0; run < 3; ++run) {
            BODY* p = plate(n);
            BODY* t = bar(n);
            FACE* wall = faceAtX(p, 4.0 * (n - 1) + 3);  // the far wall of the last slot
            FACE* start = faceAtX(t, -10);
            FACE* end = faceAtX(t, 4.0 * n + 10);
            auto a = std::chrono::steady_clock::now();
            r = constrainedBoolean(2, t, start, end, p, nullptr, -1, 0, wall, 0, 1);
            cb = std::min(cb, seconds(a));
            BODY* p2 = plate(n);
            BODY* t2 = bar(n);
            a = std::chrono::steady_clock::now();
            BODY* graph = nullptr;
            bool_stage_one(t2, p2, graph);
            api_subtract(t2, p2);
            kernel = std::min(kernel, seconds(a));
            if (graph)
                api_del_entity(graph);
            if (!r.ok())
                api_del_entity(t);
            api_del_entity(p);
            api_del_entity(p2);
        }
        std::printf("%6d %14.3f %14.3f %8.2f %s\n", n, cb, kernel, kernel > 0 ? cb / kernel : 0.0,
                    r.ok() ? "" : cbHuskErrorText(r).c_str());
    }
    return 0;
}
