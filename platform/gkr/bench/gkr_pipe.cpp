/*
 * Sweeps a disc along a staircase of lines and quarter arcs, optionally joins each tube to a
 * plate, and reports the mean time and the last tube's volume. The path is built by carrying a
 * point and a direction from one piece to the next. Path, profile and plate are made once, outside
 * the timed loop, and serve every repeat. Failures travel through one ok flag rather than early
 * returns, so the bodies are still deleted at the end.
 */
#include "gkr_pipe.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/massprops.h>
#include <gkr/options.h>
#include <gkr/path_sweep.h>

#include <chrono>
#include <cmath>
#include <vector>

OcctPipeRun kernelPipeSweeps(int pairs, double line, double radius, double circle, int repeats, bool unite)
{
    OcctPipeRun run;
    if (pairs < 1 || repeats < 1)
        return run;
    std::vector<EDGE*> edges;
    position at(0, 0, 0);
    vector dir(1, 0, 0);
    bool ok = true;
    for (int i = 0; i < pairs && ok; ++i) {
        const position end = at + dir * line;
        EDGE* e = nullptr;
        ok = api_curve_line(at, end, e).ok();
        edges.push_back(e);
        at = end;
        const vector left(-dir.y(), dir.x(), 0);
        const double side = i % 2 == 0 ? 1 : -1;
        const position centre = at + left * (side * radius);
        const double from = std::atan2(at.y() - centre.y(), at.x() - centre.x());
        // Left turns run counter-clockwise from the start, right turns clockwise into it.
        const double a0 = side > 0 ? from : from - M_PI / 2, a1 = side > 0 ? from + M_PI / 2 : from;
        EDGE* a = nullptr;
        ok = ok && api_curve_arc(centre, radius, a0, a1, a).ok();
        edges.push_back(a);
        // Uses the old direction, so it must come before dir is turned.
        at = centre + dir * radius;
        dir = left * side;
    }
    BODY *path = nullptr, *profile = nullptr;
    ok = ok && api_make_ewire(static_cast<int>(edges.size()), edges.data(), path).ok();
    // A failed call may have left a null in the list, hence the test.
    for (EDGE* e : edges)
        if (e)
            api_del_entity(e);
    EDGE* rim = nullptr;
    // Ratio 1 makes the ellipse a circle, and its +x normal sets it square to the path's first
    // line.
    ok = ok && api_mk_ed_ellipse(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, circle, 0), 1, 0, 2 * M_PI, rim).ok();
    ok = ok && api_make_ewire(1, &rim, profile).ok() && api_cover_wires(profile).ok();
    if (rim)
        api_del_entity(rim);
    // The part the modeller joins the tube to: a 40 x 40 x 10 plate about the point
    // 100 behind the path's start.
    BODY* plate = nullptr;
    if (unite) {
        ok = ok && api_make_cuboid(40, 40, 10, plate).ok() &&
             api_apply_transf(plate, translate_transf(vector(-100, 0, 0))).ok() &&
             api_change_body_trans(plate, nullptr).ok();
    }
    BODY* last = nullptr;
    if (ok) {
        option_header* annotations = find_option("annotations");
        annotations->push(1);
        path_sweep_options options;
        const auto t = std::chrono::steady_clock::now();
        for (int k = 0; k < repeats && ok; ++k) {
            if (last)
                api_del_entity(last);
            // Nulled so that a failed sweep does not leave the deleted body to be deleted again at
            // the end.
            last = nullptr;
            ok = api_sweep_with_options(profile, path, &options, last).ok();
            api_clear_annotations();
            if (ok && unite) {
                // A copy of the plate takes the tube, which the boolean consumes.
                BODY* part = nullptr;
                ok = api_copy_body(plate, part).ok() && api_unite(last, part).ok();
                last = part;
            }
        }
        // The time covers deleting the previous result, clearing annotations and, with unite, the
        // copy and the join.
        run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count() / repeats;
        annotations->pop();
    }
    mass_props m;
    run.ok = ok && last && api_body_mass_pr(last, m).ok();
    // The plate spans x from -120 to -80 and the path starts at 0, so as long as the two do not
    // overlap the union's volume is the tube's plus 16000.
    run.volume = std::fabs(m.volume) - (unite ? 40 * 40 * 10 : 0);
    for (BODY* b : {path, profile, last, plate})
        if (b)
            api_del_entity(b);
    clear_current_delta_state();
    return run;
}
