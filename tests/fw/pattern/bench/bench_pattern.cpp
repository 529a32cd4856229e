// A plate of (10 c + 10) x (10 r + 10) x 5 with a circle of radius 2 cut through at
// (10, 10), patterned by a rectangular schedule of r rows and c columns 10 apart,
// made through the programming interface. The circle's radius is changed to 3 in
// its sketch and the update timed, beside the bare kernel calls for the same
// geometry: N cylinders made, placed, combined and subtracted from the plate in
// one subtraction. Both volumes are checked against the plate minus N x 45 pi
// before the ratio is printed. Not a test: it prints a table.
#include "../PatternTestSupport.h"

#include "../../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/pattern/TsFwRectangularInstSched.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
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
// A steady clock is not moved by changes to the system time, so the difference cannot come out
// negative or jump.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The patterned plate gets the same two values as the texts "5" and "10", so a change here must be
// made there too, or the two sides build different geometry.
constexpr double kDepth = 5, kSpacing = 10;

double plateVolume(int rows, int columns) { return (10.0 * columns + 10) * (10.0 * rows + 10) * kDepth; }
// Holds while the holes neither overlap nor reach the border, which with centres 10 apart and 10
// from the edges means a radius below 5. For 2 x 5 and radius 3 it is 60 x 30 x 5 - 10 x 45 pi =
// 9000 - 1413.72 = 7586.28.
double expectedVolume(int rows, int columns, double radius)
{
    return plateVolume(rows, columns) - rows * columns * M_PI * radius * radius * kDepth;
}
// The tolerance is relative for large volumes, about 0.0076 at 7586, and stays at 1e-6 for values
// below 1. The -1 of a failed measurement does not pass against a real volume.
bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // This is the high-water mark of the whole process, in kilobytes on Linux, and it does not
    // fall when memory is freed.
    return u.ru_maxrss;
}

double bodyVolume(BODY* body)
{
    mass_props m;
    return body != nullptr && api_body_mass_pr(body, m).ok() ? m.volume : -1;
}

// The constructor returns early when a step fails and leaves made false, so check made before
// timing anything.
struct PatternedPlate : GraphFixture {
    TsDbObjectId part, circle, sketch, hole, pattern;
    bool made = false;

    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // Turns curves into a sketch, extrudes it and updates the model. A null id means that one of
    // these steps failed. The sketch's id is handed out as soon as the sketch exists, even if the
    // extrusion then fails.
    TsDbObjectId extrude(const std::vector<TsDbObjectId>& curves, int kind, int op, const char* d,
                         TsDbObjectId* profile = nullptr)
    {
        // This local hides the member made, which has to stay false until the pattern itself
        // exists.
        DbRef<TsFwClosedProfile2d> made;
        if (makeSketchFromCurves(curves, made) != Fw::eOk)
            return TsDbObjectId();
        if (profile != nullptr)
            *profile = made.id();
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(made.id()));
        traits.setTrimType(kind);
        traits.setOperationType(op);
        traits.setDepth(d);
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        // Making the feature is not enough, since the update must succeed too before its id is
        // returned.
        if (TsFwVolFeatWithTrim::make(traits, feature) != Fw::eOk || update() != Fw::eOk)
            return TsDbObjectId();
        return feature.id();
    }
    PatternedPlate(int rows, int columns)
    {
        // A plate is built for each grid size, but the classes need registering once per process.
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
        const double w = 10.0 * columns + 10, h = 10.0 * rows + 10;
        const TsGePoint3d c[] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
        std::vector<TsDbObjectId> rect;
        // The modulo joins the last corner back to the first, so the four lines form a closed
        // outline.
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        if (extrude(rect, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kBase, "5").isNull())
            return;
        // The ids of the circle and its sketch are kept as members because changeRadius edits both
        // later.
        circle = add(new TsDbCircle(TsGePoint3d(10, 10, 0), TsGeVector3d(0, 0, 1), 2));
        hole = extrude({circle}, TsFwVolFeatWithTrim::kThrough, TsFwVolumeFeat::kCut, "1", &sketch);
        if (hole.isNull())
            return;
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        const DbRef<TsFwParamScope> scope = p->paramScope();
        // Only the parameter scope is needed from here on, so the part is released before the
        // parameters and the pattern are made.
        p.release();
        auto param = [&](const char* name, const std::string& text) {
            DbRef<TsFwParam> made;
            TsFwParam::make(made, name, scope, text);
            return made;
        };
        TsDbObjectId plane;
        {
            // The grid is laid out in the plane of the hole's own sketch, so its rows and columns
            // lie in the face of the plate.
            FwObjectRead<TsFwSketchFeat> s(sketch);
            plane = s->sketchPlane();
        }
        auto* s = new TsFwRectangularInstSched;
        // The counts come first and then the spacings, rows before columns in both pairs. A swap
        // would go unnoticed on a square grid such as 10 x 10.
        s->setParameters(param("rows", std::to_string(rows)), param("columns", std::to_string(columns)),
                         param("rowSpacing", "10"), param("columnSpacing", "10"));
        s->setSketchPlane(DbRef<TsFwDatumOrientedPlane>(plane));
        s->setColumnAngle(param("columnAngle", "90"));
        made = makeTestPattern(*this, part, {hole}, s, pattern) == Fw::eOk;
        TsRnOutput::instance().clear();
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1;
    }
    // The circle's radius changed in its sketch and the model updated:
    // milliseconds, negative on failure.
    double changeRadius(double r)
    {
        {
            DbRef<TsDbCircle> c(circle, TsDb::kForWrite);
            c->setRadius(r);
        }
        {
            DbRef<TsFwClosedProfile2d> s(sketch, TsDb::kForWrite);
            s->setFeatureEdited(true);
        }
        // The clock starts after both edits are done and their references have ended, so the
        // figure covers the model update alone.
        const Clock::time_point t = Clock::now();
        const Fw::Status st = update();
        const double ms = msSince(t);
        return st == Fw::eOk ? ms : -1;
    }
};

// The bare kernel calls: N cylinders made and placed, combined into one body and
// subtracted from the plate in one subtraction. Milliseconds, and the volume.
double kernelOnly(int rows, int columns, double radius, double& volume)
{
    // Set first, so that a failure at any later step leaves a volume that cannot match.
    volume = -1;
    const Clock::time_point t = Clock::now();
    const double w = 10.0 * columns + 10, h = 10.0 * rows + 10;
    // The first corner is repeated as the fifth point to close the wire, which must be closed
    // before it can be covered.
    const position corners[] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
    BODY* profile = nullptr;
    BODY* plate = nullptr;
    bool ok = api_make_wire(nullptr, 5, corners, profile).ok() && api_cover_wires(profile).ok() &&
              api_extrude_profile(profile, vector(0, 0, kDepth), 0, plate).ok();
    // The profile is still there after the extrusion and is deleted here whether or not the chain
    // above succeeded.
    if (profile != nullptr)
        api_del_entity(profile);
    BODY* tools = nullptr;
    for (int r = 0; r < rows && ok; ++r)
        for (int c = 0; c < columns && ok; ++c) {
            EDGE* arc = nullptr;
            BODY* tool = nullptr;
            // The circle starts at z = -1 and is extruded by 5 + 2 = 7, up to z = 6. The cylinder
            // so stands out 1 beyond both faces of the plate, and the subtraction meets no
            // coinciding end faces.
            ok = api_curve_arc(position(10, 10, -1), radius, 0, 2 * M_PI, arc).ok();
            BODY* wire = ok ? arc->body() : nullptr;
            // Each cylinder is made at (10, 10) and then moved. For r = 1, c = 4 the shift is (40,
            // 10), which puts it at (50, 20), the last hole of the 2 x 5 grid. The chain stops at
            // the first call that fails.
            ok = ok && api_cover_wires(wire).ok() &&
                 api_extrude_profile(wire, vector(0, 0, kDepth + 2), 0, tool).ok() &&
                 api_apply_transf(tool, translate_transf(vector(kSpacing * c, kSpacing * r, 0))).ok() &&
                 api_change_body_trans(tool, nullptr).ok();
            if (wire != nullptr)
                api_del_entity(wire);
            // The first cylinder becomes the collecting body and later ones are combined into it,
            // which is what allows a single subtraction at the end.
            if (ok && tools == nullptr)
                tools = tool;
            else if (ok)
                ok = api_combine_body(tool, tools).ok();
        }
    ok = ok && api_subtract(tools, plate).ok();
    // The time is taken before the volume is measured, as in changeRadius. It does include making
    // the plate and deleting the wires.
    const double ms = msSince(t);
    if (ok)
        volume = bodyVolume(plate);
    if (plate != nullptr)
        api_del_entity(plate);
    return ok ? ms : -1;
}

// Gives "-" for a row whose volumes or times did not hold up, which also keeps a zero time out of
// the division.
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
    // Rows and columns for 10, 100 and 1000 holes.
    std::vector<std::pair<int, int>> sizes = {{2, 5}, {10, 10}, {25, 40}};
    // Arguments are read in pairs, so a last one without a partner is ignored. "--grid 3x4"
    // replaces the whole list with one size, a later --grid wins over an earlier one, and a value
    // that does not parse as two positive numbers changes nothing.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--grid") {
            int r = 0, c = 0;
            if (std::sscanf(argv[i + 1], "%dx%d", &r, &c) == 2 && r > 0 && c > 0)
                sizes = {{r, c}};
        }
    std::printf("%7s | %10s | %10s | %6s | %10s | %10s | %14s | %14s | %9s\n", "N", "ours ms", "kernel ms", "ratio",
                "ours ms/N", "kern ms/N", "ours volume", "kernel volume", "peak KB/N");
    int wrong = 0;
    for (const auto& [rows, columns] : sizes) {
        const int n = rows * columns;
        const long before = peakKb();
        PatternedPlate plate(rows, columns);
        // The plate is checked at radius 2 before anything is timed, so a pattern that came out
        // wrong is reported with the collected messages and skipped.
        if (!plate.made || !sameVolume(plate.volume(), expectedVolume(rows, columns, 2))) {
            std::printf("%7d | the patterned plate could not be made (volume %.4f, expected %.4f)\n%s\n", n,
                        plate.volume(), expectedVolume(rows, columns, 2), TsRnOutput::instance().text().c_str());
            ++wrong;
            continue;
        }
        const double ours = plate.changeRadius(3);
        const double oursVol = plate.volume();
        double kernelVol = -1;
        const double kernel = kernelOnly(rows, columns, 3, kernelVol);
        const double expected = expectedVolume(rows, columns, 3);
        // Both runs must succeed and both volumes must match the formula. Otherwise the two times
        // would belong to different geometry and their ratio would mean nothing.
        const bool honest =
            ours >= 0 && kernel >= 0 && sameVolume(oursVol, expected) && sameVolume(kernelVol, expected);
        wrong += honest ? 0 : 1;
        // The last column is the growth of the process peak since before the plate was built, so
        // it covers the bare kernel run too. Memory that fits under the peak of an earlier size
        // shows as no growth.
        std::printf("%7d | %10.2f | %10.2f | %6s | %10.4f | %10.4f | %14.4f | %14.4f | %9.1f\n", n, ours, kernel,
                    ratio(ours, kernel, honest).c_str(), ours / n, kernel / n, oursVol, kernelVol,
                    static_cast<double>(peakKb() - before) / n);
        if (!honest)
            std::printf("        expected %.4f (plate minus N x 45 pi)\n%s\n", expected,
                        TsRnOutput::instance().text().c_str());
    }
    if (wrong != 0)
        std::printf("%d row(s) without a ratio: a volume differs from the plate minus N x 45 pi\n", wrong);
    // A failed row makes the exit status 1, so a script can notice it without reading the table.
    return wrong == 0 ? 0 : 1;
}
