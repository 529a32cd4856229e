// Benchmark (not a test): hidden-line views of a 200 x 100 x 20 plate with N through
// holes (N = 10, 50, 100): the kernel's hidden-line call (the engine's algorithm read
// per edge, with the projection rules) for a top, a front, a right and an isometric
// view, then again after the plate's width changed, beside the engine's own algorithm
// (Update and Hide with the same projectors on the same shapes), and their ratio.
#include <gkr/api.h>
#include <gkr/hlr.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct View {
    double d[3], x[3];
};
const View kViews[] = {{{0, 0, -1}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{-1, 1, -1}, {1, 1, 0}}};

// Hole centres on a grid inside the plate.
void holes(int n, double width, std::vector<double>& xs, std::vector<double>& ys)
{
    xs.clear(), ys.clear();
    const int cols = n >= 50 ? 10 : 5, rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        xs.push_back(-width / 2 + width * (i % cols + 0.5) / cols);
        ys.push_back(-50 + 100.0 * (i / cols + 0.5) / rows);
    }
}

BODY* kernelPlate(int n, double width)
{
    std::vector<double> xs, ys;
    holes(n, width, xs, ys);
    BODY* plate = nullptr;
    api_make_cuboid(width, 100, 20, plate);
    for (size_t i = 0; i < xs.size(); ++i) {
        BODY* tool = nullptr;
        make_cylinder(40, 3, 3, tool);
        api_apply_transf(tool, translate_transf(vector(xs[i], ys[i], 0)));
        api_change_body_trans(tool, nullptr);
        api_subtract(tool, plate);
    }
    api_change_body_trans(plate, nullptr);
    return plate;
}

TopoDS_Shape enginePlate(int n, double width)
{
    std::vector<double> xs, ys;
    holes(n, width, xs, ys);
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-width / 2, -50, -10), width, 100, 20).Shape();
    for (size_t i = 0; i < xs.size(); ++i) {
        const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(xs[i], ys[i], -20), gp::DZ()), 3, 40).Shape();
        plate = BRepAlgoAPI_Cut(plate, tool).Shape();
    }
    return plate;
}

double kernelViews(BODY* b, int& curves)
{
    const auto t = Clock::now();
    curves = 0;
    for (const View& v : kViews) {
        std::vector<hlr_curve> out;
        api_hidden_lines({b}, hlr_view{vector(v.d[0], v.d[1], v.d[2]), vector(v.x[0], v.x[1], v.x[2])}, hlr_options{},
                         out);
        curves += static_cast<int>(out.size());
        if (std::getenv("BENCH_HLR_VIEWS"))
            std::printf("  view %d: %zu curves, joined visible %d hidden %d\n", static_cast<int>(&v - kViews),
                        out.size(), hlr_count_joined(out, true).total(), hlr_count_joined(out, false).total());
    }
    return msSince(t);
}

double engineViews(const TopoDS_Shape& s)
{
    const auto t = Clock::now();
    for (const View& v : kViews) {
        Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
        algo->Add(s, 0);
        algo->Projector(HLRAlgo_Projector(
            gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(-v.d[0], -v.d[1], -v.d[2]), gp_Dir(v.x[0], v.x[1], v.x[2]))));
        algo->Update();
        algo->Hide();
    }
    return msSince(t);
}
} // namespace

int main()
{
    std::printf("holes  step    kernel-call ms  engine-only ms  ratio  curves\n");
    for (int n : {10, 50, 100}) {
        for (const double width : {200.0, 220.0}) {
            BODY* b = kernelPlate(n, width);
            const TopoDS_Shape s = enginePlate(n, width);
            int curves = 0;
            const double k = kernelViews(b, curves);
            const double e = engineViews(s);
            std::printf("%5d  %-6s  %14.1f  %14.1f  %5.2f  %6d\n", n, width == 200 ? "make" : "update", k, e, k / e,
                        curves);
            api_del_entity(b);
        }
    }
    return 0;
}
