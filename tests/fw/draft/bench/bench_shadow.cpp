// The hole benchmark's 200 x 100 x 20 plate (width dimensioned) with N bosses lying along
// x: cylinders of radius 4 and length 15 sunk 2 into the top (axis at z = 22), columns 20
// apart along x (one sketch of up to ten circles per column), rows 10 apart along y. All
// N boss faces are shadow-drafted at 3 degrees in one feature, pulled up from the bottom.
// The plate's width is changed to 220 and the update to the final body timed, beside the
// kernel calls alone (the plate, the bosses united one by one, the shadow taper). Each
// drafted boss: 15 (8 pi + 16 + 4 tan 3) (the upper half, a trapezoid down to the plate).
// Not a test: it prints a table.
#include "../../hole/bench/HolePlateBench.h"
#include "DraftTestSupport.h"

#include <gkr/taper.h>
#include <tsdb/entities/TsDbCircle.h>

namespace {
using namespace HoleBench;

const double kT3 = std::tan(3 * M_PI / 180);

position bossAt(int k) { return position(5 + 20 * (k / 10), 5 + 10 * (k % 10), kThickness + 2); }

double expected(int n) { return kNewWidth * kLength * kThickness + n * 15 * (8 * M_PI + 16 + 4 * kT3); }

std::vector<FACE*> bossFaces(BODY* body)
{
    std::vector<FACE*> out;
    for (ENTITY* e : body->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == cone_type)
            out.push_back(static_cast<FACE*>(e));
    return out;
}

bool addBosses(DraftPlate& g, int n)
{
    for (int first = 0; first < n; first += 10) {
        const double x0 = bossAt(first).x();
        std::vector<TsDbObjectId> circles;
        for (int k = first; k < std::min(n, first + 10); ++k) {
            const position p = bossAt(k);
            circles.push_back(g.add(new TsDbCircle(TsGePoint3d(x0, p.y(), p.z()), TsGeVector3d(1, 0, 0), 4)));
        }
        TsGeMatrix3d onPlane;
        onPlane.setCoordSystem(TsGePoint3d(x0, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1),
                               TsGeVector3d(1, 0, 0));
        DbRef<TsFwClosedProfile2d> sketch;
        if (makeSketchFromCurves(circles, sketch, nullptr, TsDbObjectId(), onPlane) != Fw::eOk)
            return false;
        TsFwExtrusionTraits t(DbRef__TsFwPart(g.part), 0);
        t.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        t.setTrimType(TsFwVolFeatWithTrim::kBlind);
        t.setOperationType(TsFwVolumeFeat::kJoin);
        t.setDepth("15");
        t.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        if (TsFwVolFeatWithTrim::make(t, feature) != Fw::eOk || g.update() != Fw::eOk)
            return false;
    }
    return true;
}

double modeller(int n, double& volume)
{
    volume = -1;
    DraftPlate g(kWidth, kLength, true);
    if (!addBosses(g, n))
        return -1;
    ENTITY_LIST faces;
    for (FACE* f : bossFaces(g.body()))
        faces.add(f);
    if (faces.iteration_count() != n)
        return -1;
    DbRef<TsFwFaceTaperFeat> made;
    if (TsFwFaceTaperFeat::make(g.traits(faces, "3", TsFwFaceTaperTraits::kShadowDraft), made) != Fw::eOk ||
        g.update() != Fw::eOk || !widen(g))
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
    BODY* plate = nullptr;
    api_make_cuboid(kNewWidth, kLength, kThickness, plate);
    api_apply_transf(plate, translate_transf(vector(kWidth / 2, kLength / 2, kThickness / 2)));
    for (int k = 0; k < n; ++k) {
        BODY* cyl = nullptr;
        make_cylinder(15, 4, 4, cyl);
        api_apply_transf(cyl, rotate_transf(M_PI / 2, vector(0, 1, 0)));
        api_apply_transf(cyl, translate_transf(bossAt(k) - position() + vector(7.5, 0, 0)));
        api_unite(cyl, plate);
    }
    std::vector<FACE*> faces = bossFaces(plate);
    const position none(0, 0, 0);
    const bool ok = (int)faces.size() == n &&
                    api_shadow_taper_faces(n, faces.data(), unit_vector(0, 0, 1), 3 * M_PI / 180, none, none).ok();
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
