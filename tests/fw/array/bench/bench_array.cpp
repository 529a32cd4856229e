// A plate of (10 N + 10) x 20 x 5 with a circle of radius 2 cut through at
// (10, 10), the cut repeated by a rectangular feature array of 1 row and N
// columns 10 apart (N rows of 10 for N = 100), made through the programming
// interface. The plate's sketch is then made 10 longer and the update timed,
// beside the bare kernel calls for the same cuts made one by one (the plate
// made, then each cylinder made, placed and subtracted alone: an array
// computes every instance, so that is the floor). Both volumes are checked
// against the plate minus N x 20 pi before the ratio is printed. Not a test:
// it prints a table.
#include "../../depmgr/GraphTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/FwArrayInput.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
// Builds an arrayed plate for each grid, grows its sketch and times one model update, then times
// the kernel calls that give the same solid. Grid supplies the sizes and the closed-form volume
// that both results are held to. ArrayedPlate keeps the ids of the sketch and its four lines,
// which growPlate moves before it starts the clock, while kernelOneByOne starts from nothing on
// each call. main checks that the plate was made and has its first volume before it grows it, and
// a failed row counts towards the exit code.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The constructor repeats the depth and spacing as the texts "5" and "10", and Grid uses 10.0; a
// change here must be made there too, or the volumes no longer agree.
constexpr double kDepth = 5, kSpacing = 10, kRadius = 2;

struct Grid {
    int rows, columns;
    int n() const { return rows * columns; }
    // Centres run from 10 to 10 * columns, which leaves 10 beyond the last one: ten columns give a
    // width of 110 with the last centre at x = 100. Growth is added on the right only.
    double width(double grown) const { return 10.0 * columns + 10 + grown; }
    double height() const { return 10.0 * rows + 10; }
    double expected(double grown) const
    {
        // Holds only while the holes neither overlap nor reach an edge, as with diameter 4 at
        // spacing 10. For 1 x 10 grown by 10: 120 * 20 * 5 - 10 * pi * 4 * 5 = 12000 - 628.32 =
        // 11371.68.
        return width(grown) * height() * kDepth - n() * M_PI * kRadius * kRadius * kDepth;
    }
};

// The tolerance is relative to b, so the expected volume goes second; near 11371.68 it allows
// about 0.011. The floor of 1 keeps it from vanishing for small volumes.
bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

double bodyVolume(BODY* body)
{
    mass_props m;
    // A missing body or a failed measurement gives -1, which cannot match the positive volume of a
    // grid.
    return body != nullptr && api_body_mass_pr(body, m).ok() ? m.volume : -1;
}

struct ArrayedPlate : GraphFixture {
    Grid grid;
    TsDbObjectId part, plateSketch, array;
    std::vector<TsDbObjectId> sides;
    // Stays false on each early return of the constructor, so main can tell a half-built plate.
    bool made = false;

    Fw::Status update()
    {
        // Starts as an error, so an update that never runs counts as failed.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    TsDbObjectId extrude(const std::vector<TsDbObjectId>& curves, int kind, int op, const char* d,
                         TsDbObjectId& profile)
    {
        DbRef<TsFwClosedProfile2d> sketch;
        if (makeSketchFromCurves(curves, sketch) != Fw::eOk)
            return TsDbObjectId();
        // Handed out before the feature is made, so the caller may hold a valid sketch id even
        // when the returned feature id is null.
        profile = sketch.id();
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(op);
        traits.setDepth(d);
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        // The model is updated after each feature, so the cut is made on a plate that already has
        // its body.
        if (TsFwVolFeatWithTrim::make(traits, feature) != Fw::eOk || update() != Fw::eOk)
            return TsDbObjectId();
        return feature.id();
    }
    explicit ArrayedPlate(Grid g) : grid(g)
    {
        // Done once for both plates; the descriptors come before the hierarchy is built from them.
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
        const double w = grid.width(0), h = grid.height();
        const TsGePoint3d c[] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
        for (int k = 0; k < 4; ++k)
            sides.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        if (extrude(sides, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kBase, "5", plateSketch).isNull())
            return;
        TsDbObjectId cutSketch;
        const TsDbObjectId circle = add(new TsDbCircle(TsGePoint3d(10, 10, 0), TsGeVector3d(0, 0, 1), kRadius));
        // The volume check relies on the cut going through the full depth of 5; a cut only 1 deep,
        // as the text "1" might suggest, would fail it.
        const TsDbObjectId cut =
            extrude({circle}, TsFwVolFeatWithTrim::kThrough, TsFwVolumeFeat::kCut, "1", cutSketch);
        if (cut.isNull())
            return;
        TsDbObjectId plane;
        {
            // The braces end the read access to the sketch before the array is made on its plane.
            FwObjectRead<TsFwSketchFeat> s(cutSketch);
            plane = s->sketchPlane();
        }
        FwRectArrayInput values;
        values.numRows = CI_Str(std::to_string(grid.rows).c_str());
        values.rowSpacing = CI_Str("10");
        values.numColumns = CI_Str(std::to_string(grid.columns).c_str());
        values.columnSpacing = CI_Str("10");
        TsFwFeatureTsMeDbRefArray group;
        group.append(DbRef__TsFwFeature(cut));
        // The update runs only if the array was made, so made is true only when both succeed.
        made = TsFwRectangularFeatArray::make(DbRef__TsFwPart(part), group, DbRef<TsFwDatumOrientedPlane>(plane),
                                              values, array) == Fw::eOk &&
               update() == Fw::eOk;
        // Drops the output of a completed construction, so what main prints after a failed
        // comparison was written later.
        TsRnOutput::instance().clear();
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1;
    }
    // The plate's sketch made `grown` longer on its right and the model
    // updated: milliseconds, negative on failure.
    double growPlate(double grown)
    {
        const double w = grid.width(grown), h = grid.height();
        const TsGePoint3d c[] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
        // The modulo closes the outline: the fourth line runs from c[3] back to c[0]. Each line's
        // write access ends with its round, before the update.
        for (int k = 0; k < 4; ++k) {
            DbRef<TsDbLine> line(sides[static_cast<std::size_t>(k)], TsDb::kForWrite);
            line->setStartPoint(c[k]);
            line->setEndPoint(c[(k + 1) % 4]);
        }
        {
            DbRef<TsFwClosedProfile2d> s(plateSketch, TsDb::kForWrite);
            // The lines were moved directly, so the profile is flagged as edited here; the braces
            // close it again before the clock starts.
            s->setFeatureEdited(true);
        }
        const Clock::time_point t = Clock::now();
        const Fw::Status st = update();
        const double ms = msSince(t);
        return st == Fw::eOk ? ms : -1;
    }
};

// The bare kernel calls: the plate made, then each cylinder made, placed and
// subtracted from it alone. Milliseconds, and the volume.
double kernelOneByOne(const Grid& grid, double grown, double& volume)
{
    // Set first, so that a failure at any step leaves a volume that cannot pass the check.
    volume = -1;
    const Clock::time_point t = Clock::now();
    const double w = grid.width(grown), h = grid.height();
    // The first corner is repeated to close the wire, hence the count of 5 below.
    const position corners[] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
    BODY* profile = nullptr;
    BODY* plate = nullptr;
    bool ok = api_make_wire(nullptr, 5, corners, profile).ok() && api_cover_wires(profile).ok() &&
              api_extrude_profile(profile, vector(0, 0, kDepth), 0, plate).ok();
    if (profile != nullptr)
        api_del_entity(profile);
    for (int r = 0; r < grid.rows && ok; ++r)
        for (int c = 0; c < grid.columns && ok; ++c) {
            EDGE* arc = nullptr;
            BODY* tool = nullptr;
            // The cylinder starts at z = -1 and is kDepth + 2 = 7 high, so it ends at z = 6 and
            // passes the plate's faces at 0 and 5 by 1 on each side. No cap lies in a plate face.
            ok = api_curve_arc(position(10, 10, -1), kRadius, 0, 2 * M_PI, arc).ok();
            BODY* wire = ok ? arc->body() : nullptr;
            // Made at the first centre and then moved: row 2, column 3 shifts it by (30, 20) to
            // (40, 30). The first failing call skips the rest and ends both loops.
            ok = ok && api_cover_wires(wire).ok() &&
                 api_extrude_profile(wire, vector(0, 0, kDepth + 2), 0, tool).ok() &&
                 api_apply_transf(tool, translate_transf(vector(kSpacing * c, kSpacing * r, 0))).ok() &&
                 api_change_body_trans(tool, nullptr).ok() && api_subtract(tool, plate).ok();
            if (wire != nullptr)
                api_del_entity(wire);
        }
    // Read before the volume is measured and the plate deleted; growPlate's time leaves out the
    // volume as well, so the two compare.
    const double ms = msSince(t);
    if (ok)
        volume = bodyVolume(plate);
    if (plate != nullptr)
        api_del_entity(plate);
    return ok ? ms : -1;
}

std::string ratio(double a, double b, bool honest)
{
    // Also keeps a time of zero out of the division.
    if (!honest || a <= 0 || b <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}
} // namespace

int main()
{
    // 10 and 100 instances; the second grid has rows as well, so its plate is 110 high.
    const Grid sizes[] = {{1, 10}, {10, 10}};
    // Adds bare material on the right only, so the number and places of the holes stay the same.
    constexpr double kGrown = 10;
    std::printf("%5s | %10s | %10s | %6s | %10s | %10s | %14s | %14s\n", "N", "ours ms", "kernel ms", "ratio",
                "ours ms/N", "kern ms/N", "ours volume", "kernel volume");
    int wrong = 0;
    for (const Grid& grid : sizes) {
        const int n = grid.n();
        ArrayedPlate plate(grid);
        if (!plate.made || !sameVolume(plate.volume(), grid.expected(0))) {
            std::printf("%5d | the arrayed plate could not be made (volume %.4f, expected %.4f)\n%s\n", n,
                        plate.volume(), grid.expected(0), TsRnOutput::instance().text().c_str());
            ++wrong;
            continue;
        }
        const double ours = plate.growPlate(kGrown);
        const double oursVol = plate.volume();
        double kernelVol = -1;
        const double kernel = kernelOneByOne(grid, kGrown, kernelVol);
        const double expected = grid.expected(kGrown);
        // Both runs must succeed and both solids must have the grown volume; a fast but wrong
        // result gets no ratio.
        const bool honest =
            ours >= 0 && kernel >= 0 && sameVolume(oursVol, expected) && sameVolume(kernelVol, expected);
        wrong += honest ? 0 : 1;
        std::printf("%5d | %10.2f | %10.2f | %6s | %10.4f | %10.4f | %14.4f | %14.4f\n", n, ours, kernel,
                    ratio(ours, kernel, honest).c_str(), ours / n, kernel / n, oursVol, kernelVol);
        if (!honest)
            std::printf("      expected %.4f (plate minus N x 20 pi)\n%s\n", expected,
                        TsRnOutput::instance().text().c_str());
    }
    if (wrong != 0)
        std::printf("%d row(s) without a ratio: a volume differs from the plate minus N x 20 pi\n", wrong);
    return wrong == 0 ? 0 : 1;
}
