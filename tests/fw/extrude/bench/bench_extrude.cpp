// A plate with N holes cut through it, each circle its own sketch and through cut,
// made the way the extrusion command makes them (curves sketched, traits set, the
// feature made and the model updated). The plate is the 40 x 40 square swept 10 up
// into an empty part, its width dimensioned by the parametric dimension command
// before the sweep; the width changes through that dimension's parameter and the
// update is timed, beside the same sweeps and cuts through the kernel alone and
// through the geometry engine alone. Each side's volume is checked against
// W x 40 x 10 - N pi 10; no ratio is printed where a side's volume is wrong. Not a
// test: it prints a table (each plate updated --runs times a pass, two passes, the
// best time kept, each update checked).
#include "../../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <occt_plate.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr double kSide = 40, kDepth = 10, kRadius = 1;

// The centre of hole i of n on a square grid inside the plate.
position holeAt(int i, int n)
{
    int side = 1;
    while (side * side < n)
        ++side;
    const double step = 36.0 / side;
    return position(-18 + step * (0.5 + i % side), -18 + step * (0.5 + i / side), 0);
}

// Every hole lies inside the plate at any width from 40 up, whichever side moves.
double expectedVolume(int n, double width) { return width * kSide * kDepth - n * M_PI * kRadius * kRadius * kDepth; }
bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double bodyVolume(BODY* body)
{
    mass_props m;
    return body != nullptr && api_body_mass_pr(body, m).ok() ? m.volume : -1;
}

struct Plate : GraphFixture {
    TsDbObjectId part;
    DbRef<TsFwParam> width;
    bool made = true;
    std::string why; // what went wrong while the plate was made

    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // The plate's width between its two upright sides, the dimension placed below.
    bool dimensionWidth(const TsDbObjectId& left, const TsDbObjectId& right)
    {
        return dimensionBetween(db, left, right, std::string("0,") + std::to_string(-kSide), width, why);
    }
    bool extrude(const std::vector<TsDbObjectId>& curves, int kind, int op, const char* d)
    {
        DbRef<TsFwClosedProfile2d> sketch;
        if (makeSketchFromCurves(curves, sketch) != Fw::eOk)
            return false;
        if (op == TsFwVolumeFeat::kBase && !dimensionWidth(curves[3], curves[1]))
            return false;
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(op);
        traits.setDepth(d);
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        return TsFwVolFeatWithTrim::make(traits, feature) == Fw::eOk && update() == Fw::eOk;
    }
    explicit Plate(int n)
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwThruExtrusion::desc(),
             TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            part = TsFwPart::make(&ctx, nullptr, db->modelSpaceId()).id();
        }
        update();
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            appl.open(TsDb::kForWrite);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const double h = kSide / 2;
        const TsGePoint3d c[] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        made = extrude(rect, 0, TsFwVolumeFeat::kBase, std::to_string(kDepth).c_str());
        for (int i = 0; i < n && made; ++i) {
            const position p = holeAt(i, n);
            const TsDbObjectId circle =
                add(new TsDbCircle(TsGePoint3d(p.x(), p.y(), 0), TsGeVector3d(0, 0, 1), kRadius));
            made = extrude({circle}, 2, TsFwVolumeFeat::kCut, "1");
        }
        TsRnOutput::instance().clear();
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1;
    }
    // The plate's width changed through its dimension's parameter and the model
    // updated: milliseconds, negative on failure.
    double change(double value)
    {
        {
            DbRef<TsFwParam> p(width.id(), TsDb::kForWrite);
            if (!p.isOpen() || p->setNewValue(std::to_string(value), 1) != Fw::eOk)
                return -1;
        }
        const Clock::time_point t = Clock::now();
        const Fw::Status st = update();
        const double ms = msSince(t);
        return st == Fw::eOk ? ms : -1;
    }
};

// The through cut's tool runs the diagonal of the part's box beyond the sketch plane.
double toolLengthFor(double width) { return 2 * std::sqrt(width * width + kSide * kSide + kDepth * kDepth); }

// The same sweeps and cuts through the kernel alone: milliseconds, and the volume.
double kernelOnly(int n, double width, double& volume)
{
    volume = -1;
    const Clock::time_point t = Clock::now();
    const double w = width / 2, h = kSide / 2;
    const position corners[] = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}, {-w, -h, 0}};
    BODY* profile = nullptr;
    BODY* plate = nullptr;
    bool ok = api_make_wire(nullptr, 5, corners, profile).ok() && api_cover_wires(profile).ok() &&
              api_extrude_profile(profile, vector(0, 0, kDepth), 0, plate).ok();
    if (profile != nullptr)
        api_del_entity(profile);
    for (int i = 0; i < n && ok; ++i) {
        EDGE* circle = nullptr;
        BODY* tool = nullptr;
        ok = api_curve_arc(holeAt(i, n), kRadius, 0, 2 * M_PI, circle).ok();
        BODY* wire = ok ? circle->body() : nullptr;
        ok = ok && api_cover_wires(wire).ok() &&
             api_extrude_profile(wire, vector(0, 0, toolLengthFor(width)), 0, tool).ok() &&
             api_subtract(tool, plate).ok();
        if (wire != nullptr)
            api_del_entity(wire);
    }
    const double ms = msSince(t);
    if (ok)
        volume = bodyVolume(plate);
    if (plate != nullptr)
        api_del_entity(plate);
    return ok ? ms : -1;
}

std::string ratio(double a, double b, bool honest)
{
    if (!honest || a <= 0 || b <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    // Updates a pass (best kept): by default three up to N = 50, two at 100 and one
    // beyond, so that N = 200 ends in a few minutes.
    int runs = 0;
    std::vector<int> sizes = {10, 50, 100, 200};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--sizes")
            sizes = {std::atoi(argv[i + 1])};
    }
    std::printf("%5s | %4s | %6s | %10s | %10s | %10s | %9s | %8s | %8s | %12s | %12s | %12s | %8s\n", "N", "pass",
                "width", "ours ms", "kernel ms", "engine ms", "ours ms/f", "ours/eng", "kern/eng", "ours volume",
                "kernel vol", "engine vol", "peak KB/f");
    int wrong = 0;
    for (int n : sizes) {
        const long before = peakKb();
        const Clock::time_point madeAt = Clock::now();
        Plate plate(n);
        const double making = msSince(madeAt);
        if (!plate.made || !sameVolume(plate.volume(), expectedVolume(n, kSide))) {
            std::printf("%5d | the plate could not be made as asked (volume %.4f, expected %.4f) %s\n", n,
                        plate.volume(), expectedVolume(n, kSide), plate.why.c_str());
            ++wrong;
            continue;
        }
        std::printf("%5d | made in %.0f ms (%.2f ms a feature), volume %.4f\n", n, making, making / (n + 1),
                    plate.volume());
        std::vector<double> xs, ys;
        for (int i = 0; i < n; ++i) {
            xs.push_back(holeAt(i, n).x());
            ys.push_back(holeAt(i, n).y());
        }
        // Two passes over the same plate: the second update rolls back a part that
        // already keeps its history. Each run moves the width away from the last one.
        for (int pass = 1; pass <= 2; ++pass) {
            double ours = 1e300, kernel = 1e300, engine = 1e300;
            double oursVol = 0, kernelVol = 0, engineVol = 0, w = 0;
            bool honest = true;
            const int times = runs > 0 ? runs : n <= 50 ? 3 : n <= 100 ? 2 : 1;
            for (int r = 0; r < times; ++r) {
                w = (pass * times + r) % 2 == 0 ? 56 : 48;
                const double expected = expectedVolume(n, w);
                const double o = plate.change(w);
                oursVol = plate.volume();
                const double k = kernelOnly(n, w, kernelVol);
                const OcctPlateRun e = occtPlateCuts(w, kSide, kDepth, kRadius, xs, ys, toolLengthFor(w));
                engineVol = e.ok ? e.volume : -1;
                const bool right = o >= 0 && k >= 0 && e.ok && sameVolume(oursVol, expected) &&
                                   sameVolume(kernelVol, expected) && sameVolume(engineVol, expected);
                if (!right)
                    std::printf("%5d | %4d | %6.1f | expected %.4f: ours %.4f (%s), kernel %.4f, engine %.4f\n", n,
                                pass, w, expected, oursVol, o >= 0 ? "updated" : "update failed", kernelVol, engineVol);
                honest = honest && right;
                ours = std::min(ours, o);
                kernel = std::min(kernel, k);
                engine = std::min(engine, e.ms);
            }
            wrong += honest ? 0 : 1;
            std::printf("%5d | %4d | %6.1f | %10.2f | %10.2f | %10.2f | %9.3f | %8s | %8s | %12.4f | %12.4f | %12.4f | "
                        "%8.1f\n",
                        n, pass, w, ours, kernel, engine, ours / (n + 1), ratio(ours, engine, honest).c_str(),
                        ratio(kernel, engine, honest).c_str(), oursVol, kernelVol, engineVol,
                        static_cast<double>(peakKb() - before) / std::max(1, n));
            std::fflush(stdout);
        }
    }
    if (wrong != 0)
        std::printf("%d row(s) without a ratio: a side's volume differs from W x 40 x 10 - N pi 10\n", wrong);
    return wrong == 0 ? 0 : 1;
}
