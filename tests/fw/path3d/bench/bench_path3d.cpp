// 3D paths made and computed again, beside the kernel calls that build the same
// wire. A block whose outline is N line/arc pairs (unit lines, unit-radius arcs
// each turning 360/N degrees, so the chain is tangent all round), 10 high, is the
// body of a part; a path is made along its top chain of 2N edges and the model
// updated ("make"), then its input is applied again and the model updated
// ("again": the path finds its edges by their ids and makes its wire anew). The
// kernel side copies and joins the same edges in chain order. A helix of T turns
// is sampled for display (deviation 0.01) and its law edge made, beside the law
// and the law edge made through the kernel alone. A ratio is printed only where
// both sides built the same curve (their lengths agree with the closed form). Not
// a test: it prints a table.
#include "../../feature/PartTestSupport.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/path3d/TsFwHelixPath3d.h"
#include "feature/path3d/TsFwHelixPath3dTraits.h"
#include "feature/path3d/TsFwPartEdgePath3dTraits.h"
#include "feature/path3d/TsFwPath3dDisplay.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/law.h>
#include <gkr/path_wire.h>
#include <gkrbridge/gkrbridge.h>
#include <tsrn/TsRnOutput.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr double kDepth = 10;

double lengthOf(ENTITY* e)
{
    ENTITY_LIST edges;
    double sum = 0;
    if (e == nullptr || !api_get_edges(e, edges).ok())
        return -1;
    for (int i = 0; i < edges.count(); ++i)
        if (auto* edge = static_cast<EDGE*>(edges[i]); edge != nullptr)
            sum += edge->length();
    return sum;
}
bool sameLength(double a, double b) { return a > 0 && std::fabs(a - b) <= 1e-6 * std::max(1.0, b); }

std::string ratio(double a, double b, bool honest)
{
    if (!honest || a <= 0 || b <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

// The block: the rounded N-gon's wire covered and swept kDepth up by the kernel,
// the body of a new part (as a solid becomes a part).
BODY* roundedBlock(int n)
{
    std::vector<EDGE*> edges;
    const double turn = 2 * M_PI / n;
    double x = 0, y = 0, heading = 0;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const double x1 = x + std::cos(heading), y1 = y + std::sin(heading);
        EDGE* line = nullptr;
        EDGE* arc = nullptr;
        ok = api_curve_line(position(x, y, 0), position(x1, y1, 0), line).ok();
        const double cx = x1 - std::sin(heading), cy = y1 + std::cos(heading);
        const double a0 = heading - M_PI / 2;
        ok = ok && api_curve_arc(position(cx, cy, 0), 1, a0, a0 + turn, arc).ok();
        edges.push_back(line);
        edges.push_back(arc);
        heading += turn;
        x = cx + std::cos(a0 + turn), y = cy + std::sin(a0 + turn);
    }
    BODY* wire = nullptr;
    BODY* block = nullptr;
    ok = ok && api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire).ok() && api_cover_wires(wire).ok() &&
         api_extrude_profile(wire, vector(0, 0, kDepth), 0, block).ok();
    for (EDGE* e : edges)
        if (e != nullptr)
            api_del_entity(e->body() != nullptr ? static_cast<ENTITY*>(e->body()) : e);
    if (wire != nullptr)
        api_del_entity(wire);
    return ok ? block : nullptr;
}

struct Bench : GraphFixture {
    TsDbObjectId part;

    explicit Bench(BODY* body)
    {
        gkrbridge_install_host_hooks();
        {
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            part = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
        }
        update();
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? p->getBody() : nullptr;
    }
    // The edges of the block's top, in chain order.
    std::vector<EDGE*> topChain() const
    {
        ENTITY_LIST edges;
        api_get_edges(body(), edges);
        std::vector<EDGE*> top, ordered;
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            if (e != nullptr && std::fabs(e->start_pos().z() - kDepth) < 1e-6 &&
                std::fabs(e->end_pos().z() - kDepth) < 1e-6)
                top.push_back(e);
        }
        if (!top.empty())
            TsFwPartEdgePath3dTraits::orderEdgesAsPath(top, ordered, top.front()->start(), top.front());
        return ordered;
    }
    // The path's input read back and applied again, and the model updated (the
    // path finds its edges by their ids and makes its wire again): milliseconds,
    // negative on failure.
    double recompute(const DbRef<TsFwPath3dFeat>& path)
    {
        const Clock::time_point t = Clock::now();
        TsFwPartEdgePath3dTraits traits(DbRef__TsFwPart(part), 0);
        {
            DbRef<TsFwPath3dFeat> p(path.id(), TsDb::kForWrite);
            if (!p.isOpen() || p->getTraits(traits, 0) != Fw::eOk || p->applyTraits(traits) != Fw::eOk)
                return -1;
        }
        const bool ok = update() == Fw::eOk;
        const double ms = msSince(t);
        return ok ? ms : -1;
    }
    double pathLength(const DbRef<TsFwPath3dFeat>& path) const
    {
        DbRef<TsFwPath3dFeat> p(path.id(), TsDb::kForRead);
        double length = -1;
        return p.isOpen() && p->getPathLength(length) == Fw::eOk ? length : -1;
    }
};

// The chain's edges copied and joined by the kernel alone: milliseconds; the wire's
// length in length.
double kernelWire(std::vector<EDGE*> chain, double& length)
{
    length = -1;
    if (chain.empty())
        return -1;
    const Clock::time_point t = Clock::now();
    BODY* wire = nullptr;
    const bool ok =
        api_make_ewire_from(static_cast<int>(chain.size()), chain.data(), chain.front()->start_pos(), wire).ok();
    const double ms = msSince(t);
    if (ok)
        length = lengthOf(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    return ok ? ms : -1;
}

int chainRow(int n)
{
    BODY* block = roundedBlock(n);
    if (block == nullptr) {
        std::printf("%6d | the block could not be made\n", n);
        return 1;
    }
    Bench b(block);
    const std::vector<EDGE*> chain = b.topChain();
    TsFwPartEdgePath3dTraits traits(DbRef__TsFwPart(b.part), 0);
    traits.addEdgesToPath(chain);
    traits.generateStartVertexAndEdge();
    DbRef<TsFwPath3dFeat> path;
    const Clock::time_point t = Clock::now();
    const bool made = TsFwPath3dFeat::make(traits, path) == Fw::eOk && b.update() == Fw::eOk;
    const double makeMs = msSince(t);
    const double oursLength = made ? b.pathLength(path) : -1;
    double kernel = 1e300, again = 1e300, kernelLength = -1, againLength = -1;
    for (int r = 0; r < 3 && made; ++r) {
        again = std::min(again, b.recompute(path));
        againLength = b.pathLength(path);
        kernel = std::min(kernel, kernelWire(b.topChain(), kernelLength));
    }
    const double expected = n * 1.0 + 2 * M_PI; // n unit lines and a full turn of radius 1
    const bool honest = made && again > 0 && sameLength(oursLength, expected) && sameLength(kernelLength, expected) &&
                        sameLength(againLength, expected);
    if (!honest)
        std::printf("%6d | lengths differ from %.4f: ours %.4f, kernel %.4f, recomputed %.4f\n", n, expected,
                    oursLength, kernelLength, againLength);
    std::printf("%6d | %6zu | %10.2f | %10.2f | %10.3f | %8s | %8s | %10.4f\n", n, chain.size(), makeMs, again, kernel,
                ratio(makeMs, kernel, honest).c_str(), ratio(again, kernel, honest).c_str(), oursLength);
    std::fflush(stdout);
    return honest ? 0 : 1;
}

// The helix law (pitch 2, diameter 20, about z from 10,0,0) and its edge through the
// kernel alone: milliseconds; the edge's length.
double kernelHelix(double turns, double& length)
{
    length = -1;
    const Clock::time_point t = Clock::now();
    law* tl = new identity_law;
    law* x = new times_law(new constant_law(10), new cos_law(tl));
    law* y = new times_law(new constant_law(10), new sin_law(tl));
    law* z = new times_law(new constant_law(2 / (2 * M_PI)), tl);
    law* p = new plus_law(new plus_law(new times_law(x, new vector_law(vector(1, 0, 0))),
                                       new times_law(y, new vector_law(vector(0, 1, 0)))),
                          new times_law(z, new vector_law(vector(0, 0, 1))));
    law* helix = law_simplify(p);
    EDGE* edge = nullptr;
    const bool ok = api_edge_law(helix, 0, turns * 2 * M_PI, edge).ok() && edge != nullptr;
    const double ms = msSince(t);
    if (ok)
        length = edge->length();
    if (edge != nullptr)
        api_del_entity(edge->body() != nullptr ? static_cast<ENTITY*>(edge->body()) : edge);
    if (helix != nullptr)
        helix->remove();
    p->remove();
    return ok ? ms : -1;
}

int helixRow(int turns)
{
    PartFixture b;
    auto update = [&b] {
        Fw::Status st = Fw::eGenericError;
        b.withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    };
    const DbRef<TsFwDatumAxis> axis(b.addFeature(
        new TsFwDatumAxisAbs(DbRef__TsFwPart(b.part), straight(position(0, 0, 0), unit_vector(0, 0, 1)), 0, 0)));
    auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(b.part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    plane->setTransform(TsGeMatrix3d());
    const DbRef<TsFwDatumOrientedPlane> sketchPlane(b.addFeature(plane));
    TsFwHelixPath3dTraits t(DbRef__TsFwPart(b.part), 0);
    t.setAxis(axis);
    t.setSketchPlane(sketchPlane);
    t.setHelixDefinitionType(TsFwHelixPath3dTraits::kPitchRevolutions);
    t.setHelixShapeType(TsFwHelixPath3dTraits::kOneDiameter);
    t.setClockWise(0);
    t.setHelixMajorDiam("20");
    t.setPitch("2");
    t.setRevolutions(std::to_string(turns));
    DbRef<TsFwPath3dFeat> path;
    if (TsFwPath3dFeat::make(t, path) != Fw::eOk || update() != Fw::eOk) {
        std::printf("%6d | the helix could not be made\n", turns);
        return 1;
    }
    double sampling = 1e300, edgeMs = 1e300, kernel = 1e300, oursLength = -1, kernelLength = -1;
    size_t samples = 0;
    for (int r = 0; r < 3; ++r) {
        DbRef<TsFwPath3dFeat> p(path.id(), TsDb::kForRead);
        std::vector<TsGePoint3d> points;
        Clock::time_point at = Clock::now();
        p->getPtsOnPath(points, TsFwPath3dDisplay::kDeviation);
        sampling = std::min(sampling, msSince(at));
        samples = points.size();
        at = Clock::now();
        ENTITY* e = nullptr;
        const bool ok = p->getPathEntity(e, nullptr, false) == Fw::eOk;
        edgeMs = std::min(edgeMs, msSince(at));
        oursLength = ok ? lengthOf(e) : -1;
        if (auto* edge = dynamic_cast<EDGE*>(e))
            api_del_entity(edge->body() != nullptr ? static_cast<ENTITY*>(edge->body()) : edge);
        kernel = std::min(kernel, kernelHelix(turns, kernelLength));
    }
    const double expected = turns * std::hypot(20 * M_PI, 2);
    const bool honest =
        std::fabs(oursLength - expected) <= 1e-4 * expected && std::fabs(kernelLength - expected) <= 1e-4 * expected;
    if (!honest)
        std::printf("%6d | lengths differ from %.4f: ours %.4f, kernel %.4f\n", turns, expected, oursLength,
                    kernelLength);
    std::printf("%6d | %7zu | %10.2f | %10.2f | %10.2f | %7s | %12.4f\n", turns, samples, sampling, edgeMs, kernel,
                ratio(sampling + edgeMs, kernel, honest).c_str(), oursLength);
    std::fflush(stdout);
    return honest ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {10, 100, 1000};
    std::vector<int> turns = {100, 1000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--sizes")
            sizes = {std::atoi(argv[i + 1])};
        else if (std::string(argv[i]) == "--turns")
            turns = {std::atoi(argv[i + 1])};
    }
    int wrong = 0;
    std::printf("%6s | %6s | %10s | %10s | %10s | %8s | %8s | %10s\n", "N", "edges", "make ms", "again ms", "kernel ms",
                "make/k", "again/k", "length");
    for (int n : sizes)
        wrong += chainRow(n);
    std::printf("\n%6s | %7s | %10s | %10s | %10s | %7s | %12s\n", "turns", "samples", "sample ms", "edge ms",
                "kernel ms", "ours/k", "length");
    for (int t : turns)
        wrong += helixRow(t);
    if (wrong != 0)
        std::printf("%d row(s) without a ratio: the two sides did not build the same curve\n", wrong);
    TsRnOutput::instance().clear();
    return wrong == 0 ? 0 : 1;
}
