/*
 * Builds a drilled plate, rounds its vertical edges, chamfers its top rim and times the three
 * steps separately. The plate spans 0 to kW, 0 to kH and 0 to kT, and the edges to blend are found
 * again by comparing their positions with those bounds. The order matters: the rounds create the
 * corner arcs that the chamfer step then selects. Results are chained through one ok flag, so
 * after a failure the later modelling calls are skipped while the closing cleanup still runs.
 */
#include "blend_plate.h"

#include <gkr/blend.h>
#include <gkr/options.h>

#include <chrono>
#include <cmath>

namespace {

constexpr double kW = 200, kH = 100, kT = 20;

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

BODY* placed(BODY* b, double x, double y, double z)
{
    api_apply_transf(b, translate_transf(vector(x, y, z)));
    // The null transform follows the move, so that edge positions can be compared directly with 0,
    // kW, kH and kT later on.
    api_change_body_trans(b, nullptr);
    return b;
}

// Blends every graph of the list, as the modeller does: graph, sheet, wire, completion.
bool blendAll(ENTITY_LIST edges, BODY* body)
{
    option_header* annotations = find_option("annotations");
    annotations->push(1);
    bool ok = true;
    // Each pass blends one connected graph and drops its edges. The four vertical edges share no
    // vertex and take four passes; the top rim is one closed chain and takes one. An empty graph
    // must count as failure, since nothing would be removed and the loop would not end.
    while (ok && edges.iteration_count() > 0) {
        edges.init();
        auto* first = static_cast<EDGE*>(edges.first());
        ENTITY_LIST graph;
        BODY *sheet = nullptr, *wire = nullptr;
        ok = api_blend_graph(first, graph).ok() && graph.iteration_count() > 0 &&
             api_make_blend_sheet(graph, sheet).ok() && api_make_blend_wire(sheet, body, wire).ok() &&
             api_complete_blends(wire, sheet, body).ok();
        for (int i = 0; i < graph.count(); ++i)
            edges.remove(graph[i]);
    }
    // Reached on failure too, because the loop has no early return; the pop must match the push
    // above.
    api_clear_annotations();
    annotations->pop();
    return ok;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

} // namespace

void blendPlateHoleCentre(int n, int i, double& x, double& y)
{
    // About twice as many columns as rows, to suit the 2:1 plate; n must be at least 1. For n = 8
    // this gives 4 columns and 2 rows, and hole 5 lands at (80, 65).
    const int cols = static_cast<int>(std::ceil(std::sqrt(2.0 * n)));
    const int rows = (n + cols - 1) / cols;
    x = 20 + (kW - 40) * (i % cols + 0.5) / cols;
    y = 20 + (kH - 40) * (i / cols + 0.5) / rows;
}

double blendPlateExpectedVolume(int holes, double r, double R, double d)
{
    const double pi = 3.14159265358979323846;
    // Each round removes R * R less a quarter disc. The chamfer removes a triangle of area d * d /
    // 2 along the straight sides, plus one full turn about the corner axes with its centroid at R
    // - d / 3.
    return kW * kH * kT - holes * pi * r * r * kT - 4 * kT * (1 - pi / 4) * R * R -
           (d * d / 2 * (2 * (kW - 2 * R) + 2 * (kH - 2 * R)) + pi * d * d * (R - d / 3));
}

BlendPlateRun kernelBlendPlate(int holes, double holeRadius, double roundRadius, double chamferDistance)
{
    BlendPlateRun run;
    BODY* plate = nullptr;
    if (!api_make_cuboid(kW, kH, kT, plate).ok())
        return run;
    placed(plate, kW / 2, kH / 2, kT / 2);
    BODY* tool = nullptr;
    for (int i = 0; i < holes; ++i) {
        double x = 0, y = 0;
        blendPlateHoleCentre(holes, i, x, y);
        BODY* c = nullptr;
        api_make_frustum(kT + 2, holeRadius, holeRadius, holeRadius, c);
        placed(c, x, y, -1);
        if (tool)
            api_combine_body(c, tool);
        else
            tool = c;
    }
    double t0 = now();
    bool ok = !tool || api_subtract(tool, plate).ok();
    run.subtractMs = now() - t0;

    ENTITY_LIST vertical;
    for (ENTITY* x : plate->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        const position s = e->start_pos(), t = e->end_pos();
        const bool corner = (near(s.x(), 0) || near(s.x(), kW)) && (near(s.y(), 0) || near(s.y(), kH));
        if (corner && near(s.x(), t.x()) && near(s.y(), t.y()))
            vertical.add(e);
    }
    t0 = now();
    ok = ok && vertical.iteration_count() == 4 && api_set_const_rounds(vertical, roundRadius).ok() &&
         blendAll(vertical, plate);
    run.roundMs = now() - t0;

    ENTITY_LIST top;
    for (ENTITY* x : plate->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        const position m = e->mid_pos();
        // The middle of a corner arc lies about 0.29 of the round radius from both sides, so a
        // radius of 10 puts it 2.9 in.
        const bool outer = m.x() < 10 || m.x() > kW - 10 || m.y() < 10 || m.y() > kH - 10;
        if (outer && near(e->start_pos().z(), kT) && near(e->end_pos().z(), kT))
            top.add(e);
    }
    t0 = now();
    // Four straight edges and four corner arcs make the eight.
    ok = ok && top.iteration_count() == 8 && api_set_const_chamfers(top, chamferDistance, chamferDistance).ok() &&
         blendAll(top, plate);
    run.chamferMs = now() - t0;

    mass_props m;
    run.ok = ok && api_body_mass_pr(plate, m).ok();
    run.volume = m.volume;
    api_del_entity(plate);
    clear_current_delta_state();
    return run;
}
