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
#include <cstdio>
#include <vector>

namespace {
const int kGrid = 10;
const double kPlate = 100, kThick = 10, kRadius = 3;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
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
    api_apply_transf(b, translate_transf(vector(kPlate / 2, kPlate / 2, kThick / 2)));
    api_change_body_trans(b, nullptr);
    return b;
}
double api_volume(BODY* b) {
    mass_props m;
    api_body_mass_pr(b, m);
    return m.volume;
}
}  // namespace

int main() {
    // Raw engine: one cut per cylinder.
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kPlate, kPlate, kThick).Shape();
    std::vector<TopoDS_Shape> cyls;
    for (int i = 0; i < kGrid * kGrid; ++i) cyls.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(centre(i), gp::DZ()), kRadius, 20).Shape());
    double t0 = now();
    TopoDS_Shape s = plate;
    for (const TopoDS_Shape& c : cyls) {
        TopTools_ListOfShape one;
        one.Append(c);
        s = raw_cut(s, one);
    }
    double raw_each = now() - t0;
    double raw_each_vol = raw_volume(s);

    // Raw engine: all cylinders in one cut.
    TopTools_ListOfShape all;
    for (const TopoDS_Shape& c : cyls) all.Append(c);
    t0 = now();
    TopoDS_Shape s1 = raw_cut(plate, all);
    double raw_once = now() - t0;

    // Kernel API: one api_subtract per cylinder (tools made beforehand).
    BODY* p = make_plate();
    std::vector<BODY*> tools = make_tools();
    t0 = now();
    for (BODY* c : tools)
        if (!api_subtract(c, p).ok()) std::fprintf(stderr, "api_subtract failed\n");
    double api_each = now() - t0;
    double api_each_vol = api_volume(p);
    clear_current_delta_state();

    // Kernel API: one body of 100 lumps subtracted in one call.
    BODY* p1 = make_plate();
    tools = make_tools();
    BODY* tool = tools[0];
    for (size_t i = 1; i < tools.size(); ++i) api_combine_body(tools[i], tool);
    t0 = now();
    if (!api_subtract(tool, p1).ok()) std::fprintf(stderr, "api_subtract (one call) failed\n");
    double api_once = now() - t0;
    double api_once_vol = api_volume(p1);

    double expect = kPlate * kPlate * kThick - 100 * M_PI * kRadius * kRadius * kThick;
    std::printf("expected volume        %.3f\n", expect);
    std::printf("one at a time: raw %.3f s (vol %.3f), api %.3f s (vol %.3f), ratio %.2f\n", raw_each, raw_each_vol,
                api_each, api_each_vol, api_each / raw_each);
    std::printf("in one call:   raw %.3f s (vol %.3f), api %.3f s (vol %.3f), ratio %.2f\n", raw_once, raw_volume(s1),
                api_once, api_once_vol, api_once / raw_once);
    api_del_entity(p);
    api_del_entity(p1);
    return 0;
}
