// The fillet benchmark's plate (200 x 100 x 20, N through holes, the four vertical
// outer edges rounded R5, the top outer edges chamfered 1) through the kernel's staged
// blend calls and through the raw geometry engine in the same run. Prints the round and
// chamfer times (best of k runs) and their ratio; not a test.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>

#include "blend_plate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Each hole count goes through two routes, kernelBlendPlate and the engine-only rawBlendPlate,
// which both hand back times, a volume and a success flag. main calls them alternately, keeps the
// fastest times and the last volumes, and prints the ratio next to a volume worked out by hand, so
// a wrong solid shows up beside its timing.
constexpr double kW = 200, kH = 100, kT = 20, kHole = 3, kRound = 5, kChamfer = 1;

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// A failed blend returns early, so ok turns true only once both blends are done and the volume is
// measured.
struct RawRun {
    double ms = 0, volume = 0;
    bool ok = false;
};

// The same operations through the engine alone: one cut, one fillet of the four
// vertical edges, one chamfer of the top outer chain.
RawRun rawBlendPlate(int holes)
{
    RawRun run;
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kW, kH, kT).Shape();
    TopTools_ListOfShape args, tools;
    args.Append(plate);
    for (int i = 0; i < holes; ++i) {
        double x = 0, y = 0;
        blendPlateHoleCentre(holes, i, x, y);
        // Starting at z = -1 with height 22, the tool ends at 21 and clears both faces of the 0 to
        // 20 plate, so no cap lies in a plate face.
        tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), kHole, kT + 2).Shape());
    }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(args);
    cut.SetTools(tools);
    cut.SetNonDestructive(Standard_True);
    cut.Build();
    cut.SimplifyResult(Standard_True, Standard_True);
    TopoDS_Shape s = cut.Shape();

    // The clock starts after the cut and its clean-up, so run.ms covers the two blends and their
    // edge searches but not the holes.
    const double t0 = now();
    BRepFilletAPI_MakeFillet round(s);
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
        TopoDS_Vertex a, b;
        TopExp::Vertices(TopoDS::Edge(ex.Current()), a, b);
        const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        // Testing one end for an outer corner and then requiring equal x and y picks the vertical
        // edges: (0,0,0)-(0,0,20) passes, (0,0,0)-(200,0,0) fails on x. The explorer meets an edge
        // once per adjoining face, and the Contour check keeps a second visit from adding it
        // again.
        const bool corner = (near(p.X(), 0) || near(p.X(), kW)) && (near(p.Y(), 0) || near(p.Y(), kH));
        if (corner && near(p.X(), q.X()) && near(p.Y(), q.Y()) && round.Contour(TopoDS::Edge(ex.Current())) == 0)
            round.Add(kRound, TopoDS::Edge(ex.Current()));
    }
    round.Build();
    if (!round.IsDone())
        return run;
    s = round.Shape();
    BRepFilletAPI_MakeChamfer chamfer(s);
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        const gp_Pnt p = BRep_Tool::Pnt(a), q = BRep_Tool::Pnt(b);
        const gp_Pnt m((p.XYZ() + q.XYZ()) / 2);
        // A side from (5,0) to (195,0) has midpoint (100,0) and a corner arc from (5,0) to (0,5)
        // has (2.5,2.5), so both count as outer. A hole rim starts and ends at one vertex, which
        // must lie at least 10 inside the sides to be passed over.
        const bool outer = m.X() < 10 || m.X() > kW - 10 || m.Y() < 10 || m.Y() > kH - 10;
        // Adding one edge takes in its tangent neighbours, so later edges of the rounded outline
        // are already in a contour and are skipped.
        if (outer && near(p.Z(), kT) && near(q.Z(), kT) && chamfer.Contour(e) == 0)
            chamfer.Add(kChamfer, e);
    }
    chamfer.Build();
    if (!chamfer.IsDone())
        return run;
    s = chamfer.Shape();
    run.ms = now() - t0;
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    run.volume = g.Mass();
    run.ok = true;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%5s | %-24s | %10s | %10s | %6s\n", "N", "case", "ours ms", "engine ms", "ratio");
    for (int n : {10, 50, 100}) {
        BlendPlateRun best;
        RawRun raw;
        best.roundMs = best.chamferMs = raw.ms = 1e30;
        bool ok = true;
        double volume = 0, rawVolume = 0;
        for (int r = 0; r < runs; ++r) {
            const BlendPlateRun a = kernelBlendPlate(n, kHole, kRound, kChamfer);
            const RawRun b = rawBlendPlate(n);
            ok = ok && a.ok && b.ok;
            volume = a.volume;
            rawVolume = b.volume;
            // The whole run is kept, so the round, chamfer and subtract times printed below belong
            // together.
            if (a.roundMs + a.chamferMs < best.roundMs + best.chamferMs)
                best = a;
            raw.ms = std::min(raw.ms, b.ms);
        }
        const double ours = best.roundMs + best.chamferMs;
        std::printf("%5d | %-24s | %10.1f | %10.1f | %6.2f\n", n, "round R5 + chamfer 1", ours, raw.ms, ours / raw.ms);
        std::printf("%5d | %-24s | %10.1f | %10s | %6s\n", n, "  of which rounds", best.roundMs, "", "");
        std::printf("%5d | %-24s | %10.1f | %10s | %6s\n", n, "  holes (one subtract)", best.subtractMs, "", "");
        std::printf("%5s | volume %.4f, engine %.4f, by hand %.4f%s\n", "", volume, rawVolume,
                    blendPlateExpectedVolume(n, kHole, kRound, kChamfer), ok ? "" : "  (A CALL FAILED)");
    }
    return 0;
}
