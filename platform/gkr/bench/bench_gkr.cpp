// Plate minus 100 cylinders, one call at a time and in one call, through the kernel's
// API and through the raw geometry engine in the same run; prints the time ratios.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <gkr/api.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// Drills the same grid of holes in two ways, each through the kernel and through the engine alone.
// run_raw and run_api both time a chain of single subtractions, then one subtraction with all the
// tools, and return seconds and volumes in a Times. main alternates them, keeps the smallest times
// and prints them with the volume expected by arithmetic. Building plates and tools stays outside
// the timed spans.
const int kGrid = 10;
const double kPlate = 100, kThick = 10, kRadius = 3;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
// The grid fills row by row with pitch 10: i = 37 gives x = 5 + 70 = 75 and y = 5 + 30 = 35. With
// radius 3, neighbouring holes stay 4 apart and the outer ones 2 inside the plate's edge, so no
// two cuts overlap.
gp_Pnt centre(int i) { return gp_Pnt(5 + 10 * (i % kGrid), 5 + 10 * (i / kGrid), -5); }

double raw_volume(const TopoDS_Shape& s) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

// The engine calls the kernel makes for one subtraction: a non-destructive cut with
// coplanar faces merged afterwards.
TopoDS_Shape raw_cut(const TopoDS_Shape& blank, const TopTools_ListOfShape& tools) {
    BRepAlgoAPI_Cut op;
    TopTools_ListOfShape args;
    args.Append(blank);
    op.SetArguments(args);
    op.SetTools(tools);
    // run_raw uses the same plate and cylinders in both of its passes, so the cut must leave its
    // arguments unmodified.
    op.SetNonDestructive(Standard_True);
    op.Build();
    op.SimplifyResult(Standard_True, Standard_True);
    return op.Shape();
}

std::vector<BODY*> make_tools() {
    std::vector<BODY*> v;
    for (int i = 0; i < kGrid * kGrid; ++i) {
        BODY* c = nullptr;
        api_make_frustum(20, kRadius, kRadius, kRadius, c);
        gp_Pnt p = centre(i);
        api_apply_transf(c, translate_transf(vector(p.X(), p.Y(), p.Z())));
        api_change_body_trans(c, nullptr);
        v.push_back(c);
    }
    return v;
}
BODY* make_plate() {
    BODY* b = nullptr;
    api_make_cuboid(kPlate, kPlate, kThick, b);
    // The shift is (50, 50, 5), which takes a box centred on the origin to the engine plate's
    // range of 0 to 100 in x and y and 0 to 10 in z.
    api_apply_transf(b, translate_transf(vector(kPlate / 2, kPlate / 2, kThick / 2)));
    api_change_body_trans(b, nullptr);
    return b;
}
double api_volume(BODY* b) {
    mass_props m;
    api_body_mass_pr(b, m);
    return m.volume;
}
struct Times {
    double each, once, each_vol, once_vol;
};

Times run_raw() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kPlate, kPlate, kThick).Shape();
    std::vector<TopoDS_Shape> cyls;
    for (int i = 0; i < kGrid * kGrid; ++i) cyls.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(centre(i), gp::DZ()), kRadius, 20).Shape());
    Times t{};
    double t0 = now();
    TopoDS_Shape s = plate;
    for (const TopoDS_Shape& c : cyls) {
        TopTools_ListOfShape one;
        one.Append(c);
        // Each cut starts from the last result, so the blank gains one hole per pass; plate itself
        // is kept for the single cut below.
        s = raw_cut(s, one);
    }
    t.each = now() - t0;
    t.each_vol = raw_volume(s);
    TopTools_ListOfShape all;
    for (const TopoDS_Shape& c : cyls) all.Append(c);
    t0 = now();
    TopoDS_Shape s1 = raw_cut(plate, all);
    t.once = now() - t0;
    t.once_vol = raw_volume(s1);
    return t;
}

Times run_api() {
    Times t{};
    BODY* p = make_plate();
    std::vector<BODY*> tools = make_tools();
    double t0 = now();
    for (BODY* c : tools)
        if (!api_subtract(c, p).ok()) std::fprintf(stderr, "api_subtract failed\n");
    t.each = now() - t0;
    t.each_vol = api_volume(p);
    BODY* p1 = make_plate();
    // The one-call pass gets newly built tools, because the first set has already been handed to
    // api_subtract.
    tools = make_tools();
    BODY* tool = tools[0];
    // The other tools are joined into the first before the clock restarts, so once measures the
    // subtraction alone.
    for (size_t i = 1; i < tools.size(); ++i) api_combine_body(tools[i], tool);
    t0 = now();
    if (!api_subtract(tool, p1).ok()) std::fprintf(stderr, "api_subtract (one call) failed\n");
    t.once = now() - t0;
    t.once_vol = api_volume(p1);
    api_del_entity(p);
    api_del_entity(p1);
    clear_current_delta_state();
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    // Best of several alternating runs, so that load from other processes counts less.
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    Times raw{1e30, 1e30, 0, 0}, api{1e30, 1e30, 0, 0};
    for (int r = 0; r < runs; ++r) {
        Times a = run_raw(), b = run_api();
        // Each minimum is taken on its own, so the two times may come from different runs; the
        // volumes are those of the last run.
        raw = {std::min(raw.each, a.each), std::min(raw.once, a.once), a.each_vol, a.once_vol};
        api = {std::min(api.each, b.each), std::min(api.once, b.once), b.each_vol, b.once_vol};
    }
    // This is 100000 - 100 * pi * 9 * 10, about 71725.666. The literal 100 is the hole count and
    // must match kGrid * kGrid.
    double expect = kPlate * kPlate * kThick - 100 * M_PI * kRadius * kRadius * kThick;
    std::printf("plate minus %d cylinders, best of %d runs; expected volume %.3f\n", kGrid * kGrid, runs, expect);
    std::printf("one at a time: raw %.3f s (vol %.3f), api %.3f s (vol %.3f), ratio %.2f\n", raw.each, raw.each_vol,
                api.each, api.each_vol, api.each / raw.each);
    std::printf("in one call:   raw %.3f s (vol %.3f), api %.3f s (vol %.3f), ratio %.2f\n", raw.once, raw.once_vol,
                api.once, api.once_vol, api.once / raw.once);
    return 0;
}
