// The hole benchmark's 200 x 100 x 20 plate with N drilled through holes, its four
// vertical outer edges filleted R5 and its top rim (the four lines and four arcs the
// fillets leave) chamfered 1. The plate's width is changed to 220 through its
// dimension's parameter and the update to the final body timed, beside the kernel
// calls alone for the same geometry: the plate with its holes subtracted, then the
// rounds and the chamfers set and completed through the staged blending. Both
// volumes are checked against the hand-worked one before the ratio is printed.
// Then the tangent-chain trial: a constant fillet given one line of the top rim
// grows to the whole rim only after a trial blend of the rim, rolled back; its time
// is printed beside the kernel's time for that blend made for real.
// Not a test: it prints a table.
#include "../../hole/bench/HolePlateBench.h"
#include "FilletTestSupport.h"

#include "feature/localmod/FwFilletTargets.h"

#include <gkr/blend.h>

#include <algorithm>
#include <cstdio>

namespace {
using namespace HoleBench;

constexpr double kRadius = 5, kChamfer = 1;
// Each fillet takes 20 x (r^2 - pi r^2 / 4); the chamfer's triangle (area 1/2)
// runs along the rim's lines (2 x (210 + 90)) and, by Pappus, round the four
// quarter arcs at 5 - 1/3 from their centres.
double expected(int n)
{
    const double fillets = 4 * kThickness * (kRadius * kRadius - M_PI * kRadius * kRadius / 4);
    const double lines = 2 * ((kNewWidth - 2 * kRadius) + (kLength - 2 * kRadius));
    const double chamfer = 0.5 * lines + 0.5 * 2 * M_PI * (kRadius - kChamfer / 3);
    return expectedWithHoles(n) - fillets - chamfer;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The box of the body's vertices in its own coordinates (those its edges give).
box vertexBox(BODY* body)
{
    position lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (ENTITY* x : body->entities(GK_VERTEX)) {
        const position p = static_cast<VERTEX*>(x)->coords();
        lo = position(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = position(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
    return box(lo, hi);
}

// The straight edges along z at the corners of the body's box.
ENTITY_LIST outerVerticalEdges(BODY* body)
{
    const box b = vertexBox(body);
    ENTITY_LIST out;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        const position s = e->start_pos(), t = e->end_pos();
        const bool corner = (near(s.x(), b.low().x()) || near(s.x(), b.high().x())) &&
                            (near(s.y(), b.low().y()) || near(s.y(), b.high().y()));
        if (std::fabs(s.z() - t.z()) > 1 && near(s.x(), t.x()) && near(s.y(), t.y()) && corner)
            out.add(e);
    }
    return out;
}

// The edges of the top face's outer rim: on the top, their chord's middle within 3
// of the box's sides (the holes' rims lie 7 or more inside).
ENTITY_LIST topRim(BODY* body)
{
    const box b = vertexBox(body);
    ENTITY_LIST out;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        // The middle of its chord: on the side for a line, 2.5 in from both sides for a
        // quarter arc of R5, a point of the rim for a hole's closed circle.
        const position m = e->start_pos() + (e->end_pos() - e->start_pos()) / 2;
        const double inside =
            std::min({m.x() - b.low().x(), b.high().x() - m.x(), m.y() - b.low().y(), b.high().y() - m.y()});
        if (near(e->start_pos().z(), b.high().z()) && near(e->end_pos().z(), b.high().z()) && inside < 3)
            out.add(e);
    }
    return out;
}

// Every blend set on the body made, graph by graph; false when one fails.
bool completeBlends(BODY* body)
{
    for (;;) {
        EDGE* marked = nullptr;
        for (ENTITY* x : body->entities(GK_EDGE))
            if (find_attrib(x, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE) != nullptr) {
                marked = static_cast<EDGE*>(x);
                break;
            }
        if (marked == nullptr)
            return true;
        ENTITY_LIST graph;
        BODY *sheet = nullptr, *wire = nullptr;
        if (!api_blend_graph(marked, graph).ok() || !api_make_blend_sheet(graph, sheet).ok() ||
            !api_make_blend_wire(sheet, body, wire).ok() || !api_complete_blends(wire, sheet, body).ok())
            return false;
    }
}

BODY* partBody(const FilletPlate& g)
{
    DbRef<TsFwPart> p(g.part, TsDb::kForRead);
    return p.isOpen() ? p->getBody() : nullptr;
}

double modeller(int n, double& volume)
{
    FilletPlate g(kWidth, kLength, true);
    if (!drillHoles(g, n) || g.update() != Fw::eOk)
        return -1;
    g.fillet(TsFwFillet::kConstant, {"5"}, outerVerticalEdges(partBody(g)));
    if (g.update() != Fw::eOk)
        return -1;
    g.fillet(TsFwFillet::kChamferEqual, {"1"}, topRim(partBody(g)));
    if (g.update() != Fw::eOk || !widen(g))
        return -1;
    const auto t = Clock::now();
    const Fw::Status st = g.update();
    const double ms = msSince(t);
    volume = st == Fw::eOk ? g.volume() : -1;
    return ms;
}

double kernelOnly(int n, double& volume)
{
    const auto t = Clock::now();
    BODY* plate = kernelPlateWithHoles(n);
    bool ok = api_set_const_rounds(outerVerticalEdges(plate), kRadius).ok() && completeBlends(plate);
    ok = ok && api_set_const_chamfers(topRim(plate), kChamfer, kChamfer).ok() && completeBlends(plate);
    const double ms = msSince(t);
    volume = ok ? bodyVolume(plate) : -1;
    api_del_entity(plate);
    return ms;
}

// The trial of a constant fillet R1 given one line of the rim (ms), and the kernel's
// R1 round of the whole rim made for real (ms); false when the trial did not grow
// the target to the rim.
bool chainTrial(int n, double& trialMs, double& blendMs)
{
    FilletPlate g(kWidth, kLength, true);
    if (!drillHoles(g, n) || g.update() != Fw::eOk)
        return false;
    g.fillet(TsFwFillet::kConstant, {"5"}, outerVerticalEdges(partBody(g)));
    if (g.update() != Fw::eOk)
        return false;
    BODY* body = partBody(g);
    const ENTITY_LIST rim = topRim(body);
    EDGE* line = nullptr;
    for (int i = 0; i < rim.count() && line == nullptr; ++i)
        if (static_cast<EDGE*>(rim[i])->geometry()->equation().type() == straight_type)
            line = static_cast<EDGE*>(rim[i]);
    if (line == nullptr)
        return false;
    FwLocalMod::FilletTables tables;
    FwLocalMod::FilletTablesScope clean(tables);
    tables.edgeArray.push_back(line);
    ENTITY_LIST targets;
    targets.add(line);
    FwLocalMod::ChainGrowth growth;
    growth.radius = 1;
    // The rim borders the R5 fillets' faces, where a normal compute refuses to grow
    // a chain; the trial is what is timed here, so that refusal is left out.
    growth.isFillet = [](const DbRef__TsFwFeature&) { return false; };
    auto t = Clock::now();
    FwLocalMod::addSmoothEdgeSequence(targets, std::vector<DbRef__TsFwEdgeId>(1), tables, growth);
    trialMs = msSince(t);
    if (targets.iteration_count() != rim.iteration_count())
        return false;
    BODY* copy = nullptr;
    if (!api_copy_body(body, copy).ok())
        return false;
    t = Clock::now();
    const bool ok = api_set_const_rounds(topRim(copy), 1).ok() && completeBlends(copy);
    blendMs = msSince(t);
    api_del_entity(copy);
    return ok;
}
} // namespace

int main()
{
    loadModuleOnce();
    printWidthTable(modeller, kernelOnly, expected);
    std::printf("\n%5s | %-28s | %10s | %10s | %6s\n", "N", "tangent-chain trial", "trial ms", "blend ms", "share");
    for (int n : {10, 50, 100}) {
        double trial = 0, blend = 0;
        if (!chainTrial(n, trial, blend)) {
            std::printf("%5d | %-28s | the trial did not grow the line to the rim\n", n, "R1 from one rim line");
            continue;
        }
        std::printf("%5d | %-28s | %10.1f | %10.1f | %6.2f\n", n, "R1 from one rim line", trial, blend, trial / blend);
    }
    return 0;
}
