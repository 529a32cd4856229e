// The hole benchmark's 200 x 100 x 20 plate with N drilled through holes, its four
// sides drafted 3 degrees about the bottom face (pulled up). The plate's width is
// changed to 220 through its dimension's parameter and the update to the final body
// timed, beside the kernel calls alone for the same geometry: the plate with its holes
// subtracted, then its four sides tapered about the bottom plane (z = 0). Both volumes are
// checked against the hand-worked one (a b h - (a + b) t h^2 + 4/3 t^2 h^3 less the
// holes) before the ratio is printed.
// Not a test: it prints a table.
#include "../../hole/bench/HolePlateBench.h"
#include "DraftTestSupport.h"

#include <gkr/taper.h>

namespace {
using namespace HoleBench;

const double kT3 = std::tan(3 * M_PI / 180);

double expected(int n)
{
    return fourSides(kNewWidth, kLength, kThickness, kT3) - (expectedWithHoles(0) - expectedWithHoles(n));
}

// The plate's four outer sides: its only planar faces standing upright (the holes'
// walls are cylinders).
std::vector<FACE*> outerSides(BODY* body)
{
    std::vector<FACE*> out;
    for (ENTITY* e : body->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        const surface& s = f->geometry()->equation();
        if (s.type() == plane_type && std::fabs(static_cast<const plane&>(s).normal.z()) < 1e-9)
            out.push_back(f);
    }
    return out;
}

double modeller(int n, double& volume)
{
    DraftPlate g(kWidth, kLength, true);
    if (!drillHoles(g, n) || g.update() != Fw::eOk)
        return -1;
    ENTITY_LIST sides;
    for (FACE* f : outerSides(g.body()))
        sides.add(f);
    if (sides.iteration_count() != 4)
        return -1;
    DbRef<TsFwFaceTaperFeat> made;
    if (TsFwFaceTaperFeat::make(g.traits(sides, "3"), made) != Fw::eOk || g.update() != Fw::eOk || !widen(g))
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
    std::vector<FACE*> sides = outerSides(plate);
    const position none(0, 0, 0);
    const bool ok = sides.size() == 4 && api_taper_faces(4, sides.data(), position(0, 0, 0), unit_vector(0, 0, 1),
                                                         3 * M_PI / 180, none, none)
                                             .ok();
    const double ms = msSince(t);
    volume = ok ? bodyVolume(plate) : -1;
    api_del_entity(plate);
    return ms;
}

} // namespace

int main()
{
    loadModuleOnce();
    printWidthTable(modeller, kernelOnly, expected);
    return 0;
}
